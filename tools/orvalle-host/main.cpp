// orvalle-host: a small VST3 host for testing the built plug-in from the command line.
// Run it with --help for its commands.

#include <juce_audio_processors/juce_audio_processors.h>

#include "tools/orvalle-host/EditorTiming.h"
#include "tools/orvalle-host/EditorWindow.h"
#include "tools/orvalle-host/HostCommandLine.h"
#include "tools/orvalle-host/HostedPlugin.h"
#include "tools/orvalle-host/OfflineRenderer.h"
#include "tools/orvalle-host/PluginValidator.h"
#include "tools/orvalle-host/X11WindowCapture.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>


namespace
{
    // JUCE installs its X error handlers only for what it takes to be a standalone application;
    // without them a bare X server ends the process on the first harmless X error.
    juce::JUCEApplicationBase* createNoApplication()   { return nullptr; }

    // Sets the parameters in the order given; with print, prints those whose value is not what
    // it was before (a parameter given the value it had is left out).
    void applyAssignments (HostedPlugin& plugin, const HostCommandLine& commandLine, bool print)
    {
        // Each parameter is recorded once, with its value from before any assignment, so one set
        // twice is compared by its final value against its original. Example: --set gain=0.2 then
        // --set gain=0.5 on a gain already at 0.5 prints nothing.
        std::vector<std::pair<juce::AudioProcessorParameter*, float>> given;

        // Assignments run in command-line order, so a later one to the same parameter wins.
        for (const auto& assignment : commandLine.assignments)
        {
            auto& parameter = plugin.findParameter (assignment.parameter);

            // Only the first assignment to a parameter records the value to compare against.
            if (std::none_of (given.begin(), given.end(), [&parameter] (const auto& g) { return g.first == &parameter; }))
                given.emplace_back (&parameter, parameter.getValue());

            if (assignment.byText)
            {
                // A text the parameter does not take is a wrong command line, as a normalised
                // value outside 0 to 1 is.
                try
                {
                    HostedPlugin::setParameterFromText (parameter, assignment.value);
                }
                catch (const std::invalid_argument& error)
                {
                    // The option name is prefixed and the exception stays invalid_argument, so
                    // main reports it with the usage hint and exit status 2.
                    throw std::invalid_argument (std::string ("--set-text ") + error.what());
                }
            }
            else
                HostedPlugin::setParameter (parameter, (float) assignment.value.getDoubleValue());
        }

        if (print)
        {
            // The header is printed even when no value changed.
            std::cout << HostedPlugin::getParameterTableHeader() << "\n";

            for (const auto& [parameter, before] : given)
                if (parameter->getValue() != before)
                    std::cout << HostedPlugin::describeParameter (*parameter) << "\n";
        }
    }

    void writePng (const juce::Image& image, const juce::File& file)
    {
        juce::PNGImageFormat png;
        auto stream = file.createOutputStream();

        // The stream is moved to the start and truncated because JUCE opens an existing file for
        // appending; without this an older, longer file would keep its old bytes after the new
        // PNG.
        if (stream == nullptr || stream->failedToOpen() || ! stream->setPosition (0) || stream->truncate().failed()
             || ! png.writeImageToStream (image, *stream))
            throw std::runtime_error (("cannot write " + file.getFullPathName()).toStdString());
    }

    void takeScreenshot (HostedPlugin& plugin, const juce::File& bundle, const HostCommandLine& commandLine)
    {
        // The settings are moved before the editor window is created below, so the editor opens
        // with them in place.
        if (commandLine.settingsFolder != juce::File())
            HostedPlugin::moveEditorSettings (bundle, commandLine.settingsFolder);

        // The capture is made before the window, so a missing X display throws, and exits with
        // status 1, before any editor opens.
        const X11WindowCapture capture;
        EditorWindow window (plugin.getInstance());

        if (commandLine.editorWidth > 0)
            window.setEditorWidth (commandLine.editorWidth);

        // The picture is read through the X server, since the editor's pixels are only there.
        const auto picture = window.waitForPicture (capture, commandLine.settleMilliseconds);
        writePng (picture, commandLine.screenshotFile);

        std::cout << "wrote " << commandLine.screenshotFile.getFullPathName() << ": "
                  << picture.getWidth() << " x " << picture.getHeight() << " pixels; editor "
                  << window.getEditor().getWidth() << " x " << window.getEditor().getHeight() << "\n";
    }

