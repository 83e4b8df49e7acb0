/*
 * Paints a dark disc inset 10 px on every side and chooses a glyph by the type passed in.
 * glyphColour sets a light grey that differs by type. Types 1, 2, 3 and 4, and 5 each get their
 * own shapes, scaled from the disc's width dw. Any other type draws only the disc, in mid grey.
 */
#include "controls/DialogIconComponent.h"

DialogIconComponent::DialogIconComponent (int type)
    : iconType (type)
{
}

DialogIconComponent::~DialogIconComponent() = default;

juce::Colour DialogIconComponent::glyphColour (int type)
{
    switch (type)
    {
        case 1:  return juce::Colour (0xffcccccc);
        case 2:  return juce::Colour (0xfff0f0f0);
        case 3:  return juce::Colour (0xffe0e0e0);
        case 4:  return juce::Colour (0xfff0f0f0);
        case 5:  return juce::Colour (0xffd0d0d0);
        default: return juce::Colour (0xff888888);
    }
}

void DialogIconComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The disc's size is the component less a 10 px margin per side, clamped at 0. For example, an
    // 80 x 80 icon gives dw = dh = 60 and a centre at (40, 40).
    const auto dw = juce::jmax (w - 20.0f, 0.0f), dh = juce::jmax (h - 20.0f, 0.0f);
    const auto cx = dw * 0.5f + 10.0f, cy = dh * 0.5f + 10.0f;
    const juce::Rectangle<float> inner (10.0f + 0.15f * dw, 10.0f + 0.15f * dw,
                                        juce::jmax (dw - 0.3f * dw, 0.0f), juce::jmax (dh - 0.3f * dw, 0.0f));

    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillEllipse (10.0f, 10.0f, dw, dh);

    // The colour is set once here, and every glyph branch below draws in it.
    g.setColour (glyphColour (iconType));

    switch (iconType)
    {
        case 1:
        {
            // Save glyph: a downward arrow, made of a shaft plus a triangle whose tip is at cy +
            // 0.25·d, with a stroked open tray drawn over its lower part.
            const auto d = 0.4f * dw;
            juce::Path arrow;
            arrow.addRectangle (cx - 0.08f * d, cy - 0.5f * d, 0.16f * d, 0.6f * d);
            arrow.addTriangle (cx - 0.25f * d, cy, cx, cy + 0.25f * d, cx + 0.25f * d, cy);
            g.fillPath (arrow);

            juce::Path tray;
            tray.addRectangle (cx - 0.4f * d, cy + 0.15f * d, 0.8f * d, 0.35f * d);
            g.strokePath (tray, juce::PathStrokeType (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            break;
        }

        case 2:
        {
            // Cross arms reach s = 0.1575·dw from the centre; a 60 px disc gives s ≈ 9.45, so the
            // strokes are about 19 px across.
            const auto s = dw * 0.45f * 0.7f * 0.5f;
            juce::Path cross;
            cross.startNewSubPath (cx - s, cy - s);
            cross.lineTo (cx + s, cy + s);
            cross.startNewSubPath (cx + s, cy - s);
            cross.lineTo (cx - s, cy + s);
            g.strokePath (cross, juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
            break;
        }

        // Types 3 and 4 share these shapes and differ only in the colour glyphColour returns.
        case 3:
        case 4:
        {
            // An exclamation mark: a rounded bar above the centre and a 6 px dot below it, sized
            // by d = 0.7·dw, drawn inside a rounded outline.
            const auto d = 0.7f * dw;
            g.drawRoundedRectangle (inner, 6.0f, 2.5f);
            g.fillRoundedRectangle (cx - 2.5f, cy - 0.25f * d, 5.0f, 0.35f * d, 2.5f);
            g.fillEllipse (cx - 3.0f, cy + 0.15f * d, 6.0f, 6.0f);
            break;
        }

        case 5:
        {
            // An information mark: an outline circle, a 6 px dot above the centre and a bar below
            // it.
            g.drawEllipse (inner, 2.5f);
            g.fillEllipse (cx - 3.0f, cy - 0.2f * dw, 6.0f, 6.0f);
            g.fillRoundedRectangle (cx - 2.5f, cy - 0.05f * dw, 5.0f, 0.25f * dw, 2.5f);
            break;
        }

        default:
            break;
    }
}
