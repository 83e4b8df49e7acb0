#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "processor/store/FavoritesManager.h"

// The processor's preset store: the presets folder, saving the processor's state into a preset
// file, loading one back (keeping the current wet-lock setting), the file-chooser fallback for a
// preset that is gone, and the two state properties naming the current preset and saying whether
// the dice changed it since. Owns the favourites list. Message thread only, after construction.
class ProcessorPresetManager
{
public:
    ProcessorPresetManager (juce::AudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& stateToUse);
    ~ProcessorPresetManager();

    // Writes the processor's state into the file, replacing it whole, and makes it the current
    // preset. The file must be a plain preset name directly in the presets folder or in a folder
    // inside it (see isValidPresetName). Returns false when the file is refused or cannot be
    // written; the old file and the previous name and flag are then kept.
    bool savePreset (const juce::File& presetFile);

    // Deletes the preset file (a link at its path, not what it leads to) together with the old
    // copies that a save cut short left beside it, under the lock its saves take. The copies go
    // first, so no older contents ever stand for a preset the user deleted: where one cannot be
    // removed, or the folder cannot be listed, the preset stays and nothing changes. False when
    // the preset was not deleted.
    bool deletePreset (const juce::File& presetFile);

    // Loads a preset file into the processor. Returns false, changing nothing, when the file
    // cannot be read or is not a valid state block. A file whose path is not well-formed UTF-8
    // loads as no current preset (an empty name).
    bool loadPresetFromFile (const juce::File& presetFile);

    // Loads the file if something exists at its path (or a copy stands for it), else lets the
    // user choose a preset file. Returns false, changing nothing, when something exists there
    // but could not be loaded; a missing file counts as no failure, since the chooser's answer
    // comes only later.
    bool loadPresetInternal (const juce::File& presetFile);

    // The preset file this instance last loaded or saved, while that file exists and its name is
    // the current preset's name; else an empty File. It tells presets of one name in different
    // folders apart for as long as the plug-in lives, whichever editor shows it.
    juce::File getLastPresetFile() const;

    // True for a name that can only ever name one file inside the folder it is put in: not empty
    // or blank, no path separator or control character, not starting with "." or "~".
    static bool isValidPresetName (const juce::String& name);

    // True for a file whose name and every folder between it and the presets folder pass
    // isValidPresetName, and that is not a folder itself.
    bool isValidPresetFile (const juce::File& presetFile) const;

    // What loadPresetInternal asks the file chooser for.
    struct ChooserRequest
    {
        juce::String title;
        juce::File initialFolder;
        juce::String filePattern;
        int flags = 0;
    };

    using ChooserCallback = std::function<void (const juce::Array<juce::File>& chosenFiles)>;

    // Shows the chooser and calls back on the message thread with what was chosen (nothing when
    // cancelled). By default the native dialog, owned by this manager so it closes with it; tests
    // put their own here to answer without a dialog.
    std::function<void (const ChooserRequest&, ChooserCallback)> launchChooser;

    //==============================================================================
    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;
    const juce::Identifier modifiedFlagId { "Preset_Has_Been_Modified" };
    const juce::Identifier currentPresetId { "Current_Selected_Preset" };
    juce::File presetsFolder;
    juce::String fileExtension;
    std::unique_ptr<FavoritesManager> favorites;

private:
    bool loadPresetBlock (const juce::File& presetFile, const juce::MemoryBlock& block);
    void launchNativeChooser (const ChooserRequest& request, ChooserCallback callback);

    std::unique_ptr<juce::FileChooser> activeChooser;
    juce::File lastPresetFile;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorPresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorPresetManager)
};
