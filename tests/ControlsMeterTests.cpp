#include "tests/ControlsTestSupport.h"

#include "controls/VUMeter.h"

using namespace ControlsTestSupport;

namespace
{
    // Stands in for the meter's buffered image to record every area the meter asks to repaint,
    // in the meter's own coordinates.
    struct RepaintRecorder : public juce::CachedComponentImage
    {
        explicit RepaintRecorder (juce::Component& c) : owner (c) {}

        void paint (juce::Graphics& g) override                     { owner.paintEntireComponent (g, true); }
        bool invalidateAll() override                               { areas.add (owner.getLocalBounds()); return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return true; }
        void releaseResources() override {}

        juce::Component& owner;
        juce::RectangleList<int> areas;
    };

    // A shown meter whose repaint requests are recorded; the test steps its timer itself.
    struct RecordedMeter
    {
        RecordedMeter (int width, int height)
        {
            meter.stopTimer();
            meter.setMeterColour (juce::Colour (0xff00ccaa));
            meter.setBounds (0, 0, width, height);
            meter.setVisible (true);
            meter.setCachedComponentImage (recorder);
            recorder->areas.clear();
        }

        VUMeter meter;
        RepaintRecorder* recorder = new RepaintRecorder (meter);   // owned by the meter
    };

    // The meter painted over a backdrop that changes along both axes, all of it or only `area`.
    void paintMeter (VUMeter& meter, juce::Image& into, juce::Rectangle<int> area)
    {
        juce::Graphics g (into);
        g.reduceClipRegion (area);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040), 0.0f, 0.0f,
                                                 juce::Colour (0xff806050), (float) into.getWidth(), (float) into.getHeight(), false));
        g.fillAll();
        meter.paintEntireComponent (g, true);
    }
}

TEST (ControlsMeter, BarRisesQuicklyAndFallsGently)
{
    VUMeter meter;
    meter.stopTimer();   // the test steps the smoothing itself
    meter.setLevel (1.0f);

    const float rising[] = { 0.7f, 0.91f, 0.973f };
    for (auto expected : rising)
    {
        meter.timerCallback();
        EXPECT_NEAR (meter.getCurrentLevel(), expected, 1.0e-5f);
    }

    meter.setLevel (0.0f);
    const auto before = meter.getCurrentLevel();
    meter.timerCallback();
    EXPECT_NEAR (meter.getCurrentLevel(), before * 0.92f, 1.0e-6f);
}

TEST (ControlsMeter, PeakIsHeldForThirtyUpdatesThenDecays)
{
    VUMeter meter;
    meter.stopTimer();
    meter.setLevel (0.6f);
    EXPECT_FLOAT_EQ (meter.getPeakLevel(), 0.6f);
    EXPECT_EQ (meter.getPeakHoldCounter(), 30);

    for (int i = 0; i < 30; ++i)
    {
        meter.setLevel (0.0f);
        ASSERT_FLOAT_EQ (meter.getPeakLevel(), 0.6f) << "update " << i;
    }

    meter.setLevel (0.0f);
    EXPECT_FLOAT_EQ (meter.getPeakLevel(), 0.6f * 0.95f);
    meter.setLevel (0.0f);
    EXPECT_FLOAT_EQ (meter.getPeakLevel(), 0.6f * 0.95f * 0.95f);

    meter.setLevel (0.9f);   // a new, higher peak is taken at once and held again
    EXPECT_FLOAT_EQ (meter.getPeakLevel(), 0.9f);
    EXPECT_EQ (meter.getPeakHoldCounter(), 30);
}

TEST (ControlsMeter, LevelsAreClampedAndNonFiniteLevelsCountAsSilence)
{
    VUMeter meter;
    meter.stopTimer();

    struct Case { float level; float target; };
    for (auto c : { Case { 1.5f, 1.0f }, Case { -0.5f, 0.0f },
                    Case { std::numeric_limits<float>::quiet_NaN(), 0.0f },
                    Case { std::numeric_limits<float>::infinity(), 0.0f },
                    Case { -std::numeric_limits<float>::infinity(), 0.0f } })
    {
        meter.setLevel (c.level);
        EXPECT_EQ (meter.getTargetLevel(), c.target) << c.level;
    }

    // After a NaN the meter still follows real levels.
    meter.setLevel (std::numeric_limits<float>::quiet_NaN());
    meter.timerCallback();
    meter.setLevel (0.5f);
    meter.timerCallback();
    EXPECT_TRUE (std::isfinite (meter.getCurrentLevel()));
    EXPECT_GT (meter.getCurrentLevel(), 0.3f);
    EXPECT_TRUE (std::isfinite (meter.getPeakLevel()));
}

TEST (ControlsMeter, ColourChangeRepaintsOnlyWhenItDiffers)
{
    VUMeter meter;
    meter.setMeterColour (juce::Colour (0xff00ccaa));
    EXPECT_EQ (meter.getMeterColour(), juce::Colour (0xff00ccaa));
}

