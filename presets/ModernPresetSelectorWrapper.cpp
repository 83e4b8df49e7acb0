#include "presets/ModernPresetSelectorWrapper.h"

#include <BinaryData.h>

#include <dirent.h>
#include <memory>
#include <set>
#include <string_view>
#include <sys/stat.h>

#include "controls/ModernDialog.h"
#include "processor/store/ProcessorPresetManager.h"
#include "processor/store/StrictUtf8.h"

namespace
{
    struct FolderEntry
    {
        juce::File file;
        bool isFolder;   // links followed
    };

    // The entries directly inside a folder, hidden ones included, in the order the file system
    // lists them. An entry whose name is not well-formed UTF-8 (a file from an archive made on
    // another system, say) is left out before any juce::String is made of it: JUCE sizes,
    // splits, compares and writes such a name as other text, so two of them can read as one
    // and no text file can hold one as it stands. JUCE's own directory iterator makes strings
    // of every name, so it is not used here.
    std::vector<FolderEntry> listFolder (const juce::File& folder)
    {
        std::vector<FolderEntry> entries;
        const std::unique_ptr<DIR, int (*) (DIR*)> listing (::opendir (folder.getFullPathName().toRawUTF8()), ::closedir);

        if (listing == nullptr)
            return entries;

        const auto parent = juce::File::addTrailingSeparator (folder.getFullPathName());

        while (const auto* entry = ::readdir (listing.get()))
        {
            const std::string_view bytes (entry->d_name);
            juce::String name;

            // ".", ".." and other names of dots alone, as JUCE leaves them out.
            if (bytes.find_first_not_of ('.') == std::string_view::npos
                 || ! StrictUtf8::toString (bytes.data(), bytes.size(), name))
                continue;

            const auto file = juce::File::createFileWithoutCheckingPath (parent + name);
            struct stat info {};
            const auto isFolder = ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
            entries.push_back ({ file, isFolder });
        }

        return entries;
    }

