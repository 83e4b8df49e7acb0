// End-to-end tests: the built VST3 bundle driven by the host harness (orvalle-host) in child
// processes, the way a host loads it: JUCE's VST3 hosting on one side, the plug-in's VST3
// wrapper on the other.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "processor/OrvalleAudioProcessor.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    const juce::String bundlePath { ORVALLE_VST3_BUNDLE };

    struct HarnessRun
    {
        int exitCode = -1;
        juce::String output;   // stdout
        juce::String errors;   // stderr

        juce::String describe() const   { return "exit " + juce::String (exitCode) + "\nstdout:\n" + output.substring (0, 4000)
                                                 + "\nstderr:\n" + errors.substring (0, 4000); }
    };

    // Runs a program with stdout and stderr kept apart (the parameter table is parsed from
    // stdout; JUCE and the sanitizers write to stderr), in this process's environment with the
    // variables given replaced, and in another working folder when one is given.
    HarnessRun runProgram (const juce::String& program, const juce::StringArray& arguments,
                           const std::map<std::string, std::string>& variables = {},
                           const juce::File& workingFolder = {})
    {
        const juce::TemporaryFile stdoutFile (".txt"), stderrFile (".txt");

        std::vector<std::string> argumentStrings { program.toStdString() };
        for (const auto& argument : arguments)
            argumentStrings.push_back (argument.toStdString());

        std::vector<char*> argv;
        for (auto& argument : argumentStrings)
            argv.push_back (argument.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, stdoutFile.getFile().getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen (&actions, 2, stderrFile.getFile().getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0600);

        if (workingFolder != juce::File())
            posix_spawn_file_actions_addchdir_np (&actions, workingFolder.getFullPathName().toRawUTF8());

        std::vector<std::string> environmentStrings;
        for (auto** variable = environ; *variable != nullptr; ++variable)
        {
            const std::string entry (*variable);

            if (variables.count (entry.substr (0, entry.find ('='))) == 0)
                environmentStrings.push_back (entry);
        }
        for (const auto& [name, value] : variables)
            environmentStrings.push_back (name + "=" + value);

        std::vector<char*> environment;
        for (auto& variable : environmentStrings)
            environment.push_back (variable.data());
        environment.push_back (nullptr);

        HarnessRun run;
        pid_t pid = 0;

        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environment.data()) == 0)
        {
            int status = 0;

            if (waitpid (pid, &status, 0) == pid && WIFEXITED (status))
                run.exitCode = WEXITSTATUS (status);
        }

        posix_spawn_file_actions_destroy (&actions);

        run.output = stdoutFile.getFile().loadFileAsString();
        run.errors = stderrFile.getFile().loadFileAsString();
        return run;
    }

    // Runs the harness, in this process's environment or with HOME replaced.
    HarnessRun runHarness (const juce::StringArray& arguments, const juce::File& home = {})
    {
        std::map<std::string, std::string> variables;

        if (home != juce::File())
            variables["HOME"] = home.getFullPathName().toStdString();

        return runProgram (ORVALLE_HOST_BINARY, arguments, variables);
    }

    // JUCE 7.0.5's VST3 wrapper on Linux gives the message thread back to a thread of its own when
    // the editor closes. The image cache's purge timer, which runs for some seconds after the last
    // window has let its pictures go, is then deleted at unload on the host's thread: a debug-only
    // assertion that the timer was not stopped on the message thread (it stops itself right after).
    const juce::String imageCacheTimerAtUnload { "JUCE Assertion failure in juce_Timer.cpp:325" };

    // A run that must succeed, without any failed assertion inside the harness or the plug-in
    // (with an editor opened, apart from the image cache's timer at unload).
    HarnessRun runHarnessExpectingSuccess (const juce::StringArray& arguments)
    {
        auto run = runHarness (arguments);
        EXPECT_EQ (run.exitCode, 0) << arguments.joinIntoString (" ") << "\n" << run.describe();

        auto errors = run.errors;

        if (arguments.contains ("screenshot") || arguments.contains ("editor-timing"))
            errors = errors.replace (imageCacheTimerAtUnload, {});

        EXPECT_FALSE (errors.contains ("JUCE Assertion failure")) << run.describe();
        return run;
    }

    struct ParameterRow
    {
        int index = 0;
        juce::String name, defaultValue, value, text, label;
    };

    std::vector<ParameterRow> parseParameterTable (const juce::String& output)
    {
        std::vector<ParameterRow> rows;

        for (const auto& line : juce::StringArray::fromLines (output))
        {
            auto cells = juce::StringArray::fromTokens (line, "\t", {});

            if (cells.size() == 6 && cells[0].containsOnly ("0123456789") && cells[0].isNotEmpty())
                rows.push_back ({ cells[0].getIntValue(), cells[1], cells[2], cells[3], cells[4], cells[5] });
        }

        return rows;
    }

    const ParameterRow* findRow (const std::vector<ParameterRow>& rows, const juce::String& name)
    {
        for (const auto& row : rows)
            if (row.name == name)
                return &row;

        return nullptr;
    }

    // A WAV file as the harness writes it, read without JUCE's readers so the test does not
    // trust the code that wrote it.
    struct WavFile
    {
        int formatTag = 0;      // 3: IEEE float
        int channels = 0;
        int bitsPerSample = 0;
        double sampleRate = 0.0;
        std::vector<float> samples;   // interleaved; only for 32-bit float files

        int getNumFrames() const   { return channels > 0 ? (int) samples.size() / channels : 0; }
    };

    bool readWavFile (const juce::File& file, WavFile& wav)
    {
        juce::MemoryBlock data;

        if (! file.loadFileAsData (data) || data.getSize() < 12)
            return false;

        const auto* bytes = static_cast<const char*> (data.getData());
        const auto size = data.getSize();
        const auto readU16 = [bytes] (size_t at) { return (int) juce::ByteOrder::littleEndianShort (bytes + at); };
        const auto readU32 = [bytes] (size_t at) { return (juce::uint32) juce::ByteOrder::littleEndianInt (bytes + at); };

        if (std::string (bytes, 4) != "RIFF" || std::string (bytes + 8, 4) != "WAVE")
            return false;

        bool hasFormat = false, hasData = false;

        for (size_t chunk = 12; chunk + 8 <= size;)
        {
            const std::string id (bytes + chunk, 4);
            const size_t length = readU32 (chunk + 4);
            const size_t body = chunk + 8;

            if (body + length > size)
                return false;

            if (id == "fmt " && length >= 16)
            {
                wav.formatTag = readU16 (body);
                wav.channels = readU16 (body + 2);
                wav.sampleRate = readU32 (body + 4);
                wav.bitsPerSample = readU16 (body + 14);

                if (wav.formatTag == 0xfffe && length >= 26)   // extensible: the sub-format's tag
                    wav.formatTag = readU16 (body + 24);

                hasFormat = true;
            }
            else if (id == "data" && hasFormat && wav.formatTag == 3 && wav.bitsPerSample == 32)
            {
                wav.samples.resize (length / 4);

                for (size_t i = 0; i < wav.samples.size(); ++i)
                {
                    const auto word = readU32 (body + 4 * i);
                    std::memcpy (&wav.samples[i], &word, 4);
                }

                hasData = true;
            }

            chunk = body + length + (length & 1);
        }

        return hasFormat && hasData;
    }

    // A fresh folder in the temporary folder, removed with all it holds when the test ends.
    struct ScratchFolder
    {
        ScratchFolder()    { folder.createDirectory(); }
        ~ScratchFolder()   { folder.deleteRecursively(); }

        const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getNonexistentChildFile ("orvalle-host-test", {}, false) };
    };

    // True when the harness printed the message as one line of its own on stderr.
    bool printedLine (const HarnessRun& run, const juce::String& message)
    {
        return juce::StringArray::fromLines (run.errors).contains ("orvalle-host: " + message);
    }

    const juce::StringArray orvalleParameterNames {
        "Bypass", "Color", "Mode", "Freeze", "Tempo Sync", "Sync Rate", "Decay", "Size", "Mix", "Glaze",
        "Pre-Delay", "Mode Knob", "Width", "Mod Rate", "Mod Depth", "Mod Amount", "Mod Pan", "Damp HF Freq",
        "Damp HF Shelf", "Damp LF Freq", "Damp LF Mult", "Early Diffusion", "Late Diffusion", "Wet Lock",
        "Grain Density", "Grain Scatter", "Grain Pitch", "Grain Blend", "Damping", "Pitch", "Input Gain",
        "Output Gain", "HP Filter", "LP Filter", "EQ 100Hz", "EQ 250Hz", "EQ 630Hz", "EQ 1.6kHz",
        "EQ 4kHz", "EQ 8kHz", "EQ 16kHz"
    };
}

