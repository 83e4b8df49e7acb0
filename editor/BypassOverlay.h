#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OrvalleAudioProcessor;
class OrvalleAudioProcessorEditor;

// The veil over the whole window while the plug-in is bypassed from its power switch: "BYPASSED"
// and a hint. A press anywhere (any button) switches the plug-in back on, shows the power switch
// as on and has the editor delete the overlay from a posted call, never from inside the press.
class BypassOverlay : public juce::Component
{
public:
    BypassOverlay (OrvalleAudioProcessor& processor,
                   juce::Component::SafePointer<OrvalleAudioProcessorEditor> owner);
    ~BypassOverlay() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // Takes the editor's overlay out and deletes it, if the editor still exists.
    static void closeAsync (juce::Component::SafePointer<OrvalleAudioProcessorEditor> editor);

private:
    OrvalleAudioProcessor& audioProcessor;
    juce::Component::SafePointer<OrvalleAudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassOverlay)
};
