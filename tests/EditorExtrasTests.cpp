// The editor's extras: the edit popups, A/B compare, the tooltip switch kept across openings and
// the about box.

#include "tests/EditorTestSupport.h"

#include "editor/GraphicEQPopup.h"
#include "editor/ModEditPopup.h"
#include "editor/ValueFormatters.h"

using namespace EditorTestSupport;

namespace
{
    using EditorExtras = EditorFixture;

    // What a slider's own text box shows.
    juce::String shownText (juce::Slider& slider)
    {
        // The first Label child is the slider's text box when it has one.
        for (auto* child : slider.getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
                return box->getText();

        // This placeholder matches none of the expected unit texts, so a slider without a text box
        // fails the comparison instead of crashing.
        return "(no text box)";
    }
}

// Each formatter turns a popup row's raw value, tested from 0 to 100, into text with units.
// Out-of-range inputs are included: hfFreqText at -1 gives 850 Hz, below the 1.0 kHz shown at 0.
// grainPitchText gives the last band, Wild, for NaN. Its 60 already belongs to Chromatic while
// 59.9 is still Harmonic.
TEST (EditorValueFormatters, PopupRowsShowTheirUnits)
{
    struct Case { juce::String (*format) (double); double value; const char* text; };

    // The f-suffixed values are floats widened to double, so they test the exact value a float
    // parameter holds, such as the float nearest 69.4 giving "2.81 Hz".
    const Case cases[] {
        { ValueFormatters::modRateText, 0.0, "0.10 Hz" }, { ValueFormatters::modRateText, 69.4f, "2.81 Hz" },
        { ValueFormatters::modRateText, 100.0, "4.00 Hz" }, { ValueFormatters::modRateText, 2.0, "0.18 Hz" },
        { ValueFormatters::hfFreqText, 0.0, "1.0 kHz" }, { ValueFormatters::hfFreqText, 51.9f, "8.8 kHz" },
        { ValueFormatters::hfFreqText, 100.0, "16.0 kHz" }, { ValueFormatters::hfFreqText, -1.0, "850 Hz" },
        { ValueFormatters::hfShelfText, 0.0, "0 dB" }, { ValueFormatters::hfShelfText, 0.4, "0 dB" },
        { ValueFormatters::hfShelfText, 0.5, "-0.1 dB" }, { ValueFormatters::hfShelfText, 100.0, "-24.0 dB" },
        { ValueFormatters::lfFreqText, 0.0, "50 Hz" }, { ValueFormatters::lfFreqText, 71.3f, "370 Hz" },
        { ValueFormatters::lfFreqText, 100.0, "500 Hz" },
        { ValueFormatters::lfMultText, 0.0, "0.00x" }, { ValueFormatters::lfMultText, 100.0, "1.00x" },
        { ValueFormatters::grainPitchText, 10.0, "Pad" }, { ValueFormatters::grainPitchText, 20.0, "Crystal" },
        { ValueFormatters::grainPitchText, 59.9, "Harmonic" }, { ValueFormatters::grainPitchText, 60.0, "Chromatic" },
        { ValueFormatters::grainPitchText, 80.0, "Wild" }, { ValueFormatters::grainPitchText, std::nan (""), "Wild" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), c.text) << c.value;
}

// For each edit popup, its button must show a titled, always-on-top popup centred in the 944x516
// window. Used rows must show their caption and default text and be bound to their parameter both
// ways. Unused rows must be hidden.
TEST_F (EditorExtras, EditPopupsOpenCentredBoundToTheirParameters)
{
    auto& window = openEditor();

    struct Case
    {
        juce::TextButton* opener;
        std::unique_ptr<OrvalleAudioProcessorEditor::ModEditPopup>* popup;
        const char* title;
        int height;
        juce::StringArray captions;
        juce::StringArray ids;
        juce::StringArray defaultTexts;
    };

    // The mode reaches the switch through the message loop, so the test waits for the switch to
    // show it before clicking.
    setRaw ("mode", 2.0f);
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return window.modeSwitch.getState() == 2; }));

    // The default texts are the formatter outputs for each parameter's default value, such as
    // mod_rate's "2.81 Hz".
    const Case cases[] {
        { &window.modEditButton, &window.modEditPopup, "MOD EDIT", 170, { "RATE", "DEPTH", "AMOUNT", "PAN" },
          { "mod_rate", "mod_depth", "mod_amount", "mod_pan" }, { "2.81 Hz", "18.7 %", "76.5 %", "73.8 %" } },
        { &window.dampEditButton, &window.dampEditPopup, "DAMP EDIT", 170, { "HF FREQ", "HF SHELF", "LF FREQ", "LF MULT" },
          { "damp_hf_freq", "damp_hf_shelf", "damp_lf_freq", "damp_lf_mult" }, { "8.8 kHz", "-24.0 dB", "370 Hz", "1.00x" } },
        { &window.diffEditButton, &window.diffEditPopup, "DIFF EDIT", 110, { "EARLY", "LATE" },
          { "diff_early", "diff_late" }, { "100.0 %", "100.0 %" } },
        { &window.grainEditButton, &window.grainEditPopup, "GRAIN EDIT", 170, { "DENSITY", "SCATTER", "PITCH", "BLEND" },
          { "grain_density", "grain_scatter", "grain_pitch", "grain_blend" }, { "12.0 %", "63.3 %", "Pad", "57.0 %" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        click (*c.opener);
        // The popup is only known to exist once the pointer is set, so the loop waits for both the
        // pointer and visibility.
        EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return *c.popup != nullptr && (*c.popup)->isVisible(); }));

        auto* popup = c.popup->get();
        ASSERT_NE (popup, nullptr);
        EXPECT_EQ (popup->title, c.title);
        EXPECT_TRUE (popup->isVisible());
        EXPECT_TRUE (popup->isAlwaysOnTop());
        // Worked for MOD: x = (944 - 280) / 2 = 332 and y = (516 - 170) / 2 = 173; the shorter
        // DIFF popup sits at y = 203.
        EXPECT_EQ (popup->getBounds(), juce::Rectangle<int> ((944 - 280) / 2, (516 - c.height) / 2, 280, c.height));

        // Every popup has four slider slots; those past the case's ids, such as DIFF's rows 2 and
        // 3, must be hidden and are skipped.
        for (int row = 0; row < 4; ++row)
        {
            auto& slider = popup->sliders[(size_t) row];
            EXPECT_EQ (slider.isVisible(), row < c.ids.size()) << row;

            if (row >= c.ids.size())
                continue;

            EXPECT_EQ (popup->labels[(size_t) row].getText(), c.captions[row]);
            EXPECT_EQ (slider.getTextFromValue (slider.getValue()), c.defaultTexts[row]);
            // The visible text box is checked on its own because it is a separate child Label from
            // getTextFromValue.
            EXPECT_EQ (shownText (slider), c.defaultTexts[row]) << "the text box on opening";

            // Moving the slider moves the parameter; the parameter moves the slider.
            slider.setValue (33.3, juce::sendNotificationSync);
            // With sendNotificationSync the attachment pushes the value into the parameter before
            // this check.
            EXPECT_NEAR (raw (c.ids[row]), 33.3f, 1.0e-4) << c.ids[row];
            setRaw (c.ids[row], 10.0f);
            // The other direction reaches the slider through the message loop, hence the wait.
            EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return std::abs (slider.getValue() - 10.0) <= 1.0e-4; }));
            EXPECT_NEAR (slider.getValue(), 10.0, 1.0e-4);

            // Double-click returns to the parameter's default.
            auto& p = parameter (c.ids[row]);
            // The default is stored normalised to 0..1; convertFrom0to1 turns it into the raw
            // value the slider works in.
            EXPECT_NEAR (slider.getDoubleClickReturnValue(), p.convertFrom0to1 (p.getDefaultValue()), 1.0e-4);
        }
    }

    // A typed value is the parameter's own value, not the shown unit.
    window.grainEditPopup->setVisible (false);
    click (window.modEditButton);
    // Typed text is read as a raw parameter value: "2" sets mod_rate to 2, which shows as 0.18 Hz,
    // as in the formatter table.
    window.modEditPopup->sliders[0].setValue (window.modEditPopup->sliders[0].getValueFromText ("2"), juce::sendNotificationSync);
    EXPECT_NEAR (raw ("mod_rate"), 2.0f, 1.0e-4);
    EXPECT_EQ (window.modEditPopup->sliders[0].getTextFromValue (window.modEditPopup->sliders[0].getValue()), "0.18 Hz");
}

