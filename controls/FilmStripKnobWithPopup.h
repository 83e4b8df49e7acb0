#pragma once

#include "controls/FilmStripKnob.h"
#include "controls/ValueBubbleSlider.h"

// A film-strip knob with the value bubble and the right-click report of the editor's knobs.
class FilmStripKnobWithPopup : public ValueBubbleSlider<FilmStripKnob>
{
public:
    FilmStripKnobWithPopup();
    ~FilmStripKnobWithPopup() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripKnobWithPopup)
};
