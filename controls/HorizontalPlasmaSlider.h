#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A horizontal bar slider that paints itself: a dark rounded track, a glowing fill that grows from
// the centre toward the value's side in accentColour, a bright tip and a faint centre mark.
// Right-button presses go to onRightClick with the parameter identifier and leave the value alone.
// (The editor knows it as OrvalleAudioProcessorEditor::HorizontalPlasmaSlider.)
class HorizontalPlasmaSlider : public juce::Slider
{
public:
    HorizontalPlasmaSlider();
    ~HorizontalPlasmaSlider() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void (juce::Component*, const juce::String&)> onRightClick;
    juce::Colour accentColour { 0xff8844ff };
    juce::String paramId;

private:
    bool pressIsRightClick = false;   // drags and the release of a right-button press are ignored

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalPlasmaSlider)
};
