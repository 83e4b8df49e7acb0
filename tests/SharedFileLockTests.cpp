/*
 * Tests that SharedFileLock serialises the read, change and replace of shared user files, and that
 * a dead or untakeable lock never blocks a writer. The fixture clears the isolated user folders
 * around each test. It describes each shared file by its starting text, this process's change,
 * another writer's change and a check that both landed. The first test runs the other writer on a
 * thread that holds the lock across a slow replace. The second test builds each bad lock
 * condition, then checks that FavoritesManager still writes.
 */
#include <gtest/gtest.h>

#include "processor/AtomicFileWriter.h"
#include "processor/FavoritesManager.h"
#include "processor/OrvalleAudioProcessor.h"
#include "processor/SharedFileLock.h"
#include "tests/TestUserFolders.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
    struct SharedFileLockTest : public ::testing::Test
    {
        void SetUp() override
        {
            TestUserFolders::removeUserFiles();
            // removeUserFiles deletes the presets folder's grandparent, so the folder has to be
            // made again before any shared file can be written into it.
            ASSERT_TRUE (folder.createDirectory());
        }

        void TearDown() override   { TestUserFolders::removeUserFiles(); }

        // The files that instances in separate processes change by reading them, applying their
        // change on top and replacing them. `change` is this instance's; `otherChange` is what
        // another process makes of the text it read; `holdsBoth` tells whether the file ends
        // up with both.
        struct SharedFile
        {
            const char* what;
            juce::File file;
            juce::String contents;
            std::function<void()> change;
            std::function<juce::String (const juce::String&)> otherChange;
            std::function<bool()> holdsBoth;
        };

        // The change lambdas capture the pointer by reference and dereference it only when called,
        // so the test can make a new processor for each file after this returns.
        std::vector<SharedFile> sharedFiles (std::unique_ptr<OrvalleAudioProcessor>& processor)
        {
            const auto favourites = folder.getChildFile ("Favorites.txt");

            // Worked case: the favourites start as Plate, the other writer adds Hall, and this one
            // toggles Room. Only a change made on top of the other's replace ends as Plate, Hall,
            // Room. For the mappings, the other writer adds size 21 and this one learns decay 20,
            // and a fresh processor must read all three.
            return {
                { "favourites", favourites, "Plate.orp\r\n",
                  [&processor] { processor->presetManager.favorites->toggleFavorite (TestUserFolders::presetsFolder().getChildFile ("Room.orp")); },
                  [] (const juce::String& text) { return text + "Hall.orp\r\n"; },
                  [favourites] { return favourites.loadFileAsString() == "Plate.orp\r\nHall.orp\r\nRoom.orp\r\n"; } },
                { "mappings", OrvalleAudioProcessor::getMidiMappingsFile(),
                  "<OrvalleMidiMappings><Map param=\"mix\" cc=\"7\"/></OrvalleMidiMappings>",
                  [&processor] { processor->applyLearnedController ("decay", {}, 20); },
                  [] (const juce::String& text) { return text.replace ("</OrvalleMidiMappings>", "<Map param=\"size\" cc=\"21\"/></OrvalleMidiMappings>"); },
                  [] { return OrvalleAudioProcessor().parameterToController
                                 == std::map<juce::String, int> { { "decay", 20 }, { "mix", 7 }, { "size", 21 } }; } },
            };
        }

        const juce::File folder { TestUserFolders::presetsFolder() };
    };
}

