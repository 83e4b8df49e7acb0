#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <iosfwd>

class HostedPlugin;

// Times the plug-in's editor as the user of a host waits for it, through the VST3 interface: the
// first opening in a fresh host process and later ones, each from the host's hasEditor query
// until the window shows the painted editor, and the whole host process's share of one core
// while the window sits open and idle with no audio running. At the editor's default size and
// at the largest size it allows.
class EditorTiming
{
public:
    struct Settings
    {
        int processes = 3;            // fresh processes per size, each timing one first opening
        int reopenings = 5;           // later openings timed in each of them
        double closedSeconds = 0.5;   // how long the window stays closed before each of those
        double idleSeconds = 10.0;    // how long the idle window is measured (in the last process)
        bool inThisProcess = false;   // time once in this process at the size the settings hold
        juce::File settingsFolder;    // inThisProcess: the editor's settings folder, empty for its own
        juce::StringArray parameterOptions;                // --set and --set-text options, passed on to every timing process
        std::function<void (HostedPlugin&)> setParameters; // inThisProcess: sets them once the plug-in is loaded
    };

    // Runs this program once per fresh process and size (with inThisProcess), the editor keeping
    // its settings in a temporary folder: untouched for the default size, then resized as far as
    // it goes through the host. Prints a table of the figures. Throws std::runtime_error when a
    // run fails.
    static void measure (const juce::File& bundle, const Settings& settings, std::ostream& out);

    // Times one first opening, then the later openings and the idle window as the settings ask,
    // in this process, and prints each figure on a line of its own ("first-opening-ms 1502.3")
    // for measure() to read.
    static void measureInThisProcess (const juce::File& bundle, const Settings& settings, std::ostream& out);
};
