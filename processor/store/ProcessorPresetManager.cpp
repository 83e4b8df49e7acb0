#include "processor/store/ProcessorPresetManager.h"

#include "processor/OrvalleAudioProcessor.h"
#include "processor/store/AtomicFileWriter.h"
#include "processor/store/RegularFileReader.h"
#include "processor/store/SetAsideCopies.h"
#include "processor/store/SharedFileLock.h"
#include "processor/store/StrictUtf8.h"

#include <limits>
#include <unistd.h>

namespace
{
    // Sets a state property without undo, or removes it when the value to restore was absent.
    void restoreProperty (juce::ValueTree& tree, const juce::Identifier& id, const juce::var* previous)
    {
        if (previous != nullptr)
            tree.setProperty (id, *previous, nullptr);
        else
            tree.removeProperty (id, nullptr);
    }
}

ProcessorPresetManager::ProcessorPresetManager (juce::AudioProcessor& processorToUse,
                                                juce::AudioProcessorValueTreeState& stateToUse)
    : processor (processorToUse),
      state (stateToUse),
      presetsFolder (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                         .getChildFile ("Tarnwick").getChildFile ("Presets").getChildFile ("Orvalle")),
      fileExtension (".orp")
{
    launchChooser = [this] (const ChooserRequest& request, ChooserCallback callback)
    {
        launchNativeChooser (request, std::move (callback));
    };

    if (! presetsFolder.exists())
        presetsFolder.createDirectory();

    state.state.setProperty (currentPresetId, juce::String(), nullptr);
    state.state.setProperty (modifiedFlagId, false, nullptr);

    favorites = std::make_unique<FavoritesManager> (presetsFolder);
}

ProcessorPresetManager::~ProcessorPresetManager()
{
    favorites.reset();
}

//==============================================================================
bool ProcessorPresetManager::isValidPresetName (const juce::String& name)
{
    if (name.trim().isEmpty() || name.startsWithChar ('.') || name.startsWithChar ('~'))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == '/' || c == '\\' || c < 0x20 || (c >= 0x7f && c < 0xa0))
            return false;
    }

    return true;
}

bool ProcessorPresetManager::isValidPresetFile (const juce::File& presetFile) const
{
    if (presetFile.getFullPathName().isEmpty() || presetFile.isDirectory()
         || ! isValidPresetName (presetFile.getFileNameWithoutExtension()))
        return false;

    // Walk up to the presets folder; every step on the way must be a plain name.
    for (auto item = presetFile; item != presetsFolder; item = item.getParentDirectory())
    {
        const auto parent = item.getParentDirectory();

        if (parent == item || ! isValidPresetName (item.getFileName()))
            return false;
    }

    return true;
}

//==============================================================================
bool ProcessorPresetManager::savePreset (const juce::File& presetFile)
{
    if (! isValidPresetFile (presetFile))
        return false;

    auto& tree = state.state;
    const auto hadName = tree.hasProperty (currentPresetId);
    const auto hadFlag = tree.hasProperty (modifiedFlagId);
    const auto previousName = tree.getProperty (currentPresetId);
    const auto previousFlag = tree.getProperty (modifiedFlagId);

    // Set first, so that the block written carries the new name and the cleared flag.
    tree.setProperty (currentPresetId, presetFile.getFileNameWithoutExtension(), nullptr);
    tree.setProperty (modifiedFlagId, false, nullptr);

    juce::MemoryBlock block;
    processor.getStateInformation (block);

    // Another instance saving or deleting the same preset waits, so the steps of the two
    // replaces never interleave.
    const auto written = [&]
    {
        SharedFileLock lock (presetFile);
        const auto replaced = AtomicFileWriter::replaceWithData (presetFile, block.getData(), block.getSize());
        lock.removeLockFile();
        return replaced;
    }();

    if (written)
    {
        lastPresetFile = presetFile;
        return true;
    }

    restoreProperty (tree, currentPresetId, hadName ? &previousName : nullptr);
    restoreProperty (tree, modifiedFlagId, hadFlag ? &previousFlag : nullptr);
    return false;
}

bool ProcessorPresetManager::deletePreset (const juce::File& presetFile)
{
    if (presetFile.getFullPathName().isEmpty())
        return false;

    SharedFileLock lock (presetFile);
    const auto deleted = [&presetFile]
    {
        const auto presence = SetAsideCopies::presenceOf (presetFile);

        if (presence == SetAsideCopies::Presence::unknown)
            return false;

        // Copies lie beside the file its links lead to.
        if (const auto target = AtomicFileWriter::resolveLinks (presetFile);
            target != juce::File() && ! SetAsideCopies::removeAll (target))
            return false;

        // Where the preset was missing, the copy that stood for it was all there was of it.
        return presence == SetAsideCopies::Presence::missing || ::unlink (presetFile.getFullPathName().toRawUTF8()) == 0;
    }();

    lock.removeLockFile();
    return deleted;
}

