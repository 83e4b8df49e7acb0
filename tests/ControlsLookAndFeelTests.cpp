/*
 * Checks the control looks one by one. These are the thin rotary knob's value arc, the sync
 * combo's text layout, fonts and colours, the preset button's font and its fill in each hover and
 * press state, and the EQ button's white icon. Most tests call a look's method directly on a
 * component that is never shown, then read back numbers or pixels. The last test puts several
 * controls with their looks on a panel and saves a picture.
 */
#include "tests/ControlsTestSupport.h"

#include "controls/EQButtonLookAndFeel.h"
#include "controls/MidiLearnMenuLookAndFeel.h"
#include "controls/PresetButtonLookAndFeel.h"
#include "controls/SyncComboLookAndFeel.h"
#include "controls/ThinRotaryKnobLookAndFeel.h"
#include "controls/WebsiteButtonLookAndFeel.h"

#include <BinaryData.h>

using namespace ControlsTestSupport;

TEST (ControlsLookAndFeel, ThinKnobValueArcRunsFromStartMiddleOrToEnd)
{
    // Angles from -2 to 2 keep the arithmetic plain: position p lies at -2 + 4p, so 0.25 is -1,
    // 0.5 is 0 and 0.75 is 1.
    constexpr float start = -2.0f, end = 2.0f;
    ThinRotaryKnobLookAndFeel plain, bipolar, reversed;
    bipolar.bipolar = true;
    reversed.reversed = true;

    struct Case { const ThinRotaryKnobLookAndFeel* look; float position; float from; float to; };
    // The plain arc runs from the start to the position, the bipolar arc from the middle angle 0
    // to the position, and the reversed arc from the position to the end.
    const Case cases[] = {
        { &plain,    0.25f, -2.0f, -1.0f },
        { &bipolar,  0.25f, -1.0f,  0.0f },   // left of the middle: grows toward the start
        { &bipolar,  0.75f,  0.0f,  1.0f },   // right of the middle: grows toward the end
        { &bipolar,  0.5f,   0.0f,  0.0f },
        { &reversed, 0.0f,  -2.0f,  2.0f },   // the whole travel at position 0
        { &reversed, 0.75f,  1.0f,  2.0f },
    };

    for (const auto& c : cases)
    {
        const auto arc = c.look->getValueArc (c.position, start, end);
        EXPECT_FLOAT_EQ (arc.getStart(), c.from);
        EXPECT_FLOAT_EQ (arc.getEnd(), c.to);
    }
}

TEST (ControlsLookAndFeel, SyncComboPlacesBoldCentredText)
{
    SyncComboLookAndFeel look;
    juce::ComboBox box;
    box.setSize (100, 30);
    juce::Label label;
    // In a 100 by 30 box the label is expected from x 8, 72 wide and full height, leaving 20
    // pixels on the right.
    look.positionComboBoxText (box, label);

    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 0, 72, 30));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 13.5f);
    EXPECT_TRUE (label.getFont().isBold());
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 16.0f);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xff333344));
    EXPECT_EQ (look.findColour (juce::ComboBox::arrowColourId), juce::Colour (0x99ffffff));

    // The MIDI learn menu look gets its own checks of two popup menu colours.
    MidiLearnMenuLookAndFeel menu;
    EXPECT_EQ (menu.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xff3c3c3c));
    EXPECT_EQ (menu.findColour (juce::PopupMenu::headerTextColourId), juce::Colours::white);
}

TEST (ControlsLookAndFeel, PresetButtonFontIsHalfTheButtonHeight)
{
    PresetButtonLookAndFeel look;
    juce::TextButton button;
    // A height of 90 gives a 45-high font.
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 90).getHeight(), 45.0f);
}

