/*
 * Tests the processor's preset manager and the user files the plug-in rewrites (favourites, MIDI
 * mappings, presets) in a real user folder that each test empties before and after. The fixture
 * owns one processor and offers folder, file and state-property helpers. `sharedFileWriters` lists
 * three writers that later tests run through links, refused mode changes and renames, failed
 * syncs, kills in forked children and stale copies, with `InjectedFileFailures` making the system
 * calls fail. Other tests cover name checks, state blocks that are not presets, and the chooser
 * that a missing preset opens.
 */
#include <gtest/gtest.h>

#include "processor/OrvalleAudioProcessor.h"
#include "tests/store/InjectedFileFailures.h"
#include "tests/ParameterAccess.h"
#include "tests/StateBlockFindings.h"
#include "tests/TestUserFolders.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sys/wait.h>
#include <sys/stat.h>

using namespace ParameterAccess;

namespace
{
    // Resolves links and ".." so that two spellings of one folder compare equal. Gives an empty
    // string when `realpath` fails, for instance for a path that is not there.
    std::string realPathOf (const juce::File& file)
    {
        char resolved[PATH_MAX];
        return ::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr ? std::string (resolved) : std::string();
    }

    // Wraps XML text as a JUCE binary state block. The text must parse, since the parse result is
    // dereferenced unchecked.
    juce::MemoryBlock stateBlock (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        return block;
    }

    struct PresetManagerTest : public ::testing::Test
    {
        void SetUp() override
        {
            // Files first, then a new processor, so the processor is built over an empty user
            // folder.
            TestUserFolders::removeUserFiles();
            processor = std::make_unique<OrvalleAudioProcessor>();
        }

        void TearDown() override
        {
            // The processor is destroyed before the files are removed, so the removal comes last.
            processor.reset();
            TestUserFolders::removeUserFiles();
        }

        ProcessorPresetManager& manager()   { return processor->presetManager; }
        juce::File folder()                 { return manager().presetsFolder; }
        // For example, `preset ("My Hall")` is "<presets folder>/My Hall.orp".
        juce::File preset (const juce::String& name)   { return folder().getChildFile (name + ".orp"); }

        // The name the manager keeps in the state tree; an unset property reads as "".
        juce::String currentName()   { return processor->parameters.state.getProperty (manager().currentPresetId); }
        juce::var modifiedFlag()     { return processor->parameters.state.getProperty (manager().modifiedFlagId); }

        // Written with a null undo manager, so this setup never adds to the undo history that some
        // tests check.
        void setCurrent (const juce::String& name, bool modified)
        {
            processor->parameters.state.setProperty (manager().currentPresetId, name, nullptr);
            processor->parameters.state.setProperty (manager().modifiedFlagId, modified, nullptr);
        }

        // A change that lands in the undo history.
        void makeUndoableChange()
        {
            processor->undoManager.beginNewTransaction();
            // A random value makes each call a change to undo. The assertion checks one was
            // recorded.
            processor->parameters.state.setProperty ("undoProbe", juce::Random().nextInt(), &processor->undoManager);
            ASSERT_TRUE (processor->undoManager.canUndo());
        }

        // The writes that replace a whole file the user keeps: what the file holds first, the
        // write, and whether a file holds that write afterwards.
        struct SharedFileWriter
        {
            const char* what;
            juce::File file;
            juce::String contents;
            // Makes the change on the given processor. The processor is new in each test, so it
            // reads the user files as they stand when it is made.
            std::function<void (OrvalleAudioProcessor&)> write;
            // Judges a file after the write. The mappings entry ignores its argument and reads
            // through a new processor instead.
            std::function<bool (const juce::File&)> holdsTheWrite;
        };

        std::vector<SharedFileWriter> sharedFileWriters()
        {
            // Favourites toggles Room into a list holding Plate, giving
            // "Plate.orp\r\nRoom.orp\r\n". Mappings learns CC 20 for decay beside mix on CC 7. The
            // preset writer saves decay 61 over a file holding plain text.
            return {
                { "favourites", folder().getChildFile ("Favorites.txt"), "Plate.orp\r\n",
                  [this] (OrvalleAudioProcessor& p) { p.presetManager.favorites->toggleFavorite (preset ("Room")); },
                  [] (const juce::File& file) { return file.loadFileAsString() == "Plate.orp\r\nRoom.orp\r\n"; } },
                { "mappings", OrvalleAudioProcessor::getMidiMappingsFile(),
                  "<OrvalleMidiMappings><Map param=\"mix\" cc=\"7\"/></OrvalleMidiMappings>",
                  [] (OrvalleAudioProcessor& p) { p.applyLearnedController ("decay", {}, 20); },
                  [] (const juce::File&) { return OrvalleAudioProcessor().parameterToController
                                                   == std::map<juce::String, int> { { "decay", 20 }, { "mix", 7 } }; } },
                { "preset saved over", preset ("Shared"), "an older preset",
                  [this] (OrvalleAudioProcessor& p) { setRaw (p, "decay", 61.0f); p.presetManager.savePreset (preset ("Shared")); },
                  [] (const juce::File& file)
                  {
                      // A new processor loads the file, so the check is that the write is a preset
                      // that loads, not merely that bytes changed.
                      OrvalleAudioProcessor reader;
                      return reader.presetManager.loadPresetFromFile (file) && rawValue (reader, "decay") == 61.0f;
                  } },
            };
        }

        std::unique_ptr<OrvalleAudioProcessor> processor;
    };
}

