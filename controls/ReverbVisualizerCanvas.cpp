#include "controls/ReverbVisualizerCanvas.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The part of a pixel lying on the inner side of a straight edge that passes at signed
    // distance s from the pixel's centre (s > 0: the centre is inside): 0.5 + s, within 0 .. 1.
    // This is the exact area for an edge along the pixel's sides, and differs from the exact area
    // by at most 0.043 for an edge in any other direction (the most at 45 degrees, where the
    // area grows quadratically over the pixel's corners, within 0.71 of its centre).
    forcedinline float areaInside (float s) noexcept
    {
        return std::min (1.0f, std::max (0.0f, 0.5f + s));
    }

    // The part of a pixel within the band of half-width `half` around a straight line that runs
    // at signed distance d from the pixel's centre.
    forcedinline float areaInBand (float d, float half) noexcept
    {
        return areaInside (half - d) - areaInside (-half - d);
    }

    // The part of the pixel starting at pixelStart (along a row or a column) that the span
    // from .. to overlaps.
    forcedinline float overlapOfPixel (int pixelStart, float from, float to) noexcept
    {
        return std::max (0.0f, std::min ((float) pixelStart + 1.0f, to) - std::max ((float) pixelStart, from));
    }

    // How far from the middle of a line or outline of half-width `half` a pixel still changes
    // when blended with this alpha: a pixel at distance d is covered by at most half + 0.5 - d,
    // and a blend whose level times the alpha is below 256 leaves the pixel as it was (every
    // component it adds rounds down to 0), so pixels covered by less than 1 / alpha stay as they
    // were. (Of the faint lines and outlines this is for, a pixel in some ten thousand lies right
    // at that limit, where the rounding of its distance decides, and may differ by a step.)
    // Nothing changes for alpha 0.
    forcedinline float reachOfChange (float half, juce::uint8 alpha) noexcept
    {
        return alpha == 0 ? 0.0f : half + 0.5f - 1.0f / (float) alpha;
    }

    // The covered part of a pixel in 256ths, as JUCE's renderer counts it, for PixelARGB's and
    // PixelRGB's blend with an extra alpha: a fully covered pixel (255 or more) takes the colour
    // at full strength, as the plain blend does, which is the blend with an extra alpha of 256;
    // with 0 the pixel stays as it was.
    forcedinline juce::uint32 levelOf (float area) noexcept
    {
        const auto level = (int) (area * 256.0f);
        return (juce::uint32) (level >= 255 ? 256 : level);
    }

    // The pixel rows of the image, of the image's pixel type. (The image's address and line
    // stride are held here by value: a pixel written through a byte pointer might otherwise be
    // taken to change them, and they would be read again after every pixel.)
    template <typename Pixel>
    struct Rows
    {
        Pixel* operator[] (int y) const noexcept
        {
            return reinterpret_cast<Pixel*> (data + y * lineStride);
        }

        juce::uint8* data;
        int lineStride;
    };

    // The integer range first .. last - 1 of the pixels whose centres lie within from .. to,
    // limited to 0 .. size.
    struct PixelRange
    {
        PixelRange (float from, float to, int size) noexcept
            : first (std::clamp (ceiling (from - 0.5f, size), 0, size)),
              last (std::clamp (floor (to - 0.5f, size) + 1, first, size))
        {
        }

        // Rounded up or down, for values limited to -1 .. size + 1 first (which also turns NaN
        // into -1).
        static int ceiling (float value, int size) noexcept
        {
            const auto v = std::min ((float) size + 1.0f, std::max (-1.0f, value));
            const auto i = (int) v;
            return (float) i < v ? i + 1 : i;
        }

        static int floor (float value, int size) noexcept
        {
            const auto v = std::min ((float) size + 1.0f, std::max (-1.0f, value));
            const auto i = (int) v;
            return (float) i > v ? i - 1 : i;
        }

        int first, last;
    };

    //==============================================================================
    // The outline of a circle as JUCE's renderer fills it: the path's four cubic quarters (their
    // control points at 0.55 of the radius along the tangents), each flattened into straight
    // edges the way JUCE's path iterator does it. A quarter is split in half while either of its
    // two control points lies more than 0.6 pixels (the iterator's tolerance) from the
    // quarter-points of its control polygon; each piece then gives edges to those quarter-points
    // and on to its end. A small circle thus becomes a twelve-sided polygon reaching a little
    // beyond the circle between its four tips, which shows in the shades of its edge pixels.
    //
    // The quarters are mirror images of each other, so one of them, from the top round to the
    // right, gives the polygon's width at every height.
    class DiscOutline
    {
    public:
        explicit DiscOutline (float radius)
        {
            const auto c = 0.55f * radius;
            vertices[0] = { 0.0f, -radius };
            split (vertices[0], { c, -radius }, { radius, -c }, { radius, 0.0f }, 0);

            for (int i = 0; i + 1 < numVertices; ++i)
            {
                const auto rise = vertices[i + 1].y - vertices[i].y;
                slopes[i] = rise > 0.0f ? (vertices[i + 1].x - vertices[i].x) / rise : 0.0f;
            }
        }

        // Half the polygon's width at height y from its centre (0 above and below it). Asked
        // for heights in turn, it walks from the edge it found last to the one spanning the new
        // height, which is mostly the same or the next.
        float halfWidthAt (float y) noexcept
        {
            y = -std::abs (y);

            if (! (y > vertices[0].y))
                return 0.0f;

            while (vertices[edge + 1].y < y)
                ++edge;

            while (vertices[edge].y >= y)
                --edge;

            return vertices[edge].x + (y - vertices[edge].y) * slopes[edge];
        }

    private:
        void split (juce::Point<float> p1, juce::Point<float> p2, juce::Point<float> p3, juce::Point<float> p4, int depth)
        {
            const auto m1 = (p1 + p2) * 0.5f, m2 = (p3 + p2) * 0.5f, m3 = (p3 + p4) * 0.5f;
            const auto m4 = (m1 + m2) * 0.5f, m5 = (m3 + m2) * 0.5f;
            const auto e1 = m4 - p2, e2 = m5 - p3;

            if ((e1.x * e1.x + e1.y * e1.y > 0.36f || e2.x * e2.x + e2.y * e2.y > 0.36f) && depth < maxDepth)
            {
                const auto middle = (m4 + m5) * 0.5f;
                split (p1, m1, m4, middle, depth + 1);
                split (middle, m5, m3, p4, depth + 1);
                return;
            }

            for (const auto p : { m4, m5, p4 })
                vertices[numVertices++] = p;
        }

        // Four halvings serve every circle up to some 90 pixels across; a larger one keeps its
        // last edges a little longer than JUCE's.
        static constexpr int maxDepth = 4;

        juce::Point<float> vertices[(3 << maxDepth) + 1];
        float slopes[3 << maxDepth];   // run over rise of each edge
        int numVertices = 1, edge = 0;
    };

    //==============================================================================
    // The pixels of a row covered by a shape that is cut into `strips` thin strips across the
    // row, the shape covering the span from[k] .. to[k] of strip k: each pixel takes the mean
    // of its overlaps with the spans, which is exact along the row.
    template <typename Pixel, typename ColourOfPixel>
    void blendStrips (Pixel* row, int y, int width, const float* from, const float* to, int strips, ColourOfPixel& colourOf)
    {
        // The pixels between `lowest` and `highest` are touched; those between `innerFrom` and
        // `innerTo` are covered in every strip.
        auto lowest = (float) width + 1.0f, highest = -1.0f;
        auto innerFrom = -1.0f, innerTo = (float) width + 1.0f;

        for (int k = 0; k < strips; ++k)
        {
            lowest = std::min (lowest, from[k]);
            highest = std::max (highest, to[k]);
            innerFrom = std::max (innerFrom, from[k]);
            innerTo = std::min (innerTo, to[k]);
        }

        const auto first = juce::jlimit (0, width, (int) std::floor (std::max (-1.0f, lowest)));
        const auto last = juce::jlimit (first, width, (int) std::ceil (std::min ((float) width + 1.0f, highest)));
        const auto fullFirst = juce::jlimit (first, last, (int) std::ceil (std::max (-1.0f, innerFrom)));
        const auto fullLast = juce::jlimit (fullFirst, last, (int) std::floor (std::min ((float) width + 1.0f, innerTo)));

        const auto edgePixel = [&] (int x)
        {
            auto area = 0.0f;

            for (int k = 0; k < strips; ++k)
                area += overlapOfPixel (x, from[k], to[k]);

            row[x].blend (colourOf (x, y), levelOf (area / (float) strips));
        };

        for (int x = first; x < fullFirst; ++x)
            edgePixel (x);

        for (int x = fullFirst; x < fullLast; ++x)
            row[x].blend (colourOf (x, y));

        for (int x = fullLast; x < last; ++x)
            edgePixel (x);
    }

    //==============================================================================
    // A disc's pixels, given its colour at each pixel: JUCE's polygon for the circle, cut into
    // eight strips per pixel row, in each of which it covers the chord through the strip's
    // middle.
    template <typename Pixel, typename ColourOfPixel>
    void fillDisc (Rows<Pixel> rows, int width, int height, float cx, float cy, float r, ColourOfPixel&& colourOf)
    {
        if (! (r > 0.0f && cx + r > 0.0f && cx - r < (float) width && cy + r > 0.0f && cy - r < (float) height))
            return;

        DiscOutline outline (r);
        const auto top = juce::jmax (0, (int) std::floor (cy - r));
        const auto bottom = juce::jmin (height, (int) std::ceil (cy + r));
        constexpr int strips = 8;
        float from[strips], to[strips];

        for (int y = top; y < bottom; ++y)
        {
            for (int k = 0; k < strips; ++k)
            {
                const auto half = outline.halfWidthAt ((float) y + ((float) k + 0.5f) / (float) strips - cy);
                from[k] = cx - half;
                to[k] = cx + half;
            }

            blendStrips (rows[y], y, width, from, to, strips, colourOf);
        }
    }

    //==============================================================================
    // The signed distance (positive outside) of points from the ellipse with semi-axes A and B
    // centred at the origin.
    struct EllipseDistance
    {
        EllipseDistance (float semiAxisX, float semiAxisY)
            : A (semiAxisX), B (semiAxisY),
              invA2 (1.0f / (A * A)), invB2 (1.0f / (B * B)),
              invA4 (invA2 * invA2), invB4 (invB2 * invB2),
              small (std::min (A, B) < 7.0f)
        {
        }

        // The distances of `count` points along a row, x = firstX, firstX + 1, ...
        void row (float firstX, float y, int count, float* distances) const noexcept
        {
            if (small)
            {
                for (int i = 0; i < count; ++i)
                    distances[i] = nearestPointDistance (firstX + (float) i, y);

                return;
            }

            // With k = sqrt (x²/A² + y²/B²) (1 on the ellipse, growing outwards) and g the length
            // of the gradient of k²/2, (x/A², y/B²), the distance is close to k (k - 1) / g:
            // exact for a circle, and for an ellipse within about 0.4 / min (A, B) pixels at the
            // pixels near its outline. (A plain loop, which the compiler turns into vector
            // instructions taking four points at a time.)
            const auto ky = y * y * invB2, gy = y * y * invB4;

            for (int i = 0; i < count; ++i)
            {
                const auto x = firstX + (float) i;
                const auto k = std::sqrt (x * x * invA2 + ky);
                distances[i] = k * (k - 1.0f) / std::sqrt (x * x * invA4 + gy);
            }
        }

        // A small ellipse curves too much for that estimate: the distance to its nearest point
        // instead, found by two refinements from the middle of the quarter the point is in. Each
        // takes the ellipse near its current point (A tx, B ty) for its circle of curvature,
        // centred at (ex, ey) on the evolute, and moves the point to where the line from that
        // centre to the given point crosses the circle.
        float nearestPointDistance (float x, float y) const noexcept
        {
            const auto px = std::abs (x), py = std::abs (y);
            auto tx = 0.70710678f, ty = 0.70710678f;

            for (int i = 0; i < 2; ++i)
            {
                const auto ex = (A * A - B * B) * tx * tx * tx / A;
                const auto ey = (B * B - A * A) * ty * ty * ty / B;
                const auto rx = A * tx - ex, ry = B * ty - ey;
                const auto qx = px - ex, qy = py - ey;
                const auto q = std::sqrt (qx * qx + qy * qy);

                if (q <= 1.0e-6f)
                    break;

                const auto r = std::sqrt (rx * rx + ry * ry);
                tx = juce::jlimit (0.0f, 1.0f, (qx * r / q + ex) / A);
                ty = juce::jlimit (0.0f, 1.0f, (qy * r / q + ey) / B);
                const auto t = std::sqrt (tx * tx + ty * ty);
                tx /= t;
                ty /= t;
            }

            const auto dx = px - A * tx, dy = py - B * ty;
            const auto distance = std::sqrt (dx * dx + dy * dy);
            return px * px * invA2 + py * py * invB2 < 1.0f ? -distance : distance;
        }

        const float A, B, invA2, invB2, invA4, invB4;
        const bool small;
    };

    struct Stroke
    {
        juce::PixelARGB colour;
        float half;   // half the line width, in pixels
    };

    // Puts two outlines, one over the other, onto `count` pixels whose distances from the
    // outlines' middle are given. Plain loops over arrays again, for vector instructions.
    template <typename Pixel>
    void blendOutlines (Pixel* pixels, const float* distances, int count, Stroke first, Stroke second) noexcept
    {
        constexpr int most = 32;
        juce::uint32 firstLevels[most], secondLevels[most];
        jassert (count <= most);

        for (int i = 0; i < count; ++i)
        {
            firstLevels[i] = levelOf (areaInBand (distances[i], first.half));
            secondLevels[i] = levelOf (areaInBand (distances[i], second.half));
        }

        for (int i = 0; i < count; ++i)
        {
            auto pixel = pixels[i];
            pixel.blend (first.colour, firstLevels[i]);
            pixel.blend (second.colour, secondLevels[i]);
            pixels[i] = pixel;
        }
    }

    // Two outlines of the ellipse with semi-axes A, B centred at (cx, cy).
    template <typename Pixel>
    void drawOutlines (Rows<Pixel> rows, int width, int height, float cx, float cy, float A, float B, Stroke first, Stroke second)
    {
        // Only pixels within `reach` of the outlines' middle change.
        const auto reach = std::max (reachOfChange (first.half, first.colour.getAlpha()),
                                     reachOfChange (second.half, second.colour.getAlpha()));

        // k = sqrt (x²/A² + y²/B²) changes by at most 1 / min (A, B) per pixel, so the pixels
        // within `reach` of the outline lie between the ellipses k = 1 - reach / min (A, B) and
        // k = 1 + reach / min (A, B): each row is scanned between those two only.
        const auto kOuter = 1.0f + reach / std::min (A, B);
        const auto kInner = 1.0f - reach / std::min (A, B);

        if (! (cx + kOuter * A > 0.0f && cx - kOuter * A < (float) width && cy + kOuter * B > 0.0f && cy - kOuter * B < (float) height))
            return;

        const EllipseDistance ellipse (A, B);
        const auto top = juce::jmax (0, (int) std::floor (cy - kOuter * B));
        const auto bottom = juce::jmin (height, (int) std::ceil (cy + kOuter * B));

        for (int y = top; y < bottom; ++y)
        {
            const auto dy = (float) y + 0.5f - cy;
            const auto v2 = dy * dy / (B * B);
            const auto outer2 = kOuter * kOuter - v2;

            if (outer2 <= 0.0f)
                continue;

            const auto outerHalf = A * std::sqrt (outer2);
            const auto inner2 = kInner > 0.0f ? kInner * kInner - v2 : -1.0f;
            const auto innerHalf = inner2 > 0.0f ? A * std::sqrt (inner2) : 0.0f;
            auto* row = rows[y];

            const auto scan = [&] (PixelRange range)
            {
                constexpr int chunk = 32;
                float distances[chunk];

                for (int x = range.first; x < range.last; x += chunk)
                {
                    const auto count = std::min (chunk, range.last - x);
                    ellipse.row ((float) x + 0.5f - cx, dy, count, distances);
                    blendOutlines (row + x, distances, count, first, second);
                }
            };

            if (innerHalf > 0.0f)
            {
                scan (PixelRange (cx - outerHalf, cx - innerHalf, width));
                scan (PixelRange (cx + innerHalf, cx + outerHalf, width));
            }
            else
            {
                scan (PixelRange (cx - outerHalf, cx + outerHalf, width));
            }
        }
    }

    //==============================================================================
    // A straight line from `start` to `end` with the given half-width, without caps.
    template <typename Pixel>
    void drawSlantedLine (Rows<Pixel> rows, int width, int height, juce::Point<float> start, juce::Point<float> end,
                          float half, juce::PixelARGB colour)
    {
        const auto length = start.getDistanceFrom (end);

        if (! (length > 0.0f && half > 0.0f))
            return;

        // Unit steps along the line (ux, uy) and across it (-uy, ux).
        const auto ux = (end.x - start.x) / length, uy = (end.y - start.y) / length;

        // A pixel at `across` from the line and `along` it from the start: within the band
        // around the line, and near the line's ends only the part of it between them.
        const auto plot = [=] (Pixel& pixel, float across, float along)
        {
            auto covered = areaInBand (across, half);

            if (along < 0.5f || along > length - 0.5f)
                covered *= areaInside (along) - areaInside (along - length);

            pixel.blend (colour, levelOf (covered));
        };

        // Only pixels within `changed` of the line change.
        const auto changed = reachOfChange (half, colour.getAlpha());

        // The line is walked along its longer extent, a column (or row) at a time; in each, the
        // pixels within that distance of the line lie within it, divided by the cosine of the
        // line's slope, of where the line crosses the column.
        if (std::abs (ux) >= std::abs (uy))
        {
            const auto reach = changed / std::abs (ux);
            const auto slope = uy / ux;
            const PixelRange columns (std::min (start.x, end.x) - 0.5f, std::max (start.x, end.x) + 0.5f, width);

            for (int x = columns.first; x < columns.last; ++x)
            {
                const auto px = (float) x + 0.5f - start.x;
                const auto crossing = start.y + px * slope;
                const PixelRange span (crossing - reach, crossing + reach, height);
                const auto py = (float) span.first + 0.5f - start.y;
                auto across = py * ux - px * uy, along = px * ux + py * uy;

                for (int y = span.first; y < span.last; ++y, across += ux, along += uy)
                    plot (rows[y][x], across, along);
            }
        }
        else
        {
            const auto reach = changed / std::abs (uy);
            const auto slope = ux / uy;
            const PixelRange rowRange (std::min (start.y, end.y) - 0.5f, std::max (start.y, end.y) + 0.5f, height);

            for (int y = rowRange.first; y < rowRange.last; ++y)
            {
                const auto py = (float) y + 0.5f - start.y;
                const auto crossing = start.x + py * slope;
                const PixelRange span (crossing - reach, crossing + reach, width);
                const auto px = (float) span.first + 0.5f - start.x;
                auto across = py * ux - px * uy, along = px * ux + py * uy;
                auto* row = rows[y];

                for (int x = span.first; x < span.last; ++x, across -= uy, along += ux)
                    plot (row[x], across, along);
            }
        }
    }

    //==============================================================================
    // A rectangle (left, top, right, bottom in pixels): a pixel's covered part is the product of
    // its overlaps with the rectangle's two extents.
    template <typename Pixel>
    void fillRectangle (Rows<Pixel> rows, int width, int height, float left, float top, float right, float bottom,
                        juce::PixelARGB colour)
    {
        if (! (left < right && top < bottom && right > 0.0f && left < (float) width && bottom > 0.0f && top < (float) height))
            return;

        const auto x1 = juce::jmax (0, (int) std::floor (left)), x2 = juce::jmin (width, (int) std::ceil (right));
        const auto y1 = juce::jmax (0, (int) std::floor (top)), y2 = juce::jmin (height, (int) std::ceil (bottom));

        for (int y = y1; y < y2; ++y)
        {
            const auto rowCovered = overlapOfPixel (y, top, bottom);
            auto* row = rows[y];

            for (int x = x1; x < x2; ++x)
                row[x].blend (colour, levelOf (rowCovered * overlapOfPixel (x, left, right)));
        }
    }
}

