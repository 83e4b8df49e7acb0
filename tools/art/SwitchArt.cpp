#include "tools/art/SwitchArt.h"
#include "tools/art/ArtPalette.h"
#include "tools/art/ArtShapes.h"

namespace
{
    juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
    {
        return juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    }

    juce::Colour modeColour (int mode)
    {
        return mode == 0 ? ArtPalette::space : mode == 1 ? ArtPalette::plate : ArtPalette::grain;
    }

    // A raised metal cap (thumb or button), lit from above.
    void metalCap (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> bounds)
    {
        ArtShapes::shadowFor (g, shape, 8, 4.0f, 0.8f);
        g.setGradientFill (juce::ColourGradient::vertical (ArtPalette::metalTop, bounds.getY(),
                                                          ArtPalette::metalBottom, bounds.getBottom()));
        g.fillPath (shape);

        g.saveState();
        g.reduceClipRegion (shape);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.14f), bounds.getY(),
                                                          juce::Colours::white.withAlpha (0.0f), bounds.getCentreY()));
        g.fillRect (bounds);
        g.restoreState();

        g.setColour (ArtPalette::edgeDark);
        g.strokePath (shape, juce::PathStrokeType (1.5f));
    }

    template <typename DrawFrame>
    juce::Image drawStrip (int width, int height, int frames, DrawFrame&& drawFrame)
    {
        juce::Image strip (juce::Image::ARGB, width, height * frames, true);
        juce::Graphics g (strip);

        for (int i = 0; i < frames; ++i)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (0, i * height, width, height);
            g.setOrigin (0, i * height);
            drawFrame (g, i);
        }

        return strip;
    }
}

//==============================================================================
juce::Image SwitchArt::drawModeStrip()
{
    return drawStrip (modeFrameWidth, modeFrameHeight, modeFrames, [] (juce::Graphics& g, int i) { drawModeFrame (g, i); });
}

juce::Image SwitchArt::drawSlideStrip()
{
    return drawStrip (slideFrameWidth, slideFrameHeight, slideFrames, [] (juce::Graphics& g, int i) { drawSlideFrame (g, i == 1); });
}

juce::Image SwitchArt::drawPowerStrip()
{
    return drawStrip (powerFrameWidth, powerFrameHeight, powerFrames, [] (juce::Graphics& g, int i) { drawPowerFrame (g, i == 1); });
}

//==============================================================================
void SwitchArt::drawModeFrame (juce::Graphics& g, int mode)
{
    // The top of the frame stays clear: the window lays the mode captions over it. The window
    // centres the lettering of SPACE, PLATE and GRAIN about 12, 123 and 232 pixels from the
    // switch's left edge, the last beyond its width. So each position (its lamp and the thumb)
    // stands under its caption: the middle one right under PLATE, the outer two as far out as
    // the thumb goes with an even margin at both ends of the slot.
    constexpr float thumbWidth = 28.0f, thumbHeight = 42.0f, endMargin = 3.0f;
    constexpr float outer = thumbWidth * 0.5f + endMargin;
    constexpr float positions[] = { outer, 123.0f, (float) modeFrameWidth - outer };
    const auto colour = modeColour (mode);

    // Position lamps, one per mode; only the chosen one is lit. The glow ends at the frame's
    // edge, so the outer lamps show no cut-off halo.
    for (int i = 0; i < 3; ++i)
    {
        const juce::Point<float> lamp (positions[i], 62.0f);
        ArtShapes::roundRecess (g, lamp, 7.0f, ArtPalette::recessDeep);

        if (i == mode)
        {
            ArtShapes::glow (g, lamp, outer - 1.0f, colour.withAlpha (0.6f));
            g.setColour (colour);
            g.fillEllipse (circle (lamp, 5.0f));
            g.setColour (colour.brighter (0.8f));
            g.fillEllipse (circle (lamp, 2.0f));
        }
        else
        {
            g.setColour (modeColour (i).withAlpha (0.16f));
            g.fillEllipse (circle (lamp, 5.0f));
        }
    }

    // The slot the thumb runs in, over the whole width, with a lit trail up to the thumb.
    const juce::Rectangle<float> slot (endMargin, 88.0f, (float) modeFrameWidth - 2.0f * endMargin, 22.0f);
    ArtShapes::recess (g, slot, 11.0f, ArtPalette::recessDeep);

    const auto thumbX = positions[mode];
    g.setColour (colour.withAlpha (0.35f));
    g.fillRoundedRectangle (slot.withRight (thumbX).reduced (5.0f, 7.0f), 2.0f);

    // Thumb, a fader cap narrow along its travel, with grip ridges and a stripe in the mode's colour.
    const auto thumb = juce::Rectangle<float> (thumbWidth, thumbHeight).withCentre ({ thumbX, 99.0f });
    juce::Path thumbShape;
    thumbShape.addRoundedRectangle (thumb, 6.0f);
    metalCap (g, thumbShape, thumb);

    for (int r = -1; r <= 1; ++r)
    {
        const auto x = thumb.getCentreX() + (float) r * 6.0f;
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRect (juce::Rectangle<float> (x - 1.0f, thumb.getY() + 12.0f, 2.0f, thumb.getHeight() - 22.0f));
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillRect (juce::Rectangle<float> (x + 1.0f, thumb.getY() + 12.0f, 1.0f, thumb.getHeight() - 22.0f));
    }

    g.setColour (colour);
    g.fillRoundedRectangle (juce::Rectangle<float> (thumb.getWidth() - 10.0f, 3.0f)
                                .withCentre ({ thumb.getCentreX(), thumb.getY() + 6.0f }), 1.5f);
}

