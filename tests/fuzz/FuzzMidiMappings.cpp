// Fuzzes reading "MidiMappings.xml", and checks that what is read writes back and reads the same.
#include "processor/OrvalleAudioProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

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
