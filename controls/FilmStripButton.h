#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A multi-state button that shows one frame of a vertical film strip per state (frame i starts at
// y = i * frameHeight) and reports each click through onStateChange. Without a strip it shows a
// dark-grey plate with the state's number.
class FilmStripButton : public juce::Component
{
public:
    // A state count below 1 is taken as 1.
    explicit FilmStripButton (int states);
    ~FilmStripButton() override;

    // Stores the strip; the frame size is taken from it only when the image is valid.
    void setFilmStrip (const juce::Image& strip, int frameHeightInPixels);

    // Shows a state (clamped to 0 .. numStates - 1) without calling onStateChange.
    void setState (int newState);

    int getState() const noexcept            { return currentState; }
    int getNumStates() const noexcept        { return numStates; }
    int getFrameWidth() const noexcept       { return frameWidth; }
    int getFrameHeight() const noexcept      { return frameHeight; }

    // Where the current frame is drawn inside the button, or empty when paint shows the plate.
    virtual juce::Rectangle<int> getFrameDestination() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    std::function<void (int)> onStateChange;

protected:
    juce::Image filmStrip;
    int numStates;
    int currentState = 0;
    int frameWidth = 0;
    int frameHeight = 0;

    bool hasUsableStrip() const noexcept;

    // Frame fitted into `area` with its aspect ratio kept and centred; truncated to whole pixels.
    juce::Rectangle<int> fitFrameInto (juce::Rectangle<float> area) const;

    void drawFrame (juce::Graphics& g, juce::Rectangle<int> destination) const;
    void drawPlaceholder (juce::Graphics& g) const;

    // Stores and repaints when the state differs; returns true when it changed.
    bool storeState (int newState);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripButton)
};