// The popups are kept as images between the frames of the visualiser under them; those images
// must show what drawing the popups directly shows, at the screen's resolution too, and follow a
// row's change.
TEST (EditorPopupPictures, KeptPicturesMatchTheDirectDrawing)
{
    // Built alone, without parameters or a window, at the sizes they open at in the editor.
    OrvalleAudioProcessorEditor::ModEditPopup edit;
    OrvalleAudioProcessorEditor::GraphicEQPopup eq;
    edit.setSize (280, 170);
    eq.setSize (340, 230);

    // Each row and band gets its own value (10, 30, 50… and -9, -6, … 9), so a row drawn in the
    // wrong place would show as a difference.
    for (size_t row = 0; row < edit.sliders.size(); ++row)
        edit.sliders[row].setValue (20.0 * (double) row + 10.0, juce::dontSendNotification);

    for (size_t band = 0; band < eq.sliders.size(); ++band)
        eq.sliders[band].setValue (3.0 * (double) band - 9.0, juce::dontSendNotification);

    const std::pair<juce::Component*, juce::Slider*> popups[] { { &edit, &edit.sliders[1] }, { &eq, &eq.sliders[2] } };

    for (auto [popup, slider] : popups)
    {
        // The popup must carry a cached component image, which is how it is kept as a picture.
        EXPECT_NE (popup->getCachedComponentImage(), nullptr);
        ControlsTestSupport::BackdropWindow window (*popup);

        for (auto scale : { 1.0f, 2.0f })
        {
            const auto kept = window.picture (true, scale);
            // A difference of at most 2 allows for rounding between the two ways of drawing.
            EXPECT_LE (ControlsTestSupport::largestPixelDifference (kept, window.picture (false, scale)), 2) << scale;

            // This extra picture brings the kept image up to date first, so the next picture shows
            // whether a slider change renews it or leaves a stale image.
            window.picture (true, scale);
            slider->setValue (slider->getMaximum(), juce::dontSendNotification);
            const auto moved = window.picture (true, scale);
            EXPECT_LE (ControlsTestSupport::largestPixelDifference (moved, window.picture (false, scale)), 2) << "moved at " << scale;
            // A difference above 100 proves the slider change is visible at all, so the match
            // above can't pass with both pictures ignoring it.
            EXPECT_GT (ControlsTestSupport::largestPixelDifference (moved, kept), 100) << scale;

            // Resetting to the minimum lets the next scale start from a different value than the
            // maximum it then moves to.
            slider->setValue (slider->getMinimum(), juce::dontSendNotification);
        }
    }
}

