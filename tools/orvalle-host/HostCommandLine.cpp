/*
 * Turns the program's arguments into a HostCommandLine: the first argument names the command, and
 * every later one must be an option listed in getOptions for that command, followed by its value
 * unless it takes none. Each option is a name, the commands it belongs to and a lambda that writes
 * its parsed value into the HostCommandLine, so a new option needs one table entry plus any
 * cross-option check at the end of parse. Every rejection is thrown as std::invalid_argument with
 * a message for the user, and getUsage holds the matching help text.
 */
#include "tools/orvalle-host/HostCommandLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <stdexcept>

#include <sys/stat.h>

namespace
{
    using Command = HostCommandLine::Command;

    // Returns the exception instead of throwing it, so callers write "throw usageError (...)" and
    // the compiler sees that the path ends there.
    std::invalid_argument usageError (const juce::String& message)
    {
        return std::invalid_argument (message.toStdString());
    }

    // The whole trimmed text must be a finite number within both ends, inclusive, and strtod must
    // use up every character; "1.5x", "" and "nan" are refused, while " 0.5 " and "1e3" pass the
    // format check.
    double parseNumber (const juce::String& option, const juce::String& text, double minimum, double maximum)
    {
        const auto trimmed = text.trim();
        char* end = nullptr;
        const auto value = std::strtod (trimmed.toRawUTF8(), &end);

        if (trimmed.isEmpty() || *end != 0 || ! std::isfinite (value) || value < minimum || value > maximum)
            throw usageError (option + " takes a number from " + juce::String (minimum) + " to "
                              + juce::String (maximum) + ", not \"" + text + "\"");

        return value;
    }

    // Checks the range through parseNumber and then refuses fractions, so "3" and "3.0" give 3 and
    // "3.5" is refused; because the range is checked first, the cast stays within int.
    int parseInteger (const juce::String& option, const juce::String& text, int minimum, int maximum)
    {
        const auto value = parseNumber (option, text, minimum, maximum);

        if (value != std::floor (value))
            throw usageError (option + " takes a whole number, not \"" + text + "\"");

        return (int) value;
    }

    // Splits at the first "=": "Mix=0.5" gives parameter "Mix" and value "0.5", and text with no
    // "=" or one at the start is refused; only the parameter name is trimmed.
    HostCommandLine::Assignment parseAssignment (const juce::String& option, const juce::String& text, bool byText)
    {
        const auto equals = text.indexOfChar ('=');

        if (equals <= 0)
            throw usageError (option + " takes PARAMETER=VALUE, not \"" + text + "\"");

        HostCommandLine::Assignment assignment { text.substring (0, equals).trim(), text.substring (equals + 1), byText };

        // Checks a numeric value against 0 to 1 and discards the result; text values are not
        // checked here.
        if (! byText)
            parseNumber (option + " " + assignment.parameter, assignment.value, 0.0, 1.0);

        return assignment;
    }

    // True when both name one file as the system resolves them: the same device and inode where
    // both exist (through a link, a hard link or another spelling of the path), else the same path.
    bool nameTheSameFile (const juce::File& a, const juce::File& b)
    {
        struct stat first {}, second {};

        if (::stat (a.getFullPathName().toRawUTF8(), &first) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &second) == 0)
            return first.st_dev == second.st_dev && first.st_ino == second.st_ino;

