/*
 * Turns presses and drags on a three-frame film-strip button into a state chosen by horizontal
 * position, storing and reporting only a change.
 */
#include "controls/ThreeWayModeSwitch.h"

ThreeWayModeSwitch::ThreeWayModeSwitch()
    : FilmStripButton (3)
{
}

ThreeWayModeSwitch::~ThreeWayModeSwitch() = default;

int ThreeWayModeSwitch::indexForPosition (int x) const
{
    // Without a width there is no third to pick (and the ratio would divide by zero).
    if (getWidth() <= 0)
        return -1;

    const auto ratio = (float) x / (float) getWidth();
    // The position in thirds, clamped to 0 .. 3: on a 90-wide switch, x 45 gives 1.5 and index 1;
    // x 90 gives 3, which jlimit brings back to 2.
    const auto t = ratio < 0.0f ? 0.0f : juce::jmin (1.0f, ratio) * 3.0f;
    return juce::jlimit (0, 2, (int) t);
}

void ThreeWayModeSwitch::selectPosition (int x)
{
    const auto index = indexForPosition (x);

    if (index < 0 || index == currentState)
        return;

    storeState (juce::jmin (numStates - 1, index));

    if (auto callback = onStateChange)
        callback (index);
}

void ThreeWayModeSwitch::mouseDown (const juce::MouseEvent& e)
{
    selectPosition (e.x);
}

void ThreeWayModeSwitch::mouseDrag (const juce::MouseEvent& e)
{
    selectPosition (e.x);
}
