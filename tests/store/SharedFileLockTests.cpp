#include <gtest/gtest.h>

#include "processor/store/AtomicFileWriter.h"
#include "processor/store/FavoritesManager.h"
#include "processor/OrvalleAudioProcessor.h"
#include "processor/store/SharedFileLock.h"
#include "tests/TestUserFolders.h"
#include "tests/store/InjectedFileFailures.h"

#include <csignal>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

        std::vector<SharedFile> sharedFiles (std::unique_ptr<OrvalleAudioProcessor>& processor)
        {
            const auto favourites = folder.getChildFile ("Favorites.txt");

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
            juce::Thread::sleep (100);
            EXPECT_TRUE (AtomicFileWriter::replaceWithText (shared.file, shared.otherChange (text)));
        });

        otherHasRead.wait();
        shared.change();
        other.join();

        EXPECT_TRUE (shared.holdsBoth()) << "neither change is lost";

        // The empty lock file is all that is left beside the shared file.
        const auto lockFile = SharedFileLock::lockFileFor (shared.file);
        EXPECT_EQ (lockFile.getParentDirectory(), shared.file.getParentDirectory());
        EXPECT_TRUE (lockFile.existsAsFile());
        EXPECT_EQ (lockFile.getSize(), 0);
        EXPECT_EQ (TestUserFolders::hiddenFilesLeftIn (folder).size(), 0);

        processor.reset();
    }
}

