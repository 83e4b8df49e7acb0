/*
 * Renders a plug-in offline. render() takes its input either from an audio file, whose rate then
 * wins, or from a generated test signal. It then calls prepare() to set the plug-in's main buses
 * and prepareToPlay, process() to run the input and a tail of silence through it in blocks and
 * drop the reported latency, and writeWavFile() to write the result. Every failure is thrown as a
 * std::runtime_error built by failure(), with a message for the user. After writing, render scans
 * the output for its peak and for non-finite samples and returns a one-line summary.
 */
#include "tools/orvalle-host/OfflineRenderer.h"

#include "tools/orvalle-host/InputFileCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
    // Turns a JUCE string into the std::runtime_error that every error path here throws, so
    // callers catch one type.
    std::runtime_error failure (const juce::String& message)
    {
        return std::runtime_error (message.toStdString());
    }

    // Copies `count` samples of every channel both buffers have.
    void copyChannels (juce::AudioBuffer<float>& destination, int destinationStart,
                       const juce::AudioBuffer<float>& source, int sourceStart, int count)
    {
        // Zero or negative counts occur at the edges of process(): for a block wholly past the
        // input, or wholly inside the latency.
        if (count <= 0)
            return;

        // Channels that only one side has are left as they are: zeros in a cleared block,
        // untouched in the output.
        const auto channels = juce::jmin (destination.getNumChannels(), source.getNumChannels());

        for (int channel = 0; channel < channels; ++channel)
            destination.copyFrom (channel, destinationStart, source, channel, sourceStart, count);
    }
}

//==============================================================================
juce::String OfflineRenderer::render (juce::AudioPluginInstance& plugin, const Settings& settings)
{
    auto sampleRate = settings.sampleRate.value_or (defaultSampleRate);
    juce::AudioBuffer<float> input;

    // A default-constructed juce::File means no input was given, and the generated signal is used.
    if (settings.input != juce::File())
    {
        double fileRate = 0.0;
        input = readAudioFile (settings.input, fileRate);

        // An explicit rate must equal the file's exactly, because nothing here resamples; with no
        // explicit rate, the file's rate is taken.
        if (settings.sampleRate.has_value() && *settings.sampleRate != fileRate)
            throw failure (settings.input.getFileName() + " is at " + juce::String (fileRate)
                           + " Hz; the harness does not resample, so give that rate or none");

        sampleRate = fileRate;
    }
    else
    {
        // Rounded to the nearest frame: 1.0 s at 48000 Hz gives 48000 samples, and 0.01 s at 44100
        // Hz gives 441.
        const auto numSamples = (int) std::llround (settings.lengthSeconds * sampleRate);
        input = generate (settings.signal, settings.channels, numSamples, sampleRate,
                          settings.frequencyHz, settings.amplitude, settings.seed);
    }

    // Channels follow the input, so a mono file prepares a mono layout; prepare throws for any
    // count but 1 or 2.
    prepare (plugin, input.getNumChannels(), sampleRate, settings.blockSize);

    // By default the tail the plug-in reports for its settings, but no longer than the cap: an
    // endless tail (freeze on) or a very long one renders the cap's length.
    const auto reportedTail = plugin.getTailLengthSeconds();
    // Written as not (tail <= cap) so that a tail that compares false is capped as well: an
    // infinite report or a NaN both render the cap's 60 s. An explicit tail is never capped.
    const bool tailCapped = ! settings.tailSeconds.has_value() && ! (reportedTail <= longestDefaultTailSeconds);
    const auto tailSeconds = settings.tailSeconds.value_or (tailCapped ? longestDefaultTailSeconds : reportedTail);

    // The tail is counted in frames at the rate actually used: 2.5 s at 44100 Hz gives 110250
    // samples.
    const auto tailSamples = (int) std::llround (tailSeconds * sampleRate);
    const auto output = process (plugin, input, settings.blockSize, tailSamples);
    // Released as soon as the audio is rendered and before the file is written, so a write failure
    // leaves the plug-in stopped.
    plugin.releaseResources();

    writeWavFile (settings.output, output, sampleRate, settings.bitsPerSample);

    // The scan runs after writing, so a render with non-finite samples is still on disk for
    // inspection when the failure is thrown.
    int nonFinite = 0;
    float peak = 0.0f;

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const auto sample = output.getSample (channel, i);

            // Non-finite samples are left out of the peak, so one NaN cannot make the peak NaN.
            if (std::isfinite (sample))
                peak = juce::jmax (peak, std::abs (sample));
            else
                ++nonFinite;
        }

    if (nonFinite > 0)
        throw failure ("the plug-in produced " + juce::String (nonFinite) + " samples that are not finite"
                       " (written anyway to " + settings.output.getFullPathName() + ")");

    // A silent render has peak 0, which gainToDecibels reports at its default floor of -100 dB
    // rather than minus infinity.
    return "wrote " + settings.output.getFullPathName() + ": "
         + juce::String (output.getNumChannels()) + (output.getNumChannels() == 1 ? " channel, " : " channels, ")
         + juce::String (output.getNumSamples()) + " frames at " + juce::String (sampleRate) + " Hz ("
         + juce::String (input.getNumSamples()) + " input + " + juce::String (tailSamples) + " tail), peak "
         + juce::String (juce::Decibels::gainToDecibels (peak), 2) + " dBFS"
         + (tailCapped ? "; tail cut to " + juce::String (longestDefaultTailSeconds, 0) + " s, the plug-in reports "
                             + (std::isinf (reportedTail) ? juce::String ("an endless one") : juce::String (reportedTail, 1) + " s")
                             + " (--tail sets another length)"
                       : juce::String());
}

