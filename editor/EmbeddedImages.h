#pragma once

#include <juce_graphics/juce_graphics.h>

// The pictures compiled into the plug-in, as the window gets them: through the framework's image
// cache, so each is decoded once and shared by every control and open window. Once decoded, a
// picture stays decoded while the plug-in runs in the process (until JUCE shuts down with its last
// instance), so a window opened again later never waits for the knob strip's decoding a second
// time; the framework's cache alone would let the pictures go 5 s after the last window closed.
namespace EmbeddedImages
{
    // The picture whose PNG data is compiled in at `data`. Taken from juce::ImageCache when it
    // holds it; otherwise decoded and added under the key juce::ImageCache::getFromMemory uses
    // for the same data, so both calls share one cached image, and kept. Message thread only.
    juce::Image get (const void* data, int size);

    // Lets go of the pictures kept by get(), so that the framework's cache may release them like
    // any other unused image (benchmarks timing a first opening use it).
    void releaseKeptImages();

    // Decodes PNG data into the image JUCE's own PNG reader makes of it (same format, same
    // premultiplied pixels), without the reader's second full-size buffer: each row goes
    // straight from libpng into the image. PNG data of a kind the editor's pictures never use
    // (palette, grey, 16-bit, interlaced) and anything that is not PNG go to JUCE's reader.
    // A null image when the data cannot be decoded.
    juce::Image decode (const void* data, size_t size);
}