//==============================================================================
TEST (HostHarness, ListsTheFortyOneParametersAndWithAllTheWrapperOnes)
{
    // By default only the plug-in's own parameters.
    const auto own = parseParameterTable (runHarnessExpectingSuccess ({ "list", "--plugin", bundlePath }).output);
    ASSERT_EQ (own.size(), 41u);

    const auto run = runHarnessExpectingSuccess ({ "list", "--all", "--plugin", bundlePath });
    const auto rows = parseParameterTable (run.output);
    ASSERT_GT (rows.size(), 41u) << run.describe();

    for (int i = 0; i < 41; ++i)
    {
        EXPECT_EQ (own[(size_t) i].index, i);
        EXPECT_EQ (own[(size_t) i].name, orvalleParameterNames[i]) << "at index " << i;
        EXPECT_EQ (rows[(size_t) i].name, orvalleParameterNames[i]) << "at index " << i;
    }

    // Behind the plug-in's own, with --all: the bypass the VST3 wrapper adds (the processor names
    // none) and the wrapper's MIDI controller parameters, 130 numbers on each of 16 channels,
    // which carry CC messages to the plug-in. Each keeps its index.
    int wrapperBypasses = 0, midiControllers = 0;

    for (size_t i = 41; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].index, (int) i);

        if (rows[i].name == "Bypass")
            ++wrapperBypasses;
        else if (rows[i].name.startsWith ("MIDI CC "))
            ++midiControllers;
        else
            ADD_FAILURE() << "unexpected parameter " << rows[i].name;
    }

    EXPECT_EQ (wrapperBypasses, 1);
    EXPECT_EQ (midiControllers, 16 * 130);
    EXPECT_NE (findRow (rows, "MIDI CC 0|1"), nullptr);

    // A fresh instance sits at its defaults, and their texts come through the wrapper.
    for (const auto& row : rows)
        EXPECT_EQ (row.value, row.defaultValue) << row.name;

    const std::vector<std::pair<int, const char*>> defaultTexts {
        { 2, "Space" }, { 5, "1/2" }, { 6, "56" }, { 11, "79.2" }, { 30, "0.0" }, { 33, "7410" }
    };

    for (const auto& [index, text] : defaultTexts)
        EXPECT_EQ (rows[(size_t) index].text, text) << rows[(size_t) index].name;

    EXPECT_EQ (rows[8].label, "%");
    EXPECT_EQ (rows[30].label, "dB");
}

TEST (HostHarness, StateSavedByOneInstanceRestoresInAnother)
{
    const juce::TemporaryFile stateFile (".state");
    const auto statePath = stateFile.getFile().getFullPathName();

    runHarnessExpectingSuccess ({ "set", "--plugin", bundlePath,
                                  "--set-text", "Mode=Grain",
                                  "--set-text", "Decay=80",
                                  "--set", "8=0.5",                    // Mix, by index
                                  "--set-text", "input gain=-6",       // by name in any case
                                  "--set-text", "Sync Rate=1 Bar",
                                  "--set", "Freeze=1",
                                  "--save-state", statePath });
    ASSERT_GT (stateFile.getFile().getSize(), 0);

    const auto run = runHarnessExpectingSuccess ({ "list", "--plugin", bundlePath, "--load-state", statePath });
    const auto rows = parseParameterTable (run.output);
    ASSERT_EQ (rows.size(), 41u) << run.describe();

    const std::vector<std::pair<const char*, const char*>> expected {
        { "Mode", "Grain" }, { "Decay", "80" }, { "Mix", "50" }, { "Input Gain", "-6.0" },
        { "Sync Rate", "1 Bar" }, { "Freeze", "On" },
        { "Size", "0" }, { "Glaze", "50" }, { "LP Filter", "7410" }   // untouched: still at their defaults
    };

    for (const auto& [name, text] : expected)
    {
        const auto* row = findRow (rows, name);
        ASSERT_NE (row, nullptr) << name;
        EXPECT_EQ (row->text, text) << name;
    }
}

