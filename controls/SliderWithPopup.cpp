/*
 * Builds the knob on the slider bubble geometry, dragged either way, with no text box.
 */
#include "controls/SliderWithPopup.h"

SliderWithPopup::SliderWithPopup()
    : ValueBubbleSlider (ValueBubble::sliderGeometry)
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

SliderWithPopup::~SliderWithPopup() = default;
