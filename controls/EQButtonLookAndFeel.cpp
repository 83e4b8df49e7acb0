/*
 * Turns a picture into a white silhouette, then draws that icon as the whole button. The opacity
 * shows the button's state, and the icon sits inside a 6 px margin.
 */
#include "controls/EQButtonLookAndFeel.h"

EQButtonLookAndFeel::EQButtonLookAndFeel() = default;
EQButtonLookAndFeel::~EQButtonLookAndFeel() = default;

juce::Image EQButtonLookAndFeel::createWhiteIcon (const juce::Image& picture)
{
    if (! picture.isValid())
        return {};

    // Converting to ARGB gives the copy an alpha channel to read; createCopy gives it its own
    // pixels, so writing to them leaves the caller's picture as it was.
    auto copy = picture.convertedToFormat (juce::Image::ARGB).createCopy();
    juce::Image::BitmapData pixels (copy, juce::Image::BitmapData::readWrite);

    // Only pixels with some alpha are changed; fully transparent ones keep their stored colour.
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (const auto alpha = pixels.getPixelColour (x, y).getAlpha(); alpha > 0)
                pixels.setPixelColour (x, y, juce::Colours::white.withAlpha (alpha));

    return copy;
}

void EQButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // With no icon set, nothing at all is drawn for the background.
    if (! icon.isValid())
        return;

    // Pressed takes priority, then toggled on, both at full opacity; hovering gives 0.85, and the
    // idle state 0.55.
    const auto opacity = shouldDrawButtonAsDown ? 1.0f
                       : button.getToggleState() ? 1.0f
                       : (shouldDrawButtonAsHighlighted || button.isMouseOver()) ? 0.85f
                       : 0.55f;

    g.setOpacity (opacity);
    // A 6 px margin on each side, clamped at 0 for tiny buttons; the centred placement scales the
    // icon to fit and keeps its proportions.
    g.drawImage (icon,
                 juce::Rectangle<float> (6.0f, 6.0f,
                                         (float) juce::jmax (button.getWidth() - 12, 0),
                                         (float) juce::jmax (button.getHeight() - 12, 0)),
                 juce::RectanglePlacement::centred);
}
