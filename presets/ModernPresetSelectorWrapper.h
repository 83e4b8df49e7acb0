#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

#include "presets/DiceButton.h"
#include "presets/HeartButton.h"
#include "presets/ModernPresetSelector.h"
#include "presets/RedoButton.h"
#include "presets/UndoButton.h"

class ProcessorPresetManager;

// The first preset file named `name` anywhere below `root`, in the order the file system lists
// them; an empty File when there is none. Symbolic links are followed, and each folder they lead
// to is searched once, so a search through links that loop back ends. Files and folders whose
// names are not well-formed UTF-8 are left out, as by every walk of the presets tree.
juce::File findPresetFile (const juce::File& root, const juce::String& name, const juce::String& extension);

// Appends every preset file below `folder` in previous/next order: depth first, each folder's
// sub-folders (sorted by path, ignoring case, then exactly) before its own files (sorted the same
// way). Files and folders whose names are not well-formed UTF-8 are left out.
// A folder reached again, by any path of symbolic links, is skipped, so each preset is listed
// once and link cycles end.
void collectPresetFiles (const juce::File& folder, const juce::String& extension, std::vector<juce::File>& list);

// The editor's preset bar: undo, redo, dice and heart buttons and the preset selector with its
// menu, over the processor's preset store. Message thread only.
class ModernPresetSelectorWrapper : public juce::Component,
                                   private juce::Timer
{
public:
    // `presetManagerToUse` is the processor's ProcessorPresetManager.
    ModernPresetSelectorWrapper (void* presetManagerToUse, juce::UndoManager* undoManagerToUse,
                                 std::function<void()> onChangeToUse = {});
    ~ModernPresetSelectorWrapper() override;

    void resized() override;

    void refreshPresetList();
    int findCurrentPresetIndex (const std::vector<juce::File>& list) const;

    // The preset actions; the editor's PREV, NEXT, SAVE and DELETE buttons call them.
    void onPreviousPresetClicked();
    void onNextPresetClicked();
    void onSavePresetClicked();
    void onDeletePresetClicked();

    void handlePresetChosen (const juce::File& file);
    void handleHeartClicked();
    void setupHeartClickHandler();
    void handleUndoClicked();
    void handleRedoClicked();
    void handleDiceClicked();

    // Sets 34 parameters to random values within fixed ranges as one undoable step and marks the
    // current preset as modified.
    void randomiseParameters();

    // The file of the preset the bar shows as current, or an empty File. It is the file the
    // plug-in last loaded or saved while it still carries the current name; else the entry the
    // selector marks; else the first file of that name in the presets tree.
    juce::File getCurrentPresetFile() const;

    ModernPresetSelector selector;
    UndoButton undoButton;
    RedoButton redoButton;
    DiceButton diceButton;
    HeartButton heartButton;
    ProcessorPresetManager* presetManager = nullptr;
    juce::UndoManager* undoManager = nullptr;
    std::function<void()> onChange;
    juce::String lastDisplayText;
    juce::String rememberedPresetPath;
    juce::Random random;

private:
    void timerCallback() override;
    void stepPreset (int direction);

    // Loads a preset picked through the bar (menu, previous, next). On success the bar continues
    // from it and the undo history starts afresh; a file that fails to load changes nothing and
    // is reported in a message, whose message loop may delete this bar.
    void loadChosenPreset (const juce::File& file);

    juce::String currentPresetName() const;
    void showMessage (const juce::String& title, const juce::String& message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModernPresetSelectorWrapper)
};