void SwitchArt::drawSlideFrame (juce::Graphics& g, bool lit)
{
    // The switch keeps to the middle of the frame: the window puts its FWD and REV captions
    // on either side and its rate selector underneath.
    const juce::Point<float> centre (slideFrameWidth * 0.5f, 68.0f);
    const auto housing = juce::Rectangle<float> (112.0f, 50.0f).withCentre (centre);

    if (lit)
        ArtShapes::glow (g, centre, 66.0f, ArtPalette::accent.withAlpha (0.35f));

    ArtShapes::recess (g, housing, 25.0f, lit ? ArtPalette::accent.darker (1.6f) : ArtPalette::recessDeep);

    if (lit)
    {
        g.setColour (ArtPalette::accent.withAlpha (0.8f));
        g.drawRoundedRectangle (housing.reduced (2.0f), 23.0f, 2.0f);
    }

    const float thumbX = lit ? housing.getRight() - 25.0f : housing.getX() + 25.0f;
    const auto thumb = circle ({ thumbX, centre.y }, 20.0f);
    juce::Path thumbShape;
    thumbShape.addEllipse (thumb);
    metalCap (g, thumbShape, thumb);

    // Lamp in the thumb.
    const juce::Point<float> lamp (thumbX, centre.y);
    if (lit)
    {
        ArtShapes::glow (g, lamp, 14.0f, ArtPalette::accentBright.withAlpha (0.8f));
        g.setColour (ArtPalette::accentBright);
    }
    else
    {
        g.setColour (ArtPalette::recessDeep);
    }
    g.fillEllipse (circle (lamp, 5.0f));
}

void SwitchArt::drawPowerFrame (juce::Graphics& g, bool on)
{
    const juce::Point<float> centre (powerFrameWidth * 0.5f, powerFrameHeight * 0.5f);

    ArtShapes::roundRecess (g, centre, 94.0f, ArtPalette::recess);

    // Lamp ring around the button.
    if (on)
    {
        ArtShapes::glow (g, centre, 100.0f, ArtPalette::accent.withAlpha (0.45f));
        g.setColour (ArtPalette::accent);
        g.drawEllipse (circle (centre, 84.0f), 6.0f);
        g.setColour (ArtPalette::accentBright);
        g.drawEllipse (circle (centre, 84.0f), 2.0f);
    }
    else
    {
        g.setColour (ArtPalette::recessDeep);
        g.drawEllipse (circle (centre, 84.0f), 6.0f);
    }

    const auto body = circle (centre, 72.0f);
    juce::Path bodyShape;
    bodyShape.addEllipse (body);
    metalCap (g, bodyShape, body);

    // The power symbol: an open ring and a stem.
    juce::Path symbol;
    symbol.addCentredArc (centre.x, centre.y + 4.0f, 30.0f, 30.0f, 0.0f,
                          0.22f * juce::MathConstants<float>::pi, 1.78f * juce::MathConstants<float>::pi, true);
    symbol.startNewSubPath (centre.x, centre.y - 36.0f);
    symbol.lineTo (centre.x, centre.y - 2.0f);
    const juce::PathStrokeType stroke (10.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    if (on)
    {
        g.setColour (ArtPalette::accent.withAlpha (0.35f));
        g.strokePath (symbol, juce::PathStrokeType (22.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (ArtPalette::accentBright);
        g.strokePath (symbol, stroke);
    }
    else
    {
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (symbol, stroke, juce::AffineTransform::translation (0.0f, -1.5f));
        g.setColour (juce::Colour (0xff4a4a5e));
        g.strokePath (symbol, stroke);
    }
}
