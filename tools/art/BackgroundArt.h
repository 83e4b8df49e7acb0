#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's background, 2048 x 1152. The window shows the part from (80, 60), 1888 x 1032:
// its design canvas. Framed plates, recesses and knob seats sit exactly where the window places
// its controls, so the controls appear mounted in a finished front panel.
class BackgroundArt
{
public:
    static constexpr int width = 2048, height = 1152;
    static constexpr int canvasX = 80, canvasY = 60;   // where the design canvas starts

    // legendTypeface prints the meter legends and the word mark; null leaves them out.
    static juce::Image draw (juce::Typeface::Ptr legendTypeface);
};
