#include "tools/orvalle-host/HostedPlugin.h"

#include "tools/orvalle-host/InputFileCheck.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <dlfcn.h>

namespace
{
    std::runtime_error failure (const juce::String& message)
    {
        return std::runtime_error (message.toStdString());
    }

    // A number as a host's text field takes it: digits with an optional sign, decimal point and
    // exponent, alone or followed by the parameter's unit label. Nothing for any other text.
    std::optional<double> readNumber (const juce::String& text, const juce::String& label)
    {
        auto number = text.trim();

        if (label.isNotEmpty() && number.endsWithIgnoreCase (label))
            number = number.dropLastCharacters (label.length()).trimEnd();

        if (number.isEmpty() || ! number.containsOnly ("0123456789+-.eE"))
            return std::nullopt;

        char* end = nullptr;
        const auto value = std::strtod (number.toRawUTF8(), &end);

        if (*end != 0 || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    // A value as the list command shows it: its text and the unit label.
    juce::String describeValue (const juce::AudioProcessorParameter& parameter, float normalisedValue)
    {
        const auto label = parameter.getLabel();
        return parameter.getText (normalisedValue, 1024) + (label.isNotEmpty() ? " " + label : juce::String());
    }

    // How many decimals a parameter's text shows ("-24.0": one).
    int countDecimals (const juce::String& text)
    {
        const auto trimmed = text.trim();
        const auto point = trimmed.indexOfChar ('.');
        return point < 0 ? 0 : trimmed.substring (point + 1).initialSectionContainingOnly ("0123456789").length();
    }

    juce::String formatNumber (double value, int decimals)
    {
        return juce::String::formatted ("%.*f", decimals, value);
    }

    // Two numbers of a parameter's texts are one value: equal up to a thousandth of the finest
    // decimal the texts show, or, where that is finer than a float holds, up to a float's
    // precision.
    bool sameNumber (double a, double b, double unit)
    {
        return std::abs (a - b) <= juce::jmax (unit * 1.0e-3, std::abs (a) * 1.0e-6);
    }

    // What a parameter holds when given a number: the plug-in converts it, rounding a number
    // between two of its steps to one of them, and shows the value it then holds.
    struct HeldNumber
    {
        float normalisedValue;
        std::optional<double> shown;   // the number its text shows for that value
    };

    HeldNumber holdNumber (const juce::AudioProcessorParameter& parameter, double number)
    {
        // Written out in full for the plug-in, which reads the text as its own parameter type
        // does (a whole-number parameter reads "5e1" as 5).
        const auto value = juce::jlimit (0.0f, 1.0f, parameter.getValueForText (juce::String::formatted ("%.17g", number)));
        return { value, readNumber (parameter.getText (value, 1024), parameter.getLabel()) };
    }

    // The numbers a parameter whose ends show as numbers holds: from one end to the other, in the
    // finest decimal its texts show.
    struct NumberRange
    {
        double low, high;
        int decimals;   // of the texts
        double unit;    // the finest decimal the texts show
    };

    NumberRange findNumberRange (const juce::AudioProcessorParameter& parameter, double first, double last)
    {
        const auto decimals = juce::jmax (countDecimals (parameter.getText (0.0f, 1024)),
                                          countDecimals (parameter.getText (1.0f, 1024)));
        return { juce::jmin (first, last), juce::jmax (first, last), decimals, std::pow (10.0, -decimals) };
    }

    // The step between a parameter's values: the first multiple of the finest decimal its texts
    // show, counted up from the lower end, that the parameter holds as it is. None when none of
    // the first thousand is: a parameter without steps.
    std::optional<double> findStep (const juce::AudioProcessorParameter& parameter, const NumberRange& range)
    {
        for (int multiple = 1; multiple <= 1000; ++multiple)
        {
            const auto candidate = range.low + multiple * range.unit;

            if (candidate > range.high + range.unit * 1.0e-3)
                break;

            if (const auto shown = holdNumber (parameter, candidate).shown; shown.has_value() && sameNumber (*shown, candidate, range.unit))
                return multiple * range.unit;
        }

        return std::nullopt;
    }

    // "a whole number from 0 to 99", "a number from -24.0 dB to 24.0 dB in steps of 0.1 dB".
    juce::String describeNumbers (const juce::AudioProcessorParameter& parameter, const NumberRange& range)
    {
        const auto label = parameter.getLabel();
        const auto ends = "from " + describeValue (parameter, 0.0f) + " to " + describeValue (parameter, 1.0f);
        const auto step = findStep (parameter, range);

        if (! step.has_value())
            return "a number " + ends;

        if (sameNumber (*step, 1.0, range.unit) && sameNumber (range.low, std::round (range.low), range.unit))
            return "a whole number " + ends;

        return "a number " + ends + " in steps of " + formatNumber (*step, range.decimals)
               + (label.isNotEmpty() ? " " + label : juce::String());
    }

    // "A, B or C": every value of a parameter that has a few, as the plug-in shows them. Empty
    // when it has too many to name.
    juce::String listValues (const juce::AudioProcessorParameter& parameter)
    {
        const auto count = parameter.getNumSteps();

        if (! parameter.isDiscrete() || count < 2 || count > 16)
            return {};

        juce::StringArray texts;

        for (int i = 0; i < count; ++i)
            texts.add (describeValue (parameter, (float) i / (float) (count - 1)));

        return texts.joinIntoString (", ", 0, count - 1) + " or " + texts[count - 1];
    }

    // Why a file's content is not a state block as saveState writes it (the host's wrapping of
    // the plug-in's own block: "VC2!", the length of the text that follows as 32 bits
    // little-endian, then XML whose root "VST3PluginState" holds the plug-in's block, encoded,
    // as "IComponent"); empty when it is one.
    juce::String findStateBlockFault (const juce::MemoryBlock& block)
    {
        constexpr size_t headerSize = 8;
        const auto* bytes = static_cast<const char*> (block.getData());

        if (block.getSize() <= headerSize || block.getSize() > (size_t) std::numeric_limits<int>::max()
             || std::memcmp (bytes, "VC2!", 4) != 0)
            return "it is not a saved plug-in state";

        const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
        const auto textPresent = block.getSize() - headerSize;

        if (textLength > textPresent)
            return "it is cut short (its header gives " + juce::String ((juce::int64) textLength)
                   + " bytes of text, the file holds " + juce::String ((juce::int64) textPresent) + ")";

        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

        if (xml == nullptr || ! xml->hasTagName ("VST3PluginState") || xml->getChildByName ("IComponent") == nullptr)
            return "it is not a saved plug-in state";

        return {};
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

        throw std::invalid_argument (("no parameter with index " + key + " (the plug-in has "
                                      + juce::String (parameters.size()) + ")").toStdString());
    }

    for (auto* parameter : parameters)
        if (parameter->getName (1024).equalsIgnoreCase (key))
            return *parameter;

    throw std::invalid_argument (("no parameter named \"" + key + "\" (see the list command)").toStdString());
}

void HostedPlugin::setParameter (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

void HostedPlugin::setParameterFromText (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    const auto name = parameter.getName (1024);
    const auto label = parameter.getLabel();

    // A parameter whose ends show as numbers takes a number from one to the other that is one of
    // its values; any other takes only the texts of its values.
    const auto first = readNumber (parameter.getText (0.0f, 1024), label);
    const auto last = readNumber (parameter.getText (1.0f, 1024), label);

    if (first.has_value() && last.has_value())
    {
        const auto range = findNumberRange (parameter, *first, *last);
        const auto number = readNumber (text, label);
        const auto held = number.has_value() && *number >= range.low && *number <= range.high
                              ? std::optional (holdNumber (parameter, *number))
                              : std::nullopt;

        // The plug-in shows the number itself only for a number on one of its steps.
        if (! held.has_value() || ! held->shown.has_value() || ! sameNumber (*held->shown, *number, range.unit))
            throw std::invalid_argument ((name + " takes " + describeNumbers (parameter, range)
                                          + ", not \"" + text + "\"").toStdString());

        setParameter (parameter, held->normalisedValue);
        return;
    }

    const auto value = juce::jlimit (0.0f, 1.0f, parameter.getValueForText (text));

    if (! parameter.getText (value, 1024).equalsIgnoreCase (text.trim()))
    {
        const auto values = listValues (parameter);
        throw std::invalid_argument ((name + " takes " + (values.isNotEmpty() ? values : "a value as the list command shows it")
                                      + ", not \"" + text + "\"").toStdString());
    }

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
    const auto refusal = [&file] (const juce::String& reason)
    {
        return failure ("cannot read a state from " + file.getFullPathName() + ": " + reason);
    };

    if (const auto fault = InputFileCheck::findFault (file); fault.isNotEmpty())
        throw refusal (fault);

    juce::MemoryBlock state;

    if (! file.loadFileAsData (state))
        throw refusal ("it cannot be read");

    if (const auto fault = findStateBlockFault (state); fault.isNotEmpty())
        throw refusal (fault);

    // The plug-in ignores a state block it refuses without a word, while a block it takes sets
    // every one of its parameters. So the block goes in twice, and in between each of the
    // plug-in's own parameters moves to the end of its range farther from its value after the
    // first: a block the plug-in takes brings every one back, one it ignores leaves them at the
    // ends. A block that holds the defaults passes too, where a check for any change would not.
    const auto restore = [this, &state] { instance->setStateInformation (state.getData(), (int) state.getSize()); };
    restore();

    std::vector<std::pair<juce::AudioProcessorParameter*, float>> restored;

    for (auto* parameter : instance->getParameters())
        if (! isWrapperParameter (*parameter))
            restored.emplace_back (parameter, parameter->getValue());

    for (const auto& [parameter, value] : restored)
        setParameter (*parameter, value < 0.5f ? 1.0f : 0.0f);

    restore();

    for (const auto& [parameter, value] : restored)
        if (std::abs (parameter->getValue() - value) > 1.0e-4f)
            throw refusal ("the plug-in does not take it (the state of another plug-in, or a damaged one)");
}
