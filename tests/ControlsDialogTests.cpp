/*
 * Tests the modal dialog that showModernDialog puts over a parent component. It covers the size
 * computed from a DialogConfig, the answer returned for each way of closing, the layout, where a
 * press may drag the window, and what happens when the parent is deleted. showModernDialog returns
 * only once the dialog closes, so every test that plays the user first queues its actions with
 * answerWith and only then calls showModernDialog. The queued call then runs with the dialog
 * already shown. The fixture puts a 600 by 400 parent on the desktop and skips when no display is
 * available.
 */
#include "tests/ControlsTestSupport.h"

#include "controls/CustomDialogWindow.h"
#include "controls/ModernDialog.h"
#include "controls/ModernStyledDialog.h"

using namespace ControlsTestSupport;

namespace
{
    // Posts the user's answer before the dialog's loop starts; it runs inside that loop.
    void answerWith (std::function<void (ModernStyledDialog&)> answer)
    {
        // The lambda captures a copy of the answer, so it outlives this call and runs later, when
        // showModernDialog's loop delivers it; if no dialog is found, a test failure is recorded
        // instead.
        juce::MessageManager::callAsync ([answer]
        {
            if (auto* dialog = findShownDialog())
                answer (*dialog);
            else
                ADD_FAILURE() << "no dialog shown";
        });
    }

    // A text-entry setup with no icon and no message, so its expected height is 200 plus 60 for
    // the field, 260, as TypedNameIsReturnedOnReturn checks.
    DialogConfig nameEntry()
    {
        DialogConfig config;
        config.title = "Save Preset";
        config.showTextInput = true;
        config.inputLabel = "Preset name";
        config.placeholder = "Enter a name";
        config.confirmText = "Save";
        config.showIcon = false;
        return config;
    }

    struct ControlsDialog : public ::testing::Test
    {
        void SetUp() override
        {
            // Skipping in SetUp also skips the test body, so no test in this fixture shows a
            // dialog without a display.
            if (! hasDisplay())
                GTEST_SKIP() << "needs a display (run under xvfb-run)";

            parent.addToDesktop (0);
            parent.setVisible (true);
        }

        Host parent { 600, 400 };
    };
}

TEST (ControlsDialogSize, HeightCountsIconMessageAndTextField)
{
    // The cases give a height of 200 plus 30 for showIcon, 30 for a message and 60 for a text
    // field, with the width fixed at 380: icon alone 230, icon and message 260, field alone 260,
    // all three 320.
    struct Case { bool icon; bool message; bool field; int height; };
    for (auto c : { Case { true, true, false, 260 }, Case { false, false, true, 260 }, Case { true, true, true, 320 },
                    Case { false, false, false, 200 }, Case { true, false, false, 230 } })
    {
        DialogConfig config;
        config.showIcon = c.icon;
        config.iconType = 0;   // the height counts showIcon even without an icon
        // An empty message counts as no message, as the icon-only case at 230 shows.
        config.message = c.message ? "Overwrite?" : "";
        config.showTextInput = c.field;
        EXPECT_EQ (getModernDialogSize (config), juce::Rectangle<int> (380, c.height));
    }
}

TEST (ControlsDialogSize, NoParentGivesNoDialog)
{
    // A null parent yields a negative answer with empty text.
    const auto answer = showModernDialog (nullptr, DialogConfig());
    EXPECT_FALSE (answer.result);
    EXPECT_TRUE (answer.text.isEmpty());
}

TEST_F (ControlsDialog, TypedNameIsReturnedOnReturn)
{
    answerWith ([] (ModernStyledDialog& dialog)
    {
        // These checks run inside the dialog's loop, so they see the dialog laid out: 260 high for
        // a field without icon or message, and the window holding it kept always on top.
        EXPECT_EQ (dialog.getHeight(), 260);
        EXPECT_EQ (dialog.getTextField().getBounds(), juce::Rectangle<int> (30, 85, 320, 35));
        EXPECT_TRUE (dialog.getParentComponent()->isAlwaysOnTop());
        dialog.getTextField().setText ("Cathedral", false);
        // Return in a field holding text confirms, and the typed text becomes the answer.
        dialog.getTextField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    });

    const auto answer = showModernDialog (&parent, nameEntry());
    EXPECT_TRUE (answer.result);
    EXPECT_EQ (answer.text, "Cathedral");
    EXPECT_EQ (parent.getNumChildComponents(), 0);   // the dimming layer is gone
}

TEST_F (ControlsDialog, ReturnInAnEmptyFieldKeepsTheDialogOpen)
{
    answerWith ([] (ModernStyledDialog& dialog)
    {
        auto& field = dialog.getTextField();
        field.setText ({}, false);
        // Return with empty text must not confirm.
        field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

        juce::Component::SafePointer<ModernStyledDialog> safe (&dialog);
        // The check is delayed so that a close the Return might have queued would already have
        // run; the safe pointer turns a deleted dialog into a null rather than a dangling
        // reference.
        juce::Timer::callAfterDelay (150, [safe]
        {
            ASSERT_NE (safe.getComponent(), nullptr);
            EXPECT_TRUE (safe->isVisible());   // still waiting for a name

            // The confirm button still confirms with the empty text.
            safe->getConfirmButton().triggerClick();
        });
    });

    const auto answer = showModernDialog (&parent, nameEntry());
    EXPECT_TRUE (answer.result);
    EXPECT_EQ (answer.text, "");
}