    // Sorted by path ignoring case; paths equal but for case (Hall and hall side by side) are
    // ordered exactly, so every walk meets them in the same order.
    std::vector<juce::File> sortedByPath (std::vector<juce::File> files)
    {
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
        {
            const auto& x = a.getFullPathName();
            const auto& y = b.getFullPathName();
            const auto ignoringCase = x.compareIgnoreCase (y);
            return ignoringCase != 0 ? ignoringCase < 0 : x.compare (y) < 0;
        });
        return files;
    }

    std::vector<juce::File> subFoldersOf (const juce::File& folder)
    {
        std::vector<juce::File> folders;

        for (const auto& entry : listFolder (folder))
            if (entry.isFolder)
                folders.push_back (entry.file);

        return sortedByPath (std::move (folders));
    }

    // The files directly in the folder whose names end in the extension, in any letter case, as
    // the system's own pattern matching for a folder listing finds them.
    std::vector<juce::File> presetFilesIn (const juce::File& folder, const juce::String& extension)
    {
        std::vector<juce::File> files;

        for (const auto& entry : listFolder (folder))
            if (! entry.isFolder && entry.file.getFileName().endsWithIgnoreCase (extension))
                files.push_back (entry.file);

        return sortedByPath (std::move (files));
    }

    // The folders a walk of the presets tree has entered, known by where they really lie (device
    // and inode, as the system resolves every link on the way), so that however many links lead
    // to a folder, chained, relative or absolute, the walk enters it once and always ends.
    class WalkedFolders
    {
    public:
        // True the first time the walk meets the folder; false when it met it before, or when
        // it is no folder that can be looked at.
        bool enter (const juce::File& folder)
        {
            struct stat info {};

            if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
                return false;

            return entered.insert ({ info.st_dev, info.st_ino }).second;
        }

    private:
        std::set<std::pair<dev_t, ino_t>> entered;
    };

    void collectPresetFilesBelow (const juce::File& folder, const juce::String& extension,
                                  std::vector<juce::File>& list, WalkedFolders& walked)
    {
        for (const auto& sub : subFoldersOf (folder))
            if (walked.enter (sub))
                collectPresetFilesBelow (sub, extension, list, walked);

        for (const auto& file : presetFilesIn (folder, extension))
            list.push_back (file);
    }

    // Entries are met in the order the file system lists them, and a folder is searched where
    // it is met. The extension's letter case counts here.
    juce::File findPresetFileBelow (const juce::File& folder, const juce::String& name, const juce::String& extension,
                                    WalkedFolders& walked)
    {
        for (const auto& entry : listFolder (folder))
        {
            if (entry.isFolder)
            {
                if (walked.enter (entry.file))
                    if (auto found = findPresetFileBelow (entry.file, name, extension, walked); found != juce::File())
                        return found;
            }
            else if (entry.file.getFileName().endsWith (extension)
                      && entry.file.getFileNameWithoutExtension() == name)
            {
                return entry.file;
            }
        }

        return {};
    }

    void setPlainValue (juce::AudioProcessorValueTreeState& state, const char* id, float value)
    {
        if (auto* parameter = state.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

juce::File findPresetFile (const juce::File& root, const juce::String& name, const juce::String& extension)
{
    WalkedFolders walked;
    return walked.enter (root) ? findPresetFileBelow (root, name, extension, walked) : juce::File();
}

void collectPresetFiles (const juce::File& folder, const juce::String& extension, std::vector<juce::File>& list)
{
    WalkedFolders walked;

    if (walked.enter (folder))
        collectPresetFilesBelow (folder, extension, list, walked);
}

//==============================================================================
ModernPresetSelectorWrapper::ModernPresetSelectorWrapper (void* presetManagerToUse, juce::UndoManager* undoManagerToUse,
                                                          std::function<void()> onChangeToUse)
    : presetManager (static_cast<ProcessorPresetManager*> (presetManagerToUse)),
      undoManager (undoManagerToUse),
      onChange (std::move (onChangeToUse))
{
    jassert (presetManager != nullptr);

    undoButton.icon = juce::Drawable::createFromImageData (BinaryData::undo_icon_svg, (size_t) BinaryData::undo_icon_svgSize);
    redoButton.icon = juce::Drawable::createFromImageData (BinaryData::redo_icon_svg, (size_t) BinaryData::redo_icon_svgSize);

    for (auto* button : std::initializer_list<juce::Component*> { &undoButton, &redoButton, &diceButton, &heartButton })
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);
    addAndMakeVisible (diceButton);
    addAndMakeVisible (heartButton);
    addAndMakeVisible (selector);

    undoButton.setEnabled (false);
    redoButton.setEnabled (false);

    selector.onPresetChosen = [this] (const juce::File& file) { handlePresetChosen (file); };
    selector.onMenuCreated = [this] { setupHeartClickHandler(); };
    undoButton.onClick = [this] { handleUndoClicked(); };
    redoButton.onClick = [this] { handleRedoClicked(); };
    diceButton.onClick = [this] { handleDiceClicked(); };
    heartButton.onClick = [this] { handleHeartClicked(); };

    random.setSeedRandomly();
    refreshPresetList();
    startTimer (100);
}

ModernPresetSelectorWrapper::~ModernPresetSelectorWrapper()
{
    stopTimer();
}

void ModernPresetSelectorWrapper::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    auto s = juce::jmin (w, h);
    undoButton.setBounds (0, 0, s, h);
    auto x = s;
    auto rest = w - s;

    for (auto* button : std::initializer_list<juce::Component*> { &redoButton, &diceButton, &heartButton })
    {
        s = juce::jmin (rest, h);
        button->setBounds (x, 0, s, h);
        x += s;
        rest -= s;
    }

    selector.setBounds (x, 0, rest, h);
}

juce::String ModernPresetSelectorWrapper::currentPresetName() const
{
    return presetManager->state.state.getProperty (presetManager->currentPresetId).toString();
}

