// Draws the window's pictures into PNG files at build time:
//     orvalle_art <output folder> <caption font .otf>
// Every picture has the exact pixel size and frame layout that the controls expect.

#include <juce_gui_basics/juce_gui_basics.h>

#include "tools/art/BackgroundArt.h"
#include "tools/art/IconArt.h"
#include "tools/art/KnobArt.h"
#include "tools/art/SwitchArt.h"

#include <csetjmp>
#include <iostream>
#include <thread>
#include <vector>

#include <png.h>

namespace
{
    // The PNG bytes of a picture, written with libpng rather than juce::PNGImageFormat so that the
    // encoding can be chosen: every row unfiltered and the strongest deflate level. For these
    // pictures (flat plates, transparency, frames that repeat each other) that gives the smallest
    // files, and the fastest to decode when the window opens: with no filter to undo, reading a
    // row is inflating it. The pixels are the same as JUCE's writer would store (RGBA with
    // straight alpha, or RGB for a picture without alpha), so the window decodes the same image.
    bool encodePng (const juce::Image& image, juce::MemoryOutputStream& out)
    {
        auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        auto* info = png != nullptr ? png_create_info_struct (png) : nullptr;

        if (info == nullptr)
        {
            png_destroy_write_struct (&png, nullptr);
            return false;
        }

        const bool hasAlpha = image.hasAlphaChannel();
        const auto width = image.getWidth();
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        std::vector<png_byte> row ((size_t) width * (hasAlpha ? 4 : 3));

        // libpng reports errors by jumping back here. Everything below this point that a jump
        // would leave is trivially destructible; `pixels` and `row` are destroyed normally on return.
        if (setjmp (png_jmpbuf (png)) != 0)
        {
            png_destroy_write_struct (&png, &info);
            return false;
        }

        png_set_write_fn (png, &out,
                          [] (png_structp p, png_bytep data, png_size_t length)
                          { static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (p))->write (data, length); },
                          nullptr);
        png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) image.getHeight(), 8,
                      hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level (png, 9);
        png_write_info (png, info);

        for (int y = 0; y < image.getHeight(); ++y)
        {
            auto* dest = row.data();

            for (int x = 0; x < width; ++x)
            {
                const auto colour = pixels.getPixelColour (x, y);   // the stored pixel, unpremultiplied

                *dest++ = colour.getRed();
                *dest++ = colour.getGreen();
                *dest++ = colour.getBlue();

                if (hasAlpha)
                    *dest++ = colour.getAlpha();
            }

            png_write_row (png, row.data());
        }

        png_write_end (png, info);
        png_destroy_write_struct (&png, &info);
        return true;
    }

    bool writePng (const juce::File& folder, const juce::String& name, const juce::Image& image)
    {
        const auto file = folder.getChildFile (name);
        const auto temporary = file.getSiblingFile (name + ".partial");
        temporary.deleteFile();

        juce::MemoryOutputStream encoded;

        if (! encodePng (image, encoded) || ! temporary.replaceWithData (encoded.getData(), encoded.getDataSize()))
        {
            std::cerr << "orvalle_art: cannot write " << temporary.getFullPathName() << "\n";
            return false;
        }

        // Replace the old picture only once the new one is complete.
        if (! temporary.moveFileTo (file))
        {
            std::cerr << "orvalle_art: cannot replace " << file.getFullPathName() << "\n";
            return false;
        }

        return true;
    }

    int run (int argc, char** argv)
    {
        if (argc != 3)
        {
            std::cerr << "usage: orvalle_art <output folder> <caption font .otf>\n";
            return 2;
        }

        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
        const juce::File fontFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

        if (! folder.createDirectory())
        {
            std::cerr << "orvalle_art: cannot create " << folder.getFullPathName() << "\n";
            return 1;
        }

        juce::MemoryBlock fontData;
        if (! fontFile.loadFileAsData (fontData))
        {
            std::cerr << "orvalle_art: cannot read the font " << fontFile.getFullPathName() << "\n";
            return 1;
        }

        const auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
        const auto threads = (int) juce::jmax (1u, std::thread::hardware_concurrency());

        const bool ok = writePng (folder, "KNOB.png", KnobArt().drawStrip (threads))
                     && writePng (folder, "Background.png", BackgroundArt::draw (typeface))
                     && writePng (folder, "MODE.png", SwitchArt::drawModeStrip())
                     && writePng (folder, "ONOFF.png", SwitchArt::drawSlideStrip())
                     && writePng (folder, "BYPASS_BTN.png", SwitchArt::drawPowerStrip())
                     && writePng (folder, "Adjust.png", IconArt::drawAdjustIcon())
                     && writePng (folder, "Snowflake.png", IconArt::drawSnowflakeIcon());

        return ok ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    // Sets up and tears down JUCE's singletons (the font list among them); no window is opened.
    juce::ScopedJuceInitialiser_GUI juce;
    return run (argc, argv);
}
