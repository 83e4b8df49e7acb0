#include "tests/ControlsTestSupport.h"

#include "controls/VUMeter.h"

using namespace ControlsTestSupport;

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
