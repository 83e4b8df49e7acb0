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

    // The pixels of the window's rows [firstRow, firstRow + rows) as the server holds them (all
    // rows when rows is 0), or nullptr when the window reaches outside the screen or the server
    // refuses to read it. The caller destroys the image.
    XImage* readPixels (::Display* x, ::Window window, juce::Rectangle<int> screen, int firstRow = 0, int rows = 0)
    {
        const auto oldHandler = XSetErrorHandler (noteError);
        requestFailed = false;

        XWindowAttributes attributes {};
        XGetWindowAttributes (x, window, &attributes);

        int left = 0, top = 0;
        ::Window child {};
        XTranslateCoordinates (x, window, attributes.root, 0, 0, &left, &top, &child);

        XImage* pixels = nullptr;
        const auto area = juce::Rectangle<int> (0, 0, attributes.width, attributes.height)
                              .getIntersection ({ 0, firstRow, attributes.width, rows > 0 ? rows : attributes.height });

        if (screen.contains (juce::Rectangle<int> (left, top, attributes.width, attributes.height)) && ! area.isEmpty())
            pixels = XGetImage (x, window, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

        XSync (x, 0);
        XSetErrorHandler (oldHandler);

        if (pixels != nullptr && requestFailed)
        {
            XDestroyImage (pixels);
            return nullptr;
        }

        return pixels;
    }

    int getHeight (::Display* x, ::Window window)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (x, window, &attributes) != 0 ? attributes.height : 0;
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
    if (! isViewable (nativeWindow))
        return {};

    auto* pixels = readPixels (toDisplay (display), toWindow (nativeWindow), getScreenBounds());

    if (pixels == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, pixels->width, pixels->height, false);

    {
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

bool X11WindowCapture::isPainted (void* nativeWindow) const
{
    if (! isViewable (nativeWindow))
        return false;

    // Only the row across the middle is read, which keeps the polling cheap while a window opens:
    // a toolkit paints a newly shown window whole, in one go.
    auto* x = toDisplay (display);
    auto* pixels = readPixels (x, toWindow (nativeWindow), getScreenBounds(), getHeight (x, toWindow (nativeWindow)) / 2, 1);

    if (pixels == nullptr)
        return false;

    bool painted = false;
    const auto first = XGetPixel (pixels, 0, 0);

    for (int row = 0; row < pixels->height && ! painted; ++row)
        for (int column = 0; column < pixels->width && ! painted; ++column)
            painted = XGetPixel (pixels, column, row) != first;

    XDestroyImage (pixels);
    return painted;
}
