#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A rotary slider that paints itself as one frame of a vertical film strip: a tall image holding
// equally high pictures of the knob, from the lowest position at the top to the highest at the
// bottom. Without a usable strip it paints as an ordinary rotary slider.
class FilmStripKnob : public juce::Slider
{
public:
    FilmStripKnob();
    FilmStripKnob (SliderStyle style, TextEntryBoxPosition textBoxPosition);
    ~FilmStripKnob() override;

    // Stores the strip and its frame count; the frame size is taken from them only when the image
    // is valid and the count is above 0.
    void setFilmStrip (const juce::Image& strip, int frames);

    // The frame shown for the current value (0 .. numFrames - 1).
    int getCurrentFrameIndex() const;

    // Where the frame is drawn inside the knob's own bounds.
    juce::Rectangle<int> getFrameDestination() const;

    // True when paint draws a frame of the strip rather than the plain slider.
    bool canPaintFilmStrip() const noexcept;

    void paint (juce::Graphics& g) override;

    const juce::Image& getFilmStrip() const noexcept    { return filmStrip; }
    int getNumFrames() const noexcept                   { return numFrames; }
    int getFrameWidth() const noexcept                  { return frameWidth; }
    int getFrameHeight() const noexcept                 { return frameHeight; }

private:
    juce::Image filmStrip;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripKnob)
};
