#include "controls/SliderWithPopup.h"
#include "controls/ValueBubble.h"

SliderWithPopup::NumberPopup::NumberPopup (SliderWithPopup& ownerSlider)
    : owner (ownerSlider)
{
    setAlpha (0.0f);
}

SliderWithPopup::NumberPopup::~NumberPopup() = default;

void SliderWithPopup::NumberPopup::paint (juce::Graphics& g)
{
    ValueBubble::paint (g, getWidth(), getHeight(), owner.getTextFromValue (owner.getValue()));
}

//==============================================================================
SliderWithPopup::SliderWithPopup()
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

SliderWithPopup::~SliderWithPopup() = default;

void SliderWithPopup::mouseDown (const juce::MouseEvent& e)
{
    pressIsRightClick = e.mods.isRightButtonDown();

    if (pressIsRightClick)
    {
        // A copy: the callback may open a menu or replace the callback itself.
        if (auto callback = onRightClick; callback && paramId.isNotEmpty())
            callback (this, paramId);

        return;
    }

    juce::Slider::mouseDown (e);

    auto& topLevel = ValueBubble::findTopLevel (*this);

    popup.reset();
    popup = std::make_unique<NumberPopup> (*this);
    topLevel.addAndMakeVisible (*popup, -1);
    popup->setBounds (ValueBubble::boundsFor (*this, topLevel, ValueBubble::sliderGeometry));
    ValueBubble::fadeIn (animator, *popup);
}

void SliderWithPopup::mouseDrag (const juce::MouseEvent& e)
{
    if (pressIsRightClick)
        return;

    juce::Slider::mouseDrag (e);

    if (popup != nullptr)
        popup->repaint();
}

void SliderWithPopup::mouseUp (const juce::MouseEvent& e)
{
    if (std::exchange (pressIsRightClick, false))
        return;

    juce::Slider::mouseUp (e);
    hidePopup();
}

void SliderWithPopup::hidePopup()
{
    if (popup == nullptr)
        return;

    ValueBubble::fadeOut (animator, *popup);

    // Remove the bubble a little later, once its snapshot has faded. Only the bubble hidden here
    // is removed: a newer one, shown by a press in the meantime, stays.
    juce::Component::SafePointer<SliderWithPopup> slider (this);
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
