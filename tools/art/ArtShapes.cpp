/*
 * Draws the shared panel elements onto the caller's Graphics, each in a fixed order: shadow, then
 * fill, then edges. raisedPlate builds on shadowFor. recess and roundRecess fake depth with a
 * light copy offset below an opaque fill, and glow is a single radial gradient. No state is kept
 * between calls, but recess saves and restores the context around its clipped shade.
 */
#include "tools/art/ArtShapes.h"
#include "tools/art/ArtPalette.h"

namespace ArtShapes
{

void shadowFor (juce::Graphics& g, const juce::Path& path, int radius, float offsetY, float opacity)
{
    juce::DropShadow (juce::Colours::black.withAlpha (opacity), radius,
                      { 0, juce::roundToInt (offsetY) }).drawForPath (g, path);
}

void raisedPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner, float shadowRadius)
{
    juce::Path outline;
    outline.addRoundedRectangle (area, corner);

    // With the default shadowRadius of 18, the shadow blurs by 18 and drops by roundToInt (6.3) =
    // 6 pixels. It is drawn before the fill, so the plate covers its upper part.
    shadowFor (g, outline, (int) shadowRadius, shadowRadius * 0.35f, 0.75f);

    g.setGradientFill (juce::ColourGradient::vertical (ArtPalette::panelTop, area.getY(),
                                                      ArtPalette::panelBottom, area.getBottom()));
    g.fillPath (outline);

    // Light falls on the upper rim only.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.07f), area.getY(),
                                                      juce::Colours::white.withAlpha (0.0f), area.getY() + 40.0f));
    // The gradient fades from 7 % white at the top to nothing 40 pixels down, so only the top of
    // the outline is lit, whatever the plate's height.
    g.strokePath (outline, juce::PathStrokeType (3.0f));

    g.setColour (ArtPalette::edgeDark);
    g.strokePath (outline, juce::PathStrokeType (1.5f));

    juce::Path inner;
    // The inner edge is inset 1.5 pixels, and its corner shrinks by the same amount so the two
    // outlines stay parallel. jmax keeps a corner under 1.5 from going negative.
    inner.addRoundedRectangle (area.reduced (1.5f), juce::jmax (0.0f, corner - 1.5f));
    g.setColour (ArtPalette::edgeLight);
    g.strokePath (inner, juce::PathStrokeType (1.0f));
}

void recess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill)
{
    juce::Path outline;
    outline.addRoundedRectangle (area, corner);

    // Highlight on the lower lip, shade on the upper lip.
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // This copy sits 1.5 pixels lower than the fill that follows, so only a thin strip of it shows
    // below the recess.
    g.fillPath (outline, juce::AffineTransform::translation (0.0f, 1.5f));

    g.setColour (fill);
    g.fillPath (outline);

    g.saveState();
    // The clip keeps the shade inside the rounded outline. The shade fades over 14 pixels, or over
    // half the height when the recess is under 28 high: a 22-pixel slot fades over 11.
    g.reduceClipRegion (outline);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.55f), area.getY(),
                                                      juce::Colours::black.withAlpha (0.0f),
                                                      area.getY() + juce::jmin (14.0f, area.getHeight() * 0.5f)));
    g.fillRect (area);
    g.restoreState();

    g.setColour (ArtPalette::edgeDark);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void roundRecess (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour fill)
{
    const auto area = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    g.setColour (juce::Colours::white.withAlpha (0.05f));
    // The same offset light copy as in recess, here as a crescent under the seat.
    g.fillEllipse (area.translated (0.0f, 1.5f));

    g.setGradientFill (juce::ColourGradient::vertical (fill.darker (0.6f), area.getY(),
                                                      fill, area.getBottom()));
    g.fillEllipse (area);

    g.setColour (ArtPalette::edgeDark);
    g.drawEllipse (area, 1.0f);
}

void glow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour)
{
    // The last argument makes the gradient radial, reaching transparent at the radius. The stop at
    // 0.35 already drops to 45 % of the alpha, so most of the light stays near the centre.
    juce::ColourGradient gradient (colour, centre, colour.withAlpha (0.0f), centre.translated (radius, 0.0f), true);
    gradient.addColour (0.35, colour.withMultipliedAlpha (0.45f));
    g.setGradientFill (gradient);
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
}

} // namespace ArtShapes
