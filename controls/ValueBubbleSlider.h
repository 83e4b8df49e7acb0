#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>

#include "controls/ValueBubble.h"

// What the editor's knobs and rotary trim sliders add to their slider class: while the left
// button is held, a value bubble (NumberPopup) floats above the control on the window's top-level
// component, showing the control's own value-to-text result, fading in on the press and out on
// the release; a right-button press moves nothing and is reported through onRightClick with the
// control's parameter identifier. It knows no parameter: the owner attaches one.
template <typename SliderBase>
class ValueBubbleSlider : public SliderBase
{
public:
    class NumberPopup : public juce::Component
    {
    public:
        explicit NumberPopup (ValueBubbleSlider& ownerSlider) : owner (ownerSlider)
        {
            setAlpha (0.0f);   // shows only through the fade-in
        }

        void paint (juce::Graphics& g) override
        {
            ValueBubble::paint (g, getWidth(), getHeight(), owner.getTextFromValue (owner.getValue()));
        }

    private:
        ValueBubbleSlider& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumberPopup)
    };

    // The bubble's geometry, then whatever the slider class's own constructor takes.
    template <typename... SliderArgs>
    explicit ValueBubbleSlider (ValueBubble::Geometry bubbleGeometry, SliderArgs&&... sliderArgs)
        : SliderBase (std::forward<SliderArgs> (sliderArgs)...), geometry (bubbleGeometry)
    {
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        pressIsRightClick = e.mods.isRightButtonDown();

        if (pressIsRightClick)
        {
            // A copy: the callback may open a menu or replace the callback itself.
            if (auto callback = onRightClick; callback && paramId.isNotEmpty())
                callback (this, paramId);

            return;
        }

        SliderBase::mouseDown (e);

        auto& topLevel = ValueBubble::findTopLevel (*this);

        popup.reset();
        popup = std::make_unique<NumberPopup> (*this);
        topLevel.addAndMakeVisible (*popup, -1);
        popup->setBounds (ValueBubble::boundsFor (*this, topLevel, geometry));
        ValueBubble::fadeIn (animator, *popup);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (pressIsRightClick)
            return;

        SliderBase::mouseDrag (e);

        if (popup != nullptr)
            popup->repaint();   // the text follows the value
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (std::exchange (pressIsRightClick, false))
            return;

        SliderBase::mouseUp (e);
        hidePopup();
    }

    // The bubble currently held, or nullptr.
    NumberPopup* getPopup() const noexcept    { return popup.get(); }

    std::function<void (juce::Component*, const juce::String&)> onRightClick;
    juce::String paramId;

private:
    const ValueBubble::Geometry geometry;
    std::unique_ptr<NumberPopup> popup;
    juce::ComponentAnimator animator;
    bool pressIsRightClick = false;   // drags and the release of a right-button press are ignored

    void hidePopup()
    {
        if (popup == nullptr)
            return;

        ValueBubble::fadeOut (animator, *popup);

        // Remove the bubble a little later, once its snapshot has faded. Only the bubble hidden
        // here is removed: a newer one, shown by a press in the meantime, stays.
        juce::Component::SafePointer<ValueBubbleSlider> slider (this);
        juce::Component::SafePointer<juce::Component> hidden (popup.get());

        juce::Timer::callAfterDelay (250, [slider, hidden]
        {
            if (slider == nullptr || slider->popup == nullptr || slider->popup.get() != hidden.getComponent())
                return;

            if (auto* parent = slider->popup->getParentComponent())
                parent->removeChildComponent (slider->popup.get());

            slider->popup.reset();
        });
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueBubbleSlider)
};
