/*
 * Helpers for a bubble shown above a control: findTopLevel gives the outermost parent, boundsFor
 * places the bubble in that parent's coordinates, fadeIn and fadeOut animate its alpha, and paint
 * draws a rounded box with one centred line of text.
 */
#include "controls/ValueBubble.h"

namespace ValueBubble
{

juce::Component& findTopLevel (juce::Component& control)
{
    auto* top = &control;

    while (auto* parent = top->getParentComponent())
        top = parent;

    return *top;
}

juce::Rectangle<int> boundsFor (juce::Component& control, juce::Component& topLevel, Geometry geometry)
{
    const auto area = topLevel.getLocalArea (&control, control.getLocalBounds());
    const auto cx = area.getX() + area.getWidth() / 2;
    const auto topWidth = topLevel.getWidth();

    // A control centred left of leftThreshold pins the bubble 5 pixels from the left; otherwise
    // the bubble centres on the control but stops 5 pixels short of the right edge.
    const auto x = cx < geometry.leftThreshold ? 5 : juce::jmin (topWidth - (geometry.width + 5), cx - geometry.halfWidth);
    // The bubble sits 33 pixels above the control's top, or at y 5 when the control's top is
    // within 39 pixels of the top edge.
    const auto y = area.getY() < 39 ? 5 : area.getY() - 33;

    return { x, y, geometry.width, height };
}

void fadeIn (juce::ComponentAnimator& animator, juce::Component& bubble)
{
    if (bubble.isVisible() && bubble.getAlpha() == 1.0f)
        return;

    bubble.setAlpha (0.0f);
    bubble.setVisible (true);
    animator.animateComponent (&bubble, bubble.getBounds(), 1.0f, 150, false, 1.0, 1.0);
}

void fadeOut (juce::ComponentAnimator& animator, juce::Component& bubble)
{
    if (bubble.isShowing())
        animator.animateComponent (&bubble, bubble.getBounds(), 0.0f, 200, true, 1.0, 1.0);

    bubble.setVisible (false);
}

void paint (juce::Graphics& g, int bubbleWidth, int bubbleHeight, const juce::String& text)
{
    g.setColour (juce::Colour (0xff232323));
    g.fillRoundedRectangle (2.0f, 2.0f, (float) juce::jmax (bubbleWidth - 4, 0), (float) juce::jmax (bubbleHeight - 4, 0), 6.0f);

    g.setColour (juce::Colour (0xfff5f5f5));
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawFittedText (text, 4, 4, juce::jmax (bubbleWidth - 8, 0), juce::jmax (bubbleHeight - 8, 0),
                      juce::Justification::centred, 1);
}

} // namespace ValueBubble
