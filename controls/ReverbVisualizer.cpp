/*
 * Animates a reverb picture in three scenes, chosen by displayMode: 0 Space ripples, 1 a vibrating
 * Plate grid and 2 drifting Grain. A 16 ms timer advances phase and repaints. Each paint copies a
 * cached background (backdrop plus the scene's gradient, rebuilt only when its inputs change) into
 * a frame image at the screen's pixel resolution. It then draws the scene into the frame through a
 * Canvas and blits the frame scaled back to component size. phase drives every motion; sizeScale,
 * decayAmount, driftAmount and modeKnobValue shape the scenes, and frozen slows the clock and adds
 * a pulsing dark overlay.
 */
#include "controls/ReverbVisualizer.h"
#include "controls/ReverbVisualizerCanvas.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // The colour with alpha a; a fraction at or below 0 gives 0, at or above 1 gives 255.
    juce::Colour at (juce::Colour colour, float a)
    {
        // Clamps the fraction to 0..1 before it is used as the alpha.
        return colour.withAlpha (a <= 0.0f ? 0.0f : (a >= 1.0f ? 1.0f : a));
    }

    struct RippleSource
    {
        // Centre, phase offset, multiplier applied to phase, and weight of the source's rings and
        // interference.
        float x, y, offset, rate, strength;
    };
}

ReverbVisualizer::ReverbVisualizer()
{
    setOpaque (false);
    // A 16 ms timer gives about 60 frames a second, matching the 1/60 s per tick that
    // timerCallback assumes.
    startTimer (16);
}

ReverbVisualizer::~ReverbVisualizer()
{
    // The timer is stopped first, so no tick can reach a half-destroyed component.
    stopTimer();
}

juce::Colour ReverbVisualizer::colourForMode (int mode)
{
    switch (mode)
    {
        case 0:  return juce::Colour (0xffee8833);
        case 1:  return juce::Colour (0xff00ccaa);
        case 2:  return juce::Colour (0xffaa44ff);
        // Modes outside 0..2 get a transparent colour, but paint returns before asking for one for
        // them.
        default: return juce::Colours::transparentBlack;
    }
}

void ReverbVisualizer::timerCallback()
{
    // phase advances by (speed + 0.5) per second of ticks, and 20 times slower while frozen. E.g.
    // speed 0.5 adds 1/60 per tick, 1.0 per second, and only 0.05 per second frozen.
    phase += (speed + 0.5f) * 0.016666668f * (frozen ? 0.05f : 1.0f);

    // Wrapping keeps phase below 100, so float precision holds in the sin and fmod terms that use
    // it.
    if (phase > 100.0f)
        phase -= 100.0f;

    repaint();
}

void ReverbVisualizer::setBackdrop (std::function<void (juce::Graphics&)> paintBackdrop)
{
    backdrop = std::move (paintBackdrop);
    // The component is opaque only with a backdrop, which covers its whole area. backgroundMode -1
    // never matches a scene, so the next paint rebuilds the cached background with the new
    // backdrop.
    setOpaque (backdrop != nullptr);
    backgroundMode = -1;
    repaint();
}

void ReverbVisualizer::paint (juce::Graphics& g)
{
    // For a mode outside 0..2 only the backdrop is painted: no frame and no frozen overlay.
    if (displayMode < 0 || displayMode > 2)
    {
        if (backdrop != nullptr)
            backdrop (g);

        return;
    }

    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto colour = colourForMode (displayMode);

    // A zero-sized component skips the frame; drawPulsingFrame still runs, on empty bounds.
    if (W > 0.0f && H > 0.0f)
    {
        // The physical scale factor, e.g. 2 on a high-density display or 1.5 at 150% scaling, sets
        // the frame's pixel size.
        const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
        startFrame (W, H, pixelScale);

        {
            // The Canvas lives only inside these braces, so it is gone before frame is drawn to
            // the screen.
            Canvas canvas (frame, pixelScale);

            if (displayMode == 0)
                paintSpace (canvas, W, H, colour);
            else if (displayMode == 1)
                paintPlate (canvas, W, H, colour);
            else
                paintGrain (canvas, W, H, colour);
        }

        // One pixel of the frame onto each pixel of the screen. (Where the visualiser's corner
        // falls between screen pixels, on a display scaled by a fraction, JUCE smooths the copy,
        // as it does with every picture it keeps of a component.)
        g.setOpacity (1.0f);
        // Scaling by 1/pixelScale maps the frame's physical pixels back onto the component's
        // logical area.
        g.drawImageTransformed (frame, juce::AffineTransform::scale (1.0f / pixelScale));
    }

    // Drawn over the scene at logical size; it draws nothing unless frozen.
    drawPulsingFrame (phase, frozen, g, { 0.0f, 0.0f, W, H }, colour);
}