TEST_F (EditorExtras, OpenersToggleTheirPopupAndHideTheOthersOfTheirSet)
{
    auto& window = openEditor();

    click (window.modEditButton);
    auto* mod = window.modEditPopup.get();
    ASSERT_NE (mod, nullptr);

    // A second click hides it; a third shows it again, centred in the window's size then.
    click (window.modEditButton);
    EXPECT_FALSE (mod->isVisible());
    // Between clicks the window becomes 1888x1032, and the popup is re-centred when shown: (1888 -
    // 280) / 2 = 804 and (1032 - 170) / 2 = 431.
    window.setSize (1888, 1032);
    click (window.modEditButton);
    EXPECT_TRUE (mod->isVisible());
    // Showing again reuses the same popup object rather than creating another.
    EXPECT_EQ (window.modEditPopup.get(), mod);
    EXPECT_EQ (mod->getPosition(), juce::Point<int> ((1888 - 280) / 2, (1032 - 170) / 2));

    // GRAIN hides MOD; MOD does not hide GRAIN.
    click (window.grainEditButton);
    EXPECT_FALSE (mod->isVisible());
    EXPECT_TRUE (window.grainEditPopup->isVisible());
    click (window.modEditButton);
    EXPECT_TRUE (window.grainEditPopup->isVisible());
    EXPECT_TRUE (mod->isVisible());

    // EQ hides the four edit popups; a second click on EQ hides the EQ popup.
    click (window.eqButton);
    EXPECT_FALSE (mod->isVisible());
    EXPECT_FALSE (window.grainEditPopup->isVisible());
    ASSERT_NE (window.eqPopup, nullptr);
    EXPECT_TRUE (window.eqPopup->isVisible());
    EXPECT_EQ (window.eqPopup->getBounds(), juce::Rectangle<int> ((1888 - 340) / 2, (1032 - 230) / 2, 340, 230));
    click (window.eqButton);
    EXPECT_FALSE (window.eqPopup->isVisible());

    // Switching the mode swaps the edit buttons but leaves an open popup open.
    click (window.diffEditButton);
    // A press at the switch's right edge changes the mode, which puts the GRAIN button in place of
    // DIFF.
    window.modeSwitch.mouseDown (mouseEvent (window.modeSwitch, { (float) window.modeSwitch.getWidth() - 1.0f, 5.0f }));
    EXPECT_TRUE (window.grainEditButton.isVisible());
    EXPECT_FALSE (window.diffEditButton.isVisible());
    EXPECT_TRUE (window.diffEditPopup->isVisible());

    // The close square in the top-right corner hides a popup; elsewhere a press does nothing.
    auto& diff = *window.diffEditPopup;
    // Three presses locate the close square: (w-10, 10) hides the popup, while (w-40, 10) and
    // (w-10, 40) do not.
    diff.mouseDown (mouseEvent (diff, { (float) diff.getWidth() - 40.0f, 10.0f }));
    EXPECT_TRUE (diff.isVisible());
    diff.mouseDown (mouseEvent (diff, { (float) diff.getWidth() - 10.0f, 40.0f }));
    EXPECT_TRUE (diff.isVisible());
    diff.mouseDown (mouseEvent (diff, { (float) diff.getWidth() - 10.0f, 10.0f }));
    EXPECT_FALSE (diff.isVisible());
}