TEST_F (SharedFileLockTest, AChangeMadeWhileAnotherProcessChangesTheFileGoesOnTopOfItsChange)
{
    std::unique_ptr<OrvalleAudioProcessor> processor;

    for (const auto& shared : sharedFiles (processor))
    {
        SCOPED_TRACE (shared.what);
        ASSERT_TRUE (shared.file.replaceWithText (shared.contents));
        // Made after the starting text is written, so anything it reads when built is that text.
        processor = std::make_unique<OrvalleAudioProcessor>();

        // The other process holds the lock from its read until its replace is done, which takes
        // a while (on a network mount, say). The lock sees the other file description as another
        // process would hold it.
        juce::WaitableEvent otherHasRead;
        std::thread other ([&]
        {
            const SharedFileLock lock (shared.file);
            EXPECT_TRUE (lock.isHeld());
            const auto text = shared.file.loadFileAsString();
            otherHasRead.signal();
            // The sleep keeps the lock held after the read, so the change below is surely tried
            // while the lock is still taken.
            juce::Thread::sleep (100);
            EXPECT_TRUE (AtomicFileWriter::replaceWithText (shared.file, shared.otherChange (text)));
        });

        // Starting the change only after the other's read forces it to wait for the lock and
        // reread. Without this wait it could finish first and never meet the race.
        otherHasRead.wait();
        shared.change();
        other.join();

        EXPECT_TRUE (shared.holdsBoth()) << "neither change is lost";

        // The empty lock file is all that is left beside the shared file.
        const auto lockFile = SharedFileLock::lockFileFor (shared.file);
        EXPECT_EQ (lockFile.getParentDirectory(), shared.file.getParentDirectory());
        EXPECT_TRUE (lockFile.existsAsFile());
        EXPECT_EQ (lockFile.getSize(), 0);
        // hiddenFilesLeftIn skips empty .lock files, so zero means no temporary file from either
        // replace remains.
        EXPECT_EQ (TestUserFolders::hiddenFilesLeftIn (folder).size(), 0);

        // Dropped before the next file so that no processor outlives the folders that TearDown
        // removes.
        processor.reset();
    }
}

TEST_F (SharedFileLockTest, ALockWhoseHolderDiedOrThatCannotBeTakenNeverStopsTheNextWriter)
{
    const auto favourites = folder.getChildFile ("Favorites.txt");
    const auto lockFile = SharedFileLock::lockFileFor (favourites);
    const auto lockPath = lockFile.getFullPathName().toStdString();

    // lockTaken is whether SharedFileLock gets the lock under the condition. Either way, the write
    // below must go through.
    const struct
    {
        const char* what;
        std::function<void()> make;
        bool lockTaken;
    } conditions[] = {
        { "a holder that was killed", [&]
          {
              // A process of its own, which takes the lock and is killed while it holds it.
              int ready[2];
              ASSERT_EQ (::pipe (ready), 0);
              const auto child = ::fork();
              ASSERT_GE (child, 0);

              if (child == 0)
              {
                  const auto descriptor = ::open (lockPath.c_str(), O_RDONLY | O_CREAT, 0644);

                  if (descriptor < 0 || ::flock (descriptor, LOCK_EX) != 0 || ::write (ready[1], "x", 1) != 1)
                      ::_exit (1);

                  // The child holds the lock until SIGKILL. The kernel then drops the flock with
                  // its descriptors, which is why this condition expects the lock to be taken.
                  for (;;)
                      ::pause();
              }

              // The parent closes its write end first, so if the child exits without writing, read
              // returns 0 instead of blocking.
              char answer = 0;
              ::close (ready[1]);
              EXPECT_EQ (::read (ready[0], &answer, 1), 1) << "the child took the lock";
              ::close (ready[0]);
              ::kill (child, SIGKILL);
              ::waitpid (child, nullptr, 0);
          }, true },
        { "a folder in the lock file's place",      [&] { ASSERT_TRUE (lockFile.createDirectory()); }, false },
        { "a named pipe in the lock file's place",  [&] { ASSERT_TRUE (TestUserFolders::makeNamedPipe (lockFile)); }, false },
    };

    for (const auto& condition : conditions)
    {
        SCOPED_TRACE (condition.what);
        // Each condition starts from an empty folder, with no folder, pipe or lock file left by
        // the one before.
        TearDown();
        SetUp();
        condition.make();

        EXPECT_EQ (SharedFileLock (favourites).isHeld(), condition.lockTaken);

        FavoritesManager favorites (folder);
        favorites.toggleFavorite (folder.getChildFile ("Room.orp"));
        // SetUp leaves no favourites file, so toggling Room gives exactly one line, even when the
        // lock was refused.
        EXPECT_EQ (favourites.loadFileAsString(), "Room.orp\r\n");
    }
}