// Sets the frame to the scene's background (over the backdrop, when there is one). Both are kept
// at the screen's own resolution (a host or a display may scale the window), one pixel for each
// screen pixel that the visualiser touches; over a backdrop they are opaque and need no alpha.
void ReverbVisualizer::startFrame (float W, float H, float pixelScale)
{
    // Rounds the physical size up, with a 0.01 tolerance so that float error such as 300.0001
    // stays at 300; e.g. W 200.5 at scale 1.5 gives 300.75, so 301. Both sizes are at least 1.
    const auto pixelWidth = juce::jmax (1, (int) std::ceil (W * pixelScale - 0.01f));
    const auto pixelHeight = juce::jmax (1, (int) std::ceil (H * pixelScale - 0.01f));
    // RGB over a backdrop, which is opaque; ARGB otherwise, so the scene can be translucent over
    // whatever lies behind the component.
    const auto format = backdrop != nullptr ? juce::Image::RGB : juce::Image::ARGB;

    // The cached background is rebuilt when the mode, scale, position, format or pixel size
    // differs from the one it was built for; moving the component also rebuilds it.
    if (backgroundMode != displayMode || backgroundScale != pixelScale || backgroundPosition != getPosition()
        || background.getFormat() != format || background.getWidth() != pixelWidth || background.getHeight() != pixelHeight)
    {
        // The new image starts cleared to transparent, so without a backdrop only the gradient
        // colours it.
        background = juce::Image (format, pixelWidth, pixelHeight, true, juce::SoftwareImageType());
        juce::Graphics painter (background);
        // The painter is scaled so the backdrop and the gradient work in logical coordinates.
        painter.addTransform (juce::AffineTransform::scale (pixelScale));

        if (backdrop != nullptr)
            backdrop (painter);

        fillBackground (painter, displayMode, W, H);
        backgroundMode = displayMode;
        backgroundScale = pixelScale;
        backgroundPosition = getPosition();
    }

    // The frame is reallocated only when its format or size changes. It is not cleared, because
    // every row is overwritten just below.
    if (frame.getFormat() != format || frame.getWidth() != pixelWidth || frame.getHeight() != pixelHeight)
        frame = juce::Image (format, pixelWidth, pixelHeight, false, juce::SoftwareImageType());

    const juce::Image::BitmapData from (background, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (frame, juce::Image::BitmapData::writeOnly);

    // Copies row by row, since a line's stride may be longer than its pixel data; each row is
    // width times pixel stride bytes, the same in both images.
    for (int y = 0; y < pixelHeight; ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (pixelWidth * to.pixelStride));
}

// The scene's background: a radial glow for Space, a vertical fade for Plate and Grain.
void ReverbVisualizer::fillBackground (juce::Graphics& g, int mode, float W, float H)
{
    const auto cx = W / 2.0f, cy = H / 2.0f;

    // Space glows outward from the centre (radial); Plate and Grain fade from top to bottom.
    if (mode == 0)
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x0a111118), cx, cy,
                                                 juce::Colour (0x04080810), cx, 0.0f, true));
    else if (mode == 1)
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x0e002222), cx, 0.0f,
                                                 juce::Colour (0x06001111), cx, H, false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x12110022), cx, 0.0f,
                                                 juce::Colour (0x08080011), cx, H, false));

    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, W, H));
}

void ReverbVisualizer::drawPulsingFrame (float t, bool isFrozen, juce::Graphics& g,
                                         juce::Rectangle<float> bounds, juce::Colour modeColour)
{
    // Nothing is drawn unless frozen.
    if (! isFrozen)
        return;

    // c swings between 0 and 0.1 with sin(1.5 t). The dark wash then runs at alpha 0.2 to 0.3 and
    // the mode-coloured outline at 0.15 to 0.25.
    const auto c = (std::sin (1.5f * t) * 0.5f + 0.5f) * 0.1f;
    g.setColour (at (juce::Colours::black, 0.2f + c));
    g.fillRect (bounds);
    g.setColour (at (modeColour, c + 0.15f));
    g.drawRect (bounds, 1.5f);
}

