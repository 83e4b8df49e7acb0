/*
 * Checks the editor's PNG decoder against JUCE's own loader and image cache. makePng uses zlib to
 * build tiny PNG files from a header, optional chunks and one deflated data chunk. These cover
 * kinds of PNG the bundled pictures lack, and each result is compared byte for byte through
 * sameImage. Other tests feed damaged data and expect a null image. The last two check that
 * EmbeddedImages::get and ImageCache::getFromMemory find each other's entries for the same data
 * address, and that get's images outlive a cache purge until releaseKeptImages is called.
 */
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <BinaryData.h>

#include "editor/EmbeddedImages.h"

#include <cstring>
#include <utility>
#include <vector>

#include <zlib.h>

namespace
{
    // Two images are the same when they have one format and size and every stored byte matches.
    ::testing::AssertionResult sameImage (const juce::Image& actual, const juce::Image& expected)
    {
        // The pixel comparison below needs two real images, so null inputs are settled here: they
        // match only when both are null.
        if (actual.isNull() || expected.isNull())
            return actual.isNull() == expected.isNull() ? ::testing::AssertionSuccess()
                                                        : ::testing::AssertionFailure() << "one image is null";

        // Equal format and bounds mean both bitmaps have the same width, height and pixel stride,
        // so the loop below reads the same number of bytes from each row.
        if (actual.getFormat() != expected.getFormat() || actual.getBounds() != expected.getBounds())
            return ::testing::AssertionFailure() << "format or size differs";

        const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);

        // Rows are compared over width * pixelStride bytes each rather than as one buffer, so any
        // padding past a row's last pixel is ignored; a 3-pixel ARGB row compares 12 bytes.
        for (int y = 0; y < a.height; ++y)
            if (std::memcmp (a.getLinePointer (y), e.getLinePointer (y), (size_t) (a.width * a.pixelStride)) != 0)
                return ::testing::AssertionFailure() << "row " << y << " differs";

        return ::testing::AssertionSuccess();
    }

    // A small PNG file: the header, the given chunks before the pixels, and the raw scanlines
    // (each with its filter byte) deflated into one data chunk.
    juce::MemoryBlock makePng (int width, int height, int bitDepth, int colourType, int interlace,
                               const std::vector<std::pair<juce::String, juce::MemoryBlock>>& chunksBeforeData,
                               const juce::MemoryBlock& scanlines)
    {
        juce::MemoryOutputStream out;

        // Each chunk is its payload length (big-endian), the 4-byte type, the payload, then a
        // CRC-32 taken over type and payload but not the length, as PNG requires.
        auto writeChunk = [&out] (const char* type, const void* data, size_t size)
        {
            out.writeIntBigEndian ((int) size);
            out.write (type, 4);
            out.write (data, size);
            // Starting crc32 from 0 gives the standard CRC; the second call continues it across
            // the payload.
            auto crc = crc32 (0, reinterpret_cast<const Bytef*> (type), 4);
            crc = crc32 (crc, static_cast<const Bytef*> (data), (uInt) size);
            out.writeIntBigEndian ((int) crc);
        };

        // The fixed eight-byte PNG signature, which must come before the first chunk.
        const unsigned char signature[] { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        out.write (signature, sizeof (signature));

        juce::MemoryOutputStream header;
        header.writeIntBigEndian (width);
        header.writeIntBigEndian (height);
        // After width and height, the header holds five single bytes: bit depth, colour type,
        // compression and filter methods (both 0), and interlace method, for 13 bytes in all.
        for (auto byte : { bitDepth, colourType, 0, 0, interlace })
            header.writeByte ((char) byte);
        writeChunk ("IHDR", header.getData(), header.getDataSize());

        // Extra chunks go out in the order given between the header and the pixel data, which is
        // where PLTE and tRNS must sit (PLTE first).
        for (const auto& [type, data] : chunksBeforeData)
            writeChunk (type.toRawUTF8(), data.getData(), data.getSize());

        // compressBound gives the worst-case size; compress then shrinks deflatedSize to the bytes
        // actually written, a zlib stream as IDAT expects.
        std::vector<Bytef> deflated (compressBound ((uLong) scanlines.getSize()));
        auto deflatedSize = (uLongf) deflated.size();
        compress (deflated.data(), &deflatedSize, static_cast<const Bytef*> (scanlines.getData()), (uLong) scanlines.getSize());
        writeChunk ("IDAT", deflated.data(), deflatedSize);
        writeChunk ("IEND", "", 0);   // (zlib's crc32 of a null pointer is its start value, not a CRC)

        return out.getMemoryBlock();
    }

    // Builds a block with one byte per value, so values must lie in 0..255.
    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (auto value : values)
            block.append (&value, 1);   // little-endian: the low byte
        return block;
    }
}

