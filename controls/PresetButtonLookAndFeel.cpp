#include "controls/PresetButtonLookAndFeel.h"

PresetButtonLookAndFeel::PresetButtonLookAndFeel() = default;
PresetButtonLookAndFeel::~PresetButtonLookAndFeel() = default;

void PresetButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat();

    // A button that was given a colour of its own (the A/B compare buttons light the active slot)
    // shows it; the others keep the plain greys. backgroundColour is the colour the button was
    // given for its toggle state.
    const auto colourId = button.getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId;
    const bool ownColour = button.isColourSpecified (colourId);

    if (shouldDrawButtonAsDown)
    {
        g.setColour (ownColour ? backgroundColour.darker (0.2f) : juce::Colour (0xff232323));
        g.fillRoundedRectangle (bounds, 3.0f);
        return;
    }

    g.setColour (juce::Colour (0x33000000));
    g.fillRoundedRectangle (bounds.translated (0.0f, 2.0f), 3.0f);

    if (ownColour)
        g.setColour (shouldDrawButtonAsHighlighted ? backgroundColour.brighter (0.15f) : backgroundColour);
    else
        g.setColour (juce::Colour (shouldDrawButtonAsHighlighted ? 0xff454545 : 0xff2a2a2a));

    g.fillRoundedRectangle (bounds, 3.0f);
}

juce::Font PresetButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return juce::Font ((float) buttonHeight * 0.5f);
}
