#pragma once

#include <array>
#include <cstddef>
#include <vector>

// Four float delay lines side by side, each a ring buffer read behind a write position that wraps.
// The reverb's lengths are given in samples at 29761 Hz and scaled to the running sample rate.
class DelayBank
{
public:
    static constexpr int numLines = 4;
    static constexpr double baseSampleRate = 29761.0;

    // A length given at 29761 Hz, scaled to sampleRate and truncated toward zero.
    static int scaleLength (int lengthAtBaseRate, double sampleRate) noexcept;

    // Scales the four lengths and sizes every buffer to capacityFactor × its length (1 for lines
    // that are used at exactly their length), zeroed, with every write position at 0. Every line
    // keeps at least one sample: below about 562 Hz the shortest ones would scale to nothing.
    void prepare (const std::array<int, numLines>& lengthsAtBaseRate, double sampleRate, int capacityFactor);

    // Zeroes every buffer and puts every write position back to 0.
    void clear() noexcept;

    // Allpass of exactly the line's length: the delayed sample is the one written `length` samples ago.
    float processFixedAllpass (int line, float input, float coefficient) noexcept
    {
        auto* buffer = buffers[(std::size_t) line].data();
        auto& position = writePositions[(std::size_t) line];

        const float delayed = buffer[position];
        const float output = delayed - coefficient * input;
        buffer[position] = input + coefficient * output;

        if (++position == lengths[(std::size_t) line])
            position = 0;

        return output;
    }

    // The sample written `distance` positions before the write position (distance in [0, capacity)).
    float readBehind (int line, int distance) const noexcept
    {
        int index = writePositions[(std::size_t) line] - distance;

        if (index < 0)
            index += capacities[(std::size_t) line];

        return buffers[(std::size_t) line][(std::size_t) index];
    }

    std::array<int, numLines> lengths {};
    std::array<int, numLines> capacities {};
    std::array<std::vector<float>, numLines> buffers;
    std::array<int, numLines> writePositions {};
};
