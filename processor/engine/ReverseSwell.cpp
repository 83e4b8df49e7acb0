#include "processor/engine/ReverseSwell.h"

#include <algorithm>

double ReverseSwell::chunkBeats (int syncRateIndex) noexcept
{
    constexpr double beats[] { 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0 };

    if (syncRateIndex < 0 || syncRateIndex > 6)
        return 0.5;

    return beats[syncRateIndex];
}

int ReverseSwell::syncedChunkLength (double tempoBpm, int syncRateIndex, double sampleRate, int capacity) noexcept
{
    const double samples = 60000.0 / tempoBpm * chunkBeats (syncRateIndex) * 0.001 * sampleRate;

    // Limited before the conversion so that an absurdly slow tempo cannot overflow the integer.
    // The capacity limit comes last: below 4 Hz the buffers hold fewer than 64 samples.
    const int length = (int) std::min (samples, (double) (capacity - 1));
    return std::min (capacity - 1, std::max (shortestChunk, length));
}

void ReverseSwell::prepare (double sampleRate)
{
    swellCapacity = capacityAt (sampleRate);
    swellChunkLength = (int) (0.5 * sampleRate);
    swellRecordBuffer.assign ((size_t) swellCapacity, 0.0f);
    swellPlayBuffer.assign ((size_t) swellCapacity, 0.0f);
    restart();
}

void ReverseSwell::restart() noexcept
{
    swellRecordCount = 0;
    swellPlayIndex = 0;
    swellPlaying = false;
}

void ReverseSwell::clear() noexcept
{
    std::fill (swellRecordBuffer.begin(), swellRecordBuffer.end(), 0.0f);
    std::fill (swellPlayBuffer.begin(), swellPlayBuffer.end(), 0.0f);
    restart();
}
