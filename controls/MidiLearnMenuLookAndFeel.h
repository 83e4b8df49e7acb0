#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The colours of the MIDI-learn popup menu: black with white text, dark grey highlight.
class MidiLearnMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MidiLearnMenuLookAndFeel();
    ~MidiLearnMenuLookAndFeel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnMenuLookAndFeel)
};
