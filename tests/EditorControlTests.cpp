// The editor's controls at work: value texts, captions and colours per mode, the switch callbacks
// and the listener that follows changes made elsewhere, the bypass overlay, the timer, the
// freeze key and the closing of popups by a press on the background.

#include "tests/EditorTestSupport.h"

#include "editor/BypassOverlay.h"
#include "editor/ModEditPopup.h"

#include <atomic>
#include <thread>

using namespace EditorTestSupport;

namespace
{
    using EditorControls = EditorFixture;

    const juce::Colour spaceColour (0xffee8833), plateColour (0xff00ccaa), grainColour (0xffaa44ff);
}

TEST_F (EditorControls, KnobsAndSlidersShowTheirValueTexts)
{
    auto& window = openEditor();

    struct Case { juce::Slider* slider; double value; const char* text; };

    const Case cases[] {
        { &window.decayKnob, 0, "0.5 s" }, { &window.decayKnob, 26, "2.5 s" }, { &window.decayKnob, 56, "5.6 s" },
        { &window.decayKnob, 73, "9.9 s" }, { &window.decayKnob, 74, "10 s" }, { &window.decayKnob, 80, "13 s" },
        { &window.decayKnob, 93, "30 s" }, { &window.decayKnob, 99, "30 s" },
        { &window.predelayKnob, 37, "185 ms" }, { &window.predelayKnob, 100, "500 ms" }, { &window.predelayKnob, 0, "0 ms" },
        { &window.sizeKnob, 42, "42 %" }, { &window.mixKnob, 26, "26 %" }, { &window.stereoDriftKnob, 50, "50 %" },
        { &window.dampingKnob, 65, "65 %" },
        { &window.highPassSlider, 120, "120 Hz" }, { &window.lowPassSlider, 7410, "7410 Hz" },
        { &window.inputGainSlider, -6, "-6.0 dB" }, { &window.outputGainSlider, 0, "0.0 dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.slider->getTextFromValue (c.value), c.text) << c.value;

    // The mode knob follows the mode switch's state each time it is asked, without any change
    // of its value.
    const auto defaultModeKnob = (double) parameter ("mode_knob").convertFrom0to1 (parameter ("mode_knob").getDefaultValue());
    EXPECT_EQ (window.modeKnob.getTextFromValue (defaultModeKnob), "79 %");
    EXPECT_EQ (window.modeKnob.getTextFromValue (100.0), "100 %");

    window.modeSwitch.setState (2);
    EXPECT_EQ (window.modeKnob.getTextFromValue (defaultModeKnob), "162 ms");
    EXPECT_EQ (window.modeKnob.getTextFromValue (100.0), "200 ms");

    window.modeSwitch.setState (1);
    EXPECT_EQ (window.modeKnob.getTextFromValue (defaultModeKnob), "79 %");
}

TEST_F (EditorControls, AttachedControlsFollowTheirParametersAndResetToTheirDefaults)
{
    auto& window = openEditor();

    struct Case { juce::Slider* slider; const char* id; double defaultValue; };

    const Case cases[] {
        { &window.outputGainSlider, "outputGain", 0.0 }, { &window.lowPassSlider, "lpFilter", 7410.0 },
        { &window.highPassSlider, "hpFilter", 20.0 }, { &window.decayKnob, "decay", 56.0 },
        { &window.mixKnob, "mix", 26.0 }, { &window.widthSlider, "width", 100.0 }, { &window.pitchSlider, "pitch", 50.0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (c.slider->isDoubleClickReturnEnabled()) << c.id;
        EXPECT_NEAR (c.slider->getDoubleClickReturnValue(), c.defaultValue, 1.0e-3) << c.id;
    }

    // The editor leaves "pitch" and its slider's range to the parameter when it opens.
    EXPECT_EQ (window.pitchSlider.getInterval(), 1.0);

    window.sizeKnob.setValue (42.0, juce::sendNotificationSync);
    EXPECT_EQ (raw ("size"), 42.0f);

    setRaw ("mix", 80.0f);
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return window.mixKnob.getValue() == 80.0; }));
    EXPECT_EQ (window.mixKnob.getValue(), 80.0);

    // The sync-rate box and the WET button through their attachments.
    window.syncRateCombo.setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ ((int) raw ("sync_rate"), 4);
    EXPECT_EQ (window.syncRateCombo.getItemText (6), "4 Bars");

    click (window.wetButton);
    EXPECT_EQ (raw ("wet_lock"), 1.0f);
    click (window.wetButton);
    EXPECT_EQ (raw ("wet_lock"), 0.0f);
    EXPECT_EQ (host.eventsFor (indexOf ("wet_lock")),
               juce::StringArray ({ "begin", "change 1.00", "end", "begin", "change 0.00", "end" }));
}

