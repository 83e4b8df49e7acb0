#pragma once

#include <vector>

#include "processor/OrvalleAudioProcessor.h"

// Drives one processor the way a host does in the tests: prepares it, sets raw parameter values
// through the host-facing parameters, gives it a play head with a tempo, and runs audio through
// processBlock in blocks of a chosen size.
class ProcessorDriver
{
public:
    // One stereo signal: channel 0 and channel 1.
    struct Signal
    {
        std::vector<float> left, right;

        explicit Signal (size_t numSamples = 0) : left (numSamples, 0.0f), right (numSamples, 0.0f) {}
        size_t size() const   { return left.size(); }
    };

    explicit ProcessorDriver (double sampleRate = 48000.0, int blockSize = 512, bool mono = false);

    // Sets a parameter to a raw (denormalised) value, as a host would.
    void set (const char* parameterID, float rawValue);
    float get (const char* parameterID) const;

    // The tempo the play head reports; a negative value makes the play head report no tempo.
    void setTempo (double bpm)   { playHead.bpm = bpm; }

    // Runs the signal through processBlock in place, in blocks of blockSize (the last one shorter).
    void process (Signal& signal, int blockSize);
    void process (Signal& signal)   { process (signal, preparedBlockSize); }

    // A signal of silence, of uniform noise at the given peak, or of a constant.
    static Signal silence (size_t numSamples)   { return Signal (numSamples); }
    static Signal noise (size_t numSamples, float peak = 0.5f, int seed = 1);
    static Signal constant (size_t numSamples, float left, float right);

    OrvalleAudioProcessor processor;
    int preparedBlockSize;

private:
    struct FixedTempoPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override;
        double bpm = 120.0;
    };

    FixedTempoPlayHead playHead;
    juce::MidiBuffer midi;
};
