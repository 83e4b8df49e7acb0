#pragma once

#include "controls/ReverbVisualizer.h"

// Draws the visualiser's shapes straight into the pixels of an RGB or ARGB image, anti-aliased,
// for a fraction of the work of JUCE's general path renderer: discs (plain or with a radial
// gradient), elliptical outlines, straight lines and rectangles, the only shapes the scenes use.
//
// Each shape visits only the pixels near it, row by row, and works out from its geometry how
// much of each pixel it covers:
// - a disc is the polygon JUCE's renderer fills for a circle (its path flattened the way JUCE
//   flattens it), cut into eight strips per pixel row; in each strip it covers the chord through
//   the strip's middle, whose overlap with each pixel is exact;
// - an outline or a line covers a pixel by the pixel's distance from its middle: a pixel at
//   distance s inside a straight edge counts as covered by 0.5 + s (within 0 .. 1), the exact
//   area for an edge along the pixel's sides and within 0.043 of it for any other direction;
// - a rectangle covers each pixel by the product of the pixel's overlaps with its two extents.
//
// The colour goes onto a pixel as JUCE's renderer puts it: premultiplied, scaled by the coverage
// in 256ths with PixelARGB's or PixelRGB's blend, a fully covered pixel taking it whole. The
// shapes are given in the visualiser's own units; the image's pixels are `scale` times smaller
// (the screen's pixels under the window).
class ReverbVisualizer::Canvas
{
public:
    Canvas (juce::Image& target, float scale);

    void fillCircle (juce::Point<float> centre, float radius, juce::Colour colour);

    // The circle filled with a radial gradient (its first colour at point1, its last at the
    // distance of point2 from point1 and beyond), in the colours JUCE's renderer gives it.
    void fillCircle (juce::Point<float> centre, float radius, const juce::ColourGradient& gradient);

    // The outline of an ellipse drawn twice, `first` then `second` over it, each of the width
    // given, centred on the ellipse (as a stroked path). Done in one pass: the two share their
    // pixels' geometry.
    struct Outline
    {
        float thickness;
        juce::Colour colour;
    };

    void drawEllipse (juce::Rectangle<float> area, Outline first, Outline second);

    // The straight line, of the given width centred on it, without caps (as JUCE draws a line).
    void drawLine (juce::Line<float> line, float thickness, juce::Colour colour);

    void fillRect (juce::Rectangle<float> area, juce::Colour colour);

private:
    // Calls draw with the image's rows, as pointers to its kind of pixel.
    template <typename Function>
    void withRows (Function&& draw);

    juce::Image::BitmapData pixels;
    const float scale;
    const int width, height;
    juce::PixelARGB gradientColours[256];

    JUCE_DECLARE_NON_COPYABLE (Canvas)
};
