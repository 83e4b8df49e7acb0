#pragma once

#include <juce_core/juce_core.h>

#include "tools/orvalle-host/EditorTiming.h"
#include "tools/orvalle-host/OfflineRenderer.h"

#include <vector>

// What one run of the harness is asked to do, read from its arguments: a command, the bundle,
// the state to restore and to save, the parameters to set, and the command's own options.
class HostCommandLine
{
public:
    enum class Command { help, list, set, render, screenshot, validate, editorTiming };

    struct Assignment
    {
        juce::String parameter;   // a name as the list command shows it, or an index
        juce::String value;       // a normalised value, or the text to convert when byText
        bool byText = false;
    };

    // Reads the arguments that follow the program's name. Throws std::invalid_argument with a
    // message for the user when they make no sense.
    static HostCommandLine parse (const juce::StringArray& arguments);

    static juce::String getUsage();

    Command command = Command::help;
    juce::String pluginPath;                  // empty: the installed bundle
    juce::File stateToLoad;
    juce::File stateToSave;
    std::vector<Assignment> assignments;      // in the order given

    bool listWrapperParameters = false;       // list: also the VST3 wrapper's own parameters
    OfflineRenderer::Settings render;         // render
    juce::File screenshotFile;                // screenshot
    int settleMilliseconds = 500;             // screenshot
    int editorWidth = 0;                      // screenshot: 0 keeps the editor's own size
    juce::File settingsFolder;                // screenshot, editor-timing: empty keeps the editor's own folders
    juce::int64 validationSeed = 1;           // validate
    juce::String validationFilter;            // validate: only the checks whose names contain it
    EditorTiming::Settings timing;            // editor-timing (its settings folder: settingsFolder)
};