// Each band slider has its caption and sets its eq parameter in dB, and double-click returns it to
// 0.
TEST_F (EditorExtras, EqPopupEditsTheSevenBands)
{
    auto& window = openEditor();
    click (window.eqButton);
    auto& eq = *window.eqPopup;

    const char* const ids[] { "eq_100", "eq_250", "eq_630", "eq_1k6", "eq_4k", "eq_8k", "eq_16k" };
    const char* const captions[] { "100", "250", "630", "1.6k", "4k", "8k", "16k" };

    for (size_t band = 0; band < 7; ++band)
    {
        EXPECT_EQ (eq.labels[band].getText(), captions[band]);
        // Values -3.5, -2.5, … 2.5, a different one per band, so a slider bound to the wrong
        // parameter would fail.
        eq.sliders[band].setValue (-3.5 + (double) band, juce::sendNotificationSync);
        EXPECT_NEAR (raw (ids[band]), -3.5f + (float) band, 1.0e-4) << ids[band];
        EXPECT_EQ (eq.sliders[band].getDoubleClickReturnValue(), 0.0);
    }

    EXPECT_EQ (eq.sliders[0].getTextFromValue (-3.5), "-3.5 dB");
    // Bands are 45 wide from x = 12, so the second starts at 57; top 35, height the popup's 230
    // minus 59.
    EXPECT_EQ (eq.sliders[1].getBounds(), juce::Rectangle<int> (12 + 45, 35, 45, 230 - 59));

    // Closing the window destroys the attachments before the popups; the next window starts
    // without popups.
    closeEditor();
    // The EQ popup is made on demand, so a fresh window has none until its button is clicked.
    EXPECT_EQ (openEditor().eqPopup, nullptr);
}

