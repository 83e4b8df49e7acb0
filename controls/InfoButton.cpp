/*
 * Paints the toggle as a circle with an "i", centred in the button. Only the toggle state changes
 * its look; the hover and press flags are ignored, so the button looks the same while hovered or
 * held.
 */
#include "controls/InfoButton.h"

InfoButton::InfoButton() = default;
InfoButton::~InfoButton() = default;

void InfoButton::paintButton (juce::Graphics& g, bool, bool)
{
    // The circle takes 90% of the shorter side and is centred in the other; e.g. a 40 x 30 button
    // gives size 27 with its square at (6.5, 1.5).
    const auto size = (float) juce::jmin (getWidth(), getHeight()) * 0.9f;
    const juce::Rectangle<float> square (((float) getWidth() - size) * 0.5f, ((float) getHeight() - size) * 0.5f, size, size);
    const auto on = getToggleState();

    if (on)
    {
        g.setColour (juce::Colour (0xff3a3a3a));
        g.fillEllipse (square);
    }

    const auto colour = juce::Colours::white.withAlpha (on ? 1.0f : 0.6f);
    // The outline is inset by 2 px on each side. It is clamped at zero so a button under 4 px
    // still gets a valid ellipse.
    const auto s = juce::jmax (size - 4.0f, 0.0f);
    g.setColour (colour);
    g.drawEllipse (square.getX() + 2.0f, square.getY() + 2.0f, s, s, 2.0f);

    g.setFont (juce::Font (0.6f * size, juce::Font::bold));
    g.drawText ("i", square, juce::Justification::centred, false);
}
