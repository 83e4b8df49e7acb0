/*
 * Holds the reverb visualiser to a plain reference drawing and checks its state handling.
 * Reference repaints each scene (space, plate, grain) shape by shape from the visualiser's public
 * fields. `difference` and `expectNearTheDirectDrawing` measure the gap between two pictures.
 * `picture` renders either one through a scaled Graphics over a backdrop. `setState` stops the
 * timer and fixes every input, so a picture depends only on what a test then changes. Other tests
 * check that drawing stays within the component's pixels, that the phase advances and wraps, and
 * how the frozen veil, an unknown mode and an empty size behave.
 */
#include "tests/ControlsTestSupport.h"

#include "controls/ReverbVisualizer.h"
#include "controls/ReverbVisualizerCanvas.h"

using namespace ControlsTestSupport;

namespace
{
    // Paints straight into a transparent image of the component's size, with no backdrop and no
    // scaling.
    juce::Image render (ReverbVisualizer& v)
    {
        juce::Image image (juce::Image::ARGB, v.getWidth(), v.getHeight(), true);
        juce::Graphics g (image);
        v.paint (g);
        return image;
    }

    // Compares row by row as raw bytes, width times pixel stride per row; both images must share
    // one size and format.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < da.height; ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (da.width * da.pixelStride)) != 0)
                return false;

