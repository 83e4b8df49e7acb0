#include <gtest/gtest.h>

#include "processor/OrvalleAudioProcessor.h"
#include "processor/store/RegularFileReader.h"
#include "tests/ParameterAccess.h"
#include "tests/TestUserFolders.h"
#include "tests/store/InjectedFileFailures.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ParameterAccess;

namespace
{
    using Call = InjectedFileFailures::Call;
    using Outcome = RegularFileReader::Outcome;

    juce::MemoryBlock bytesOf (const char* text)   { return { text, std::strlen (text) }; }

    juce::MemoryBlock presetWithDecay (float decay)
    {
        OrvalleAudioProcessor source;
        setRaw (source, "decay", decay);
        juce::MemoryBlock block;
        source.getStateInformation (block);
        return block;
    }

    // What a reader finds at the file: its outcome and, once read, the bytes.
    struct Found
    {
        Outcome outcome;
        juce::MemoryBlock bytes;

        bool holds (const juce::MemoryBlock& contents) const   { return outcome == Outcome::read && bytes == contents; }
    };

    Found readerFinds (const juce::File& file)
    {
        Found found;
        found.outcome = RegularFileReader::readWhole (file, found.bytes);
        return found;
    }

    // The set-aside copies beside the file.
    int copiesBeside (const juce::File& file)
    {
        auto copies = file.getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                                "." + file.getFileName() + ".*.old");
        return copies.size();
    }

    const char* nameOf (Call call)
    {
        switch (call)
        {
            case Call::listing:  return "listing";
            case Call::removal:  return "removal";
            case Call::rename:   return "rename";
            case Call::lock:     return "lock";
            case Call::endOfListing: return "end of a listing";
        }

        return "";
    }

    // The calls a sweep steps through; locks wait out errors and are tested on their own.
    bool isStep (Call call)   { return call == Call::listing || call == Call::removal || call == Call::rename; }

    // How the chosen call goes wrong.
    enum class Fault
    {
        failsOnce,         // an error, once; the next call of its kind goes through
        failsFromThereOn,  // that call and every later one of its kind: a folder that cannot be
                           // listed, removals the folder refuses, renames that stopped working
        mountDrops,        // that call and every later one, of any kind
        writerKilled       // the host dies just before it
    };

    const char* nameOf (Fault fault)
    {
        switch (fault)
        {
            case Fault::failsOnce:         return "fails once";
            case Fault::failsFromThereOn:  return "fails from there on";
            case Fault::mountDrops:        return "the mount drops";
            case Fault::writerKilled:      return "the writer is killed";
        }

        return "";
    }

    // A pipe between two processes, each of which keeps the end it uses. A message is one byte.
    struct Pipe
    {
        enum End { reading, writing, neither };

        Pipe()    { open = ::pipe (ends) == 0; }
        ~Pipe()   { keepOnly (neither); }

        bool isOpen() const   { return open; }

        void keepOnly (End end)
        {
            for (auto e : { reading, writing })
            {
                if (e != end && ends[e] >= 0)
                {
                    ::close (ends[e]);
                    ends[e] = -1;
                }
            }
        }

        bool send()   { return ::write (ends[writing], "x", 1) == 1; }

        // False once the other end has closed (its process ended) with nothing sent, or when
        // nothing came for far longer than any step takes.
        bool receive()
        {
            pollfd waiting { ends[reading], POLLIN, 0 };
            char message = 0;
            return ::poll (&waiting, 1, 60000) == 1 && ::read (ends[reading], &message, 1) == 1;
        }

        int ends[2] { -1, -1 };
        bool open = false;
    };

    // The user's action in one instance; false where the instance says it failed (a save or a
    // DELETE: a heart or a learn that cannot be written keeps its change and says nothing).
    using Act = std::function<bool()>;

    struct FileStoreFaults : public ::testing::Test
    {
        void SetUp() override      { TestUserFolders::removeUserFiles(); }
        void TearDown() override   { InjectedFileFailures::observeCalls ({}); TestUserFolders::removeUserFiles(); }

        const juce::File folder { TestUserFolders::presetsFolder() };
    };
}

