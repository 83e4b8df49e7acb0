/*
 * Fills the shared tooltip bar on mouse entry and clears it on exit, without notifying the bar's
 * listeners.
 */
#include "controls/TooltipMouseListener.h"

TooltipMouseListener::TooltipMouseListener (juce::Label& tooltipBarToWrite, const bool& tooltipsEnabledFlag,
                                            const juce::String& text)
    : tooltipBar (tooltipBarToWrite), tooltipsEnabled (tooltipsEnabledFlag), tooltipText (text)
{
}

void TooltipMouseListener::mouseEnter (const juce::MouseEvent&)
{
    // The flag is read at each entry, so a change to it takes effect at the next hover.
    tooltipBar.setText (tooltipsEnabled ? tooltipText : juce::String(), juce::dontSendNotification);
}

void TooltipMouseListener::mouseExit (const juce::MouseEvent&)
{
    tooltipBar.setText ({}, juce::dontSendNotification);
}
