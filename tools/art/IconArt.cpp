/*
 * Paints the two icons onto fresh transparent 90-pixel images from fixed coordinates. The two
 * functions are independent. The adjust icon draws three vertical lines, each broken around a ring
 * knob. The snowflake builds one arm path and stamps it six times, rotated about the centre.
 */
#include "tools/art/IconArt.h"

juce::Image IconArt::drawAdjustIcon()
{
    juce::Image icon (juce::Image::ARGB, size, size, true);
    juce::Graphics g (icon);
    g.setColour (juce::Colour (0xff1e1e24));

    const float xs[] = { 24.0f, 45.0f, 66.0f };
    const float knobYs[] = { 34.0f, 58.0f, 42.0f };
    // Each line runs from y 14 to 76 with a gap around its knob. For the first knob, at y 34, the
    // upper segment ends at 34 - 8 - 4 = 22 and the lower starts at 46. That clears the ring,
    // whose 5-pixel stroke reaches 10.5 from its centre.
    constexpr float top = 14.0f, bottom = 76.0f, knobRadius = 8.0f, gap = 4.0f;

    for (int i = 0; i < 3; ++i)
    {
        const auto x = xs[i], y = knobYs[i];
        juce::Path line;
        line.startNewSubPath (x, top);
        line.lineTo (x, y - knobRadius - gap);
        line.startNewSubPath (x, y + knobRadius + gap);
        line.lineTo (x, bottom);
        g.strokePath (line, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        g.drawEllipse (juce::Rectangle<float> (knobRadius * 2.0f, knobRadius * 2.0f).withCentre ({ x, y }), 5.0f);
    }

    return icon;
}

juce::Image IconArt::drawSnowflakeIcon()
{
    juce::Image icon (juce::Image::ARGB, size, size, true);
    juce::Graphics g (icon);
    g.setColour (juce::Colours::white);

    const juce::Point<float> centre (size * 0.5f, size * 0.5f);
    constexpr float armLength = 38.0f;
    juce::Path arm;
    // The arm points straight up from the origin, so each copy can be rotated about the origin
    // before being moved to the centre.
    arm.startNewSubPath (0.0f, 0.0f);
    arm.lineTo (0.0f, -armLength);

    // Two pairs of branches on each arm, the outer pair shorter.
    for (auto [at, length] : { std::pair<float, float> { 0.45f, 13.0f }, { 0.72f, 9.0f } })
    {
        const juce::Point<float> root (0.0f, -armLength * at);
        for (float side : { -1.0f, 1.0f })
        {
            arm.startNewSubPath (root);
            // 0.7071 is cos 45°, so each branch leaves the arm at 45 degrees, outwards and
            // upwards, at its full length.
            arm.lineTo (root + juce::Point<float> (side * length * 0.7071f, -length * 0.7071f));
        }
    }

    juce::Path flake;
    // Multiples of pi/3 give six arms 60 degrees apart. Rotation comes before translation, so each
    // arm turns about its own root.
    for (int i = 0; i < 6; ++i)
        flake.addPath (arm, juce::AffineTransform::rotation ((float) i * juce::MathConstants<float>::pi / 3.0f)
                                .translated (centre));

    g.strokePath (flake, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The filled hub covers the point where all six rounded arm roots overlap.
    g.fillEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre (centre));
    return icon;
}
