#pragma once

#include "presets/PresetBarButton.h"

// The favourite mark of the current preset: a filled heart when it is a favourite, else an outline.
class HeartButton : public PresetBarButton
{
public:
    HeartButton();
    ~HeartButton() override;

    void paint (juce::Graphics&) override;

    // The heart outline for an area (four cubic curves, tip at the bottom). The preset menu draws
    // its hearts with it too, as the embedded fonts have no heart glyph.
    static juce::Path createHeartPath (juce::Rectangle<float> area);

    bool isFavorite = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeartButton)
};
