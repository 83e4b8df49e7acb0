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
    // Both buffers sized to 15 ms plus one sample, zeroed, write position 0.
    void prepare (double sampleRate);

    // One wet pair through the stage, with width h in [0, 1].
    void process (float& left, float& right, float h) noexcept
    {
        if (h < 0.5f)
        {
            const float s = 1.0f - 2.0f * h;
            const float mid = 0.5f * (left + right) * s;
            left = left * (1.0f - s) + mid;
            right = right * (1.0f - s) + mid;
            return;
        }

        if (h == 0.5f)
            return;

        const int length = widthLength;
        auto* leftBuffer = widthBuffers[0].data();
        auto* rightBuffer = widthBuffers[1].data();

        leftBuffer[widthWritePos] = left;
        rightBuffer[widthWritePos] = right;

        float amount = (h - 0.5f) * 2.0f;
        const float spread = (float) (length - 2) * amount + 1.0f;

        const float delayedRight = readInterpolated (rightBuffer, length, (float) widthWritePos - spread / 2.0f);
        const float delayedLeft  = readInterpolated (leftBuffer,  length, (float) widthWritePos - spread);

        if (++widthWritePos == length)
            widthWritePos = 0;

        amount = 0.4f * amount;
        left = left * (1.0f + amount) - amount * delayedRight;
        right = right * (1.0f + amount) - amount * delayedLeft;
    }

    int getLength() const noexcept   { return widthLength; }

private:
    static float readInterpolated (const float* buffer, int length, float position) noexcept
    {
        if (position < 0.0f)
            position += (float) length;

        const int index = (int) position % length;
        const int next = index + 1 == length ? 0 : index + 1;
        const float fraction = position - std::floor (position);
        return (1.0f - fraction) * buffer[index] + fraction * buffer[next];
    }

    std::array<std::vector<float>, 2> widthBuffers;
    int widthLength = 0;
    int widthWritePos = 0;
};
