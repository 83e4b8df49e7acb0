#include "controls/VUMeter.h"

VUMeter::VUMeter()
{
    startTimer (16);
}

VUMeter::~VUMeter()
{
    stopTimer();
}

void VUMeter::setLevel (float level)
{
    // A level that is not a finite number would stick in the smoothing for good.
    if (! std::isfinite (level))
        level = 0.0f;

    targetLevel = juce::jlimit (0.0f, 1.0f, level);

    if (targetLevel > peakLevel)
    {
        peakLevel = targetLevel;
        peakHoldCounter = 30;
    }
    else if (peakHoldCounter >= 1)
    {
        --peakHoldCounter;
    }
    else
    {
        peakLevel *= 0.95f;
    }
}

void VUMeter::setMeterColour (juce::Colour newColour)
{
    if (newColour == meterColour)
        return;

    meterColour = newColour;
    repaint();
}

void VUMeter::timerCallback()
{
    if (currentLevel < targetLevel)
        currentLevel += (targetLevel - currentLevel) * 0.7f;
    else
        currentLevel *= 0.92f;

    // The picture depends only on the two levels (size and colour changes repaint by themselves),
    // so an unchanged meter, such as a silent one, costs nothing.
    if (currentLevel != paintedLevel || peakLevel != paintedPeakLevel)
    {
        paintedLevel = currentLevel;
        paintedPeakLevel = peakLevel;
        repaint();
    }
}

void VUMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setColour (juce::Colour (0x220a0a1a));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

    const auto W = juce::jmax (w - 4.0f, 0.0f), H = juce::jmax (h - 4.0f, 0.0f);
    const auto bottom = 2.0f + H;
    const auto L = currentLevel * H;
    const auto top = bottom - L;

    if (L > 0.5f)
    {
        juce::ColourGradient gradient (meterColour.darker (0.6f), 2.0f, bottom,
                                       meterColour.brighter (0.4f), 2.0f, top, false);
        gradient.addColour (0.4, meterColour);
        gradient.addColour (0.7, meterColour.brighter (0.4f));
        gradient.addColour (0.9, juce::Colours::white);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (2.0f, top, W, L, 2.0f);

        for (int i = 3; i >= 1; --i)
        {
            const auto fi = (float) i;
            g.setColour (meterColour.withAlpha (0.08f / fi));
            g.fillRoundedRectangle (2.0f - 2.0f * fi, top, juce::jmax (W + 4.0f * fi, 0.0f), L, 2.0f);
        }

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x40));
        g.fillRoundedRectangle (2.0f, top, W, juce::jmin (0.3f * L, 8.0f), 2.0f);
    }

    if (peakLevel > 0.01f)
    {
        const auto y = bottom - H * peakLevel;
        const auto marker = peakLevel > 0.9f ? juce::Colours::white
                          : peakLevel > 0.7f ? meterColour.brighter (0.3f)
                                             : meterColour;

        g.setColour (marker.withAlpha ((juce::uint8) 0x13));
        g.fillRect (juce::Rectangle<float> (2.0f, y - 4.0f, W, 8.0f));
        g.setColour (marker.withAlpha ((juce::uint8) 0x26));
        g.fillRect (juce::Rectangle<float> (2.0f, y - 2.5f, W, 5.0f));
        g.setColour (marker.withAlpha ((juce::uint8) 0xe6));
        g.fillRect (juce::Rectangle<float> (2.0f, y - 1.0f, W, 2.0f));
    }

    juce::ColourGradient tint (meterColour.darker (0.8f).withAlpha ((juce::uint8) 0x1f), 2.0f, bottom,
                               meterColour.darker (0.9f).withAlpha ((juce::uint8) 0x08), 2.0f, 2.0f, false);
    g.setGradientFill (tint);
    g.fillRoundedRectangle (2.0f, 2.0f, W, H, 2.0f);
}
