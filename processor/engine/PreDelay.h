#pragma once

#include <vector>

// The pre-delay in front of the tank: up to half a second of input, read a whole number of
// samples behind the newest one.
class PreDelay
{
public:
    // The longest pre-delay.
    static constexpr double longestSeconds = 0.5;

    // Sizes the line to half a second plus one sample, zeroed, write position 0.
    void prepare (double sampleRate);

    // Zeroes the line and puts the write position back to 0.
    void reset() noexcept;

    // Writes x, then returns the sample `delaySamples` positions behind the write position (limited
    // to [1, length − 1]) and advances the write position.
    float process (float x, int delaySamples) noexcept
    {
        auto* buffer = preDelayBuffer.data();
        buffer[preDelayWritePos] = x;

        int delay = delaySamples;

        if (delay > preDelayLength - 1)  delay = preDelayLength - 1;
        if (delay < 1)                   delay = 1;

        int readPos = preDelayWritePos - delay;

        if (readPos < 0)
            readPos += preDelayLength;

        const float y = buffer[readPos];

        if (++preDelayWritePos == preDelayLength)
            preDelayWritePos = 0;

        return y;
    }

    int getLength() const noexcept   { return preDelayLength; }

private:
    std::vector<float> preDelayBuffer;
    int preDelayWritePos = 0;
    int preDelayLength = 1;
};