//==============================================================================
TEST_F (PresetManagerTest, ConstructionMakesTheFolderAndClearsThePresetProperties)
{
    // The folder is a fixed path under the user application data directory, and construction makes
    // it.
    EXPECT_EQ (folder(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile ("Tarnwick/Presets/Orvalle"));
    EXPECT_TRUE (folder().isDirectory());
    EXPECT_EQ (manager().fileExtension, ".orp");
    EXPECT_TRUE (processor->parameters.state.hasProperty (manager().currentPresetId));
    EXPECT_EQ (currentName(), "");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
    EXPECT_NE (manager().favorites, nullptr);
    // Setting the preset properties at construction leaves nothing to undo.
    EXPECT_FALSE (processor->undoManager.canUndo());
}

TEST_F (PresetManagerTest, SaveAndLoadRoundTripThroughTheFile)
{
    setRaw (*processor, "decay", 80.0f);
    setRaw (*processor, "mode", 2.0f);
    setRaw (*processor, "hpFilter", 167.0f);
    setRaw (*processor, "mode_knob", 12.3f);
    setCurrent ("Before", true);
    // Every raw parameter value, compared whole after the round trip.
    const auto saved = allRawValues (*processor);

    ASSERT_TRUE (manager().savePreset (preset ("My Hall")));
    // Saving takes the current name from the file name and clears the modified flag before
    // writing, so the file carries both.
    EXPECT_EQ (currentName(), "My Hall");
    EXPECT_EQ (modifiedFlag(), juce::var (false));

    // The file is exactly one state block carrying the new name and the cleared flag.
    juce::MemoryBlock block;
    ASSERT_TRUE (preset ("My Hall").loadFileAsData (block));
    // The block is a 4-byte magic, a 4-byte little-endian length, the XML text and one terminating
    // zero byte. A 200-byte file therefore holds a length of 191, that is, 200 - 8 - 1.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4), block.getSize() - 9);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("Current_Selected_Preset"), "My Hall");
    EXPECT_EQ (xml->getStringAttribute ("Preset_Has_Been_Modified"), "0");

    setRaw (*processor, "decay", 3.0f);
    setRaw (*processor, "mode", 0.0f);
    setRaw (*processor, "hpFilter", 900.0f);
    setCurrent ("Elsewhere", true);
    // Leaves something to undo, so the check after the load shows that loading clears the undo
    // history.
    makeUndoableChange();

    ASSERT_TRUE (manager().loadPresetFromFile (preset ("My Hall")));
    // Every parameter comes back, including the ones changed after the save.
    EXPECT_EQ (allRawValues (*processor), saved);
    EXPECT_EQ (currentName(), "My Hall");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
    EXPECT_FALSE (processor->undoManager.canUndo());
}

TEST_F (PresetManagerTest, SavingOverAPresetReplacesItWhole)
{
    setRaw (*processor, "decay", 10.0f);
    ASSERT_TRUE (manager().savePreset (preset ("Same")));
    setRaw (*processor, "decay", 90.0f);
    ASSERT_TRUE (manager().savePreset (preset ("Same")));

    juce::MemoryBlock expected;
    // After the second save the processor's own state (decay 90, name "Same", flag cleared) is
    // exactly what the file should hold.
    processor->getStateInformation (expected);
    juce::MemoryBlock written;
    ASSERT_TRUE (preset ("Same").loadFileAsData (written));
    EXPECT_EQ (written, expected);
    // Only "Same.orp" is in the folder, so the replace cleaned up after itself.
    EXPECT_EQ (folder().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1)
        << "no temporary file left behind";
}

TEST_F (PresetManagerTest, PresetsSaveIntoACategoryFolder)
{
    ASSERT_TRUE (folder().getChildFile ("Halls").createDirectory());
    const auto file = folder().getChildFile ("Halls").getChildFile ("Big Hall.orp");

    EXPECT_TRUE (manager().savePreset (file));
    EXPECT_TRUE (file.existsAsFile());
    // The name is the file name alone, without its category folder or extension.
    EXPECT_EQ (currentName(), "Big Hall");

    // A category folder that is not there is not made: the save fails.
    setCurrent ("Big Hall", true);
    // The category folder "Rooms" does not exist, so this save fails.
    EXPECT_FALSE (manager().savePreset (folder().getChildFile ("Rooms").getChildFile ("Small.orp")));
    // The failed save neither creates the folder nor touches the name and flag set just before.
    EXPECT_FALSE (folder().getChildFile ("Rooms").exists());
    EXPECT_EQ (currentName(), "Big Hall");
    EXPECT_EQ (modifiedFlag(), juce::var (true));
}

TEST_F (PresetManagerTest, LoadingTakesTheNameFromTheFileName)
{
    ASSERT_TRUE (manager().savePreset (preset ("Inside")));
    // The copy holds the name "Inside" in its state, yet loading it reports "Outside".
    ASSERT_TRUE (preset ("Inside").copyFileTo (preset ("Outside")));
    setCurrent ("Something", true);

    ASSERT_TRUE (manager().loadPresetFromFile (preset ("Outside")));
    EXPECT_EQ (currentName(), "Outside");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
}

TEST_F (PresetManagerTest, LoadingKeepsTheCurrentWetLock)
{
    // All four combinations of the lock as saved and as current. The loaded value always equals
    // the current one, while decay shows the rest was loaded.
    for (const bool savedWith : { false, true })
        for (const bool current : { false, true })
        {
            SCOPED_TRACE (juce::String ("saved ") + (savedWith ? "on" : "off") + ", current " + (current ? "on" : "off"));
            setRaw (*processor, "wet_lock", savedWith ? 1.0f : 0.0f);
            setRaw (*processor, "decay", 20.0f);
            ASSERT_TRUE (manager().savePreset (preset ("Lock")));

            setRaw (*processor, "wet_lock", current ? 1.0f : 0.0f);
            setRaw (*processor, "decay", 70.0f);
            ASSERT_TRUE (manager().loadPresetFromFile (preset ("Lock")));
            EXPECT_EQ (rawValue (*processor, "wet_lock"), current ? 1.0f : 0.0f);
            EXPECT_EQ (rawValue (*processor, "decay"), 20.0f) << "the rest of the preset is loaded";
        }
}

//==============================================================================
TEST_F (PresetManagerTest, NamesThatWouldLeaveTheFolderAreRefusedWithoutTouchingAnyFile)
{
    // Files that a refused save could otherwise overwrite or delete.
    const auto outside = folder().getParentDirectory();
    // Decoys a refused name could reach: one file beside the presets folder and one at "~/x.orp".
    // A real category folder "Halls" lets the ".." cases climb through it.
    ASSERT_TRUE (outside.getChildFile ("x.orp").replaceWithText ("keep me"));
    ASSERT_TRUE (folder().getChildFile ("Halls").createDirectory());
    ASSERT_TRUE (juce::File ("~/x.orp").replaceWithText ("keep me too"));

    // Empty and blank names, dot names, climbs out through "..", absolute and tilde paths, a
    // hidden name, separators of either kind, and control characters including 0x7f and 0x85.
    const juce::String names[] = {
        "", " ", "\t \t", ".", "..", "../x", "../../x", "/x", "/tmp/x", "~/x", "~x", "~",
        ".hidden", "Halls/../../x", "a/b", "Halls/x/..", "a\\b", "..\\x",
        "tab\there", "new\nline", "cr\rhere", juce::String ("bell") + juce::String::charToString (7),
        juce::String ("del") + juce::String::charToString (0x7f),
        juce::String ("c1") + juce::String::charToString (0x85),
    };

    // A record of the home folder, compared at the end to show that no refused save wrote,
    // replaced or removed anything there.
    const auto snapshot = TestUserFolders::snapshotHome();
    setCurrent ("Current", true);

    for (const auto& name : names)
    {
        // The file the save action builds from a typed name.
        const auto target = folder().getChildFile (name + ".orp");
        // `getChildFile` can resolve ".." or an absolute name to a path outside the folder, which
        // is why `savePreset` must refuse the target itself and not trust the name check alone.
        SCOPED_TRACE (("name \"" + name + "\" -> " + target.getFullPathName()).toStdString());

        EXPECT_FALSE (ProcessorPresetManager::isValidPresetName (name));
        EXPECT_FALSE (manager().savePreset (target));
        // A refused save leaves the name and the modified flag as they were.
        EXPECT_EQ (currentName(), "Current");
        EXPECT_EQ (modifiedFlag(), juce::var (true));
    }

    // A separator is refused in a typed name even where it would lead to a category folder.
    EXPECT_FALSE (ProcessorPresetManager::isValidPresetName ("Halls/x"));

    // Targets handed straight to `savePreset`, bypassing any typed name: files outside the folder,
    // the folder itself, and a category folder.
    for (const auto& target : { juce::File ("~/x.orp"), juce::File ("/x.orp"), outside.getChildFile ("x.orp"),
                                folder(), folder().getChildFile ("Halls") })
    {
        SCOPED_TRACE (target.getFullPathName());
        EXPECT_FALSE (manager().savePreset (target));
    }

    EXPECT_EQ (TestUserFolders::snapshotHome(), snapshot);
    EXPECT_FALSE (juce::File ("/x.orp").exists());
    EXPECT_FALSE (juce::File ("/tmp/x.orp").exists());
}

TEST_F (PresetManagerTest, OrdinaryNamesAreAccepted)
{
    // A dot inside, a trailing tilde, non-ASCII letters, surrounding spaces and a leading dash are
    // all accepted. The current name keeps them exactly, padding included.
    for (const auto& name : { juce::String ("My Hall"), juce::String ("Hall 2 (dark)"), juce::String ("a.b"),
                             juce::String ("x~"), juce::String::fromUTF8 ("Ünïcødé Hall"), juce::String (" padded "),
                             juce::String ("-dash") })
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (ProcessorPresetManager::isValidPresetName (name));
        EXPECT_TRUE (manager().savePreset (preset (name)));
        EXPECT_TRUE (preset (name).existsAsFile());
        EXPECT_EQ (currentName(), name);
    }
}