void ModernPresetSelectorWrapper::timerCallback()
{
    const auto& tree = presetManager->state.state;
    auto d = currentPresetName();

    if ((bool) tree.getProperty (presetManager->modifiedFlagId))
        d << "*";

    if (d != lastDisplayText)
    {
        lastDisplayText = d;
        refreshPresetList();
    }

    if (undoManager != nullptr)
    {
        const std::pair<juce::Component*, bool> buttons[] = { { &undoButton, undoManager->canUndo() },
                                                              { &redoButton, undoManager->canRedo() } };

        for (auto [button, enabled] : buttons)
        {
            if (button->isEnabled() != enabled)
            {
                button->setEnabled (enabled);
                button->repaint();
            }
        }
    }
}

void ModernPresetSelectorWrapper::refreshPresetList()
{
    const auto& tree = presetManager->state.state;
    const auto& folder = presetManager->presetsFolder;
    const auto& extension = presetManager->fileExtension;

    const auto name = currentPresetName();
    auto d = name;

    if ((bool) tree.getProperty (presetManager->modifiedFlagId))
        d << "*";

    const auto match = d.trimCharactersAtEnd ("*");

    std::vector<PresetCategory> list;
    int r = 0;
    int s = -1;

    const auto add = [&] (PresetCategory& category, const juce::File& file)
    {
        const auto presetName = file.getFileNameWithoutExtension();
        category.presetNames.add (presetName);
        category.presetFiles.push_back (file);
        category.presetIndices.push_back (r);

        if (presetName == match)
            s = r;

        ++r;
    };

    const auto hasFavorites = presetManager->favorites != nullptr;

    if (hasFavorites)
    {
        PresetCategory favorites;
        favorites.name = "Favorites";

        for (const auto& file : presetManager->favorites->getFavoriteFiles())
            add (favorites, file);

        if (! favorites.presetFiles.empty())
            list.push_back (std::move (favorites));
    }

    const auto favoritesAppended = ! list.empty();

    // A sub-folder that is the presets folder itself, or one listed already, under another name
    // (through a link) gives no category of its own.
    WalkedFolders walked;
    walked.enter (folder);

    for (const auto& sub : subFoldersOf (folder))
    {
        if (! walked.enter (sub))
            continue;

        PresetCategory category;
        category.name = sub.getFileNameWithoutExtension();

        for (const auto& file : presetFilesIn (sub, extension))
            add (category, file);

        if (! category.presetFiles.empty())
            list.push_back (std::move (category));
    }

    PresetCategory user;
    user.name = "User";

    for (const auto& file : presetFilesIn (folder, extension))
        add (user, file);

    if (! user.presetFiles.empty())
        list.insert (list.begin() + (favoritesAppended ? 1 : 0), std::move (user));

    selector.categories = std::move (list);
    selector.selectedIndex = s;
    selector.displayText = d.isEmpty() ? juce::String ("Select Preset") : d;
    selector.repaint();

    auto favorite = false;

    if (hasFavorites)
    {
        const auto file = getCurrentPresetFile();

        if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
            favorite = presetManager->favorites->isFavorite (file);
    }

    if (heartButton.isFavorite != favorite)
    {
        heartButton.isFavorite = favorite;
        heartButton.repaint();
    }
}

juce::File ModernPresetSelectorWrapper::getCurrentPresetFile() const
{
    const auto name = currentPresetName();

    if (name.isEmpty())
        return {};

    if (const auto last = presetManager->getLastPresetFile(); last != juce::File())
        return last;

    if (selector.selectedIndex >= 0)
        for (const auto& category : selector.categories)
            for (size_t k = 0; k < category.presetIndices.size(); ++k)
                if (category.presetIndices[k] == selector.selectedIndex && category.presetFiles[k].existsAsFile())
                    return category.presetFiles[k];

    // Deeper sub-folders belong to no category: look through the whole tree.
    const auto found = findPresetFile (presetManager->presetsFolder, name, presetManager->fileExtension);
    return found.existsAsFile() ? found : juce::File();
}

int ModernPresetSelectorWrapper::findCurrentPresetIndex (const std::vector<juce::File>& list) const
{
    if (rememberedPresetPath.isNotEmpty())
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == juce::File (rememberedPresetPath))
                return (int) i;

    const auto name = currentPresetName();

    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].getFileNameWithoutExtension() == name)
            return (int) i;

    return -1;
}

