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

    // One smoothing step, as the timer runs it every 16 ms.
    void timerCallback() override;

private:
    float targetLevel = 0.0f;
    float currentLevel = 0.0f;
    float peakLevel = 0.0f;
    float paintedLevel = 0.0f, paintedPeakLevel = 0.0f;   // the levels of the last repaint asked for
    int peakHoldCounter = 0;
    juce::Colour meterColour { 0xff8844ff };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeter)
};
