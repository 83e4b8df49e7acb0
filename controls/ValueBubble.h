#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small value bubble that knobs and popup sliders float above themselves on the window's
// top-level component while the left button is held: its placement, fade-in and drawing.
namespace ValueBubble
{
    struct Geometry
    {
        int width;           // bubble width; the height is always 28
        int leftThreshold;   // a control centred less than this from the left edge gets x = 5
        int halfWidth;       // the bubble is centred over the control by this offset
    };

    inline constexpr Geometry knobGeometry   { 70, 40, 35 };
    inline constexpr Geometry sliderGeometry { 80, 45, 40 };
    inline constexpr int height = 28;

    // The component the bubble is added to: the root of the control's parent chain.
    juce::Component& findTopLevel (juce::Component& control);

    // The bubble's bounds in the top-level component: centred 33 pixels above the control,
    // kept 5 pixels inside the top-level component's left, top and right edges.
    juce::Rectangle<int> boundsFor (juce::Component& control, juce::Component& topLevel, Geometry geometry);

    // Fades a new bubble in over 150 ms, unless it is already fully shown.
    void fadeIn (juce::ComponentAnimator& animator, juce::Component& bubble);

    // Fades a showing bubble out over 200 ms through a snapshot and hides the bubble itself at once.
    void fadeOut (juce::ComponentAnimator& animator, juce::Component& bubble);

    // Dark rounded plate with the value text in whitesmoke, bold 14, centred on one line.
    void paint (juce::Graphics& g, int bubbleWidth, int bubbleHeight, const juce::String& text);
}
