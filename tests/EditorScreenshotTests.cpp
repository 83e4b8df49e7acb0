// The window as a person sees it: the built VST3 plug-in's editor opened by the host harness in a
// real window under the X display, at the default and full sizes, in each mode and bypassed.
// The pictures are written to the test artefact folder (editor/*.png) for a person to look at.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
    struct Shot
    {
        const char* name;
        juce::StringArray options;
        int width, height;
    };

    juce::File artefactFolder()
    {
        const auto folder = juce::File (ORVALLE_TEST_ARTEFACT_DIR).getChildFile ("editor");
        folder.createDirectory();
        return folder;
    }

    // The mean brightness of a rectangle of the picture, 0 .. 1.
    float brightness (const juce::Image& image, juce::Rectangle<int> area)
    {
        double sum = 0.0;
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x, ++count)
                sum += image.getPixelAt (x, y).getBrightness();

        return count > 0 ? (float) (sum / count) : 0.0f;
    }

    // The mean colour of a rectangle of the picture.
    juce::Colour meanColour (const juce::Image& image, juce::Rectangle<int> area)
    {
        double r = 0.0, g = 0.0, b = 0.0;
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x, ++count)
            {
                const auto pixel = image.getPixelAt (x, y);
                r += pixel.getRed();
                g += pixel.getGreen();
                b += pixel.getBlue();
            }

        count = juce::jmax (1, count);
        return juce::Colour ((juce::uint8) (r / count), (juce::uint8) (g / count), (juce::uint8) (b / count));
    }

    // The mean x (pixel centres) of the pixels of a rectangle that show the colour, give or take
    // a little; -1 when there are none.
    float middleOfColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        double sum = 0.0;
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                const auto distance = std::abs (pixel.getRed() - colour.getRed()) + std::abs (pixel.getGreen() - colour.getGreen())
                                    + std::abs (pixel.getBlue() - colour.getBlue());
                if (distance < 60)
                {
                    sum += x + 0.5;
                    ++count;
                }
            }

        return count > 0 ? (float) (sum / count) : -1.0f;
    }

    // From the left edge of the first to the right edge of the last column of a rectangle that
    // holds light lettering.
    juce::Range<float> letteringSpan (const juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Range<float> span;

        for (int x = area.getX(); x < area.getRight(); ++x)
            for (int y = area.getY(); y < area.getBottom(); ++y)
            {
                const auto pixel = image.getPixelAt (x, y);
                if (juce::jmin (pixel.getRed(), pixel.getGreen(), pixel.getBlue()) > 150)
                {
                    span = span.isEmpty() ? juce::Range<float> ((float) x, (float) x + 1.0f)
                                          : span.withEnd ((float) x + 1.0f);
                    break;
                }
            }

        return span;
    }
}

TEST (EditorScreenshots, HarnessShowsTheEditorAtBothSizesInEachModeAndBypassed)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "needs an X display: run the tests under xvfb-run";

    const Shot shots[] {
        { "default-space", {}, 944, 516 },
        { "full-space", { "--width", "1888" }, 1888, 1032 },
        { "full-plate", { "--width", "1888", "--set-text", "Mode=Plate" }, 1888, 1032 },
        { "full-grain-reverse", { "--width", "1888", "--set-text", "Mode=Grain", "--set-text", "Color=On" }, 1888, 1032 },
        { "default-bypassed", { "--set-text", "Bypass=On" }, 944, 516 },
        { "smallest", { "--width", "472" }, 472, 258 },
    };

    std::map<juce::String, juce::Image> pictures;

    for (const auto& shot : shots)
    {
        SCOPED_TRACE (shot.name);

        const juce::TemporaryFile settings;
        const auto picture = artefactFolder().getChildFile (juce::String (shot.name) + ".png");
        picture.deleteFile();

        juce::StringArray command { ORVALLE_HOST_BINARY, "screenshot", "--plugin", ORVALLE_VST3_BUNDLE,
                                    "--settings-folder", settings.getFile().getFullPathName(),
                                    "--output", picture.getFullPathName() };
        command.addArray (shot.options);

        juce::ChildProcess harness;
        ASSERT_TRUE (harness.start (command));
        const auto output = harness.readAllProcessOutput();
        harness.waitForProcessToFinish (60000);
        EXPECT_EQ (harness.getExitCode(), 0u) << output;

        const auto image = juce::ImageFileFormat::loadFrom (picture);
        ASSERT_TRUE (image.isValid()) << output;
        EXPECT_EQ (image.getWidth(), shot.width);
        EXPECT_EQ (image.getHeight(), shot.height);

        // The window's size is what the editor stores for its next opening.
        const auto stored = juce::parseXML (settings.getFile().getChildFile ("Orvalle.settings"));
        ASSERT_NE (stored, nullptr) << output;
        EXPECT_NEAR (stored->getChildByAttribute ("name", "sizeRatio")->getDoubleAttribute ("val"),
                     shot.width / 1888.0, 1.0e-6);

        settings.getFile().deleteRecursively();
        pictures[shot.name] = image;
    }

    // Bypassed, the window is veiled; the WIDTH bar glows in the mode's colour.
    const auto& space = pictures["full-space"];
    const auto& bypassed = pictures["default-bypassed"];
    const auto& normal = pictures["default-space"];
    const juce::Rectangle<int> leftHalf (0, 0, 300, 516);
    EXPECT_LT (brightness (bypassed, leftHalf), brightness (normal, leftHalf) * 0.6f);

    const juce::Rectangle<int> widthBar (710, 836, 80, 16);   // the right half of its design rectangle
    const auto spaceColour = meanColour (space, widthBar);
    const auto plateColour = meanColour (pictures["full-plate"], widthBar);
    const auto grainColour = meanColour (pictures["full-grain-reverse"], widthBar);

    EXPECT_GT (spaceColour.getRed(), spaceColour.getBlue());
    EXPECT_GT (plateColour.getGreen(), plateColour.getRed());
    EXPECT_GT (grainColour.getBlue(), grainColour.getGreen());

    // The mode switch's lit lamp and its thumb (found by the stripe in the mode's colour on top of
    // it) stand under the caption of their mode, within its lettering; under SPACE and PLATE,
    // which lie over the switch, at the middle of the word. GRAIN reaches past the switch's right
    // edge, so its lamp can only come as far as that.
    struct ModeShot { const char* picture; juce::uint32 colour; int captionX; bool overSwitch; };
    for (auto m : { ModeShot { "full-space", 0xffee8833, 268, true }, ModeShot { "full-plate", 0xff00ccaa, 378, true },
                    ModeShot { "full-grain-reverse", 0xffaa44ff, 488, false } })
    {
        SCOPED_TRACE (m.picture);
        const auto& picture = pictures[m.picture];
        const auto word = letteringSpan (picture, { m.captionX, 759, 110, 34 });
        const auto lamp = middleOfColour (picture, { 308, 805, 222, 30 }, juce::Colour (m.colour));
        const auto thumb = middleOfColour (picture, { 308, 836, 222, 14 }, juce::Colour (m.colour));
        ASSERT_FALSE (word.isEmpty());

        EXPECT_TRUE (word.contains (lamp)) << lamp << " outside " << word.getStart() << " .. " << word.getEnd();
        EXPECT_NEAR (thumb, lamp, 1.0f);

        if (m.overSwitch)
        {
            EXPECT_NEAR (lamp, (word.getStart() + word.getEnd()) * 0.5f, 6.0f);
        }
    }
}
