// The editor window as a whole: its size rules, its settings file and the layout of every child
// on the design canvas.

#include "tests/EditorTestSupport.h"
#include "tests/TestUserFolders.h"

#include <cmath>

using namespace EditorTestSupport;

namespace
{
    using EditorWindow = EditorFixture;
}

// A fresh fixture folder holds no settings file, so the window takes its default of half the 1888
// x 1032 design canvas: 944 x 516, matching the 0.5 ratio expected in the file after closing.
TEST_F (EditorWindow, OpensAtHalfSizeOnAFreshMachineAndWritesTheSettingsFile)
{
    // openEditor first closes any open editor and then creates one through the processor, so the
    // settings file is read as the window is built.
    auto& window = openEditor();

    EXPECT_EQ (window.getWidth(), 944);
    EXPECT_EQ (window.getHeight(), 516);
    EXPECT_TRUE (window.tooltipsEnabled);
    EXPECT_TRUE (window.infoButton.getToggleState());

    // Opening the window saves the settings file once, to test that it can be written.
    EXPECT_TRUE (settingsFileIn (settingsFolder).existsAsFile());

    // The closed window's values are checked only after closing, because closing is what writes
    // the ratio and the tooltip flag.
    closeEditor();
    // storedSetting parses the file again on every call, so this sees what the close wrote; the
    // exact comparison holds because 0.5 is exactly representable as a double.
    EXPECT_EQ (storedSetting (settingsFolder, "sizeRatio").getDoubleValue(), 0.5);
    EXPECT_EQ (storedSetting (settingsFolder, "tooltipsEnabled"), "1");
}

TEST_F (EditorWindow, StoredRatioSetsTheSizeAndClosingStoresItAgain)
{
    // Each case gives the text stored as sizeRatio, the window size it should give, and the ratio
    // the file should hold once the window closes.
    struct Case { const char* stored; int width, height; double storedOnClose; };

    // A ratio in range applies unchanged and one outside the window's range is limited to it; text
    // that is no number reads as 0 (the framework's reading) and so gives the smallest window, and
    // NaN gives the default.
    const Case cases[] {
        { "0.75", 1416, 774, 0.75 },
        { "1.0", 1888, 1032, 1.0 },
        { "0.25", 472, 258, 0.25 },
        { "0.6", 1132, 619, 1132.0 / 1888.0 },
        { "3.5", 1888, 1032, 1.0 },
        { "0.01", 472, 258, 0.25 },
        { "-2", 472, 258, 0.25 },
        { "nan", 944, 516, 0.5 },
        { "junk", 472, 258, 0.25 },
    };

    // Worked case "0.6": 0.6 x 1888 = 1132.8 truncates to width 1132 and 0.6 x 1032 = 619.2 to
    // height 619, and closing stores the ratio of the real width, 1132 / 1888 ≈ 0.59958, not the
    // 0.6 it read.
    for (const auto& c : cases)
    {
        // Labels every failure with the stored text, so the failing row of the table can be told
        // apart.
        SCOPED_TRACE (c.stored);
        // Deleting the folder keeps the previous case's close from leaving a file that the next
        // writeSettings would have to write over.
        settingsFolder.deleteRecursively();
        juce::StringPairArray values;
        values.set ("sizeRatio", c.stored);
        // writeSettings lays out the PROPERTIES and VALUE elements that storedSetting later reads
        // back.
        writeSettings (settingsFolder, values);

        auto& window = openEditor();
        EXPECT_EQ (window.getWidth(), c.width);
        EXPECT_EQ (window.getHeight(), c.height);

        closeEditor();
        // A tolerance is needed because the stored ratio is a double derived from an integer
        // width, as in the 0.6 case.
        EXPECT_NEAR (storedSetting (settingsFolder, "sizeRatio").getDoubleValue(), c.storedOnClose, 1.0e-6);
    }

    // Reopening after closing at 1416 x 774 restores that size.
    settingsFolder.deleteRecursively();
    // The same ratio of 0.75 is stored again so the round trip below starts from a known file.
    juce::StringPairArray values;
    values.set ("sizeRatio", "0.75");
    writeSettings (settingsFolder, values);
    openEditor();
    closeEditor();
    // The second opening reads only what the first close wrote, so 1416 (0.75 x 1888) shows the
    // stored ratio survived a close and reopen.
    EXPECT_EQ (openEditor().getWidth(), 1416);
}

