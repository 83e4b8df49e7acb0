/*
 * Tests FilmStripKnobWithPopup, a slider that paints one frame of a vertical film strip chosen
 * from its value and shows a value bubble while pressed. The frame tests set a range and a strip,
 * then read back the chosen frame. The paint tests check when a strip is unusable and which frame
 * size is kept. The mouse tests call mouseDown, mouseDrag and mouseUp directly on a knob inside a
 * Host. They follow the bubble from its creation to its delayed removal and use TestMessageLoop to
 * let pending calls run.
 */
#include "tests/ControlsTestSupport.h"

#include "controls/FilmStripKnobWithPopup.h"

#include <BinaryData.h>

using namespace ControlsTestSupport;

namespace
{
    // A small strip of `frames` frames, each a different shade, for frame-selection tests.
    juce::Image makeStrip (int frames, int frameWidth = 8, int frameHeight = 6)
    {
        // Frames are stacked top to bottom, frame i filling the rows from i * frameHeight; with
        // the defaults, 120 frames make an 8 by 720 image.
        juce::Image strip (juce::Image::ARGB, frameWidth, frameHeight * frames, true);
        juce::Graphics g (strip);

        for (int i = 0; i < frames; ++i)
        {
            // Each frame gets red channel i so frames differ; a uint8 allows 256 distinct shades,
            // more than any test uses.
            g.setColour (juce::Colour ((juce::uint8) i, 0, 0));
            g.fillRect (0, i * frameHeight, frameWidth, frameHeight);
        }

        return strip;
    }

    juce::Image knobStrip()
    {
        // The image cache hands repeat calls the same decoded data, which
        // ArtefactKnobFramesAcrossTheTravel checks.
        return juce::ImageCache::getFromMemory (BinaryData::KNOB_png, BinaryData::KNOB_pngSize);
    }
}

TEST (ControlsKnob, FrameFollowsTheValueAcrossTheRange)
{
    FilmStripKnobWithPopup knob;
    knob.setRange (0.0, 100.0);
    knob.setFilmStrip (makeStrip (120), 120);

    struct Case { double value; int frame; };
    // The expected frames are the value's proportion times 119, rounded down: 50 gives 59.5, so
    // 59; 25 gives 29.75, so 29; 99.9 gives 118.88, so 118.
    for (auto c : { Case { 0.0, 0 }, Case { 100.0, 119 }, Case { 50.0, 59 }, Case { 25.0, 29 }, Case { 99.9, 118 } })
    {
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knob.getCurrentFrameIndex(), c.frame) << "value " << c.value;
    }
}

TEST (ControlsKnob, SkewedRangeSelectsFramesByPositionNotValue)
{
    FilmStripKnobWithPopup knob;
    // Start 0, end 100, interval 0, skew 0.5.
    knob.setNormalisableRange ({ 0.0, 100.0, 0.0, 0.5 });
    knob.setFilmStrip (makeStrip (120), 120);

    knob.setValue (25.0, juce::dontSendNotification);   // proportion 0.5 with skew 0.5
    // Following the raw value, 25 would give frame 29; the proportion 0.5 times 119 gives 59.
    EXPECT_EQ (knob.getCurrentFrameIndex(), 59);
}

TEST (ControlsKnob, EditorStripIsDrawnCentredInASquareKnob)
{
    const auto strip = knobStrip();
    ASSERT_TRUE (strip.isValid());

    FilmStripKnobWithPopup knob;
    knob.setFilmStrip (strip, 120);
    knob.setSize (216, 216);

    // The expected frame size is the strip's width, and its height divided by 120 frames.
    EXPECT_EQ (knob.getFrameWidth(), 488);
    EXPECT_EQ (knob.getFrameHeight(), 482);
    // The 488 by 482 frame is fitted 216 wide keeping its shape: 482 * 216 / 488 is about 213.3,
    // so 213 high, with (216 - 213) / 2 rounded down to 1 pixel above.
    EXPECT_EQ (knob.getFrameDestination(), juce::Rectangle<int> (0, 1, 216, 213));
}

