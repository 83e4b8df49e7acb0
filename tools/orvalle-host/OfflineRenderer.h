#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Runs audio through a plug-in instance offline, block by block as a host's audio thread does,
// and writes the result (input plus the plug-in's tail) to a WAV file. The input is an audio
// file or a generated test signal.
class OfflineRenderer
{
public:
    enum class Signal { impulse, noise, sine };

    struct Settings
    {
        juce::File input;                    // audio file to process; when unset, `signal` is generated
        Signal signal = Signal::impulse;
        double lengthSeconds = 1.0;          // length of the generated signal
        double frequencyHz = 440.0;          // of the sine
        float amplitude = 0.5f;              // peak of the generated signal
        int channels = 2;                    // of the generated signal
        juce::int64 seed = 1;                // of the noise
        std::optional<double> sampleRate;    // default: the input file's rate, else 48000 Hz
        int blockSize = 512;
        std::optional<double> tailSeconds;   // default: the tail the plug-in reports, at most longestDefaultTailSeconds
        int bitsPerSample = 32;              // 16 or 24 (integer) or 32 (float)
        juce::File output;
    };

    static constexpr double defaultSampleRate = 48000.0;

    // The longest tail rendered when none is given: a plug-in may report minutes, or an endless
    // tail while it holds its sound.
    static constexpr double longestDefaultTailSeconds = 60.0;

    // Renders as the settings say and returns a one-line summary, which says so when the default
    // tail was cut to its longest. Throws std::runtime_error when the input file cannot be read
    // (with the reason: missing, empty, not audio it reads, no frames), the plug-in refuses the
    // channel layout, the output cannot be written, or the output holds samples that are not
    // finite (the file is written first).
    static juce::String render (juce::AudioPluginInstance& plugin, const Settings& settings);

    static juce::AudioBuffer<float> generate (Signal signal, int channels, int numSamples,
                                              double sampleRate, double frequencyHz,
                                              float amplitude, juce::int64 seed);

    // Gives the plug-in's main buses the channel count (1 or 2) and prepares it. Throws when the
    // plug-in refuses that layout.
    static void prepare (juce::AudioPluginInstance& plugin, int channels, double sampleRate, int blockSize);

    // Runs the input and then tailSamples of silence through the prepared plug-in in blocks of
    // blockSize (the last one shorter) and returns what came out, without the plug-in's
    // reported latency at the start.
    static juce::AudioBuffer<float> process (juce::AudioPluginInstance& plugin,
                                             const juce::AudioBuffer<float>& input,
                                             int blockSize, int tailSamples);

private:
    static juce::AudioBuffer<float> readAudioFile (const juce::File& file, double& sampleRate);
    static void writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio,
                              double sampleRate, int bitsPerSample);
};
