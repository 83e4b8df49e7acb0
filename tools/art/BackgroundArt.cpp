#include "tools/art/BackgroundArt.h"
#include "tools/art/ArtPalette.h"
#include "tools/art/ArtShapes.h"

namespace
{
    // A rectangle of the 1888 x 1032 design canvas, in picture pixels.
    juce::Rectangle<float> onCanvas (float x, float y, float w, float h)
    {
        return { x + (float) BackgroundArt::canvasX, y + (float) BackgroundArt::canvasY, w, h };
    }

    struct KnobPlace { float x, y, side; };

    // The seven knobs: decay, size, pre-delay, glaze, mix, mode knob, damping.
    constexpr KnobPlace knobs[] = { { 578, 524, 216 }, { 275, 448, 216 }, { 1103, 528, 216 },
                                    { 1279, 193, 216 }, { 864, 745, 171 }, { 403, 193, 216 },
                                    { 1405, 449, 216 } };

    // The four small rotary sliders: IN, OUT, HP, LP.
    constexpr float smallSliderXs[] = { 1193, 1328, 1463, 1598 };

    void knobSeat (juce::Graphics& g, KnobPlace k)
    {
        const auto area = onCanvas (k.x, k.y, k.side, k.side);
        const auto centre = area.getCentre();
        const auto r = k.side * 0.5f;

        ArtShapes::roundRecess (g, centre, r * 0.93f, ArtPalette::recess);

        // Scale ticks just outside the knob's own value ring, the ends a little longer.
        constexpr int ticks = 11;
        for (int i = 0; i < ticks; ++i)
        {
            const auto a = -0.75f * juce::MathConstants<float>::pi
                           + (float) i / (float) (ticks - 1) * 1.5f * juce::MathConstants<float>::pi;
            const bool end = (i == 0 || i == ticks - 1);
            const auto inner = centre.getPointOnCircumference (r * 1.03f, a);
            const auto outer = centre.getPointOnCircumference (r * (end ? 1.13f : 1.09f), a);
            g.setColour (end ? ArtPalette::legend : ArtPalette::tick);
            g.drawLine ({ inner, outer }, end ? 2.5f : 2.0f);
        }
    }

    void drawLegend (juce::Graphics& g, juce::Typeface::Ptr typeface, const juce::String& text,
                     juce::Rectangle<float> area, float height, juce::Colour colour, float kerning)
    {
        if (typeface == nullptr)
            return;

        g.setFont (juce::Font (typeface).withHeight (height).withExtraKerningFactor (kerning));
        g.setColour (colour);
        g.drawText (text, area, juce::Justification::centred, false);
    }
}

