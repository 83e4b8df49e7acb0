#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The editor's settings store: the all-users and the per-user settings file, opened from one set
// of options and chosen exactly as juce::ApplicationProperties chooses them, with three
// differences in how a file is opened:
// - only a regular file is read: a named pipe, a device or a socket in a file's place is neither
//   read nor written, so the editor never waits for one;
// - a file that is a symbolic link is read and written where the link leads, so the write
//   replaces that file and the link stays;
// - a file that is there but cannot be read is never written over (an empty one may be).
// A file that may not be written counts as one that cannot be saved.
class EditorSettings
{
public:
    EditorSettings() = default;
    ~EditorSettings();

    void setStorageParameters (const juce::PropertiesFile::Options& newOptions);

    // The all-users file, or, with the argument true, the per-user file when the all-users one
    // cannot be saved (tested once, by saving it at the first such call). The per-user file falls
    // back to the all-users one for keys it does not hold.
    juce::PropertiesFile* getCommonSettings (bool returnUserPropsIfReadOnly);

private:
    std::unique_ptr<juce::PropertiesFile> openFile (bool commonToAllUsers) const;

    juce::PropertiesFile::Options options;
    std::unique_ptr<juce::PropertiesFile> userProps, commonProps;
    int commonSettingsAreReadOnly = 0;   // 0 untested, 1 read-only, -1 writable

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorSettings)
};