    // Returns the exit status.
    int run (const HostCommandLine& commandLine)
    {
        // Without a plug-in path, the installed bundle is used.
        const auto bundle = HostedPlugin::resolveBundlePath (commandLine.pluginPath.isNotEmpty()
                                                                 ? commandLine.pluginPath
                                                                 : HostedPlugin::getInstalledBundle().getFullPathName());

        // Validation and timing return here, before the state loading, assignments and state
        // saving that follow, so run applies none of those for them.
        if (commandLine.command == HostCommandLine::Command::validate)
            return PluginValidator (bundle, commandLine.validationSeed, commandLine.validationFilter).run (std::cout) ? 0 : 1;

        if (commandLine.command == HostCommandLine::Command::editorTiming)
        {
            auto timing = commandLine.timing;
            timing.settingsFolder = commandLine.settingsFolder;
            // The lambda holds commandLine by reference; that reference stays valid only while run
            // is active, which covers both measure calls.
            timing.setParameters = [&commandLine] (HostedPlugin& plugin) { applyAssignments (plugin, commandLine, false); };

            // parameterOptions repeats each assignment as its option and text, in the same order.
            for (const auto& assignment : commandLine.assignments)
            {
                timing.parameterOptions.add (assignment.byText ? "--set-text" : "--set");
                timing.parameterOptions.add (assignment.parameter + "=" + assignment.value);
            }

            if (timing.inThisProcess)
                EditorTiming::measureInThisProcess (bundle, timing, std::cout);
            else
                EditorTiming::measure (bundle, timing, std::cout);

            return 0;
        }

        // State is loaded before the assignments so they override the loaded values, and saved
        // after the command so the saved state includes them.
        HostedPlugin plugin (bundle);

        if (commandLine.stateToLoad != juce::File())
            plugin.loadState (commandLine.stateToLoad);

        // Only the set command prints the changed parameters.
        applyAssignments (plugin, commandLine, commandLine.command == HostCommandLine::Command::set);

        switch (commandLine.command)
        {
            case HostCommandLine::Command::list:
                std::cout << plugin.describeParameters (commandLine.listWrapperParameters);
                break;

            case HostCommandLine::Command::render:
                std::cout << OfflineRenderer::render (plugin.getInstance(), commandLine.render) << "\n";
                break;

            case HostCommandLine::Command::screenshot:
                takeScreenshot (plugin, bundle, commandLine);
                break;

            // Set already printed its output above; help, validate and editorTiming never reach
            // this switch.
            case HostCommandLine::Command::set:
            case HostCommandLine::Command::help:
            case HostCommandLine::Command::validate:
            case HostCommandLine::Command::editorTiming:
                break;
        }

        if (commandLine.stateToSave != juce::File())
            plugin.saveState (commandLine.stateToSave);

        return 0;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // A run without a command is a wrong command line too; the whole usage says what to give.
    if (arguments.isEmpty())
    {
        // Usage goes to standard error with status 2, as for any other wrong command line.
        std::cerr << HostCommandLine::getUsage();
        return 2;
    }

    HostCommandLine commandLine;

    try
    {
        // A parse failure throws invalid_argument, reported with exit status 2.
        commandLine = HostCommandLine::parse (arguments);
    }
    catch (const std::invalid_argument& error)
    {
        std::cerr << "orvalle-host: " << error.what() << "\nRun orvalle-host --help for the usage.\n";
        return 2;
    }

    // Help is answered before JUCE starts, so it works without an X display.
    if (commandLine.command == HostCommandLine::Command::help)
    {
        std::cout << HostCommandLine::getUsage();
        return 0;
    }

    // This is set before the initialiser below so it is in place when JUCE starts.
    juce::JUCEApplicationBase::createInstance = &createNoApplication;
    // The initialiser lives until main returns, so the plug-in and any window created in run are
    // destroyed while JUCE is still initialised.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    try
    {
        return run (commandLine);
    }
    catch (const std::invalid_argument& error)
    {
        std::cerr << "orvalle-host: " << error.what() << "\nRun orvalle-host --help for the usage.\n";
        return 2;
    }
    catch (const std::exception& error)
    {
        std::cerr << "orvalle-host: " << error.what() << "\n";
        return 1;
    }
}