TEST (HostHarness, RendersGeneratedSignalsWithTheTail)
{
    // By default the tail is what the plug-in reports for its settings, at most 60 s; an endless
    // one (freeze on) renders 60 s too. The summary says when the cap cut the tail.
    const auto reportedAtDefaults = []
    {
        OrvalleAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (44100.0, 512);
        processor.prepareToPlay (44100.0, 512);
        return processor.getTailLengthSeconds();
    }();

    struct Case
    {
        const char* signal;
        double sampleRate;
        int blockSize;
        int channels;
        double lengthSeconds;
        const char* tail;          // nullptr: the tail the plug-in reports, at most 60 s
        double tailSeconds;
        const char* setting;       // nullptr: the defaults
        const char* capNote;       // what the summary says when the cap applied, or nullptr
    };

    const Case cases[] {
        { "impulse", 44100.0,  512, 2, 0.25, nullptr, reportedAtDefaults, nullptr, nullptr },
        { "impulse",  8000.0,  512, 1, 0.01, nullptr, 60.0, "Decay=99",  "; tail cut to 60 s, the plug-in reports 135." },
        { "impulse",  8000.0,  512, 1, 0.01, nullptr, 60.0, "Freeze=On", "; tail cut to 60 s, the plug-in reports an endless one" },
        { "noise",   48000.0,   64, 1, 0.25, "0.5",   0.5,  nullptr, nullptr },
        { "sine",    96000.0, 1000, 2, 0.1,  "0",     0.0,  nullptr, nullptr },   // a block size that does not divide the length
        { "noise",   22050.0,    1, 2, 0.02, "0.02",  0.02, "Freeze=On", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.signal) + " at " + juce::String (c.sampleRate) + " Hz, blocks of "
                      + juce::String (c.blockSize) + (c.setting != nullptr ? juce::String (", ") + c.setting : juce::String()));
        const juce::TemporaryFile output (".wav");

        juce::StringArray arguments { "render", "--plugin", bundlePath, "--signal", c.signal,
                                      "--length", juce::String (c.lengthSeconds),
                                      "--channels", juce::String (c.channels),
                                      "--sample-rate", juce::String (c.sampleRate),
                                      "--block-size", juce::String (c.blockSize),
                                      "--output", output.getFile().getFullPathName() };
        if (c.tail != nullptr)
            arguments.addArray ({ "--tail", c.tail });

        if (c.setting != nullptr)
            arguments.addArray ({ "--set-text", c.setting });

        const auto run = runHarnessExpectingSuccess (arguments);

        WavFile wav;
        ASSERT_TRUE (readWavFile (output.getFile(), wav)) << run.describe();
        EXPECT_EQ (wav.formatTag, 3);
        EXPECT_EQ (wav.channels, c.channels);
        EXPECT_TRUE (run.output.contains (c.channels == 1 ? ": 1 channel, " : ": 2 channels, ")) << run.describe();
        EXPECT_EQ (wav.sampleRate, c.sampleRate);
        EXPECT_EQ (wav.getNumFrames(), (int) std::llround (c.lengthSeconds * c.sampleRate)
                                         + (int) std::llround (c.tailSeconds * c.sampleRate));
        EXPECT_EQ (run.output.contains ("tail cut to"), c.capNote != nullptr) << run.describe();

        if (c.capNote != nullptr)
        {
            EXPECT_TRUE (run.output.contains (c.capNote)) << run.describe();
        }

        bool allFinite = true, anySound = false;

        for (auto sample : wav.samples)
        {
            allFinite = allFinite && std::isfinite (sample);
            anySound = anySound || sample != 0.0f;
        }

        EXPECT_TRUE (allFinite);
        EXPECT_TRUE (anySound);
    }
}

TEST (HostHarness, RendersAnAudioFileKeepingItsRateAndChannels)
{
    const juce::TemporaryFile input (".wav"), output (".wav");

    runHarnessExpectingSuccess ({ "render", "--plugin", bundlePath, "--signal", "sine", "--channels", "1",
                                  "--length", "0.2", "--sample-rate", "32000", "--tail", "0",
                                  "--output", input.getFile().getFullPathName() });

    const auto run = runHarnessExpectingSuccess ({ "render", "--plugin", bundlePath,
                                                   "--input", input.getFile().getFullPathName(),
                                                   "--tail", "0.25", "--block-size", "256",
                                                   "--output", output.getFile().getFullPathName() });
    WavFile wav;
    ASSERT_TRUE (readWavFile (output.getFile(), wav)) << run.describe();
    EXPECT_EQ (wav.channels, 1);
    EXPECT_EQ (wav.sampleRate, 32000.0);
    EXPECT_EQ (wav.getNumFrames(), 6400 + 8000);

    for (auto sample : wav.samples)
        ASSERT_TRUE (std::isfinite (sample));
}

