/*
 * Scales the four lines to the running rate, then sizes, zeroes and resets their buffers.
 */
#include "processor/engine/DelayBank.h"

#include <algorithm>

int DelayBank::scaleLength (int lengthAtBaseRate, double sampleRate) noexcept
{
    // 1000 at 48000 Hz: 1000 × 48000 / 29761 ≈ 1612.85, truncated to 1612.
    return (int) (lengthAtBaseRate * sampleRate / baseSampleRate);
}

void DelayBank::prepare (const std::array<int, numLines>& lengthsAtBaseRate, double sampleRate, int capacityFactor)
{
    for (size_t line = 0; line < (size_t) numLines; ++line)
    {
        lengths[line] = std::max (1, scaleLength (lengthsAtBaseRate[line], sampleRate));
        // readBehind wraps at the capacity, processFixedAllpass at the length.
        capacities[line] = capacityFactor * lengths[line];
        buffers[line].assign ((size_t) capacities[line], 0.0f);
        writePositions[line] = 0;
    }
}

void DelayBank::clear() noexcept
{
    for (size_t line = 0; line < (size_t) numLines; ++line)
    {
        std::fill (buffers[line].begin(), buffers[line].end(), 0.0f);
        writePositions[line] = 0;
    }
}
