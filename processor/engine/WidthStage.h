#pragma once

#include <array>
#include <cmath>
#include <vector>

// The width stage: below the centre of the width control a mid/side narrowing down to mono,
// at the centre nothing, above it a cross-delay widener that subtracts a little of each channel,
// delayed by up to 15 ms, from the other.
class WidthStage
{
public:
    // The widener's longest delay.
    static constexpr double longestDelaySeconds = 0.015;

    // Both buffers sized to 15 ms plus one sample, zeroed, write position 0.
    void prepare (double sampleRate);

    // What one sample of the stage runs on, worked out from the width h in [0, 1].
    struct Settings
    {
        enum class Kind { narrow, unchanged, widen };
        Kind kind = Kind::unchanged;

        // Narrowing: s = 1 − 2h, the share of the mid signal.
        float side = 0.0f;
        float keep = 1.0f;            // 1 − s

        // Widening: the cross delays dq and dq / 2 in samples, and the amount 0.4 × U.
        float delay = 0.0f;
        float halfDelay = 0.0f;
        float amount = 0.0f;
        float gain = 1.0f;            // 1 + amount
    };

    Settings makeSettings (float h) const noexcept
    {
        Settings s;

        if (h < 0.5f)
        {
            s.kind = Settings::Kind::narrow;
            s.side = 1.0f - 2.0f * h;
            s.keep = 1.0f - s.side;
        }
        else if (h > 0.5f)
        {
            s.kind = Settings::Kind::widen;
            const float u = (h - 0.5f) * 2.0f;
            s.delay = (float) (widthLength - 2) * u + 1.0f;
            s.halfDelay = s.delay / 2.0f;
            s.amount = 0.4f * u;
            s.gain = 1.0f + s.amount;
        }

        return s;
    }

    // One wet pair through the stage. The buffers are written only while widening.
    void process (float& left, float& right, const Settings& s) noexcept
    {
        if (s.kind == Settings::Kind::narrow)
        {
            const float mid = 0.5f * (left + right) * s.side;
            left = left * s.keep + mid;
            right = right * s.keep + mid;
            return;
        }

        if (s.kind == Settings::Kind::unchanged)
            return;

        const int length = widthLength;
        auto* leftBuffer = widthBuffers[0].data();
        auto* rightBuffer = widthBuffers[1].data();

        leftBuffer[widthWritePos] = left;
        rightBuffer[widthWritePos] = right;

        const float delayedRight = readInterpolated (rightBuffer, length, (float) widthWritePos - s.halfDelay);
        const float delayedLeft  = readInterpolated (leftBuffer,  length, (float) widthWritePos - s.delay);

        if (++widthWritePos == length)
            widthWritePos = 0;

        left = left * s.gain - s.amount * delayedRight;
        right = right * s.gain - s.amount * delayedLeft;
    }

    int getLength() const noexcept   { return widthLength; }

private:
    static float readInterpolated (const float* buffer, int length, float position) noexcept
    {
        if (position < 0.0f)
            position += (float) length;

        int index = (int) position;

        if (index >= length)
            index -= length;

        const int next = index + 1 == length ? 0 : index + 1;
        const float fraction = position - std::floor (position);
        return (1.0f - fraction) * buffer[index] + fraction * buffer[next];
    }

    std::array<std::vector<float>, 2> widthBuffers;
    int widthLength = 0;
    int widthWritePos = 0;
};
