#include "controls/FilmStripKnobWithPopup.h"
#include "controls/ValueBubble.h"

FilmStripKnobWithPopup::NumberPopup::NumberPopup (FilmStripKnobWithPopup& ownerKnob)
    : owner (ownerKnob)
{
    setAlpha (0.0f);
}

FilmStripKnobWithPopup::NumberPopup::~NumberPopup() = default;

void FilmStripKnobWithPopup::NumberPopup::paint (juce::Graphics& g)
{
    ValueBubble::paint (g, getWidth(), getHeight(), owner.getTextFromValue (owner.getValue()));
}

//==============================================================================
FilmStripKnobWithPopup::FilmStripKnobWithPopup()
    : FilmStripKnob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

FilmStripKnobWithPopup::~FilmStripKnobWithPopup() = default;

void FilmStripKnobWithPopup::mouseDown (const juce::MouseEvent& e)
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
    popup->setBounds (ValueBubble::boundsFor (*this, topLevel, ValueBubble::knobGeometry));
    ValueBubble::fadeIn (animator, *popup);
}

void FilmStripKnobWithPopup::mouseDrag (const juce::MouseEvent& e)
{
    if (pressIsRightClick)
        return;

    juce::Slider::mouseDrag (e);

    if (popup != nullptr)
        popup->repaint();
}

void FilmStripKnobWithPopup::mouseUp (const juce::MouseEvent& e)
{
    if (std::exchange (pressIsRightClick, false))
        return;

    juce::Slider::mouseUp (e);
    hidePopup();
}

void FilmStripKnobWithPopup::hidePopup()
{
    if (popup == nullptr)
        return;

    ValueBubble::fadeOut (animator, *popup);

    // Remove the bubble a little later, once its snapshot has faded. Only the bubble hidden here
    // is removed: a newer one, shown by a press in the meantime, stays.
    juce::Component::SafePointer<FilmStripKnobWithPopup> knob (this);
    juce::Component::SafePointer<juce::Component> hidden (popup.get());

    juce::Timer::callAfterDelay (250, [knob, hidden]
    {
        if (knob == nullptr || knob->popup == nullptr || knob->popup.get() != hidden.getComponent())
            return;

        if (auto* parent = knob->popup->getParentComponent())
            parent->removeChildComponent (knob->popup.get());

        knob->popup.reset();
    });
}
