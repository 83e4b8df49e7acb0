#include "presets/HistoryButton.h"

HistoryButton::HistoryButton() = default;
HistoryButton::~HistoryButton() = default;

void HistoryButton::mouseEnter (const juce::MouseEvent&)
{
    isHovered = true;
    repaint();
}

void HistoryButton::mouseExit (const juce::MouseEvent&)
{
    isHovered = false;
    repaint();
}

void HistoryButton::mouseUp (const juce::MouseEvent& e)
{
    // A release outside the button cancels the click.
    if (isEnabled() && getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}

void HistoryButton::paint (juce::Graphics& g)
{
    if (icon == nullptr)
        return;

    auto copy = icon->createCopy();
    copy->replaceColour (juce::Colour (0xff000000), isEnabled() ? juce::Colour (0xffffffff) : juce::Colour (0xff666666));

    const auto opacity = (isHovered && isEnabled()) ? 1.0f : 0.9f;
    const juce::Rectangle<float> area (8.0f, 8.0f, (float) juce::jmax (getWidth() - 16, 0), (float) juce::jmax (getHeight() - 16, 0));
    copy->drawWithin (g, area, juce::RectanglePlacement::centred, opacity);
}
