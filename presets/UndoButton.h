#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Steps one transaction back in the undo history. Drawn from an SVG icon whose black is
// replaced by white, or by grey while the button (or a parent) is disabled.
class UndoButton : public juce::Component
{
public:
    UndoButton();
    ~UndoButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;
    bool isHovered = false;
    std::unique_ptr<juce::Drawable> icon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoButton)
};