void ModernPresetSelectorWrapper::stepPreset (int direction)
{
    std::vector<juce::File> list;
    collectPresetFiles (presetManager->presetsFolder, presetManager->fileExtension, list);

    if (list.empty())
        return;

    const auto count = (int) list.size();
    const auto current = findCurrentPresetIndex (list);
    const auto i = direction > 0 ? (current + 1) % count
                                 : (current <= 0 ? count : current) - 1;

    // A file that fails to load leaves the position where it was: the same step meets it again.
    juce::Component::SafePointer<ModernPresetSelectorWrapper> safeThis (this);
    loadChosenPreset (list[(size_t) i]);

    if (safeThis != nullptr)
        refreshPresetList();
}

void ModernPresetSelectorWrapper::loadChosenPreset (const juce::File& file)
{
    if (presetManager->loadPresetInternal (file))
    {
        rememberedPresetPath = file.getFullPathName();

        if (undoManager != nullptr)
            undoManager->clearUndoHistory();
    }
    else
    {
        // Nothing changed: parameters, undo history, position and name are all as they were.
        showMessage ("Load Failed", "The preset \"" + file.getFileNameWithoutExtension() + "\" could not be loaded.");
    }
}

void ModernPresetSelectorWrapper::onNextPresetClicked()       { stepPreset (1); }
void ModernPresetSelectorWrapper::onPreviousPresetClicked()   { stepPreset (-1); }

void ModernPresetSelectorWrapper::showMessage (const juce::String& title, const juce::String& message)
{
    DialogConfig config;
    config.title = title;
    config.message = message;
    config.confirmText = "OK";
    config.cancelText = {};
    config.iconType = 3;
    config.showIcon = true;
    showModernDialog (getTopLevelComponent(), config);
}

void ModernPresetSelectorWrapper::onSavePresetClicked()
{
    // Each dialog runs a message loop in which the host may close the editor and delete this bar.
    juce::Component::SafePointer<ModernPresetSelectorWrapper> safeThis (this);

    DialogConfig config;
    config.title = "Save Preset";
    config.confirmText = "SAVE";
    config.cancelText = "CANCEL";
    config.showTextInput = true;
    config.placeholder = "Enter preset name...";
    config.initialText = "New Preset";
    config.inputLabel = "NAME: (Location : Presets Folder)";
    config.iconType = 1;
    config.showIcon = false;

    const auto answer = showModernDialog (getTopLevelComponent(), config);

    if (safeThis == nullptr)
        return;

    if (answer.result)
    {
        const auto name = answer.text.trim();

        if (! ProcessorPresetManager::isValidPresetName (name))
        {
            // Nothing is written: such a name is no plain file name and could reach outside the folder.
            showMessage ("Invalid Name", "Names cannot be empty, start with . or ~, or contain / or \\.");
        }
        else
        {
            const auto file = presetManager->presetsFolder.getChildFile (name + presetManager->fileExtension);
            auto confirmed = true;

            if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
            {
                DialogConfig overwrite;
                overwrite.title = "Overwrite Preset?";
                overwrite.message = "A preset named \"" + name + "\" already exists.\nDo you want to replace it?";
                overwrite.confirmText = "REPLACE";
                overwrite.cancelText = "CANCEL";
                overwrite.iconType = 2;
                overwrite.showIcon = true;

                confirmed = showModernDialog (getTopLevelComponent(), overwrite).result;

                if (safeThis == nullptr)
                    return;
            }

            if (confirmed)
            {
                // On failure the store keeps the old file, name and flag; say so rather than stay silent.
                if (! presetManager->savePreset (file))
                    showMessage ("Save Failed", "The preset \"" + name + "\" could not be saved.");
            }
        }

        if (safeThis == nullptr)
            return;
    }

    refreshPresetList();
}

void ModernPresetSelectorWrapper::onDeletePresetClicked()
{
    const auto file = getCurrentPresetFile();

    // A delete the file system refuses changes nothing: the name and the list stay as they were.
    if (file.getFullPathName().isNotEmpty() && file.existsAsFile() && presetManager->deletePreset (file))
    {
        auto& tree = presetManager->state.state;
        tree.setProperty (presetManager->currentPresetId, juce::String(), nullptr);
        tree.setProperty (presetManager->modifiedFlagId, false, nullptr);
        refreshPresetList();
    }

    refreshPresetList();
}

