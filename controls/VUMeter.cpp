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

    // The picture depends only on what the two levels draw (size and colour changes repaint by
    // themselves). A silent meter, or one whose bar and marker have fallen out of sight while the
    // levels go on shrinking toward zero, repaints nothing.
    const auto shown = shownFor (currentLevel, peakLevel);
    juce::Rectangle<int> changed;

    // Every bar reaches down to the bottom and its gradient stretches with its height, so the
    // taller of the old and new bars covers all of the bar that changed.
    if (shown.bar != painted.bar)
        changed = barArea (juce::jmax (shown.bar, painted.bar));

    if (shown.peak != painted.peak)
    {
        if (painted.peak >= 0.0f)
            changed = changed.getUnion (markerArea (painted.peak));

        if (shown.peak >= 0.0f)
            changed = changed.getUnion (markerArea (shown.peak));
    }

    // One rectangle per meter and frame: the window repaints, clears and sends to the screen
    // each rectangle of a frame on its own.
    if (! changed.isEmpty())
        repaint (changed);

    painted = shown;
}

float VUMeter::innerHeight() const
{
    return juce::jmax ((float) getHeight() - 4.0f, 0.0f);
}

VUMeter::Shown VUMeter::shownFor (float level, float peak) const
{
    return { level * innerHeight() > 0.5f ? level : -1.0f, peak > 0.01f ? peak : -1.0f };
}

juce::Rectangle<int> VUMeter::barArea (float level) const
{
    const auto H = innerHeight();
    const auto bottom = 2.0f + H;
    const auto top = bottom - level * H;

    return juce::Rectangle<float> (0.0f, top, (float) getWidth(), bottom - top)
               .getSmallestIntegerContainer().expanded (0, 1);
}

juce::Rectangle<int> VUMeter::markerArea (float peak) const
{
    const auto H = innerHeight();
    const auto y = 2.0f + H - H * peak;

    return juce::Rectangle<float> (0.0f, y - 4.0f, (float) getWidth(), 8.0f)
               .getSmallestIntegerContainer().expanded (0, 1);
}

void VUMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setColour (juce::Colour (0x220a0a1a));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

    const auto W = juce::jmax (w - 4.0f, 0.0f), H = innerHeight();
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