TEST_F (EditorWindow, ResizingKeepsTheAspectRatioWithinTheLimits)
{
    auto& window = openEditor();
    // An editor need not have a constrainer, so the test stops here rather than dereference a null
    // pointer below.
    auto* limits = window.getConstrainer();
    ASSERT_NE (limits, nullptr);

    // 1888 / 1032 ≈ 1.8295, the design canvas's own shape, so every allowed size is a scaled
    // canvas.
    EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 1888.0 / 1032.0);
    // The minimum of 472 x 258 is a quarter of the canvas; the maximum below is the canvas itself.
    EXPECT_EQ (limits->getMinimumWidth(), 472);
    EXPECT_EQ (limits->getMinimumHeight(), 258);
    EXPECT_EQ (limits->getMaximumWidth(), 1888);
    EXPECT_EQ (limits->getMaximumHeight(), 1032);
    EXPECT_TRUE (window.isResizable());

    // The corner resizer and the host both go through the constrainer.
    window.setBoundsConstrained ({ 0, 0, 3000, 1800 });
    // A request of 3000 x 1800 is over the maximum and comes out at exactly the canvas size.
    EXPECT_EQ (window.getWidth(), 1888);
    EXPECT_EQ (window.getHeight(), 1032);

    window.setBoundsConstrained ({ 0, 0, 100, 60 });
    // A request of 100 x 60 is raised to the minimum while keeping the fixed aspect ratio.
    EXPECT_EQ (window.getWidth(), 472);
    EXPECT_EQ (window.getHeight(), 258);

    // The last real size is what the settings keep.
    closeEditor();
    // 472 / 1888 = 0.25 exactly, so an exact double comparison holds.
    EXPECT_DOUBLE_EQ (storedSetting (settingsFolder, "sizeRatio").getDoubleValue(), 0.25);
}

TEST_F (EditorWindow, WithoutAnyUsableSettingsFileTheDefaultsApplyAndNothingIsWritten)
{
    // A plain file where the settings folder should be: neither settings file can be saved.
    ASSERT_TRUE (settingsFolder.replaceWithText ("not a folder"));

    // The window still opens at its default size when its settings can be neither read nor saved.
    auto& window = openEditor();
    EXPECT_EQ (window.getWidth(), 944);
    EXPECT_TRUE (window.tooltipsEnabled);

    // The click goes through the message loop; the toggle takes effect in the window even though
    // it can never be saved.
    click (window.infoButton);
    EXPECT_FALSE (window.tooltipsEnabled);

    closeEditor();
    // The plain file still standing in the folder's place, with its text intact, shows the editor
    // wrote nothing over it on closing.
    EXPECT_TRUE (settingsFolder.existsAsFile());
    EXPECT_EQ (settingsFolder.loadFileAsString(), "not a folder");
}

