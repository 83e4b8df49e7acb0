// Cost of the plug-in's block step per stereo frame at 48 kHz in blocks of 512, for the default
// settings (Space), Plate, Grain and a worst case, each beside JUCE's own reverb (Freeverb,
// juce::dsp::Reverb at its default settings) run on the same blocks in the same loop. The summary
// at the end gives each setting's cost as a ratio to Freeverb's. Freeverb also runs alone as a
// plain reference line.
//
// Build in Release (cmake -B build-rel -DCMAKE_BUILD_TYPE=Release) and run orvalle_engine_bench.

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <chrono>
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

    const char* const freeverbName = "Freeverb (alone)";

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

    // The plug-in's block step, with Freeverb run on the same block right after it: timing the two
    // block by block, side by side, gives a ratio that a busy machine disturbs far less than two
    // separate measurements would.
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

        juce::dsp::Reverb reverb;
        reverb.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

        juce::AudioBuffer<float> block (2, blockSize), reference (2, blockSize);
        juce::MidiBuffer midi;
        int index = 0;

        // A second to let every ramp, glide and grain cloud settle.
        for (int i = 0; i < numInputBlocks; ++i)
        {
            loadBlock (block, index++);
            processor.processBlock (block, midi);
        }

        using Clock = std::chrono::steady_clock;
        Clock::duration orvalleTime {}, freeverbTime {};

        for (auto _ : state)
        {
            loadBlock (block, index);
            loadBlock (reference, index++);

            const auto start = Clock::now();
            processor.processBlock (block, midi);
            const auto middle = Clock::now();
            juce::dsp::AudioBlock<float> audio (reference);
            reverb.process (juce::dsp::ProcessContextReplacing<float> (audio));
            const auto end = Clock::now();

            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::DoNotOptimize (reference.getReadPointer (0));

            orvalleTime += middle - start;
            freeverbTime += end - middle;
            state.SetIterationTime (std::chrono::duration<double> (middle - start).count());
        }

        reportPerFrame (state);

        const double frames = (double) state.iterations() * blockSize;
        const double orvalleNs = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (orvalleTime).count() / frames;
        const double freeverbNs = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (freeverbTime).count() / frames;
        state.counters["freeverb_ns_per_frame"] = freeverbNs;
        state.counters["x_freeverb"] = orvalleNs / freeverbNs;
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
    // Collects each run's figures besides printing them as usual, for the summary.
    class SummaryReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                    continue;

                Figures figures;
                figures.nsPerFrame = run.real_accumulated_time * 1.0e9 / ((double) run.iterations * blockSize);

                if (const auto ratio = run.counters.find ("x_freeverb"); ratio != run.counters.end())
                {
                    figures.ratio = ratio->second.value;
                    figures.freeverbNsPerFrame = run.counters.at ("freeverb_ns_per_frame").value;
                }

                auto name = run.benchmark_name();

                if (const auto suffix = name.find ("/manual_time"); suffix != std::string::npos)
                    name.erase (suffix);

                results.emplace_back (name, figures);
            }
        }

        void printSummary() const
        {
            std::printf ("\n%-28s %14s %22s %12s\n", "48 kHz, blocks of 512", "ns per frame", "Freeverb ns per frame", "x Freeverb");

            for (const auto& [name, figures] : results)
            {
                if (figures.ratio > 0.0)
                    std::printf ("%-28s %14.1f %22.1f %12.2f\n", name.c_str(), figures.nsPerFrame, figures.freeverbNsPerFrame, figures.ratio);
                else
                    std::printf ("%-28s %14.1f\n", name.c_str(), figures.nsPerFrame);
            }
        }

    private:
        struct Figures
        {
            double nsPerFrame = 0.0;
            double freeverbNsPerFrame = 0.0;
            double ratio = 0.0;
        };

        std::vector<std::pair<std::string, Figures>> results;
    };
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::RegisterBenchmark (freeverbName, freeverb);
    benchmark::RegisterBenchmark ("Orvalle/Space (default)", orvalle, Settings {})->UseManualTime();
    benchmark::RegisterBenchmark ("Orvalle/Plate", orvalle, Settings { { "mode", 1.0f } })->UseManualTime();
    benchmark::RegisterBenchmark ("Orvalle/Grain", orvalle, Settings { { "mode", 2.0f } })->UseManualTime();
    benchmark::RegisterBenchmark ("Orvalle/Worst case", orvalle, worstCase())->UseManualTime();

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
