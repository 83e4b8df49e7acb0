#include <gtest/gtest.h>

#include "processor/store/FavoritesManager.h"
#include "tests/TestUserFolders.h"

#include <clocale>
#include <cwctype>
#include <string>

namespace
{
    struct FavoritesManagerTest : public ::testing::Test
    {
        void SetUp() override
        {
            TestUserFolders::removeUserFiles();
            ASSERT_TRUE (folder.getChildFile ("Halls").createDirectory());

            for (auto name : { "Room.orp", "Plate.orp", "Halls/Big.orp", "Halls/Small.orp" })
                ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("preset"));
        }

        void TearDown() override   { TestUserFolders::removeUserFiles(); }

        juce::File preset (const char* relativePath) const   { return folder.getChildFile (relativePath); }
        juce::String fileText() const                        { return favoritesFile.loadFileAsString(); }

        void writeFile (const juce::String& text) const
        {
            ASSERT_TRUE (favoritesFile.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        }

        // A literal's bytes as they stand, NUL bytes included.
        template <size_t size>
        void writeBytes (const char (&bytes)[size]) const
        {
            ASSERT_TRUE (favoritesFile.replaceWithData (bytes, size - 1));
        }

        const juce::File folder { TestUserFolders::presetsFolder() };
        const juce::File favoritesFile { folder.getChildFile ("Favorites.txt") };
    };
}

TEST_F (FavoritesManagerTest, ReadsTheTrimmedNonEmptyLines)
{
    writeFile ("\r\n  Room.orp  \r\n\r\n\tHalls/Big.orp\rPlate.orp\n \nRoom.orp\nHalls/Small.orp");
    FavoritesManager favorites (folder);

    EXPECT_EQ (favorites.entries, (juce::StringArray { "Room.orp", "Halls/Big.orp", "Plate.orp", "Room.orp", "Halls/Small.orp" }));
    EXPECT_TRUE (favorites.isFavorite (preset ("Halls/Big.orp")));
    EXPECT_FALSE (favorites.isFavorite (preset ("Halls/Big")));

    // Text saved as UTF-16 by an editor is read by its byte-order mark, zero bytes and all.
    writeBytes ("\xff\xfeR\0o\0o\0m\0.\0o\0r\0p\0\r\0\n\0");
    EXPECT_EQ (FavoritesManager (folder).entries, juce::StringArray { "Room.orp" });
}

TEST_F (FavoritesManagerTest, MissingOrUnusableFilesGiveAnEmptyList)
{
    EXPECT_TRUE (FavoritesManager (folder).entries.isEmpty());

    ASSERT_TRUE (favoritesFile.createDirectory());
    FavoritesManager withFolder (folder);
    EXPECT_TRUE (withFolder.entries.isEmpty());

    // A folder in the file's place cannot be replaced: the mark stays in memory.
    withFolder.toggleFavorite (preset ("Room.orp"));
    EXPECT_TRUE (favoritesFile.isDirectory());
    EXPECT_TRUE (withFolder.isFavorite (preset ("Room.orp")));
}

TEST_F (FavoritesManagerTest, MarksAreWrittenRelativeToTheFolderAndReadBack)
{
    FavoritesManager favorites (folder);
    favorites.toggleFavorite (preset ("Halls/Big.orp"));
    favorites.toggleFavorite (preset ("Room.orp"));

    EXPECT_EQ (fileText(), "Halls/Big.orp\r\nRoom.orp\r\n");
    EXPECT_TRUE (favorites.isFavorite (preset ("Room.orp")));

    FavoritesManager reread (folder);
    EXPECT_EQ (reread.entries, favorites.entries);
    EXPECT_EQ (reread.getFavoriteFiles(), (juce::Array<juce::File> { preset ("Halls/Big.orp"), preset ("Room.orp") }));

    reread.toggleFavorite (preset ("Halls/Big.orp"));
    reread.toggleFavorite (preset ("Room.orp"));
    EXPECT_TRUE (favoritesFile.existsAsFile());
    EXPECT_EQ (favoritesFile.getSize(), 0) << "an empty list is an empty file";
    EXPECT_EQ (TestUserFolders::hiddenFilesLeftIn (folder).size(), 0) << "no temporary left behind";
}

