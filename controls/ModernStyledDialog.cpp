/*
 * Builds and drives the content of the modal dialog. The constructor adds only the parts the
 * configuration asks for, and resized and the key handling test those parts' visibility, so
 * visibility carries the configuration after construction. Return and Escape, pressed in the
 * dialog or in its text field, end up as clicks on the confirm, cancel or close button.
 * buttonClicked stores the answer, hides the dialog and ends the modal state of the enclosing
 * CustomDialogWindow, which is what the caller waits on. parentHierarchyChanged pulls the keyboard
 * focus in once the dialog shows, and presses in the title band drag the window.
 */
#include "controls/ModernStyledDialog.h"
#include "controls/CustomDialogWindow.h"

//==============================================================================
void ModernStyledDialog::ModernButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                        const juce::Colour&,
                                                                        bool shouldDrawButtonAsHighlighted,
                                                                        bool shouldDrawButtonAsDown)
{
    const auto area = button.getLocalBounds().toFloat().reduced (0.5f);

    // Without hover or press there is no fill, only the grey outline, so the dialog's dark
    // background shows through.
    if (shouldDrawButtonAsDown)
    {
        g.setColour (juce::Colour (0xffe0e0e0));
        g.fillRoundedRectangle (area, 10.0f);
    }
    else if (shouldDrawButtonAsHighlighted)
    {
        g.setColour (juce::Colour (0xfff0f0f0));
        g.fillRoundedRectangle (area, 10.0f);
    }

    g.setColour (juce::Colour (0xffb0b0b0));
    g.drawRoundedRectangle (area, 10.0f, 2.0f);
}

void ModernStyledDialog::ModernButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                                                  bool shouldDrawButtonAsHighlighted,
                                                                  bool shouldDrawButtonAsDown)
{
    const juce::Font font (14.0f);
    g.setFont (font);
    // Dark text while hovered or pressed, to stand out on the light fill drawn then; grey
    // otherwise, matching the outline.
    g.setColour (juce::Colour (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown ? 0xff0a0a0a : 0xffb0b0b0));

    // Placed as the framework's own button text: indents from the corner size and font height.
    const auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    // For the 140 x 35 dialog buttons, which are not connected on either side: yIndent is 4,
    // cornerSize is 17, fontHeight is round(8.4) = 8, and both indents are min(8, 2 + 8) = 8. The
    // text then fits a 124 x 27 area at (8, 4).
    const auto cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = button.getWidth() - leftIndent - rightIndent;

    // A button too narrow for its indents draws no text at all.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2);
}

