/*
 * Paints a rotary knob: a dark disc, a grey arc over the whole travel and a white arc whose span
 * getValueArc picks from the bipolar and reversed flags, with bipolar taking precedence.
 */
#include "controls/ThinRotaryKnobLookAndFeel.h"

ThinRotaryKnobLookAndFeel::ThinRotaryKnobLookAndFeel() = default;
ThinRotaryKnobLookAndFeel::~ThinRotaryKnobLookAndFeel() = default;

juce::Range<float> ThinRotaryKnobLookAndFeel::getValueArc (float position, float start, float end) const
{
    // The pointer angle is linear in position: start −2.4, end 2.4 and position 0.25 give −1.2.
    const auto angle = start + position * (end - start);
    const auto mid = (start + end) * 0.5f;

    // A bipolar arc joins the pointer and the middle on either side, with the smaller angle first.
    if (bipolar)
        return { juce::jmin (angle, mid), juce::jmax (angle, mid) };

    if (reversed)
        return { angle, end };

    return { start, angle };
}

void ThinRotaryKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                  float sliderPosProportional, float rotaryStartAngle,
                                                  float rotaryEndAngle, juce::Slider&)
{
    // An 8-pixel margin on each side; a box under 16 pixels clamps to an empty area and a radius
    // of 0.
    const juce::Rectangle<float> area ((float) x + 8.0f, (float) y + 8.0f,
                                       (float) juce::jmax (width - 16, 0), (float) juce::jmax (height - 16, 0));
    const auto cx = area.getCentreX(), cy = area.getCentreY();
    const auto r = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;
    const auto arcRadius = 0.8f * r;
    const juce::PathStrokeType stroke (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    juce::Path track;
    track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.strokePath (track, stroke);

    const auto arc = getValueArc (sliderPosProportional, rotaryStartAngle, rotaryEndAngle);
    juce::Path value;
    value.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, arc.getStart(), arc.getEnd(), true);
    g.setColour (juce::Colour (0xe6ffffff));
    g.strokePath (value, stroke);

    if (bipolar)
    {
        const auto mid = (rotaryStartAngle + rotaryEndAngle) * 0.5f;
        g.setColour (juce::Colour (0x66ffffff));
        // A radial tick from 65% to 95% of the radius at the middle angle; sine for x and minus
        // cosine for y put angle 0 straight up, as JUCE's arcs do.
        g.drawLine (cx + std::sin (mid) * 0.65f * r, cy - std::cos (mid) * 0.65f * r,
                    cx + std::sin (mid) * 0.95f * r, cy - std::cos (mid) * 0.95f * r, 1.5f);
    }
}
