#include "editor/EditorSettings.h"

#include "processor/store/AtomicFileWriter.h"
#include "processor/store/RegularFileReader.h"

EditorSettings::~EditorSettings()
{
    // Each file writes out its unsaved changes as it closes; the per-user one first, as it
    // falls back to the other.
    userProps.reset();
    commonProps.reset();
}

void EditorSettings::setStorageParameters (const juce::PropertiesFile::Options& newOptions)
{
    options = newOptions;
    userProps.reset();
    commonProps.reset();
    commonSettingsAreReadOnly = 0;
}

std::unique_ptr<juce::PropertiesFile> EditorSettings::openFile (bool commonToAllUsers) const
{
    auto fileOptions = options;
    fileOptions.commonToAllUsers = commonToAllUsers;

    const auto file = AtomicFileWriter::resolveLinks (fileOptions.getDefaultFile());

    // A regular file or nothing at all is opened as it is; a file that then turns out not to
    // hold settings is kept only when it is empty.
    if (file != juce::File() && (! file.exists() || RegularFileReader::isRegularFile (file)))
    {
        auto properties = std::make_unique<juce::PropertiesFile> (file, fileOptions);

        if (properties->isValidFile() || file.getSize() == 0)
            return properties;
    }

    // Anything else stands in with no keys and is never saved.
    fileOptions.doNotSave = true;
    fileOptions.millisecondsBeforeSaving = -1;
    return std::make_unique<juce::PropertiesFile> (juce::File(), fileOptions);
}

juce::PropertiesFile* EditorSettings::getCommonSettings (bool returnUserPropsIfReadOnly)
{
    if (commonProps == nullptr)
    {
        if (options.applicationName.isEmpty())
            return nullptr;

        userProps = openFile (false);
        commonProps = openFile (true);
        userProps->setFallbackPropertySet (commonProps.get());
    }

    if (returnUserPropsIfReadOnly)
    {
        if (commonSettingsAreReadOnly == 0)
            commonSettingsAreReadOnly = commonProps->save() ? -1 : 1;

        if (commonSettingsAreReadOnly > 0)
            return userProps.get();
    }

    return commonProps.get();
}
