#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// One instance of the built VST3 plug-in, loaded from its bundle through JUCE's own VST3 hosting,
// exactly as a host loads it. Gives the harness's commands the parameters by name or index and
// the state block as a file.
class HostedPlugin
{
public:
    // Loads the bundle and creates one instance. Throws std::runtime_error when the bundle cannot
    // be found or holds no loadable VST3 plug-in.
    explicit HostedPlugin (const juce::File& bundle, double sampleRate = 48000.0, int blockSize = 512);

    // Creates one instance from the description of a bundle found before, as a host creates
    // instances after scanning a plug-in once. Throws when the instance cannot be created.
    explicit HostedPlugin (const juce::PluginDescription& description, double sampleRate = 48000.0, int blockSize = 512);

    // The description of the VST3 plug-in in the bundle. Throws when there is none.
    static juce::PluginDescription describe (const juce::File& bundle);
    ~HostedPlugin();

    // The bundle folder a typed path names: absolute, with "." and ".." taken out (juce::File
    // keeps them, and the VST3 format then fails to recognise the bundle). Throws when the path
    // does not end in ".vst3" or does not exist as a folder.
    static juce::File resolveBundlePath (const juce::String& path);

    // Has the Orvalle editor of the loaded bundle keep its settings files in `folder` (created
    // when missing) instead of the system's folders, through the hook the plug-in exports for
    // tests. Throws when the plug-in has no such hook or the folder cannot be made.
    static void moveEditorSettings (const juce::File& bundle, const juce::File& folder);

    // ~/.vst3/Orvalle.vst3, where the build script installs the plug-in.
    static juce::File getInstalledBundle();

    juce::AudioPluginInstance& getInstance() const noexcept   { return *instance; }

    // A parameter by its index, or by its name as the host shows it (ignoring case; the first
    // one in host order wins). Throws std::invalid_argument, a wrong command line, when there is
    // no such parameter.
    juce::AudioProcessorParameter& findParameter (const juce::String& nameOrIndex) const;

    // Sets a parameter the way a host's own control does, inside a change gesture.
    static void setParameter (juce::AudioProcessorParameter& parameter, float normalisedValue);

    // Sets a parameter from a text as a host's text field does: the plug-in converts it. The
    // plug-in takes any text, puts a number outside the range at the nearer end and falls back
    // to the lowest value for a text it cannot read, and rounds a number between two of its
    // steps to one of them, so the text is checked first: it must be a number (optionally
    // followed by the unit label) within the ends the parameter's own texts show and one the
    // parameter can hold (56 for Decay, not 56.5), or name one of its values as the plug-in shows
    // them (a choice, On or Off). Throws std::invalid_argument otherwise, with a message that
    // names the range and the step, or the values.
    static void setParameterFromText (juce::AudioProcessorParameter& parameter, const juce::String& text);

    // One tab-separated line per parameter (index, name, default, value, text, label), after a
    // header line. Default and value are normalised, the text is the current value's. The
    // parameters the VST3 wrapper adds (see isWrapperParameter) only when asked for; every line
    // keeps the parameter's index either way.
    juce::String describeParameters (bool includeWrapperParameters) const;

    // True for a parameter that the plug-in's VST3 wrapper adds to the plug-in's own: the bypass
    // it provides for hosts where the processor names none (flagged as the bypass parameter), and
    // one parameter for each MIDI channel and controller number, which carries that controller's
    // messages into the plug-in and which hosts cannot automate.
    bool isWrapperParameter (const juce::AudioProcessorParameter& parameter) const;

    static juce::String describeParameter (const juce::AudioProcessorParameter& parameter);
    static juce::String getParameterTableHeader();

    // The instance's state block, as a host keeps it in its project.
    void saveState (const juce::File& file) const;

    // Restores a state block saved with saveState. The plug-in ignores a block it refuses without
    // a word, so this finds out whether it took this one. Throws std::runtime_error, naming the
    // file and the reason, when the file is missing or empty, holds no saved state, is cut short,
    // or holds a state the plug-in does not take.
    void loadState (const juce::File& file);

private:
    void createInstance (const juce::PluginDescription& description, double sampleRate, int blockSize);

    juce::AudioPluginFormatManager formatManager;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    JUCE_DECLARE_NON_COPYABLE (HostedPlugin)
};
