#include "editor/EmbeddedImages.h"

#include <csetjmp>
#include <cstring>
#include <limits>

#include <png.h>

namespace
{
    // libpng reads the compiled-in bytes from here.
    struct MemorySource
    {
        const png_byte* data;
        size_t size;
        size_t position;
    };

    void readFromMemory (png_structp png, png_bytep destination, png_size_t length)
    {
        auto& source = *static_cast<MemorySource*> (png_get_io_ptr (png));

        if (length > source.size - source.position)
            png_error (png, "truncated");

        std::memcpy (destination, source.data + source.position, length);
        source.position += length;
    }

    // A libpng error jumps back into the reading step that caused it, which then reports false;
    // nothing is printed.
    [[noreturn]] void jumpOnError (png_structp png, png_const_charp)   { png_longjmp (png, 1); }
    void ignoreWarning (png_structp, png_const_charp) {}

    // libpng's reader for one picture, released with it.
    struct Reader
    {
        Reader (const void* data, size_t size)
            : source { static_cast<const png_byte*> (data), size, 0 },
              png (png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, jumpOnError, ignoreWarning)),
              info (png != nullptr ? png_create_info_struct (png) : nullptr)
        {
        }

        ~Reader()   { png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr); }

        MemorySource source;
        png_structp png;
        png_infop info;

        JUCE_DECLARE_NON_COPYABLE (Reader)
    };

    struct Header
    {
        png_uint_32 width = 0, height = 0;
        int bitDepth = 0, colourType = 0, interlaceType = 0;
        bool hasTransparencyChunk = false;
    };

    // The steps that call into libpng: each sets the point an error jumps back to and holds
    // nothing that such a jump would skip destroying. Each returns false when libpng reported
    // an error.
    bool readHeader (Reader& reader, Header& header) noexcept
    {
        if (setjmp (png_jmpbuf (reader.png)) != 0)
            return false;

        png_set_read_fn (reader.png, &reader.source, readFromMemory);

       #if defined (PNG_SET_OPTION_SUPPORTED) && defined (PNG_IGNORE_ADLER32)
        // Every chunk's CRC is still checked; the deflate stream's own checksum, over the whole
        // inflated picture (113 MB for the knob strip), only adds time for data compiled in.
        png_set_option (reader.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
       #endif

        png_read_info (reader.png, reader.info);
        png_get_IHDR (reader.png, reader.info, &header.width, &header.height, &header.bitDepth,
                      &header.colourType, &header.interlaceType, nullptr, nullptr);
        header.hasTransparencyChunk = png_get_valid (reader.png, reader.info, PNG_INFO_tRNS) != 0;
        return true;
    }

    bool readRow (Reader& reader, png_bytep row) noexcept
    {
        if (setjmp (png_jmpbuf (reader.png)) != 0)
            return false;

        png_read_row (reader.png, row, nullptr);
        return true;
    }

    bool readEnd (Reader& reader) noexcept
    {
        if (setjmp (png_jmpbuf (reader.png)) != 0)
            return false;

        png_read_end (reader.png, nullptr);
        return true;
    }

    //==============================================================================
    // Holds a reference to every picture get() decoded: the framework's cache releases only the
    // images nobody else refers to. Deleted with JUCE's other singletons when the last instance
    // of the plug-in shuts JUCE down.
    class KeptImages : public juce::DeletedAtShutdown
    {
    public:
        ~KeptImages() override   { clearSingletonInstance(); }

        juce::Array<juce::Image> images;

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (KeptImages)
    };

    JUCE_IMPLEMENT_SINGLETON (KeptImages)
}

juce::Image EmbeddedImages::get (const void* data, int size)
{
    const auto key = (juce::int64) (juce::pointer_sized_int) data;
    auto image = juce::ImageCache::getFromHashCode (key);

    if (image.isNull())
    {
        image = decode (data, (size_t) size);
        juce::ImageCache::addImageToCache (image, key);
    }

    if (image.isValid())
        KeptImages::getInstance()->images.addIfNotAlreadyThere (image);

    return image;
}

void EmbeddedImages::releaseKeptImages()
{
    KeptImages::deleteInstance();
}

juce::Image EmbeddedImages::decode (const void* data, size_t size)
{
    Reader reader (data, size);
    Header header;

    const bool readable = reader.info != nullptr
                       && size >= 8 && png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) == 0
                       && readHeader (reader, header);

    const bool eightBitRgb = readable
                          && header.bitDepth == 8
                          && header.interlaceType == PNG_INTERLACE_NONE
                          && ! header.hasTransparencyChunk
                          && (header.colourType == PNG_COLOR_TYPE_RGB || header.colourType == PNG_COLOR_TYPE_RGB_ALPHA)
                          && header.width <= (png_uint_32) std::numeric_limits<int>::max()
                          && header.height <= (png_uint_32) std::numeric_limits<int>::max();

    if (! eightBitRgb)
        return juce::ImageFileFormat::loadFrom (data, size);

    const bool hasAlpha = header.colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    const auto width = (int) header.width, height = (int) header.height;

    // As JUCE's reader makes it; every pixel is written below, so no clearing first.
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    juce::HeapBlock<png_byte> row ((size_t) width * (hasAlpha ? 4 : 3));

    for (int y = 0; y < height; ++y)
    {
        if (! readRow (reader, row))
            return {};

        const auto* source = row.get();
        auto* destination = pixels.getLinePointer (y);

        if (hasAlpha)
        {
            for (int x = 0; x < width; ++x, source += 4, destination += pixels.pixelStride)
            {
                auto& pixel = *reinterpret_cast<juce::PixelARGB*> (destination);
                pixel.setARGB (source[3], source[0], source[1], source[2]);
                pixel.premultiply();
            }
        }
        else
        {
            for (int x = 0; x < width; ++x, source += 3, destination += pixels.pixelStride)
                reinterpret_cast<juce::PixelRGB*> (destination)->setARGB (0, source[0], source[1], source[2]);
        }
    }

    if (! readEnd (reader))
        return {};

    return image;
}
