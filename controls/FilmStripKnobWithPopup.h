#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "controls/FilmStripKnob.h"

// A film-strip knob that floats a value bubble above itself while the left button is held and
// reports right-button presses through onRightClick (with its parameter identifier) instead of
// moving. It knows no parameter: the owner attaches one and installs the value-to-text function
// that the bubble shows.
class FilmStripKnobWithPopup : public FilmStripKnob
{
public:
    class NumberPopup : public juce::Component
    {
    public:
        explicit NumberPopup (FilmStripKnobWithPopup& ownerKnob);
        ~NumberPopup() override;

        void paint (juce::Graphics& g) override;

    private:
        FilmStripKnobWithPopup& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumberPopup)
    };

    FilmStripKnobWithPopup();
    ~FilmStripKnobWithPopup() override;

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripKnobWithPopup)
};