TEST_F (PresetManagerTest, AFailedSaveKeepsTheOldFileTheNameAndTheFlag)
{
    // "n" 240 times plus ".orp" is 244 bytes, a name the folder takes. The longer hidden temporary
    // name is not.
    const juce::String longName = juce::String::repeatedString ("n", 240);   // the file fits, its temporary does not

    const struct Case
    {
        const char* what;
        juce::String name;
        // Breaks writing and returns the function that undoes the break. It is called once the
        // save is done.
        std::function<std::function<void()>()> breakWriting;   // returns what repairs it
    } cases[] = {
        { "the disk fills up", "Keep", []
          {
              // The limit lasts while the repair function holds it, and calling repair drops it.
              auto limit = std::make_shared<TestUserFolders::ScopedFileSizeLimit> (64);
              return std::function<void()> ([limit]() mutable { limit.reset(); });
          } },
        { "a name too long for the temporary file", longName, [] { return std::function<void()> ([] {}); } },
        { "a read-only folder", "Keep", [this]
          {
              folder().setReadOnly (true);
              return std::function<void()> ([this] { folder().setReadOnly (false); });
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Matched by the case's text, so renaming that case's `what` would stop the skip.
        if (juce::String (c.what) == "a read-only folder" && TestUserFolders::runningAsRoot())
            continue;   // root writes into read-only folders; the other cases cover the failure

        // The old preset, written directly: a long name leaves no room for a temporary file.
        const auto file = preset (c.name);
        juce::MemoryBlock oldContents;
        processor->getStateInformation (oldContents);
        {
            // The folder holds no file of that name here (SetUp, and the deletion at the loop's
            // end), so the stream writes a new file.
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (out.write (oldContents.getData(), oldContents.getSize()));
        }

        // Differs from what the file holds, so a failed save that still touched the file would
        // show.
        setCurrent ("Previous", true);
        setRaw (*processor, "decay", 77.0f);

        bool saved;
        {
            auto repair = c.breakWriting();
            saved = manager().savePreset (file);
            // Repair runs before any check, so the reads below and the deletion at the end are not
            // hit by the broken writing.
            repair();
        }

        EXPECT_FALSE (saved);
        juce::MemoryBlock contents;
        EXPECT_TRUE (file.loadFileAsData (contents));
        EXPECT_EQ (contents, oldContents);
        EXPECT_EQ (currentName(), "Previous");
        EXPECT_EQ (modifiedFlag(), juce::var (true));
        // Exactly the old file stays in the folder: no temporary file and no copy set aside.
        EXPECT_EQ (folder().findChildFiles (juce::File::findFilesAndDirectories, false),
                   juce::Array<juce::File> { file }) << "no temporary file left behind";

        // Removed so the next case starts from an empty folder.
        file.deleteFile();
    }
}

TEST_F (PresetManagerTest, WritesThroughASymbolicLinkReplaceWhatItLeadsToAndKeepTheLink)
{
    // The files kept in a folder elsewhere (synced between machines, or shared by users) and
    // reached from the presets folder through links.
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Synced");
    const auto presets = folder();

    // An absolute link, a relative one, and a chain of two; and a relative link inside a presets
    // folder that is itself a link, which the system follows from the folder the link really
    // lies in rather than from the path it was reached by.
    const struct { const char* what; int links; bool relative; bool inLinkedFolder; } forms[] = {
        { "absolute", 1, false, false }, { "relative", 1, true, false }, { "chain", 2, true, false },
        { "relative, inside a linked presets folder", 1, true, true },
    };

    for (const auto& form : forms)
    {
        for (const auto& writer : sharedFileWriters())
        {
            SCOPED_TRACE (juce::String (writer.what) + ", " + form.what);
            // The processor is destroyed before the files go, and each combination starts with a
            // new "Synced" folder.
            processor.reset();
            TestUserFolders::removeUserFiles();
            elsewhere.deleteRecursively();
            ASSERT_TRUE (elsewhere.createDirectory());

            // Where the links in the presets folder really lie.
            auto linkFolder = presets;

            if (form.inLinkedFolder)
            {
                // The presets folder becomes a link to "Synced/Orvalle". The link text is relative
                // to the presets folder's parent, where the link lies.
                linkFolder = elsewhere.getChildFile ("Orvalle");
                ASSERT_TRUE (linkFolder.createDirectory());
                ASSERT_TRUE (presets.getParentDirectory().createDirectory());
                ASSERT_TRUE (TestUserFolders::makeLink (presets, linkFolder.getRelativePathFrom (presets.getParentDirectory())));
            }

            ASSERT_TRUE (presets.createDirectory());

            const auto shared = elsewhere.getChildFile ("shared.file");
            ASSERT_TRUE (shared.replaceWithText (writer.contents));
            auto next = shared;

            // For a chain of two, "step1" links to "shared.file" and the writer's file links to
            // "step1". With one link the loop does not run.
            for (int i = 1; i < form.links; ++i)
            {
                const auto step = elsewhere.getChildFile ("step" + juce::String (i));
                ASSERT_TRUE (TestUserFolders::makeLink (step, next.getFileName()));
                next = step;
            }

            // Relative to where the link really lies. Inside the linked folder "Synced/Orvalle"
            // the text is "../shared.file", which resolves differently when read from the presets
            // path the link was reached by.
            const auto linkText = form.relative ? next.getRelativePathFrom (linkFolder) : next.getFullPathName();
            ASSERT_TRUE (TestUserFolders::makeLink (writer.file, linkText));

            // Made after the links, so it reads the shared file through them.
            processor = std::make_unique<OrvalleAudioProcessor>();
            writer.write (*processor);

            // The write replaced what the link leads to and left the link itself, with the same
            // text.
            EXPECT_EQ (TestUserFolders::linkText (writer.file), linkText) << "the link stays";
            EXPECT_TRUE (writer.holdsTheWrite (shared));
            EXPECT_EQ (TestUserFolders::hiddenFilesLeftIn (elsewhere).size(), 0) << "no temporary left behind";
            EXPECT_EQ (TestUserFolders::hiddenFilesLeftIn (presets).size(), 0) << "no temporary left behind";
        }
    }

    elsewhere.deleteRecursively();
}

TEST_F (PresetManagerTest, AWriteThroughALinkIntoAFolderWhoseRealNameIsNotUtf8WritesNothing)
{
    // A preset pack's links: the file leads into "sub", a link to a folder whose name holds
    // over-long forms (C1 81 for "A"), which no string can hold as it stands. Enough of them
    // that a string sized by the decoded text overruns its block, whatever the rounding.
    namespace fs = std::filesystem;
    // Raw `std::string` paths are used throughout, since a `juce::String` cannot hold the folder's
    // bytes.
    const auto pack = std::string (std::getenv ("HOME")) + "/Pack";
    auto oddFolder = pack + "/a";

    // Thirty-two two-byte pairs, 64 bytes, after "a".
    for (int i = 0; i < 32; ++i)
        oddFolder += "\xc1\x81";

    // Removes the pack when the test ends, including after a failed ASSERT.
    const juce::ScopeGuard removePack { [&pack] { fs::remove_all (pack); } };
    const auto presets = folder();

    for (const auto& writer : sharedFileWriters())
    {
        SCOPED_TRACE (writer.what);
        processor.reset();
        TestUserFolders::removeUserFiles();
        fs::remove_all (pack);
        ASSERT_TRUE (fs::create_directories (oddFolder));
        ASSERT_TRUE (presets.createDirectory());
        // The raw `symlink` call, since `TestUserFolders::makeLink` takes a `juce::String` target.
        ASSERT_EQ (::symlink (oddFolder.c_str(), presets.getChildFile ("sub").getFullPathName().toRawUTF8()), 0);

        const auto linkText = "sub/" + writer.file.getFileName();
        ASSERT_TRUE (TestUserFolders::makeLink (writer.file, linkText));

        processor = std::make_unique<OrvalleAudioProcessor>();
        writer.write (*processor);

        // The odd folder stays empty, so the write through the link was refused, not redirected.
        EXPECT_TRUE (fs::is_empty (oddFolder)) << "nothing is written there";
        EXPECT_EQ (TestUserFolders::linkText (writer.file), linkText) << "the link stays";
        EXPECT_EQ (TestUserFolders::hiddenFilesLeftIn (presets).size(), 0);
    }
}

TEST_F (PresetManagerTest, ReplacedFilesKeepTheirModeWhereTheSystemRefusesAModeChangeOrARenameAndAFailedSyncWritesNothing)
{
    // Permission bits including setuid, setgid and sticky, or -1 when the file is not there.
    const auto modeOf = [] (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    };

    // A known umask, so that what it lets through is known.
    struct ScopedUmask
    {
        // Restores the previous umask when the test ends.
        explicit ScopedUmask (mode_t mask) : previous (::umask (mask)) {}
        ~ScopedUmask()   { ::umask (previous); }
        const mode_t previous;
    } umask (027);

    // What any new file gets here, as JUCE creates it.
    const auto presets = folder();
    // A probe file gives the mode new files get under umask 027, the expected mode wherever no
    // file was there before.
    const auto probe = presets.getChildFile ("probe");
    ASSERT_TRUE (probe.create());
    const auto defaultMode = modeOf (probe);
    ASSERT_TRUE (probe.deleteFile());

    // Both are -1: as a starting mode it means no file first, and as an expected mode it matches
    // `modeOf` on a missing file.
    constexpr int newFile = -1, noFile = -1;
    constexpr auto modes = InjectedFileFailures::modeChanges;
    constexpr auto renames = InjectedFileFailures::renamesOntoExistingNames;
    constexpr auto syncs = InjectedFileFailures::syncs;

    // Where mode changes are refused, the expected mode is the old mode masked by the umask. For
    // example, 0664 & ~027 = 0640 and 0444 & ~027 = 0440, while 0600 passes unchanged.
    const struct { int mode; int failures; int expected; bool written; } cases[] = {
        { newFile, 0, defaultMode, true },
        { 0600, 0, 0600, true },
        { 0640, 0, 0640, true },
        { 0664, 0, 0664, true },
        { 0444, 0, 0444, true },   // read-only files are replaced, as before
        // A file system that refuses any change of mode: the write still lands, with the old
        // file's bits as far as the umask lets them through, never more open than before.
        { newFile, modes, defaultMode, true },
        { 0600, modes, 0600, true },
        { 0664, modes, 0640, true },
        { 0444, modes, 0440, true },
        // One that refuses a rename onto an existing name: the old file is moved aside, never
        // deleted and written anew with the default mode.
        { newFile, renames, defaultMode, true },
        { 0600, renames, 0600, true },
        { 0444, renames, 0444, true },
        { 0664, modes | renames, 0640, true },
        // The new contents must be on the disk before the rename: a failed sync fails the write.
        { 0600, syncs, 0600, false },
        { newFile, syncs, noFile, false },
    };

    for (const auto& writer : sharedFileWriters())
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (writer.what) + ", mode " + (c.mode == newFile ? juce::String ("new") : juce::String::formatted ("%o", c.mode))
                          + ", failures " + juce::String (c.failures));
            processor.reset();
            TestUserFolders::removeUserFiles();
            ASSERT_TRUE (presets.createDirectory());

            if (c.mode != newFile)
            {
                ASSERT_TRUE (writer.file.replaceWithText (writer.contents));
                // No `InjectedFileFailures` is alive yet, so this wrapped `chmod` goes straight
                // through.
                ASSERT_EQ (::chmod (writer.file.getFullPathName().toRawUTF8(), (mode_t) c.mode), 0);
            }

            processor = std::make_unique<OrvalleAudioProcessor>();

            {
                InjectedFileFailures failures (c.failures);
                writer.write (*processor);

                // Only where a file was there: a new file may make no rename onto an existing name
                // and no mode change to refuse.
                if (c.failures != 0 && c.mode != newFile)
                {
                    // Read while the instance lives, since the next constructor resets the count.
                    EXPECT_GT (InjectedFileFailures::refusals(), 0) << "the failing call was made";
                }
            }

            EXPECT_EQ (modeOf (writer.file), c.expected);

            if (c.mode != newFile)
            {
                EXPECT_EQ (writer.holdsTheWrite (writer.file), c.written);
            }

            if (! c.written && c.mode != newFile)
            {
                // A failed sync leaves the old contents exactly.
                EXPECT_EQ (writer.file.loadFileAsString(), writer.contents) << "the old file stays as it was";
            }

            // The temporary and any copy set aside are gone whether the write landed or not.
            EXPECT_EQ (TestUserFolders::hiddenFilesLeftIn (presets).size(), 0) << "no temporary left behind";
        }
    }
}