TEST_F (EditorControls, CaptionsColoursAndEditButtonsFollowTheMode)
{
    struct Case { int mode; const char* modeKnobCaption; bool diffEditShown; juce::Colour colour; };

    const Case cases[] { { 0, "DIFF", true, spaceColour }, { 1, "DIFF", true, plateColour }, { 2, "GRAIN", false, grainColour } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        setRaw ("mode", (float) c.mode);

        // As the window opens, and when the host moves the mode while it is open.
        for (const auto reopen : { true, false })
        {
            if (reopen)
            {
                openEditor();
            }
            else
            {
                setRaw ("mode", (float) ((c.mode + 1) % 3));
                setRaw ("mode", (float) c.mode);

                // The switch follows through a posted message per change; the second one has come
                // once every message posted so far has.
                EXPECT_TRUE (TestMessageLoop::dispatchPosted());
            }

            auto& window = *editor;
            EXPECT_EQ (window.modeSwitch.getState(), c.mode);
            EXPECT_EQ (window.captionLabels[5].getText(), c.modeKnobCaption);
            EXPECT_EQ (window.captionLabels[1].getText(), "SIZE");
            EXPECT_EQ (window.diffEditButton.isVisible(), c.diffEditShown);
            EXPECT_EQ (window.grainEditButton.isVisible(), ! c.diffEditShown);
            EXPECT_TRUE (window.modeKnob.isVisible());
            EXPECT_EQ (window.freezeButton.activeColour, c.colour);
            EXPECT_EQ (window.widthSlider.accentColour, c.colour);
            EXPECT_EQ (window.pitchSlider.accentColour, c.colour);

            for (auto& meter : window.inputMeters)
                EXPECT_EQ (meter.getMeterColour(), c.colour);
            for (auto& meter : window.outputMeters)
                EXPECT_EQ (meter.getMeterColour(), c.colour);

            EXPECT_EQ (window.visualizer.displayMode, c.mode);
        }
    }

    // The captions carry their design font sizes.
    auto& window = *editor;
    auto base = [] (juce::Label& label) { return (double) label.getProperties()["baseFontSize"]; };
    EXPECT_EQ (base (window.captionLabels[0]), 35.0);
    EXPECT_EQ (base (window.captionLabels[7]), (double) (24.0f * 1.2f));
    EXPECT_EQ (base (window.captionLabels[9]), 20.0);
    EXPECT_EQ (base (window.eqLabel), 28.0);
    EXPECT_EQ (base (window.smallSliderLabels[0]), 28.0);

    for (auto* label : { &window.captionLabels[0], &window.captionLabels[8], &window.captionLabels[11],
                         &window.smallSliderLabels[3], &window.plasmaLabels[1], &window.eqLabel })
        EXPECT_NE (base (*label), 24.0) << label->getText();
}

