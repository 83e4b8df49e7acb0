/*
 * The constructor sets the popup-menu colour ids, so any menu drawn with this look-and-feel uses
 * them; every other colour stays as LookAndFeel_V4 gives it.
 */
#include "controls/MidiLearnMenuLookAndFeel.h"

MidiLearnMenuLookAndFeel::MidiLearnMenuLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff000000));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffffffff));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff3c3c3c));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffffffff));
}

MidiLearnMenuLookAndFeel::~MidiLearnMenuLookAndFeel() = default;
