#pragma once

#include "editor/OrvalleAudioProcessorEditor.h"

// The seven-band equaliser panel: one vertical slider per band (-12 .. 12 dB) with its frequency
// below, a zero line, the title "EQ" and a close square.
class OrvalleAudioProcessorEditor::GraphicEQPopup : public juce::Component
{
public:
    GraphicEQPopup();
    ~GraphicEQPopup() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::array<juce::Slider, 7> sliders;
    std::array<juce::Label, 7> labels;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphicEQPopup)
};
