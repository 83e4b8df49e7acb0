/*
 * Tests the about box. Escape or a press on its close cross hides it and calls onClose once, and
 * onClose may destroy the box. Its link changes colour while the mouse is over it. It is drawn to
 * an artefact image, and the picture it keeps between frames must match a direct drawing at scales
 * 1 and 2, before and during hover.
 */
#include "tests/ControlsTestSupport.h"

#include "controls/AboutDialog.h"

using namespace ControlsTestSupport;

TEST (ControlsAbout, EscapeHidesTheBoxAndCallsOnCloseOnce)
{
    AboutDialog about;
    about.setBounds (0, 0, 320, 240);
    about.setVisible (true);
    int closes = 0;
    about.onClose = [&] { ++closes; };

    // A key other than escape is not consumed and leaves the box shown.
    EXPECT_FALSE (about.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (about.isVisible());

    // Escape closes the box even with shift held, so modifiers do not matter.
    EXPECT_TRUE (about.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (about.isVisible());
    EXPECT_EQ (closes, 1);
}

TEST (ControlsAbout, CloseCrossHidesTheBox)
{
    AboutDialog about;
    about.setBounds (0, 0, 320, 240);
    about.setVisible (true);
    int closes = 0;
    about.onClose = [&] { ++closes; };

    auto& cross = about.getCloseButton();
    // The cross sits 10 px in from the top right: 320 - 10 - 25 = 285.
    EXPECT_EQ (cross.getBounds(), juce::Rectangle<int> (285, 10, 25, 25));
    cross.mouseDown (mouseEvent (cross, { 12, 12 }, rightButton()));   // any button

    EXPECT_FALSE (about.isVisible());
    EXPECT_EQ (closes, 1);
}

TEST (ControlsAbout, OnCloseMayDeleteTheBox)
{
    auto about = std::make_unique<AboutDialog>();
    about->setBounds (0, 0, 320, 240);
    about->setVisible (true);
    // The callback destroys the box, so after calling onClose the press handler must not touch the
    // box again.
    about->onClose = [&about] { about.reset(); };

    auto& cross = about->getCloseButton();
    cross.mouseDown (mouseEvent (cross, { 12, 12 }));
    EXPECT_EQ (about, nullptr);
}

TEST (ControlsAbout, LinkBrightensWhileHovered)
{
    AboutDialog about;
    about.setBounds (0, 0, 320, 240);
    auto& link = about.getWebsiteLabel();

    EXPECT_EQ (link.getText(), AboutDialog::websiteText);
    // The link's bounds and its colour with no hover, checked before the hover changes it.
    EXPECT_EQ (link.getBounds(), juce::Rectangle<int> (115, 55, 250, 24));
    EXPECT_EQ (link.findColour (juce::Label::textColourId), juce::Colour (0xff3355cc));
    link.mouseEnter (mouseEvent (link, { 2, 2 }));
    EXPECT_EQ (link.findColour (juce::Label::textColourId), juce::Colour (0xff4466ff));
    link.mouseExit (mouseEvent (link, { 2, 2 }));
    EXPECT_EQ (link.findColour (juce::Label::textColourId), juce::Colour (0xff3355cc));
}

TEST (ControlsAbout, ArtefactAboutBox)
{
    // The host is 40 px larger each way, so the box at (20, 20) has a 20 px margin all round.
    Host window (360, 280);
    AboutDialog about;
    window.addAndMakeVisible (about);
    about.setBounds (20, 20, 320, 240);
    snapshot (window, "about-box", juce::Colour (0xff0a0a12));
}

// The box is kept as an image between the frames of the animation under it; that image must show
// what drawing the box directly shows, at the screen's resolution too, and follow its link's hover.
TEST (ControlsAbout, KeptPictureMatchesTheDirectDrawing)
{
    AboutDialog about;
    // The box keeps a cached image from construction on, before it has any size.
    EXPECT_NE (about.getCachedComponentImage(), nullptr);
    about.setSize (320, 240);
    BackdropWindow window (about);

    for (auto scale : { 1.0f, 2.0f })
    {
        const auto kept = window.picture (true, scale);
        EXPECT_LE (largestPixelDifference (kept, window.picture (false, scale)), 2) << scale;

        // A kept picture is drawn first, so the hover below has to make the box redraw it rather
        // than show the stale one.
        window.picture (true, scale);
        about.getWebsiteLabel().mouseEnter (mouseEvent (about.getWebsiteLabel(), { 5.0f, 5.0f }));
        const auto hovered = window.picture (true, scale);
        EXPECT_LE (largestPixelDifference (hovered, window.picture (false, scale)), 2) << "hovered at " << scale;
        // A hovered picture far from the unhovered one shows that the hover really changed the
        // drawing, so the match above is not trivial.
        EXPECT_GT (largestPixelDifference (hovered, kept), 20) << scale;

        // Leaving the link puts it back in its plain colour before the next scale is tried.
        about.getWebsiteLabel().mouseExit (mouseEvent (about.getWebsiteLabel(), { 5.0f, 5.0f }));
    }
}