//==============================================================================
void ReverbVisualizer::paintSpace (Canvas& canvas, float W, float H, juce::Colour rgb) const
{
    const auto t = phase;
    const auto cx = W / 2.0f, cy = H / 2.0f;

    // a and b place the outer sources as fractions of W and H; e.g. sizeScale 4 gives q 0.5, a 0.5
    // and b 0.425, so the left and right sources sit at the edges.
    const auto q = sizeScale / 8.0f;
    const auto a = 0.4f * q + 0.3f;
    const auto b = 0.35f * q + 0.25f;

    // Seven sources: the centre, left and right, top and bottom, and two diagonal ones at 0.7 of
    // those offsets.
    const RippleSource sources[] = {
        { cx,                  cy,                  0.0f, 1.0f,  0.6f  },
        { cx - a * W,          cy,                  0.3f, 0.9f,  0.3f  },
        { cx + a * W,          cy,                  0.5f, 0.95f, 0.3f  },
        { cx,                  cy - b * H,          0.7f, 0.85f, 0.25f },
        { cx,                  cy + b * H,          0.9f, 0.88f, 0.25f },
        { cx - 0.7f * a * W,   cy - 0.7f * b * H,   1.2f, 0.8f,  0.15f },
        { cx + 0.7f * a * W,   cy + 0.7f * b * H,   1.5f, 0.82f, 0.15f },
    };

    // Rings spreading from each source.
    const auto R = 0.5f * std::sqrt (W * W + H * H);
    // Rings per source grow with decay: decayAmount 0 gives 4 and 0.5 gives 6.
    const auto rings = (int) (decayAmount * 4.0f) + 4;

    for (const auto& s : sources)
    {
        for (int j = 0; j < rings; ++j)
        {
            // p is each ring's age in 0..1. The rings are spaced 0.15 apart and grow with phase;
            // the radius is 0.8 R p and the fade falls as (1 - p) squared.
            const auto p = std::fmod (0.15f * (float) j + 0.2f * t * s.rate + s.offset, 1.0f);
            const auto rho = 0.8f * R * p;

            // Rings under 3 px radius are skipped, as are rings whose fade is below 0.005.
            if (rho < 3.0f)
                continue;

            const auto fade = (1.0f - p) * (1.0f - p) * s.strength * (0.3f * decayAmount + 0.2f);

            if (fade < 0.005f)
                continue;

            // Each ring is flattened to 0.6 of its width.
            const juce::Rectangle<float> ring (s.x - rho, s.y - 0.6f * rho, 2.0f * rho, 1.2f * rho);
            // Each ring is drawn twice: a 3-wide pass at a quarter of the fade and a 1.2-wide pass
            // at the full fade.
            canvas.drawEllipse (ring, { 3.0f, at (rgb, 0.25f * fade) }, { 1.2f, at (rgb, fade) });
        }
    }

    // Interference field on an 11 x 11 lattice.
    const auto bright = rgb.interpolatedWith (juce::Colours::white, 0.5f);

    for (int i = 1; i <= 11; ++i)
    {
        for (int j = 1; j <= 11; ++j)
        {
            // The lattice points sit at twelfths of W and H, leaving out the edges.
            const auto px = (float) i * W / 12.0f, py = (float) j * H / 12.0f;
            auto sum = 0.0f;

            for (const auto& s : sources)
            {
                const auto distance = std::sqrt ((px - s.x) * (px - s.x) + (py - s.y) * (py - s.y));
                // The strengths add up to 2.0, so sum stays within -2..2.
                sum += std::sin ((0.03f * distance - 0.2f * t * s.rate - s.offset) * 6.28318f) * s.strength;
            }

            // v = ((sum + 1) / 2) squared. It passes 0.3 only when sum exceeds about 0.095; e.g.
            // sum 0.5 gives 0.5625 and a dot.
            const auto v = ((sum + 1.0f) * 0.5f) * ((sum + 1.0f) * 0.5f);

            if (v > 0.3f)
            {
                // The dot's alpha grows with how far v passes 0.3 and with decayAmount. Its radius
                // z runs from 2 to 3 v + 2.
                const auto A = (0.6f * decayAmount + 0.4f) * (v - 0.3f) * 0.7f;
                const auto z = 3.0f * v + 2.0f;
                canvas.fillCircle ({ px, py }, z, at (rgb, 0.3f * A));
                canvas.fillCircle ({ px, py }, 0.4f * z, at (bright, A));
            }
        }
    }

    // Pulsing glow at the centre.
    const auto pulse = std::sin (1.2f * t) * 0.4f + 0.6f;
    const auto G = 8.0f * pulse + 12.0f;
    canvas.fillCircle ({ cx, cy }, G, juce::ColourGradient (at (rgb, 0.5f * pulse), cx, cy,
                                                                   at (rgb, 0.0f), cx + G, cy + G, true));
    canvas.fillCircle ({ cx, cy }, 2.0f, at (juce::Colours::white, 0.25f * pulse));
}