// The A/B buttons keep two snapshots of the settings. Switching restores one and clears the undo
// history, and a new window starts over.
TEST_F (EditorExtras, CompareSwitchesBetweenTwoSnapshots)
{
    auto& window = openEditor();

    // The active slot's button takes the lit colour and the other stays grey.
    EXPECT_EQ (window.abCompareAButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff4a9eff));
    EXPECT_EQ (window.abCompareBButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff2a2a2a));
    EXPECT_EQ (window.abCompareBButton.findColour (juce::TextButton::textColourOffId), juce::Colour (0xb2ffffff));

    // A, pressed while active: nothing is stored or restored, the history stays. (The parameter
    // tree enters a change into the undo history when it next takes in the values, on its timer.)
    window.decayKnob.setValue (60.0, juce::sendNotificationSync);
    EXPECT_TRUE (TestMessageLoop::runUntil ([this] { return treeHolds ("decay"); }));
    click (window.abCompareAButton);
    EXPECT_EQ (raw ("decay"), 60.0f);
    // canUndo holds here only because of the wait above, which lets the tree take in the change.
    EXPECT_TRUE (processor->undoManager.canUndo());

    // B starts from the current settings, which A keeps.
    click (window.abCompareBButton);
    EXPECT_EQ (raw ("decay"), 60.0f);
    EXPECT_EQ (window.abCompareBButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff4a9eff));

    window.decayKnob.setValue (90.0, juce::sendNotificationSync);
    setRaw ("wet_lock", 1.0f);
    EXPECT_TRUE (TestMessageLoop::runUntil ([this] { return treeHolds ("decay") && treeHolds ("wet_lock"); }));
    EXPECT_TRUE (processor->undoManager.canUndo());

    // Back to A, with the undo history cleared.
    click (window.abCompareAButton);
    // Restoring A reaches the knob through the message loop, hence the wait before checking it.
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return window.decayKnob.getValue() == 60.0; }));
    EXPECT_EQ (raw ("decay"), 60.0f);
    EXPECT_EQ (raw ("wet_lock"), 0.0f);
    EXPECT_EQ (window.decayKnob.getValue(), 60.0);
    // The history is cleared on switching, so undo can't step back across a snapshot change.
    EXPECT_FALSE (processor->undoManager.canUndo());
    EXPECT_EQ (window.abCompareAButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff4a9eff));
    EXPECT_EQ (window.abCompareBButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff2a2a2a));

    // And B again.
    click (window.abCompareBButton);
    EXPECT_EQ (raw ("decay"), 90.0f);
    EXPECT_EQ (raw ("wet_lock"), 1.0f);

    // A new window forgets both: A holds the settings at its opening, B is empty.
    closeEditor();
    auto& next = openEditor();
    // B is empty in a new window, so clicking it changes nothing and decay stays at 90.
    EXPECT_TRUE (next.compareSnapshotA.valid);
    EXPECT_FALSE (next.compareSnapshotB.valid);
    click (next.abCompareBButton);
    EXPECT_EQ (raw ("decay"), 90.0f);
}

