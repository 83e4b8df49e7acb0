#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// Shared set-up of the fuzz targets: every run gets its own temporary HOME (so no target ever
// reads or writes the real user's presets folder), removed again when the run ends, and JUCE's
// message manager, which the parameter tree's timer needs.
namespace FuzzSupport
{
    inline juce::File& temporaryHome()
    {
        static juce::File home;
        return home;
    }

    inline void removeTemporaryHome()
    {
        temporaryHome().deleteRecursively();
    }

    inline void initialise()
    {
        const char* base = std::getenv ("TMPDIR");
        juce::String pattern = juce::String (base != nullptr ? base : "/tmp") + "/orvalle-fuzz.XXXXXX";
        juce::HeapBlock<char> path (pattern.getNumBytesAsUTF8() + 1);
        std::strcpy (path.get(), pattern.toRawUTF8());

        if (::mkdtemp (path.get()) == nullptr)
        {
            std::perror ("mkdtemp");
            std::abort();
        }

        temporaryHome() = juce::File (juce::String (path.get()));
        const auto config = temporaryHome().getChildFile (".config");
        config.createDirectory();

        ::setenv ("HOME", temporaryHome().getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
        std::atexit (removeTemporaryHome);

        juce::MessageManager::getInstance();
    }

    // Stops the run with a crash report when a property of the code under test does not hold.
    inline void check (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "Property violated: %s\n", what);
            std::abort();
        }
    }

    inline void writeFile (const juce::File& file, const uint8_t* data, size_t size)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        check (out.openedOk() && out.write (data, size), "the fuzz input can be written to its file");
    }
}