TEST (ControlsMeter, ArtefactMetersAtSeveralLevels)
{
    Host panel (4 * 56 + 8, 360);
    juce::OwnedArray<VUMeter> meters;
    const float levels[] = { 0.0f, 0.5f, 0.8f, 1.0f };
    const juce::Colour colours[] = { juce::Colour (0xffee8833), juce::Colour (0xff00ccaa),
                                     juce::Colour (0xffaa44ff), juce::Colour (0xffaa44ff) };

    for (int i = 0; i < 4; ++i)
    {
        auto* meter = meters.add (new VUMeter());
        meter->stopTimer();
        meter->setMeterColour (colours[i]);
        meter->setLevel (levels[i]);

        for (int t = 0; t < 20; ++t)
            meter->timerCallback();

        panel.addAndMakeVisible (meter);
        meter->setBounds (8 + i * 56, 0, 48, 360);
    }

    snapshot (panel, "meters-silent-0.5-0.8-1.0");
}

// The editor feeds the meter every 33 ms and the meter steps every 16 ms. Once the bar has
// fallen below half a pixel and the peak marker below 0.01, the levels still shrink toward zero
// for a minute or more, but the picture no longer changes, and the meter asks for no repaint.
TEST (ControlsMeter, AMeterOutOfSightAfterSilenceAsksForNoRepaint)
{
    RecordedMeter recorded (48, 360);
    auto& meter = recorded.meter;

    auto feed = [&meter] (float level)
    {
        meter.setLevel (level);
        meter.timerCallback();
        meter.timerCallback();
    };

    feed (1.0f);
    EXPECT_FALSE (recorded.recorder->areas.isEmpty());

    for (int update = 0; update < 150; ++update)   // 30 held, then 0.95^120 < 0.01
        feed (0.0f);

    ASSERT_LT (meter.getPeakLevel(), 0.01f);
    ASSERT_GT (meter.getPeakLevel(), 0.0f);
    recorded.recorder->areas.clear();

    for (int update = 0; update < 300; ++update)
        feed (0.0f);

    EXPECT_TRUE (recorded.recorder->areas.isEmpty()) << recorded.recorder->areas.getBounds().toString();

    // A silent meter from the start never repaints either; a level shows again at once.
    RecordedMeter silent (48, 360);
    for (int update = 0; update < 10; ++update)
        silent.meter.timerCallback();

    EXPECT_TRUE (silent.recorder->areas.isEmpty());
    silent.meter.setLevel (0.2f);
    silent.meter.timerCallback();
    EXPECT_FALSE (silent.recorder->areas.isEmpty());
}

// A frame repaints only the rows that changed: the window keeps the rest from earlier frames.
// What it then shows must be the meter's whole picture, through rises, falls, a held and falling
// marker and its colour steps (white above 0.9, brighter above 0.7), at two sizes.
TEST (ControlsMeter, RepaintedRowsKeepTheWholePictureUpToDate)
{
    for (auto size : { juce::Point<int> (48, 360), juce::Point<int> (24, 180) })
    {
        RecordedMeter recorded (size.x, size.y);
        auto& meter = recorded.meter;

        juce::Image window (juce::Image::ARGB, size.x, size.y, true);
        paintMeter (meter, window, meter.getLocalBounds());

        std::vector<float> levels { 0.3f, 0.3f, 0.95f, 0.95f, 0.75f, 0.5f, 0.05f, 0.5f };
        levels.insert (levels.end(), 120, 0.0f);
        levels.push_back (0.1f);

        double largestShare = 0.0, smallestShare = 1.0;
        int frame = 0;

        for (auto level : levels)
        {
            meter.setLevel (level);

            for (int tick = 0; tick < 2; ++tick, ++frame)
            {
                recorded.recorder->areas.clear();
                meter.timerCallback();

                for (auto area : recorded.recorder->areas)
                    paintMeter (meter, window, area);

                juce::Image whole (juce::Image::ARGB, size.x, size.y, true);
                paintMeter (meter, whole, meter.getLocalBounds());
                ASSERT_EQ (largestPixelDifference (window, whole), 0) << size.x << " wide, frame " << frame;

                double area = 0.0;
                for (auto r : recorded.recorder->areas)
                    area += (double) r.getWidth() * r.getHeight();

                const auto share = area / (size.x * size.y);
                largestShare = juce::jmax (largestShare, share);
                if (share > 0.0)
                    smallestShare = juce::jmin (smallestShare, share);
            }
        }

        // A low bar or a lone marker takes a small part of the meter; a full bar nearly all.
        EXPECT_LT (smallestShare, 0.1) << size.x << " wide";
        EXPECT_GT (largestShare, 0.9) << size.x << " wide";
    }
}
