#include "controls/PresetButtonLookAndFeel.h"

PresetButtonLookAndFeel::PresetButtonLookAndFeel() = default;
PresetButtonLookAndFeel::~PresetButtonLookAndFeel() = default;

void PresetButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat();

    if (shouldDrawButtonAsDown)
    {
        g.setColour (juce::Colour (0xff232323));
        g.fillRoundedRectangle (bounds, 3.0f);
        return;
    }

    g.setColour (juce::Colour (0x33000000));
    g.fillRoundedRectangle (bounds.translated (0.0f, 2.0f), 3.0f);

    g.setColour (juce::Colour (shouldDrawButtonAsHighlighted ? 0xff454545 : 0xff2a2a2a));
    g.fillRoundedRectangle (bounds, 3.0f);
}

juce::Font PresetButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return juce::Font ((float) buttonHeight * 0.5f);
}
