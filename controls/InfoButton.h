#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A round "i" toggle button: an outlined circle with an "i", filled dark and fully white while on,
// translucent while off.
class InfoButton : public juce::ToggleButton
{
public:
    InfoButton();
    ~InfoButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoButton)
};