TEST_F (EditorControls, SwitchClicksSetTheirParametersInsideGestures)
{
    auto& window = openEditor();

    // Mode: a press in the right third of the switch picks Grain.
    window.modeSwitch.mouseDown (mouseEvent (window.modeSwitch, { (float) window.modeSwitch.getWidth() - 2.0f, 5.0f }));
    EXPECT_EQ ((int) raw ("mode"), 2);
    EXPECT_EQ (window.captionLabels[5].getText(), "GRAIN");
    EXPECT_EQ (host.eventsFor (indexOf ("mode")), juce::StringArray ({ "begin", "change 1.00", "end" }));

    // Freeze: lit and on, then off.
    window.freezeButton.mouseDown (mouseEvent (window.freezeButton, { 10.0f, 10.0f }));
    EXPECT_TRUE (window.freezeButton.isActive());
    EXPECT_EQ (raw ("freeze"), 1.0f);
    window.freezeButton.mouseDown (mouseEvent (window.freezeButton, { 10.0f, 10.0f }));
    EXPECT_EQ (raw ("freeze"), 0.0f);
    EXPECT_EQ (host.eventsFor (indexOf ("freeze")),
               juce::StringArray ({ "begin", "change 1.00", "end", "begin", "change 0.00", "end" }));

    // FWD/REV shows the sync-rate box with REV.
    EXPECT_FALSE (window.syncRateCombo.isVisible());
    window.reverseToggle.mouseDown (mouseEvent (window.reverseToggle, { 10.0f, 10.0f }));
    EXPECT_EQ (raw ("color"), 1.0f);
    EXPECT_TRUE (window.syncRateCombo.isVisible());
    window.reverseToggle.mouseDown (mouseEvent (window.reverseToggle, { 10.0f, 10.0f }));
    EXPECT_EQ (raw ("color"), 0.0f);
    EXPECT_FALSE (window.syncRateCombo.isVisible());

    // Power off: bypassed, and the overlay covers the window at once; power on removes it on the
    // next turn of the message loop.
    window.powerToggle.mouseDown (mouseEvent (window.powerToggle, { 10.0f, 10.0f }));
    EXPECT_EQ (raw ("bypass"), 1.0f);
    ASSERT_NE (window.bypassOverlay, nullptr);
    EXPECT_EQ (window.bypassOverlay->getBounds(), window.getLocalBounds());
    EXPECT_TRUE (window.bypassOverlay->isVisible());
    EXPECT_EQ (window.getChildComponent (window.getNumChildComponents() - 1), window.bypassOverlay.get())
        << "the overlay lies above every other child, the freeze button too";

    window.powerToggle.mouseDown (mouseEvent (window.powerToggle, { 10.0f, 10.0f }));
    EXPECT_EQ (raw ("bypass"), 0.0f);
    EXPECT_NE (window.bypassOverlay, nullptr);
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return window.bypassOverlay == nullptr; }));
    EXPECT_EQ (host.eventsFor (indexOf ("bypass")),
               juce::StringArray ({ "begin", "change 1.00", "end", "begin", "change 0.00", "end" }));

    // The right button on the freeze button only asks for the MIDI-learn menu.
    const auto freezeBefore = raw ("freeze");
    juce::String askedFor;
    window.freezeButton.onRightClick = [&askedFor] (juce::Component*, const juce::String& id) { askedFor = id; };
    window.freezeButton.mouseDown (mouseEvent (window.freezeButton, { 10.0f, 10.0f }, rightButton()));
    EXPECT_EQ (askedFor, "freeze");
    EXPECT_EQ (raw ("freeze"), freezeBefore);
}

TEST_F (EditorControls, SwitchesFollowChangesMadeElsewhereOnAnyThread)
{
    auto& window = openEditor();

    // From another thread, as automation on the audio thread would.
    std::thread automation ([this]
    {
        setRaw ("mode", 1.0f);
        setRaw ("freeze", 1.0f);
        setRaw ("color", 1.0f);
        setRaw ("bypass", 1.0f);
    });
    automation.join();

    // Nothing changes before the message thread gets there.
    EXPECT_EQ (window.modeSwitch.getState(), 0);
    EXPECT_TRUE (TestMessageLoop::runUntil ([&]
    {
        return window.modeSwitch.getState() == 1 && window.freezeButton.isActive()
            && window.reverseToggle.getState() == 1 && window.powerToggle.getState() == 0;
    }));

    EXPECT_EQ (window.modeSwitch.getState(), 1);
    EXPECT_EQ (window.freezeButton.activeColour, plateColour);
    EXPECT_TRUE (window.freezeButton.isActive());
    EXPECT_EQ (window.reverseToggle.getState(), 1);
    EXPECT_TRUE (window.syncRateCombo.isVisible());
    EXPECT_EQ (window.powerToggle.getState(), 0);

    // A bypass from the host only moves the power switch: no overlay comes or goes.
    EXPECT_EQ (window.bypassOverlay, nullptr);
    setRaw ("bypass", 0.0f);
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return window.powerToggle.getState() == 1; }));

    // Following a change sets nothing again.
    const auto eventsBefore = host.events.size();
    setRaw ("color", 0.0f);
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return ! window.syncRateCombo.isVisible(); }));
    EXPECT_EQ (host.events.size(), eventsBefore + 1);

    // Values out of the switch's range are clamped.
    window.switchListener->parameterChanged ("mode", 7.0f);
    EXPECT_TRUE (TestMessageLoop::dispatchPosted());
    EXPECT_EQ (window.modeSwitch.getState(), 2);
    window.switchListener->parameterChanged ("mode", -1.0f);
    EXPECT_TRUE (TestMessageLoop::dispatchPosted());
    EXPECT_EQ (window.modeSwitch.getState(), 0);

    // "freeze" at exactly 0.5 stays unlit.
    window.switchListener->parameterChanged ("freeze", 0.5f);
    EXPECT_TRUE (TestMessageLoop::dispatchPosted());
    EXPECT_FALSE (window.freezeButton.isActive());
}

