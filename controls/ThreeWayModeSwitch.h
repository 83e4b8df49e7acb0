#pragma once

#include "controls/FilmStripButton.h"

// A three-state film-strip button whose state is picked by where it is pressed or dragged to:
// the left third gives 0, the middle third 1, the right third 2. onStateChange hears only changes.
class ThreeWayModeSwitch : public FilmStripButton
{
public:
    ThreeWayModeSwitch();
    ~ThreeWayModeSwitch() override;

    // The index (0 .. 2) of the third under x; a position beyond either end gives 0 or 2.
    // -1 while the switch has no width.
    int indexForPosition (int x) const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    void selectPosition (int x);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreeWayModeSwitch)
};
