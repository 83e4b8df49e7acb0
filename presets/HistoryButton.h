#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A button of the preset bar that steps through the undo history: drawn from an SVG icon whose
// black is replaced by white, or by grey while the button (or a parent) is disabled, and fully
// opaque while hovered. The bar gives it its icon and its action.
class HistoryButton : public juce::Component
{
public:
    HistoryButton();
    ~HistoryButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;
    bool isHovered = false;
    std::unique_ptr<juce::Drawable> icon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryButton)
};