        return true;
    }

    //==============================================================================
    // The scenes drawn the straightforward way, every shape with the Graphics call that names
    // it, from the visualiser's inputs. The visualiser draws the same picture for less work
    // (cached backgrounds, shapes clipped to their bounds, invisible parts left out); this is
    // what it is held to.
    namespace Reference
    {
        // Alpha is clamped to 0 to 1 first, so faded values that go negative or above one stay
        // legal.
        juce::Colour at (juce::Colour colour, float a)
        {
            return colour.withAlpha (a <= 0.0f ? 0.0f : (a >= 1.0f ? 1.0f : a));
        }

        // Bounds of a circle for fillEllipse: centre (x, y), sides twice the radius.
        juce::Rectangle<float> circle (float x, float y, float radius)
        {
            return { x - radius, y - radius, radius * 2.0f, radius * 2.0f };
        }

        // Concentric elliptical rings spread from seven sources, an 11 x 11 grid of interference
        // dots, and a pulsing glow at the centre.
        void space (const ReverbVisualizer& v, juce::Graphics& g, float W, float H, juce::Colour rgb)
        {
            const auto t = v.phase;
            const auto cx = W / 2.0f, cy = H / 2.0f;

            g.setGradientFill (juce::ColourGradient (juce::Colour (0x0a111118), cx, cy, juce::Colour (0x04080810), cx, 0.0f, true));
            g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, W, H));

            // With sizeScale 5, q is 0.625, giving a = 0.55 and b ≈ 0.47: how far the side sources
            // sit from the centre as fractions of W and H.
            const auto q = v.sizeScale / 8.0f;
            const auto a = 0.4f * q + 0.3f, b = 0.35f * q + 0.25f;
            struct Source { float x, y, o, r, k; };
            const Source sources[] = {
                { cx, cy, 0.0f, 1.0f, 0.6f }, { cx - a * W, cy, 0.3f, 0.9f, 0.3f }, { cx + a * W, cy, 0.5f, 0.95f, 0.3f },
                { cx, cy - b * H, 0.7f, 0.85f, 0.25f }, { cx, cy + b * H, 0.9f, 0.88f, 0.25f },
                { cx - 0.7f * a * W, cy - 0.7f * b * H, 1.2f, 0.8f, 0.15f }, { cx + 0.7f * a * W, cy + 0.7f * b * H, 1.5f, 0.82f, 0.15f },
            };

            const auto R = 0.5f * std::sqrt (W * W + H * H);
            // Rings per source are n + 4; at decay 0.56, n is 2, so each of the seven sources
            // draws six rings.
            const auto n = (int) (v.decayAmount * 4.0f);

            for (const auto& s : sources)
            {
                for (int j = 0; j < n + 4; ++j)
                {
                    // fmod keeps each ring's progress p in [0, 1), so rings grow with the phase
                    // and start again from the source; o staggers the sources.
                    const auto p = std::fmod (0.15f * (float) j + 0.2f * t * s.r + s.o, 1.0f);
                    const auto rho = 0.8f * R * p;
                    const auto fade = (1.0f - p) * (1.0f - p) * s.k * (0.3f * v.decayAmount + 0.2f);

                    // Rings smaller than 3 pixels or fainter than 0.005 are skipped; fade falls
                    // with the square of (1 - p).
                    if (rho < 3.0f || fade < 0.005f)
                        continue;

                    const juce::Rectangle<float> ring (s.x - rho, s.y - 0.6f * rho, 2.0f * rho, 1.2f * rho);
                    // Each ring is drawn twice: a wide faint stroke as a halo, then a thin stroke
                    // at full fade.
                    g.setColour (at (rgb, 0.25f * fade));
                    g.drawEllipse (ring, 3.0f);
                    g.setColour (at (rgb, fade));
                    g.drawEllipse (ring, 1.2f);
                }
            }

            for (int i = 1; i <= 11; ++i)
            {
                for (int j = 1; j <= 11; ++j)
                {
                    const auto px = (float) i * W / 12.0f, py = (float) j * H / 12.0f;
                    auto sum = 0.0f;

                    for (const auto& s : sources)
                        sum += std::sin ((0.03f * std::sqrt ((px - s.x) * (px - s.x) + (py - s.y) * (py - s.y)) - 0.2f * t * s.r - s.o) * 6.28318f) * s.k;

                    // (sum + 1) / 2 is squared, so only points where the seven waves mostly agree
                    // pass the 0.3 threshold below.
                    const auto vv = ((sum + 1.0f) * 0.5f) * ((sum + 1.0f) * 0.5f);

                    if (vv > 0.3f)
                    {
                        const auto A = (0.6f * v.decayAmount + 0.4f) * (vv - 0.3f) * 0.7f;
                        const auto z = 3.0f * vv + 2.0f;
                        g.setColour (at (rgb, 0.3f * A));
                        g.fillEllipse (circle (px, py, z));
                        g.setColour (at (rgb.interpolatedWith (juce::Colours::white, 0.5f), A));
                        g.fillEllipse (circle (px, py, 0.4f * z));
                    }
                }
            }

            // pulse runs from 0.2 to 1.0, so the glow radius G runs from 9.6 to 20.
            const auto pulse = std::sin (1.2f * t) * 0.4f + 0.6f;
            const auto G = 8.0f * pulse + 12.0f;
            g.setGradientFill (juce::ColourGradient (at (rgb, 0.5f * pulse), cx, cy, at (rgb, 0.0f), cx + G, cy + G, true));
            g.fillEllipse (circle (cx, cy, G));
            g.setColour (at (juce::Colours::white, 0.25f * pulse));
            g.fillEllipse (cx - 2.0f, cy - 2.0f, 4.0f, 4.0f);
        }

        // A grid of dots moved by crossing sine waves, grid lines where the wave product is
        // strong, and a few white flashes.
        void plate (const ReverbVisualizer& v, juce::Graphics& g, float W, float H, juce::Colour rgb)
        {
            const auto t = v.phase;
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x0e002222), W / 2.0f, 0.0f, juce::Colour (0x06001111), W / 2.0f, H, false));
            g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, W, H));

            // At decay 0.56 this gives C = 20 columns and N = 10 rows; the dot loop runs to C and
            // N inclusive, 21 x 11 = 231 dots.
            const auto C = (int) (8.0f * v.decayAmount) + 16, N = (int) (4.0f * v.decayAmount) + 8;
            const auto cw = W / (float) C, ch = H / (float) N;
            const auto a1 = 1.8f * t, a2 = 0.7f * 1.8f * t, a3 = 2.3f * t, a4 = 0.5f * 2.3f * t;
            const auto S = v.sizeScale;

            for (int i = 0; i <= C; ++i)
            {
                for (int j = 0; j <= N; ++j)
                {
                    const auto u = (float) i / (float) C * 3.14159f, w = (float) j / (float) N * 3.14159f;
                    const auto s1 = std::sin ((0.5f * S + 3.0f) * u + a1), s2 = std::sin ((0.3f * S + 2.0f) * w + a2);
                    const auto s3 = std::sin ((0.3f * S + 4.0f) * u + a3), c4 = std::cos ((0.4f * S + 3.0f) * w + a4);
                    const auto base = (s1 * s2 + v.driftAmount * s3 * c4) * 0.5f + 0.5f;
                    const auto m = base * base;
                    const auto px = (float) i * cw + v.decayAmount * 3.0f * s1 * s2;
                    const auto py = (float) j * ch + v.decayAmount * 2.0f * s3 * c4;
                    const auto d = 5.0f * m + 1.5f, e = 0.5f * m + 0.05f;

                    // Only dots with m above 0.3 get the larger faint halo; every dot gets the
                    // core.
                    if (m > 0.3f)
                    {
                        g.setColour (at (rgb, 0.12f * e));
                        g.fillEllipse (circle (px, py, 1.5f * d));
                    }

                    g.setColour (at (rgb.interpolatedWith (juce::Colours::white, 0.4f * m), e));
                    g.fillEllipse (circle (px, py, 0.5f * d));
                }
            }

            // The line loop stops one short of C and N, so each cell's top and left edges stay
            // inside the grid.
            for (int i = 0; i < C; ++i)
            {
                for (int j = 0; j < N; ++j)
                {
                    const auto u = (float) i / (float) C * 3.14159f, w = (float) j / (float) N * 3.14159f;
                    const auto strength = std::abs (std::sin ((0.5f * S + 3.0f) * u + a1) * std::sin ((0.3f * S + 2.0f) * w + a2));

                    if (strength > 0.4f)
                    {
                        g.setColour (at (rgb, 0.3f * (strength - 0.4f)));
                        g.drawLine ((float) i * cw, (float) j * ch, (float) (i + 1) * cw, (float) j * ch, 0.8f);
                        g.drawLine ((float) i * cw, (float) j * ch, (float) i * cw, (float) (j + 1) * ch, 0.8f);
                    }
                }
            }

            // h wraps near 2π so the flash positions, which take 0.1 h and 0.07 h, stay bounded as
            // the phase grows.
            const auto h = std::fmod (4.0f * t, 6.28f);

            // (int) (5 decay) + 3 flashes: five at decay 0.56.
            for (int n = 0; n < (int) (5.0f * v.decayAmount) + 3; ++n)
            {
                const auto gn = 0.618034f * (float) n;
                const auto x = std::fmod (7.31f * gn + 0.1f * h, 1.0f) * W;
                const auto y = std::fmod (3.77f * gn + 0.07f * h, 1.0f) * H;
                // Negative sines are clamped to zero and the rest cubed, so a flash shows only
                // near its peak; f must pass 0.1 to be drawn.
                const auto sine = juce::jmax (std::sin (2.1f * (float) n + h), 0.0f);
                const auto f = sine * sine * sine;

                if (f > 0.1f)
                {
                    const auto z = 8.0f * f + 3.0f;
                    g.setColour (at (juce::Colours::white, 0.5f * f));
                    g.fillEllipse (circle (x, y, 0.5f * z));
                    g.setColour (at (rgb, 0.2f * f));
                    g.fillEllipse (circle (x, y, z));
                }
            }
        }

        // Drifting grains, each a faint halo, a radial glow and a white core, joined by lines to
        // the grains within reach.
        void grain (const ReverbVisualizer& v, juce::Graphics& g, float W, float H, juce::Colour rgb)
        {
            const auto t = v.phase;
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x12110022), W / 2.0f, 0.0f, juce::Colour (0x08080011), W / 2.0f, H, false));
            g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, W, H));

            // modeKnobValue 162 gives m = 0.81 and (int) (24.3) + 30 = 54 grains.
            const auto m = v.modeKnobValue / 200.0f;
            std::vector<juce::Point<float>> centres;
            std::vector<float> brightness;

            for (int e = 0; e < (int) (30.0f * m) + 30; ++e)
            {
                const auto ge = 0.618034f * (float) e;
                const auto x = std::fmod (7.31f * ge + ((float) (e % 3) * 0.5f + 1.0f) * 0.02f * t, 1.0f) * W;
                const auto y = std::fmod (0.15f * std::sin (0.3f * t + 0.5f * (float) e) + 3.77f * ge, 1.0f) * H;
                const auto h = 0.5f * std::sin (2.0f * t + 1.3f * (float) e) + 0.5f;
                const auto s = 5.0f * h * m + 3.0f + 3.0f * v.decayAmount;
                const auto beta = 0.3f + 0.5f * h;

                g.setColour (at (rgb, 0.08f * beta));
                g.fillEllipse (circle (x, y, 2.0f * s));
                g.setGradientFill (juce::ColourGradient (at (rgb, 0.6f * beta), x, y, at (rgb, 0.0f), x + s, y + s, true));
                g.fillEllipse (circle (x, y, s));
                g.setColour (at (juce::Colours::white, 0.5f * beta));
                g.fillEllipse (circle (x, y, 0.15f * s));
                // Centres and brightness are kept so the second pass can link pairs.
                centres.push_back ({ x, y });
                brightness.push_back (beta);
            }

            // Every pair is tested, so 54 grains give 1431 pairs; drift 0.35 makes the reach 74.
            const auto reach = 40.0f * v.driftAmount + 60.0f;

            for (size_t i = 0; i < centres.size(); ++i)
            {
                for (size_t j = i + 1; j < centres.size(); ++j)
                {
                    const auto dx = centres[j].x - centres[i].x, dy = centres[j].y - centres[i].y;
                    const auto distance = std::sqrt (dx * dx + dy * dy);

                    if (distance < reach)
                    {
                        // The link's alpha is the pair's mean brightness times 0.15, falling
                        // linearly to zero at the reach.
                        g.setColour (at (rgb, (brightness[i] + brightness[j]) * (1.0f - distance / reach) * 0.15f * 0.5f));
                        g.drawLine ({ centres[i], centres[j] }, 1.0f);
                    }
                }
            }
        }

        void paint (const ReverbVisualizer& v, juce::Graphics& g)
        {
            const auto W = (float) v.getWidth(), H = (float) v.getHeight();
            const auto rgb = ReverbVisualizer::colourForMode (v.displayMode);

            // Modes other than 0, 1 and 2 return before the veil, so an unknown mode draws nothing
            // even when frozen.
            if (v.displayMode == 0)
                space (v, g, W, H, rgb);
            else if (v.displayMode == 1)
                plate (v, g, W, H, rgb);
            else if (v.displayMode == 2)
                grain (v, g, W, H, rgb);
            else
                return;

            if (v.frozen)
            {
                // c runs from 0 to 0.1 with the phase: the black veil's alpha breathes between 0.2
                // and 0.3, and the border's between 0.15 and 0.25.
                const auto c = (std::sin (1.5f * v.phase) * 0.5f + 0.5f) * 0.1f;
                g.setColour (at (juce::Colours::black, 0.2f + c));
                g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, W, H));
                g.setColour (at (rgb, c + 0.15f));
                g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, W, H), 1.5f);
            }
        }
    }

    struct Difference
    {
        int largest = 0;       // largest difference in any channel of any pixel
        int overFour = 0;      // pixels with a channel off by more than 4
        int overEight = 0;     // pixels with a channel off by more than 8
    };

    // Reads four bytes per pixel, which the ARGB images compared here have; a pixel counts by its
    // worst channel.
    Difference difference (const juce::Image& a, const juce::Image& b)
    {
        Difference d;
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < da.height; ++y)
        {
            for (int x = 0; x < da.width; ++x)
            {
                const auto* p = da.getPixelPointer (x, y);
                const auto* q = db.getPixelPointer (x, y);
                int largest = 0;

                for (int c = 0; c < 4; ++c)
                    largest = juce::jmax (largest, std::abs ((int) p[c] - (int) q[c]));

                d.largest = juce::jmax (d.largest, largest);
                d.overFour += largest > 4 ? 1 : 0;
                d.overEight += largest > 8 ? 1 : 0;
            }
        }

        return d;
    }

    // How near the visualiser's picture stays to the plain drawing. It fills a circle with the
    // same polygon as JUCE's renderer, but measures the polygon's and the other shapes' edges
    // geometrically, where JUCE's edge tables approximate them, so the edge pixels of the
    // brighter shapes differ by up to about 20 steps over the window's dark panel, a few in a
    // thousand of the pixels by more than 4 steps (up to about one in a hundred in the smallest
    // window on a display scaled by 1.5, where Grain's links crowd), and about one in a thousand
    // by more than 8.
    void expectNearTheDirectDrawing (const juce::Image& drawn, const juce::Image& reference, const juce::String& where)
    {
        const auto d = difference (drawn, reference);
        const auto pixels = drawn.getWidth() * drawn.getHeight();
        EXPECT_LE (d.largest, 24) << where;
        // For 476 x 256 = 121856 pixels, up to 1827 may be off by more than 4 and 182 by more than
        // 8.
        EXPECT_LE (d.overFour, pixels * 15 / 1000) << where;
        EXPECT_LE (d.overEight, pixels * 15 / 10000) << where;
    }

    // A light backdrop, over which the scenes' faint backgrounds show, and the window's dark one,
    // over which their shapes stand out most.
    const juce::Colour backdrops[] { juce::Colour (0xffc8b4a0), juce::Colour (0xff1a1a2a) };

    // The picture through a Graphics scaled as a host or a display scales the window, over the
    // given backdrop.
    template <typename Painter>
    juce::Image picture (const ReverbVisualizer& v, float scale, juce::Colour backdrop, Painter&& paint)
    {
        // The image size follows the scale: the 238 x 128 window at scale 2 gives a 476 x 256
        // image.
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) v.getWidth() * scale),
                           juce::roundToInt ((float) v.getHeight() * scale), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (backdrop);
        // The transform is added after the backdrop fill, so the backdrop covers the whole image
        // whatever the scale.
        g.addTransform (juce::AffineTransform::scale (scale));
        paint (g);
        return image;
    }

    void setState (ReverbVisualizer& v, int mode, float phase, bool frozen)
    {
        // Stopping the timer first keeps the phase fixed while the test reads pictures.
        v.stopTimer();
        v.setSize (476, 256);
        v.displayMode = mode;
        v.phase = phase;
        v.speed = 0.86f;
        v.sizeScale = 5.0f;
        v.decayAmount = 0.56f;
        v.driftAmount = 0.35f;
        v.modeKnobValue = 162.0f;
        v.frozen = frozen;
    }
}

