#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing steps shared by the pictures: raised plates, recesses and soft glows, all lit from above.
namespace ArtShapes
{
    // A raised, framed plate: soft shadow below, top-lit fill, dark outer edge, light inner edge.
    void raisedPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner, float shadowRadius = 18.0f);

    // A recess cut into a plate: dark fill, shade along the top edge, faint highlight along the bottom.
    void recess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill);

    // A round recess (a seat for a knob or a button).
    void roundRecess (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour fill);

    // A soft radial glow of the colour, fading to nothing at the radius.
    void glow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour);

    // A soft shadow under a path, offset downwards.
    void shadowFor (juce::Graphics& g, const juce::Path& path, int radius, float offsetY, float opacity);
}