TEST_F (ControlsDialog, CancelCloseAndEscapeAnswerNoAndDropTheText)
{
    // Four ways to dismiss: the cancel button, the close button, Escape on the dialog and Escape
    // in the text field.
    const std::function<void (ModernStyledDialog&)> ways[] = {
        [] (ModernStyledDialog& d) { d.getCancelButton().triggerClick(); },
        [] (ModernStyledDialog& d) { d.getCloseButton().triggerClick(); },
        [] (ModernStyledDialog& d) { d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); },
        [] (ModernStyledDialog& d) { d.getTextField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); },
    };

    for (const auto& way : ways)
    {
        answerWith ([way] (ModernStyledDialog& dialog)
        {
            // Text is typed first to show that a dismissed dialog returns empty text, not what was
            // in the field.
            dialog.getTextField().setText ("Typed but cancelled", false);
            way (dialog);
        });

        // Each round shows a new dialog on the same parent, so the parent must accept another
        // dialog after each dismissal.
        const auto answer = showModernDialog (&parent, nameEntry());
        EXPECT_FALSE (answer.result);
        EXPECT_EQ (answer.text, "");
    }
}

TEST_F (ControlsDialog, SingleButtonIsCentredAndEscapeUsesTheCross)
{
    DialogConfig config;
    config.title = "Preset";
    config.message = "The preset could not be saved.";
    // An empty cancel text hides the cancel button, leaving the 140-wide confirm button centred in
    // 380: (380 - 140) / 2 = 120.
    config.cancelText = "";
    config.iconType = 3;

    answerWith ([] (ModernStyledDialog& dialog)
    {
        EXPECT_FALSE (dialog.getCancelButton().isVisible());
        EXPECT_EQ (dialog.getConfirmButton().getBounds(), juce::Rectangle<int> (120, 205, 140, 35));
        EXPECT_EQ (dialog.getMessageLabel().getBounds().getY(), 105);
        snapshot (*dialog.getParentComponent(), "dialog-message-with-icon");
        // keyPressed returns true for Escape, so the key is consumed, and the answer is no, as
        // with the close cross.
        EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    });

    const auto answer = showModernDialog (&parent, config);
    EXPECT_FALSE (answer.result);
}

TEST_F (ControlsDialog, TitleStripDragsTheWindowOtherPressesDoNot)
{
    answerWith ([] (ModernStyledDialog& dialog)
    {
        auto* window = dialog.getTopLevelComponent();
        const auto start = window->getPosition();

        // The drag strip is at the top: y 50 is below it, and the press at x 350, y 20 lands on
        // the close button, so neither press moves the window.
        dialog.mouseDown (mouseEvent (dialog, { 200, 50 }));   // below the strip
        dialog.mouseDrag (mouseEvent (dialog, { 260, 90 }));
        EXPECT_EQ (window->getPosition(), start);

        dialog.mouseDown (mouseEvent (dialog, { 350, 20 }));   // on the close button
        dialog.mouseDrag (mouseEvent (dialog, { 380, 60 }));
        EXPECT_EQ (window->getPosition(), start);

        // A press on the title text reaches the dialog itself, which drags the window from the
        // strip (the drag follows the real pointer, so it cannot be played back here).
        EXPECT_EQ (dialog.getComponentAt (190, 25), &dialog);

        snapshot (*window, "dialog-save-preset");
        // Cancelling ends the dialog's loop so showModernDialog returns and the test finishes.
        dialog.getCancelButton().triggerClick();
    });

    showModernDialog (&parent, nameEntry());
}

TEST_F (ControlsDialog, DeletingTheDimmedComponentEndsTheDialog)
{
    auto doomed = std::make_unique<Host> (300, 200);
    parent.addAndMakeVisible (*doomed);

    // The reset is queued before the dialog is shown, so it runs inside the dialog's loop and
    // deletes the very component the dialog covers.
    juce::MessageManager::callAsync ([&doomed] { doomed.reset(); });
    // doomed.get() is read before the call starts, so the dialog receives the live pointer.
    const auto answer = showModernDialog (doomed.get(), nameEntry());

    EXPECT_EQ (doomed, nullptr);
    EXPECT_FALSE (answer.result);

    // The dialog's delayed focus step falls due after the dialog is gone: it does nothing.
    EXPECT_TRUE (TestMessageLoop::settle());
    EXPECT_EQ (findShownDialog(), nullptr);
}

TEST_F (ControlsDialog, ArtefactEveryIcon)
{
    // Six 60-pixel cells for icon types 1, 2, 3, 4, 5 and 7, each icon 50 pixels square and inset
    // by 5.
    Host sheet (6 * 60, 60);
    juce::OwnedArray<DialogIconComponent> icons;

    for (int type : { 1, 2, 3, 4, 5, 7 })
    {
        auto* icon = icons.add (new DialogIconComponent (type));
        sheet.addAndMakeVisible (icon);
        // icons.size() - 1 is the index of the icon just added, so the third icon starts at 2 * 60
        // + 5 = 125.
        icon->setBounds ((icons.size() - 1) * 60 + 5, 5, 50, 50);
    }

    snapshot (sheet, "dialog-icons-1-2-3-4-5-7", juce::Colour (0xff1c1c1c));
}
