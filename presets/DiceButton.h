#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The randomiser's button: an outlined die showing five pips.
class DiceButton : public juce::Component
{
public:
    DiceButton();
    ~DiceButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;
    bool isHovered = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiceButton)
};
