#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "processor/engine/ReverbTailEstimate.h"
#include "tests/ProcessorDriver.h"

// The tail the processor reports to hosts follows the settings: it lasts at least until a burst's
// reverberation has fallen 60 dB below its peak, never less than 5 s, and is endless while
// freeze holds the sound.

namespace
{
    using Setting = std::pair<const char*, float>;

    // Runs the signal through the driver and returns the output's envelope: the mean power of
    // both channels over 20 ms windows.
    std::vector<double> envelopeOf (ProcessorDriver& driver, ProcessorDriver::Signal& signal)
    {
        driver.process (signal);

        const auto window = (size_t) (0.02 * driver.processor.getSampleRate());
        std::vector<double> envelope;

        for (size_t start = 0; start + window <= signal.size(); start += window)
        {
            double sum = 0.0;

            for (size_t i = start; i < start + window; ++i)
                sum += (double) signal.left[i] * signal.left[i] + (double) signal.right[i] * signal.right[i];

            envelope.push_back (sum / (double) (2 * window));
        }

        return envelope;
    }

    // The largest magnitude of either channel.
    float largestMagnitude (const ProcessorDriver::Signal& signal)
    {
        float largest = 0.0f;

        for (const auto* channel : { &signal.left, &signal.right })
            for (const auto x : *channel)
                largest = std::max (largest, std::abs (x));

        return largest;
    }

    // Seconds from `fromWindow` to the end of the last window above peak - 60 dB.
    double fallsBy60dBAfter (const std::vector<double>& envelope, size_t fromWindow, double sampleRate)
    {
        const auto peak = *std::max_element (envelope.begin(), envelope.end());
        size_t lastLoud = fromWindow;

        for (size_t w = fromWindow; w < envelope.size(); ++w)
            if (envelope[w] > peak * 1.0e-6)
                lastLoud = w + 1;

        return (double) (lastLoud - fromWindow) * (double) (size_t) (0.02 * sampleRate) / sampleRate;
    }
}

