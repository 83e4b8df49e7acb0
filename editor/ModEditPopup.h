#pragma once

#include "editor/OrvalleAudioProcessorEditor.h"

// A small titled panel of up to four horizontal slider rows for the parameters without a knob on
// the window (MOD EDIT, DAMP EDIT, DIFF EDIT, GRAIN EDIT). It is drawn at a fixed pixel size,
// always on top of the editor's other children, and hides itself on its close square.
class OrvalleAudioProcessorEditor::ModEditPopup : public juce::Component
{
public:
    ModEditPopup();
    ~ModEditPopup() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // One row's slider set-up: linear horizontal, editable text box on the right, 0 .. 100.
    void setupSlider (juce::Slider& slider);

    // The panel, title and close cross shared by the edit popups and the EQ popup.
    static void paintPanel (juce::Graphics& g, int width, int height, const juce::String& title);

    // True when a press at (x, y) lands in the close square of a popup of that width.
    static bool isInCloseSquare (int x, int y, int width) noexcept   { return x > width - 30 && y < 30; }

    std::array<juce::Slider, 4> sliders;
    std::array<juce::Label, 4> labels;
    juce::String title;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModEditPopup)
};