TEST_F (PresetManagerTest, AHostKilledMidSaveLeavesNoFileThatLooksLikeAPreset)
{
    const auto presetFilesUnder = [] (const juce::File& folder)
    {
        // Recursive and sorted, so the lists before and after compare as equal arrays.
        auto files = folder.findChildFiles (juce::File::findFiles, true, "*.orp");
        files.sort();
        return files;
    };

    ASSERT_TRUE (manager().savePreset (preset ("a")));
    ASSERT_TRUE (folder().getChildFile ("Pads").createDirectory());
    ASSERT_TRUE (manager().savePreset (folder().getChildFile ("Pads").getChildFile ("b.orp")));
    ASSERT_TRUE (manager().savePreset (preset ("c")));
    const auto presets = presetFilesUnder (folder());
    ASSERT_EQ (presets.size(), 3);

    juce::MemoryBlock oldContents;
    ASSERT_TRUE (preset ("c").loadFileAsData (oldContents));

    const struct { const char* what; juce::File file; } saves[] = {
        { "saved over", preset ("c") },
        { "new", preset ("d") },
        { "new, in a category", folder().getChildFile ("Pads").getChildFile ("e.orp") },
    };

    for (const auto& save : saves)
    {
        SCOPED_TRACE (save.what);
        setRaw (*processor, "decay", 61.0f);

        // A host that dies between writing the new file and renaming it into place.
        const auto child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            const InjectedFileFailures killed (InjectedFileFailures::killedAtRename);
            manager().savePreset (save.file);
            ::_exit (0);
        }

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL) << "the save reached its rename";

        // The same three presets, so the killed save left no ".orp" file, neither a new one nor a
        // cut-off one.
        EXPECT_EQ (presetFilesUnder (folder()), presets) << "every .orp file is a preset the user made";
        // Exactly one hidden file, the temporary, which is deleted so the next save counts from
        // none again.
        EXPECT_EQ (TestUserFolders::hiddenFilesLeftIn (save.file.getParentDirectory()).size(), 1) << "the temporary stays, named otherwise";

        for (const auto& left : TestUserFolders::hiddenFilesLeftIn (save.file.getParentDirectory()))
            ASSERT_TRUE (left.deleteFile());
    }

    juce::MemoryBlock contents;
    EXPECT_TRUE (preset ("c").loadFileAsData (contents));
    // After all three kills, "c" still holds what it held before the first.
    EXPECT_EQ (contents, oldContents);
}