void ModernStyledDialog::CloseButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                                                 bool, bool)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto cx = w * 0.5f, cy = h * 0.5f;
    // s is 0.15 of the shorter side; for the 40 x 30 close button it is 4.5, so the two strokes
    // span a 9 px square at the button's centre.
    const auto s = juce::jmin (w, h) * 0.5f * 0.6f * 0.5f;

    juce::Path cross;
    cross.startNewSubPath (cx - s, cy - s);
    cross.lineTo (cx + s, cy + s);
    cross.startNewSubPath (cx + s, cy - s);
    cross.lineTo (cx - s, cy + s);

    // The colour follows the mouse-over state only; the highlight and down flags are ignored.
    g.setColour (juce::Colour (button.isMouseOver() ? 0xff999999 : 0xff666666));
    g.strokePath (cross, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

//==============================================================================
ModernStyledDialog::ModernStyledDialog (const DialogConfig& dialogConfig)
    : config (dialogConfig)
{
    titleLabel.setText (config.title, juce::dontSendNotification);
    titleLabel.setFont (juce::Font (20.0f));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xfff0f0f0));
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setInterceptsMouseClicks (false, false);   // a press on the title drags the window
    addAndMakeVisible (titleLabel);

    // The close button has no text: its look-and-feel draws the cross in place of text, and the
    // transparent button colours leave nothing else visible.
    closeButton.setButtonText ({});
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    closeButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    closeButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff666666));
    closeButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff999999));
    closeButton.addListener (this);
    // Each look-and-feel is owned by the dialog through a unique_ptr; the destructor detaches them
    // from the buttons before freeing them.
    closeButtonLookAndFeel = std::make_unique<CloseButtonLookAndFeel>();
    closeButton.setLookAndFeel (closeButtonLookAndFeel.get());
    addAndMakeVisible (closeButton);

    // With showIcon set but iconType 0, no icon is made and iconComponent stays null, which
    // resized and the message position test.
    if (config.showIcon && config.iconType != 0)
    {
        iconComponent = std::make_unique<DialogIconComponent> (config.iconType);
        addAndMakeVisible (*iconComponent);
    }

    // Labels and the text field that are never added stay invisible, and resized skips them
    // through isVisible.
    if (config.message.isNotEmpty())
    {
        messageLabel.setText (config.message, juce::dontSendNotification);
        messageLabel.setFont (juce::Font (16.0f));
        messageLabel.setColour (juce::Label::textColourId, juce::Colour (0xffb0b0b0));
        messageLabel.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (messageLabel);
    }

    if (config.showTextInput)
    {
        if (config.inputLabel.isNotEmpty())
        {
            inputCaptionLabel.setText (config.inputLabel, juce::dontSendNotification);
            inputCaptionLabel.setFont (juce::Font (16.0f));
            inputCaptionLabel.setColour (juce::Label::textColourId, juce::Colour (0xff808080));
            addAndMakeVisible (inputCaptionLabel);
        }

        textField.setText (config.initialText, true);
        textField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0a0a0a));
        textField.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe0e0e0));
        textField.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff2a2a2a));
        textField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff404040));
        textField.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff404040));
        textField.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffff));
        textField.setFont (juce::Font (15.0f));
        textField.setTextToShowWhenEmpty (config.placeholder, juce::Colour (0xff505050));
        textField.addListener (this);
        // Return does not insert a line break, so in the field it reaches
        // textEditorReturnKeyPressed instead.
        textField.setReturnKeyStartsNewLine (false);
        addAndMakeVisible (textField);
    }

    // Gives each button its own look-and-feel instance, stored in the pointer passed in, and
    // registers the dialog as the button's click listener.
    auto styleButton = [this] (juce::TextButton& button, std::unique_ptr<ModernButtonLookAndFeel>& buttonLookAndFeel)
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffb0b0b0));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff0a0a0a));
        buttonLookAndFeel = std::make_unique<ModernButtonLookAndFeel>();
        button.setLookAndFeel (buttonLookAndFeel.get());
        button.addListener (this);
        addAndMakeVisible (button);
    };

    confirmButton.setButtonText (config.confirmText);
    styleButton (confirmButton, confirmButtonLookAndFeel);

    // Without cancel text the cancel button is never made visible, so triggerCancelOrClose falls
    // back to the close button and resized centres the confirm button alone.
    if (config.cancelText.isNotEmpty())
    {
        cancelButton.setButtonText (config.cancelText);
        styleButton (cancelButton, cancelButtonLookAndFeel);
    }
}

ModernStyledDialog::~ModernStyledDialog()
{
    // The text-field listener was added only with showTextInput set, so it is removed only then.
    if (config.showTextInput)
        textField.removeListener (this);

    // The buttons drop their look-and-feel pointers before the objects are freed, so no button is
    // left pointing at a deleted look-and-feel. The cancel pointer is null when there is no cancel
    // button.
    closeButton.setLookAndFeel (nullptr);
    confirmButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
    closeButtonLookAndFeel.reset();
    confirmButtonLookAndFeel.reset();
    cancelButtonLookAndFeel.reset();

    closeButton.removeListener (this);
    confirmButton.removeListener (this);
    cancelButton.removeListener (this);

    iconComponent.reset();
}

//==============================================================================
void ModernStyledDialog::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    // Dark body, a lighter 45 px title band with a dark line under it, and a thin near-black
    // border.
    g.fillAll (juce::Colour (0xff1c1c1c));

    g.setColour (juce::Colour (0xff383838));
    g.fillRect (0, 0, getWidth(), 45);

    g.setColour (juce::Colour (0xff1a1a1a));
    g.drawLine (0.0f, 45.0f, w, 45.0f, 3.0f);

    juce::Path border;
    border.addRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
    g.setColour (juce::Colour (0xff0e0e0e));
    g.strokePath (border, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void ModernStyledDialog::resized()
{
    const auto W = getWidth(), H = getHeight();

    // The title leaves 40 px on each side; the right margin holds the close button at W - 50.
    titleLabel.setBounds (40, 11, W - 80, 30);
    closeButton.setBounds (W - 50, 10, 40, 30);

    if (inputCaptionLabel.isVisible())
        inputCaptionLabel.setBounds (30, 55, W - 60, 25);

    if (textField.isVisible())
        textField.setBounds (30, 85, W - 60, 35);

    if (iconComponent != nullptr)
        iconComponent->setBounds ((W - 50) / 2, 65, 50, 50);

    // The message sits below the icon (icon from y 65, message from 105) or takes the top slot at
    // 55 when there is no icon.
    if (messageLabel.isVisible())
        messageLabel.setBounds (30, iconComponent != nullptr ? 105 : 55, W - 60, 40);

    // Two 140 px buttons with a 20 px gap are 300 px wide together, centred; for W = 380, cancel
    // starts at 40 and confirm at 200, and a lone confirm starts at 120. Both occupy H - 55 to H -
    // 20.
    if (cancelButton.isVisible())
    {
        cancelButton.setBounds ((W - 300) / 2, H - 55, 140, 35);
        confirmButton.setBounds ((W - 300) / 2 + 160, H - 55, 140, 35);
    }
    else
    {
        confirmButton.setBounds ((W - 140) / 2, H - 55, 140, 35);
    }
}

//==============================================================================
bool ModernStyledDialog::focusIsInTextField() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus held by a child of the text field also counts as focus in the field.
    return focused != nullptr && (focused == &textField || textField.isParentOf (focused));
}