TEST (HostHarness, ExitStatusSeparatesSuccessFromFailure)
{
    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        const char* message;   // expected on stderr
    };

    const Case cases[] {
        // juce::File keeps "..", which the VST3 format then fails to recognise: the harness
        // takes it out first.
        { { "list", "--plugin", bundlePath + "/Contents/.." },                               0, "" },
        { { "list", "--plugin", "/nonexistent/Orvalle.vst3" },                                1, "no .vst3 bundle folder" },
        { { "list", "--plugin", bundlePath + "/Contents/x86_64-linux/Orvalle.so" },           1, "must be the .vst3 bundle folder" },
        // A parameter the plug-in does not have is a wrong command line, by name or by index.
        { { "list", "--plugin", bundlePath, "--set", "Nonsense=0.5" },                        2, "no parameter named" },
        { { "set", "--plugin", bundlePath, "--set-text", "Bogus=1" },                         2, "no parameter named \"Bogus\"" },
        { { "list", "--plugin", bundlePath, "--set", "99999=0.5" },                           2, "no parameter with index" },
        { { "set", "--plugin", bundlePath, "--set", "2122=0.5" },                             2, "no parameter with index 2122 (the plug-in has 2122)" },
        { { "list", "--plugin", bundlePath, "--load-state", "/nonexistent/state" },           1, "cannot read a state" },
        { { "render", "--plugin", bundlePath, "--input", "/nonexistent.wav", "--output", "/nonexistent/out.wav" },
                                                                                              1, "cannot read audio" },
        { { "list", "--plugin", bundlePath, "--set-text", "Mode=Bogus" },                     2, "--set-text Mode takes Space, Plate or Grain, not \"Bogus\"" },
        { { "list", "--plugin", bundlePath, "--set-text", "Input Gain=loud" },                2, "--set-text Input Gain takes a number from" },
        { { "list", "--plugin", bundlePath, "--set-text", "Input Gain=-6 dB" },               0, "" },
        { { "list", "--plugin", bundlePath, "--set", "Decay=1.5" },                           2, "from 0 to 1" },
        { { "render", "--plugin", bundlePath, "--signal", "noise" },                          2, "needs --output" },
        { { "render", "--plugin", bundlePath, "--signal", "noise", "--input", "x.wav", "--output", "y.wav" },
                                                                                              2, "either --input or --signal" },
        // One message for every --bits that is not one of the three formats.
        { { "render", "--signal", "noise", "--output", "y.wav", "--bits", "8" },             2, "--bits takes 16, 24 or 32, not \"8\"" },
        { { "render", "--signal", "noise", "--output", "y.wav", "--bits", "20" },            2, "--bits takes 16, 24 or 32, not \"20\"" },
        { { "render", "--signal", "noise", "--output", "y.wav", "--bits", "24.5" },          2, "--bits takes 16, 24 or 32, not \"24.5\"" },
        { { "render", "--signal", "noise", "--output", "y.wav", "--bits", "float" },         2, "--bits takes 16, 24 or 32, not \"float\"" },
        { { "list", "--block-size", "64" },                                                   2, "not an option of list" },
        { { "set", "--all", "--set", "Mix=0.5" },                                             2, "not an option of set" },
        { { "list", "--in-this-process" },                                                    2, "not an option of list" },
        { { "editor-timing", "--settings-folder", "settings" },                              2, "only applies to editor-timing with --in-this-process" },
        { { "editor-timing", "--plugin", bundlePath, "--set-text", "Mode=Bogus" },            1, "--set-text Mode takes Space, Plate or Grain, not \"Bogus\"" },
        { { "frobnicate" },                                                                   2, "unknown command" },
    };

    for (const auto& c : cases)
    {
        const auto run = runHarness (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.arguments.joinIntoString (" ") << "\n" << run.describe();
        EXPECT_TRUE (run.errors.contains (c.message)) << c.arguments.joinIntoString (" ") << "\n" << run.describe();
        EXPECT_FALSE (run.errors.contains ("JUCE Assertion failure")) << run.describe();

        // Every wrong command line points to the usage.
        if (c.exitCode == 2)
        {
            EXPECT_TRUE (juce::StringArray::fromLines (run.errors).contains ("Run orvalle-host --help for the usage."))
                << c.arguments.joinIntoString (" ") << "\n" << run.describe();
        }
    }
}

// Asked for, the usage goes to stdout with success; a run without any argument is a wrong command
// line, which prints the usage on stderr.
TEST (HostHarness, UsageIsASuccessOnlyWhenAskedFor)
{
    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        bool onStdout;
    };

    const Case cases[] {
        { { "--help" }, 0, true },
        { { "-h" },     0, true },
        { { "help" },   0, true },
        { {},           2, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = runHarness (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.describe();
        EXPECT_TRUE (juce::StringArray::fromLines (c.onStdout ? run.output : run.errors).contains ("usage: orvalle-host COMMAND [OPTIONS]"))
            << run.describe();
        EXPECT_FALSE ((c.onStdout ? run.errors : run.output).contains ("usage:")) << run.describe();
    }
}

// An audio input that cannot be rendered is refused with the reason, and render writes nothing:
// neither its output nor over its input.
TEST (HostHarness, RenderRefusesInputsItCannotUseAndNeverWritesOverItsInput)
{
    const ScratchFolder scratch;
    const auto& folder = scratch.folder;
    const auto input = folder.getChildFile ("input.wav");

    runHarnessExpectingSuccess ({ "render", "--plugin", bundlePath, "--signal", "noise", "--length", "0.05",
                                  "--tail", "0", "--output", input.getFullPathName() });
    juce::MemoryBlock inputBytes;
    ASSERT_TRUE (input.loadFileAsData (inputBytes) && inputBytes.getSize() > 44);

    ASSERT_TRUE (folder.getChildFile ("text.wav").replaceWithText ("these are words, not audio\n"));
    ASSERT_TRUE (folder.getChildFile ("empty.wav").create());
    ASSERT_TRUE (folder.getChildFile ("folder.wav").createDirectory());

    // A WAV header (16-bit stereo PCM at 48 kHz) with a data chunk of no frames.
    {
        juce::MemoryOutputStream wav;
        wav.write ("RIFF", 4);   wav.writeInt (36);   wav.write ("WAVE", 4);
        wav.write ("fmt ", 4);   wav.writeInt (16);   wav.writeShort (1);   wav.writeShort (2);
        wav.writeInt (48000);    wav.writeInt (48000 * 4);   wav.writeShort (4);   wav.writeShort (16);
        wav.write ("data", 4);   wav.writeInt (0);
        ASSERT_TRUE (folder.getChildFile ("no-frames.wav").replaceWithData (wav.getData(), wav.getDataSize()));
    }

    // The input under other names: a link to it, a path through a linked folder, a hard link.
    ASSERT_TRUE (input.createSymbolicLink (folder.getChildFile ("link.wav"), false));
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("linked-folder"), false));
    ASSERT_EQ (::link (input.getFullPathName().toRawUTF8(), folder.getChildFile ("hard-link.wav").getFullPathName().toRawUTF8()), 0);

    const auto path = [&folder] (const char* name) { return folder.getChildFile (name).getFullPathName(); };
    const auto sameFile = [&] (const char* name)
    {
        return "--output names the input file (" + path (name) + (path (name) != input.getFullPathName() ? " is " + input.getFullPathName() : juce::String())
             + "); render does not write over its input";
    };

    struct Case
    {
        const char* input;
        const char* output;   // nullptr: a file of its own, which must stay unwritten
        int exitCode;
        juce::String message;
    };

    const Case cases[] {
        { "missing.wav",   nullptr,                          1, "cannot read audio from " + path ("missing.wav") + ": no such file" },
        { "text.wav",      nullptr,                          1, "cannot read audio from " + path ("text.wav") + ": it is not audio this tool reads (a WAV or AIFF file)" },
        { "empty.wav",     nullptr,                          1, "cannot read audio from " + path ("empty.wav") + ": the file is empty" },
        { "folder.wav",    nullptr,                          1, "cannot read audio from " + path ("folder.wav") + ": it is a folder" },
        { "no-frames.wav", nullptr,                          1, "cannot read audio from " + path ("no-frames.wav") + ": it holds no audio frames" },
        { "input.wav",     "input.wav",                      2, sameFile ("input.wav") },
        { "input.wav",     "link.wav",                       2, sameFile ("link.wav") },
        { "input.wav",     "linked-folder/input.wav",        2, sameFile ("linked-folder/input.wav") },
        { "input.wav",     "hard-link.wav",                  2, sameFile ("hard-link.wav") },
        { "link.wav",      "input.wav",                      2, "--output names the input file (" + input.getFullPathName() + " is " + path ("link.wav")
                                                                + "); render does not write over its input" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " to " + (c.output != nullptr ? c.output : "a new file"));
        const auto output = folder.getChildFile (c.output != nullptr ? c.output : "output.wav");

        const auto run = runHarness ({ "render", "--plugin", bundlePath, "--input", path (c.input),
                                       "--output", output.getFullPathName() });

        EXPECT_EQ (run.exitCode, c.exitCode) << run.describe();
        EXPECT_TRUE (printedLine (run, c.message)) << c.message << "\n" << run.describe();

        if (c.output == nullptr)
        {
            EXPECT_FALSE (output.exists());
        }

        juce::MemoryBlock after;
        ASSERT_TRUE (input.loadFileAsData (after));
        EXPECT_TRUE (after == inputBytes) << "the input changed";
    }
}

