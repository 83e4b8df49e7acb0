/*
 * Paints the whole component in the single colour fixed at construction.
 */
#include "controls/ColorMarker.h"

ColorMarker::ColorMarker (juce::Colour markerColour)
    : colour (markerColour)
{
}

void ColorMarker::paint (juce::Graphics& g)
{
    g.fillAll (colour);
}
