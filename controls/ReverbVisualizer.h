#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The animated picture in the middle of the window: one procedural scene per reverb mode
// (expanding ripples with an interference field for Space, a vibrating grid of nodes for Plate,
// drifting glowing grains for Grain), recomputed on every paint from the public inputs below and
// from an animation phase that its own 16 ms timer advances. The same inputs and phase always
// give the same picture. While frozen the animation slows to a twentieth under a pulsing veil.
//
// It repaints some 60 times a second, so the drawing is kept cheap for JUCE's software renderer:
// each scene's background, which depends only on the mode and the size, is drawn once into an
// image at the screen's resolution and copied on every paint, and every shape is filled within a
// clip cut down to its own bounds (see ShapePainter in the source).
class ReverbVisualizer : public juce::Component,
                         public juce::Timer
{
public:
    ReverbVisualizer();
    ~ReverbVisualizer() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // The veil and outline drawn over every scene while frozen.
    static void drawPulsingFrame (float phase, bool frozen, juce::Graphics& g,
                                  juce::Rectangle<float> bounds, juce::Colour modeColour);

    // 0xffee8833 Space, 0xff00ccaa Plate, 0xffaa44ff Grain; transparent for any other mode.
    static juce::Colour colourForMode (int mode);

    int displayMode = 0;          // 0 Space, 1 Plate, 2 Grain; any other value draws nothing
    float phase = 0.0f;           // 0 .. 100, advanced by the timer
    float speed = 0.5f;           // "decay" x 0.01 + 0.3
    float sizeScale = 3.0f;       // 2 .. 8, from "size"
    float decayAmount = 0.5f;     // "decay" / 100
    float driftAmount = 0.5f;     // "stereo_drift" / 100
    float modeKnobValue = 100.0f; // "mode_knob" x 1.8 + 20
    bool frozen = false;

private:
    class ShapePainter;

    void drawBackground (juce::Graphics& g, float W, float H);
    static void fillBackground (juce::Graphics& g, int mode, float W, float H);

    void paintSpace (ShapePainter& painter, float W, float H, juce::Colour colour) const;
    void paintPlate (ShapePainter& painter, float W, float H, juce::Colour colour) const;
    void paintGrain (ShapePainter& painter, float W, float H, juce::Colour colour) const;

    juce::Image background;   // fillBackground's picture for backgroundMode, in screen pixels
    int backgroundMode = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbVisualizer)
};