void ModernPresetSelectorWrapper::handlePresetChosen (const juce::File& file)
{
    juce::Component::SafePointer<ModernPresetSelectorWrapper> safeThis (this);

    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
        loadChosenPreset (file);

    if (safeThis == nullptr)
        return;

    if (auto callback = onChange)
        callback();

    if (safeThis != nullptr)
        refreshPresetList();
}

void ModernPresetSelectorWrapper::handleHeartClicked()
{
    if (presetManager->favorites == nullptr)
        return;

    const auto file = getCurrentPresetFile();

    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
    {
        presetManager->favorites->toggleFavorite (file);
        refreshPresetList();
    }
}

void ModernPresetSelectorWrapper::setupHeartClickHandler()
{
    if (presetManager->favorites != nullptr && selector.menu != nullptr)
        selector.menu->favorites = presetManager->favorites.get();
}

void ModernPresetSelectorWrapper::handleUndoClicked()
{
    if (undoManager != nullptr && undoManager->canUndo())
        undoManager->undo();
}

void ModernPresetSelectorWrapper::handleRedoClicked()
{
    if (undoManager != nullptr && undoManager->canRedo())
        undoManager->redo();
}

void ModernPresetSelectorWrapper::handleDiceClicked()
{
    randomiseParameters();
}

void ModernPresetSelectorWrapper::randomiseParameters()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("Dice Randomize");

    auto& state = presetManager->state;

    // One statement per draw, so the draws happen in the order written and never depend on
    // whether a parameter is found.
    const auto whole = [this] (int n) { return (float) random.nextInt (n); };
    const auto fraction = [this] { return random.nextFloat(); };
    const auto set = [&state] (const char* id, float value) { setPlainValue (state, id, value); };

    set ("mode", whole (3));
    set ("color", fraction() < 0.15f ? 1.0f : 0.0f);
    set ("decay", 25.0f + whole (61));
    set ("size", whole (81));
    set ("mix", 15.0f + whole (41));
    set ("damping", 20.0f + whole (56));
    set ("predelay", whole (36));
    set ("mode_knob", 40.0f + 55.0f * fraction());
    set ("width", 60.0f + whole (41));
    set ("stereo_drift", 25.0f + whole (51));

    const auto pitchChance = fraction();
    set ("pitch", pitchChance < 0.3f ? 53.0f + whole (16) : 50.0f);

    set ("mod_rate", 30.0f + 55.0f * fraction());
    set ("mod_depth", 10.0f + 35.0f * fraction());
    set ("mod_amount", 50.0f + 40.0f * fraction());
    set ("mod_pan", 40.0f + 45.0f * fraction());
    set ("damp_hf_freq", 30.0f + 45.0f * fraction());
    set ("damp_hf_shelf", 60.0f + 40.0f * fraction());
    set ("damp_lf_freq", 40.0f + 40.0f * fraction());
    set ("damp_lf_mult", 70.0f + 30.0f * fraction());
    set ("diff_early", 70.0f + 30.0f * fraction());
    set ("diff_late", 70.0f + 30.0f * fraction());

    for (auto* band : { "eq_100", "eq_250", "eq_630", "eq_1k6", "eq_4k", "eq_8k", "eq_16k" })
    {
        const auto bandChance = fraction();
        set (band, bandChance < 0.4f ? -4.0f + 8.0f * fraction() : 0.0f);
    }

    set ("grain_density", 8.0f + 42.0f * fraction());
    set ("grain_scatter", 30.0f + 50.0f * fraction());
    set ("grain_pitch", 60.0f * fraction());
    set ("grain_blend", 25.0f + 40.0f * fraction());
    set ("tempo_sync", fraction() < 0.2f ? 1.0f : 0.0f);
    set ("sync_rate", whole (7));

    state.state.setProperty (presetManager->modifiedFlagId, true, nullptr);

    if (auto callback = onChange)
        callback();
}