        // When either stat fails, for example because the output does not exist yet, the full
        // paths are compared instead.
        return a == b;
    }

    OfflineRenderer::Signal parseSignal (const juce::String& text)
    {
        // The names must match exactly, case included.
        if (text == "impulse")  return OfflineRenderer::Signal::impulse;
        if (text == "noise")    return OfflineRenderer::Signal::noise;
        if (text == "sine")     return OfflineRenderer::Signal::sine;

        throw usageError ("--signal takes impulse, noise or sine, not \"" + text + "\"");
    }

    // One option that takes a value: the commands it belongs to and what it sets.
    struct Option
    {
        const char* name;
        std::vector<Command> commands;
        // Receives the value text, or an empty string for options that take none.
        std::function<void (HostCommandLine&, const juce::String&)> apply;
        // False for flags such as --all and --in-this-process, which use no following argument.
        bool takesValue = true;
    };

    // settingCommands adds editor-timing to everyCommand, so --set and --set-text are accepted
    // there while --load-state and --save-state are not.
    const std::vector<Command> everyCommand { Command::list, Command::set, Command::render, Command::screenshot };
    const std::vector<Command> settingCommands { Command::list, Command::set, Command::render, Command::screenshot,
                                                 Command::editorTiming };

    const std::vector<Option>& getOptions()
    {
        using Line = HostCommandLine;

        // A function-local static built on the first call; the order of its entries does not
        // matter, because parse looks options up by their exact name.
        static const std::vector<Option> options {
            { "--plugin",      { Command::list, Command::set, Command::render, Command::screenshot, Command::validate,
                                 Command::editorTiming },
              [] (Line& l, const juce::String& v) { l.pluginPath = v; } },
            { "--load-state",  everyCommand, [] (Line& l, const juce::String& v) { l.stateToLoad = juce::File::getCurrentWorkingDirectory().getChildFile (v); } },
            { "--save-state",  everyCommand, [] (Line& l, const juce::String& v) { l.stateToSave = juce::File::getCurrentWorkingDirectory().getChildFile (v); } },
            { "--set",         settingCommands, [] (Line& l, const juce::String& v) { l.assignments.push_back (parseAssignment ("--set", v, false)); } },
            { "--set-text",    settingCommands, [] (Line& l, const juce::String& v) { l.assignments.push_back (parseAssignment ("--set-text", v, true)); } },

            { "--output",      { Command::render, Command::screenshot },
              [] (Line& l, const juce::String& v)
              {
                  // Relative paths are resolved against the working directory at parse time; one
                  // --output serves both render and screenshot, so it fills both fields.
                  const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (v);
                  l.render.output = file;
                  l.screenshotFile = file;
              } },

            { "--input",       { Command::render }, [] (Line& l, const juce::String& v) { l.render.input = juce::File::getCurrentWorkingDirectory().getChildFile (v); } },
            { "--signal",      { Command::render }, [] (Line& l, const juce::String& v) { l.render.signal = parseSignal (v); } },
            { "--length",      { Command::render }, [] (Line& l, const juce::String& v) { l.render.lengthSeconds = parseNumber ("--length", v, 0.0, 3600.0); } },
            { "--frequency",   { Command::render }, [] (Line& l, const juce::String& v) { l.render.frequencyHz = parseNumber ("--frequency", v, 0.0, 1.0e6); } },
            { "--amplitude",   { Command::render }, [] (Line& l, const juce::String& v) { l.render.amplitude = (float) parseNumber ("--amplitude", v, 0.0, 1.0); } },
            { "--channels",    { Command::render }, [] (Line& l, const juce::String& v) { l.render.channels = parseInteger ("--channels", v, 1, 2); } },
            { "--seed",        { Command::render, Command::validate },
              [] (Line& l, const juce::String& v)
              {
                  // One --seed fills both the render seed and the validation seed, because the
                  // option belongs to both commands.
                  l.render.seed = parseInteger ("--seed", v, 0, std::numeric_limits<int>::max());
                  l.validationSeed = l.render.seed;
              } },
            { "--sample-rate", { Command::render }, [] (Line& l, const juce::String& v) { l.render.sampleRate = parseNumber ("--sample-rate", v, 8000.0, 768000.0); } },
            { "--block-size",  { Command::render }, [] (Line& l, const juce::String& v) { l.render.blockSize = parseInteger ("--block-size", v, 1, 65536); } },
            { "--tail",        { Command::render }, [] (Line& l, const juce::String& v) { l.render.tailSeconds = parseNumber ("--tail", v, 0.0, 3600.0); } },
            { "--bits",        { Command::render },
              [] (Line& l, const juce::String& v)
              {
                  // Only the exact texts 16, 24 and 32 are taken after trimming, so "24.0" is
                  // refused even though it is a whole number.
                  const auto bits = v.trim();

                  if (bits != "16" && bits != "24" && bits != "32")
                      throw usageError ("--bits takes 16, 24 or 32, not \"" + v + "\"");

                  l.render.bitsPerSample = bits.getIntValue();
              } },

            { "--all",         { Command::list }, [] (Line& l, const juce::String&) { l.listWrapperParameters = true; }, false },
            { "--check",       { Command::validate }, [] (Line& l, const juce::String& v) { l.validationFilter = v; } },
            { "--settle",      { Command::screenshot }, [] (Line& l, const juce::String& v) { l.settleMilliseconds = parseInteger ("--settle", v, 0, 60000); } },
            { "--width",       { Command::screenshot }, [] (Line& l, const juce::String& v) { l.editorWidth = parseInteger ("--width", v, 1, 16384); } },
            { "--settings-folder", { Command::screenshot, Command::editorTiming },
              [] (Line& l, const juce::String& v) { l.settingsFolder = juce::File::getCurrentWorkingDirectory().getChildFile (v); } },

            { "--processes",    { Command::editorTiming }, [] (Line& l, const juce::String& v) { l.timing.processes = parseInteger ("--processes", v, 1, 100); } },
            { "--reopenings",   { Command::editorTiming }, [] (Line& l, const juce::String& v) { l.timing.reopenings = parseInteger ("--reopenings", v, 0, 1000); } },
            { "--closed-seconds", { Command::editorTiming }, [] (Line& l, const juce::String& v) { l.timing.closedSeconds = parseNumber ("--closed-seconds", v, 0.0, 3600.0); } },
            { "--idle-seconds", { Command::editorTiming }, [] (Line& l, const juce::String& v) { l.timing.idleSeconds = parseNumber ("--idle-seconds", v, 0.0, 3600.0); } },
            { "--in-this-process", { Command::editorTiming }, [] (Line& l, const juce::String&) { l.timing.inThisProcess = true; }, false },
        };

        return options;
    }

    const char* getCommandName (Command command)
    {
        switch (command)
        {
            case Command::help:          return "help";
            case Command::list:          return "list";
            case Command::set:           return "set";
            case Command::render:        return "render";
            case Command::screenshot:    return "screenshot";
            case Command::validate:      return "validate";
            case Command::editorTiming:  return "editor-timing";
        }

        // Reached only by a value outside the enumeration.
        return "";
    }

    Command parseCommand (const juce::String& text)
    {
        // Compares case by case, so "List" is an unknown command.
        for (auto command : { Command::help, Command::list, Command::set, Command::render, Command::screenshot, Command::validate,
                              Command::editorTiming })
            if (text == getCommandName (command))
                return command;

        throw usageError ("unknown command \"" + text + "\"");
    }
}