//==============================================================================
ReverbVisualizer::Canvas::Canvas (juce::Image& target, float pixelsPerUnit)
    : pixels (target, juce::Image::BitmapData::readWrite),
      scale (pixelsPerUnit),
      width (pixels.width),
      height (pixels.height)
{
    jassert (pixels.pixelFormat == juce::Image::RGB || pixels.pixelFormat == juce::Image::ARGB);
}

template <typename Function>
void ReverbVisualizer::Canvas::withRows (Function&& draw)
{
    if (pixels.pixelFormat == juce::Image::RGB)
        draw (Rows<juce::PixelRGB> { pixels.data, pixels.lineStride });
    else
        draw (Rows<juce::PixelARGB> { pixels.data, pixels.lineStride });
}

void ReverbVisualizer::Canvas::fillCircle (juce::Point<float> centre, float radius, juce::Colour colour)
{
    if (colour.getAlpha() == 0)
        return;

    const auto argb = colour.getPixelARGB();

    withRows ([&] (auto rows)
    {
        fillDisc (rows, width, height, centre.x * scale, centre.y * scale, radius * scale, [argb] (int, int) { return argb; });
    });
}

void ReverbVisualizer::Canvas::fillCircle (juce::Point<float> centre, float radius, const juce::ColourGradient& gradient)
{
    // JUCE's table of the gradient's colours, with an entry for every third of a pixel of its
    // length on the screen (at most 256), and the colour of a pixel taken from the entry nearest
    // to its centre's distance from the gradient's centre.
    const auto from = gradient.point1 * scale, to = gradient.point2 * scale;
    const auto entries = juce::jlimit (1, 256, 3 * (int) from.getDistanceFrom (to));
    gradient.createLookupTable (gradientColours, entries);

    const auto last = entries - 1;
    const auto span = to - from;
    const auto reach2 = span.x * span.x + span.y * span.y;
    const auto entriesPerPixel = reach2 > 0.0f ? (float) last / std::sqrt (reach2) : 0.0f;
    const auto* colours = gradientColours;

    const auto colourOf = [=] (int x, int y)
    {
        const auto dx = (float) x + 0.5f - from.x, dy = (float) y + 0.5f - from.y;
        const auto d2 = dx * dx + dy * dy;
        return colours[d2 >= reach2 ? last : std::min (last, (int) (std::sqrt (d2) * entriesPerPixel + 0.5f))];
    };

    withRows ([&] (auto rows)
    {
        fillDisc (rows, width, height, centre.x * scale, centre.y * scale, radius * scale, colourOf);
    });
}