// A file that holds no state the plug-in takes is refused wherever a state is loaded, before
// anything is written; a saved state, also one at the defaults, loads.
TEST (HostHarness, LoadStateRefusesFilesThatHoldNoStateThePluginTakes)
{
    const ScratchFolder scratch;
    const auto& folder = scratch.folder;
    const auto file = [&folder] (const char* name) { return folder.getChildFile (name); };

    runHarnessExpectingSuccess ({ "list", "--plugin", bundlePath, "--save-state", file ("defaults.state").getFullPathName() });
    runHarnessExpectingSuccess ({ "set", "--plugin", bundlePath, "--set-text", "Mode=Grain", "--set-text", "Decay=80",
                                  "--save-state", file ("grain.state").getFullPathName() });

    juce::MemoryBlock saved;
    ASSERT_TRUE (file ("grain.state").loadFileAsData (saved));

    // The plug-in's own block inside the host's wrapping.
    const auto head = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (head, nullptr);
    ASSERT_NE (head->getChildByName ("IComponent"), nullptr);
    juce::MemoryBlock pluginBlock;
    ASSERT_TRUE (pluginBlock.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText()));

    const auto writeWrapped = [] (const juce::File& destination, const juce::MemoryBlock& block)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (block.toBase64Encoding());
        juce::MemoryBlock wrapped;
        juce::AudioProcessor::copyXmlToBinary (state, wrapped);
        return destination.replaceWithData (wrapped.getData(), wrapped.getSize());
    };

    ASSERT_TRUE (file ("notes.state").replaceWithText ("Mode=Grain\nDecay=80\n"));
    ASSERT_TRUE (file ("empty.state").create());
    ASSERT_TRUE (file ("folder.state").createDirectory());
    ASSERT_TRUE (file ("cut.state").replaceWithData (saved.getData(), saved.getSize() / 2));
    ASSERT_TRUE (writeWrapped (file ("other.state"), juce::MemoryBlock ("the state of some other plug-in", 31)));
    ASSERT_TRUE (writeWrapped (file ("inner-cut.state"), juce::MemoryBlock (pluginBlock.getData(), pluginBlock.getSize() / 2)));

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (saved.getData()) + 4);
    const juce::String notTaken ("the plug-in does not take it (the state of another plug-in, or a damaged one)");

    struct Case
    {
        const char* name;
        juce::String reason;   // empty: the state loads
    };

    const Case cases[] {
        { "missing.state",   "no such file" },
        { "folder.state",    "it is a folder" },
        { "empty.state",     "the file is empty" },
        { "notes.state",     "it is not a saved plug-in state" },
        { "cut.state",       "it is cut short (its header gives " + juce::String (textLength) + " bytes of text, the file holds "
                             + juce::String ((int) saved.getSize() / 2 - 8) + ")" },
        { "other.state",     notTaken },
        { "inner-cut.state", notTaken },
        { "defaults.state",  {} },
        { "grain.state",     {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto saveTo = file ("saved-again.state");
        saveTo.deleteFile();

        const auto run = runHarness ({ "set", "--plugin", bundlePath, "--load-state", file (c.name).getFullPathName(),
                                       "--set", "Width=0.5", "--save-state", saveTo.getFullPathName() });

        if (c.reason.isEmpty())
        {
            EXPECT_EQ (run.exitCode, 0) << run.describe();
            EXPECT_TRUE (saveTo.existsAsFile());
            continue;
        }

        EXPECT_EQ (run.exitCode, 1) << run.describe();
        EXPECT_TRUE (printedLine (run, "cannot read a state from " + file (c.name).getFullPathName() + ": " + c.reason)) << run.describe();
        EXPECT_FALSE (saveTo.exists());
    }

    // Every command that loads a state refuses the same way, before it writes its output.
    const auto output = file ("output");

    for (const auto& command : { juce::StringArray { "list" },
                                 juce::StringArray { "render", "--signal", "impulse", "--output", output.getFullPathName() },
                                 juce::StringArray { "screenshot", "--output", output.getFullPathName() } })
    {
        SCOPED_TRACE (command[0]);
        auto arguments = command;
        arguments.addArray ({ "--plugin", bundlePath, "--load-state", file ("inner-cut.state").getFullPathName() });

        const auto run = runHarness (arguments);
        EXPECT_EQ (run.exitCode, 1) << run.describe();
        EXPECT_TRUE (printedLine (run, "cannot read a state from " + file ("inner-cut.state").getFullPathName() + ": " + notTaken)) << run.describe();
        EXPECT_FALSE (output.exists());
    }
}

// A text value is refused unless the parameter takes it: a number within the ends its own texts
// show and on its steps, or one of its values as the plug-in shows them. Refused as a normalised
// value outside 0 to 1 is, naming the range and the step or the values, and nothing is saved.
TEST (HostHarness, SetTextRefusesValuesTheParameterDoesNotTake)
{
    const ScratchFolder scratch;
    const auto saveTo = scratch.folder.getChildFile ("after.state");

    struct Case
    {
        const char* assignment;
        const char* result;   // the parameter's text once set, or nullptr when refused with `message`
        const char* message;
    };

    const Case cases[] {
        { "Decay=150",          nullptr, "--set-text Decay takes a whole number from 0 to 99, not \"150\"" },
        { "Mix=-10",            nullptr, "--set-text Mix takes a whole number from 0 % to 100 %, not \"-10\"" },
        { "HP Filter=5",        nullptr, "--set-text HP Filter takes a whole number from 20 to 1500, not \"5\"" },
        { "LP Filter=20001",    nullptr, "--set-text LP Filter takes a number from 500 to 20000 in steps of 10, not \"20001\"" },
        { "Input Gain=30 dB",   nullptr, "--set-text Input Gain takes a number from -24.0 dB to 24.0 dB in steps of 0.1 dB, not \"30 dB\"" },
        { "Decay=nan",          nullptr, "--set-text Decay takes a whole number from 0 to 99, not \"nan\"" },
        { "Decay=0x10",         nullptr, "--set-text Decay takes a whole number from 0 to 99, not \"0x10\"" },
        { "Mode=1",             nullptr, "--set-text Mode takes Space, Plate or Grain, not \"1\"" },
        { "Freeze=1",           nullptr, "--set-text Freeze takes Off or On, not \"1\"" },
        { "Freeze=yes",         nullptr, "--set-text Freeze takes Off or On, not \"yes\"" },
        { "Sync Rate=3",        nullptr, "--set-text Sync Rate takes 1/16, 1/8, 1/4, 1/2, 1 Bar, 2 Bars or 4 Bars, not \"3\"" },
        // Within the ends but between two of the parameter's steps: the plug-in would round it.
        { "Decay=56.5",         nullptr, "--set-text Decay takes a whole number from 0 to 99, not \"56.5\"" },
        { "Size=0.4",           nullptr, "--set-text Size takes a whole number from 0 % to 100 %, not \"0.4\"" },
        { "HP Filter=20.5",     nullptr, "--set-text HP Filter takes a whole number from 20 to 1500, not \"20.5\"" },
        { "LP Filter=7415",     nullptr, "--set-text LP Filter takes a number from 500 to 20000 in steps of 10, not \"7415\"" },
        { "Input Gain=1.25 dB", nullptr, "--set-text Input Gain takes a number from -24.0 dB to 24.0 dB in steps of 0.1 dB, not \"1.25 dB\"" },
        { "Mode Knob=12.34",    nullptr, "--set-text Mode Knob takes a number from 0.0 to 100.0 in steps of 0.1, not \"12.34\"" },
        // The ends themselves, numbers with their unit label or written otherwise, and values by
        // their texts.
        { "Decay=99",           "99",    nullptr },
        { "Decay=56.0",         "56",    nullptr },
        { "Decay=5e1",          "50",    nullptr },
        { "Mix=0",              "0",     nullptr },
        { "HP Filter=20",       "20",    nullptr },
        { "HP Filter=1500",     "1500",  nullptr },
        { "LP Filter=7420",     "7420",  nullptr },
        { "Mix=100 %",          "100",   nullptr },
        { "Input Gain=-24 dB",  "-24.0", nullptr },
        { "Input Gain=12.3",    "12.3",  nullptr },
        { "Mode Knob=12.30",    "12.3",  nullptr },
        { "Freeze=On",          "On",    nullptr },
        { "Sync Rate=4 Bars",   "4 Bars", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.assignment);
        saveTo.deleteFile();

        // list shows every parameter, whether or not the value given is the one it had.
        const auto run = runHarness ({ "list", "--plugin", bundlePath, "--set-text", c.assignment,
                                       "--save-state", saveTo.getFullPathName() });

        if (c.result != nullptr)
        {
            EXPECT_EQ (run.exitCode, 0) << run.describe();
            const auto rows = parseParameterTable (run.output);
            const auto* row = findRow (rows, juce::String (c.assignment).upToFirstOccurrenceOf ("=", false, false));
            ASSERT_NE (row, nullptr) << run.describe();
            EXPECT_EQ (row->text, c.result);
            continue;
        }

        EXPECT_EQ (run.exitCode, 2) << run.describe();
        EXPECT_TRUE (printedLine (run, c.message)) << c.message << "\n" << run.describe();
        EXPECT_FALSE (saveTo.exists());
    }
}

// Every value a stepped parameter holds is taken as its texts show it, whatever the rounding of
// the float it is kept in: all of them for parameters in whole numbers, tenths and tens, each
// parameter in one run.
TEST (HostHarness, SetTextTakesEveryValueOnTheParametersSteps)
{
    struct Sweep
    {
        const char* name;
        int first, last, step;   // in tenths when tenths
        bool tenths;
        const char* lastText;
    };

    const Sweep sweeps[] {
        { "Decay",       0,    99,    1,  false, "99" },
        { "HP Filter",   20,   1500,  1,  false, "1500" },
        { "LP Filter",   500,  20000, 10, false, "20000" },
        { "Input Gain",  -240, 240,   1,  true,  "24.0" },
        { "Mode Knob",   0,    1000,  1,  true,  "100.0" },
    };

    for (const auto& sweep : sweeps)
    {
        SCOPED_TRACE (sweep.name);
        juce::StringArray arguments { "list", "--plugin", bundlePath };

        for (int value = sweep.first; value <= sweep.last; value += sweep.step)
        {
            arguments.add ("--set-text");
            arguments.add (juce::String (sweep.name) + "=" + (sweep.tenths ? juce::String (value / 10.0, 1) : juce::String (value)));
        }

        const auto run = runHarness (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.describe();
        const auto rows = parseParameterTable (run.output);
        const auto* row = findRow (rows, sweep.name);
        ASSERT_NE (row, nullptr) << run.describe();
        EXPECT_EQ (row->text, sweep.lastText);
    }
}

// set prints the parameters whose value it changed, and only those: not one given the value it
// had, nor one given another value and then the one it had.
TEST (HostHarness, SetPrintsOnlyTheParametersItChanged)
{
    const auto run = runHarnessExpectingSuccess ({ "set", "--plugin", bundlePath,
                                                   "--set-text", "Decay=56",         // its default
                                                   "--set-text", "Mix=40",
                                                   "--set-text", "Size=50", "--set-text", "Size=0",
                                                   "--set", "Width=1",               // its default, normalised
                                                   "--set-text", "Mode=Plate" });
    const auto rows = parseParameterTable (run.output);
    ASSERT_EQ (rows.size(), 2u) << run.describe();
    EXPECT_EQ (rows[0].name, "Mix");
    EXPECT_EQ (rows[0].text, "40");
    EXPECT_EQ (rows[1].name, "Mode");
    EXPECT_EQ (rows[1].text, "Plate");
}

// The build script reads its arguments before it runs anything: a --vst3-dir without a folder
// prints the usage, and a relative folder is taken from where the command runs. Run on a copy of
// the script beside stand-ins for the dependency installer and cmake, so nothing is installed
// or built.
TEST (BuildScript, ReadsItsArgumentsFromWhereItRuns)
{
    const ScratchFolder scratch;
    const auto& folder = scratch.folder;
    const auto log = folder.getChildFile ("ran.log");
    const auto repository = folder.getChildFile ("repository");
    const auto elsewhere = folder.getChildFile ("elsewhere");
    const auto home = folder.getChildFile ("home");
    const auto script = repository.getChildFile ("scripts/build.sh");

    ASSERT_TRUE (elsewhere.createDirectory() && home.createDirectory() && folder.getChildFile ("bin").createDirectory()
                 && repository.getChildFile ("scripts").createDirectory());
    ASSERT_TRUE (juce::File (ORVALLE_TEST_SOURCE_DIR).getSiblingFile ("scripts").getChildFile ("build.sh").copyFileTo (script));

    const auto writeScript = [] (const juce::File& destination, const juce::String& text)
    {
        return destination.replaceWithText (text, false, false, "\n") && destination.setExecutePermission (true);
    };

    ASSERT_TRUE (script.setExecutePermission (true));
    ASSERT_TRUE (writeScript (repository.getChildFile ("scripts/install-deps.sh"),
                              "#!/bin/sh\necho install-deps >> '" + log.getFullPathName() + "'\n"));
    ASSERT_TRUE (writeScript (folder.getChildFile ("bin/cmake"),
                              "#!/bin/sh\necho \"cmake $*\" >> '" + log.getFullPathName() + "'\n"
                              "if [ \"$1\" = --build ]; then\n"
                              "    mkdir -p build/Orvalle_artefacts/Release/VST3/Orvalle.vst3\n"
                              "    touch build/Orvalle_artefacts/Release/VST3/Orvalle.vst3/built\n"
                              "fi\n"));

    const std::map<std::string, std::string> variables {
        { "HOME", home.getFullPathName().toStdString() },
        { "PATH", (folder.getChildFile ("bin").getFullPathName() + ":"
                    + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin")).toStdString() },
    };

    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        juce::File installed;   // where the bundle lands; none for a refused command line
    };

    const juce::File none;
    const Case cases[] {
        { { "--vst3-dir" },                                                 2, none },
        { { "--vst3-dir", "" },                                             2, none },
        { { "--vst3-dir", "plug-ins", "--vst3-dir" },                       2, none },
        { { "--install" },                                                  2, none },
        { { "--vst3-dir", "plug-ins" },                                     0, elsewhere.getChildFile ("plug-ins/Orvalle.vst3") },
        { { "--vst3-dir", "../other/plug-ins" },                            0, folder.getChildFile ("other/plug-ins/Orvalle.vst3") },
        { { "--vst3-dir", folder.getChildFile ("absolute").getFullPathName() }, 0, folder.getChildFile ("absolute/Orvalle.vst3") },
        { {},                                                               0, home.getChildFile (".vst3/Orvalle.vst3") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("build.sh " + c.arguments.joinIntoString (" "));
        log.deleteFile();
        repository.getChildFile ("build").deleteRecursively();

        const auto run = runProgram (script.getFullPathName(), c.arguments, variables, elsewhere);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.describe();

        if (c.installed == juce::File())
        {
            EXPECT_EQ (run.errors, "usage: scripts/build.sh [--vst3-dir DIR]\n") << run.describe();
            EXPECT_FALSE (log.exists()) << "ran before reading its arguments: " << log.loadFileAsString();
            continue;
        }

        EXPECT_TRUE (c.installed.getChildFile ("built").existsAsFile()) << run.describe();
        EXPECT_TRUE (run.output.startsWith ("Installed ")) << run.describe();
        EXPECT_FALSE (repository.getChildFile ("plug-ins").exists());
    }
}

TEST (HostHarness, LoadsTheInstalledBundleWhenGivenNone)
{
    const juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory());
    const auto installed = home.getFile().getChildFile (".vst3").getChildFile ("Orvalle.vst3");

    const auto missing = runHarness ({ "list" }, home.getFile());
    EXPECT_EQ (missing.exitCode, 1) << missing.describe();
    EXPECT_TRUE (missing.errors.contains (installed.getFullPathName())) << missing.describe();

    ASSERT_TRUE (juce::File (bundlePath).copyDirectoryTo (installed));
    const auto run = runHarness ({ "list" }, home.getFile());
    EXPECT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_EQ (parseParameterTable (run.output).size(), 41u) << run.describe();

    home.getFile().deleteRecursively();
}

TEST (HostHarness, ScreenshotShowsTheEditorInItsWindow)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "needs an X display: run the tests under xvfb-run";

    const auto folder = juce::File (ORVALLE_TEST_ARTEFACT_DIR);
    ASSERT_TRUE (folder.createDirectory());
    const auto picture = folder.getChildFile ("host-harness-editor.png");
    picture.deleteFile();

    // The editor keeps its settings in the test's temporary folder, never in the system's.
    const juce::TemporaryFile settings;

    const auto run = runHarnessExpectingSuccess ({ "screenshot", "--plugin", bundlePath,
                                                   "--settings-folder", settings.getFile().getFullPathName(),
                                                   "--output", picture.getFullPathName() });
    settings.getFile().deleteRecursively();

    // "wrote FILE: W x H pixels; editor W x H"
    const auto editorSize = run.output.fromLastOccurrenceOf ("editor ", false, false).trim();
    const auto editorWidth = editorSize.upToFirstOccurrenceOf (" x ", false, false).getIntValue();
    const auto editorHeight = editorSize.fromFirstOccurrenceOf (" x ", false, false).getIntValue();

    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid()) << run.describe();
    EXPECT_EQ (image.getWidth(), editorWidth) << run.describe();
    EXPECT_EQ (image.getHeight(), editorHeight) << run.describe();
    EXPECT_GE (image.getWidth(), 100);
    EXPECT_GE (image.getHeight(), 100);

    // Painted, not an empty frame: a drawn editor has text and controls in many shades.
    std::set<juce::uint32> colours;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            colours.insert (image.getPixelAt (x, y).getARGB());

    EXPECT_GE (colours.size(), 16u);
}

// The timing command reports every figure at the default and at the full window size; what the
// figures are is for a measurement on a quiet machine, not for a test.
TEST (HostHarness, EditorTimingReportsEachFigureAtBothSizes)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "needs an X display: run the tests under xvfb-run";

    const auto run = runHarnessExpectingSuccess ({ "editor-timing", "--plugin", bundlePath, "--processes", "1",
                                                   "--reopenings", "1", "--idle-seconds", "1" });
    const auto lines = juce::StringArray::fromLines (run.output);

    // The sizes head the columns: the default one, then the full one.
    const auto header = lines[lines.indexOf ("") + 1];
    EXPECT_TRUE (header.trim().startsWith ("944 x 516") && header.trim().endsWith ("1888 x 1032")) << run.describe();

    struct Row { const char* label; const char* unit; };

    for (const auto& row : { Row { "first opening", " ms" }, Row { "  of which hasEditor", " ms" },
                             Row { "later opening", " ms" }, Row { "idle window", " % of one core" } })
    {
        SCOPED_TRACE (row.label);
        juce::String line;

        for (const auto& candidate : lines)
            if (candidate.startsWith (row.label))
                line = candidate;

        // A positive number and the unit under each size.
        int numbers = 0;

        for (const auto& word : juce::StringArray::fromTokens (line, false))
            if (word.containsOnly ("0123456789.") && word.getDoubleValue() > 0.0)
                ++numbers;

        EXPECT_EQ (numbers, 2) << run.describe();
        EXPECT_EQ (line.length() - line.replace (row.unit, {}).length(), 2 * (int) std::strlen (row.unit)) << run.describe();
    }
}