TEST (ControlsVisualizer, SameStateGivesTheSamePicture)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        ReverbVisualizer a, b;
        setState (a, mode, 12.5f, false);
        setState (b, mode, 12.5f, false);
        // Fresh visualisers with equal inputs must give byte-identical pictures.
        EXPECT_TRUE (samePixels (render (a), render (b))) << "mode " << mode;

        // A later phase shows a different picture: the scene really animates.
        b.phase = 13.5f;
        EXPECT_FALSE (samePixels (render (a), render (b))) << "mode " << mode;
    }
}

// The visualiser's own drawing gives the straightforward drawing's picture, over a backdrop
// given to it as the editor gives it the window's background. One visualiser goes through all
// the states, in an order where the mode, the size, the scale and the backdrop each change
// alone, so its kept background must follow each of them.
TEST (ControlsVisualizer, DrawsWhatTheDirectDrawingDraws)
{
    struct Inputs { float decay, sizeScale, drift, knob; };
    const Inputs inputs[] = {
        { 0.56f, 2.0f, 0.5f, 162.56f },    // the parameters' defaults
        { 0.99f, 8.0f, 1.0f, 200.0f },     // the busiest settings
        { 0.0f, 5.0f, 0.0f, 20.0f },
    };

    // The full and the default window scale, a host doubling the default window, the smallest
    // window on a display scaled by 1.5, and the full scale again before the next mode.
    struct Screen { int width, height; float scale; };
    // 3 inputs x 2 freeze states x 3 phases x 3 modes x 5 screens x 2 backdrops makes 540
    // comparisons on the one visualiser.
    const Screen screens[] = { { 476, 256, 1.0f }, { 238, 128, 1.0f }, { 238, 128, 2.0f }, { 119, 64, 1.5f }, { 476, 256, 1.0f } };

    ReverbVisualizer v;
    v.stopTimer();

    for (const auto& in : inputs)
    {
        for (const auto frozen : { false, true })
        {
            for (const auto phase : { 0.0f, 61.9f, 99.7f })
            {
                for (int mode = 0; mode < 3; ++mode)
                {
                    for (const auto& screen : screens)
                    {
                        v.setSize (screen.width, screen.height);
                        v.displayMode = mode;
                        v.phase = phase;
                        v.decayAmount = in.decay;
                        // speed is tied to decay so the timer-step rule stays consistent with the
                        // phase test below; the timer is stopped, so it does not move the phase
                        // here.
                        v.speed = in.decay + 0.3f;
                        v.sizeScale = in.sizeScale;
                        v.driftAmount = in.drift;
                        v.modeKnobValue = in.knob;
                        v.frozen = frozen;

                        for (const auto backdrop : backdrops)
                        {
                            // The backdrop is captured by value; giving one must make the
                            // visualiser opaque before its picture is compared.
                            v.setBackdrop ([backdrop] (juce::Graphics& g) { g.fillAll (backdrop); });
                            ASSERT_TRUE (v.isOpaque());

                            // The same `picture` setup wraps both drawings, so only the painting
                            // differs between the two images.
                            expectNearTheDirectDrawing (picture (v, screen.scale, backdrop, [&] (juce::Graphics& g) { v.paint (g); }),
                                                        picture (v, screen.scale, backdrop, [&] (juce::Graphics& g) { Reference::paint (v, g); }),
                                                        juce::String ("mode ") + juce::String (mode) + ", " + juce::String (screen.width) + " x "
                                                            + juce::String (screen.height) + " at scale " + juce::String (screen.scale)
                                                            + ", decay " + juce::String (in.decay) + ", phase " + juce::String (phase)
                                                            + (frozen ? ", frozen" : "") + ", backdrop " + backdrop.toDisplayString (false));
                        }
                    }
                }
            }
        }
    }
}

