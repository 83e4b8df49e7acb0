/*
 * Sets up one processor as a host would and feeds it parameter values, tempo and audio for the
 * tests. The constructor must run its steps in order: bus layout, then play head, then rate and
 * block size, then prepareToPlay. Parameters are written as normalised values converted from raw
 * ones. Processing wraps the signal's own vectors in buffers, so it changes them in place.
 */
#include "tests/ProcessorDriver.h"

ProcessorDriver::ProcessorDriver (double sampleRate, int blockSize, bool mono)
    : preparedBlockSize (blockSize)
{
    if (mono)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        // The layout is applied before prepareToPlay, so preparation already sees one channel per
        // side.
        processor.setBusesLayout (layout);
    }

    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

void ProcessorDriver::set (const char* parameterID, float rawValue)
{
    auto* parameter = processor.parameters.getParameter (parameterID);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
}

float ProcessorDriver::get (const char* parameterID) const
{
    return processor.parameters.getRawParameterValue (parameterID)->load();
}

void ProcessorDriver::process (Signal& signal, int blockSize)
{
    // With the mono layout this is 1, so only the left vector is processed and the right one stays
    // as it was.
    const auto numChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());

    for (size_t start = 0; start < signal.size(); start += (size_t) blockSize)
    {
        // For example, 1000 samples in blocks of 512 give one block of 512 and then one of 488.
        const auto length = (int) juce::jmin ((size_t) blockSize, signal.size() - start);
        float* channels[] { signal.left.data() + start, signal.right.data() + start };
        juce::AudioBuffer<float> block (channels, numChannels, length);
        // Each block starts with no MIDI messages.
        midi.clear();
        processor.processBlock (block, midi);
    }
}

ProcessorDriver::Signal ProcessorDriver::noise (size_t numSamples, float peak, int seed)
{
    Signal signal (numSamples);
    juce::Random random (seed);

    for (size_t i = 0; i < numSamples; ++i)
    {
        // nextFloat gives a value in [0, 1), so each sample lies in [-peak, peak).
        signal.left[i] = peak * (2.0f * random.nextFloat() - 1.0f);
        signal.right[i] = peak * (2.0f * random.nextFloat() - 1.0f);
    }

    return signal;
}

ProcessorDriver::Signal ProcessorDriver::constant (size_t numSamples, float left, float right)
{
    Signal signal (numSamples);
    std::fill (signal.left.begin(), signal.left.end(), left);
    std::fill (signal.right.begin(), signal.right.end(), right);
    return signal;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ProcessorDriver::FixedTempoPlayHead::getPosition() const
{
    PositionInfo info;

    // A negative tempo leaves the BPM unset, so the host reports no tempo.
    if (bpm >= 0.0)
        info.setBpm (bpm);

    return info;
}
