#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws a text button as the maker's logo (the embedded SVG), dimmed when idle or pressed.
class WebsiteButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    WebsiteButtonLookAndFeel();
    ~WebsiteButtonLookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebsiteButtonLookAndFeel)
};