TEST_F (EditorControls, OpeningWhileBypassedShowsTheOverlayAndAPressRemovesIt)
{
    setRaw ("bypass", 1.0f);
    auto& window = openEditor();

    EXPECT_EQ (window.powerToggle.getState(), 0);
    ASSERT_NE (window.bypassOverlay, nullptr);
    EXPECT_EQ (window.bypassOverlay->getBounds(), window.getLocalBounds());
    EXPECT_EQ (window.getChildren().getLast(), window.bypassOverlay.get());

    // Two quick presses, one of them with the right button: two gestures, one deletion.
    auto* overlay = window.bypassOverlay.get();
    overlay->mouseDown (mouseEvent (*overlay, { 100.0f, 100.0f }, rightButton()));
    EXPECT_EQ (window.bypassOverlay.get(), overlay);
    overlay->mouseDown (mouseEvent (*overlay, { 100.0f, 100.0f }));
    EXPECT_EQ (raw ("bypass"), 0.0f);
    EXPECT_EQ (window.powerToggle.getState(), 1);

    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return window.bypassOverlay == nullptr; }));
    EXPECT_EQ (host.eventsFor (indexOf ("bypass")),
               juce::StringArray ({ "change 1.00", "begin", "change 0.00", "end", "begin", "change 0.00", "end" }));

    // The layout keeps a new overlay over the whole window.
    window.powerToggle.mouseDown (mouseEvent (window.powerToggle, { 10.0f, 10.0f }));
    window.setSize (1888, 1032);
    EXPECT_EQ (window.bypassOverlay->getBounds(), juce::Rectangle<int> (0, 0, 1888, 1032));
    EXPECT_TRUE (window.bypassOverlay->isAlwaysOnTop());
}

TEST_F (EditorControls, ClosingRightAfterAnOverlayPressLeavesNothingBehind)
{
    setRaw ("bypass", 1.0f);
    auto& window = openEditor();
    window.bypassOverlay->mouseDown (mouseEvent (*window.bypassOverlay, { 10.0f, 10.0f }));
    closeEditor();
    EXPECT_TRUE (TestMessageLoop::dispatchPosted());   // the overlay's removal finds no window
    EXPECT_EQ (raw ("bypass"), 0.0f);
}

TEST_F (EditorControls, ClosingWithMessagesQueuedFromAnotherThreadIsHarmless)
{
    openEditor();

    std::atomic<bool> running { true };
    std::thread automation ([this, &running]
    {
        for (int i = 0; running && i < 2000; ++i)
        {
            setRaw ("mode", (float) (i % 3));
            setRaw ("bypass", (float) (i % 2));
            setRaw ("freeze", (float) (i % 2));
        }
    });

    // The loop runs a little with the window open while the messages pour in, then with it
    // closed; at last every message the thread posted reaches the closed window's pointers.
    pumpMessages (5);
    closeEditor();
    pumpMessages (20);
    running = false;
    automation.join();
    EXPECT_TRUE (TestMessageLoop::dispatchPosted());

    SUCCEED();
}

TEST_F (EditorControls, TimerFeedsTheMetersWithHoldAndDecayAndTheVisualiser)
{
    auto& window = openEditor();
    window.stopTimer();

    processor->inputPeakLevels[0] = 0.5f;
    processor->outputPeakLevels[1] = 1.3f;
    window.timerCallback();

    EXPECT_EQ (window.inputMeters[0].getTargetLevel(), 0.5f);
    EXPECT_EQ (window.outputMeters[1].getTargetLevel(), 1.0f);
    EXPECT_EQ (window.outputMeters[1].getPeakLevel(), 1.0f);

    processor->inputPeakLevels[0] = 0.0f;

    for (int tick = 0; tick < 30; ++tick)
    {
        window.timerCallback();
        EXPECT_EQ (window.inputMeters[0].getPeakLevel(), 0.5f) << tick;
    }

    EXPECT_EQ (window.inputMeters[0].getTargetLevel(), 0.0f);
    window.timerCallback();
    EXPECT_FLOAT_EQ (window.inputMeters[0].getPeakLevel(), 0.475f);
    window.timerCallback();
    EXPECT_FLOAT_EQ (window.inputMeters[0].getPeakLevel(), 0.45125f);

    // The visualiser gets the parameters' defaults.
    EXPECT_FLOAT_EQ (window.visualizer.speed, 0.86f);
    EXPECT_FLOAT_EQ (window.visualizer.sizeScale, 2.0f);
    EXPECT_FLOAT_EQ (window.visualizer.decayAmount, 0.56f);
    EXPECT_FLOAT_EQ (window.visualizer.driftAmount, 0.5f);
    EXPECT_NEAR (window.visualizer.modeKnobValue, 162.56f, 1.0e-4);
    EXPECT_FALSE (window.visualizer.frozen);

    setRaw ("size", 100.0f);
    setRaw ("freeze", 1.0f);
    window.timerCallback();
    EXPECT_FLOAT_EQ (window.visualizer.sizeScale, 8.0f);
    EXPECT_TRUE (window.visualizer.frozen);
}

