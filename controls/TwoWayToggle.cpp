/*
 * Flips a two-frame film-strip button on each press and, with useInsets on, fits its frame inside
 * the inset area; getFrameDestination and paint share one test, so both fall back to the base
 * behaviour together.
 */
#include "controls/TwoWayToggle.h"

TwoWayToggle::TwoWayToggle()
    : FilmStripButton (2)
{
}

TwoWayToggle::~TwoWayToggle() = default;

juce::Rectangle<int> TwoWayToggle::getFrameDestination() const
{
    if (! (useInsets && hasUsableStrip()))
        return FilmStripButton::getFrameDestination();

    const juce::Rectangle<float> area ((float) insetLeft, (float) insetTop,
                                       (float) (getWidth() - insetLeft - insetRight),
                                       (float) (getHeight() - insetTop - insetBottom));

    // Insets that use up the width or height give an empty rectangle, which paint then skips.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return {};

    return fitFrameInto (area);
}

void TwoWayToggle::paint (juce::Graphics& g)
{
    if (! (useInsets && hasUsableStrip()))
    {
        FilmStripButton::paint (g);
        return;
    }

    const auto destination = getFrameDestination();

    if (! destination.isEmpty())
        drawFrame (g, destination);
}

void TwoWayToggle::mouseDown (const juce::MouseEvent&)
{
    // State 0 goes to 1 and any other state goes to 0.
    storeState (juce::jmin (numStates - 1, currentState == 0 ? 1 : 0));

    if (auto callback = onStateChange)
        callback (currentState);
}
