/*
 * Creates the popup-enabled film-strip knob with the bubble's knob geometry, drag in either
 * direction to turn, and no text box.
 */
#include "controls/FilmStripKnobWithPopup.h"

FilmStripKnobWithPopup::FilmStripKnobWithPopup()
    : ValueBubbleSlider (ValueBubble::knobGeometry, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

FilmStripKnobWithPopup::~FilmStripKnobWithPopup() = default;