namespace
{
    // The preset file whole, as the store reads every file of the user's (a copy standing for
    // it, never waiting on a pipe or a device). One too large for a state block is unreadable.
    RegularFileReader::Outcome readPresetFile (const juce::File& presetFile, juce::MemoryBlock& block)
    {
        if (presetFile.getSize() > (juce::int64) std::numeric_limits<int>::max())
            return RegularFileReader::Outcome::unreadable;

        return RegularFileReader::readWhole (presetFile, block);
    }
}

bool ProcessorPresetManager::loadPresetFromFile (const juce::File& presetFile)
{
    // Only a regular file is read: a folder, a named pipe or a device in a preset's place is a
    // preset that cannot be loaded, and reading it must never hold up the message thread.
    juce::MemoryBlock block;

    if (readPresetFile (presetFile, block) != RegularFileReader::Outcome::read)
        return false;

    return loadPresetBlock (presetFile, block);
}

bool ProcessorPresetManager::loadPresetBlock (const juce::File& presetFile, const juce::MemoryBlock& block)
{
    const auto size = (int) block.getSize();

    if (OrvalleAudioProcessor::parseStateBlock (block.getData(), size, state.state.getType()) == nullptr)
        return false;

    auto* wetLock = state.getParameter ("wet_lock");
    const auto wetLockValue = wetLock != nullptr ? wetLock->getValue() : -1.0f;

    processor.setStateInformation (block.getData(), size);

    // Loading a preset never changes the wet-lock setting.
    if (wetLock != nullptr)
        wetLock->setValueNotifyingHost (wetLockValue);

    // A path that is not well-formed UTF-8 (a file from an archive made on another system,
    // chosen through the file chooser) gives no name: JUCE reads such a path's name as other
    // text, which may be another preset's name, and the heart and delete would then act on that
    // preset. Its sound loads, as no current preset.
    const auto hasName = StrictUtf8::isValid (presetFile.getFullPathName().toRawUTF8());

    state.state.setProperty (currentPresetId, hasName ? presetFile.getFileNameWithoutExtension() : juce::String(), nullptr);
    state.state.setProperty (modifiedFlagId, false, nullptr);
    lastPresetFile = hasName ? presetFile : juce::File();
    return true;
}

juce::File ProcessorPresetManager::getLastPresetFile() const
{
    if (lastPresetFile.existsAsFile()
         && lastPresetFile.getFileNameWithoutExtension() == state.state.getProperty (currentPresetId).toString())
        return lastPresetFile;

    return {};
}

bool ProcessorPresetManager::loadPresetInternal (const juce::File& presetFile)
{
    // One read decides: a preset whose replace was cut short lies in a copy beside its place,
    // which loads as it, and a preset that another instance is saving meanwhile is found in one
    // place or the other.
    if (presetFile.getFullPathName().isNotEmpty())
    {
        juce::MemoryBlock block;

        switch (readPresetFile (presetFile, block))
        {
            case RegularFileReader::Outcome::read:        return loadPresetBlock (presetFile, block);
            case RegularFileReader::Outcome::unreadable:  return false;
            case RegularFileReader::Outcome::missing:     break;
        }
    }

    ChooserRequest request;
    request.title = "Choose preset...";
    request.initialFolder = presetsFolder;
    request.filePattern = "*" + fileExtension;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    // The answer may come after this manager is gone (the host deleted the plug-in meanwhile).
    launchChooser (request, [weakThis = juce::WeakReference<ProcessorPresetManager> (this)]
                            (const juce::Array<juce::File>& chosenFiles)
    {
        if (auto* manager = weakThis.get())
            if (! chosenFiles.isEmpty())
                manager->loadPresetFromFile (chosenFiles.getFirst());
    });

    return true;
}

void ProcessorPresetManager::launchNativeChooser (const ChooserRequest& request, ChooserCallback callback)
{
    // Replacing the chooser closes one still open; destroying this manager closes the last.
    activeChooser = std::make_unique<juce::FileChooser> (request.title, request.initialFolder,
                                                         request.filePattern, true);

    activeChooser->launchAsync (request.flags, [callback = std::move (callback)] (const juce::FileChooser& chooser)
    {
        callback (chooser.getResults());
    });
}
