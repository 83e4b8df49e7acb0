#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>


// A rotary slider drawn by its look-and-feel that floats a value bubble above itself while the
// left button is held and reports right-button presses through onRightClick (with its parameter
// identifier) instead of moving. It knows no parameter: the owner attaches one.
class SliderWithPopup : public juce::Slider
{
public:
    class NumberPopup : public juce::Component
    {
    public:
        explicit NumberPopup (SliderWithPopup& ownerSlider);
        ~NumberPopup() override;

        void paint (juce::Graphics& g) override;

    private:
        SliderWithPopup& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumberPopup)
    };

    SliderWithPopup();
    ~SliderWithPopup() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // The bubble currently held, or nullptr.
    NumberPopup* getPopup() const noexcept    { return popup.get(); }

    std::function<void (juce::Component*, const juce::String&)> onRightClick;

private:
    std::unique_ptr<NumberPopup> popup;
    juce::ComponentAnimator animator;

public:
    juce::String paramId;

private:
    bool pressIsRightClick = false;   // drags and the release of a right-button press are ignored

    void hidePopup();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderWithPopup)
};
