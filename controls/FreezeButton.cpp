#include "controls/FreezeButton.h"

FreezeButton::FreezeButton()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // The button lies over the animated visualiser, so every frame of the animation repaints it.
    // Its picture only changes when it is lit, unlit, recoloured or resized (each of which
    // repaints it), so the framework keeps it as an image at the screen's resolution and a frame
    // only draws that image.
    setBufferedToImage (true);
}

FreezeButton::~FreezeButton() = default;

void FreezeButton::setActive (bool shouldBeActive)
{
    active = shouldBeActive;
    repaint();
}

juce::Image FreezeButton::createTintedIcon (const juce::Image& source, juce::Colour tint, float factor)
{
    if (! source.isValid())
        return {};

    // A deep copy: an Image copied by assignment shares its pixels with the cached original.
    auto copy = source.convertedToFormat (juce::Image::ARGB).createCopy();
    juce::Image::BitmapData pixels (copy, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto alpha = pixels.getPixelColour (x, y).getAlpha();

            if (alpha == 0)
                continue;

            pixels.setPixelColour (x, y, tint.withAlpha ((float) alpha / 255.0f * factor));
        }
    }

    return copy;
}

juce::Rectangle<int> FreezeButton::getIconDestination() const
{
    if (! icon.isValid())
        return {};

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto iw = (float) icon.getWidth(), ih = (float) icon.getHeight();
    const auto scale = juce::jmin (h / ih, w / iw) * 0.85f;
    const auto dw = iw * scale, dh = ih * scale;

    return { (int) (w * 0.5f - dw * 0.5f), (int) (h * 0.5f - dh * 0.5f), (int) dw, (int) dh };
}

void FreezeButton::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);

    if (! icon.isValid())
        return;

    const auto tinted = createTintedIcon (icon,
                                          active ? activeColour : juce::Colours::white,
                                          active ? 0.9f : 0.35f);
    const auto destination = getIconDestination();

    g.drawImage (tinted,
                 destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 0, 0, tinted.getWidth(), tinted.getHeight());
}

void FreezeButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (auto callback = onRightClick)
            callback (this, paramId);

        return;
    }

    active = ! active;
    repaint();

    if (auto callback = onClick)
        callback();
}
