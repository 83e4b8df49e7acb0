/*
 * Builds and runs the About panel: a hand-drawn cross button, a link label, and text and shapes
 * that paint draws directly. The cross and Escape both go through closeAndNotify, which hides the
 * panel first and then calls onClose. Keyboard focus is taken whenever the panel becomes visible
 * and showing, because Escape only reaches keyPressed while the panel has focus. The label's
 * position in resized is matched to the value column and the WEBSITE row that paint draws, so the
 * two must change together.
 */
#include "controls/AboutDialog.h"

#include "resources/EmbeddedFonts.h"

const char* const AboutDialog::websiteText  = "www.tarnwick.example";
const char* const AboutDialog::websiteUrl   = "https://www.tarnwick.example/orvalle";
const char* const AboutDialog::creditedName = "Mara Tarnwick";

//==============================================================================
AboutDialog::CloseButton::CloseButton()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setRepaintsOnMouseActivity (true);
}

void AboutDialog::CloseButton::paint (juce::Graphics& g)
{
    // The cross's half-span is a quarter of the shorter side; the 25 x 25 button from resized gets
    // s = 6.25, so each arm covers 12.5 px around the centre.
    const auto cx = (float) getWidth() * 0.5f, cy = (float) getHeight() * 0.5f;
    const auto s = (float) juce::jmin (getWidth(), getHeight()) * 0.25f;

    // Near-white while hovered and translucent grey otherwise; setRepaintsOnMouseActivity makes
    // entering and leaving trigger this repaint.
    g.setColour (juce::Colour (isMouseOver() ? 0xe6ffffffu : 0xb2808080u));
    g.drawLine (cx - s, cy - s, cx + s, cy + s, 2.0f);
    g.drawLine (cx - s, cy + s, cx + s, cy - s, 2.0f);
}

void AboutDialog::CloseButton::mouseDown (const juce::MouseEvent&)
{
    // A copy: the callback may end up deleting this button together with its dialog.
    if (auto callback = onClick)
        callback();
}

//==============================================================================
AboutDialog::WebsiteLabel::WebsiteLabel()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void AboutDialog::WebsiteLabel::mouseEnter (const juce::MouseEvent&)
{
    // The hover colour is a brighter blue than the resting one.
    setColour (juce::Label::textColourId, juce::Colour (0xff4466ff));
    repaint();
}

void AboutDialog::WebsiteLabel::mouseExit (const juce::MouseEvent&)
{
    // This must equal the resting colour AboutDialog's constructor gives the label, or the link
    // changes colour after its first hover.
    setColour (juce::Label::textColourId, juce::Colour (0xff3355cc));
    repaint();
}

void AboutDialog::WebsiteLabel::mouseDown (const juce::MouseEvent&)
{
    juce::URL (websiteUrl).launchInDefaultBrowser();
}

//==============================================================================
AboutDialog::AboutDialog()
{
    // Both the cross and Escape take this single path to close.
    closeButton.onClick = [this] { closeAndNotify(); };

    websiteLabel.setText (websiteText, juce::dontSendNotification);
    websiteLabel.setJustificationType (juce::Justification::centredLeft);
    websiteLabel.setBorderSize (juce::BorderSize<int> (0));
    websiteLabel.setFont (EmbeddedFonts::createFont (EmbeddedFonts::Role::regular, 13.0f, 0.08f));
    websiteLabel.setColour (juce::Label::textColourId, juce::Colour (0xff3355cc));

    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);

    // Shown over an animated window, whose frames repaint the part of the box above them: the
    // framework keeps the box's picture as an image at the screen's resolution, redrawn only
    // where the box or one of its parts changed.
    setBufferedToImage (true);

    addAndMakeVisible (closeButton);
    addAndMakeVisible (websiteLabel);
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::closeAndNotify()
{
    // Hidden before the callback runs, so onClose already sees the panel hidden.
    setVisible (false);

    if (auto callback = onClose)
        callback();
}

void AboutDialog::resized()
{
    // A 25 px square placed 10 px from the top and 10 px from the right edge, since getWidth() -
    // 35 + 25 = getWidth() - 10.
    closeButton.setBounds (getWidth() - 35, 10, 25, 25);
    // x = 115 lines up with the value column in paint, and y = 55 is the WEBSITE caption's row.
    websiteLabel.setBounds (115, 55, 250, 24);
}

void AboutDialog::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    // The shadow is drawn first, shifted 3 px down and right; the component's bounds clip the part
    // that falls outside.
    g.setColour (juce::Colour (0x4c000000));
    g.fillRoundedRectangle (3.0f, 3.0f, w, h, 10.0f);
    g.setColour (juce::Colour (0xff1a1a2a));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);
    g.setColour (juce::Colour (0x4c4466ff));
    g.drawRoundedRectangle (0.0f, 0.0f, w, h, 10.0f, 1.0f);

    const auto title   = EmbeddedFonts::createFont (EmbeddedFonts::Role::bold, 16.0f, 0.2f);
    const auto caption = EmbeddedFonts::createFont (EmbeddedFonts::Role::light, 13.0f, 0.1f);
    const auto value   = EmbeddedFonts::createFont (EmbeddedFonts::Role::regular, 13.0f, 0.08f);

    auto text = [&g] (const juce::String& s, const juce::Font& font, juce::Colour colour, int x, int y, int width)
    {
        g.setFont (font);
        g.setColour (colour);
        // Only the title row, at y = 18, is 22 px high; every other row is 24 px. Text that is too
        // wide is squeezed to fit (the final true).
        g.drawText (s, x, y, width, y == 18 ? 22 : 24, juce::Justification::centredLeft, true);
    };

    const auto captionColour = juce::Colours::white.withAlpha ((juce::uint8) 0x99);

    text ("ABOUT", title, juce::Colours::white.withAlpha ((juce::uint8) 0xf2), 20, 18, 200);
    text ("WEBSITE", caption, captionColour, 20, 55, 90);
    text ("PLUGIN", caption, captionColour, 20, 84, 90);
    text ("Orvalle", value, juce::Colours::white, 115, 84, 200);
    text ("BUILD", caption, captionColour, 20, 108, 90);
    text (ORVALLE_VERSION_STRING, value, juce::Colours::white, 115, 108, 200);
    text ("DSP & CODE", caption, captionColour, 20, 132, 90);
    text (creditedName, value, juce::Colours::white, 115, 132, 200);
    text ("GUI", caption, captionColour, 20, 156, 90);
    text (creditedName, value, juce::Colours::white, 115, 156, 200);
    // The dimmest line, and the widest at 280 px, because it holds a prefix plus the processorInfo
    // string.
    text ("Processor: " + processorInfo, caption, juce::Colours::white.withAlpha ((juce::uint8) 0x66), 20, 190, 280);
}

bool AboutDialog::keyPressed (const juce::KeyPress& key)
{
    // Returning false leaves every other key to the components above this one.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    closeAndNotify();
    return true;
}

void AboutDialog::takeFocusWhenVisible()
{
    // isShowing also requires every parent to be visible and on screen, and focus can only be
    // grabbed in that state.
    if (isVisible() && isShowing())
        grabKeyboardFocus();
}

void AboutDialog::visibilityChanged()
{
    // Called both here and on a parent change, so focus is taken whether the panel is made visible
    // before or after it is added to its parent.
    takeFocusWhenVisible();
}

void AboutDialog::parentHierarchyChanged()
{
    takeFocusWhenVisible();
}