//==============================================================================
// The reverb through the VST3 wrapper: each mode rings on long after an impulse, and with the
// plug-in's own "Bypass" on the audio leaves exactly as it came.
TEST (HostHarness, ReverbRingsInEveryModeAndBypassPassesTheInputUntouched)
{
    struct Case { const char* mode; bool bypassed; };

    for (const auto& c : { Case { "Space", false }, Case { "Plate", false }, Case { "Grain", false }, Case { "Plate", true } })
    {
        SCOPED_TRACE (juce::String (c.mode) + (c.bypassed ? ", bypassed" : ""));
        const juce::TemporaryFile output (".wav");

        juce::StringArray arguments { "render", "--plugin", bundlePath, "--signal", "impulse", "--length", "0.1",
                                      "--sample-rate", "48000", "--block-size", "512", "--tail", "1.5",
                                      "--set-text", juce::String ("Mode=") + c.mode, "--set", "Wet Lock=1",
                                      "--output", output.getFile().getFullPathName() };
        if (c.bypassed)
            arguments.addArray ({ "--set", "0=1" });   // index 0: the plug-in's own "Bypass"

        const auto run = runHarnessExpectingSuccess (arguments);

        WavFile wav;
        ASSERT_TRUE (readWavFile (output.getFile(), wav)) << run.describe();
        ASSERT_EQ (wav.channels, 2);
        ASSERT_EQ (wav.getNumFrames(), 4800 + 72000);

        if (c.bypassed)
        {
            for (size_t i = 0; i < wav.samples.size(); ++i)
                ASSERT_EQ (wav.samples[i], i < 2 ? 0.5f : 0.0f) << "sample " << i;

            continue;
        }

        // A second after the impulse, fully wet: the tail is still clearly there.
        double late = 0.0;

        for (size_t frame = 48000; frame < 72000; ++frame)
            late += (double) wav.samples[2 * frame] * wav.samples[2 * frame] + (double) wav.samples[2 * frame + 1] * wav.samples[2 * frame + 1];

        for (auto sample : wav.samples)
            ASSERT_TRUE (std::isfinite (sample));

        EXPECT_GT (late, 1.0e-4);
    }
}