// For each bundled picture, decode must give a valid image identical to JUCE's result and must
// record in "originalImageHadAlpha" whether it has an alpha channel.
TEST (EditorEmbeddedImages, EveryPictureDecodesToJucesOwnImage)
{
    for (const char* name : { "KNOB_png", "Background_png", "MODE_png", "ONOFF_png", "BYPASS_BTN_png",
                              "Adjust_png", "Snowflake_png" })
    {
        int size = 0;
        // getNamedResource gives null for an unknown name; the ASSERT stops the test before
        // decoding a null pointer.
        const auto* data = BinaryData::getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;

        const auto decoded = EmbeddedImages::decode (data, (size_t) size);
        ASSERT_TRUE (decoded.isValid()) << name;
        EXPECT_TRUE (sameImage (decoded, juce::ImageFileFormat::loadFrom (data, (size_t) size))) << name;
        // With an empty default, a missing property yields a void var, which never equals the
        // bool, so this also fails if decode sets no property.
        EXPECT_EQ (decoded.getProperties()->getWithDefault ("originalImageHadAlpha", {}), juce::var (decoded.hasAlphaChannel())) << name;
    }
}

// Hand-built PNGs using features the bundled pictures don't, each compared with JUCE's own
// decoding of the same bytes.
TEST (EditorEmbeddedImages, OtherKindsOfPngDecodeAsJuceDecodesThem)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock png;
    };

    // Each scanline starts with its filter byte: the 16-bit grey-with-alpha row is 1 + 2 × 4 = 9
    // bytes, and each 2-pixel RGBA row is 1 + 8 = 9 bytes, 18 for two rows; the interlaced 1x1
    // image has pixels in only its first pass, so 1 + 4 bytes.
    const Case cases[] {
        { "palette with transparency",
          makePng (2, 2, 8, 3, 0, { { "PLTE", bytes ({ 255, 0, 0,  0, 255, 0,  0, 0, 255,  255, 255, 255 }) },
                                    { "tRNS", bytes ({ 255, 128 }) } },
                   bytes ({ 0, 0, 1,  0, 2, 3 })) },
        { "grey with alpha, 16 bits",
          makePng (2, 1, 16, 4, 0, {}, bytes ({ 0, 0x80, 0x00, 0xff, 0xff, 0x12, 0x34, 0x40, 0x00 })) },
        { "interlaced RGBA",
          makePng (1, 1, 8, 6, 1, {}, bytes ({ 0, 10, 200, 30, 100 })) },
        { "RGB with a transparent colour",
          makePng (2, 1, 8, 2, 0, { { "tRNS", bytes ({ 0, 40, 0, 50, 0, 60 }) } }, bytes ({ 0, 1, 2, 3, 40, 50, 60 })) },
        { "RGBA with a Paeth-filtered row",
          makePng (2, 2, 8, 6, 0, {}, bytes ({ 0, 10, 20, 30, 255, 40, 50, 60, 128,
                                               4, 1, 2, 3, 0, 5, 6, 7, 0 })) },
    };

    for (const auto& c : cases)
    {
        const auto expected = juce::ImageFileFormat::loadFrom (c.png.getData(), c.png.getSize());
        // JUCE must accept each hand-built file first, so a malformed test file fails here rather
        // than being blamed on decode.
        ASSERT_TRUE (expected.isValid()) << c.name;
        EXPECT_TRUE (sameImage (EmbeddedImages::decode (c.png.getData(), c.png.getSize()), expected)) << c.name;
    }
}

