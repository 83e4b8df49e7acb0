#include "tools/orvalle-host/X11WindowCapture.h"

#include <stdexcept>

// Xlib last: its macros (None, Bool, Status, True, False...) would clash with JUCE's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    ::Display* toDisplay (void* display)   { return static_cast<::Display*> (display); }
    ::Window toWindow (void* nativeWindow) { return (::Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow); }

    // Xlib reports a refused request through a process-wide handler whose default ends the
    // process; while a capture runs, a refusal is only noted.
    bool requestFailed = false;

    int noteError (::Display*, XErrorEvent*)
    {
        requestFailed = true;
        return 0;
    }

    // Scales one colour channel of a pixel, wherever its mask puts it, to 0..255.
    juce::uint8 channelOf (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return 0;

        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;

        const auto maximum = mask >> shift;
        return (juce::uint8) (((pixel & mask) >> shift) * 255 / maximum);
    }
}

//==============================================================================
X11WindowCapture::X11WindowCapture()
    : display (XOpenDisplay (nullptr))
{
    if (display == nullptr)
        throw std::runtime_error ("no X display (set DISPLAY, or run under xvfb-run)");
}

X11WindowCapture::~X11WindowCapture()
{
    XCloseDisplay (toDisplay (display));
}

bool X11WindowCapture::isViewable (void* nativeWindow) const
{
    XWindowAttributes attributes {};
    const auto oldHandler = XSetErrorHandler (noteError);
    requestFailed = false;

    const auto found = XGetWindowAttributes (toDisplay (display), toWindow (nativeWindow), &attributes) != 0;
    XSync (toDisplay (display), 0);
    XSetErrorHandler (oldHandler);

    return found && ! requestFailed && attributes.map_state == IsViewable;
}

juce::Rectangle<int> X11WindowCapture::getScreenBounds() const
{
    auto* screen = DefaultScreenOfDisplay (toDisplay (display));
    return { 0, 0, WidthOfScreen (screen), HeightOfScreen (screen) };
}

juce::Image X11WindowCapture::capture (void* nativeWindow) const
{
    auto* x = toDisplay (display);
    const auto window = toWindow (nativeWindow);

    if (! isViewable (nativeWindow))
        return {};

    const auto oldHandler = XSetErrorHandler (noteError);
    requestFailed = false;

    XWindowAttributes attributes {};
    XGetWindowAttributes (x, window, &attributes);

    int left = 0, top = 0;
    ::Window child {};
    XTranslateCoordinates (x, window, attributes.root, 0, 0, &left, &top, &child);

    XImage* pixels = nullptr;
    const auto onScreen = getScreenBounds().contains (juce::Rectangle<int> (left, top, attributes.width, attributes.height));

    if (onScreen)
        pixels = XGetImage (x, window, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height,
                            AllPlanes, ZPixmap);

    XSync (x, 0);
    XSetErrorHandler (oldHandler);

    if (pixels == nullptr)
        return {};

    juce::Image image;

    if (! requestFailed)
    {
        image = juce::Image (juce::Image::RGB, pixels->width, pixels->height, false);
        juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

        for (int row = 0; row < pixels->height; ++row)
            for (int column = 0; column < pixels->width; ++column)
            {
                const auto pixel = XGetPixel (pixels, column, row);
                bitmap.setPixelColour (column, row, juce::Colour (channelOf (pixel, pixels->red_mask),
                                                                  channelOf (pixel, pixels->green_mask),
                                                                  channelOf (pixel, pixels->blue_mask)));
            }
    }

    XDestroyImage (pixels);
    return image;
}