//==============================================================================
HostCommandLine HostCommandLine::parse (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
        throw usageError ("no command given");

    // --help or -h anywhere returns a default-constructed line at once, ahead of an unknown
    // command or option.
    if (arguments.contains ("--help") || arguments.contains ("-h"))
        return {};

    HostCommandLine line;
    // The command has to come first, because arguments[0] is always read as a command name.
    line.command = parseCommand (arguments[0]);

    if (line.command == Command::help)
        return line;

    // Records every option name seen, repeats included, for the checks after the loop; a repeated
    // option simply applies again, so its last value wins, while --set and --set-text pile up.
    juce::StringArray given;

    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto& name = arguments[i];
        const auto& options = getOptions();
        // A value is taken without checking what it looks like, so "--output --tail" sets the
        // output to a file named "--tail".
        const auto option = std::find_if (options.begin(), options.end(),
                                          [&name] (const Option& o) { return name == o.name; });

        if (option == options.end())
            throw usageError ("unknown option \"" + name + "\"");

        // An option of another command is refused, not ignored.
        if (std::find (option->commands.begin(), option->commands.end(), line.command) == option->commands.end())
            throw usageError (name + " is not an option of " + getCommandName (line.command));

        // Flags apply with an empty value; an option that needs a value but ends the list is
        // refused.
        if (! option->takesValue)
            option->apply (line, {});
        else if (i + 1 >= arguments.size())
            throw usageError (name + " needs a value");
        else
            option->apply (line, arguments[++i]);

        given.add (name);
    }

    if (line.command == Command::set && line.assignments.empty())
        throw usageError ("set needs at least one --set or --set-text");

    // Goes by the names seen in given, not by the fields the option sets.
    if ((line.command == Command::render || line.command == Command::screenshot) && ! given.contains ("--output"))
        throw usageError (juce::String (getCommandName (line.command)) + " needs --output");

    // Checked after the loop, so --in-this-process may come before or after --settings-folder.
    if (line.command == Command::editorTiming && given.contains ("--settings-folder") && ! line.timing.inThisProcess)
        throw usageError ("--settings-folder only applies to editor-timing with --in-this-process");

    if (line.command == Command::render)
    {
        const auto hasInput = given.contains ("--input");

        // Requires exactly one of --input and --signal; both or neither are refused.
        if (hasInput == given.contains ("--signal"))
            throw usageError ("render needs either --input or --signal");

        // The generated signal's options have no use with an input file and are refused; --seed is
        // refused here only for render, so validate still takes it.
        if (hasInput)
            for (auto* signalOption : { "--length", "--frequency", "--amplitude", "--channels", "--seed" })
                if (given.contains (signalOption))
                    throw usageError (juce::String (signalOption) + " only applies to --signal");

        // Compares the paths the way the system resolves them, so a link or another spelling of
        // the input is caught; the message adds the input's path only when the two spellings
        // differ.
        if (hasInput && nameTheSameFile (line.render.output, line.render.input))
            throw usageError ("--output names the input file (" + line.render.output.getFullPathName()
                              + (line.render.output != line.render.input ? " is " + line.render.input.getFullPathName()
                                                                          : juce::String())
                              + "); render does not write over its input");
    }

    return line;
}