// A half-length copy, a copy with one byte altered and plain text must all give a null image.
TEST (EditorEmbeddedImages, DamagedDataGivesANullImage)
{
    juce::MemoryBlock truncated (BinaryData::MODE_png, (size_t) BinaryData::MODE_pngSize / 2);
    juce::MemoryBlock corrupted (BinaryData::MODE_png, (size_t) BinaryData::MODE_pngSize);
    // XOR with a nonzero mask always changes the byte.
    static_cast<char*> (corrupted.getData())[corrupted.getSize() / 2] ^= 0x5a;   // inside the pixel data
    // 20 is the literal's length without its terminating zero.
    const juce::MemoryBlock notAPicture ("not a picture at all", 20);

    for (const auto& data : { truncated, corrupted, notAPicture })
        EXPECT_TRUE (EmbeddedImages::decode (data.getData(), data.getSize()).isNull());
}

// Equal getPixelData pointers show one shared pixel buffer, not merely equal pixels.
TEST (EditorEmbeddedImages, SharesTheImageCacheWithGetFromMemory)
{
    // Drops entries only the cache holds, so leftovers from earlier tests that nothing else
    // references are gone before the checks.
    juce::ImageCache::releaseUnusedImages();

    // Decoded here first, then found by the framework's own call for the same data...
    const auto knob = EmbeddedImages::get (BinaryData::KNOB_png, BinaryData::KNOB_pngSize);
    EXPECT_EQ (juce::ImageCache::getFromMemory (BinaryData::KNOB_png, BinaryData::KNOB_pngSize).getPixelData(),
               knob.getPixelData());
    // A second get finds the same buffer rather than decoding again.
    EXPECT_EQ (EmbeddedImages::get (BinaryData::KNOB_png, BinaryData::KNOB_pngSize).getPixelData(), knob.getPixelData());

    // ...and the other way round.
    const auto icon = juce::ImageCache::getFromMemory (BinaryData::Snowflake_png, BinaryData::Snowflake_pngSize);
    EXPECT_EQ (EmbeddedImages::get (BinaryData::Snowflake_png, BinaryData::Snowflake_pngSize).getPixelData(),
               icon.getPixelData());
}

TEST (EditorEmbeddedImages, APictureStaysDecodedAfterTheLastWindowLetItGo)
{
    // The resource's address as an integer, the hash code that getFromMemory and, per this test,
    // get file the image under.
    const auto key = (juce::int64) (juce::pointer_sized_int) BinaryData::Snowflake_png;
    // Only the pixel pointer is kept; the returned Image is destroyed here, so afterwards nothing
    // in the test holds the picture, which the purge below relies on.
    const auto pixels = EmbeddedImages::get (BinaryData::Snowflake_png, BinaryData::Snowflake_pngSize).getPixelData();

    // Nothing outside holds the picture now, as when every window has closed and the cache's
    // purge comes round: it is still there, not decoded again.
    juce::ImageCache::releaseUnusedImages();
    // The image survives releaseUnusedImages because EmbeddedImages still holds its own reference.
    EXPECT_EQ (juce::ImageCache::getFromHashCode (key).getPixelData(), pixels);
    EXPECT_EQ (EmbeddedImages::get (BinaryData::Snowflake_png, BinaryData::Snowflake_pngSize).getPixelData(), pixels);

    // Once let go, the cache releases it like any other unused image.
    EmbeddedImages::releaseKeptImages();
    juce::ImageCache::releaseUnusedImages();
    EXPECT_TRUE (juce::ImageCache::getFromHashCode (key).isNull());
}