TEST_F (PresetManagerTest, AReplaceStrandedBetweenItsRenamesIsReadFromItsCopyAndPutBackByTheNextWrite)
{
    const auto presetWith = [] (float decay)
    {
        OrvalleAudioProcessor source;
        setRaw (source, "decay", decay);
        juce::MemoryBlock block;
        source.getStateInformation (block);
        return block;
    };

    const auto bytesOf = [] (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); };

    // The mappings are read under the processor's lock, as the processor guards them with it.
    const auto mappingsOf = [] (const OrvalleAudioProcessor& p)
    {
        const juce::ScopedLock lock (p.midiMappingLock);
        return p.parameterToController;
    };

    using Mappings = std::map<juce::String, int>;
    const auto presets = folder();
    const auto shared = preset ("Shared"), room = preset ("Room");

    // Each writer: the file as it was (and what a stale copy beside it holds), whether a new
    // instance reads the file as it was, its change, and whether the file holds both.
    const struct
    {
        const char* what;
        juce::File file;
        juce::MemoryBlock contents, olderContents;
        // A new processor, made once the mount is back, reads the file as it was before the failed
        // write.
        std::function<bool (OrvalleAudioProcessor&)> readsTheFileAsItWas;
        std::function<void (OrvalleAudioProcessor&)> write;
        // The file now holds both the old contents and the second write's change.
        std::function<bool()> holdsBoth;
    } writers[] = {
        { "favourites", presets.getChildFile ("Favorites.txt"),
          bytesOf ("Plate.orp\r\n"), bytesOf ("Older.orp\r\n"),
          [] (OrvalleAudioProcessor& p) { return p.presetManager.favorites->entries == juce::StringArray ("Plate.orp"); },
          [room] (OrvalleAudioProcessor& p) { p.presetManager.favorites->toggleFavorite (room); },
          [presets] { return presets.getChildFile ("Favorites.txt").loadFileAsString() == "Plate.orp\r\nRoom.orp\r\n"; } },
        { "mappings", OrvalleAudioProcessor::getMidiMappingsFile(),
          bytesOf ("<OrvalleMidiMappings><Map param=\"mix\" cc=\"7\"/></OrvalleMidiMappings>"),
          bytesOf ("<OrvalleMidiMappings><Map param=\"size\" cc=\"9\"/></OrvalleMidiMappings>"),
          [mappingsOf] (OrvalleAudioProcessor& p) { return mappingsOf (p) == Mappings { { "mix", 7 } }; },
          [] (OrvalleAudioProcessor& p) { p.applyLearnedController ("decay", {}, 20); },
          [mappingsOf] { return mappingsOf (OrvalleAudioProcessor()) == Mappings { { "decay", 20 }, { "mix", 7 } }; } },
        { "preset saved over", shared, presetWith (33.0f), presetWith (11.0f),
          [shared] (OrvalleAudioProcessor& p) { return p.presetManager.loadPresetFromFile (shared) && rawValue (p, "decay") == 33.0f; },
          [shared] (OrvalleAudioProcessor& p) { setRaw (p, "decay", 61.0f); p.presetManager.savePreset (shared); },
          [shared]
          {
              OrvalleAudioProcessor reader;
              return reader.presetManager.loadPresetFromFile (shared) && rawValue (reader, "decay") == 61.0f;
          } },
    };

    for (const auto& writer : writers)
    {
        for (const auto staleCopy : { false, true })
        {
            SCOPED_TRACE (juce::String (writer.what) + (staleCopy ? ", with a stale copy stamped ahead beside it" : ""));
            processor.reset();
            TestUserFolders::removeUserFiles();
            ASSERT_TRUE (presets.createDirectory());
            ASSERT_TRUE (writer.file.replaceWithData (writer.contents.getData(), writer.contents.getSize()));

            // A copy an earlier replace failed to remove, its time an hour ahead (a clock that
            // runs ahead, or files synced from another machine), and a name that lists first.
            if (staleCopy)
            {
                const auto stale = presets.getChildFile ("." + writer.file.getFileName() + ".00000001.old");
                ASSERT_TRUE (stale.replaceWithData (writer.olderContents.getData(), writer.olderContents.getSize()));
                // The copy is dated an hour ahead, so that choosing the newest file would pick the
                // stale contents.
                ASSERT_TRUE (stale.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::hours (1)));
            }

            // The server refuses the rename onto the file, so the old file is moved aside; then
            // the connection drops and neither file can be moved any more.
            processor = std::make_unique<OrvalleAudioProcessor>();
            {
                // The rename onto the file is refused, so the old file is moved to a ".old" name.
                // That latches the lost connection, and the new file's rename into place then
                // fails.
                const InjectedFileFailures lost (InjectedFileFailures::connectionLostAfterASetAside);
                writer.write (*processor);
            }

            // The stale copy went before the file was moved aside: one copy stands for it.
            auto aside = TestUserFolders::hiddenFilesLeftIn (presets);
            // The file is gone, and exactly one hidden copy named after it stands in for it.
            ASSERT_FALSE (writer.file.exists());
            ASSERT_EQ (aside.size(), 1);
            ASSERT_TRUE (aside[0].getFileName().startsWith ("." + writer.file.getFileName() + "."));
            ASSERT_TRUE (aside[0].getFileName().endsWith (".old"));

            // A new instance, once the mount is back, reads the copy as the file, and its change
            // goes on top of what that copy holds.
            processor = std::make_unique<OrvalleAudioProcessor>();
            // The copy is read as the file.
            EXPECT_TRUE (writer.readsTheFileAsItWas (*processor));
            // The new change goes on top of what the copy holds.
            writer.write (*processor);

            EXPECT_TRUE (writer.holdsBoth());
            EXPECT_EQ (TestUserFolders::hiddenFilesLeftIn (presets).size(), 0) << "nothing stays aside";
        }
    }
}

