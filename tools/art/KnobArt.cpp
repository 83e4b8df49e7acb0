/*
 * Draws the knob film strip by splitting each frame into parts that stay still and parts that turn
 * with the value. The constructor paints the still parts once into two layers. drawFrame then
 * stacks the under layer, the value arc and the grip grooves, the over layer, and finally the
 * pointer. drawFrame reads both layers, so they must exist before any frame is drawn; the
 * constructor guarantees this. drawStrip renders every frame into one tall image, spreading the
 * frames over worker threads.
 */
#include "tools/art/KnobArt.h"
#include "tools/art/ArtPalette.h"
#include "tools/art/ArtShapes.h"

#include <thread>
#include <vector>

namespace
{
    // The value ring lies outside the skirt and the cap lies inside it. The grip grooves fill the
    // band between them, from radius 150 to 174.
    constexpr float ringRadius  = 220.0f;
    constexpr float skirtRadius = 178.0f;
    constexpr float faceRadius  = 146.0f;
    constexpr int   gripGrooves = 60;

    juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
    {
        return centre.getPointOnCircumference (radius, angle);
    }

    juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
    {
        return juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    }
}

// centre is set in the initialiser list because both layer functions read it.
KnobArt::KnobArt()
    : centre (frameWidth * 0.5f, frameHeight * 0.5f)
{
    drawUnderLayer();
    drawOverLayer();
}

