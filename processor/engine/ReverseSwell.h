#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include <juce_core/juce_core.h>

// The reverse swell ("color" on): the tank input is recorded in chunks whose length follows the
// host tempo, and each finished chunk is played backwards under a Hann window while the next one
// records, so each chunk of input enters the reverb reversed, one chunk later.
class ReverseSwell
{
public:
    // What the buffers hold, and the shortest chunk.
    static constexpr double capacitySeconds = 16.0;
    static constexpr int shortestChunk = 64;

    // Chunk length of a sync-rate choice in beats: 1/16 note to four bars of 4/4.
    static double chunkBeats (int syncRateIndex) noexcept;

    // Chunk length in samples at a tempo: at least 64 samples, but never more than the capacity
    // less one.
    int syncedChunkLength (double tempoBpm, int syncRateIndex, double sampleRate) const noexcept
    {
        return syncedChunkLength (tempoBpm, syncRateIndex, sampleRate, swellCapacity);
    }

    // The same for buffers of this capacity in samples.
    static int syncedChunkLength (double tempoBpm, int syncRateIndex, double sampleRate, int capacity) noexcept;

    // The buffers' capacity in samples at a rate.
    static int capacityAt (double sampleRate) noexcept   { return (int) (capacitySeconds * sampleRate) + 1; }

    // Both buffers sized to 16 s plus one sample, zeroed; chunk length half a second; restarted.
    void prepare (double sampleRate);

    // Starts over: nothing recorded, nothing playing (the buffers keep their contents).
    void restart() noexcept;

    // Zeroes both buffers entirely and starts over.
    void clear() noexcept;

    // One tank input sample in, its replacement out. syncedChunk is the tempo's chunk length, or
    // 0 when the swell does not follow the tempo (it then keeps its current chunk length).
    float process (float x, int syncedChunk) noexcept
    {
        if (swellCapacity == 0)
            return x;

        const int chunk = syncedChunk > 0 ? syncedChunk : swellChunkLength;

        swellRecordBuffer[(size_t) swellRecordCount] = x;
        ++swellRecordCount;

        if (swellRecordCount >= chunk)
        {
            // The finished chunk becomes the one that plays; it is read backwards from its end,
            // which is the reversed copy without copying it. ">=" so that a chunk length that
            // shrinks mid-chunk completes at once instead of running past the buffer.
            std::swap (swellRecordBuffer, swellPlayBuffer);
            swellChunkLength = chunk;
            swellRecordCount = 0;
            swellPlayIndex = 0;
            swellPlaying = true;
        }
        else if (! swellPlaying)
        {
            return 0.0f;
        }

        const int k = swellPlayIndex;
        const int playLength = swellChunkLength;

        if (k >= playLength)
            return 0.0f;

        ++swellPlayIndex;
        const float window = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) k / (float) playLength);
        return window * swellPlayBuffer[(size_t) (playLength - 1 - k)];
    }

    int getCapacity() const noexcept      { return swellCapacity; }
    int getChunkLength() const noexcept   { return swellChunkLength; }
    bool isPlaying() const noexcept       { return swellPlaying; }

private:
    std::vector<float> swellRecordBuffer;
    std::vector<float> swellPlayBuffer;
    int swellChunkLength = 0;
    int swellCapacity = 0;
    int swellRecordCount = 0;
    int swellPlayIndex = 0;
    bool swellPlaying = false;
};
