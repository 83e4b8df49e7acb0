#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A vertical level bar with a held-peak marker. The owner feeds it with setLevel at its own rate;
// the bar rises quickly toward the level and falls back gently on the meter's own 16 ms timer.
class VUMeter : public juce::Component,
                public juce::Timer
{
public:
    VUMeter();
    ~VUMeter() override;

    // Takes a new level (clamped to 0 .. 1; not-a-number or infinite counts as 0) and advances
    // the held peak: a higher level is held for 30 updates, then the peak falls by x 0.95 per update.
    void setLevel (float level);

    // Stores the colour and repaints only when it changed.
    void setMeterColour (juce::Colour newColour);

    float getTargetLevel() const noexcept      { return targetLevel; }
    float getCurrentLevel() const noexcept     { return currentLevel; }
    float getPeakLevel() const noexcept        { return peakLevel; }
    int getPeakHoldCounter() const noexcept    { return peakHoldCounter; }
    juce::Colour getMeterColour() const noexcept { return meterColour; }

    void paint (juce::Graphics& g) override;

    // One smoothing step, as the timer runs it every 16 ms. It repaints only the rows whose
    // picture changed: those the bar covers or left and those of the old and new peak marker.
    void timerCallback() override;

private:
    // What the two levels put on the screen: the bar's level while the bar is drawn at all (more
    // than half a pixel high) and the peak while its marker is drawn; -1 for what is not drawn.
    struct Shown
    {
        float bar = -1.0f, peak = -1.0f;
    };

    Shown shownFor (float level, float peak) const;

    // The height of the meter inside its 2-pixel border, which the bar spans at full level.
    float innerHeight() const;

    // The rows the bar of a level covers (its glow and cap included), and those the marker of a
    // peak covers, across the meter's width.
    juce::Rectangle<int> barArea (float level) const;
    juce::Rectangle<int> markerArea (float peak) const;

    float targetLevel = 0.0f;
    float currentLevel = 0.0f;
    float peakLevel = 0.0f;
    int peakHoldCounter = 0;
    juce::Colour meterColour { 0xff8844ff };
    Shown painted;   // what the last repaint asked for shows

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeter)
};