//==============================================================================
juce::AudioBuffer<float> OfflineRenderer::generate (Signal signal, int channels, int numSamples,
                                                    double sampleRate, double frequencyHz,
                                                    float amplitude, juce::int64 seed)
{
    // Cleared first, so the impulse leaves every sample after the first at zero.
    juce::AudioBuffer<float> buffer (channels, numSamples);
    buffer.clear();

    switch (signal)
    {
        case Signal::impulse:
            // A zero-length buffer gets nothing; otherwise each channel gets the amplitude at
            // sample 0.
            if (numSamples > 0)
                for (int channel = 0; channel < channels; ++channel)
                    buffer.setSample (channel, 0, amplitude);
            break;

        case Signal::noise:
        {
            // Seeded, so the same seed gives the same noise. Channels are filled one after another
            // from the one generator, so they differ from each other.
            juce::Random random (seed);

            for (int channel = 0; channel < channels; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
            break;
        }

        case Signal::sine:
            for (int i = 0; i < numSamples; ++i)
            {
                // The phase is computed from the sample index each time rather than accumulated,
                // so it does not drift: 440 Hz at 48000 Hz advances about 0.0576 radians per
                // sample.
                const auto phase = juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate;
                const auto sample = amplitude * (float) std::sin (phase);

                for (int channel = 0; channel < channels; ++channel)
                    buffer.setSample (channel, i, sample);
            }
            break;
    }

    return buffer;
}

void OfflineRenderer::prepare (juce::AudioPluginInstance& plugin, int channels, double sampleRate, int blockSize)
{
    // Only mono and stereo are accepted; the same count goes to both the main input bus and the
    // main output bus.
    if (channels != 1 && channels != 2)
        throw failure ("the harness renders mono or stereo audio, not " + juce::String (channels) + " channels");

    const auto channelSet = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    auto layout = plugin.getBusesLayout();

    // A plug-in lacking either main bus is refused before any bus is changed.
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        throw failure ("the plug-in has no main input and output bus");

    layout.inputBuses.getReference (0) = channelSet;
    layout.outputBuses.getReference (0) = channelSet;

    // setBusesLayout returns false when the plug-in rejects the layout, and then prepareToPlay is
    // never called.
    if (! plugin.setBusesLayout (layout))
        throw failure ("the plug-in refuses " + channelSet.getDescription() + " in and out");

    plugin.prepareToPlay (sampleRate, blockSize);
}

juce::AudioBuffer<float> OfflineRenderer::process (juce::AudioPluginInstance& plugin,
                                                   const juce::AudioBuffer<float>& input,
                                                   int blockSize, int tailSamples)
{
    // Read once, after prepare. Extra frames equal to the latency are run so the end of the output
    // is flushed out, and the same number are dropped from the start.
    const auto latency = plugin.getLatencySamples();
    const auto inputLength = input.getNumSamples();
    const auto outputLength = inputLength + tailSamples;
    // Example: 1000 input frames, a 200-frame tail, latency 64 and blocks of 512 give outputLength
    // 1200 and totalLength 1264, so blocks start at 0, 512 and 1024, and the last one is 240
    // frames long.
    const auto totalLength = outputLength + latency;

    // The working block has as many channels as the plug-in's wider side, so processBlock can
    // write every output channel; only the input's channels are copied in and out.
    const auto bufferChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (bufferChannels, blockSize);
    juce::AudioBuffer<float> output (input.getNumChannels(), outputLength);
    juce::MidiBuffer midi;

    for (int start = 0; start < totalLength; start += blockSize)
    {
        const auto length = juce::jmin (blockSize, totalLength - start);
        // A view onto the first length frames of the reused block, so the last, short block is
        // passed at its own size without allocating.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), bufferChannels, length);
        // Cleared every block, so extra channels and frames past the input are silent rather than
        // holding the previous block's output.
        view.clear();
        midi.clear();

        // The input frames left from start, clamped to the block; past the input's end this is
        // zero and the block stays silent, which makes up the tail.
        copyChannels (view, 0, input, start, juce::jlimit (0, length, inputLength - start));

        plugin.processBlock (view, midi);

        // Sample i of this block lands at start + i - latency in the output.
        const auto skip = juce::jmax (0, latency - start);
        const auto destination = start + skip - latency;
        // The clamp to outputLength - destination keeps the copy inside the output buffer.
        copyChannels (output, destination, view, skip, juce::jmin (length - skip, outputLength - destination));
    }

    return output;
}

//==============================================================================
juce::AudioBuffer<float> OfflineRenderer::readAudioFile (const juce::File& file, double& sampleRate)
{
    // Prefixes every refusal with the file's full path, so each message reads as the path followed
    // by the reason.
    const auto refusal = [&file] (const juce::String& reason)
    {
        return failure ("cannot read audio from " + file.getFullPathName() + ": " + reason);
    };

    // InputFileCheck names the plain faults (missing, a folder, empty, cannot be opened) before
    // any format tries the file.
    if (const auto fault = InputFileCheck::findFault (file); fault.isNotEmpty())
        throw refusal (fault);

    juce::AudioFormatManager formats;
    // Registers JUCE's built-in readers; the list of names in the refusal below is built from
    // whatever was registered, so the message follows that list.
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        juce::StringArray names;

        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
            names.add (formats.getKnownFormat (i)->getFormatName().upToLastOccurrenceOf (" file", false, true));

        // Joins all names but the last with commas, then " or " and the last: three names A, B and
        // C read "a A, B or C file".
        throw refusal ("it is not audio this tool reads (a " + names.joinIntoString (", ", 0, names.size() - 1)
                       + (names.size() > 1 ? " or " : "") + names[names.size() - 1] + " file)");
    }

    // A file without frames would render the tail of silence alone.
    if (reader->lengthInSamples <= 0)
        throw refusal ("it holds no audio frames");

    const auto channels = (int) reader->numChannels;

    if (channels != 1 && channels != 2)
        throw failure (file.getFileName() + " has " + juce::String (channels)
                       + " channels; the plug-in takes mono or stereo");

    // Leaves half of int's range for the tail that process() adds, since its lengths are int; a
    // longer file is refused.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        throw failure (file.getFileName() + " is too long");

    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> buffer (channels, length);

    // The two trues ask the reader for its left and right channels; for a mono file the one
    // channel fills the one-channel buffer.
    if (! reader->read (&buffer, 0, length, 0, true, true))
        throw refusal ("its audio cannot be read");

    // Written only on success, so after a throw the caller's rate is unchanged.
    sampleRate = reader->sampleRate;
    return buffer;
}

void OfflineRenderer::writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio,
                                    double sampleRate, int bitsPerSample)
{
    auto stream = file.createOutputStream();

    // JUCE's createOutputStream positions an existing file at its end, so the stream is moved back
    // to the start and truncated, which replaces any earlier contents.
    if (stream == nullptr || stream->failedToOpen() || ! stream->setPosition (0) || stream->truncate().failed())
        throw failure ("cannot write " + file.getFullPathName());

    juce::WavAudioFormat wav;
    // createWriterFor returns null when the WAV writer does not support the requested bit depth,
    // which is reported below.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                          (unsigned int) audio.getNumChannels(),
                                                                          bitsPerSample, {}, 0));
    if (writer == nullptr)
        throw failure ("cannot write a " + juce::String (bitsPerSample) + "-bit WAV file");

    // The writer takes ownership of the stream on success; releasing the unique_ptr here keeps it
    // from being deleted twice.
    stream.release();   // the writer owns it now

    // The writer's destructor, when this function returns, completes the WAV header and closes the
    // file.
    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        throw failure ("cannot write " + file.getFullPathName());
}