TEST_F (EditorWindow, SettingsFilesThatCannotBeReadAreNeitherWaitedForNorWrittenOver)
{
    // Every case builds its obstacle at the path the settings file would take inside the fixture's
    // folder.
    const auto file = settingsFileIn (settingsFolder);

    // Each case has a label, a builder for the obstacle, whether the editor is expected to write
    // its settings there (only the empty file), and whether access is taken away while the window
    // is open.
    const struct
    {
        const char* what;
        std::function<void()> make;
        bool writable = false;       // holds nothing a write could lose
        bool unreadableMode = false;
    } cases[] = {
        { "named pipe",     [&] { ASSERT_TRUE (TestUserFolders::makeNamedPipe (file)); } },
        { "folder",         [&] { ASSERT_TRUE (file.createDirectory()); } },
        { "link loop",      [&] { ASSERT_TRUE (TestUserFolders::makeLink (file, file.getFileName())); } },
        { "does not parse", [&] { ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"sizeRatio\" val=\"0.75\"/>")); } },
        { "no permission",  [&] { ASSERT_TRUE (file.replaceWithText ("<PROPERTIES/>")); }, false, true },
        { "empty",          [&] { ASSERT_TRUE (file.create()); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Root reads a file of any mode.
        if (c.unreadableMode && TestUserFolders::runningAsRoot())
            continue;

        // Every case starts from an empty folder, so an obstacle from an earlier case cannot
        // linger.
        settingsFolder.deleteRecursively();
        ASSERT_TRUE (settingsFolder.createDirectory());
        c.make();
        // The snapshot is taken after the obstacle exists and before the window opens, so any
        // change the editor makes shows up in the comparison below.
        const TestUserFolders::PathSnapshot before (file);

        {
            // The block bounds the ScopedNoAccess object's lifetime around the window's whole
            // opening and closing.
            const TestUserFolders::ScopedNoAccess noAccess (file, c.unreadableMode);

            // The window opens with the defaults, and its changes are not stored.
            auto& window = openEditor();
            // 944 is the default width, so even the file that fails to parse does not give its
            // 0.75 to the window.
            EXPECT_EQ (window.getWidth(), 944);
            EXPECT_TRUE (window.tooltipsEnabled);
            // Turning the tooltips off gives the close something to store, which would read back
            // as "0" if it were written.
            click (window.infoButton);
            closeEditor();
        }

        // Only the empty file holds nothing a write could lose, so there the close's write is
        // expected and the click's "0" should be stored.
        if (c.writable)
        {
            EXPECT_EQ (storedSetting (settingsFolder, "tooltipsEnabled"), "0");
            continue;
        }

        // The path must be exactly as before and remain the folder's only entry, so the editor
        // left neither a replacement nor a temporary beside it.
        EXPECT_TRUE (TestUserFolders::PathSnapshot (file) == before);
        EXPECT_EQ (settingsFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }
}

TEST_F (EditorWindow, SettingsKeptThroughALinkAreWrittenWhereItLeadsAndTheLinkStays)
{
    // The settings file is a relative link into another folder, which holds the real file: beside
    // the settings folder, or from inside a settings folder that is itself a link to a folder
    // elsewhere (there the system follows the file's link from where that folder really lies).
    const auto synced = settingsFolder.getSiblingFile (settingsFolder.getFileName() + "-synced");
    // For each layout, shared is the folder holding the real file, and linkFolder is the real
    // folder in which the settings link sits.
    const struct { const char* what; juce::File shared; juce::File linkFolder; } layouts[] = {
        { "beside", settingsFolder.getSiblingFile (settingsFolder.getFileName() + "-shared"), settingsFolder },
        { "inside a linked folder", synced.getChildFile ("shared"), synced.getChildFile ("settings") },
    };

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.what);
        juce::StringPairArray values;
        values.set ("sizeRatio", "0.75");
        writeSettings (layout.shared, values);

        // In the beside layout linkFolder is the settings folder itself, so this creates it for
        // the link.
        ASSERT_TRUE (layout.linkFolder.createDirectory());

        if (layout.linkFolder != settingsFolder)
        {
            // In the other layout the settings folder becomes a link to the "synced/settings"
            // folder, written relative to the settings folder's parent.
            ASSERT_TRUE (TestUserFolders::makeLink (settingsFolder, layout.linkFolder.getRelativePathFrom (settingsFolder.getParentDirectory())));
        }

        const auto link = settingsFileIn (settingsFolder);
        // For the beside layout this is "../<settings folder name>-shared/Orvalle.settings";
        // inside the linked folder it is "../shared/Orvalle.settings", which the system follows
        // from synced/settings to synced/shared.
        const auto linkText = "../" + layout.shared.getFileName() + "/" + link.getFileName();
        ASSERT_TRUE (TestUserFolders::makeLink (link, linkText));

        auto& window = openEditor();
        // 1416 is 0.75 x 1888, the ratio stored only in the shared file, so the link was followed
        // on reading.
        EXPECT_EQ (window.getWidth(), 1416) << "read through the link";

        // Shrinking to the minimum makes the close store 0.25, which is told apart from the 0.75
        // read above.
        window.setBoundsConstrained ({ 0, 0, 472, 258 });
        closeEditor();

        // The unchanged link text shows the write went through the link rather than replacing it
        // with a plain file.
        EXPECT_EQ (TestUserFolders::linkText (link), linkText);
        EXPECT_DOUBLE_EQ (storedSetting (layout.shared, "sizeRatio").getDoubleValue(), 0.25);
        // Each folder must hold exactly one entry: the link in one and the real file in the other.
        EXPECT_EQ (settingsFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        EXPECT_EQ (layout.shared.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary left behind";

        // Both folders are cleared so the next layout can build its own; the settings folder's
        // deletion is asserted because its path must be free for the link made in the next layout.
        layout.shared.deleteRecursively();
        ASSERT_TRUE (settingsFolder.deleteRecursively());
    }

    synced.deleteRecursively();
}

namespace
{
    // name labels failure messages, find picks the child out of an editor, and design is the
    // child's rectangle on the 1888 x 1032 canvas.
    struct Placement
    {
        const char* name;
        juce::Component* (*find) (OrvalleAudioProcessorEditor&);
        juce::Rectangle<int> design;
    };

    // A selection of children from each group of the layout: square knobs, sliders, buttons,
    // displays, the mode strip and the captions.
    const Placement placements[] {
        { "decay knob",       [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.decayKnob; },        { 578, 524, 216, 216 } },
        { "mix knob",         [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.mixKnob; },          { 864, 745, 171, 171 } },
        { "mode knob",        [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.modeKnob; },         { 403, 193, 216, 216 } },
        { "damping knob",     [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.dampingKnob; },      { 1405, 449, 216, 216 } },
        { "input trim",       [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.inputGainSlider; },  { 1193, 927, 100, 100 } },
        { "low pass",         [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.lowPassSlider; },    { 1598, 927, 100, 100 } },
        { "width slider",     [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.widthSlider; },      { 579, 828, 224, 32 } },
        { "pitch slider",     [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.pitchSlider; },      { 1095, 828, 224, 32 } },
        { "mode switch",      [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.modeSwitch; },       { 308, 758, 222, 144 } },
        { "freeze button",    [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.freezeButton; },     { 897, 244, 120, 120 } },
        { "reverse toggle",   [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.reverseToggle; },    { 1401, 653, 205, 266 } },
        { "power toggle",     [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.powerToggle; },      { 246, 248, 99, 99 } },
        { "sync rate",        [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.syncRateCombo; },    { 1413, 822, 180, 50 } },
        { "grain edit",       [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.grainEditButton; },  { 272, 162, 35, 35 } },
        { "eq button",        [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.eqButton; },         { 1746, 939, 83, 83 } },
        { "wet button",       [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.wetButton; },        { 1025, 954, 120, 53 } },
        { "info button",      [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.infoButton; },       { 30, 947, 75, 75 } },
        { "about button",     [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.aboutButton; },      { 50, 40, 90, 40 } },
        { "B button",         [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.abCompareBButton; }, { 1578, 15, 70, 90 } },
        { "visualiser",       [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.visualizer; },       { 706, 169, 476, 256 } },
        { "output meter R",   [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.outputMeters[1]; },  { 1781, 229, 48, 360 } },
        { "tooltip bar",      [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.tooltipBar; },       { 125, 947, 900, 75 } },
        { "PLATE caption",    [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.captionLabels[10]; }, { 378, 759, 110, 34 } },
        { "Grain marker",     [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.modeColourMarkers[2]; }, { 478, 761, 5, 29 } },
        { "mode frame",       [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.modeLabelsBackground; }, { 253, 754, 350, 44 } },
        { "DECAY caption",    [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.captionLabels[0]; },  { 571, 470, 220, 40 } },
        { "REV caption",      [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.captionLabels[8]; },  { 1518, 770, 120, 30 } },
        { "SHIMMER caption",  [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.plasmaLabels[1]; },   { 1058, 769, 220, 40 } },
        { "LP caption",       [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.smallSliderLabels[3]; }, { 1538, 971, 100, 30 } },
        { "EQ caption",       [] (OrvalleAudioProcessorEditor& e) -> juce::Component* { return &e.eqLabel; },           { 1673, 971, 100, 30 } },
    };

    // Each coordinate is multiplied by width / 1888 and truncated on its own. At 472, s = 0.25, so
    // the decay knob's x of 578 gives 144.5, truncated to 144.
    juce::Rectangle<int> scaled (juce::Rectangle<int> design, int width, bool square)
    {
        const auto s = (float) width / 1888.0f;
        // The int cast truncates rather than rounds, which the hand-worked examples in the test
        // below depend on.
        auto scale = [s] (int v) { return (int) ((float) v * s); };
        const auto w = scale (design.getWidth());
        // For a square design the height is the scaled width; since its design width equals its
        // height, this equals scaling the height.
        return { scale (design.getX()), scale (design.getY()), w, square ? w : scale (design.getHeight()) };
    }
}

TEST_F (EditorWindow, EveryChildStandsAtItsDesignRectangleTimesTheScaleTruncated)
{
    auto& window = openEditor();

    // Each height is width x 1032 / 1888 in integer division, which is exact for these four
    // widths: 774, 516 and 258 below the full 1032.
    for (const auto width : { 1888, 1416, 944, 472 })
    {
        window.setSize (width, width * 1032 / 1888);

        for (const auto& placement : placements)
        {
            // Squareness is judged from the design rectangle alone.
            const auto square = placement.design.getWidth() == placement.design.getHeight();
            EXPECT_EQ (placement.find (window)->getBounds(), scaled (placement.design, width, square))
                << placement.name << " at width " << width;
        }
    }

    // The examples worked by hand.
    window.setSize (472, 258);
    // At s = 0.25 the decay knob's 578, 524 and 216 give 144, 131 and 54; the mix knob's 745 x
    // 0.25 = 186.25 truncates to 186, and 171 x 0.25 = 42.75 to 42.
    EXPECT_EQ (window.decayKnob.getBounds(), juce::Rectangle<int> (144, 131, 54, 54));
    EXPECT_EQ (window.mixKnob.getBounds(), juce::Rectangle<int> (216, 186, 42, 42));
    window.setSize (944, 516);
    // At s = 0.5 the decay knob's design values halve exactly: 289, 262 and 108.
    EXPECT_EQ (window.decayKnob.getBounds(), juce::Rectangle<int> (289, 262, 108, 108));
}

TEST_F (EditorWindow, LayoutRecoloursAndRefontsTheCaptionsAndIsStableUnderRepeats)
{
    auto& window = openEditor();
    window.setSize (1416, 774);

    const auto dim = juce::Colour (0x7affffff);
    EXPECT_EQ (window.captionLabels[0].findColour (juce::Label::textColourId), dim);          // DECAY
    EXPECT_EQ (window.plasmaLabels[0].findColour (juce::Label::textColourId), dim);           // WIDTH
    EXPECT_EQ (window.captionLabels[9].findColour (juce::Label::textColourId), juce::Colour (0xe6ffffff));  // SPACE
    EXPECT_EQ (window.smallSliderLabels[0].findColour (juce::Label::textColourId), juce::Colour (0xd9ffffff)); // IN
    EXPECT_EQ (window.eqLabel.findColour (juce::Label::textColourId), juce::Colour (0xe6ffffff));

    // At width 1416 the scale is 0.75, so the DECAY caption's 35 becomes 26.25.
    const auto s = 1416.0f / 1888.0f;
    EXPECT_FLOAT_EQ (window.captionLabels[0].getFont().getHeight(), 35.0f * s);
    // 24 x 1.2 x 0.75 ≈ 21.6; the float and double conversions are written out step by step so the
    // float comparison matches to its last bits.
    EXPECT_FLOAT_EQ (window.captionLabels[7].getFont().getHeight(), (float) ((double) (24.0f * 1.2f) * s));  // FWD
    EXPECT_FLOAT_EQ (window.captionLabels[11].getFont().getHeight(), 20.0f * s);   // GRAIN
    EXPECT_FLOAT_EQ (window.smallSliderLabels[2].getFont().getHeight(), 28.0f * s);
    EXPECT_FLOAT_EQ (window.captionLabels[0].getFont().getExtraKerningFactor(), 0.18f);
    EXPECT_FLOAT_EQ (window.tooltipBar.getFont().getHeight(), 35.0f * s);

    // The mode strip's frame lies behind every other child.
    EXPECT_EQ (window.getIndexOfChildComponent (&window.modeLabelsBackground), 0);

    // Every child's bounds are recorded, the window is resized away and back, and the bounds are
    // recorded again.
    std::vector<juce::Rectangle<int>> before;
    for (auto* child : window.getChildren())
        before.push_back (child->getBounds());

    window.setSize (1000, 546);
    window.setSize (1416, 774);

    std::vector<juce::Rectangle<int>> after;
    for (auto* child : window.getChildren())
        after.push_back (child->getBounds());

    // Equal lists show the layout depends only on the current size and not on the size before it.
    EXPECT_EQ (before, after);
    // The font height after the repeat shows the caption fonts are set anew from the scale rather
    // than scaled again on top of the last one.
    EXPECT_FLOAT_EQ (window.captionLabels[0].getFont().getHeight(), 35.0f * s);
}

TEST_F (EditorWindow, PaintsTheBackgroundPictureStretchedOverTheWindow)
{
    auto& window = openEditor();
    ASSERT_TRUE (window.backgroundImage.isValid());
    // The picture is larger than the 1888 x 1032 canvas; the paint uses only a canvas-sized part
    // of it.
    EXPECT_EQ (window.backgroundImage.getWidth(), 2048);
    EXPECT_EQ (window.backgroundImage.getHeight(), 1152);

    juce::Image picture (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    {
        juce::Graphics g (picture);
        window.paint (g);
    }

    // The picture's (80, 60) corner lands at the window's origin.
    const auto source = window.backgroundImage.getPixelAt (80 + 1, 60 + 1);
    const auto shown = picture.getPixelAt (0, 0);
    EXPECT_NEAR (source.getRed(), shown.getRed(), 24);
    EXPECT_NEAR (source.getGreen(), shown.getGreen(), 24);
    EXPECT_NEAR (source.getBlue(), shown.getBlue(), 24);

    // On a screen or in a host that scales the window by 2 the picture keeps its detail: the
    // same as drawing it straight at that scale, not an enlarged copy of a window-sized one.
    const auto paintAtTwice = [&window] (std::function<void (juce::Graphics&)> draw)
    {
        // Each image is twice the window size, with a scale of 2 applied before drawing, as a
        // scaling host would draw it.
        juce::Image image (juce::Image::RGB, 2 * window.getWidth(), 2 * window.getHeight(), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        draw (g);
        return image;
    };

    const auto painted = paintAtTwice ([&window] (juce::Graphics& g) { window.paint (g); });
    const auto direct = paintAtTwice ([&window] (juce::Graphics& g)
    {
        // The reference draws the picture's canvas-sized area starting at (80, 60) straight over
        // the window's bounds.
        g.drawImage (window.backgroundImage, 0, 0, window.getWidth(), window.getHeight(), 80, 60, 1888, 1032, false);
    });

    int worst = 0;

    // Only every third pixel in each direction is compared, to keep the test's run time down.
    for (int y = 0; y < painted.getHeight(); y += 3)
        for (int x = 0; x < painted.getWidth(); x += 3)
        {
            const auto a = painted.getPixelAt (x, y), b = direct.getPixelAt (x, y);
            worst = juce::jmax (worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                std::abs (a.getBlue() - b.getBlue()));
        }

    // A worst channel difference of 2 leaves room only for rounding, not for a blurred, enlarged
    // copy.
    EXPECT_LE (worst, 2);
}

// The visualiser starts its frames from the window's background under it and so covers its
// area itself (the window paints nothing there on each frame): with no scene to draw it shows
// exactly that background, and its scene lies over it as it would over the window.
TEST_F (EditorWindow, TheVisualiserShowsTheWindowsBackgroundUnderItsScene)
{
    auto& window = openEditor();
    auto& shown = window.visualizer;
    // Stopping the timer keeps the animation from changing the visualiser's state between the
    // paints compared.
    shown.stopTimer();
    EXPECT_TRUE (shown.isOpaque());

    // Both the plain scale and a scale of 2 are tried, since frames drawn from the background must
    // line up at either.
    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto paintScaled = [scale] (juce::Component& component, std::function<void (juce::Graphics&)> draw)
        {
            // Each image is the component's size times the scale, rounded to whole pixels.
            juce::Image image (juce::Image::RGB, juce::roundToInt ((float) component.getWidth() * scale),
                               juce::roundToInt ((float) component.getHeight() * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            draw (g);
            return image;
        };

        const auto background = paintScaled (window, [&window] (juce::Graphics& g) { window.paint (g); });
        // The window's own background is cut to the visualiser's bounds at this scale; the
        // smallest integer container takes in any fractional edge.
        const auto under = background.getClippedImage ((shown.getBounds().toFloat() * scale).getSmallestIntegerContainer());

        // Display mode 3 is the one drawn here with no scene, so the visualiser should show
        // nothing but the background.
        shown.displayMode = 3;
        const auto nothing = paintScaled (shown, [&shown] (juce::Graphics& g) { shown.paint (g); });

        for (int y = 0; y < nothing.getHeight(); ++y)
            for (int x = 0; x < nothing.getWidth(); ++x)
                ASSERT_EQ (nothing.getPixelAt (x, y), under.getPixelAt (x, y)) << x << ", " << y << " at scale " << scale;

        // The same scene drawn by a transparent visualiser over that background.
        ReverbVisualizer plain;
        plain.stopTimer();
        plain.setSize (shown.getWidth(), shown.getHeight());
        plain.speed = shown.speed;
        plain.sizeScale = shown.sizeScale;
        plain.decayAmount = shown.decayAmount;
        plain.driftAmount = shown.driftAmount;
        plain.modeKnobValue = shown.modeKnobValue;
        plain.frozen = shown.frozen;

        for (int mode = 0; mode < 3; ++mode)
        {
            shown.displayMode = plain.displayMode = mode;
            // The same fixed phase puts both visualisers at the same moment of their animation.
            shown.phase = plain.phase = 27.0f;

            const auto scene = paintScaled (shown, [&shown] (juce::Graphics& g) { shown.paint (g); });
            const auto over = paintScaled (plain, [&] (juce::Graphics& g)
            {
                // The background image is in scaled pixels, so shrinking it by 1 / scale lets the
                // paint's own scale draw it back pixel for pixel.
                g.drawImageTransformed (under, juce::AffineTransform::scale (1.0f / scale));
                plain.paint (g);
            });

            int largest = 0;

            for (int y = 0; y < scene.getHeight(); ++y)
                for (int x = 0; x < scene.getWidth(); ++x)
                {
                    const auto a = scene.getPixelAt (x, y), b = over.getPixelAt (x, y);
                    largest = juce::jmax (largest, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                          std::abs (a.getBlue() - b.getBlue()));
                }

            // A tolerance of 16 allows for the scene being blended onto the background by a
            // different drawing path in each visualiser.
            EXPECT_LE (largest, 16) << "mode " << mode << " at scale " << scale;
        }
    }
}