//==============================================================================
void ReverbVisualizer::paintPlate (Canvas& canvas, float W, float H, juce::Colour rgb) const
{
    const auto t = phase;

    // The grid has C columns and N rows: 16 by 8 at decayAmount 0 and 24 by 12 at 1. The node
    // loops run one past each count to include the far edges.
    const auto C = (int) (8.0f * decayAmount) + 16;
    const auto N = (int) (4.0f * decayAmount) + 8;
    const auto cw = W / (float) C, ch = H / (float) N;
    const auto a1 = 1.8f * t, a2 = 0.7f * 1.8f * t, a3 = 2.3f * t, a4 = 0.5f * 2.3f * t;

    const auto k1 = 0.5f * sizeScale + 3.0f, k2 = 0.3f * sizeScale + 2.0f;
    const auto k3 = 0.3f * sizeScale + 4.0f, k4 = 0.4f * sizeScale + 3.0f;
    // Map column and row indices onto 0..π across the component.
    auto uOf = [C] (int i) { return (float) i / (float) C * 3.14159f; };
    auto wOf = [N] (int j) { return (float) j / (float) N * 3.14159f; };

    // Nodes, displaced and lit by the plate's vibration.
    for (int i = 0; i <= C; ++i)
    {
        for (int j = 0; j <= N; ++j)
        {
            const auto u = uOf (i), w = wOf (j);
            const auto s1 = std::sin (k1 * u + a1), s2 = std::sin (k2 * w + a2);
            const auto s3 = std::sin (k3 * u + a3), c4 = std::cos (k4 * w + a4);
            // With driftAmount 0, base lies in 0..1; drift widens that by driftAmount / 2 each
            // way. Squaring it to m keeps the dim nodes dim and lets the peaks stand out.
            const auto base = (s1 * s2 + driftAmount * s3 * c4) * 0.5f + 0.5f;
            const auto m = base * base;

            // Nodes shift by up to 3 decayAmount px horizontally and 2 decayAmount px vertically.
            const auto px = (float) i * cw + decayAmount * 3.0f * s1 * s2;
            const auto py = (float) j * ch + decayAmount * 2.0f * s3 * c4;
            const auto d = 5.0f * m + 1.5f;
            const auto e = 0.5f * m + 0.05f;

            // Only nodes with m above 0.3 get the faint outer halo; every node gets the core,
            // whitened by up to 40% m.
            if (m > 0.3f)
                canvas.fillCircle ({ px, py }, 1.5f * d, at (rgb, 0.12f * e));

            canvas.fillCircle ({ px, py }, 0.5f * d, at (rgb.interpolatedWith (juce::Colours::white, 0.4f * m), e));
        }
    }

    // Nodal lines where the vibration is strong.
    for (int i = 0; i < C; ++i)
    {
        for (int j = 0; j < N; ++j)
        {
            // Line strength uses only the first two modes, without the drift term.
            const auto strength = std::abs (std::sin (k1 * uOf (i) + a1) * std::sin (k2 * wOf (j) + a2));

            if (strength > 0.4f)
            {
                const auto x = (float) i * cw, y = (float) j * ch;
                const auto colour = at (rgb, 0.3f * (strength - 0.4f));
                // Each strong cell gets a line along its top edge and one down its left edge.
                canvas.drawLine ({ x, y, (float) (i + 1) * cw, y }, 0.8f, colour);
                canvas.drawLine ({ x, y, x, (float) (j + 1) * ch }, 0.8f, colour);
            }
        }
    }

    // Sparkles.
    const auto h = std::fmod (4.0f * t, 6.28f);
    const auto sparkles = (int) (5.0f * decayAmount) + 3;

    for (int n = 0; n < sparkles; ++n)
    {
        // Multiples of 0.618034, taken through fmod, spread the sparkles evenly over the area, and
        // the h terms make them drift.
        const auto gn = 0.618034f * (float) n;
        const auto x = std::fmod (7.31f * gn + 0.1f * h, 1.0f) * W;
        const auto y = std::fmod (3.77f * gn + 0.07f * h, 1.0f) * H;
        const auto sine = juce::jmax (std::sin (2.1f * (float) n + h), 0.0f);
        // Cubing the clipped sine makes short flashes; f passes 0.1 only while the sine exceeds
        // about 0.464.
        const auto f = sine * sine * sine;

        if (f > 0.1f)
        {
            const auto z = 8.0f * f + 3.0f;
            canvas.fillCircle ({ x, y }, 0.5f * z, at (juce::Colours::white, 0.5f * f));
            canvas.fillCircle ({ x, y }, z, at (rgb, 0.2f * f));
        }
    }
}

