#pragma once

#include "presets/PresetBarButton.h"

#include <memory>

// A button of the preset bar that steps through the undo history: drawn from an SVG icon whose
// black is replaced by white, or by grey while the button (or a parent) is disabled, and fully
// opaque while hovered; a disabled one does not click. The bar gives it its icon and its action.
class HistoryButton : public PresetBarButton
{
public:
    HistoryButton();
    ~HistoryButton() override;

    void paint (juce::Graphics&) override;

    std::unique_ptr<juce::Drawable> icon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryButton)
};