// For a heart, a learn, a save over a preset and a DELETE, from each start and on file systems
// that take or refuse renames onto existing names, each listing, removal and rename the action
// makes goes wrong in turn. Whatever happens, a reader finds the file's old or new contents and
// never neither, nor anything older; no preset the user deleted loads again; at most one copy
// lies beside the file; and once the mount is back, the action done again completes.
TEST_F (FileStoreFaults, EveryFailedOrInterruptedStepLeavesTheOldOrTheNewContents)
{
    const auto favourites = folder.getChildFile ("Favorites.txt");
    const auto mappings = OrvalleAudioProcessor::getMidiMappingsFile();
    const auto preset = folder.getChildFile ("c.orp");
    const auto room = folder.getChildFile ("Room.orp");

    // The instance that saves and deletes exists before the action, as in a host.
    auto saver = std::make_shared<OrvalleAudioProcessor>();
    setRaw (*saver, "decay", 61.0f);

    const struct Action
    {
        const char* what;
        juce::File file;
        juce::MemoryBlock before, older;   // what the file holds, and a stale copy of it
        bool deletes;
        bool reports;    // whether the action says it failed (a save, a DELETE)
        // Makes the instance that acts (an instance started in the middle of the trouble reads
        // the file then) and gives its action.
        std::function<Act()> instance;
    } actions[] = {
        { "a heart", favourites, bytesOf ("Plate.orp\r\n"), bytesOf ("Stale.orp\r\n"), false, false, [&]
          {
              auto manager = std::make_shared<FavoritesManager> (folder);
              return Act ([manager, room]
              {
                  // The user clicks until the heart shows the preset marked.
                  if (manager->isFavorite (room))
                      manager->saveFavorites();
                  else
                      manager->toggleFavorite (room);

                  return true;
              });
          } },
        { "a learn", mappings, bytesOf ("<OrvalleMidiMappings><Map param=\"mix\" cc=\"7\"/></OrvalleMidiMappings>"),
          bytesOf ("<OrvalleMidiMappings><Map param=\"size\" cc=\"9\"/></OrvalleMidiMappings>"), false, false, []
          {
              auto learner = std::make_shared<OrvalleAudioProcessor>();
              return Act ([learner] { learner->applyLearnedController ("decay", {}, 20); return true; });
          } },
        { "a save over a preset", preset, presetWithDecay (33.0f), presetWithDecay (11.0f), false, true, [&]
          {
              return Act ([saver, preset] { return saver->presetManager.savePreset (preset); });
          } },
        { "a DELETE", preset, presetWithDecay (33.0f), presetWithDecay (11.0f), true, true, [&]
          {
              return Act ([saver, preset] { return saver->presetManager.deletePreset (preset); });
          } },
    };

    enum class Start { fileAlone, fileSetAside, staleCopyBeside };

    const struct { Start start; const char* what; } starts[] = {
        { Start::fileAlone, "the file alone" },
        { Start::fileSetAside, "the file set aside by a replace cut short" },
        { Start::staleCopyBeside, "an older copy beside the file" },
    };

    const auto prepare = [&] (const Action& action, Start start)
    {
        TestUserFolders::removeUserFiles();
        ASSERT_TRUE (folder.createDirectory());
        const auto aside = action.file.getSiblingFile ("." + action.file.getFileName() + ".0badc0de.old");
        const auto stale = action.file.getSiblingFile ("." + action.file.getFileName() + ".00000001.old");
        ASSERT_TRUE ((start == Start::fileSetAside ? aside : action.file).replaceWithData (action.before.getData(), action.before.getSize()));

        if (start == Start::staleCopyBeside)
        {
            ASSERT_TRUE (stale.replaceWithData (action.older.getData(), action.older.getSize()));
        }
    };

    for (const auto& action : actions)
    {
        // What the file holds once the action has completed undisturbed.
        std::optional<juce::MemoryBlock> after;

        if (! action.deletes)
        {
            prepare (action, Start::fileAlone);
            ASSERT_TRUE (action.instance()());
            after = readerFinds (action.file).bytes;
            ASSERT_NE (*after, action.before);
        }

        const auto holdsWhatCompletes = [&] (const Found& found)
        {
            return after.has_value() ? found.holds (*after) : found.outcome == Outcome::missing;
        };

        for (const auto refusingRenames : { false, true })
        {
            const auto fileSystem = refusingRenames ? InjectedFileFailures::renamesOntoExistingNames : 0;

            for (const auto& start : starts)
            {
                // The calls the action makes, undisturbed.
                std::vector<Call> calls;
                prepare (action, start.start);
                {
                    const InjectedFileFailures renames (fileSystem);
                    InjectedFileFailures::observeCalls ([&calls] (Call call, const char*, const char*)
                    {
                        if (isStep (call))
                            calls.push_back (call);

                        return 0;
                    });

                    auto act = action.instance();
                    ASSERT_TRUE (act());
                    InjectedFileFailures::observeCalls ({});
                }

                ASSERT_FALSE (calls.empty());

                for (size_t chosen = 0; chosen < calls.size(); ++chosen)
                {
                    for (const auto fault : { Fault::failsOnce, Fault::failsFromThereOn, Fault::mountDrops, Fault::writerKilled })
                    {
                        SCOPED_TRACE (juce::String (action.what) + (refusingRenames ? ", renames onto names refused, " : ", ")
                                      + start.what + ": the " + nameOf (calls[chosen]) + " at step "
                                      + juce::String ((int) chosen + 1) + " of " + juce::String ((int) calls.size())
                                      + " " + nameOf (fault));
                        prepare (action, start.start);
                        ASSERT_FALSE (HasFatalFailure());

                        const InjectedFileFailures renames (fileSystem);
                        size_t step = 0;
                        std::optional<Call> failingKind;

                        const auto observer = [&] (Call call, const char*, const char*) -> int
                        {
                            if (! isStep (call))
                                return 0;

                            const auto thisStep = step++;

                            if (fault == Fault::writerKilled)
                            {
                                if (thisStep == chosen)
                                    ::raise (SIGKILL);

                                return 0;
                            }

                            if (thisStep == chosen)
                                failingKind = call;

                            if (! failingKind.has_value())
                                return 0;

                            switch (fault)
                            {
                                case Fault::failsOnce:         return thisStep == chosen ? EIO : 0;
                                case Fault::failsFromThereOn:  return call == *failingKind ? (call == Call::listing ? EACCES : EPERM) : 0;
                                case Fault::mountDrops:        return ENOTCONN;
                                case Fault::writerKilled:      break;
                            }

                            return 0;
                        };

                        Act act;
                        std::optional<bool> reported;

                        if (fault == Fault::writerKilled)
                        {
                            const auto child = ::fork();
                            ASSERT_GE (child, 0);

                            if (child == 0)
                            {
                                InjectedFileFailures::observeCalls (observer);
                                action.instance()();
                                ::_exit (0);
                            }

                            int status = 0;
                            ASSERT_EQ (::waitpid (child, &status, 0), child);
                            ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL) << "the writer reached the step";
                        }
                        else
                        {
                            InjectedFileFailures::observeCalls (observer);
                            act = action.instance();
                            const auto done = act();

                            if (action.reports)
                                reported = done;
                            InjectedFileFailures::observeCalls ({});
                        }

                        EXPECT_LE (copiesBeside (action.file), 1) << "at most one copy";

                        const auto found = readerFinds (action.file);

                        if (action.deletes)
                            EXPECT_TRUE (found.outcome == Outcome::missing || found.holds (action.before)) << "the preset or nothing";
                        else
                            EXPECT_TRUE (found.holds (action.before) || found.holds (*after)) << "the old or the new contents";

                        if (reported.has_value())
                        {
                            if (*reported)
                                EXPECT_TRUE (holdsWhatCompletes (found)) << "what the action reported done is done";
                            else
                                EXPECT_TRUE (found.holds (action.before)) << "an action that failed changed nothing";

                            if (*reported && action.deletes)
                            {
                                EXPECT_EQ (copiesBeside (action.file), 0) << "no copy of a deleted preset stays";
                            }
                        }

                        // The mount is back: the same instance (or, after a kill, a new one)
                        // does it again, and it completes.
                        if (! act)
                            act = action.instance();

                        EXPECT_TRUE (act());
                        EXPECT_TRUE (holdsWhatCompletes (readerFinds (action.file))) << "done again, it completes";
                        EXPECT_EQ (copiesBeside (action.file), 0) << "no copy stays once it completed";
                    }
                }
            }
        }
    }
}

