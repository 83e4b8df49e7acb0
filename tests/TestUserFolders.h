#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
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

    // The hidden files in a folder that a write may have left behind: every one but the empty
    // lock files that writers of shared files keep beside them.
    inline juce::Array<juce::File> hiddenFilesLeftIn (const juce::File& folder)
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, ".*");
        files.removeIf ([] (const juce::File& file) { return file.getFileName().endsWith (".lock") && file.getSize() == 0; });
        return files;
    }

    inline bool runningAsRoot()   { return ::geteuid() == 0; }

    // A named pipe at the path: opening it for reading waits until something opens it for writing.
    inline bool makeNamedPipe (const juce::File& file)
    {
        return ::mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0;
    }

    inline bool isNamedPipe (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
    }

    // A symbolic link at `link` holding `target` as written (relative to the link's folder unless
    // it starts with a separator).
    inline bool makeLink (const juce::File& link, const juce::String& target)
    {
        return ::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
    }

    inline juce::String linkText (const juce::File& link)
    {
        char buffer[4096] {};
        const auto length = ::readlink (link.getFullPathName().toRawUTF8(), buffer, sizeof (buffer) - 1);
        return length < 0 ? juce::String() : juce::String::fromUTF8 (buffer, (int) length);
    }

    // What lies at a path: its kind, a link's text and a regular file's bytes (a named pipe is
    // not opened). Equal snapshots taken before and after an operation show that it left the
    // path as it was.
    struct PathSnapshot
    {
        explicit PathSnapshot (const juce::File& file)
        {
            struct stat info {};
            const auto path = file.getFullPathName().toStdString();

            if (::lstat (path.c_str(), &info) != 0)
                return;

            kind = info.st_mode & S_IFMT;
            link = linkText (file);

            juce::MemoryBlock contents;

            if (S_ISREG (info.st_mode) && file.loadFileAsData (contents) && ! contents.isEmpty())
                bytes.assign (static_cast<const char*> (contents.getData()), contents.getSize());
        }

        bool operator== (const PathSnapshot& other) const
        {
            return kind == other.kind && link == other.link && bytes == other.bytes;
        }

        unsigned kind = 0;   // 0 when nothing is there
        juce::String link;
        std::string bytes;
    };

    // Takes every permission off a file while it lives, when asked to. Root still reads the file.
    struct ScopedNoAccess
    {
        ScopedNoAccess (const juce::File& fileToLock, bool active)
            : path (active ? fileToLock.getFullPathName().toStdString() : std::string())
        {
            if (! path.empty())
                ::chmod (path.c_str(), 0);
        }

        ~ScopedNoAccess()
        {
            if (! path.empty())
                ::chmod (path.c_str(), 0644);
        }

        const std::string path;
    };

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