TEST_F (EditorExtras, CompareButtonsLightTheActiveSlotOnScreen)
{
    auto& window = openEditor();
    window.setSize (944, 516);

    // The colour a button shows beside its letter, in a picture of the whole window.
    const auto shownColour = [] (const juce::Image& picture, juce::Button& button)
    {
        const auto b = button.getBounds();
        // Samples 4 px in from the button's left edge at mid-height, beside the letter rather than
        // on it.
        return picture.getPixelAt (b.getX() + 4, b.getCentreY());
    };

    const auto expectShown = [&] (const juce::Image& picture, juce::uint32 a, juce::uint32 b)
    {
        EXPECT_EQ (shownColour (picture, window.abCompareAButton), juce::Colour (a));
        EXPECT_EQ (shownColour (picture, window.abCompareBButton), juce::Colour (b));

        // The preset buttons set no colour of their own and keep their grey.
        for (auto* button : { &window.prevPresetButton, &window.nextPresetButton,
                              &window.savePresetButton, &window.deletePresetButton })
            EXPECT_EQ (shownColour (picture, *button), juce::Colour (0xff2a2a2a)) << button->getButtonText();
    };

    const auto atOpening = window.createComponentSnapshot (window.getLocalBounds());
    ControlsTestSupport::writeArtefact (atOpening, "compare-a-lit", "editor");
    expectShown (atOpening, 0xff4a9eff, 0xff2a2a2a);

    // A click shows the button pressed until it has been painted once and a moment has passed.
    click (window.abCompareBButton);
    // Painting once is one of the two things the pressed look waits for; the loop then waits for
    // the release.
    window.createComponentSnapshot (window.getLocalBounds());
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return ! window.abCompareBButton.isDown(); }));
    const auto afterB = window.createComponentSnapshot (window.getLocalBounds());
    ControlsTestSupport::writeArtefact (afterB, "compare-b-lit", "editor");
    expectShown (afterB, 0xff2a2a2a, 0xff4a9eff);
}

TEST_F (EditorExtras, TooltipsSwitchedOffStayOffInTheNextWindow)
{
    auto& window = openEditor();
    click (window.infoButton);
    EXPECT_FALSE (window.tooltipsEnabled);
    closeEditor();
    // Closing the window writes the switch's state to the settings folder, where the next window
    // reads it.
    EXPECT_EQ (storedSetting (settingsFolder, "tooltipsEnabled"), "0");

    auto& next = openEditor();
    EXPECT_FALSE (next.tooltipsEnabled);
    EXPECT_FALSE (next.infoButton.getToggleState());

    click (next.infoButton);
    EXPECT_TRUE (next.tooltipsEnabled);
    // Switching tooltips back on leaves the tooltip bar empty.
    EXPECT_EQ (next.tooltipBar.getText(), "");
    closeEditor();
    EXPECT_TRUE (openEditor().tooltipsEnabled);
}

TEST_F (EditorExtras, LogoOpensAndClosesTheAboutBox)
{
    auto& window = openEditor();
    auto& about = *window.aboutDialog;
    EXPECT_FALSE (about.isVisible());
    // The about box already exists, hidden, as a child of the editor window when the window opens.
    EXPECT_EQ (about.getParentComponent(), &window);

    click (window.aboutButton);
    EXPECT_TRUE (about.isVisible());
    // Centred: ((944 - 320) / 2, (516 - 240) / 2) = (312, 138).
    EXPECT_EQ (about.getBounds(), juce::Rectangle<int> ((944 - 320) / 2, (516 - 240) / 2, 320, 240));

    click (window.aboutButton);
    EXPECT_FALSE (about.isVisible());

    // Escape closes it; the next click shows it again, centred in the new size.
    click (window.aboutButton);
    // keyPressed returns true when it handles Escape.
    EXPECT_TRUE (about.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (about.isVisible());

    window.setSize (1888, 1032);
    click (window.aboutButton);
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (about.getPosition(), juce::Point<int> ((1888 - 320) / 2, (1032 - 240) / 2));
}

TEST_F (EditorExtras, MidiLearnMenuShowsTheMappedController)
{
    auto& window = openEditor();

    // Flattens a menu into "id text" strings, marking disabled items and writing separators as
    // "---", so whole menus compare as arrays.
    auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.add (item.isSeparator ? juce::String ("---")
                                        : juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (disabled)"));
        }

        return items;
    };

    EXPECT_EQ (itemsOf (window.createMidiLearnMenu ("decay")), juce::StringArray ({ "1 MIDI Learn" }));

    {
        // Both mapping directions are written under the lock, so the menu reads a matching pair.
        const juce::ScopedLock lock (processor->midiMappingLock);
        processor->parameterToController["decay"] = 21;
        processor->controllerToParameters[21] = { "decay" };
    }

    // With a mapping, the menu adds the controller number as a disabled item and a Remove item
    // with id 3.
    EXPECT_EQ (itemsOf (window.createMidiLearnMenu ("decay")),
               juce::StringArray ({ "1 MIDI Learn", "---", "2 CC: 21 (disabled)", "---", "3 Remove Mapping" }));
}

