#include "tools/orvalle-host/HostedPlugin.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <dlfcn.h>

namespace
{
    std::runtime_error failure (const juce::String& message)
    {
        return std::runtime_error (message.toStdString());
    }
}

//==============================================================================
HostedPlugin::HostedPlugin (const juce::File& bundle, double sampleRate, int blockSize)
{
    createInstance (describe (bundle), sampleRate, blockSize);
}

HostedPlugin::HostedPlugin (const juce::PluginDescription& description, double sampleRate, int blockSize)
{
    createInstance (description, sampleRate, blockSize);
}

juce::PluginDescription HostedPlugin::describe (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, bundle.getFullPathName());

    if (descriptions.isEmpty())
        throw failure ("no VST3 plug-in could be loaded from " + bundle.getFullPathName());

    return *descriptions.getFirst();
}

void HostedPlugin::createInstance (const juce::PluginDescription& description, double sampleRate, int blockSize)
{
    formatManager.addFormat (new juce::VST3PluginFormat());

    juce::String error;
    instance = formatManager.createPluginInstance (description, sampleRate, blockSize, error);

    if (instance == nullptr)
        throw failure ("cannot create the plug-in from " + description.fileOrIdentifier
                       + (error.isNotEmpty() ? ": " + error : juce::String()));
}

HostedPlugin::~HostedPlugin()
{
    if (instance != nullptr)
        if (auto* editor = instance->getActiveEditor())
        {
            instance->editorBeingDeleted (editor);
            delete editor;
        }
}

juce::File HostedPlugin::resolveBundlePath (const juce::String& path)
{
    if (path.trim().isEmpty())
        throw failure ("no plug-in path given");

    const auto normalised = std::filesystem::absolute (std::filesystem::path (path.toStdString()))
                                .lexically_normal();
    auto bundle = juce::File (juce::String (normalised.string()));

    if (! bundle.hasFileExtension (".vst3"))
        throw failure ("the plug-in path must be the .vst3 bundle folder: " + bundle.getFullPathName());

    if (! bundle.isDirectory())
        throw failure ("no .vst3 bundle folder at " + bundle.getFullPathName());

    return bundle;
}

void HostedPlugin::moveEditorSettings (const juce::File& bundle, const juce::File& folder)
{
    using SetFolder = void (*) (const char*);
    SetFolder setFolder = nullptr;

    for (const auto& library : bundle.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so"))
        if (auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD))
        {
            setFolder = reinterpret_cast<SetFolder> (dlsym (handle, "orvalleSetEditorSettingsFolderForTesting"));
            dlclose (handle);

            if (setFolder != nullptr)
                break;
        }

    if (setFolder == nullptr)
        throw failure ("the plug-in cannot move its editor's settings");

    if (! folder.createDirectory())
        throw failure ("cannot create " + folder.getFullPathName());

    setFolder (folder.getFullPathName().toRawUTF8());
}

juce::File HostedPlugin::getInstalledBundle()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
               .getChildFile (".vst3")
               .getChildFile ("Orvalle.vst3");
}

//==============================================================================
juce::AudioProcessorParameter& HostedPlugin::findParameter (const juce::String& nameOrIndex) const
{
    const auto& parameters = instance->getParameters();
    const auto key = nameOrIndex.trim();

    if (key.isNotEmpty() && key.containsOnly ("0123456789"))
    {
        const auto index = key.getLargeIntValue();

        if (index < parameters.size())
            return *parameters.getUnchecked ((int) index);

        throw failure ("no parameter with index " + key + " (the plug-in has "
                       + juce::String (parameters.size()) + ")");
    }

    for (auto* parameter : parameters)
        if (parameter->getName (1024).equalsIgnoreCase (key))
            return *parameter;

    throw failure ("no parameter named \"" + key + "\" (see the list command)");
}

void HostedPlugin::setParameter (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

void HostedPlugin::setParameterFromText (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    const auto value = juce::jlimit (0.0f, 1.0f, parameter.getValueForText (text));
    const auto resultText = parameter.getText (value, 1024);

    auto number = text.trim();
    if (parameter.getLabel().isNotEmpty())
        number = number.trimCharactersAtEnd (" ").upToLastOccurrenceOf (parameter.getLabel(), false, true).trim();

    char* end = nullptr;
    std::strtod (number.toRawUTF8(), &end);
    const auto isNumber = number.isNotEmpty() && *end == 0;

    if (! isNumber && ! resultText.equalsIgnoreCase (text.trim()))
        throw failure ("\"" + text + "\" is not a value of " + parameter.getName (1024)
                       + " (the plug-in would read it as " + resultText + ")");

    setParameter (parameter, value);
}

juce::String HostedPlugin::getParameterTableHeader()
{
    return "index\tname\tdefault\tvalue\ttext\tlabel";
}

juce::String HostedPlugin::describeParameter (const juce::AudioProcessorParameter& parameter)
{
    return juce::StringArray { juce::String (parameter.getParameterIndex()),
                               parameter.getName (1024),
                               juce::String (parameter.getDefaultValue(), 6),
                               juce::String (parameter.getValue(), 6),
                               parameter.getCurrentValueAsText(),
                               parameter.getLabel() }
        .joinIntoString ("\t");
}

juce::String HostedPlugin::describeParameters (bool includeWrapperParameters) const
{
    juce::StringArray lines { getParameterTableHeader() };

    for (auto* parameter : instance->getParameters())
        if (includeWrapperParameters || ! isWrapperParameter (*parameter))
            lines.add (describeParameter (*parameter));

    return lines.joinIntoString ("\n") + "\n";
}

bool HostedPlugin::isWrapperParameter (const juce::AudioProcessorParameter& parameter) const
{
    return &parameter == instance->getBypassParameter() || ! parameter.isAutomatable();
}

//==============================================================================
void HostedPlugin::saveState (const juce::File& file) const
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);

    if (! file.replaceWithData (state.getData(), state.getSize()))
        throw failure ("cannot write the state to " + file.getFullPathName());
}

void HostedPlugin::loadState (const juce::File& file)
{
    juce::MemoryBlock state;

    if (! file.existsAsFile() || ! file.loadFileAsData (state))
        throw failure ("cannot read a state from " + file.getFullPathName());

    if (state.isEmpty())
        throw failure ("the state file is empty: " + file.getFullPathName());

    instance->setStateInformation (state.getData(), (int) state.getSize());
}