juce::String HostCommandLine::getUsage()
{
    // A raw string returned unchanged; the options, ranges and defaults it describes must be kept
    // in step with getOptions and the checks in parse.
    return R"(usage: orvalle-host COMMAND [OPTIONS]

Loads the Orvalle VST3 plug-in from its bundle through JUCE's VST3 hosting, as a host does, and
drives one instance of it.

Commands:
  list          print the plug-in's own parameters, one a line, tab-separated: index, name,
                default, value (both normalised 0..1), the value's text and the unit label;
                with --all also the parameters the VST3 wrapper adds behind them
  set           apply the --set and --set-text options and print the parameters they changed,
                as list does; with --save-state, keep the result for a later run
  render        process a WAV file or a generated test signal into a WAV file, with the tail
  screenshot    open the editor in a window at the size its settings hold (or --width), wait
                until it shows and has drawn, and write a PNG picture of the window (needs an X
                display; under a virtual one: xvfb-run -a -s "-screen 0 2560x1440x24"
                orvalle-host ...)
  validate      run the validation battery on the plug-in, as hosts exercise it: loading,
                many instances, sample rates and block sizes, parameter sweeps and automation,
                state, the editor opened while audio runs, bypass, tail and MIDI controllers; and
                count heap allocations and lock waits on the audio threads. Prints each check
                with PASS or FAIL; the exit status is 1 when any fails. Needs an X display for
                the editor (xvfb-run as above) and writes the MIDI mappings file in the presets
                folder, so run it with HOME pointing at a scratch folder
  editor-timing time the editor as the user of a host waits for it, at the default size and
                at the largest: first openings, each in a fresh host process that this command
                starts, and later ones, from the host's hasEditor query until the window shows
                the painted editor; then the host process's CPU share with the window open and
                idle and no audio. Prints a table. The editor keeps its settings in a temporary
                folder meanwhile. Needs an X display that holds the largest window (xvfb-run
                as above)
  help          print this text (also --help or -h)

Options of every command but validate and editor-timing, carried out in this order:
--load-state, then every --set and --set-text in the order given, then the command, then
--save-state.
  --plugin PATH             the .vst3 bundle folder (default: ~/.vst3/Orvalle.vst3; validate
                            and editor-timing take it too)
  --load-state FILE         restore a state saved with --save-state (a file that holds no state
                            the plug-in takes is refused)
  --set PARAMETER=VALUE     set a parameter to a normalised value from 0 to 1
  --set-text PARAMETER=TEXT set a parameter from a number within the ends the list command shows
                            for it and on its steps (Decay takes whole numbers, Input Gain tenths;
                            the unit label may follow) or from a text exactly as the list command
                            shows it ("--set-text Mode=Plate", "--set-text 'Input Gain=-6'"); any
                            other text is refused
  --save-state FILE         write the plug-in's state (the block a host keeps in its project)
  PARAMETER is an index or a name from the list command, in any case; where two share a name
  the first wins, so give the index for the other.

Options of list:
  --all                     also the parameters the VST3 wrapper adds after the plug-in's own:
                            a second Bypass (the one hosts use for their bypass switch) and
                            2,080 "MIDI CC channel|number" parameters (16 channels, controllers 0
                            to 127, 128 channel pressure, 129 pitch bend) that carry MIDI
                            controller messages into the plug-in

Options of render:
  --output FILE.wav         the file to write (required)
  --input FILE              a WAV or AIFF file, mono or stereo, with at least one frame, to
                            process; render never writes over it
  --signal KIND             or generate the input: impulse, noise or sine
  --length SECONDS          length of the generated signal (default 1)
  --frequency HZ            frequency of the sine (default 440)
  --amplitude A             peak of the generated signal, 0 to 1 (default 0.5)
  --channels 1|2            channels of the generated signal (default 2)
  --seed N                  seed of the noise (default 1)
  --sample-rate HZ          default: the input file's rate, else 48000; a file is not resampled
  --block-size N            samples per processing block (default 512)
  --tail SECONDS            silence run through after the input (default: the tail the plug-in
                            reports for its settings, at most 60 s; an endless one renders 60 s)
  --bits 16|24|32           sample format of the output; 32 is floating point (default 32)

Options of validate:
  --seed N                  seed of the random parameter values and signals (default 1)
  --check TEXT              run only the checks whose names contain TEXT (several: A|B)

Options of editor-timing:
  --processes N             fresh processes per size, each timing a first opening (default 3)
  --reopenings N            later openings timed in each process (default 5)
  --closed-seconds S        how long the window stays closed before each later opening
                            (default 0.5)
  --idle-seconds S          how long the idle window's CPU share is measured (default 10)
  --in-this-process         time once in this process, at the size the editor's settings hold,
                            and print each figure on a line of its own (what the command runs
                            in each fresh process)
  --settings-folder DIR     with --in-this-process: the editor's settings folder, as for
                            screenshot
  --set, --set-text         as above, set in every timing process before the editor opens
                            (e.g. "--set-text Mode=Grain" to time the Grain scene)

Options of screenshot:
  --output FILE.png         the file to write (required)
  --settle MS               time the editor gets to finish drawing once it shows (default 500)
  --width PIXELS            resize the editor to this width first, keeping its aspect ratio
                            (the editor's own limits apply)
  --settings-folder DIR     have the Orvalle editor keep its settings files (window size, tooltip
                            switch) in DIR instead of the system's folders; tests use it so that
                            nothing is written outside their temporary folder

Exit status: 0 on success, 1 when the plug-in or a file fails, 2 for a wrong command line (no
command, an unknown option or parameter, a value out of range or off the parameter's steps).
)";
}
