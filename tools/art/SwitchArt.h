#pragma once

#include <juce_graphics/juce_graphics.h>

// The film strips of the window's switches, each frame stacked top to bottom:
// the three-position mode slider (one frame per mode, lit in that mode's colour), the FWD/REV
// slide switch (unlit, then lit) and the round power button (off, then on).
class SwitchArt
{
public:
    static constexpr int modeFrameWidth = 222, modeFrameHeight = 144, modeFrames = 3;
    static constexpr int slideFrameWidth = 246, slideFrameHeight = 141, slideFrames = 2;
    static constexpr int powerFrameWidth = 206, powerFrameHeight = 206, powerFrames = 2;

    static juce::Image drawModeStrip();
    static juce::Image drawSlideStrip();
    static juce::Image drawPowerStrip();

private:
    static void drawModeFrame (juce::Graphics& g, int mode);
    static void drawSlideFrame (juce::Graphics& g, bool lit);
    static void drawPowerFrame (juce::Graphics& g, bool on);
};