TEST (ControlsKnob, UnusableStripsPaintThePlainSlider)
{
    struct Case { const char* name; juce::Image strip; int frames; };
    // Each case leaves no positive frame count or frame height, so paint must fall back rather
    // than divide by it.
    const Case cases[] = {
        { "no strip",                 juce::Image(),        120 },
        { "no frames",                makeStrip (4),        0 },
        { "negative frames",          makeStrip (4),        -3 },
        { "strip shorter than count", makeStrip (10, 8, 1), 120 },   // 10 pixels high: frames of height 0
    };

    for (const auto& c : cases)
    {
        FilmStripKnobWithPopup knob;
        knob.setFilmStrip (c.strip, c.frames);
        knob.setSize (60, 60);
        // canPaintFilmStrip reports whether paint would use the strip.
        EXPECT_FALSE (knob.canPaintFilmStrip()) << c.name;

        juce::Image target (juce::Image::ARGB, 60, 60, true);
        juce::Graphics g (target);
        knob.paint (g);   // the plain rotary slider; no division by a zero frame size
    }
}

TEST (ControlsKnob, InvalidStripKeepsThePreviousFrameSize)
{
    FilmStripKnobWithPopup knob;
    // A 10 by 28 strip of four 7-pixel frames sets the size; the invalid strip that follows must
    // not overwrite it.
    knob.setFilmStrip (makeStrip (4, 10, 7), 4);
    knob.setFilmStrip (juce::Image(), 4);

    EXPECT_EQ (knob.getFrameWidth(), 10);
    EXPECT_EQ (knob.getFrameHeight(), 7);
    EXPECT_FALSE (knob.canPaintFilmStrip());
}

TEST (ControlsKnob, RightClickCallsBackOnlyWithAnIdentifier)
{
    Host host (400, 300);
    FilmStripKnobWithPopup knob;
    host.addAndMakeVisible (knob);
    knob.setBounds (100, 100, 80, 80);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.3, juce::dontSendNotification);

    int calls = 0;
    juce::Component* reported = nullptr;
    juce::String reportedId;
    // The callback records the component and identifier of each call so the test can check both.
    knob.onRightClick = [&] (juce::Component* c, const juce::String& id) { ++calls; reported = c; reportedId = id; };

    // Without an identifier: nothing at all.
    knob.mouseDown (mouseEvent (knob, { 40, 40 }, rightButton()));
    knob.mouseUp (mouseEvent (knob, { 40, 40 }, rightButton()));
    EXPECT_EQ (calls, 0);

    // Once paramId is set, a right press, drag and release give exactly one call; the drag leaves
    // the value at 0.3 and no bubble appears.
    knob.paramId = "decay";
    knob.mouseDown (mouseEvent (knob, { 40, 40 }, rightButton()));
    knob.mouseDrag (mouseEvent (knob, { 40, 0 }, rightButton()));
    knob.mouseUp (mouseEvent (knob, { 40, 0 }, rightButton()));

    EXPECT_EQ (calls, 1);
    EXPECT_EQ (reported, &knob);
    EXPECT_EQ (reportedId, "decay");
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.3);
    EXPECT_EQ (knob.getPopup(), nullptr);
}