TEST_F (PresetManagerTest, AStaleCopyBesideAFileIsGoneOnceTheNextWriteHasCompleted)
{
    // A copy beside a file that is there: its removal failed, or the host died just before it.
    // What it holds must never come back, not even once the user deletes the file.
    const auto text = [] (const char* t) { return juce::MemoryBlock (t, std::strlen (t)); };
    // Keyed by each writer's `what`, so the names must match `sharedFileWriters` exactly; `at`
    // throws on any other.
    const std::map<juce::String, juce::MemoryBlock> staleContents {
        { "favourites", text ("Stale.orp\r\n") },
        { "mappings", text ("<OrvalleMidiMappings><Map param=\"size\" cc=\"9\"/></OrvalleMidiMappings>") },
        { "preset saved over", [this]
          {
              // The stale preset holds decay 11. The processor is replaced before any writer runs.
              setRaw (*processor, "decay", 11.0f);
              juce::MemoryBlock block;
              processor->getStateInformation (block);
              return block;
          }() },
    };

    const auto presets = folder();
    const auto shared = preset ("Shared");

    for (const auto refusingRenames : { false, true })
    {
        for (const auto& writer : sharedFileWriters())
        {
            SCOPED_TRACE (juce::String (writer.what) + (refusingRenames ? ", renames onto names refused" : ""));
            processor.reset();
            TestUserFolders::removeUserFiles();
            ASSERT_TRUE (presets.createDirectory());
            ASSERT_TRUE (writer.file.replaceWithText (writer.contents));

            // A hidden copy beside a file that is there, holding contents that differ from both
            // the old file and the write.
            const auto copy = writer.file.getSiblingFile ("." + writer.file.getFileName() + ".0badc0de.old");
            const auto& stale = staleContents.at (writer.what);
            ASSERT_TRUE (copy.replaceWithData (stale.getData(), stale.getSize()));

            processor = std::make_unique<OrvalleAudioProcessor>();
            {
                // 0 makes every call pass through, so the plain case runs the same code path.
                const InjectedFileFailures refusals (refusingRenames ? InjectedFileFailures::renamesOntoExistingNames : 0);
                writer.write (*processor);
            }

            EXPECT_TRUE (writer.holdsTheWrite (writer.file));
            EXPECT_EQ (TestUserFolders::hiddenFilesLeftIn (presets).size(), 0) << "nothing stays aside";

            // Once the user deletes the file, a new instance finds no favourites, no mappings and
            // no loadable preset. The stale copy must not stand in for the deleted file.
            ASSERT_TRUE (writer.file.deleteFile());
            OrvalleAudioProcessor afterwards;
            EXPECT_TRUE (afterwards.presetManager.favorites->entries.isEmpty());
            EXPECT_TRUE (afterwards.parameterToController.empty());
            EXPECT_FALSE (afterwards.presetManager.loadPresetFromFile (shared));
        }
    }
}

