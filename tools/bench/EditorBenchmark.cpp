// Editor benchmarks (Google Benchmark): the time from createEditor to the first complete paint of
// the window, with the pictures still to decode (the first opening in a process) and with them in
// the image cache (every later opening), and the message thread's CPU share while an open window
// sits idle for 10 s at the default and at the full size, without audio and while music plays
// (needs an X display; run it under xvfb-run -a -s "-screen 0 2560x1440x24").
//
// The editor's settings go to a temporary folder, so running this leaves the user's settings alone.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <BinaryData.h>

#include "editor/EmbeddedImages.h"
#include "editor/OrvalleAudioProcessorEditor.h"
#include "processor/OrvalleAudioProcessor.h"
#include "tools/HostMessageLoop.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include <sys/resource.h>

namespace
{
    double threadCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1.0e-6
             + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec * 1.0e-6;
    }

    // Opens the editor and paints all of it once with the software renderer; returns the seconds
    // taken. The editor is closed afterwards, outside the timing.
    double openAndPaint (OrvalleAudioProcessor& processor)
    {
        const auto start = juce::Time::getHighResolutionTicks();

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (picture.getPixelAt (0, 0));

        const auto seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        return seconds;
    }

    void BM_FirstOpening (benchmark::State& state)
    {
        OrvalleAudioProcessor processor;

        for (auto _ : state)
        {
            // With the images gone from the cache, this opening decodes them as the first one does.
            EmbeddedImages::releaseKeptImages();
            juce::ImageCache::releaseUnusedImages();
            state.SetIterationTime (openAndPaint (processor));
        }
    }

    // The share of the first opening that decoding the two large pictures takes, as the window
    // decodes them.
    void BM_DecodeKnobStrip (benchmark::State& state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize (EmbeddedImages::decode (BinaryData::KNOB_png, (size_t) BinaryData::KNOB_pngSize));
    }

    void BM_DecodeBackground (benchmark::State& state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize (EmbeddedImages::decode (BinaryData::Background_png, (size_t) BinaryData::Background_pngSize));
    }

    void BM_LaterOpening (benchmark::State& state)
    {
        OrvalleAudioProcessor processor;
        openAndPaint (processor);

        for (auto _ : state)
            state.SetIterationTime (openAndPaint (processor));
    }

    // Stands in for the audio thread while music plays: every 10 ms (a block of 512 samples at
    // 48 kHz, roughly) it publishes block peaks that swell and fall like a phrase, so the meters
    // rise, hold their peaks and fall back all the time.
    class PlayingAudio
    {
    public:
        explicit PlayingAudio (OrvalleAudioProcessor& p)
            : processor (p), thread ([this] { run(); })
        {
        }

        ~PlayingAudio()
        {
            stop = true;
            thread.join();
        }

    private:
        void run()
        {
            for (int block = 0; ! stop; ++block)
            {
                const auto t = (float) block * 0.01f;
                const auto phrase = 0.5f + 0.4f * std::sin (t * 1.3f);
                const auto beat = std::fmod (t * 2.0f, 1.0f) < 0.15f ? 1.0f : 0.6f;
                const float levels[] { phrase * beat, phrase * beat * 0.9f };

                for (size_t channel = 0; channel < 2; ++channel)
                {
                    processor.inputPeakLevels[channel].store (levels[channel] * 0.8f);
                    processor.outputPeakLevels[channel].store (levels[channel]);
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }

            for (size_t channel = 0; channel < 2; ++channel)
            {
                processor.inputPeakLevels[channel].store (0.0f);
                processor.outputPeakLevels[channel].store (0.0f);
            }
        }

        OrvalleAudioProcessor& processor;
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    // The window on the screen for 10 s: the visualiser and meters animate, the editor's timer
    // ticks; the CPU time of this (the message) thread over the wall time. With `playing` the
    // meters follow the levels of playing music; without it no audio runs, as in a host that is
    // not playing.
    void measureOpenWindow (benchmark::State& state, bool playing)
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            state.SkipWithError ("needs an X display");
            return;
        }

        OrvalleAudioProcessor processor;
        std::unique_ptr<PlayingAudio> audio;

        if (playing)
            audio = std::make_unique<PlayingAudio> (processor);

        double share = 0.0;

        for (auto _ : state)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            editor->setSize ((int) state.range (0), (int) state.range (0) * 1032 / 1888);
            editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            editor->setVisible (true);
            runMessageLoopLikeAHostFor (1000);   // mapped and first painted

            const auto cpuBefore = threadCpuSeconds();
            const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
            runMessageLoopLikeAHostFor (10000);
            const auto wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wallBefore) * 0.001;
            share = (threadCpuSeconds() - cpuBefore) / wallSeconds;

            state.SetIterationTime (wallSeconds);
            processor.editorBeingDeleted (editor.get());
            editor.reset();
        }

        state.counters["cpu_percent"] = share * 100.0;
    }

    void BM_IdleWindow (benchmark::State& state)      { measureOpenWindow (state, false); }
    void BM_PlayingWindow (benchmark::State& state)   { measureOpenWindow (state, true); }
}

BENCHMARK (BM_FirstOpening)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_DecodeKnobStrip)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_DecodeBackground)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_LaterOpening)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_IdleWindow)->Arg (944)->Arg (1888)->UseManualTime()->Unit (benchmark::kSecond)->Iterations (1);
BENCHMARK (BM_PlayingWindow)->Arg (944)->Arg (1888)->UseManualTime()->Unit (benchmark::kSecond)->Iterations (1);

// JUCE installs its X error handlers only for what it takes to be a standalone application;
// without them a bare X server ends the process on the first harmless X error.
static juce::JUCEApplicationBase* createNoApplication()   { return nullptr; }

int main (int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = &createNoApplication;
    const juce::ScopedJuceInitialiser_GUI juce;

    const auto settings = juce::File::createTempFile ("orvalle-editor-bench");
    OrvalleAudioProcessorEditor::setSettingsFolderForTesting (settings);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    OrvalleAudioProcessorEditor::setSettingsFolderForTesting ({});
    settings.deleteRecursively();
    return 0;
}