juce::Image BackgroundArt::draw (juce::Typeface::Ptr legendTypeface)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Graphics g (image);

    // Backdrop: deep blue-black, a little lighter at the top, with a faint blue haze behind the
    // visualiser in the middle of the window.
    g.setGradientFill (juce::ColourGradient::vertical (ArtPalette::backdropTop, 0.0f,
                                                      ArtPalette::backdropBottom, (float) height));
    g.fillAll();
    ArtShapes::glow (g, onCanvas (706, 169, 476, 256).getCentre(), 900.0f, ArtPalette::accent.withAlpha (0.07f));

    // Header plate: logo, preset bar, preset and compare buttons, word mark.
    ArtShapes::raisedPlate (g, onCanvas (16, 8, 1856, 106), 12.0f);
    ArtShapes::recess (g, onCanvas (204, 15, 896, 90), 10.0f, ArtPalette::recess);
    ArtShapes::recess (g, onCanvas (1150, 15, 326, 90), 10.0f, ArtPalette::recess);
    ArtShapes::recess (g, onCanvas (1490, 15, 166, 90), 10.0f, ArtPalette::recess);
    drawLegend (g, legendTypeface, "ORVALLE", onCanvas (1660, 30, 208, 60), 30.0f,
                juce::Colours::white.withAlpha (0.55f), 0.2f);
    g.setColour (ArtPalette::accent);
    g.fillRect (onCanvas (1730, 82, 72, 3));

    // Meter plates, left (input) and right (output).
    for (auto [x, name] : { std::pair<float, const char*> { 44.0f, "INPUT" }, { 1707.0f, "OUTPUT" } })
    {
        ArtShapes::raisedPlate (g, onCanvas (x - 12, 136, 164, 482), 12.0f);
        drawLegend (g, legendTypeface, name, onCanvas (x, 150, 140, 40), 22.0f, ArtPalette::legend, 0.25f);
    }

    for (auto [x, y] : { std::pair<float, float> { 62, 228 }, { 118, 228 }, { 1725, 229 }, { 1781, 229 } })
        ArtShapes::recess (g, onCanvas (x - 3, y - 3, 54, 366), 5.0f, ArtPalette::recessDeep);

    // Level marks beside the meters, every tenth of the travel.
    for (int i = 0; i <= 10; ++i)
    {
        const auto y = 228.0f + 2.0f + 356.0f * (1.0f - (float) i / 10.0f);
        const auto w = (i % 5 == 0) ? 10.0f : 6.0f;
        g.setColour (i % 5 == 0 ? ArtPalette::legend : ArtPalette::tick);
        g.fillRect (onCanvas (58 - w - 4, y - 1, w, 2));
        g.fillRect (onCanvas (1833 + 4, y - 1 + 1, w, 2));
    }

    // The main plate that carries the knobs, switches and the visualiser.
    ArtShapes::raisedPlate (g, onCanvas (200, 128, 1494, 792), 14.0f);

    // Visualiser screen in its bezel.
    ArtShapes::recess (g, onCanvas (692, 155, 504, 284), 14.0f, ArtPalette::edgeDark);
    g.setColour (ArtPalette::recessDeep);
    g.fillRoundedRectangle (onCanvas (704, 167, 480, 260), 6.0f);
    g.setColour (ArtPalette::accent.withAlpha (0.25f));
    g.drawRoundedRectangle (onCanvas (700, 163, 488, 268), 9.0f, 1.0f);

    for (const auto& k : knobs)
        knobSeat (g, k);

    // Power switch seat.
    ArtShapes::roundRecess (g, onCanvas (246, 248, 99, 99).getCentre(), 52.0f, ArtPalette::recess);

    // Mode selector: a recessed bay under the mode captions and the three-way switch.
    ArtShapes::recess (g, onCanvas (244, 746, 368, 164), 10.0f, ArtPalette::recess);

    // Glaze width and shimmer: slots for the two bar sliders.
    for (auto x : { 579.0f, 1095.0f })
        ArtShapes::recess (g, onCanvas (x - 5, 823, 234, 42), 8.0f, ArtPalette::recessDeep);

    // FWD / REV switch bay with the rate selector below it.
    ArtShapes::recess (g, onCanvas (1338, 716, 308, 194), 10.0f, ArtPalette::recess);

    // Small square seats for the four edit buttons (the DIFF and GRAIN buttons share one).
    for (auto [x, y] : { std::pair<float, float> { 1458, 162 }, { 1423, 680 }, { 272, 162 } })
        ArtShapes::recess (g, onCanvas (x - 3, y - 3, 41, 41), 8.0f, ArtPalette::recess);

    // Bottom plate: info button, tooltip display, WET, the small sliders and the EQ button.
    ArtShapes::raisedPlate (g, onCanvas (16, 924, 1856, 104), 12.0f);
    ArtShapes::recess (g, onCanvas (118, 944, 900, 80), 8.0f, ArtPalette::recessDeep);
    ArtShapes::roundRecess (g, onCanvas (30, 947, 75, 75).getCentre(), 36.0f, ArtPalette::recess);
    ArtShapes::recess (g, onCanvas (1023, 951, 124, 59), 8.0f, ArtPalette::recess);

    for (auto x : smallSliderXs)
        ArtShapes::roundRecess (g, onCanvas (x, 927, 100, 100).getCentre(), 38.0f, ArtPalette::recess);

    ArtShapes::recess (g, onCanvas (1742, 935, 91, 91), 14.0f, ArtPalette::recess);

    return image;
}
