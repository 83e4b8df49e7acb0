// Fuzzes reading "MidiMappings.xml", and checks that what is read writes back and reads the same,
// and that a file that cannot be read is never written over.
#include "processor/OrvalleAudioProcessor.h"
#include "processor/store/RegularFileReader.h"
#include "processor/store/XmlDepthGuard.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{
    // Whether the file holds what the plug-in takes for mappings: text it reads whole (one with
    // a NUL it does not) that is blank, or plain XML as XmlDepthGuard takes it with the mappings'
    // root element.
    bool holdsMappings (const juce::File& file)
    {
        juce::String text;

        if (RegularFileReader::readText (file, text) != RegularFileReader::Outcome::read)
            return false;

        if (text.trim().isEmpty())
            return true;

        if (! XmlDepthGuard::accepts (text))
            return false;

        const auto xml = juce::parseXML (text);
        return xml != nullptr && xml->getTagName().equalsIgnoreCase ("OrvalleMidiMappings");
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = OrvalleAudioProcessor::getMidiMappingsFile();
    file.getParentDirectory().createDirectory();
    FuzzSupport::writeFile (file, data, size);
    const auto readable = holdsMappings (file);

    auto first = std::make_unique<OrvalleAudioProcessor>();

    // The two maps agree on every mapping read, with every number a controller number.
    for (const auto& [parameterID, controllerNumber] : first->parameterToController)
    {
        FuzzSupport::check (parameterID.isNotEmpty(), "no empty identifier");
        FuzzSupport::check (controllerNumber >= 0 && controllerNumber <= 127, "controller numbers are in range");
        const auto& list = first->controllerToParameters[controllerNumber];
        FuzzSupport::check (std::find (list.begin(), list.end(), parameterID) != list.end(), "the maps agree");
    }

    for (const auto& [controllerNumber, list] : first->controllerToParameters)
    {
        FuzzSupport::check (controllerNumber >= 0 && controllerNumber <= 127 && ! list.empty(), "lists are valid");

        for (const auto& parameterID : list)
            FuzzSupport::check (first->parameterToController.count (parameterID) == 1, "every listed identifier is mapped");
    }

    // A file that cannot be read gives no mappings and is never written over, neither by a learn
    // nor by a removal: the change stays in memory.
    if (! readable)
    {
        FuzzSupport::check (first->parameterToController.empty() && first->controllerToParameters.empty(),
                            "an unreadable file gives no mappings");

        first->applyLearnedController ("decay", {}, 7);
        FuzzSupport::check (first->parameterToController.count ("decay") == 1 && first->parameterToController.at ("decay") == 7,
                            "the learn is kept in memory");
        first->removeMidiMapping ("decay");
        FuzzSupport::check (first->parameterToController.count ("decay") == 0, "the removal is kept in memory");

        juce::MemoryBlock after;
        file.loadFileAsData (after);
        FuzzSupport::check (after == juce::MemoryBlock (data, size), "an unreadable file is left as it is");
        return 0;
    }

    // Every file the writer produces is read back unchanged.
    first->saveMidiMappings();
    const auto written = file.loadFileAsString();
    auto second = std::make_unique<OrvalleAudioProcessor>();
    FuzzSupport::check (second->parameterToController == first->parameterToController, "the written file reads back the same");

    for (const auto& [controllerNumber, list] : second->controllerToParameters)
        for (const auto& parameterID : list)
            FuzzSupport::check (second->parameterToController.at (parameterID) == controllerNumber, "one controller per parameter after a save");

    second->saveMidiMappings();
    FuzzSupport::check (file.loadFileAsString() == written, "writing is stable");
    return 0;
}
