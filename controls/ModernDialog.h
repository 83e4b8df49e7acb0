#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The settings of a modal dialog, filled by the caller.
struct DialogConfig
{
    juce::String title { "Dialog" };
    juce::String message;                 // no message line when empty
    juce::String confirmText { "OK" };
    juce::String cancelText { "Cancel" }; // no cancel button when empty
    bool showTextInput = false;
    juce::String placeholder;
    juce::String initialText;
    juce::String inputLabel;              // no caption above the field when empty
    int iconType = 0;                     // 1 save, 2 cross, 3 and 4 exclamation mark, 5 information; 0 none
    bool showIcon = true;
};

// The answer of a modal dialog.
struct DialogResult
{
    bool result = false;   // true only when the confirm button closed the dialog
    juce::String text;     // the typed text, when confirmed with a text field; empty otherwise
};

// Shows a small dark modal dialog in a desktop window of its own, centred over the plug-in window,
// while a translucent layer dims `parent`, and returns once the user has answered. The dialog runs
// a nested message loop, so everything else keeps running meanwhile, including code that may
// delete the caller: a caller that is a component should hold a juce::Component::SafePointer to
// itself and check it after the call. When `parent` itself is deleted during the loop the dialog
// ends at once (result false, unless it was answered just before).
DialogResult showModernDialog (juce::Component* parent, DialogConfig config);

// The dialog's size for a configuration: 380 wide; 200 high, plus 30 with showIcon set, plus 30
// with a message, plus 60 with a text field.
juce::Rectangle<int> getModernDialogSize (const DialogConfig& config);