void ModernStyledDialog::focusTextField()
{
    textField.grabKeyboardFocus();
    textField.selectAll();
}

void ModernStyledDialog::triggerCancelOrClose()
{
    if (cancelButton.isVisible())
        cancelButton.triggerClick();
    else
        closeButton.triggerClick();
}

bool ModernStyledDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only a plain key counts: with Shift, Ctrl or Alt held, Return and Escape are passed on.
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    if (key.getKeyCode() == juce::KeyPress::returnKey && plain)
    {
        // Return while the focused text field is empty is returned unhandled, so an empty answer
        // is not confirmed this way.
        if (config.showTextInput && focusIsInTextField() && textField.isEmpty())
            return false;

        confirmButton.triggerClick();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::escapeKey && plain)
    {
        triggerCancelOrClose();
        return true;
    }

    return false;
}

void ModernStyledDialog::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Return in the field confirms only when it has text; with an empty field the dialog stays
    // open.
    if (&editor == &textField && textField.getText().isNotEmpty())
        confirmButton.triggerClick();
}

void ModernStyledDialog::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &textField)
        triggerCancelOrClose();
}

void ModernStyledDialog::buttonClicked (juce::Button* button)
{
    // Only the confirm button sets result true. resultText is taken only with a text field and
    // otherwise stays empty.
    if (button == &confirmButton)
    {
        result = true;

        if (config.showTextInput)
            resultText = textField.getText();
    }
    else if (button == &cancelButton || button == &closeButton)
    {
        result = false;
    }
    else
    {
        // Clicks from any other button leave the result and the dialog untouched.
        return;
    }

    // The dialog is hidden first, then its own modal state ends if it has one. Last, the modal
    // state of the enclosing CustomDialogWindow ends, which is what ends the wait in
    // showModernDialog.
    setVisible (false);

    if (isCurrentlyModal (false))
        exitModalState (0);

    if (auto* window = findParentComponentOfClass<CustomDialogWindow>())
        window->exitModalState (0);
}

//==============================================================================
void ModernStyledDialog::parentHierarchyChanged()
{
    // This runs on every change in the parent chain. Calls made before the dialog shows cannot
    // take the focus, so they do nothing.
    if (! isShowing())
        return;

    grabKeyboardFocus();

    if (config.showTextInput)
    {
        // The dialog may be answered and deleted before this runs.
        juce::Component::SafePointer<ModernStyledDialog> dialog (this);

        // The text field is focused and its text selected 50 ms later, from the message loop. The
        // SafePointer and the isShowing check keep the callback from touching a dialog that has
        // been deleted or a field that has been hidden meanwhile.
        juce::Timer::callAfterDelay (50, [dialog]
        {
            if (dialog != nullptr && dialog->textField.isShowing())
                dialog->focusTextField();
        });
    }
}

void ModernStyledDialog::mouseDown (const juce::MouseEvent& e)
{
    // The drag area is the top 50 px, minus the rightmost 50 px where the close button sits.
    // Because the title label ignores the mouse, presses on it arrive here.
    draggingWindow = e.y < 50 && e.x < getWidth() - 50;

    // The top-level component is dragged, which moves the whole dialog window rather than the
    // content inside it.
    if (draggingWindow)
        dragger.startDraggingComponent (getTopLevelComponent(), e);
}

void ModernStyledDialog::mouseDrag (const juce::MouseEvent& e)
{
    // The drag has no constrainer, so the window can be moved anywhere, even off the screen.
    if (draggingWindow)
        dragger.dragComponent (getTopLevelComponent(), e, nullptr);
}