void KnobArt::drawUnderLayer()
{
    // The image is new and cleared (last argument true), so calling the function again replaces
    // the layer instead of drawing over it.
    underLayer = juce::Image (juce::Image::ARGB, frameWidth, frameHeight, true);
    juce::Graphics g (underLayer);

    // The groove the value arc runs in.
    juce::Path track;
    track.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, startAngle, endAngle, true);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    // The 16-pixel light stroke, 1.5 pixels lower, peeks out under the 14-pixel dark one and gives
    // the groove a lit lower lip.
    g.strokePath (track, juce::PathStrokeType (16.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (0.0f, 1.5f));
    g.setColour (ArtPalette::recessDeep);
    g.strokePath (track, juce::PathStrokeType (14.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Shadow of the knob on the panel.
    juce::Path body;
    body.addEllipse (circle (centre, skirtRadius));
    // The shadow is drawn before the skirt fill, which then covers the part of it under the knob.
    ArtShapes::shadowFor (g, body, 28, 14.0f, 0.85f);

    // Skirt: brushed dark metal, lit from above.
    g.setGradientFill (juce::ColourGradient::vertical (ArtPalette::metalTop, centre.y - skirtRadius,
                                                      ArtPalette::metalBottom, centre.y + skirtRadius));
    g.fillPath (body);

    g.setColour (ArtPalette::edgeDark);
    g.strokePath (body, juce::PathStrokeType (2.0f));
}

void KnobArt::drawOverLayer()
{
    overLayer = juce::Image (juce::Image::ARGB, frameWidth, frameHeight, true);
    juce::Graphics g (overLayer);

    // Light catching the upper rim of the skirt.
    juce::Path rim;
    // Angles run clockwise from 12 o'clock, so plus or minus 0.45 pi (81 degrees each side) keeps
    // the highlight on the upper rim.
    rim.addCentredArc (centre.x, centre.y, skirtRadius - 2.0f, skirtRadius - 2.0f, 0.0f,
                       -0.45f * juce::MathConstants<float>::pi, 0.45f * juce::MathConstants<float>::pi, true);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.strokePath (rim, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The step between skirt and cap casts a thin shadow.
    juce::Path face;
    face.addEllipse (circle (centre, faceRadius));
    ArtShapes::shadowFor (g, face, 10, 5.0f, 0.7f);

    // Cap: a shallow dome, lighter towards the light.
    g.setGradientFill (juce::ColourGradient::vertical (ArtPalette::faceTop, centre.y - faceRadius,
                                                      ArtPalette::faceBottom, centre.y + faceRadius));
    g.fillPath (face);

    // A radial sheen centred 40 pixels left of and 75 above the centre, fading out 150 pixels
    // away: an off-centre highlight on the upper left of the cap.
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.10f), centre.x - 40.0f, centre.y - 75.0f,
                                juce::Colours::white.withAlpha (0.0f), centre.x - 40.0f + 150.0f, centre.y - 75.0f, true);
    g.setGradientFill (sheen);
    g.fillPath (face);

    // Fine concentric turning marks on the cap.
    for (float r = 24.0f; r < faceRadius - 8.0f; r += 9.0f)
    {
        // Rings start at radius 24 and step by 9 while under 138: 24, 33, … 132, thirteen rings at
        // 1.8 % white.
        g.setColour (juce::Colours::white.withAlpha (0.018f));
        g.drawEllipse (circle (centre, r), 1.0f);
    }

    juce::Path capRim;
    capRim.addCentredArc (centre.x, centre.y, faceRadius - 1.0f, faceRadius - 1.0f, 0.0f,
                          -0.5f * juce::MathConstants<float>::pi, 0.5f * juce::MathConstants<float>::pi, true);
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.strokePath (capRim, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    juce::Path capUnder;
    // This arc spans 0.6 pi to 1.4 pi about 6 o'clock, the shaded counterpart of the lit upper
    // half drawn above.
    capUnder.addCentredArc (centre.x, centre.y, faceRadius - 1.0f, faceRadius - 1.0f, 0.0f,
                            0.6f * juce::MathConstants<float>::pi, 1.4f * juce::MathConstants<float>::pi, true);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (capUnder, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void KnobArt::drawFrame (juce::Graphics& g, int index) const
{
    // Frames step evenly over the travel. Frame 0 sits at startAngle and frame 119 at endAngle.
    // Frame 60 has proportion 60/119 ≈ 0.504, just past 12 o'clock.
    const auto proportion = (float) index / (float) (numFrames - 1);
    const auto angle = startAngle + proportion * (endAngle - startAngle);

    g.drawImageAt (underLayer, 0, 0);

    // Value arc: a wide soft glow, the coloured band and a bright core.
    if (index > 0)
    {
        // The arc is stroked three times, from wide and faint to narrow and bright, in the same
        // rounded style.
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, startAngle, angle, true);
        const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
        const juce::PathStrokeType::EndCapStyle cap = juce::PathStrokeType::rounded;

        g.setColour (ArtPalette::accent.withAlpha (0.16f));
        g.strokePath (arc, juce::PathStrokeType (30.0f, joint, cap));
        g.setColour (ArtPalette::accent);
        g.strokePath (arc, juce::PathStrokeType (11.0f, joint, cap));
        g.setColour (ArtPalette::accentBright);
        g.strokePath (arc, juce::PathStrokeType (3.5f, joint, cap));
    }
    else
    {
        // Frame 0 would have a zero-length arc, so it marks the start of the travel with a faint
        // dot instead.
        const auto dot = onCircle (centre, ringRadius, startAngle);
        g.setColour (ArtPalette::accent.withAlpha (0.5f));
        g.fillEllipse (circle (dot, 4.0f));
    }

    // Grip grooves around the skirt turn with the knob.
    for (int i = 0; i < gripGrooves; ++i)
    {
        // The 60 grooves sit 6 degrees apart, and each is offset by the frame's angle so the grip
        // turns with the value.
        const auto a = angle + (float) i * juce::MathConstants<float>::twoPi / (float) gripGrooves;
        const juce::Line<float> groove (onCircle (centre, faceRadius + 4.0f, a), onCircle (centre, skirtRadius - 4.0f, a));

        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawLine (groove, 3.0f);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.drawLine ({ groove.getStart().translated (0.0f, 2.0f), groove.getEnd().translated (0.0f, 2.0f) }, 1.0f);
    }

    // The over layer comes after the grooves, so the cap and its shadow cover their inner ends. It
    // comes before the pointer, so the pointer lies on the cap.
    g.drawImageAt (overLayer, 0, 0);

    // Pointer: a white line on the cap with a notch running on into the skirt.
    const juce::Line<float> pointerLine (onCircle (centre, 62.0f, angle), onCircle (centre, faceRadius - 14.0f, angle));
    // A wide, faint accent line behind the white stroke acts as the pointer's glow.
    g.setColour (ArtPalette::accent.withAlpha (0.30f));
    g.drawLine (pointerLine, 26.0f);
    juce::Path pointerPath;
    pointerPath.startNewSubPath (pointerLine.getStart());
    pointerPath.lineTo (pointerLine.getEnd());
    g.setColour (ArtPalette::pointer);
    g.strokePath (pointerPath, juce::PathStrokeType (12.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The notch runs from radius 152 to 175, across the skirt outside the cap.
    const juce::Line<float> notch (onCircle (centre, faceRadius + 6.0f, angle), onCircle (centre, skirtRadius - 3.0f, angle));
    g.setColour (ArtPalette::pointer.withAlpha (0.75f));
    g.drawLine (notch, 5.0f);
}

juce::Image KnobArt::drawStrip (int threads) const
{
    // The strip is 482 × 120 = 57,840 rows tall.
    juce::Image strip (juce::Image::ARGB, frameWidth, frameHeight * numFrames, true);
    // The strip's pixels are opened once for writing and shared by every worker. Nothing else
    // touches the strip until the workers have joined.
    const juce::Image::BitmapData stripPixels (strip, juce::Image::BitmapData::writeOnly);

    // Each worker draws its own frames into a private image and copies the rows into the strip;
    // the workers write to disjoint rows only.
    auto work = [&] (int first)
    {
        juce::Image frame (juce::Image::ARGB, frameWidth, frameHeight, true);

        // Frames are dealt round-robin. With 4 threads, worker 1 draws frames 1, 5, 9 and so on,
        // so each frame is drawn by exactly one worker.
        for (int index = first; index < numFrames; index += threads)
        {
            // The frame image is reused, so it is cleared before each frame. The Graphics is
            // scoped so its drawing finishes before the pixels are read.
            frame.clear (frame.getBounds());
            {
                juce::Graphics g (frame);
                drawFrame (g, index);
            }

            const juce::Image::BitmapData framePixels (frame, juce::Image::BitmapData::readOnly);

            // The copy goes row by row because the strip and the frame each have their own line
            // stride. Each row is frameWidth times the pixel stride in bytes.
            for (int y = 0; y < frameHeight; ++y)
                std::memcpy (stripPixels.getLinePointer (index * frameHeight + y),
                             framePixels.getLinePointer (y),
                             (size_t) (frameWidth * framePixels.pixelStride));
        }
    };

    // work captures threads by reference, so it sees this clamped value; the clamp must stay
    // before the first call. Zero or a negative count gives a single thread, and no more than 120
    // threads are ever used.
    threads = juce::jlimit (1, numFrames, threads);
    std::vector<std::thread> workers;

    for (int t = 1; t < threads; ++t)
        workers.emplace_back (work, t);

    // The calling thread draws its own share (frames 0, threads, 2 × threads, …) instead of
    // waiting idle.
    work (0);

    // Joining before returning keeps the shared BitmapData and the lambda's captures alive while
    // the workers still use them.
    for (auto& w : workers)
        w.join();

    return strip;
}
