#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A thin black frame around the mode captions; its inside stays transparent.
// (The editor knows it as OrvalleAudioProcessorEditor::ModeLabelsBackground.)
class ModeLabelsBackground : public juce::Component
{
public:
    ModeLabelsBackground() = default;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeLabelsBackground)
};
