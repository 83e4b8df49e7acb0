#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A rectangle filled with its own colour, given at construction.
// (The editor knows it as OrvalleAudioProcessorEditor::ColorMarker.)
class ColorMarker : public juce::Component
{
public:
    explicit ColorMarker (juce::Colour markerColour);

    juce::Colour getColour() const noexcept    { return colour; }

    void paint (juce::Graphics& g) override;

private:
    const juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorMarker)
};