TEST (ControlsLookAndFeel, PresetButtonFillsWithTheButtonsOwnColourElseItsGreys)
{
    PresetButtonLookAndFeel look;
    // w and h are the button size; the drawn image is 4 pixels taller so the shadow below the
    // button fits.
    constexpr int w = 70, h = 90;

    // The background as the button paints it, on a transparent picture with room for the shadow.
    const auto draw = [&look] (juce::TextButton& button, bool hovered, bool pressed)
    {
        button.setSize (w, h);
        // The image starts fully transparent so corners and shadow rows can be read through their
        // alpha.
        juce::Image image (juce::Image::ARGB, w, h + 4, true);
        juce::Graphics g (image);
        // The button's own colour is passed as the base colour, as a button does when it paints
        // itself.
        look.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), hovered, pressed);
        return image;
    };

    // plain leaves buttonColourId unset, so findColour returns the default colour.
    juce::TextButton plain, active, inactive;   // PREV and the rest set no colour; A and B do
    active.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff4a9eff));
    inactive.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a2a2a));

    struct Case { juce::TextButton* button; bool hovered, pressed; juce::uint32 fill; };
    // From the plain grey 0xff2a2a2a, hover lightens to 0xff454545 and press darkens to
    // 0xff232323; pressed while hovered is still 0xff232323, so press outranks hover, and the blue
    // button follows the same steps.
    const Case cases[] = {
        { &plain,  false, false, 0xff2a2a2a }, { &plain,  true, false, 0xff454545 }, { &plain,  false, true, 0xff232323 },
        { &plain,  true,  true,  0xff232323 },
        { &active, false, false, 0xff4a9eff }, { &active, true, false, 0xff61aaff }, { &active, false, true, 0xff3d83d4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.fill) + (c.hovered ? " hovered" : "") + (c.pressed ? " pressed" : ""));
        const auto image = draw (*c.button, c.hovered, c.pressed);

        // Both the centre and the last row carry the fill, so the fill reaches the button's bottom
        // edge and the shadow starts below it.
        EXPECT_EQ (image.getPixelAt (w / 2, h / 2), juce::Colour (c.fill));
        EXPECT_EQ (image.getPixelAt (w / 2, h - 1), juce::Colour (c.fill));
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 0xff);   // rounded corners

        // Raised, the button casts a faint shadow 2 pixels below it; pressed, it has none.
        const auto below = image.getPixelAt (w / 2, h + 1);
        // Pressed, the row below must be fully transparent.
        if (c.pressed)
            EXPECT_EQ (below.getAlpha(), 0);
        else
            EXPECT_EQ (below, juce::Colour (0x33000000));
    }

    // A button given the grey as its own colour looks exactly like a plain one in every state.
    for (auto [hovered, pressed] : { std::pair { false, false }, { true, false }, { false, true } })
    {
        // Every pixel, shadow rows included, is compared; ASSERT stops at the first difference and
        // reports where it is.
        const auto a = draw (plain, hovered, pressed), b = draw (inactive, hovered, pressed);
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << ", " << y << (hovered ? " hovered" : "") << (pressed ? " pressed" : "");
    }
}

TEST (ControlsLookAndFeel, EqIconIsAWhiteCopyOfTheAdjustPicture)
{
    const auto picture = juce::ImageCache::getFromMemory (BinaryData::Adjust_png, BinaryData::Adjust_pngSize);
    // The loops below read 90 by 90 pixels, so the width is checked first.
    ASSERT_EQ (picture.getWidth(), 90);
    const auto white = EQButtonLookAndFeel::createWhiteIcon (picture);

    int visible = 0;
    for (int y = 0; y < 90; ++y)
    {
        for (int x = 0; x < 90; ++x)
        {
            const auto source = picture.getPixelAt (x, y), result = white.getPixelAt (x, y);
            // Alpha is kept per pixel, so only the colour changes and soft edges stay soft.
            ASSERT_EQ (source.getAlpha(), result.getAlpha());

            if (source.getAlpha() == 255)
            {
                ++visible;
                ASSERT_EQ (result, juce::Colours::white);
                ASSERT_LT (source.getBrightness(), 0.3f);   // the picture itself stays dark
            }
        }
    }

    // Requiring over 200 opaque pixels keeps the white check from passing on a nearly empty
    // picture.
    EXPECT_GT (visible, 200);
}

TEST (ControlsLookAndFeel, ArtefactButtonsDrawnByTheirLooks)
{
    Host panel (520, 100);
    EQButtonLookAndFeel eqLook;
    // The icon is set on the look before any button paints with it.
    eqLook.icon = EQButtonLookAndFeel::createWhiteIcon (
        juce::ImageCache::getFromMemory (BinaryData::Adjust_png, BinaryData::Adjust_pngSize));
    WebsiteButtonLookAndFeel logoLook;
    PresetButtonLookAndFeel presetLook;
    SyncComboLookAndFeel comboLook;

    juce::TextButton eqIdle, eqOn, logo, prev;
    eqIdle.setLookAndFeel (&eqLook);
    eqOn.setLookAndFeel (&eqLook);
    // eqOn is toggled on so the picture shows both EQ states side by side.
    eqOn.setToggleState (true, juce::dontSendNotification);
    logo.setLookAndFeel (&logoLook);
    prev.setLookAndFeel (&presetLook);
    prev.setButtonText ("PREV");

    juce::ComboBox combo;
    combo.setLookAndFeel (&comboLook);
    combo.addItem ("1/4", 3);
    combo.setSelectedId (3, juce::dontSendNotification);

    panel.addAndMakeVisible (eqIdle);
    panel.addAndMakeVisible (eqOn);
    panel.addAndMakeVisible (logo);
    panel.addAndMakeVisible (prev);
    panel.addAndMakeVisible (combo);
    eqIdle.setBounds (0, 8, 83, 83);
    eqOn.setBounds (90, 8, 83, 83);
    logo.setBounds (180, 30, 90, 40);
    prev.setBounds (280, 5, 70, 90);
    combo.setBounds (360, 25, 150, 50);

    snapshot (panel, "look-and-feels-eq-idle-eq-on-logo-preset-combo");

    // Every look is detached from its component before the test ends.
    for (auto* c : std::initializer_list<juce::Component*> { &eqIdle, &eqOn, &logo, &prev, &combo })
        c->setLookAndFeel (nullptr);
}