void ReverbVisualizer::Canvas::drawEllipse (juce::Rectangle<float> area, Outline first, Outline second)
{
    // An outline in a colour of alpha 0 leaves every pixel as it was: its band is given no width.
    const Stroke firstStroke { first.colour.getPixelARGB(), first.colour.getAlpha() == 0 ? 0.0f : 0.5f * first.thickness * scale };
    const Stroke secondStroke { second.colour.getPixelARGB(), second.colour.getAlpha() == 0 ? 0.0f : 0.5f * second.thickness * scale };
    const auto A = 0.5f * area.getWidth() * scale, B = 0.5f * area.getHeight() * scale;

    if (! (A > 0.0f && B > 0.0f && std::max (firstStroke.half, secondStroke.half) > 0.0f))
        return;

    withRows ([&] (auto rows)
    {
        drawOutlines (rows, width, height, area.getCentreX() * scale, area.getCentreY() * scale, A, B, firstStroke, secondStroke);
    });
}

void ReverbVisualizer::Canvas::drawLine (juce::Line<float> line, float thickness, juce::Colour colour)
{
    if (colour.getAlpha() == 0)
        return;

    const auto half = 0.5f * thickness;

    // A line along an axis is the rectangle it covers.
    if (line.getStartY() == line.getEndY())
    {
        const auto x1 = std::min (line.getStartX(), line.getEndX()), x2 = std::max (line.getStartX(), line.getEndX());
        fillRect ({ x1, line.getStartY() - half, x2 - x1, thickness }, colour);
        return;
    }

    if (line.getStartX() == line.getEndX())
    {
        const auto y1 = std::min (line.getStartY(), line.getEndY()), y2 = std::max (line.getStartY(), line.getEndY());
        fillRect ({ line.getStartX() - half, y1, thickness, y2 - y1 }, colour);
        return;
    }

    withRows ([&] (auto rows)
    {
        drawSlantedLine (rows, width, height, line.getStart() * scale, line.getEnd() * scale, half * scale, colour.getPixelARGB());
    });
}

void ReverbVisualizer::Canvas::fillRect (juce::Rectangle<float> area, juce::Colour colour)
{
    if (colour.getAlpha() == 0)
        return;

    withRows ([&] (auto rows)
    {
        fillRectangle (rows, width, height, area.getX() * scale, area.getY() * scale,
                       area.getRight() * scale, area.getBottom() * scale, colour.getPixelARGB());
    });
}