//==============================================================================
void ReverbVisualizer::paintGrain (Canvas& canvas, float W, float H, juce::Colour rgb) const
{
    const auto t = phase;

    struct Grain { float x, y, brightness; };

    // m is modeKnobValue / 200, so the count runs from 30 at 0 to 60 at 200.
    const auto m = modeKnobValue / 200.0f;
    const auto count = (int) (30.0f * m) + 30;

    std::vector<Grain> grains;
    // The jmax keeps a negative count from reaching reserve; the loop then draws nothing.
    grains.reserve ((size_t) juce::jmax (count, 0));

    for (int e = 0; e < count; ++e)
    {
        const auto ge = 0.618034f * (float) e;
        // e % 3 sets one of three drift speeds, 0.02, 0.03 or 0.04 of the width per unit of phase.
        const auto x = std::fmod (7.31f * ge + ((float) (e % 3) * 0.5f + 1.0f) * 0.02f * t, 1.0f) * W;
        const auto y = std::fmod (0.15f * std::sin (0.3f * t + 0.5f * (float) e) + 3.77f * ge, 1.0f) * H;
        // h pulses in 0..1. It sets the grain radius s and a brightness beta of 0.3 to 0.8, and
        // beta also sets the link alpha below.
        const auto h = 0.5f * std::sin (2.0f * t + 1.3f * (float) e) + 0.5f;
        const auto s = 5.0f * h * m + 3.0f + 3.0f * decayAmount;
        const auto beta = 0.3f + 0.5f * h;

        // Three passes per grain: a wide faint halo, a radial glow of radius s and a small white
        // core.
        canvas.fillCircle ({ x, y }, 2.0f * s, at (rgb, 0.08f * beta));
        canvas.fillCircle ({ x, y }, s, juce::ColourGradient (at (rgb, 0.6f * beta), x, y, at (rgb, 0.0f), x + s, y + s, true));
        canvas.fillCircle ({ x, y }, 0.15f * s, at (juce::Colours::white, 0.5f * beta));

        grains.push_back ({ x, y, beta });
    }

    // Faint links between grains that drift close to each other.
    const auto reach = 40.0f * driftAmount + 60.0f;

    // Every pair is tested once, 1770 pairs at 60 grains.
    for (size_t i = 0; i < grains.size(); ++i)
    {
        for (size_t j = i + 1; j < grains.size(); ++j)
        {
            const auto dx = grains[j].x - grains[i].x, dy = grains[j].y - grains[i].y;
            const auto distance = std::sqrt (dx * dx + dy * dy);

            if (distance < reach)
            {
                // The link alpha is half the grains' summed brightness, times 0.15, fading
                // linearly to zero at reach.
                canvas.drawLine ({ grains[i].x, grains[i].y, grains[j].x, grains[j].y }, 1.0f,
                                  at (rgb, (grains[i].brightness + grains[j].brightness) * (1.0f - distance / reach) * 0.15f * 0.5f));
            }
        }
    }
}
