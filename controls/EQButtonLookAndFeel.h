#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws a text button as its icon only, brighter when hovered and full while pressed or toggled on.
class EQButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    EQButtonLookAndFeel();
    ~EQButtonLookAndFeel() override;

    // A private copy of the picture with every visible pixel turned white at its own alpha;
    // the picture itself (which may be shared with the image cache) is left untouched.
    static juce::Image createWhiteIcon (const juce::Image& picture);

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Image icon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQButtonLookAndFeel)
};
