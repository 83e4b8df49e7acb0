#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A small rotary knob: a dark disc with a thin grey track arc and a white value arc. The value arc
// runs from the start of the travel, from the middle (bipolar, with a centre tick) or to the end
// of the travel (reversed).
class ThinRotaryKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ThinRotaryKnobLookAndFeel();
    ~ThinRotaryKnobLookAndFeel() override;

    // The angles the value arc runs between, for a slider position 0 .. 1.
    juce::Range<float> getValueArc (float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle) const;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    bool bipolar = false;
    bool reversed = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThinRotaryKnobLookAndFeel)
};
