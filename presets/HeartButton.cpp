/*
 * Builds a heart outline from cubic curves and either fills it (for a favourite) or strokes it
 * (otherwise), brighter while hovered. The path builder is static, so other code can draw the same
 * heart at any size.
 */
#include "presets/HeartButton.h"

HeartButton::HeartButton() : PresetBarButton (WhileDisabled::stillClick) {}
HeartButton::~HeartButton() = default;

juce::Path HeartButton::createHeartPath (juce::Rectangle<float> area)
{
    const auto cx = area.getCentreX();
    const auto cy = area.getCentreY();
    // The vertical extent scales with the height and the horizontal extent with the width. The
    // curve starts at the top notch (cy + 0.3s), sweeps the left lobe down to the tip at cy +
    // 0.9s, and mirrors up the right side back to the notch.
    const auto s = 0.4f * area.getHeight();
    const auto dx = 0.35f * area.getWidth();

    juce::Path heart;
    heart.startNewSubPath (cx, cy + 0.3f * s);
    heart.cubicTo (cx, cy - 0.2f * s, cx - dx, cy - 0.5f * s, cx - dx, cy + 0.1f * s);
    heart.cubicTo (cx - dx, cy + 0.5f * s, cx, cy + 0.7f * s, cx, cy + 0.9f * s);
    heart.cubicTo (cx, cy + 0.7f * s, cx + dx, cy + 0.5f * s, cx + dx, cy + 0.1f * s);
    heart.cubicTo (cx + dx, cy - 0.5f * s, cx, cy - 0.2f * s, cx, cy + 0.3f * s);
    heart.closeSubPath();
    return heart;
}

void HeartButton::paint (juce::Graphics& g)
{
    // The 2 px inset on each side keeps the 1.5 px outline stroke inside the component's bounds.
    const juce::Rectangle<float> area (2.0f, 2.0f, (float) juce::jmax (getWidth() - 4, 0), (float) juce::jmax (getHeight() - 4, 0));
    const auto heart = createHeartPath (area);

    if (isFavorite)
    {
        g.setColour (juce::Colour (0xffff6b6b).withAlpha (isHovered ? 1.0f : 0.85f));
        g.fillPath (heart);
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (isHovered ? 0xcc : 0x80)));
        g.strokePath (heart, juce::PathStrokeType (1.5f));
    }
}