// Without a backdrop the visualiser is transparent, as at construction, and puts its frame over
// whatever lies under it: the picture JUCE gives of a component whose drawing it keeps in an
// image.
TEST (ControlsVisualizer, WithoutABackdropItDrawsWhatJuceWouldKeepOfTheDirectDrawing)
{
    struct Screen { int width, height; float scale; };
    const Screen screens[] = { { 476, 256, 1.0f }, { 238, 128, 2.0f }, { 119, 64, 1.5f } };

    ReverbVisualizer v;
    v.stopTimer();
    // A new visualiser with no backdrop must not claim to be opaque.
    EXPECT_FALSE (v.isOpaque());

    for (int mode = 0; mode < 3; ++mode)
    {
        for (const auto& screen : screens)
        {
            v.setSize (screen.width, screen.height);
            v.displayMode = mode;
            v.phase = 37.3f;
            v.decayAmount = 0.8f;
            // Only the plate mode is frozen here, so the veil is compared over that scene alone.
            v.frozen = mode == 1;

            const auto kept = [&] (juce::Graphics& g)
            {
                // Rounded up so no edge pixel is lost: 119 x 64 at 1.5 gives a 179 x 96 image.
                juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) v.getWidth() * screen.scale),
                                   (int) std::ceil ((float) v.getHeight() * screen.scale), true, juce::SoftwareImageType());
                {
                    juce::Graphics direct (image);
                    direct.addTransform (juce::AffineTransform::scale (screen.scale));
                    Reference::paint (v, direct);
                }

                // The reference is drawn at device scale and then scaled back by 1 / scale, so its
                // pixels land one for one on the scaled target, as a kept image would.
                g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / screen.scale));
            };

            for (const auto backdrop : backdrops)
                expectNearTheDirectDrawing (picture (v, screen.scale, backdrop, [&] (juce::Graphics& g) { v.paint (g); }),
                                            picture (v, screen.scale, backdrop, kept),
                                            juce::String ("mode ") + juce::String (mode) + ", width " + juce::String (screen.width)
                                                + ", backdrop " + backdrop.toDisplayString (false));
        }
    }

    // A backdrop given and taken away again.
    v.setBackdrop ([] (juce::Graphics& g) { g.fillAll (juce::Colours::red); });
    EXPECT_TRUE (v.isOpaque());
    // With the red backdrop, a corner pixel is fully opaque.
    EXPECT_EQ (render (v).getPixelAt (2, 2).getAlpha(), 255);
    v.setBackdrop (nullptr);
    EXPECT_FALSE (v.isOpaque());
    // Once the backdrop is removed, the corner becomes mostly transparent again.
    EXPECT_LT (render (v).getPixelAt (2, 2).getAlpha(), 128);
}

