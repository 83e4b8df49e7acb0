#include "controls/ModeLabelsBackground.h"

void ModeLabelsBackground::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    // Strokes a one-pixel line along the component's edges and leaves the inside unpainted.
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), (float) getHeight()), 1.0f);
}
