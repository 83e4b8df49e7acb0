#pragma once

#include <juce_graphics/juce_graphics.h>

// The knob film strip: frames of a dark machined knob, stacked top to bottom from the lowest
// position to the highest. The pointer and the grip turn with the value while the light stays
// fixed above, and a blue arc around the knob lights up from the start of the travel to the value.
class KnobArt
{
public:
    static constexpr int frameWidth  = 488;
    static constexpr int frameHeight = 482;
    static constexpr int numFrames   = 120;

    // Start and end of the travel, in radians clockwise from 12 o'clock.
    static constexpr float startAngle = -0.75f * juce::MathConstants<float>::pi;
    static constexpr float endAngle   =  0.75f * juce::MathConstants<float>::pi;

    KnobArt();

    // Draws frame `index` (0 .. numFrames - 1) into g, whose origin is the frame's top left.
    void drawFrame (juce::Graphics& g, int index) const;

    // The whole strip, numFrames frames of frameWidth x frameHeight, drawn on `threads` threads.
    juce::Image drawStrip (int threads) const;

private:
    juce::Point<float> centre;
    juce::Image underLayer, overLayer;   // the parts that do not turn: drawn once, reused by every frame

    void drawUnderLayer();
    void drawOverLayer();
};
