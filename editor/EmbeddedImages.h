#pragma once

#include <juce_graphics/juce_graphics.h>

// The pictures compiled into the plug-in, as the window gets them: through the framework's image
// cache, so each is decoded once and shared by every control and open window while it is cached.
namespace EmbeddedImages
{
    // The picture whose PNG data is compiled in at `data`. Taken from juce::ImageCache when it
    // holds it; otherwise decoded and added under the key juce::ImageCache::getFromMemory uses
    // for the same data, so both calls share one cached image.
    juce::Image get (const void* data, int size);

    // Decodes PNG data into the image JUCE's own PNG reader makes of it (same format, same
    // premultiplied pixels), without the reader's second full-size buffer: each row goes
    // straight from libpng into the image. PNG data of a kind the editor's pictures never use
    // (palette, grey, 16-bit, interlaced) and anything that is not PNG go to JUCE's reader.
    // A null image when the data cannot be decoded.
    juce::Image decode (const void* data, size_t size);
}
