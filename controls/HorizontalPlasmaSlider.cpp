/*
 * A bar-style horizontal slider without a text box that fills outwards from its centre toward the
 * value. A right press goes only to onRightClick, and the drag and release that follow never reach
 * the slider.
 */
#include "controls/HorizontalPlasmaSlider.h"

HorizontalPlasmaSlider::HorizontalPlasmaSlider()
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

HorizontalPlasmaSlider::~HorizontalPlasmaSlider() = default;

void HorizontalPlasmaSlider::mouseDown (const juce::MouseEvent& e)
{
    // Recorded so that the drag and release belonging to a right press are also kept from the
    // slider.
    pressIsRightClick = e.mods.isRightButtonDown();

    if (pressIsRightClick)
    {
        // Only called when a parameter identifier has been set.
        if (auto callback = onRightClick; callback && paramId.isNotEmpty())
            callback (this, paramId);

        return;
    }

    juce::Slider::mouseDown (e);
}

void HorizontalPlasmaSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressIsRightClick)
        juce::Slider::mouseDrag (e);
}

void HorizontalPlasmaSlider::mouseUp (const juce::MouseEvent& e)
{
    // The flag is cleared on release, so the next press starts fresh.
    if (! std::exchange (pressIsRightClick, false))
        juce::Slider::mouseUp (e);
}

void HorizontalPlasmaSlider::paint (juce::Graphics& g)
{
    const auto W = (float) juce::jmax (getWidth() - 2, 0);
    const auto H = (float) juce::jmax (getHeight() - 2, 0);
    const auto p = (float) valueToProportionOfLength (getValue());

    g.setColour (juce::Colour (0x220a0a1a));
    g.fillRoundedRectangle (1.0f, 1.0f, W, H, 0.4f * H);

    const auto centreX = 0.5f * W + 1.0f;
    // d runs from -0.5 to 0.5 around the centre. Example: W = 198 and p = 0.75 give d = 0.25, L =
    // 49.5, and a bar from centreX = 100 to 149.5.
    const auto d = p - 0.5f;

    // Values within 1% of the centre draw no bar at all.
    if (std::abs (d) > 0.01f)
    {
        const auto L = std::abs (d) * W;
        const auto fillX = d > 0.0f ? centreX : centreX - L;
        const auto endX = d > 0.0f ? centreX + L : centreX - L;
        const auto centreY = 0.5f * H + 1.0f;

        // The gradient runs from the centre to the bar's outer end, darker at the start and
        // brighter at the end, with the plain accent at 70% and near-white at 95%.
        juce::ColourGradient gradient (accentColour.darker (0.3f), centreX, centreY,
                                       accentColour.brighter (0.3f), endX, centreY, false);
        gradient.addColour (0.7, accentColour);
        gradient.addColour (0.95, juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (fillX, 1.0f, L, H, 2.0f);

        // Glow: the wider, fainter pass first.
        for (int i = 2; i >= 1; --i)
        {
            const auto fi = (float) i;
            g.setColour (accentColour.withAlpha (0.06f / fi));
            g.fillRoundedRectangle (fillX, 1.0f - 1.5f * fi, juce::jmax (L, 0.0f), juce::jmax (H + 3.0f * fi, 0.0f), 2.0f);
        }

        // The highlighted tip is 30% of the bar's length, at most 3 px, and sits at the outer end
        // in either direction.
        const auto tipW = juce::jmin (0.3f * L, 3.0f);
        const auto tipX = d > 0.0f ? centreX + L - tipW : centreX - L;
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
        g.fillRoundedRectangle (tipX, 1.0f, tipW, H, 2.0f);
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    // The centre tick is drawn last, so it stays visible on top of the bar.
    g.fillRect (juce::Rectangle<float> (centreX - 0.5f, 3.0f, 1.0f, H - 4.0f));
}
