// Time to paint the animated displays and a knob at the sizes the editor uses at full scale
// (1888 x 1032), and the visualiser also at the default scale (944 x 516), with JUCE's software
// renderer, as the window's 16 ms repaints do.
//
//     orvalle_paint_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/FilmStripKnobWithPopup.h"
#include "controls/ReverbVisualizer.h"
#include "controls/VUMeter.h"

#include <BinaryData.h>

namespace
{
    // Paints the component into a software image the size of the component, over an opaque
    // backdrop, the way the window composites it.
    template <typename Paint>
    void paintLoop (benchmark::State& state, int width, int height, Paint&& paint)
    {
        juce::Image target (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

        for (auto _ : state)
        {
            juce::Graphics g (target);
            g.fillAll (juce::Colour (0xff1a1a2a));
            paint (g);
            benchmark::DoNotOptimize (target.getPixelData());
        }
    }

    // Mode 0 Space, 1 Plate, 2 Grain; the busiest settings: "decay" 99, "size" 100, "mode_knob" 100;
    // 476 x 256 at full scale, 238 x 128 at the default scale.
    void visualiser (benchmark::State& state)
    {
        const auto width = (int) state.range (2), height = width * 256 / 476;
        ReverbVisualizer v;
        v.stopTimer();
        v.setSize (width, height);
        v.displayMode = (int) state.range (0);
        v.frozen = state.range (1) != 0;
        v.decayAmount = 0.99f;
        v.speed = 0.99f * 0.01f * 100.0f + 0.3f;
        v.sizeScale = 8.0f;
        v.driftAmount = 1.0f;
        v.modeKnobValue = 200.0f;

        paintLoop (state, width, height, [&v] (juce::Graphics& g)
        {
            v.phase = std::fmod (v.phase + 0.03f, 100.0f);
            v.paint (g);
        });
    }

    void knob (benchmark::State& state)
    {
        const auto side = (int) state.range (0);
        FilmStripKnobWithPopup k;
        k.setFilmStrip (juce::ImageCache::getFromMemory (BinaryData::KNOB_png, BinaryData::KNOB_pngSize), 120);
        k.setSize (side, side);
        double value = 0.0;

        paintLoop (state, side, side, [&] (juce::Graphics& g)
        {
            value = std::fmod (value + 0.013, 1.0);
            k.setValue (k.getMinimum() + value * (k.getMaximum() - k.getMinimum()), juce::dontSendNotification);
            k.paint (g);
        });
    }

    void meter (benchmark::State& state)
    {
        VUMeter m;
        m.stopTimer();
        m.setSize (48, 360);
        m.setLevel (0.8f);

        paintLoop (state, 48, 360, [&m] (juce::Graphics& g)
        {
            m.timerCallback();
            m.paint (g);
        });
    }
}

BENCHMARK (visualiser)->ArgNames ({ "mode", "frozen", "width" })
    ->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 }, { 476, 238 } })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (knob)->ArgName ("side")->Arg (216)->Arg (171)->Unit (benchmark::kMillisecond);
BENCHMARK (meter)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