// Two instances in separate processes save one preset at once, on a file system that refuses
// renames onto existing names. The first is held up just after it moved its file into place,
// before it removes the old one it set aside; the second then saves. Whatever becomes of the
// second, the first's completed save is never lost.
TEST_F (FileStoreFaults, TwoProcessesSavingOnePresetAtOnceNeverLoseACompletedSave)
{
    const auto preset = folder.getChildFile ("c.orp");

    const auto processorWithDecay = [] (float decay)
    {
        auto processor = std::make_unique<OrvalleAudioProcessor>();
        setRaw (*processor, "decay", decay);
        return processor;
    };

    // A writer's move of its new file into the place the old one was moved away from.
    const auto movesItsFileIn = [] (Call call, const char* from, const char* to)
    {
        struct stat info {};
        return call == Call::rename && juce::String (from).endsWith (".tmp") && ::lstat (to, &info) != 0;
    };

    const struct
    {
        const char* what;
        bool secondIsKilledMovingIn;
        float expectedDecay;
    } cases[] = {
        { "the second is killed as it moves its file in", true, 61.0f },
        { "the second completes", false, 77.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestUserFolders::removeUserFiles();
        ASSERT_TRUE (processorWithDecay (33.0f)->presetManager.savePreset (preset));

        auto first = processorWithDecay (61.0f);
        auto second = processorWithDecay (77.0f);

        // Each child keeps only its own ends, so that a child's end closes when it ends.
        Pipe firstHeld, firstGo;
        ASSERT_TRUE (firstHeld.isOpen() && firstGo.isOpen());

        const auto firstChild = ::fork();
        ASSERT_GE (firstChild, 0);

        if (firstChild == 0)
        {
            firstHeld.keepOnly (Pipe::writing);
            firstGo.keepOnly (Pipe::reading);
            const InjectedFileFailures renames (InjectedFileFailures::renamesOntoExistingNames);
            auto movedIn = false;
            InjectedFileFailures::observeCalls ([&] (Call call, const char* from, const char* to)
            {
                if (movedIn && (call == Call::listing || call == Call::removal || call == Call::rename))
                {
                    movedIn = false;

                    if (! firstHeld.send() || ! firstGo.receive())
                        ::_exit (3);
                }

                if (movesItsFileIn (call, from, to))
                    movedIn = true;

                return 0;
            });

            ::_exit (first->presetManager.savePreset (preset) ? 0 : 1);
        }

        firstHeld.keepOnly (Pipe::reading);
        firstGo.keepOnly (Pipe::writing);
        ASSERT_TRUE (firstHeld.receive()) << "the first moved its file in";

        Pipe secondWaits;
        ASSERT_TRUE (secondWaits.isOpen());
        const auto secondChild = ::fork();
        ASSERT_GE (secondChild, 0);

        if (secondChild == 0)
        {
            firstHeld.keepOnly (Pipe::neither);
            firstGo.keepOnly (Pipe::neither);
            secondWaits.keepOnly (Pipe::writing);
            const InjectedFileFailures renames (InjectedFileFailures::renamesOntoExistingNames);
            int locks = 0;
            InjectedFileFailures::observeCalls ([&] (Call call, const char* from, const char* to)
            {
                // A second try at the lock: the first found it taken.
                if (call == Call::lock && ++locks == 2 && ! secondWaits.send())
                    ::_exit (3);

                if (c.secondIsKilledMovingIn && movesItsFileIn (call, from, to))
                    ::raise (SIGKILL);

                return 0;
            });

            ::_exit (second->presetManager.savePreset (preset) ? 0 : 1);
        }

        // The second either waits for the first, or goes ahead and ends; then the first goes on.
        secondWaits.keepOnly (Pipe::reading);
        const auto secondWaited = secondWaits.receive();
        EXPECT_TRUE (firstGo.send());

        int firstStatus = 0, secondStatus = 0;
        ASSERT_EQ (::waitpid (firstChild, &firstStatus, 0), firstChild);
        ASSERT_EQ (::waitpid (secondChild, &secondStatus, 0), secondChild);

        EXPECT_TRUE (secondWaited) << "the second waited for the first";
        EXPECT_TRUE (WIFEXITED (firstStatus) && WEXITSTATUS (firstStatus) == 0) << "the first saved";

        if (c.secondIsKilledMovingIn)
        {
            EXPECT_TRUE (WIFSIGNALED (secondStatus)) << "the second was killed";
        }
        else
        {
            EXPECT_TRUE (WIFEXITED (secondStatus) && WEXITSTATUS (secondStatus) == 0) << "the second saved";
        }

        EXPECT_LE (copiesBeside (preset), 1);

        OrvalleAudioProcessor reader;
        EXPECT_TRUE (reader.presetManager.loadPresetFromFile (preset));
        EXPECT_EQ (rawValue (reader, "decay"), c.expectedDecay);
    }
}