TEST (ReportedTail, CoversTheRenderedTailWithoutMinutesToSpare)
{
    // An input fully wet, after half a second of silence (the ramps settle), then silence until
    // half a second past the reported tail; the output stays below full scale, so the limiter
    // never shapes it. The tank's slowest modes ring longest: at DC, where every tank allpass
    // delays the sound most and the damping takes least, and next at low tones where the
    // allpasses' resonances meet (near 45 Hz in Plate and 35 Hz in Space at size 0). Inputs that
    // bring them out must come close to the reported tail. A 200 ms burst of noise leaves them
    // faint and falls well within it; low noise (a one-pole at about 70 Hz) rings longer. Long
    // settings run at low rates.
    enum class Input { noise, lowNoise, dc, tone };

    struct Case
    {
        const char* name;
        double sampleRate;
        Input input;
        double seconds;            // how long the input lasts
        float level;               // the value of a constant, the peak of a tone
        double toneHz;
        double tempo;
        double mostOver;           // the reported tail is at most this many times the measured one
        std::initializer_list<Setting> settings;
    };

    const std::initializer_list<Setting> plate99 { { "mode", 1.0f }, { "decay", 99.0f } };
    const std::initializer_list<Setting> space99 { { "decay", 99.0f }, { "mode_knob", 100.0f } };

    // Grain Blend at 100 mutes the tank: the grains, which last two seconds past the input (more
    // with a reverse swell before them), are all that sounds, however long the tank would ring.
    // At 99.9 the tank is still heard, at a thousandth of its level: after 10 s of DC it lasts
    // tens of seconds, and the report, which counts it in full, lies further above than elsewhere.
    const std::initializer_list<Setting> muted99 { { "mode", 2.0f }, { "decay", 99.0f }, { "grain_blend", 100.0f } };
    const std::initializer_list<Setting> mutedLongGrains99 { { "mode", 2.0f }, { "decay", 99.0f }, { "grain_blend", 100.0f },
                                                             { "mode_knob", 100.0f }, { "grain_density", 100.0f }, { "grain_scatter", 100.0f } };
    const std::initializer_list<Setting> mutedSwell99 { { "mode", 2.0f }, { "decay", 99.0f }, { "grain_blend", 100.0f },
                                                        { "color", 1.0f }, { "sync_rate", 6.0f } };
    const std::initializer_list<Setting> almostMuted99 { { "mode", 2.0f }, { "decay", 99.0f }, { "grain_blend", 99.9f } };

    const Case cases[] {
        { "defaults",                             48000.0, Input::noise,    0.2, 0.0f,  0.0,  120.0, 3.0, {} },
        { "Space, decay 99, low noise",           11025.0, Input::lowNoise, 0.2, 0.0f,  0.0,  120.0, 3.0, { { "decay", 99.0f } } },
        { "Space, size 100, pre-delay 500 ms",    22050.0, Input::noise,    0.2, 0.0f,  0.0,  120.0, 3.0, { { "size", 100.0f }, { "predelay", 100.0f } } },
        { "Plate, decay 99",                      11025.0, Input::noise,    0.2, 0.0f,  0.0,  120.0, 3.0, plate99 },
        { "Grain, decay 99",                      11025.0, Input::noise,    0.2, 0.0f,  0.0,  120.0, 3.0, { { "mode", 2.0f }, { "decay", 99.0f } } },
        { "Space, decay 90, shimmer octave down", 16000.0, Input::lowNoise, 0.2, 0.0f,  0.0,  120.0, 3.0, { { "decay", 90.0f }, { "pitch", 0.0f } } },
        { "reverse swell at 4 Bars, 90 bpm",      16000.0, Input::noise,    0.2, 0.0f,  0.0,   90.0, 3.0, { { "color", 1.0f }, { "sync_rate", 6.0f } } },
        { "Plate, decay 99, DC",                   8000.0, Input::dc,       2.0, 0.05f, 0.0,  120.0, 1.3, plate99 },
        { "Plate, decay 99, 44.7 Hz",              8000.0, Input::tone,     2.0, 0.05f, 44.7, 120.0, 1.6, plate99 },
        { "Space, decay 99, mode knob 100, DC",    8000.0, Input::dc,       2.0, 0.05f, 0.0,  120.0, 1.3, space99 },
        { "Space, decay 99, mode knob 100, 35 Hz",11025.0, Input::tone,     4.0, 0.05f, 35.0, 120.0, 1.6, space99 },
        { "Grain, decay 99, grain blend 100",     11025.0, Input::noise,    0.2, 0.0f,  0.0,  120.0, 3.0, muted99 },
        { "Grain, decay 99, grain blend 100, DC",  8000.0, Input::dc,       2.0, 0.05f, 0.0,  120.0, 3.0, muted99 },
        { "Grain, decay 99, grain blend 100, mode knob, density and scatter 100",
                                                  11025.0, Input::noise,    0.2, 0.0f,  0.0,  120.0, 3.0, mutedLongGrains99 },
        { "Grain, decay 99, grain blend 100, reverse swell at 4 Bars, 90 bpm",
                                                  16000.0, Input::noise,    0.2, 0.0f,  0.0,   90.0, 3.0, mutedSwell99 },
        { "Grain, decay 99, grain blend 99.9, DC", 8000.0, Input::dc,      10.0, 0.05f, 0.0,  120.0, 5.0, almostMuted99 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorDriver driver (c.sampleRate);
        driver.setTempo (c.tempo);
        driver.set ("mix", 100.0f);

        for (const auto& [id, value] : c.settings)
            driver.set (id, value);

        // The tempo reaches the processor with the first block.
        auto lead = ProcessorDriver::silence ((size_t) (0.5 * c.sampleRate));
        driver.process (lead);

        const auto reported = driver.processor.getTailLengthSeconds();
        ASSERT_TRUE (std::isfinite (reported));
        EXPECT_GE (reported, 5.0);

        const auto inputLength = (size_t) std::llround (c.seconds * c.sampleRate);
        auto signal = ProcessorDriver::noise (inputLength);
        signal.left.resize (inputLength + (size_t) ((reported + 0.5) * c.sampleRate), 0.0f);
        signal.right.resize (signal.left.size(), 0.0f);

        // Noise stays as generated; the other inputs fill both channels alike.
        if (c.input != Input::noise)
        {
            float lowState = 0.0f;

            for (size_t i = 0; i < inputLength; ++i)
            {
                float x = signal.left[i];

                switch (c.input)
                {
                    case Input::noise:     break;
                    case Input::lowNoise:  lowState += (float) (440.0 / c.sampleRate) * (x - lowState); x = 8.0f * lowState; break;
                    case Input::dc:        x = c.level; break;
                    case Input::tone:      x = c.level * (float) std::sin (juce::MathConstants<double>::twoPi * c.toneHz * (double) i / c.sampleRate); break;
                }

                signal.left[i] = signal.right[i] = x;
            }
        }

        const auto envelope = envelopeOf (driver, signal);
        const auto inputWindows = (size_t) std::llround (c.seconds / 0.02);
        const auto measured = fallsBy60dBAfter (envelope, inputWindows, c.sampleRate);

        EXPECT_LT (largestMagnitude (signal), 1.0f);
        EXPECT_GT (measured, 0.5);
        EXPECT_LE (measured, reported);
        EXPECT_LE (reported, std::max (5.0, c.mostOver * measured));
    }
}

TEST (ReportedTail, EndlessWhileFrozenAndTheReleasedSoundFallsWithinTheFiniteTail)
{
    constexpr double rate = 16000.0;
    ProcessorDriver driver (rate);
    driver.set ("mix", 100.0f);
    driver.set ("decay", 80.0f);

    auto burst = ProcessorDriver::noise ((size_t) (0.2 * rate));
    driver.process (burst);
    auto ringing = ProcessorDriver::silence ((size_t) (0.5 * rate));
    driver.process (ringing);
    const auto unfrozen = driver.processor.getTailLengthSeconds();

    // Switched on during the tail: the sound is held for as long as freeze stays on.
    driver.set ("freeze", 1.0f);
    EXPECT_TRUE (std::isinf (driver.processor.getTailLengthSeconds()));

    auto frozen = ProcessorDriver::silence ((size_t) (2.0 * rate));
    driver.process (frozen);
    EXPECT_TRUE (std::isinf (driver.processor.getTailLengthSeconds()));

    // Switched off, the held sound decays with the settings: within the finite tail again.
    driver.set ("freeze", 0.0f);
    const auto released = driver.processor.getTailLengthSeconds();
    EXPECT_DOUBLE_EQ (released, unfrozen);

    auto afterRelease = ProcessorDriver::silence ((size_t) ((released + 0.5) * rate));
    const auto envelope = envelopeOf (driver, afterRelease);
    const auto measured = fallsBy60dBAfter (envelope, 0, rate);

    EXPECT_GT (measured, 1.0);
    EXPECT_LE (measured, released);
}

TEST (ReportedTail, TheSameTimeAtEveryRateAndNeverBelowFiveSeconds)
{
    // The estimate counts in seconds: the rate only moves it by the engine's rounding of lengths
    // to whole samples.
    const std::initializer_list<Setting> settingSets[] {
        {},
        { { "decay", 0.0f } },
        { { "decay", 99.0f }, { "size", 100.0f } },
        { { "mode", 1.0f }, { "decay", 99.0f } },
        { { "mode", 2.0f }, { "decay", 99.0f } },
        { { "color", 1.0f }, { "sync_rate", 5.0f } },
        { { "pitch", 100.0f }, { "decay", 70.0f } },
    };

    for (const auto& settings : settingSets)
    {
        ProcessorDriver driver;

        for (const auto& [id, value] : settings)
            driver.set (id, value);

        std::vector<double> tails;

        for (const double rate : { 8000.0, 22050.0, 44100.0, 96000.0, 192000.0 })
        {
            driver.processor.setRateAndBufferSizeDetails (rate, 512);
            driver.processor.prepareToPlay (rate, 512);
            tails.push_back (driver.processor.getTailLengthSeconds());
        }

        const auto [shortest, longest] = std::minmax_element (tails.begin(), tails.end());
        EXPECT_GE (*shortest, ReverbTailEstimate::shortestSeconds);
        EXPECT_LE (*longest - *shortest, 0.01 * *shortest) << *shortest << " to " << *longest << " s";
    }

    // Short settings keep the 5 s hosts were always told.
    ProcessorDriver dry;
    dry.set ("decay", 0.0f);
    EXPECT_DOUBLE_EQ (dry.processor.getTailLengthSeconds(), 5.0);
}
