#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

// Helpers for tests that read and write the plug-in's user files. Every test process runs with a
// temporary HOME (tests/run-isolated.sh); these helpers refuse to touch anything otherwise.
namespace TestUserFolders
{
    inline bool homeIsIsolated()
    {
        const auto* home = std::getenv ("HOME");
        return home != nullptr && juce::String (home).contains ("/orvalle-test.");
    }

    inline juce::File presetsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("Tarnwick").getChildFile ("Presets").getChildFile ("Orvalle");
    }

    // Removes every file the plug-in keeps under the user's application-data folder.
    inline void removeUserFiles()
    {
        if (! homeIsIsolated())
        {
            std::fprintf (stderr, "These tests must run through tests/run-isolated.sh\n");
            std::abort();
        }

        presetsFolder().getParentDirectory().getParentDirectory().deleteRecursively();
    }

    inline bool runningAsRoot()   { return ::geteuid() == 0; }

    // Every file below the temporary HOME with its contents, to show that an operation left the
    // file system exactly as it was.
    inline std::map<juce::String, juce::String> snapshotHome()
    {
        std::map<juce::String, juce::String> snapshot;
        const juce::File home (juce::String (std::getenv ("HOME")));

        for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*",
                                                                juce::File::findFilesAndDirectories))
        {
            const auto file = entry.getFile();
            snapshot[file.getFullPathName()] = file.isDirectory() ? juce::String ("<folder>")
                                                                  : file.loadFileAsString();
        }

        return snapshot;
    }

    // Makes every write that would take a file of this process past the given size fail, as a
    // full disk would (root ignores permissions, so a read-only folder cannot be used there).
    struct ScopedFileSizeLimit
    {
        explicit ScopedFileSizeLimit (rlim_t maximumBytes)
        {
            ::getrlimit (RLIMIT_FSIZE, &previous);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);

            auto limited = previous;
            limited.rlim_cur = maximumBytes;
            ::setrlimit (RLIMIT_FSIZE, &limited);
        }

        ~ScopedFileSizeLimit()
        {
            ::setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };
}
