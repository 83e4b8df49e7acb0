#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Dark rounded text buttons with a soft shadow, lighter while hovered, sunk while pressed. A button
// given its own buttonColourId (the A/B compare buttons) is filled with that colour instead of the
// grey, brightened while hovered and darkened while pressed by the same steps as the grey.
class PresetButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PresetButtonLookAndFeel();
    ~PresetButtonLookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetButtonLookAndFeel)
};
