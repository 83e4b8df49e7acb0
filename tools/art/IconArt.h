#pragma once

#include <juce_graphics/juce_graphics.h>

// The two 90 x 90 icons. Only their alpha matters to the window, which recolours both:
// the equaliser "adjust" icon (three slider lines with their knobs) is drawn as dark shapes,
// the snowflake of the freeze button in white.
class IconArt
{
public:
    static constexpr int size = 90;

    static juce::Image drawAdjustIcon();
    static juce::Image drawSnowflakeIcon();
};