TEST_F (EditorControls, EachTimerTickClosesOneUndoStep)
{
    auto& window = openEditor();
    window.stopTimer();
    auto& undo = processor->undoManager;
    undo.clearUndoHistory();
    window.timerCallback();

    // The parameter tree enters a change into the undo history when it next takes in the
    // parameters' values, on its own timer; here the window's ticks come only when the test calls
    // them.
    auto turn = [this, &window] (double value)
    {
        window.decayKnob.setValue (value, juce::sendNotificationSync);
        EXPECT_TRUE (TestMessageLoop::runUntil ([this] { return treeHolds ("decay"); })) << value;
    };

    turn (70.0);
    turn (71.0);
    window.timerCallback();
    turn (90.0);
    window.timerCallback();

    EXPECT_TRUE (undo.undo());
    EXPECT_EQ (raw ("decay"), 71.0f);
    EXPECT_TRUE (undo.undo());
    EXPECT_EQ (raw ("decay"), 56.0f);
}

TEST_F (EditorControls, TheFKeyTogglesFreezeInsideAGesture)
{
    auto& window = openEditor();

    EXPECT_TRUE (window.keyPressed (juce::KeyPress ('F')));
    EXPECT_TRUE (window.freezeButton.isActive());
    EXPECT_EQ (raw ("freeze"), 1.0f);

    EXPECT_TRUE (window.keyPressed (juce::KeyPress ('f')));
    EXPECT_FALSE (window.freezeButton.isActive());
    EXPECT_EQ (raw ("freeze"), 0.0f);

    EXPECT_FALSE (window.keyPressed (juce::KeyPress ('g')));
    EXPECT_EQ (raw ("freeze"), 0.0f);
    EXPECT_EQ (host.eventsFor (indexOf ("freeze")),
               juce::StringArray ({ "begin", "change 1.00", "end", "begin", "change 0.00", "end" }));
}

TEST_F (EditorControls, APressOnTheBackgroundHidesTheOpenPopups)
{
    auto& window = openEditor();

    // No popup yet: nothing to do.
    window.mouseDown (mouseEvent (window, { 5.0f, 5.0f }));

    click (window.modEditButton);
    ASSERT_NE (window.modEditPopup, nullptr);
    ASSERT_TRUE (window.modEditPopup->isVisible());

    // Inside a visible popup's bounds: nothing hides.
    window.mouseDown (mouseEvent (window, window.modEditPopup->getBounds().getCentre().toFloat()));
    EXPECT_TRUE (window.modEditPopup->isVisible());

    window.mouseDown (mouseEvent (window, { 5.0f, 5.0f }));
    EXPECT_FALSE (window.modEditPopup->isVisible());
    EXPECT_NE (window.modEditPopup, nullptr);
}

TEST_F (EditorControls, TooltipsFollowTheSwitch)
{
    auto& window = openEditor();
    auto& mixTip = window.tooltipListeners[4];

    mixTip.mouseEnter (mouseEvent (window.mixKnob, { 5.0f, 5.0f }));
    EXPECT_EQ (window.tooltipBar.getText(), "MIX: Dry/wet blend of the reverb");
    mixTip.mouseExit (mouseEvent (window.mixKnob, { 5.0f, 5.0f }));
    EXPECT_EQ (window.tooltipBar.getText(), "");

    window.tooltipBar.setText ("stale", juce::dontSendNotification);
    click (window.infoButton);
    EXPECT_FALSE (window.tooltipsEnabled);
    EXPECT_EQ (window.tooltipBar.getText(), "");

    mixTip.mouseEnter (mouseEvent (window.mixKnob, { 5.0f, 5.0f }));
    EXPECT_EQ (window.tooltipBar.getText(), "");

    // The texts stand with their controls.
    EXPECT_EQ (window.tooltipListeners[7].getTooltipText(), "MODE: Space (Hall/Room/Chamber) / Plate / Granular");
    EXPECT_EQ (window.tooltipListeners[29].getTooltipText(), "WET: Lock mix to 100% for aux/send use");
}
