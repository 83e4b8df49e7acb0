/*
 * Tests the film-strip buttons and their relatives through direct mouse calls, checking the states
 * reported to onStateChange, the clamping in setState, and which third of the three-way switch is
 * under the mouse. Other tests check where a frame is placed for a given size, strip and insets,
 * and the placeholder drawn without a usable strip. The freeze button is checked for its clicks,
 * for tinting a copy of its icon and not the cached image, and for a kept picture that follows lit
 * and colour changes at scales 1 and 2. The info button's toggle and a panel of every switch strip
 * end in artefact images.
 */
#include "tests/ControlsTestSupport.h"

#include "controls/FilmStripButton.h"
#include "controls/FreezeButton.h"
#include "controls/InfoButton.h"
#include "controls/ThreeWayModeSwitch.h"
#include "controls/TwoWayToggle.h"

#include <BinaryData.h>

using namespace ControlsTestSupport;

namespace
{
    // Loads through JUCE's image cache, so repeated loads of one resource can share pixel data,
    // which the freeze tests rely on.
    juce::Image embeddedImage (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    // Keeps every state passed to onStateChange, in order, so a test can compare the whole
    // sequence of callbacks.
    struct Recorder
    {
        std::vector<int> states;
        std::function<void (int)> callback()   { return [this] (int s) { states.push_back (s); }; }
    };
}

TEST (ControlsButtons, FilmStripButtonCyclesThroughItsStates)
{
    struct Case { int states; std::vector<int> expected; };
    // Each press moves one state on, wrapping after the last and starting from 0: two states give
    // 1, 0, 1, four give 1, 2, 3, and one state stays at 0.
    for (const auto& c : { Case { 2, { 1, 0, 1 } }, Case { 3, { 1, 2, 0 } }, Case { 4, { 1, 2, 3 } }, Case { 1, { 0, 0, 0 } } })
    {
        FilmStripButton button (c.states);
        button.setSize (50, 50);
        Recorder recorder;
        button.onStateChange = recorder.callback();

        for (int i = 0; i < 3; ++i)
            button.mouseDown (mouseEvent (button, { 10, 10 }));

        EXPECT_EQ (recorder.states, c.expected) << c.states << " states";
    }
}

TEST (ControlsButtons, StateCountOfZeroIsTakenAsOne)
{
    // A state count of zero is stored as one, so there is always a valid state 0.
    FilmStripButton button (0);
    EXPECT_EQ (button.getNumStates(), 1);

    Recorder recorder;
    button.onStateChange = recorder.callback();
    button.mouseDown (mouseEvent (button, { 1, 1 }));   // the remainder by the state count is safe
    EXPECT_EQ (recorder.states, std::vector<int> { 0 });
}

TEST (ControlsButtons, SetStateClampsAndNeverCallsBack)
{
    ThreeWayModeSwitch modeSwitch;
    Recorder recorder;
    modeSwitch.onStateChange = recorder.callback();

    // setState keeps the value within 0 to 2 for the three-way switch and does not call
    // onStateChange.
    modeSwitch.setState (5);
    EXPECT_EQ (modeSwitch.getState(), 2);
    modeSwitch.setState (-1);
    EXPECT_EQ (modeSwitch.getState(), 0);
    EXPECT_TRUE (recorder.states.empty());
}

TEST (ControlsButtons, TwoWayToggleFlipsAndReportsEveryClick)
{
    TwoWayToggle toggle;
    toggle.setSize (100, 60);
    Recorder recorder;
    toggle.onStateChange = recorder.callback();

    toggle.mouseDown (mouseEvent (toggle, { 5, 5 }));
    toggle.mouseDown (mouseEvent (toggle, { 5, 5 }, rightButton()));   // a right press acts as a left one
    toggle.mouseDown (mouseEvent (toggle, { 5, 5 }));

    // Every click is reported, including a right press, and the state ends up flipped three times
    // from 0.
    EXPECT_EQ (recorder.states, (std::vector<int> { 1, 0, 1 }));
    EXPECT_EQ (toggle.getState(), 1);
}

TEST (ControlsButtons, ThreeWaySwitchPicksTheThirdUnderTheMouse)
{
    ThreeWayModeSwitch modeSwitch;
    modeSwitch.setSize (300, 100);

    struct Case { int x; int index; };
    // At a width of 300 each third is 100 px wide: x in [100, 200) gives 1, and positions outside
    // the switch are clamped to the nearest end, so 300 and 400 give 2 and -50 gives 0.
    for (auto c : { Case { 0, 0 }, Case { 99, 0 }, Case { 100, 1 }, Case { 199, 1 }, Case { 200, 2 },
                    Case { 299, 2 }, Case { 300, 2 }, Case { -50, 0 }, Case { 400, 2 } })
        EXPECT_EQ (modeSwitch.indexForPosition (c.x), c.index) << "x " << c.x;

    Recorder recorder;
    modeSwitch.onStateChange = recorder.callback();

    modeSwitch.mouseDown (mouseEvent (modeSwitch, { 150, 50 }));
    modeSwitch.mouseDrag (mouseEvent (modeSwitch, { 180, 50 }));   // same third: nothing
    modeSwitch.mouseDrag (mouseEvent (modeSwitch, { 400, 50 }));   // beyond the right end
    modeSwitch.mouseDrag (mouseEvent (modeSwitch, { -50, 50 }));   // beyond the left end
    modeSwitch.mouseDown (mouseEvent (modeSwitch, { 20, 50 }, rightButton()));   // same third again

    // Only changes are reported: down at 150 gives 1, the drag to 180 stays in that third, 400
    // gives 2, -50 gives 0, and the right press at 20 finds 0 again, so it reports nothing.
    EXPECT_EQ (recorder.states, (std::vector<int> { 1, 2, 0 }));
    EXPECT_EQ (modeSwitch.getState(), 0);
}

TEST (ControlsButtons, ThreeWaySwitchIgnoresPressesWhileItHasNoWidth)
{
    ThreeWayModeSwitch modeSwitch;
    // With zero width there are no thirds to pick, and presses and drags change nothing.
    modeSwitch.setSize (0, 100);
    Recorder recorder;
    modeSwitch.onStateChange = recorder.callback();

    modeSwitch.mouseDown (mouseEvent (modeSwitch, { 10, 10 }));
    modeSwitch.mouseDrag (mouseEvent (modeSwitch, { -10, 10 }));

    EXPECT_TRUE (recorder.states.empty());
    EXPECT_EQ (modeSwitch.getState(), 0);
}

TEST (ControlsButtons, FramesKeepTheirAspectRatioAndAreCentred)
{
    // A strip 432 px tall holds three frames of 144 px, one for each state of the mode switch.
    const auto modeStrip = embeddedImage (BinaryData::MODE_png, BinaryData::MODE_pngSize);
    ASSERT_EQ (modeStrip.getWidth(), 222);
    ASSERT_EQ (modeStrip.getHeight(), 432);

    ThreeWayModeSwitch modeSwitch;
    modeSwitch.setFilmStrip (modeStrip, 144);

    modeSwitch.setSize (222, 144);
    EXPECT_EQ (modeSwitch.getFrameDestination(), juce::Rectangle<int> (0, 0, 222, 144));

    // The frame is scaled to the height of 144, keeps its width of 222, and gets (444 - 222) / 2 =
    // 111 px on each side.
    modeSwitch.setSize (444, 144);   // wider: equal margins left and right
    EXPECT_EQ (modeSwitch.getFrameDestination(), juce::Rectangle<int> (111, 0, 222, 144));

    TwoWayToggle reverse;   // the editor's FWD/REV toggle: 205 x 266 for frames of 246 x 141
    // Frames 141 px tall, 246 px wide, drawn into a 205 px width: the frame is scaled to 205 x
    // about 117.5 and centred vertically, which leaves about 74 px above it; the check allows 1 px
    // of rounding.
    reverse.setFilmStrip (embeddedImage (BinaryData::ONOFF_png, BinaryData::ONOFF_pngSize), 141);
    reverse.setSize (205, 266);
    const auto d = reverse.getFrameDestination();
    EXPECT_EQ (d.getWidth(), 205);
    EXPECT_EQ (d.getX(), 0);
    EXPECT_NEAR (d.getY() * 2 + d.getHeight(), 266, 1);

    reverse.useInsets = true;
    reverse.insetLeft = 10;
    reverse.insetRight = 20;
    reverse.setSize (246 + 30, 141);
    // With insets the frame fits into the width left between them: 276 - 10 - 20 = 246, so it is
    // drawn at natural size from x 10.
    EXPECT_EQ (reverse.getFrameDestination(), juce::Rectangle<int> (10, 0, 246, 141));

    reverse.insetRight = 300;   // no room left: nothing is drawn
    // An inset wider than the component leaves a negative width, and no frame is placed.
    EXPECT_TRUE (reverse.getFrameDestination().isEmpty());
}

TEST (ControlsButtons, PlaceholderWithoutAUsableStrip)
{
    FilmStripButton noStrip (3);
    noStrip.setSize (60, 40);
    noStrip.setState (2);
    snapshot (noStrip, "film-strip-button-placeholder-state-2");
    // Without a strip the button paints a placeholder for its state, and there is no frame
    // rectangle.
    EXPECT_TRUE (noStrip.getFrameDestination().isEmpty());

    // A frame height of 0 has nothing to scale: the placeholder again, no division by zero.
    FilmStripButton zeroHeight (2);
    zeroHeight.setFilmStrip (embeddedImage (BinaryData::ONOFF_png, BinaryData::ONOFF_pngSize), 0);
    zeroHeight.setSize (60, 40);
    EXPECT_TRUE (zeroHeight.getFrameDestination().isEmpty());
    snapshot (zeroHeight, {});
}

TEST (ControlsButtons, FreezeButtonLeftClickTogglesRightClickOnlyReports)
{
    FreezeButton freeze;
    freeze.setSize (120, 120);
    int clicks = 0, rightClicks = 0;
    juce::String id;
    freeze.onClick = [&] { ++clicks; };
    freeze.onRightClick = [&] (juce::Component* c, const juce::String& p) { ++rightClicks; id = p; EXPECT_EQ (c, &freeze); };
    freeze.paramId = "freeze";

    // A left press toggles the button and calls onClick.
    freeze.mouseDown (mouseEvent (freeze, { 60, 60 }));
    EXPECT_TRUE (freeze.isActive());
    EXPECT_EQ (clicks, 1);

    // A right press leaves the state alone and passes the button and its paramId to onRightClick,
    // not onClick.
    freeze.mouseDown (mouseEvent (freeze, { 60, 60 }, rightButton()));
    EXPECT_TRUE (freeze.isActive());
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (id, "freeze");

    // setActive changes the state without calling onClick.
    freeze.setActive (false);
    EXPECT_FALSE (freeze.isActive());
    EXPECT_EQ (clicks, 1);
}

TEST (ControlsButtons, FreezeIconIsTintedOnADeepCopy)
{
    juce::Image icon (juce::Image::ARGB, 3, 1, true);
    icon.setPixelAt (0, 0, juce::Colours::black);                        // alpha 255
    icon.setPixelAt (1, 0, juce::Colours::black.withAlpha ((juce::uint8) 1));
    // pixel 2 stays fully transparent

    const auto lit = FreezeButton::createTintedIcon (icon, juce::Colour (0xff00ccaa), 0.9f);
    const auto unlit = FreezeButton::createTintedIcon (icon, juce::Colours::white, 0.35f);

    // The new alpha is the source alpha times the factor: 255 x 0.9 = 229.5, which rounds to 230.
    EXPECT_EQ (lit.getPixelAt (0, 0).getAlpha(), 230);
    // The pixel is read back from premultiplied storage, so its green may be off 0xcc by rounding.
    EXPECT_NEAR (lit.getPixelAt (0, 0).getGreen(), 0xcc, 2);   // stored premultiplied
    // 255 x 0.35 = 89.25 gives 89, and the pixel with alpha 1 gives 0.35, which comes out as 0.
    EXPECT_EQ (unlit.getPixelAt (0, 0).getAlpha(), 89);
    EXPECT_EQ (unlit.getPixelAt (1, 0).getAlpha(), 0);
    EXPECT_EQ (lit.getPixelAt (2, 0).getAlpha(), 0);

    // The source keeps its pixels: the tint went to a copy, not to shared pixel data.
    EXPECT_EQ (icon.getPixelAt (0, 0), juce::Colours::black);
    EXPECT_EQ (icon.getPixelAt (1, 0).getAlpha(), 1);
}

TEST (ControlsButtons, FreezePaintLeavesTheCachedIconUntouched)
{
    const auto cached = embeddedImage (BinaryData::Snowflake_png, BinaryData::Snowflake_pngSize);
    ASSERT_EQ (cached.getWidth(), 90);
    // A deep copy, so this comparison does not change when the cached pixels do.
    const auto before = cached.createCopy();

    FreezeButton freeze;
    freeze.icon = cached;   // shares the cache's pixels, as the editor's copy does
    freeze.activeColour = juce::Colour (0xff00ccaa);
    freeze.setSize (120, 120);
    // The icon is centred around 60 with its offset truncated, so x and y come out as 8, not 9.
    EXPECT_EQ (freeze.getIconDestination(), juce::Rectangle<int> (8, 8, 102, 102));   // 60 - 51.000005, truncated

    snapshot (freeze, "freeze-unlit");
    freeze.setActive (true);
    snapshot (freeze, "freeze-lit-plate");

    // Samples the cached image on a 7 px grid after drawing both looks; any change shows that
    // painting tinted the shared pixels.
    for (int y = 0; y < 90; y += 7)
        for (int x = 0; x < 90; x += 7)
            ASSERT_EQ (cached.getPixelAt (x, y), before.getPixelAt (x, y));
}

// The button keeps its picture as an image between frames. Drawn over a varied backdrop, that
// image must show what painting the button directly shows, at the screen's resolution too (a
// window drawn at twice the scale), and follow it when the button is lit and recoloured.
TEST (ControlsButtons, FreezeButtonKeptPictureMatchesItsDirectDrawing)
{
    FreezeButton freeze;
    // The cached image exists from construction, before an icon or size is set.
    EXPECT_NE (freeze.getCachedComponentImage(), nullptr);   // kept from the start
    freeze.icon = embeddedImage (BinaryData::Snowflake_png, BinaryData::Snowflake_pngSize);

    freeze.setSize (120, 120);
    BackdropWindow window (freeze);
    auto picture = [&window] (bool kept, float scale) { return window.picture (kept, scale); };

    for (auto scale : { 1.0f, 2.0f })
    {
        freeze.setActive (false);
        freeze.activeColour = juce::Colour (0xffee8833);
        const auto keptUnlit = picture (true, scale);
        EXPECT_LE (largestPixelDifference (keptUnlit, picture (false, scale)), 2) << "unlit at " << scale;

        // Lit, then recoloured, while a kept picture exists: the next frame shows the new look.
        picture (true, scale);
        freeze.setActive (true);
        const auto keptLit = picture (true, scale);
        EXPECT_LE (largestPixelDifference (keptLit, picture (false, scale)), 2) << "lit at " << scale;

        picture (true, scale);
        freeze.activeColour = juce::Colour (0xff00ccaa);
        // The colour is a plain field, set directly, so repaint() is what marks the kept picture
        // as stale.
        freeze.repaint();
        const auto keptRecoloured = picture (true, scale);
        EXPECT_LE (largestPixelDifference (keptRecoloured, picture (false, scale)), 2) << "recoloured at " << scale;

        // Differences above 100 show that lighting and recolouring visibly changed the picture, so
        // the matches above are not trivial.
        EXPECT_GT (largestPixelDifference (keptLit, keptUnlit), 100) << scale;
        EXPECT_GT (largestPixelDifference (keptRecoloured, keptLit), 100) << scale;
    }
}

TEST (ControlsButtons, InfoButtonToggles)
{
    InfoButton info;
    info.setSize (75, 75);
    // dontSendNotification sets the state without any click callbacks.
    info.setToggleState (true, juce::dontSendNotification);
    snapshot (info, "info-button-on");

    info.triggerClick();
    // triggerClick posts the click as a message, so it takes effect only once the posted message
    // is dispatched.
    EXPECT_TRUE (TestMessageLoop::dispatchPosted());
    EXPECT_FALSE (info.getToggleState());
    snapshot (info, "info-button-off");
}

TEST (ControlsButtons, ArtefactSwitchStrips)
{
    // Room for three 222 px mode switches, two 205 px direction toggles and two 99 px power
    // buttons side by side.
    Host panel (3 * 222 + 2 * 205 + 2 * 99, 266);
    juce::OwnedArray<juce::Component> owned;
    int x = 0;

    for (int mode = 0; mode < 3; ++mode)
    {
        auto* s = new ThreeWayModeSwitch();
        owned.add (s);
        s->setFilmStrip (embeddedImage (BinaryData::MODE_png, BinaryData::MODE_pngSize), 144);
        s->setState (mode);
        panel.addAndMakeVisible (s);
        s->setBounds (x, 0, 222, 144);
        x += 222;
    }

    for (int state = 0; state < 2; ++state)
    {
        auto* t = new TwoWayToggle();
        owned.add (t);
        t->setFilmStrip (embeddedImage (BinaryData::ONOFF_png, BinaryData::ONOFF_pngSize), 141);
        t->setState (state);
        panel.addAndMakeVisible (t);
        t->setBounds (x, 0, 205, 266);
        x += 205;
    }

    for (int state = 0; state < 2; ++state)
    {
        auto* t = new TwoWayToggle();
        owned.add (t);
        // The power-button strip has frames 206 px tall, which are scaled down into 99 x 99.
        t->setFilmStrip (embeddedImage (BinaryData::BYPASS_BTN_png, BinaryData::BYPASS_BTN_pngSize), 206);
        t->setState (state);
        panel.addAndMakeVisible (t);
        t->setBounds (x, 0, 99, 99);
        x += 99;
    }

    snapshot (panel, "switches-mode-0-1-2-reverse-off-on-power-off-on");
    // deleteAllChildren deletes the switches, and clearQuick (false) then empties the OwnedArray
    // without deleting them again, so each one is deleted once.
    panel.deleteAllChildren();
    owned.clearQuick (false);
}
