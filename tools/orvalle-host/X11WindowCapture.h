#pragma once

#include <juce_graphics/juce_graphics.h>

// Reads what an X window shows straight from the X server, children included. A hosted
// plug-in's editor is painted by the plug-in's own copy of JUCE into its own child window, so a
// snapshot of the host's components would only show an empty frame; the server has the pixels.
// Uses its own connection to the display, so the Xlib declarations stay out of everything else.
class X11WindowCapture
{
public:
    // Connects to $DISPLAY. Throws std::runtime_error when there is no X display.
    X11WindowCapture();
    ~X11WindowCapture();

    // True when the window and all its ancestors are mapped.
    bool isViewable (void* nativeWindow) const;

    // The window's pixels, or a null image when the window is not viewable, reaches outside the
    // screen or the server refuses to read it.
    juce::Image capture (void* nativeWindow) const;

    // True when the window is viewable and the row of pixels across its middle is not all one
    // colour: the window has been painted. Much cheaper than a capture, for polling while a
    // window opens.
    bool isPainted (void* nativeWindow) const;

    // The size of the window's screen.
    juce::Rectangle<int> getScreenBounds() const;

private:
    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (X11WindowCapture)
};