// The shapes are clipped to the frame's pixels: drawn into a small part of a larger image, each
// of them straddling the part's edges and corners at several scales, they leave every pixel
// outside that part as it was. (The frame is reached through its rows: a shape running past a
// row's end would land on the next row, inside the image's memory, where only this shows it.)
TEST (ControlsVisualizer, CanvasShapesStayWithinTheImage)
{
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        for (const auto scale : { 1.0f, 1.5f, 2.0f })
        {
            const juce::Colour around (0xff102030);
            juce::Image whole (format, 40, 36, false, juce::SoftwareImageType());
            whole.clear (whole.getBounds(), around);
            const juce::Rectangle<int> part (13, 11, 9, 7);
            // The clipped image refers to the 9 x 7 part of whole, so any write past the part's
            // rows shows up in whole.
            auto inside = whole.getClippedImage (part);
            inside.clear (inside.getBounds(), juce::Colours::black);

            {
                ReverbVisualizer::Canvas canvas (inside, scale);
                // The canvas works in unscaled units, so at scale 1.5 the part is 6 x about 4.67
                // of them.
                const auto w = (float) part.getWidth() / scale, h = (float) part.getHeight() / scale;
                const juce::Colour colour (0xc0ffc060);
                const juce::Point<float> places[] { { 0.0f, 0.0f }, { w, 0.0f }, { 0.0f, h }, { w, h },
                                                    { w * 0.5f, 0.0f }, { w * 0.5f, h }, { 0.0f, h * 0.5f }, { w, h * 0.5f } };

                for (const auto p : places)
                {
                    // Radii from under a pixel up to 30, far beyond the 9 x 7 part, push each
                    // shape across the edges.
                    for (const auto radius : { 0.7f, 1.6f, 3.0f, 30.0f })
                    {
                        canvas.fillCircle (p, radius, colour);
                        canvas.fillCircle (p, radius, juce::ColourGradient (colour, p.x, p.y, colour.withAlpha (0.0f),
                                                                            p.x + radius, p.y + radius, true));
                        canvas.drawEllipse ({ p.x - radius * 2.0f, p.y - radius, radius * 4.0f, radius * 2.0f },
                                            { 3.0f, colour }, { 1.2f, colour });
                    }

                    for (const auto to : { juce::Point<float> (p.x + 20.0f, p.y + 3.0f), juce::Point<float> (p.x - 3.0f, p.y + 20.0f),
                                           juce::Point<float> (p.x - 20.0f, p.y - 20.0f), juce::Point<float> (p.x + 20.0f, p.y) })
                        canvas.drawLine ({ p, to }, 1.0f, colour);

                    canvas.fillRect ({ p.x - 2.5f, p.y - 1.5f, 5.0f, 3.0f }, colour);
                }
            }

            for (int y = 0; y < whole.getHeight(); ++y)
            {
                for (int x = 0; x < whole.getWidth(); ++x)
                {
                    if (! part.contains (x, y))
                    {
                        // ASSERT stops at the first stray pixel rather than reporting each of
                        // them.
                        ASSERT_EQ (whole.getPixelAt (x, y), around) << x << ", " << y << " at scale " << scale;
                    }
                }
            }

            // The middle must have been drawn on, so the shapes were not skipped entirely.
            EXPECT_NE (whole.getPixelAt (part.getCentreX(), part.getCentreY()), juce::Colours::black);
        }
    }
}