TEST_F (PresetManagerTest, AReaderFindsAFileThatWritersMoveBetweenItsLooks)
{
    // Writers in other processes move the file between its place and a copy beside it while the
    // reader looks: it finds the file missing, then lists the folder, then looks again.
    const auto mappings = OrvalleAudioProcessor::getMidiMappingsFile();
    const auto favourites = folder().getChildFile ("Favorites.txt");

    std::vector<ProcessorPresetManager::ChooserRequest> chooserRequests;
    // Records each chooser request instead of opening one. The menu reader passes only if the
    // missing file never made it ask.
    manager().launchChooser = [&] (const ProcessorPresetManager::ChooserRequest& request, ProcessorPresetManager::ChooserCallback)
    {
        chooserRequests.push_back (request);
    };

    const struct
    {
        const char* what;
        juce::File file;
        std::function<bool()> readsIt;
    } readers[] = {
        { "favourites of a new instance", favourites,
          [] { return OrvalleAudioProcessor().presetManager.favorites->entries == juce::StringArray ("Plate.orp"); } },
        { "mappings of a new instance", mappings,
          [] { return OrvalleAudioProcessor().parameterToController == std::map<juce::String, int> { { "mix", 7 } }; } },
        { "a preset loaded by its path", preset ("Shared"),
          [this] { return manager().loadPresetFromFile (preset ("Shared")) && rawValue (*processor, "decay") == 33.0f; } },
        { "a preset chosen in the menu", preset ("Shared"),
          [&] { return manager().loadPresetInternal (preset ("Shared")) && chooserRequests.empty() && rawValue (*processor, "decay") == 33.0f; } },
    };

    // What other processes do while the reader lists the folder: just before the listing, and
    // just after it.
    const auto move = [] (const juce::File& from, const juce::File& to)
    {
        // `std::rename` goes through the wrapped rename. It runs inside the observer on the
        // observed thread and re-enters it, and the observer lets that call through.
        return [from, to] { EXPECT_EQ (std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()), 0); };
    };

    setRaw (*processor, "decay", 33.0f);
    ASSERT_TRUE (manager().savePreset (preset ("Shared")));
    ASSERT_TRUE (favourites.replaceWithText ("Plate.orp\r\n"));
    ASSERT_TRUE (mappings.replaceWithText ("<OrvalleMidiMappings><Map param=\"mix\" cc=\"7\"/></OrvalleMidiMappings>"));

    for (const auto& reader : readers)
    {
        const auto copy = reader.file.getSiblingFile ("." + reader.file.getFileName() + ".0badc0de.old");
        const auto secondCopy = reader.file.getSiblingFile ("." + reader.file.getFileName() + ".0badc0df.old");

        const struct
        {
            const char* what;
            std::function<void()> beforeListing, afterListing;
        } sequences[] = {
            { "the copy is put back while the reader lists the folder", move (copy, reader.file), {} },
            { "the file is back for the listing and set aside again after it", move (copy, reader.file), move (reader.file, secondCopy) },
        };

        for (const auto& sequence : sequences)
        {
            SCOPED_TRACE (juce::String (reader.what) + ": " + sequence.what);
            // The preset holds 33, so a load that reports success must also change this 66.
            setRaw (*processor, "decay", 66.0f);
            chooserRequests.clear();
            // The file starts aside, so the reader's first look finds it missing.
            ASSERT_TRUE (reader.file.moveFileTo (copy));

            // Once each, at the reader's first listing of the presets folder.
            const auto presets = realPathOf (folder());
            auto before = sequence.beforeListing;
            auto after = sequence.afterListing;
            auto listing = false;

            InjectedFileFailures::observeCalls ([&] (InjectedFileFailures::Call call, const char* path, const char*)
            {
                if (call == InjectedFileFailures::Call::listing && before && realPathOf (juce::File (path)) == presets)
                {
                    // `std::exchange` empties the function as it runs it, so each move happens
                    // once and `before` shows whether the listing came.
                    std::exchange (before, nullptr)();
                    listing = true;
                }
                else if (call == InjectedFileFailures::Call::endOfListing && listing)
                {
                    listing = false;

                    if (after)
                        std::exchange (after, nullptr)();
                }

                return 0;
            });

            EXPECT_TRUE (reader.readsIt());
            InjectedFileFailures::observeCalls ({});
            // An empty `before` shows the reader did list the folder, so the moves really happened
            // during the read.
            EXPECT_FALSE (before) << "the writers moved the file meanwhile";

            // The file back in its place for the next case.
            if (secondCopy.exists())
            {
                ASSERT_TRUE (secondCopy.moveFileTo (reader.file));
            }

            ASSERT_TRUE (reader.file.existsAsFile());
            EXPECT_EQ (TestUserFolders::hiddenFilesLeftIn (folder()).size(), 0);
        }
    }
}

//==============================================================================
TEST_F (PresetManagerTest, FilesThatAreNotPresetsChangeNothing)
{
    juce::MemoryBlock validBlock;
    processor->getStateInformation (validBlock);

    // Builds a 4-byte magic and a 4-byte little-endian length.
    const auto header = [] (const char* magic, juce::uint32 length)
    {
        juce::MemoryBlock block (magic, 4);
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (length);
        block.append (&littleEndian, 4);
        return block;
    };

    juce::MemoryBlock zeroLength = header ("VC2!", 0);
    // 14 bytes: the 13 characters and a terminating zero.
    zeroLength.append ("<Parameters/>", 14);
    // 0x80000000 read as a signed 32-bit length is negative.
    juce::MemoryBlock negativeLength = header ("VC2!", 0x80000000u);
    negativeLength.append ("<Parameters/>", 14);
    juce::MemoryBlock wrongMagic (validBlock);
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "text",            juce::MemoryBlock ("just some words\n", 16) },
        { "empty",           juce::MemoryBlock() },
        { "header only",     header ("VC2!", 20) },
        { "zero length",     zeroLength },
        { "negative length", negativeLength },
        { "wrong magic",     wrongMagic },
        { "other root",      stateBlock ("<Mappings><PARAM id=\"decay\" value=\"3\"/></Mappings>") },
        { "broken xml",      [] { juce::MemoryBlock b ("VC2!\x0a\0\0\0<Parameters", 18); return b; }() },
    };

    setRaw (*processor, "decay", 42.0f);
    setRaw (*processor, "wet_lock", 1.0f);
    setCurrent ("Current", true);

    for (const auto& [what, contents] : cases)
    {
        SCOPED_TRACE (what);
        // Each case starts with something to undo, so the later check shows a refused file left
        // the undo history alone.
        makeUndoableChange();
        const auto file = preset (what);
        // The second term lets the empty case through whatever `replaceWithData` returns for no
        // bytes.
        ASSERT_TRUE (file.replaceWithData (contents.getData(), contents.getSize()) || contents.isEmpty());
        // Makes an empty file where the empty case left none, and leaves the other files as they
        // are.
        ASSERT_TRUE (file.create().wasOk());
        const auto before = allRawValues (*processor);

        // Both the direct load and the internal one refuse the file and change no parameter, name,
        // flag or history.
        EXPECT_FALSE (manager().loadPresetFromFile (file));
        EXPECT_FALSE (manager().loadPresetInternal (file));

        EXPECT_EQ (allRawValues (*processor), before);
        EXPECT_EQ (currentName(), "Current");
        EXPECT_EQ (modifiedFlag(), juce::var (true));
        EXPECT_TRUE (processor->undoManager.canUndo());
    }

    // A lower-case root is a valid block.
    const auto lowerCase = stateBlock ("<parameters><PARAM id=\"decay\" value=\"3\"/></parameters>");
    ASSERT_TRUE (preset ("lower").replaceWithData (lowerCase.getData(), lowerCase.getSize()));
    EXPECT_TRUE (manager().loadPresetFromFile (preset ("lower")));
    EXPECT_EQ (rawValue (*processor, "decay"), 3.0f);
    EXPECT_EQ (rawValue (*processor, "wet_lock"), 1.0f);
}

TEST_F (PresetManagerTest, BlocksWhoseTextIsNotUtf8AreRefused)
{
    // Each ends in a cut-off multi-byte sequence, which once made the XML parser read past the
    // end of the text.
    const juce::MemoryBlock blocks[] = {
        juce::MemoryBlock ("VC2!\xa0\x0f\0\0<Parameters><PARA&amp;M=\"7\xff" "1></Par\xd7", 43),
        juce::MemoryBlock ("VC2!\x11\0\0\0<Parameters a=\"\xe2\x82", 25),
        juce::MemoryBlock ("VC2!\x15\0\0\0<Parameters/>\xf0\x9f\x98", 24),
    };

    setRaw (*processor, "decay", 42.0f);
    setCurrent ("Current", true);
    const auto before = allRawValues (*processor);
    int index = 0;

    for (const auto& block : blocks)
    {
        SCOPED_TRACE (index);
        // Handing the block to the processor as host state must also change nothing.
        processor->setStateInformation (block.getData(), (int) block.getSize());

        // Each block also goes into a file named by its index, and loading that file fails.
        const auto file = preset ("broken " + juce::String (index++));
        ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
        EXPECT_FALSE (manager().loadPresetFromFile (file));

        EXPECT_EQ (allRawValues (*processor), before);
        EXPECT_EQ (currentName(), "Current");
    }
}