TEST (ControlsKnob, RightDragAfterALeftDragDoesNotMoveTheKnob)
{
    Host host (400, 300);
    FilmStripKnobWithPopup knob;
    host.addAndMakeVisible (knob);
    knob.setBounds (100, 100, 80, 80);
    knob.setRange (0.0, 1.0);
    knob.paramId = "size";
    knob.onRightClick = [] (juce::Component*, const juce::String&) {};

    // A left drag upward moves the value and creates a bubble; the right drag that follows, 100
    // pixels up, must leave the value alone.
    knob.mouseDown (mouseEvent (knob, { 40, 40 }));
    knob.mouseDrag (mouseEvent (knob, { 40, 20 }));
    knob.mouseUp (mouseEvent (knob, { 40, 20 }));
    const auto afterLeftDrag = knob.getValue();

    knob.mouseDown (mouseEvent (knob, { 40, 40 }, rightButton()));
    knob.mouseDrag (mouseEvent (knob, { 40, -60 }, rightButton()));
    knob.mouseUp (mouseEvent (knob, { 40, -60 }, rightButton()));
    EXPECT_DOUBLE_EQ (knob.getValue(), afterLeftDrag);

    // The left drag's bubble goes a little after its release.
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return knob.getPopup() == nullptr; }));
}

TEST (ControlsKnob, BubbleIsPlacedAboveTheKnobInsideTheTopLevelComponent)
{
    // The bubble is 70 by 28, centred on the knob and 33 pixels above its top, then kept 5 pixels
    // inside the top-level component: the first case gives x = 200 + 30 - 35 = 195 and y = 100 -
    // 33 = 67, and the last gives x = 400 - 5 - 70 = 325.
    struct Case { juce::Rectangle<int> knob; juce::Rectangle<int> bubble; };
    const Case cases[] = {
        { { 200, 100, 60, 60 }, { 195, 67, 70, 28 } },    // centred 33 pixels above
        { {   5, 100, 60, 60 }, {   5, 67, 70, 28 } },    // centre at 35 < 40: x = 5
        { { 200,  20, 60, 60 }, { 195,  5, 70, 28 } },    // top at 20 < 39: y = 5
        { { 370, 100, 30, 30 }, { 325, 67, 70, 28 } },    // right edge: x = W - 75
    };

    for (const auto& c : cases)
    {
        Host host (400, 300);
        juce::Component panel;   // one level of nesting: coordinates go through the parent chain
        host.addAndMakeVisible (panel);
        panel.setBounds (0, 0, 400, 300);

        FilmStripKnobWithPopup knob;
        panel.addAndMakeVisible (knob);
        knob.setBounds (c.knob);

        // A left press creates the bubble, which is added to the host rather than to the panel.
        knob.mouseDown (mouseEvent (knob, { 5, 5 }));
        ASSERT_NE (knob.getPopup(), nullptr);
        EXPECT_EQ (knob.getPopup()->getParentComponent(), &host);
        EXPECT_EQ (knob.getPopup()->getBounds(), c.bubble) << c.knob.toString();
        knob.mouseUp (mouseEvent (knob, { 5, 5 }));
    }

    // The removals the released bubbles left pending run, each finding its knob gone.
    EXPECT_TRUE (TestMessageLoop::settle());
}

TEST (ControlsKnob, BubbleLivesFromPressUntilShortlyAfterRelease)
{
    Host host (400, 300);
    FilmStripKnobWithPopup knob;
    host.addAndMakeVisible (knob);
    knob.setBounds (150, 150, 80, 80);
    knob.setRange (0.0, 10.0);
    knob.setValue (4.0, juce::dontSendNotification);
    // The formatter set here is what getTextFromValue uses, giving "4.0 s" for the value 4.
    knob.textFromValueFunction = [] (double v) { return juce::String (v, 1) + " s"; };

    knob.mouseDown (mouseEvent (knob, { 40, 40 }));
    auto* bubble = knob.getPopup();
    ASSERT_NE (bubble, nullptr);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "4.0 s");

    // The bubble fades in from the press; the snapshot waits for full opacity so it is not caught
    // half transparent.
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return bubble->getAlpha() == 1.0f; }));   // faded in
    writeArtefact (bubble->createComponentSnapshot (bubble->getLocalBounds()), "knob-value-bubble");

    knob.mouseUp (mouseEvent (knob, { 40, 40 }));
    // On release the same bubble stays the knob's popup but is hidden; it is removed only later.
    ASSERT_EQ (knob.getPopup(), bubble);
    EXPECT_FALSE (bubble->isVisible());

    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return knob.getPopup() == nullptr; }));
    // The host is back to a single child once both the bubble and any fading image are gone.
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return host.getNumChildComponents() == 1; }))
        << "only the knob: no bubble, no fading snapshot left";
}

