#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A black rounded combo box with a small translucent arrow and bold centred text, and its black
// drop-down menu. (The editor knows it as OrvalleAudioProcessorEditor::SyncComboLookAndFeel.)
class SyncComboLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SyncComboLookAndFeel();
    ~SyncComboLookAndFeel() override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::Font getPopupMenuFont() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SyncComboLookAndFeel)
};
