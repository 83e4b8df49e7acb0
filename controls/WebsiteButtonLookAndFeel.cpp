/*
 * Paints a button as the embedded SVG logo in place of any background. The drawable is rebuilt
 * from the compiled-in bytes on every paint, scaled to fit the button's bounds, centred, and given
 * an opacity taken from the button's state.
 */
#include "controls/WebsiteButtonLookAndFeel.h"

#include <BinaryData.h>

WebsiteButtonLookAndFeel::WebsiteButtonLookAndFeel() = default;
WebsiteButtonLookAndFeel::~WebsiteButtonLookAndFeel() = default;

void WebsiteButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                     bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto logo = juce::Drawable::createFromImageData (BinaryData::tarnwick_Logo_svg,
                                                           (size_t) BinaryData::tarnwick_Logo_svgSize);
    // A null drawable means the bytes could not be parsed, and the button is then left blank.
    if (logo == nullptr)
        return;

    // Pressed (0.6) is tested before hover (1.0), so a held button stays dim even under the
    // pointer; idle is 0.7.
    const auto opacity = shouldDrawButtonAsDown ? 0.6f : shouldDrawButtonAsHighlighted ? 1.0f : 0.7f;
    logo->drawWithin (g, button.getLocalBounds().toFloat(), juce::RectanglePlacement::centred, opacity);
}