TEST_F (EditorExtras, LearnLabelSitsAboveTheControlInsideTheWindow)
{
    // A 100 ms timeout makes the learn cancel quickly; the test sets it to 10000 at the end.
    OrvalleAudioProcessorEditor::setMidiLearnTimeoutForTesting (100);
    auto& window = openEditor();
    window.setSize (1888, 1032);

    struct Case { juce::Component* control; juce::Point<int> labelPosition; };

    // Labels are 180x30, centred 40 above the control and moved inside the window with a 5-pixel
    // margin. The decay knob gets x = 578 + 108 - 90. A meter near the left is pushed to x = 5.
    // One at the right gets 1888 - 180 - 5 = 1703, and one at the top gets y = 5.
    const Case cases[] {
        { &window.decayKnob, { 578 + 108 - 90, 524 - 40 } },
        { &window.inputMeters[0], { 5, 228 - 40 } },           // centred less than 95 from the left
        { &window.outputMeters[1], { 1888 - 185, 229 - 40 } },  // near the right edge
        { &window.abCompareAButton, { 1498 + 35 - 90, 5 } },    // near the top
    };

    for (const auto& c : cases)
    {
        const auto childrenBefore = window.getNumChildComponents();
        // Result 1 is the menu's "MIDI Learn" item, which starts learning decay and shows the
        // label beside the given control.
        window.handleMidiLearnMenuResult (1, c.control, "decay");
        ASSERT_EQ (window.getNumChildComponents(), childrenBefore + 1);

        juce::Label* label = nullptr;
        // The label is found by its text; if several matched, the last would be taken.
        for (auto* child : window.getChildren())
            if (auto* candidate = dynamic_cast<juce::Label*> (child); candidate != nullptr
                                                                     && candidate->getText() == "Move controller to map...")
                label = candidate;

        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (c.labelPosition.x, c.labelPosition.y, 180, 30));
        EXPECT_TRUE (processor->midiLearnActive.load());

        // Unanswered, the learn is cancelled and the label goes.
        EXPECT_TRUE (TestMessageLoop::runUntil ([&]
        {
            return ! processor->midiLearnActive.load() && window.getNumChildComponents() == childrenBefore;
        }));
        EXPECT_FALSE (processor->midiLearnActive.load());
        EXPECT_EQ (window.getNumChildComponents(), childrenBefore);

        // After cancelling, the learn target is cleared and the callback emptied; they are read
        // under the same lock that guards them.
        const juce::ScopedLock lock (processor->midiMappingLock);
        EXPECT_TRUE (processor->midiLearnParameterID.isEmpty());
        EXPECT_FALSE ((bool) processor->onMidiLearned);
    }

    // Sets the timeout back to 10000 ms so later tests don't see the learn cancel after 100 ms.
    OrvalleAudioProcessorEditor::setMidiLearnTimeoutForTesting (10000);
}
