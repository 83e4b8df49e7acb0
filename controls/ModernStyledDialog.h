#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "controls/DialogIconComponent.h"
#include "controls/ModernDialog.h"

// The content of a modal dialog: title band with a close cross, optional icon and message,
// optional captioned text field, a confirm button and an optional cancel button. A button click
// stores the answer, hides the dialog and ends the modal state of its window.
class ModernStyledDialog : public juce::Component,
                           public juce::Button::Listener,
                           public juce::TextEditor::Listener
{
public:
    // Rounded outline that fills light while hovered or pressed, with dark text then.
    class ModernButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    // Draws the button's text as an X.
    class CloseButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    // The configuration must outlive the dialog.
    explicit ModernStyledDialog (const DialogConfig& dialogConfig);
    ~ModernStyledDialog() override;

    bool getResult() const noexcept                   { return result; }
    const juce::String& getResultText() const noexcept { return resultText; }

    juce::Label& getTitleLabel() noexcept             { return titleLabel; }
    juce::Label& getMessageLabel() noexcept           { return messageLabel; }
    juce::Label& getInputCaptionLabel() noexcept      { return inputCaptionLabel; }
    juce::TextEditor& getTextField() noexcept         { return textField; }
    juce::TextButton& getConfirmButton() noexcept     { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept      { return cancelButton; }
    juce::TextButton& getCloseButton() noexcept       { return closeButton; }
    DialogIconComponent* getIconComponent() noexcept  { return iconComponent.get(); }

    // Gives the text field the keyboard focus and selects its text.
    void focusTextField();

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

private:
    const DialogConfig& config;
    juce::Label titleLabel;
    juce::Label messageLabel;
    juce::Label inputCaptionLabel;
    juce::TextEditor textField;
    juce::TextButton confirmButton;
    juce::TextButton cancelButton;
    juce::TextButton closeButton;
    std::unique_ptr<DialogIconComponent> iconComponent;
    bool result = false;
    juce::String resultText;
    juce::ComponentDragger dragger;
    std::unique_ptr<CloseButtonLookAndFeel> closeButtonLookAndFeel;
    std::unique_ptr<ModernButtonLookAndFeel> confirmButtonLookAndFeel;
    std::unique_ptr<ModernButtonLookAndFeel> cancelButtonLookAndFeel;

    bool draggingWindow = false;

    void triggerCancelOrClose();
    bool focusIsInTextField() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModernStyledDialog)
};