TEST_F (FavoritesManagerTest, AFirstEntryStartingWithAByteOrderMarkCharacterSurvivesARewrite)
{
    // The mark opening the file is dropped when read; the one that starts the entry is kept.
    writeFile (juce::String::fromUTF8 ("\xef\xbb\xbf\r\n\xef\xbb\xbfRoom.orp\r\nPlate.orp\r\n"));
    FavoritesManager favorites (folder);
    const auto oddEntry = juce::String::charToString (0xfeff) + "Room.orp";
    ASSERT_EQ (favorites.entries, (juce::StringArray { oddEntry, "Plate.orp" }));

    favorites.toggleFavorite (preset ("Halls/Big.orp"));
    EXPECT_EQ (FavoritesManager (folder).entries, (juce::StringArray { oddEntry, "Plate.orp", "Halls/Big.orp" }));
}

TEST_F (FavoritesManagerTest, EachLineIsReadInItsOwnEncodingAndOnlyUtf8IsWritten)
{
    using namespace std::string_literals;
    const auto utf8 = [] (const char* text) { return juce::String::fromUTF8 (text); };

    // A line that is UTF-8 is written back byte for byte whatever the others hold; any other line
    // (Latin-1 from another tool, over-long forms) reads as Windows-1252 and is written as UTF-8.
    // The over-long line, found by fuzzing, once cost the file its last bytes at a rewrite.
    const struct
    {
        const char* what;
        std::string contents;
        juce::StringArray entries;
        std::string written;   // after a mark on Plate.orp
    } files[] = {
        { "UTF-8, Latin-1 and over-long lines",
          "R\xc3\xa4ume/Gro\xc3\x9f" "er Saal.orp\r\nCaf\xe9.orp\r\na\xc1\xbf" "b\xc1\xbf.orp\r\nRoom.orp\r\n"s,
          { utf8 ("R\xc3\xa4ume/Gro\xc3\x9f" "er Saal.orp"), utf8 ("Caf\xc3\xa9.orp"), utf8 ("a\xc3\x81\xc2\xbf" "b\xc3\x81\xc2\xbf.orp"), "Room.orp" },
          "R\xc3\xa4ume/Gro\xc3\x9f" "er Saal.orp\r\nCaf\xc3\xa9.orp\r\na\xc3\x81\xc2\xbf" "b\xc3\x81\xc2\xbf.orp\r\nRoom.orp\r\nPlate.orp\r\n"s },
        // The five bytes that Windows-1252 leaves undefined read as the C1 controls of the same
        // numbers, so no two lines become one and no U+0007 is written.
        { "Windows-1252's undefined bytes",
          "A\x81.orp\r\nA\x8d.orp\r\nA\x8f.orp\r\nA\x90.orp\r\nA\x9d.orp\r\n"s,
          { utf8 ("A\xc2\x81.orp"), utf8 ("A\xc2\x8d.orp"), utf8 ("A\xc2\x8f.orp"), utf8 ("A\xc2\x90.orp"), utf8 ("A\xc2\x9d.orp") },
          "A\xc2\x81.orp\r\nA\xc2\x8d.orp\r\nA\xc2\x8f.orp\r\nA\xc2\x90.orp\r\nA\xc2\x9d.orp\r\nPlate.orp\r\n"s },
        { "UTF-16 with a surrogate pair and a lone surrogate",
          "\xff\xfe" "R\0o\0\x3d\xd8\x00\xde" "\r\0\n\0" "x\0\x00\xd8" "y\0"s,
          { utf8 ("Ro\xf0\x9f\x98\x80"), utf8 ("x\xef\xbf\xbdy") },
          "Ro\xf0\x9f\x98\x80\r\nx\xef\xbf\xbdy\r\nPlate.orp\r\n"s },
    };

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.what);
        ASSERT_TRUE (favoritesFile.replaceWithData (file.contents.data(), file.contents.size()));
        FavoritesManager favorites (folder);
        EXPECT_EQ (favorites.entries, file.entries);

        favorites.toggleFavorite (preset ("Plate.orp"));

        juce::MemoryBlock written;
        ASSERT_TRUE (favoritesFile.loadFileAsData (written));
        EXPECT_EQ (std::string (static_cast<const char*> (written.getData()), written.getSize()), file.written);
        EXPECT_EQ (FavoritesManager (folder).entries, favorites.entries);
    }
}