// Pictures too small for any window draw onto their own pixels only, over a backdrop or not,
// frozen or not: painted into the middle of a larger image, with no clip of the window's to
// help, they leave every pixel outside their bounds as it was (and the sanitizers watch the
// memory of the frames they draw into).
TEST (ControlsVisualizer, TinyPicturesDrawWithinTheirBounds)
{
    const juce::Colour around (0xff102030);
    const juce::Point<int> origin (5, 4);

    for (const auto withBackdrop : { false, true })
    {
        for (int mode = 0; mode < 3; ++mode)
        {
            for (const auto frozen : { false, true })
            {
                ReverbVisualizer v;
                setState (v, mode, 41.0f, frozen);

                if (withBackdrop)
                    v.setBackdrop ([] (juce::Graphics& g) { g.fillAll (backdrops[0]); });

                // Sizes include a zero width; at scale 0.5, a 1 x 1 picture still gets ceil (0.5)
                // = 1 pixel of bounds.
                for (const auto size : { juce::Point<int> (1, 1), juce::Point<int> (3, 2), juce::Point<int> (5, 1), juce::Point<int> (1, 7),
                                         juce::Point<int> (9, 5), juce::Point<int> (0, 4) })
                {
                    for (const auto scale : { 1.0f, 1.5f, 2.0f, 0.5f })
                    {
                        v.setSize (size.x, size.y);
                        juce::Image image (juce::Image::ARGB, 30, 30, false, juce::SoftwareImageType());
                        image.clear (image.getBounds(), around);

                        {
                            juce::Graphics g (image);
                            // Painting away from the image's corner leaves room on every side for
                            // stray pixels to show.
                            g.setOrigin (origin);
                            g.addTransform (juce::AffineTransform::scale (scale));
                            v.paint (g);
                        }

                        // The bounds are rounded up like the device pixels a fractional edge
                        // touches: (3, 2) at 1.5 covers 5 x 3 pixels from (5, 4).
                        const juce::Rectangle<int> bounds (origin.x, origin.y, (int) std::ceil ((float) size.x * scale),
                                                           (int) std::ceil ((float) size.y * scale));
                        const auto where = juce::String ("mode ") + juce::String (mode) + (frozen ? ", frozen" : "")
                                            + (withBackdrop ? ", over a backdrop" : "") + ", " + size.toString()
                                            + " at scale " + juce::String (scale);

                        for (int y = 0; y < image.getHeight(); ++y)
                            for (int x = 0; x < image.getWidth(); ++x)
                                if (! bounds.contains (x, y))
                                {
                                    ASSERT_EQ (image.getPixelAt (x, y), around) << x << ", " << y << ": " << where;
                                }

                        // The picture itself is there: the backdrop shows through it.
                        if (withBackdrop && ! bounds.isEmpty())
                        {
                            // With a zero width, the bounds are empty and nothing is expected to
                            // be drawn.
                            EXPECT_NE (image.getPixelAt (origin.x, origin.y), around) << where;
                        }
                    }
                }
            }
        }
    }
}