TEST_F (SharedFileLockTest, ALockWhoseHolderDiedOrThatCannotBeUsedNeverStopsTheNextWriterNorOpensWhatStandsInItsPlace)
{
    // Tells whether anything opened what a path leads to since the watch began.
    struct OpenWatch
    {
        explicit OpenWatch (const juce::File& path)
            : descriptor (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
        {
            watching = descriptor >= 0 && ::inotify_add_watch (descriptor, path.getFullPathName().toRawUTF8(), IN_OPEN) >= 0;
        }

        ~OpenWatch()   { ::close (descriptor); }

        bool sawAnOpen() const
        {
            alignas (inotify_event) char events[4096];
            return ::read (descriptor, events, sizeof (events)) > 0;
        }

        const int descriptor;
        bool watching = false;
    };

    const auto elsewhere = folder.getParentDirectory().getChildFile ("elsewhere");
    const auto someonesFile = elsewhere.getChildFile ("notes.txt");

    const struct
    {
        const char* what;
        std::function<void (const juce::File& lockFile)> make;
        bool lockTaken;
        juce::File mustNotBeOpened;    // what stands in the lock file's place, or where a link leads
        juce::File mustNotBeMade;
        bool onlyAsRoot = false;
    } conditions[] = {
        { "a holder that was killed", [&] (const juce::File& lockFile)
          {
              // A process of its own, which takes the lock and is killed while it holds it.
              const auto lockPath = lockFile.getFullPathName().toStdString();
              int ready[2];
              ASSERT_EQ (::pipe (ready), 0);
              const auto child = ::fork();
              ASSERT_GE (child, 0);

              if (child == 0)
              {
                  const auto descriptor = ::open (lockPath.c_str(), O_RDONLY | O_CREAT, 0644);

                  if (descriptor < 0 || ::flock (descriptor, LOCK_EX) != 0 || ::write (ready[1], "x", 1) != 1)
                      ::_exit (1);

                  for (;;)
                      ::pause();
              }

              char answer = 0;
              ::close (ready[1]);
              EXPECT_EQ (::read (ready[0], &answer, 1), 1) << "the child took the lock";
              ::close (ready[0]);
              ::kill (child, SIGKILL);
              ::waitpid (child, nullptr, 0);
          }, true, {}, {} },
        { "a folder in the lock file's place", [] (const juce::File& lockFile) { ASSERT_TRUE (lockFile.createDirectory()); },
          false, {}, {} },
        { "a named pipe in the lock file's place", [] (const juce::File& lockFile) { ASSERT_TRUE (TestUserFolders::makeNamedPipe (lockFile)); },
          false, {}, {} },
        // A preset pack can hold a link under the lock file's name: nothing is made or locked
        // where it leads.
        { "a link in the lock file's place to someone's file", [&] (const juce::File& lockFile)
          {
              ASSERT_TRUE (elsewhere.createDirectory());
              ASSERT_TRUE (someonesFile.replaceWithText ("keep"));
              ASSERT_TRUE (TestUserFolders::makeLink (lockFile, someonesFile.getFullPathName()));
          }, false, someonesFile, {} },
        { "a link in the lock file's place to where nothing is", [&] (const juce::File& lockFile)
          {
              ASSERT_TRUE (elsewhere.createDirectory());
              ASSERT_TRUE (TestUserFolders::makeLink (lockFile, "../elsewhere/made"));
          }, false, {}, elsewhere.getChildFile ("made") },
        { "a device in the lock file's place", [] (const juce::File& lockFile)
          {
              // The null device's numbers. Only root may make a device: for others the case is left out.
              ::mknod (lockFile.getFullPathName().toRawUTF8(), S_IFCHR | 0644, ::makedev (1, 3));
          }, false, {}, {}, true },
    };

    // Each shared file's change, from no file at all, and whether the file holds it.
    std::unique_ptr<OrvalleAudioProcessor> processor;
    const auto favourites = folder.getChildFile ("Favorites.txt");

    const struct
    {
        const char* what;
        juce::File file;
        std::function<void()> change;
        std::function<bool()> landed;
    } writers[] = {
        { "a heart", favourites,
          [&] { processor->presetManager.favorites->toggleFavorite (folder.getChildFile ("Room.orp")); },
          [&] { return favourites.loadFileAsString() == "Room.orp\r\n"; } },
        { "a learn", OrvalleAudioProcessor::getMidiMappingsFile(),
          [&] { processor->applyLearnedController ("decay", {}, 20); },
          [] { return OrvalleAudioProcessor().parameterToController == std::map<juce::String, int> { { "decay", 20 } }; } },
    };

    for (const auto& condition : conditions)
    {
        for (const auto& writer : writers)
        {
            SCOPED_TRACE (juce::String (condition.what) + ", " + writer.what);
            processor.reset();
            TearDown();
            SetUp();

            const auto lockFile = SharedFileLock::lockFileFor (writer.file);
            condition.make (lockFile);
            ASSERT_FALSE (HasFatalFailure());

            if (condition.onlyAsRoot && ! TestUserFolders::runningAsRoot())
                continue;

            ASSERT_NE (TestUserFolders::PathSnapshot (lockFile).kind, 0u);

            // What stands in the lock file's place (not a link, which the watch would follow),
            // and what a link there leads to, must never be opened.
            struct stat inPlace {};
            const auto hasStandIn = ! condition.lockTaken && ::lstat (lockFile.getFullPathName().toRawUTF8(), &inPlace) == 0
                                     && ! S_ISLNK (inPlace.st_mode);
            const juce::File nothing ("/nonexistent");
            const OpenWatch standIn (hasStandIn ? lockFile : nothing);
            const OpenWatch target (condition.mustNotBeOpened != juce::File() ? condition.mustNotBeOpened : nothing);
            ASSERT_EQ (standIn.watching, hasStandIn);
            ASSERT_EQ (target.watching, condition.mustNotBeOpened != juce::File());

            EXPECT_EQ (SharedFileLock (writer.file).isHeld(), condition.lockTaken);

            processor = std::make_unique<OrvalleAudioProcessor>();
            writer.change();
            EXPECT_TRUE (writer.landed()) << "the change lands in the file";

            EXPECT_FALSE (standIn.sawAnOpen()) << "what stands in the lock file's place is never opened";
            EXPECT_FALSE (target.sawAnOpen()) << "nothing a link leads to is opened";

            if (condition.mustNotBeOpened != juce::File())
            {
                EXPECT_EQ (condition.mustNotBeOpened.loadFileAsString(), "keep");
            }

            if (condition.mustNotBeMade != juce::File())
            {
                EXPECT_EQ (TestUserFolders::PathSnapshot (condition.mustNotBeMade).kind, 0u) << "nothing is made where a link leads";
            }
        }
    }

    processor.reset();
}

TEST_F (SharedFileLockTest, ALockThatFailsWithAnErrorIsWaitedForAsABusyOne)
{
    const auto favourites = folder.getChildFile ("Favorites.txt");

    const struct
    {
        const char* what;
        int error, times;
        bool held;
    } failures[] = {
        { "an I/O error, once", EIO, 1, true },
        { "no locks to be had, twice", ENOLCK, 2, true },
        // No wait can help there: the writer goes ahead at once, as a lone writer would.
        { "a file system that keeps no locks", EOPNOTSUPP, 1, false },
    };

    for (const auto& failure : failures)
    {
        SCOPED_TRACE (failure.what);
        int calls = 0;
        InjectedFileFailures::observeCalls ([&] (InjectedFileFailures::Call call, const char*, const char*)
        {
            return call == InjectedFileFailures::Call::lock && calls++ < failure.times ? failure.error : 0;
        });

        const SharedFileLock lock (favourites);
        InjectedFileFailures::observeCalls ({});
        EXPECT_EQ (lock.isHeld(), failure.held);
        EXPECT_EQ (calls, failure.held ? failure.times + 1 : failure.times);
    }
}

TEST_F (SharedFileLockTest, ALockFileItsHolderRemovedLocksNothingForTheOneThatWaitedOnIt)
{
    // A preset's save removes its lock file as it ends. One instance waits on that file; before
    // it takes it, the holder removes it and lets go, and a third instance makes a new one and
    // takes that. The one that waited must then wait for the third, not hold its old file.
    const auto preset = folder.getChildFile ("Hall.orp");
    auto holder = std::make_unique<SharedFileLock> (preset);
    ASSERT_TRUE (holder->isHeld());

    std::unique_ptr<SharedFileLock> third;
    auto thirdLetGo = false;
    auto waiterCalls = 0;
    auto inside = false;

    InjectedFileFailures::observeCalls ([&] (InjectedFileFailures::Call call, const char*, const char*)
    {
        if (call != InjectedFileFailures::Call::lock || inside)
            return 0;

        inside = true;
        ++waiterCalls;

        if (waiterCalls == 1)
        {
            holder->removeLockFile();
            holder.reset();
            third = std::make_unique<SharedFileLock> (preset);
            EXPECT_TRUE (third->isHeld());
        }
        else if (waiterCalls == 3)
        {
            third.reset();
            thirdLetGo = true;
        }

        inside = false;
        return 0;
    });

    const SharedFileLock waiter (preset);
    InjectedFileFailures::observeCalls ({});

    EXPECT_TRUE (waiter.isHeld());
    EXPECT_TRUE (thirdLetGo) << "the waiter held the lock only once the third let go";
}
