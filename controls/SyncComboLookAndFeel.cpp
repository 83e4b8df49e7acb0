/*
 * Styles combo boxes and their menus in black: the constructor sets the colour ids, drawComboBox
 * paints the body and arrow itself, and the font and layout overrides size the centred text by the
 * box's height.
 */
#include "controls/SyncComboLookAndFeel.h"

SyncComboLookAndFeel::SyncComboLookAndFeel()
{
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffffffff));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (0x99ffffff));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff000000));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffffffff));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff333344));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
}

SyncComboLookAndFeel::~SyncComboLookAndFeel() = default;

void SyncComboLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                         int, int, int, int, juce::ComboBox&)
{
    g.setColour (juce::Colour (0xff000000));
    // The body uses a fixed black rather than backgroundColourId, so changing that id does not
    // recolour it.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 6.0f);

    const auto w = (float) width, h = (float) height;
    juce::Path arrow;
    // A downward triangle 10 wide and 6 high, 15 to 25 pixels from the right edge; a 40-high box
    // puts it between y 17 and 23.
    arrow.addTriangle (w - 25.0f, h * 0.5f - 3.0f, w - 15.0f, h * 0.5f - 3.0f, w - 20.0f, h * 0.5f + 3.0f);
    g.setColour (juce::Colour (0x80ffffff));
    g.fillPath (arrow);
}

juce::Font SyncComboLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return juce::Font ((float) box.getHeight() * 0.45f, juce::Font::bold);
}

void SyncComboLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label spans x 8 to 20 pixels short of the right edge, and the 0.01 scale lets long text
    // squeeze almost without limit.
    label.setBounds (8, 0, box.getWidth() - 28, box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centred);
    label.setMinimumHorizontalScale (0.01f);
}

juce::Font SyncComboLookAndFeel::getPopupMenuFont()
{
    return juce::Font (16.0f, juce::Font::bold);
}
