/*
 * Holds the reverb's per-channel processing: prepare records the rate and block size, and
 * processChannel writes each input sample to output unchanged.
 */
#pragma once

#include <juce_core/juce_core.h>

// The plug-in's reverb. Placeholder until the engine lands: passes audio through.
class ReverbEngine
{
public:
    void prepare (double newSampleRate, int maximumExpectedSamplesPerBlock)
    {
        sampleRate = newSampleRate;
        blockSize = maximumExpectedSamplesPerBlock;
    }

    void processChannel (const float* input, float* output, int numSamples, float channelSelector)
    {
        juce::ignoreUnused (channelSelector);
        // In-place calls need no copy, since the samples already sit in output.
        if (input != output)
            for (int i = 0; i < numSamples; ++i)
                output[i] = input[i];
    }

private:
    double sampleRate = 44100.0;
    int blockSize = 512;
};
