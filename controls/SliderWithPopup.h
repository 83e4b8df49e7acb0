#pragma once

#include "controls/ValueBubbleSlider.h"

// A rotary slider drawn by its look-and-feel, with the value bubble and the right-click report of
// the editor's knobs.
class SliderWithPopup : public ValueBubbleSlider<juce::Slider>
{
public:
    SliderWithPopup();
    ~SliderWithPopup() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderWithPopup)
};
