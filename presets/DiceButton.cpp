/*
 * Paints the randomiser button as an outlined die with five pips inside a 4 px margin.
 */
#include "presets/DiceButton.h"

DiceButton::DiceButton() : PresetBarButton (WhileDisabled::stillClick) {}
DiceButton::~DiceButton() = default;

void DiceButton::paint (juce::Graphics& g)
{
    // The margin is clamped to zero, so a component smaller than 8 px gives an empty die instead
    // of a negative size.
    const auto bw = (float) juce::jmax (getWidth() - 8, 0);
    const auto bh = (float) juce::jmax (getHeight() - 8, 0);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (isHovered ? 0xe6 : 0x99)));
    g.drawRoundedRectangle (4.0f, 4.0f, bw, bh, 3.0f, 1.5f);

    const auto r = 0.08f * bw;
    const juce::Point<float> pips[] = {
        { 4.0f + bw / 2.0f,        4.0f + bh / 2.0f },
        { 4.0f + bw / 4.0f,        4.0f + bw / 4.0f },
        { 4.0f + 3.0f * bw / 4.0f, 4.0f + bw / 4.0f },
        { 4.0f + bw / 4.0f,        4.0f + bh - bw / 4.0f },
        { 4.0f + 3.0f * bw / 4.0f, 4.0f + bh - bw / 4.0f },
    };

    for (auto centre : pips)
        g.fillEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
}
