#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A mouse listener for one control: while the mouse is over the control (or its children, when
// registered for them) it writes the control's tooltip text into the window's tooltip bar, when
// tooltips are enabled, and empties the bar on leaving. It holds the bar and the window's
// tooltips-enabled flag by reference; both must outlive it.
// (The editor knows it as OrvalleAudioProcessorEditor::TooltipMouseListener.)
class TooltipMouseListener : public juce::MouseListener
{
public:
    TooltipMouseListener (juce::Label& tooltipBarToWrite, const bool& tooltipsEnabledFlag, const juce::String& text);

    const juce::String& getTooltipText() const noexcept    { return tooltipText; }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    juce::Label& tooltipBar;
    const bool& tooltipsEnabled;
    const juce::String tooltipText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipMouseListener)
};
