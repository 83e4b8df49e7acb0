#pragma once

#include "processor/OrvalleAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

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

    inline juce::MemoryBlock savedState (OrvalleAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // What a restore is for: every parameter's value and the state's properties (the preset
    // name and flag, and whatever else the block carried). The tree itself may keep a value it
    // was given outside a parameter's range until the parameter next changes.
    inline std::pair<std::vector<float>, juce::NamedValueSet> restoredState (OrvalleAudioProcessor& processor)
    {
        std::vector<float> values;

        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());

        juce::NamedValueSet properties;
        const auto tree = processor.parameters.copyState();

        for (int i = 0; i < tree.getNumProperties(); ++i)
            properties.set (tree.getPropertyName (i), tree.getProperty (tree.getPropertyName (i)));

        return { values, properties };
    }

    // Whatever state the processor took, the block it saves now is accepted again, and a new
    // instance restored from it (the project reopened) has the same parameters and properties.
    inline void checkSavedStateRestores (OrvalleAudioProcessor& processor)
    {
        const auto saved = savedState (processor);
        check (OrvalleAudioProcessor::parseStateBlock (saved.getData(), (int) saved.getSize(), "Parameters") != nullptr,
               "the saved block is valid");

        OrvalleAudioProcessor reopened;
        reopened.setStateInformation (saved.getData(), (int) saved.getSize());
        check (restoredState (reopened) == restoredState (processor),
               "the saved block restores the same parameters and properties");
    }

    inline void writeFile (const juce::File& file, const uint8_t* data, size_t size)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        check (out.openedOk() && out.write (data, size), "the fuzz input can be written to its file");
    }
}
