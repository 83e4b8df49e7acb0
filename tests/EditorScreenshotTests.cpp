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
}

TEST (EditorScreenshots, HarnessShowsTheEditorAtBothSizesInEachModeAndBypassed)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "needs an X display: run the tests under xvfb-run";

    const Shot shots[] {
        { "default-space", {}, 944, 516 },
        { "full-space", { "--width", "1888" }, 1888, 1032 },
        { "full-plate", { "--width", "1888", "--set-text", "Mode=Plate" }, 1888, 1032 },
        { "full-grain-reverse", { "--width", "1888", "--set-text", "Mode=Grain", "--set-text", "Color=1" }, 1888, 1032 },
        { "default-bypassed", { "--set-text", "Bypass=1" }, 944, 516 },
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
}