TEST (ControlsVisualizer, PhaseAdvancesWithSpeedSlowsWhenFrozenAndWraps)
{
    ReverbVisualizer v;
    v.stopTimer();

    // Both expected steps fit (speed + 0.5) / 60: 0.3 gives 0.8 / 60, 0.7 gives 1.2 / 60 = 0.02.
    v.speed = 0.3f;   // "decay" 0: 0.8 / 60 per tick
    v.timerCallback();
    EXPECT_NEAR (v.phase, 0.8f / 60.0f, 1.0e-6f);

    v.phase = 0.0f;
    v.frozen = true;
    v.timerCallback();
    // Frozen, the step shrinks to a twentieth.
    EXPECT_NEAR (v.phase, 0.8f / 60.0f * 0.05f, 1.0e-7f);

    v.frozen = false;
    v.speed = 0.7f;   // a step of 0.02
    v.phase = 99.99f;
    v.timerCallback();
    // 99.99 + 0.02 = 100.01 wraps to 0.01, so the phase stays below 100.
    EXPECT_NEAR (v.phase, 0.01f, 1.0e-4f);
}

TEST (ControlsVisualizer, UnknownModeAndEmptySizeDrawNothing)
{
    ReverbVisualizer v;
    // Mode 3 is outside the three scenes; frozen is set too, to show that even the veil is
    // skipped.
    setState (v, 3, 5.0f, true);
    const auto image = render (v);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    // Sampling every fifth pixel is enough to find any drawn shape, since the whole image must
    // stay transparent.
    for (int y = 0; y < pixels.height; y += 5)
        for (int x = 0; x < pixels.width; x += 5)
            ASSERT_EQ (pixels.getPixelColour (x, y).getAlpha(), 0);

    for (int mode = 0; mode < 3; ++mode)
    {
        ReverbVisualizer empty;
        setState (empty, mode, 5.0f, true);
        // Zero size: the test passes only if painting runs without failing; nothing is checked
        // afterwards.
        empty.setSize (0, 0);
        juce::Image target (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (target);
        empty.paint (g);
    }
}

TEST (ControlsVisualizer, FrozenVeilCoversEveryScene)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        ReverbVisualizer open, frozen;
        setState (open, mode, 40.0f, false);
        setState (frozen, mode, 40.0f, true);
        const auto a = render (open), b = render (frozen);

        // The veil darkens the middle of the picture.
        const auto centre = a.getPixelAt (238, 60), veiled = b.getPixelAt (238, 60);
        // Over a transparent image, the veil's black adds alpha, so the veiled pixel must be more
        // opaque than the open one.
        EXPECT_GT (veiled.getAlpha(), centre.getAlpha()) << "mode " << mode;
    }
}

TEST (ControlsVisualizer, ArtefactEveryScene)
{
    const char* names[] = { "space", "plate", "grain" };

    for (int mode = 0; mode < 3; ++mode)
    {
        for (bool frozen : { false, true })
        {
            ReverbVisualizer v;
            setState (v, mode, 23.0f, frozen);
            // A darker backdrop than the window's own panel shows the scenes' faint backgrounds in
            // the artefacts.
            snapshot (v, juce::String ("visualiser-") + names[mode] + (frozen ? "-frozen" : ""), juce::Colour (0xff05050a));
        }
    }
}