TEST (ControlsKnob, NewPressRightAfterAReleaseKeepsItsBubble)
{
    Host host (400, 300);
    FilmStripKnobWithPopup knob;
    host.addAndMakeVisible (knob);
    knob.setBounds (150, 150, 80, 80);

    // Pressed again before the loop runs: the first release's removal is still pending then, on
    // every machine.
    knob.mouseDown (mouseEvent (knob, { 40, 40 }));
    // This release leaves the first bubble's removal pending.
    knob.mouseUp (mouseEvent (knob, { 40, 40 }));

    knob.mouseDown (mouseEvent (knob, { 40, 40 }));
    auto* second = knob.getPopup();
    pumpMessages (400);   // the first release's removal falls due while the button is still held

    // The stale removal must leave the bubble of the second press in place.
    EXPECT_EQ (knob.getPopup(), second);
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (second->isVisible());

    knob.mouseUp (mouseEvent (knob, { 40, 40 }));
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return knob.getPopup() == nullptr; }));
}

TEST (ControlsKnob, DestroyingTheKnobWhileItsBubbleFadesIsHarmless)
{
    Host host (400, 300);
    {
        // The knob is pressed and released inside this scope, so it is destroyed while its
        // bubble's removal is still pending.
        FilmStripKnobWithPopup knob;
        host.addAndMakeVisible (knob);
        knob.setBounds (150, 150, 80, 80);
        knob.mouseDown (mouseEvent (knob, { 40, 40 }));
        knob.mouseUp (mouseEvent (knob, { 40, 40 }));
    }

    // Destroying the knob also took its bubble off the host.
    EXPECT_EQ (host.getNumChildComponents(), 0);
    EXPECT_TRUE (TestMessageLoop::settle());   // the bubble's removal has run, finding no knob
    EXPECT_EQ (host.getNumChildComponents(), 0);
}

TEST (ControlsKnob, ArtefactKnobFramesAcrossTheTravel)
{
    const auto strip = knobStrip();
    ASSERT_TRUE (strip.isValid());

    // The image cache hands every knob the same decoded strip.
    const auto again = knobStrip();
    // Comparing the pixel data pointers shows both images share one decoded bitmap.
    EXPECT_EQ (juce::Image::BitmapData (strip, juce::Image::BitmapData::readOnly).data,
               juce::Image::BitmapData (again, juce::Image::BitmapData::readOnly).data);

    Host row (5 * 216, 216);
    juce::OwnedArray<FilmStripKnobWithPopup> knobs;

    for (int i = 0; i < 5; ++i)
    {
        auto* knob = knobs.add (new FilmStripKnobWithPopup());
        knob->setRange (0.0, 1.0);
        // Values 0, 0.25, 0.5, 0.75 and 1 give frames 0, 29, 59, 89 and 119 (0.25 * 119 = 29.75,
        // 0.75 * 119 = 89.25), the frames the artefact name lists.
        knob->setValue (i / 4.0, juce::dontSendNotification);
        knob->setFilmStrip (strip, 120);
        row.addAndMakeVisible (knob);
        knob->setBounds (i * 216, 0, 216, 216);
    }

    snapshot (row, "knob-frames-0-29-59-89-119");

    FilmStripKnobWithPopup mix;
    mix.setFilmStrip (strip, 120);
    mix.setSize (171, 171);
    // mix keeps its default range, so it is set to 0.7 of whatever maximum that range has.
    mix.setValue (mix.getMaximum() * 0.7, juce::dontSendNotification);
    snapshot (mix, "knob-mix-size-171");
}
