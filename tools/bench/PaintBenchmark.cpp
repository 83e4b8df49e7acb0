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
    const juce::Colour backdrop (0xff1a1a2a);

    // Paints the component into a software image the size of the component, over an opaque
    // backdrop, the way the window composites it (nothing is painted under an opaque one).
    template <typename Paint>
    void paintLoop (benchmark::State& state, const juce::Component& component, Paint&& paint)
    {
        juce::Image target (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());

        for (auto _ : state)
        {
            juce::Graphics g (target);

            if (! component.isOpaque())
                g.fillAll (backdrop);

            paint (g);
            benchmark::DoNotOptimize (target.getPixelData());
        }
    }

    // Mode 0 Space, 1 Plate, 2 Grain; settings 0 the busiest ("decay" 99, "size" 100,
    // "mode_knob" 100, "stereo_drift" 100), 1 the parameters' defaults (as the idle window shows
    // them); 476 x 256 at full scale, 238 x 128 at the default scale. It starts its frames from
    // the window's background, as in the editor.
    void visualiser (benchmark::State& state)
    {
        const auto width = (int) state.range (3), height = width * 256 / 476;
        const auto busiest = state.range (2) == 0;
        ReverbVisualizer v;
        v.stopTimer();
        v.setSize (width, height);
        v.setBackdrop ([] (juce::Graphics& g) { g.fillAll (backdrop); });
        v.displayMode = (int) state.range (0);
        v.frozen = state.range (1) != 0;
        v.decayAmount = busiest ? 0.99f : 0.56f;
        v.speed = v.decayAmount + 0.3f;
        v.sizeScale = busiest ? 8.0f : 2.0f;
        v.driftAmount = busiest ? 1.0f : 0.5f;
        v.modeKnobValue = busiest ? 200.0f : 162.56f;

        paintLoop (state, v, [&v] (juce::Graphics& g)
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

        paintLoop (state, k, [&] (juce::Graphics& g)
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

        paintLoop (state, m, [&m] (juce::Graphics& g)
        {
            m.timerCallback();
            m.paint (g);
        });
    }
}

BENCHMARK (visualiser)->ArgNames ({ "mode", "frozen", "settings", "width" })
    ->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 }, { 0, 1 }, { 476, 238 } })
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
