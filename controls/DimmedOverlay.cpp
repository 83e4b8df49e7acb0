/*
 * Draws a flat black layer at the adjustable alpha and lets every click pass through to what lies
 * beneath.
 */
#include "controls/DimmedOverlay.h"

DimmedOverlay::DimmedOverlay()
{
    setInterceptsMouseClicks (false, false);
}

DimmedOverlay::~DimmedOverlay() = default;

void DimmedOverlay::paint (juce::Graphics& g)
{
    // The alpha is clamped because the field is public and any value can be written to it.
    g.fillAll (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
}
