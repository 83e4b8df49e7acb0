#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The favourite mark of the current preset: a filled heart when it is a favourite, else an outline.
class HeartButton : public juce::Component
{
public:
    HeartButton();
    ~HeartButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The heart outline for an area (four cubic curves, tip at the bottom). The preset menu draws
    // its hearts with it too, as the embedded fonts have no heart glyph.
    static juce::Path createHeartPath (juce::Rectangle<float> area);

    std::function<void()> onClick;
    bool isFavorite = false;
    bool isHovered = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeartButton)
};
