#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "tools/orvalle-host/X11WindowCapture.h"

#include <memory>

// A plug-in's editor in a real top-level window at the screen's top-left corner, as a host shows
// it. The window owns the editor and deletes it the way a host must: the processor is told
// first (editorBeingDeleted), then the editor goes, before the window.
class EditorWindow : public juce::DocumentWindow
{
public:
    // Creates the editor and shows the window. Throws std::runtime_error when the plug-in has
    // no editor.
    explicit EditorWindow (juce::AudioProcessor& processor);
    ~EditorWindow() override;

    juce::AudioProcessorEditor& getEditor() const noexcept   { return *editor; }

    // Resizes the editor to this width through the host's side, keeping its aspect ratio, as a
    // user dragging the window's corner does; the editor's own limits apply.
    void setEditorWidth (int width);

    // Runs the message loop until the window is mapped and painted (not all one colour). Returns
    // the moment, in juce::Time's high-resolution ticks, when the loop last ran before the
    // painted window was seen: the paint happened by then. Throws when that does not happen
    // within timeoutMilliseconds or the window does not fit the screen.
    juce::int64 waitUntilPainted (const X11WindowCapture& capture, int timeoutMilliseconds = 30000);

    // Waits until the window is painted as above, lets the message loop run settleMilliseconds
    // more for the editor to finish drawing, and returns the window's picture.
    juce::Image waitForPicture (const X11WindowCapture& capture, int settleMilliseconds,
                                int timeoutMilliseconds = 30000);

    // Without a window manager nobody presses it; the harness closes the window itself.
    void closeButtonPressed() override {}

private:
    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE (EditorWindow)
};