// A preset from a pack with an over-long UTF-8 form in an element's name, chosen by the user
// through the manager's chooser: taken in, the name would be saved back as other bytes, and every
// project saved afterwards would reopen at its defaults.
TEST_F (PresetManagerTest, APresetWithAnOverLongFormChosenByTheUserChangesNothingAndLaterSavesReopen)
{
    const auto damaged = StateBlockFindings::overLongElementName();
    ASSERT_TRUE (preset ("Damaged").replaceWithData (damaged.getData(), damaged.getSize()));

    // Keeps the chooser's callback, so the test answers it as the user would.
    ProcessorPresetManager::ChooserCallback answer;
    manager().launchChooser = [&] (const ProcessorPresetManager::ChooserRequest&, ProcessorPresetManager::ChooserCallback callback)
    {
        answer = std::move (callback);
    };

    setRaw (*processor, "size", 42.0f);
    setCurrent ("Current", true);
    makeUndoableChange();
    const auto before = allRawValues (*processor);

    // "Gone" is missing, so the chooser opens and the call succeeds with the answer still to come.
    EXPECT_TRUE (manager().loadPresetInternal (preset ("Gone")));
    ASSERT_TRUE (answer != nullptr);
    answer ({ preset ("Damaged") });

    // The damaged file chosen through the callback changes nothing: parameters, name, flag and
    // undo history stay.
    EXPECT_EQ (allRawValues (*processor), before);
    EXPECT_EQ (currentName(), "Current");
    EXPECT_EQ (modifiedFlag(), juce::var (true));
    EXPECT_TRUE (processor->undoManager.canUndo());

    // The user goes on, and the host saves the project and reopens it.
    setRaw (*processor, "decay", 89.0f);
    setRaw (*processor, "mix", 80.0f);
    // The project saved after the refusal reopens with the user's later values and the earlier
    // size of 42, not at the defaults.
    juce::MemoryBlock project;
    processor->getStateInformation (project);
    OrvalleAudioProcessor reopened;
    reopened.setStateInformation (project.getData(), (int) project.getSize());

    EXPECT_EQ (rawValue (reopened, "decay"), 89.0f);
    EXPECT_EQ (rawValue (reopened, "mix"), 80.0f);
    EXPECT_EQ (rawValue (reopened, "size"), 42.0f);
    EXPECT_EQ (reopened.parameters.state.getProperty (manager().currentPresetId).toString(), "Current");
}

TEST_F (PresetManagerTest, AFolderIsNoPresetAndOpensNoChooser)
{
    int launches = 0;
    manager().launchChooser = [&] (const ProcessorPresetManager::ChooserRequest&, ProcessorPresetManager::ChooserCallback)
    {
        ++launches;
    };

    // A folder whose name ends in the preset extension.
    const auto subFolder = folder().getChildFile ("Halls.orp");
    ASSERT_TRUE (subFolder.createDirectory());
    setCurrent ("Current", true);
    const auto before = allRawValues (*processor);

    EXPECT_FALSE (manager().loadPresetFromFile (subFolder));
    EXPECT_FALSE (manager().loadPresetInternal (subFolder));

    // Neither load opens the chooser for it, and neither changes any state.
    EXPECT_EQ (launches, 0);
    EXPECT_EQ (allRawValues (*processor), before);
    EXPECT_EQ (currentName(), "Current");
}

TEST_F (PresetManagerTest, AMissingPresetOpensTheChooserAndLoadsTheChosenFile)
{
    std::vector<ProcessorPresetManager::ChooserRequest> requests;
    ProcessorPresetManager::ChooserCallback answer;

    manager().launchChooser = [&] (const ProcessorPresetManager::ChooserRequest& request,
                                   ProcessorPresetManager::ChooserCallback callback)
    {
        requests.push_back (request);
        answer = std::move (callback);
    };

    setRaw (*processor, "decay", 33.0f);
    ASSERT_TRUE (manager().savePreset (preset ("Chosen")));
    setRaw (*processor, "decay", 66.0f);
    setCurrent ("Current", true);

    // A preset gone, one in a category folder that is gone too, and no path at all.
    for (const auto& missing : { preset ("Gone"), folder().getChildFile ("Gone Category").getChildFile ("Gone.orp"), juce::File() })
    {
        SCOPED_TRACE (missing.getFullPathName());
        requests.clear();
        EXPECT_TRUE (manager().loadPresetInternal (missing));   // no failure: the answer comes later

        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].title, "Choose preset...");
        EXPECT_EQ (requests[0].initialFolder, folder());
        EXPECT_EQ (requests[0].filePattern, "*.orp");
        EXPECT_EQ (requests[0].flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);

        // Cancelled: nothing changes.
        answer ({});
        EXPECT_EQ (rawValue (*processor, "decay"), 66.0f);
        EXPECT_EQ (currentName(), "Current");
    }

    // The callback kept from the last request still loads the chosen file: decay 33 and name
    // "Chosen".
    answer ({ preset ("Chosen") });
    EXPECT_EQ (rawValue (*processor, "decay"), 33.0f);
    EXPECT_EQ (currentName(), "Chosen");

    // An existing file loads at once, without the chooser.
    requests.clear();
    setRaw (*processor, "decay", 66.0f);
    // A file that is there loads directly with no request.
    EXPECT_TRUE (manager().loadPresetInternal (preset ("Chosen")));
    EXPECT_TRUE (requests.empty());
    EXPECT_EQ (rawValue (*processor, "decay"), 33.0f);
}

TEST_F (PresetManagerTest, AChooserAnsweredAfterThePluginIsGoneDoesNothing)
{
    ProcessorPresetManager::ChooserCallback answer;
    manager().launchChooser = [&] (const ProcessorPresetManager::ChooserRequest&, ProcessorPresetManager::ChooserCallback callback)
    {
        answer = std::move (callback);
    };

    const auto late = preset ("Late");
    ASSERT_TRUE (manager().savePreset (late));
    // The missing preset opens the chooser, which keeps its callback, and then the processor and
    // its manager are destroyed.
    manager().loadPresetInternal (preset ("Gone"));
    processor.reset();

    // The late answer must do nothing, and reaching the next line is the test.
    answer ({ late });   // must not touch the destroyed manager
    SUCCEED();
}
