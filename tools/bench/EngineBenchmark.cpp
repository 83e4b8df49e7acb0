// Cost of the plug-in's block step per stereo frame at 48 kHz in blocks of 512, for the default
// settings (Space), Plate, Grain and a worst case, each beside JUCE's own reverb (Freeverb,
// juce::dsp::Reverb at its default settings) on the same input in the same run. The summary at the
// end gives each setting's cost as a ratio to Freeverb's.
//
// Build in Release (cmake -B build-rel -DCMAKE_BUILD_TYPE=Release) and run orvalle_engine_bench.

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "processor/OrvalleAudioProcessor.h"

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numInputBlocks = 94;   // about a second of input, cycled

    const char* const freeverbName = "Freeverb";

    // The same second of stereo noise for every contender.
    const juce::AudioBuffer<float>& benchmarkInput()
    {
        static const juce::AudioBuffer<float> input = []
        {
            juce::AudioBuffer<float> buffer (2, blockSize * numInputBlocks);
            juce::Random random (2024);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

            return buffer;
        }();

        return input;
    }

    void loadBlock (juce::AudioBuffer<float>& block, int index)
    {
        const auto& input = benchmarkInput();

        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, input, channel, (index % numInputBlocks) * blockSize, blockSize);
    }

    void reportPerFrame (benchmark::State& state)
    {
        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
        state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    //==============================================================================
    void freeverb (benchmark::State& state)
    {
        juce::dsp::Reverb reverb;
        reverb.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

        juce::AudioBuffer<float> block (2, blockSize);
        int index = 0;

        for (auto _ : state)
        {
            loadBlock (block, index++);
            juce::dsp::AudioBlock<float> audio (block);
            reverb.process (juce::dsp::ProcessContextReplacing<float> (audio));
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        reportPerFrame (state);
    }

    using Settings = std::vector<std::pair<const char*, float>>;

    void orvalle (benchmark::State& state, Settings settings)
    {
        juce::ScopedNoDenormals noDenormals;
        OrvalleAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        for (const auto& [id, value] : settings)
        {
            auto* parameter = processor.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int index = 0;

        // A second to let every ramp, glide and grain cloud settle.
        for (int i = 0; i < numInputBlocks; ++i)
        {
            loadBlock (block, index++);
            processor.processBlock (block, midi);
        }

        for (auto _ : state)
        {
            loadBlock (block, index++);
            processor.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        reportPerFrame (state);
    }

    // Grain with shimmer an octave up, the reverse swell, the chorus, both cut filters and all
    // seven equaliser bands at ±6 dB.
    Settings worstCase()
    {
        return { { "mode", 2.0f }, { "pitch", 100.0f }, { "color", 1.0f }, { "mod_depth", 100.0f },
                 { "stereo_drift", 100.0f }, { "hpFilter", 200.0f }, { "lpFilter", 8000.0f },
                 { "eq_100", 6.0f }, { "eq_250", -6.0f }, { "eq_630", 6.0f }, { "eq_1k6", -6.0f },
                 { "eq_4k", 6.0f }, { "eq_8k", -6.0f }, { "eq_16k", 6.0f } };
    }

    //==============================================================================
    // Collects each run's time per frame besides printing as usual, for the summary.
    class SummaryReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
                if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                    nsPerFrame[run.benchmark_name()] = run.real_accumulated_time * 1.0e9 / ((double) run.iterations * blockSize);
        }

        void printSummary() const
        {
            const auto reference = nsPerFrame.find (freeverbName);

            if (reference == nsPerFrame.end())
                return;

            std::printf ("\n%-26s %14s %16s\n", "setting (48 kHz, 512)", "ns per frame", "x Freeverb");

            for (const auto& [name, ns] : nsPerFrame)
                std::printf ("%-26s %14.2f %16.2f\n", name.c_str(), ns, ns / reference->second);
        }

    private:
        std::map<std::string, double> nsPerFrame;
    };
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::RegisterBenchmark (freeverbName, freeverb);
    benchmark::RegisterBenchmark ("Orvalle/Space (default)", orvalle, Settings {});
    benchmark::RegisterBenchmark ("Orvalle/Plate", orvalle, Settings { { "mode", 1.0f } });
    benchmark::RegisterBenchmark ("Orvalle/Grain", orvalle, Settings { { "mode", 2.0f } });
    benchmark::RegisterBenchmark ("Orvalle/Worst case", orvalle, worstCase());

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
