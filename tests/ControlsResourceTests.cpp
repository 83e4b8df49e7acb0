/*
 * Checks the embedded resources against the sizes and layouts the controls rely on. Images are
 * looked up by name through BinaryData and decoded through the image cache, then checked for size,
 * frame division, corner transparency, and frames that differ from one another. SVG icons are
 * parsed to drawables and checked for their view box, their black fill and the mirroring between
 * undo and redo. The embedded font roles are checked for face, style and metrics. A last test
 * writes the background as the window crops it.
 */
#include "tests/ControlsTestSupport.h"

#include "resources/EmbeddedFonts.h"

#include <BinaryData.h>

using namespace ControlsTestSupport;

TEST (ControlsResources, PicturesHaveTheirExactSizesAndFrameLayouts)
{
    // frames only has to divide the height evenly: KNOB_png's 57840 rows split into 120 frames of
    // 482.
    struct Case { const char* name; int width; int height; int frames; bool needsAlpha; };
    const Case cases[] = {
        { "Background_png", 2048,  1152,   1, false },
        { "KNOB_png",        488, 57840, 120, true },
        { "MODE_png",        222,   432,   3, true },
        { "ONOFF_png",       246,   282,   2, true },
        { "BYPASS_BTN_png",  206,   412,   2, true },
        { "Adjust_png",       90,    90,   1, true },
        { "Snowflake_png",    90,    90,   1, true },
    };

    for (const auto& c : cases)
    {
        int size = 0;
        // The lookup fills size; a null pointer means no resource has that name, and the ASSERT
        // stops this test before the image is decoded.
        const auto* data = BinaryData::getNamedResource (c.name, size);
        ASSERT_NE (data, nullptr) << c.name;

        const auto image = juce::ImageCache::getFromMemory (data, size);
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;
        EXPECT_EQ (image.getHeight() % c.frames, 0) << c.name;

        if (c.needsAlpha)
        {
            // Transparent somewhere (the corners of every frame), so the panel shows through.
            EXPECT_TRUE (image.hasAlphaChannel()) << c.name;
            // Only the top-left pixel of the whole image is sampled, which is the corner of the
            // first frame.
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << c.name;
        }
    }
}

TEST (ControlsResources, FramesOfEachStripDiffer)
{
    struct Case { const char* name; int frameHeight; int frames; };
    // Each frame height is the image height over its frames, for example 432 / 3 = 144 for
    // MODE_png.
    for (auto c : { Case { "MODE_png", 144, 3 }, Case { "ONOFF_png", 141, 2 }, Case { "BYPASS_BTN_png", 206, 2 } })
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (c.name, size);
        const auto image = juce::ImageCache::getFromMemory (data, size);

        for (int a = 0; a < c.frames; ++a)
        {
            for (int b = a + 1; b < c.frames; ++b)
            {
                int differing = 0;
                // Sampling every second row and column covers a quarter of the pixels; for
                // MODE_png that is 111 x 72 = 7992 samples per pair, of which more than 200 must
                // differ.
                for (int y = 0; y < c.frameHeight; y += 2)
                    for (int x = 0; x < image.getWidth(); x += 2)
                        differing += image.getPixelAt (x, a * c.frameHeight + y) != image.getPixelAt (x, b * c.frameHeight + y);

                EXPECT_GT (differing, 200) << c.name << " frames " << a << " and " << b;
            }
        }
    }
}

TEST (ControlsResources, IconsParseAndDrawInBlack)
{
    struct Case { const char* name; juce::Rectangle<float> viewBox; };
    for (auto c : { Case { "tarnwick_Logo_svg", { 583.0f, 583.0f } },
                    Case { "undo_icon_svg", { 512.0f, 512.0f } }, Case { "redo_icon_svg", { 512.0f, 512.0f } } })
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (c.name, size);
        ASSERT_NE (data, nullptr) << c.name;

        auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
        ASSERT_NE (drawable, nullptr) << c.name;
        auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get());
        ASSERT_NE (composite, nullptr) << c.name;
        // The rectangle built from two numbers is a width and height at the origin, so the content
        // area must start at zero and match the SVG's size.
        EXPECT_EQ (composite->getContentArea(), c.viewBox) << c.name;
    }

    // The undo and redo icons are drawn in pure black, so the buttons' colour swap turns them white.
    for (const char* name : { "undo_icon_svg", "redo_icon_svg" })
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        auto icon = juce::Drawable::createFromImageData (data, (size_t) size);
        // replaceColour reports whether it changed anything; the first call must find black, and
        // the second must find none left, so one pass turned every black part white.
        EXPECT_TRUE (icon->replaceColour (juce::Colours::black, juce::Colours::white)) << name;
        EXPECT_FALSE (icon->replaceColour (juce::Colours::black, juce::Colours::white)) << name;   // nothing black left
    }
}

TEST (ControlsResources, RedoIconMirrorsUndoIcon)
{
    // Each icon is drawn centred into a transparent 64 x 64 image, so both are fitted the same
    // way.
    auto render = [] (const char* name)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        auto icon = juce::Drawable::createFromImageData (data, (size_t) size);
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);
        icon->drawWithin (g, { 0.0f, 0.0f, 64.0f, 64.0f }, juce::RectanglePlacement::centred, 1.0f);
        return image;
    };

    const auto undo = render ("undo_icon_svg"), redo = render ("redo_icon_svg");
    int mismatches = 0;

    // Column x of undo is compared with column 63 - x of redo; an alpha gap over 8 counts as a
    // mismatch, and fewer than 40 of the 4096 pixels may mismatch.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            mismatches += std::abs (undo.getPixelAt (x, y).getAlpha() - redo.getPixelAt (63 - x, y).getAlpha()) > 8;

    EXPECT_LT (mismatches, 40);
}

TEST (ControlsResources, EveryFontRoleLoadsItsWeight)
{
    struct Case { EmbeddedFonts::Role role; const char* style; };
    for (auto c : { Case { EmbeddedFonts::Role::bold, "Bold" }, Case { EmbeddedFonts::Role::medium, "Medium" },
                    Case { EmbeddedFonts::Role::regular, "Regular" }, Case { EmbeddedFonts::Role::light, "Light" } })
    {
        const auto typeface = EmbeddedFonts::createTypeface (c.role);
        ASSERT_NE (typeface, nullptr);
        // Each role must give the same family name, with its weight carried in the style.
        EXPECT_EQ (typeface->getName(), "League Spartan");
        EXPECT_EQ (typeface->getStyle(), c.style);

        const auto font = EmbeddedFonts::createFont (c.role, 20.0f, 0.18f);
        EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.18f);
        // At height 20 the five capitals must be wider than the height, so the font really draws
        // glyphs.
        EXPECT_GT (font.getStringWidthFloat ("DECAY"), 20.0f);
    }
}

TEST (ControlsResources, ArtefactBackgroundAsTheWindowShowsIt)
{
    const auto background = juce::ImageCache::getFromMemory (BinaryData::Background_png, BinaryData::Background_pngSize);
    juce::Image shown (juce::Image::RGB, 944, 516, true);
    {
        juce::Graphics g (shown);
        // Uses the same source crop as the preview's paint, scaled to the default 944 x 516
        // window.
        g.drawImage (background, 0, 0, 944, 516, 80, 60, 1888, 1032, false);
    }
    writeArtefact (shown, "background-as-shown-944x516");
}