TEST_F (FavoritesManagerTest, OnlyAPathALineHoldsAsItIsCanBeMarkedAndLinesReadTheSameInEveryLocale)
{
    // A host that takes a UTF-8 locale from its environment, where U+3000 is white space.
    struct ScopedLocale
    {
        explicit ScopedLocale (const char* name) : previous (std::setlocale (LC_ALL, nullptr)) { std::setlocale (LC_ALL, name); }
        ~ScopedLocale()   { std::setlocale (LC_ALL, previous.c_str()); }
        const std::string previous;
    } locale ("C.UTF-8");

    ASSERT_TRUE (std::iswspace (0x3000)) << "the locale is in force";

    const struct { const char* path; bool canBeMarked; } presets[] = {
        { " Init.orp", false },                   // a blank first, to sort it first
        { " Pads/Warm.orp", false },              // in a category that starts with one
        { "Warm.orp ", false },
        { "Two\nLines.orp", false },
        { "Tab\tbed.orp", false },
        { "Bell\xc2\x85.orp", false },            // a C1 control (next line)
        { "Pads/ Warm.orp", true },               // the line starts with the category
        { "\xe3\x80\x80Init.orp", true },          // U+3000 is no blank to a line
        { "Caf\xc3\xa9 Bar.orp", true },
    };

    for (const auto& p : presets)
    {
        SCOPED_TRACE (p.path);
        TearDown();
        SetUp();

        const auto presetFile = folder.getChildFile (juce::String::fromUTF8 (p.path));
        ASSERT_TRUE (presetFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (presetFile.replaceWithText ("preset"));

        FavoritesManager favorites (folder);
        favorites.toggleFavorite (presetFile);
        EXPECT_EQ (favorites.isFavorite (presetFile), p.canBeMarked);

        if (! p.canBeMarked)
        {
            EXPECT_FALSE (favoritesFile.exists()) << "the heart does nothing";
            continue;
        }

        EXPECT_EQ (fileText(), juce::String::fromUTF8 (p.path) + "\r\n");

        // A new instance reads it back as marked, and a second heart unmarks it.
        FavoritesManager reread (folder);
        EXPECT_TRUE (reread.isFavorite (presetFile));
        reread.toggleFavorite (presetFile);
        EXPECT_EQ (fileText(), "");
    }

    // A line is trimmed of ASCII white space only, whatever the locale.
    writeFile (juce::String::fromUTF8 ("\xe3\x80\x80Init.orp\xe3\x80\x80\r\n \t\xe3\x80\x80 \r\n"));
    EXPECT_EQ (FavoritesManager (folder).entries,
               (juce::StringArray { juce::String::fromUTF8 ("\xe3\x80\x80Init.orp\xe3\x80\x80"), juce::String::fromUTF8 ("\xe3\x80\x80") }));
}

TEST_F (FavoritesManagerTest, UnmarkingRemovesEveryCopyAndMatchesCaseExactly)
{
    writeFile ("Room.orp\r\nroom.orp\r\nRoom.orp\r\nPlate.orp\r\n");
    FavoritesManager favorites (folder);

    favorites.toggleFavorite (preset ("Room.orp"));
    EXPECT_EQ (favorites.entries, (juce::StringArray { "room.orp", "Plate.orp" }));
    EXPECT_FALSE (favorites.isFavorite (preset ("Room.orp")));
    EXPECT_EQ (fileText(), "room.orp\r\nPlate.orp\r\n");
}

TEST_F (FavoritesManagerTest, FavouritesWhoseFilesAreGoneStayInTheListButAreNotReturned)
{
    FavoritesManager favorites (folder);
    favorites.toggleFavorite (preset ("Plate.orp"));
    favorites.toggleFavorite (preset ("Halls/Small.orp"));
    favorites.toggleFavorite (preset ("Room.orp"));

    ASSERT_TRUE (preset ("Halls/Small.orp").deleteFile());

    EXPECT_EQ (favorites.getFavoriteFiles(), (juce::Array<juce::File> { preset ("Plate.orp"), preset ("Room.orp") }));
    EXPECT_EQ (fileText(), "Plate.orp\r\nHalls/Small.orp\r\nRoom.orp\r\n");
}

TEST_F (FavoritesManagerTest, TwoInstancesMarkingDifferentPresetsKeepBoth)
{
    FavoritesManager first (folder);
    FavoritesManager second (folder);

    first.toggleFavorite (preset ("Room.orp"));
    second.toggleFavorite (preset ("Plate.orp"));
    first.toggleFavorite (preset ("Halls/Big.orp"));
    second.toggleFavorite (preset ("Room.orp"));   // the first instance's mark, taken back here

    EXPECT_EQ (fileText(), "Plate.orp\r\nHalls/Big.orp\r\n");
    EXPECT_EQ (FavoritesManager (folder).entries, second.entries);
}

TEST_F (FavoritesManagerTest, AFailedWriteKeepsTheOldFile)
{
    writeFile ("Halls/Big.orp\r\nHalls/Small.orp\r\n");
    FavoritesManager favorites (folder);

    {
        TestUserFolders::ScopedFileSizeLimit limit (20);
        favorites.toggleFavorite (preset ("Room.orp"));
    }

    EXPECT_EQ (fileText(), "Halls/Big.orp\r\nHalls/Small.orp\r\n");
    EXPECT_EQ (TestUserFolders::hiddenFilesLeftIn (folder).size(), 0) << "no temporary left behind";

    // The unstored mark stays in this instance and reaches the file with its next write, though
    // the old file could be read again meanwhile.
    EXPECT_TRUE (favorites.isFavorite (preset ("Room.orp")));
    favorites.toggleFavorite (preset ("Plate.orp"));
    EXPECT_TRUE (favorites.isFavorite (preset ("Room.orp")));
    EXPECT_EQ (fileText(), "Halls/Big.orp\r\nHalls/Small.orp\r\nRoom.orp\r\nPlate.orp\r\n");
}

TEST_F (FavoritesManagerTest, AToggleDoesWhatThisInstanceShowed)
{
    FavoritesManager first (folder);
    FavoritesManager second (folder);

    // Marked in the second instance after the first one started: the first still shows it
    // unmarked, so its click marks it (once), never takes the other's mark away.
    second.toggleFavorite (preset ("Room.orp"));
    ASSERT_FALSE (first.isFavorite (preset ("Room.orp")));
    first.toggleFavorite (preset ("Room.orp"));
    EXPECT_TRUE (first.isFavorite (preset ("Room.orp")));
    EXPECT_EQ (fileText(), "Room.orp\r\n");

    // Unmarked in the second instance: the first still shows it marked, so its click unmarks it.
    second.toggleFavorite (preset ("Room.orp"));
    first.toggleFavorite (preset ("Room.orp"));
    EXPECT_FALSE (first.isFavorite (preset ("Room.orp")));
    EXPECT_EQ (fileText(), "");
}

TEST_F (FavoritesManagerTest, AFileThatCannotBeReadIsLeftAsItIsAndTheMarksReachItOnceItCanBe)
{
    const auto& file = favoritesFile;

    const struct
    {
        const char* name;
        std::function<void()> make;
        bool unreadableMode = false;
    } conditions[] = {
        { "named pipe",    [&] { ASSERT_TRUE (TestUserFolders::makeNamedPipe (file)); } },
        { "folder",        [&] { ASSERT_TRUE (file.createDirectory()); } },
        { "link loop",     [&] { ASSERT_TRUE (TestUserFolders::makeLink (file, file.getFileName())); } },
        { "no permission", [&] { writeFile ("Plate.orp\r\n"); }, true },
        // A NUL would end the text read, and a write would drop what follows it.
        { "NUL byte first",         [&] { writeBytes ("\0Room.orp\r\nHalls/Small.orp\r\n"); } },
        { "NUL byte in the middle", [&] { writeBytes ("Room.orp\r\nx\0y\r\nHalls/Small.orp\r\n"); } },
        { "NUL byte last",          [&] { writeBytes ("Room.orp\r\nHalls/Small.orp\r\n\0"); } },
        { "NUL in UTF-16 text",     [&] { writeBytes ("\xff\xfeR\0\0\0o\0\r\0\n\0"); } },
        // Over-long forms that JUCE decodes to a NUL, wherever they stand and however their line
        // would be read.
        { "over-long NUL, two bytes, after whole lines", [&] { writeBytes ("Room.orp\r\nPlate.orp\r\n\xc0\x80x"); } },
        { "over-long NUL, three bytes, in a UTF-8 line", [&] { writeBytes ("Room.orp\r\nR\xc3\xa4ume\xe0\x80\x80.orp\r\n"); } },
        { "over-long NUL, four bytes, in a Latin-1 line", [&] { writeBytes ("Caf\xe9\xf0\x80\x80\x80.orp\r\nRoom.orp\r\n"); } },
    };

    for (const auto& condition : conditions)
    {
        SCOPED_TRACE (condition.name);

        // Root reads a file of any mode.
        if (condition.unreadableMode && TestUserFolders::runningAsRoot())
            continue;

        TearDown();
        SetUp();
        condition.make();
        const TestUserFolders::PathSnapshot before (file);

        {
            const TestUserFolders::ScopedNoAccess noAccess (file, condition.unreadableMode);
            FavoritesManager favorites (folder);
            EXPECT_TRUE (favorites.entries.isEmpty());

            for (auto name : { "Room.orp", "Plate.orp", "Halls/Big.orp", "Room.orp" })
                favorites.toggleFavorite (preset (name));

            EXPECT_EQ (favorites.entries, (juce::StringArray { "Plate.orp", "Halls/Big.orp" }));
        }

        EXPECT_TRUE (TestUserFolders::PathSnapshot (file) == before);
    }
}

TEST_F (FavoritesManagerTest, MarksMadeWhileTheFileCannotBeReadReachItOnceItCan)
{
    ASSERT_TRUE (TestUserFolders::makeNamedPipe (favoritesFile));
    FavoritesManager favorites (folder);

    for (auto name : { "Room.orp", "Plate.orp", "Halls/Big.orp", "Room.orp" })
        favorites.toggleFavorite (preset (name));

    // Another instance replaced it with a file: the marks this instance holds go on top of what
    // it holds, and Room, marked and unmarked here, stays as that instance left it.
    ASSERT_TRUE (favoritesFile.deleteFile());
    writeFile ("Room.orp\r\nHalls/Small.orp\r\n");

    favorites.toggleFavorite (preset ("Halls/Small.orp"));
    EXPECT_EQ (fileText(), "Room.orp\r\nHalls/Small.orp\r\nPlate.orp\r\nHalls/Big.orp\r\n");
    EXPECT_EQ (favorites.entries, FavoritesManager (folder).entries);
}
