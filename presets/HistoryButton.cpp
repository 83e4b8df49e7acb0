/*
 * Paints the undo-history icon, recoloured to match the enabled state and dimmed unless hovered
 * while enabled.
 */
#include "presets/HistoryButton.h"

HistoryButton::HistoryButton() : PresetBarButton (WhileDisabled::ignoreClicks) {}
HistoryButton::~HistoryButton() = default;

void HistoryButton::paint (juce::Graphics& g)
{
    if (icon == nullptr)
        return;

    // Recolouring a copy leaves the stored icon black, so every paint can replace black again with
    // whichever colour the current state needs.
    auto copy = icon->createCopy();
    copy->replaceColour (juce::Colour (0xff000000), isEnabled() ? juce::Colour (0xffffffff) : juce::Colour (0xff666666));

    const auto opacity = (isHovered && isEnabled()) ? 1.0f : 0.9f;
    const juce::Rectangle<float> area (8.0f, 8.0f, (float) juce::jmax (getWidth() - 16, 0), (float) juce::jmax (getHeight() - 16, 0));
    copy->drawWithin (g, area, juce::RectanglePlacement::centred, opacity);
}
