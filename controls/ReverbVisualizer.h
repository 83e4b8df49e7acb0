#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The animated picture in the middle of the window: one procedural scene per reverb mode
// (expanding ripples with an interference field for Space, a vibrating grid of nodes for Plate,
// drifting glowing grains for Grain), recomputed on every paint from the public inputs below and
// from an animation phase that its own 16 ms timer advances. The same inputs and phase always
// give the same picture. While frozen the animation slows to a twentieth under a pulsing veil.
//
// It repaints some 60 times a second, so the drawing is kept cheap: each frame is drawn into an
// image of its own at the screen's resolution, one pixel for each screen pixel, starting from
// the scene's background (which depends only on the mode and the size, so it is drawn once and
// kept); every shape is put straight into the image's pixels by a Canvas
// (ReverbVisualizerCanvas.h), and the image is then copied onto the window in one go.
//
// Its owner may give it what lies under it (setBackdrop): the visualiser is then opaque, and
// its frames start from that backdrop with the background over it, so that every shape is
// blended onto the same pixels as when drawn straight onto the window, and the window paints
// nothing under the visualiser. Without one it stays transparent and its frame, started from
// the bare background, goes over whatever lies under it, as a picture JUCE keeps of a
// component goes.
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

    // Paints, in the visualiser's own coordinates, what the window shows under the visualiser;
    // it is asked again only when the size, the position, the screen's scale or the mode
    // changes. A null function makes the visualiser transparent again (as at construction).
    void setBackdrop (std::function<void (juce::Graphics&)> paintBackdrop);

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

    // Draws the scenes' shapes straight into a frame's pixels (ReverbVisualizerCanvas.h).
    class Canvas;

private:
    void startFrame (float W, float H, float pixelScale);
    static void fillBackground (juce::Graphics& g, int mode, float W, float H);

    void paintSpace (Canvas& canvas, float W, float H, juce::Colour colour) const;
    void paintPlate (Canvas& canvas, float W, float H, juce::Colour colour) const;
    void paintGrain (Canvas& canvas, float W, float H, juce::Colour colour) const;

    std::function<void (juce::Graphics&)> backdrop;
    juce::Image background;   // the backdrop and fillBackground's picture over it, in screen pixels,
    int backgroundMode = -1;  // for this mode,
    float backgroundScale = 0.0f;         // screen scale
    juce::Point<int> backgroundPosition;  // and position
    juce::Image frame;        // the picture being drawn, the background's size

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbVisualizer)
};
