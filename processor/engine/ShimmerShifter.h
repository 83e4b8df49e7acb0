#pragma once

#include <array>
#include <cmath>
#include <vector>

#include <juce_core/juce_core.h>

// The shimmer: a two-head delay-line pitch shifter at the end of each tank half, inside the
// feedback loop, so every pass around the tank is transposed again. Each half has its own
// 200 ms buffer; the two read heads sit half a buffer apart and cross-fade so that neither is
// heard while it passes the write position.
class ShimmerShifter
{
public:
    // Each half's buffer.
    static constexpr double bufferSeconds = 0.2;

    // Whether a ratio and mix shift anything: a mix of 0.05 or less, or a ratio within 0.02 of 1,
    // leaves the tank untouched.
    static bool shifts (float shimmerRatio, float shimmerMix) noexcept
    {
        return shimmerMix > 0.05f && std::abs (shimmerRatio - 1.0f) > 0.02f;
    }

    // Sizes both buffers to (int)(0.2 × fs) + 1 samples (at least 2), zeroed, heads and write
    // positions at 0.
    void prepare (double sampleRate);

    // Passes one output sample X of tank half `half` (0 left, 1 right) through that half's shifter.
    float process (int half, float x) noexcept
    {
        const int length = shimmerLength;

        if (length <= 0)
            return x;

        const auto h = (size_t) half;
        auto* buffer = shimmerBuffers[h].data();
        int& writePos = shimmerWritePos[h];

        if (shifts (shimmerRatio, shimmerMix))
        {
            buffer[writePos] = x;

            const float halfLength = (float) (length / 2);
            const float z1 = shimmerReadPos[h];
            float z2 = z1 + halfLength;

            if (z2 >= (float) length)
                z2 -= (float) length;

            const float read1 = readInterpolated (buffer, length, z1);
            const float read2 = readInterpolated (buffer, length, z2);

            float weight1 = headWeight (writePos, z1, length, halfLength);
            float weight2 = headWeight (writePos, z2, length, halfLength);
            const float weightSum = weight1 + weight2;

            if (weightSum > 0.001f)
            {
                weight1 /= weightSum;
                weight2 /= weightSum;
            }

            shimmerOutput[h] = 0.15f * shimmerOutput[h] + 0.85f * (weight1 * read1 + weight2 * read2);

            float next = z1 + shimmerRatio;

            if (next >= (float) length)
                next -= (float) length;
            else if (next < 0.0f)
                next += (float) length;

            shimmerReadPos[h] = next;

            if (++writePos == length)
                writePos = 0;

            return x * (1.0f - shimmerMix) + shimmerOutput[h] * shimmerMix;
        }

        // Off: keep recording, and park both heads at the write position so that switching on
        // starts the shift from the newest sample.
        buffer[writePos] = x;

        if (++writePos == length)
            writePos = 0;

        shimmerReadPos[h] = (float) writePos;
        return x;
    }

    int getLength() const noexcept   { return shimmerLength; }

    // Written by the renderer once per sample.
    float shimmerRatio = 1.0f;
    float shimmerMix = 0.0f;

private:
    static float readInterpolated (const float* buffer, int length, float position) noexcept
    {
        int index = (int) position;

        if (index >= length || index < 0)
        {
            index %= length;

            if (index < 0)
                index += length;
        }

        const float fraction = position - std::floor (position);
        const int next = index + 1 == length ? 0 : index + 1;
        return (1.0f - fraction) * buffer[index] + fraction * buffer[next];
    }

    // Raised-cosine weight of a head by its distance behind the write position: 0 at the write
    // position, 1 from half a buffer on.
    static float headWeight (int writePos, float head, int length, float halfLength) noexcept
    {
        float distance = (float) writePos - head;

        if (distance < 0.0f)
            distance += (float) length;

        const float e = std::min (distance / halfLength, 1.0f);
        return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * std::max (e, 0.0f));
    }

    std::array<std::vector<float>, 2> shimmerBuffers;
    int shimmerLength = 0;
    std::array<int, 2> shimmerWritePos {};
    std::array<float, 2> shimmerReadPos {};
    std::array<float, 2> shimmerOutput {};
};
