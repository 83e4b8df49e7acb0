// The editor's preset bar: placed at its design rectangle, with the editor's PREV, NEXT, SAVE and
// DELETE buttons reaching its preset actions.

#include "tests/EditorTestSupport.h"
#include "tests/TestUserFolders.h"

#include "controls/CustomDialogWindow.h"
#include "controls/ModernStyledDialog.h"

using namespace EditorTestSupport;

namespace
{
    class EditorPresetBar : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            TestUserFolders::removeUserFiles();
            EditorFixture::SetUp();
        }

        void TearDown() override
        {
            EditorFixture::TearDown();
            TestUserFolders::removeUserFiles();
        }

        // Saves the processor's current state as a preset file. The name may include a subfolder,
        // as "cat/d" does, so the parent folder is created first. The current preset id is then
        // cleared, so no loaded preset is named before the next one is made or the editor opens.
        juce::File makePreset (const juce::String& name)
        {
            auto& manager = processor->presetManager;
            const auto file = manager.presetsFolder.getChildFile (name + manager.fileExtension);
            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (manager.savePreset (file)) << name;
            processor->parameters.state.setProperty (manager.currentPresetId, juce::String(), nullptr);
            return file;
        }

        // The current preset id held in the parameter state, which compares equal to "" when it
        // has been cleared.
        juce::String currentName() const
        {
            return processor->parameters.state.getProperty (processor->presetManager.currentPresetId);
        }
    };

    // Closes the next modal dialog that opens and returns its title (run while the action waits).
    struct DialogCloser
    {
        juce::String title;
        bool stop = false;

        // Looks among the desktop's windows for a modal CustomDialogWindow that holds a
        // ModernStyledDialog, keeps its title and clicks its close button. If there is none, it
        // schedules itself again after 10 ms. Once stop is set, every later call returns at once.
        void poll()
        {
            if (stop)
                return;

            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* window = dynamic_cast<CustomDialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                    if (window->isCurrentlyModal (false))
                        if (auto* dialog = dynamic_cast<ModernStyledDialog*> (window->getContent()))
                        {
                            title = dialog->getTitleLabel().getText();
                            dialog->getCloseButton().triggerClick();
                            stop = true;
                            return;
                        }

            juce::Timer::callAfterDelay (10, [this] { poll(); });
        }
    };
}

TEST_F (EditorPresetBar, BarSitsAtItsDesignRectangle)
{
    auto& window = openEditor();
    ASSERT_NE (window.presetBar, nullptr);
    EXPECT_TRUE (window.presetBar->isVisible());
    EXPECT_EQ (window.presetBar->getParentComponent(), &window);
    EXPECT_EQ (window.presetBar->selector.parentEditor, &window);

    struct Case { int width; juce::Rectangle<int> bounds; };

    // The 944 case is the 1888 rectangle halved, with 15 / 2 giving 7. Each height keeps the 1032
    // / 1888 ratio, so 944 * 1032 / 1888 = 516.
    for (const auto& c : { Case { 1888, { 212, 15, 880, 90 } }, Case { 944, { 106, 7, 440, 45 } } })
    {
        window.setSize (c.width, c.width * 1032 / 1888);
        EXPECT_EQ (window.presetBar->getBounds(), c.bounds) << c.width;
    }

    // The texts the bar's undo, redo, dice and heart buttons show in the tooltip bar.
    const char* const tooltips[] { "UNDO: Revert last parameter change", "REDO: Restore previously undone change",
                                   "DICE: Randomize parameters for new sounds",
                                   "FAVORITE: Add or remove preset from favorites" };

    // The bar's four buttons take tooltipListeners entries 24 to 27, in the order of the texts
    // above.
    for (size_t i = 0; i < std::size (tooltips); ++i)
        EXPECT_EQ (window.tooltipListeners[24 + i].getTooltipText(), tooltips[i]);
}

TEST_F (EditorPresetBar, PresetButtonsReachTheBarsActions)
{
    const auto alpha = makePreset ("Alpha");
    makePreset ("Beta");
    auto& window = openEditor();

    // No preset is loaded after makePreset, so NEXT starts at Alpha, the second NEXT reaches Beta,
    // and PREV returns to Alpha.
    click (window.nextPresetButton);
    EXPECT_EQ (currentName(), "Alpha");
    click (window.nextPresetButton);
    EXPECT_EQ (currentName(), "Beta");
    click (window.prevPresetButton);
    EXPECT_EQ (currentName(), "Alpha");
    EXPECT_EQ (window.presetBar->selector.displayText, "Alpha");

    // DELETE removes the file of the loaded preset, Alpha, and clears the current name.
    click (window.deletePresetButton);
    EXPECT_FALSE (alpha.exists());
    EXPECT_EQ (currentName(), "");

    if (! ControlsTestSupport::hasDisplay())
        return;   // the save dialog needs a display

    DialogCloser closer;
    // The poll is queued before the click, so it runs inside the wait that SAVE starts and can
    // close the dialog that opens there.
    juce::MessageManager::callAsync ([&closer] { closer.poll(); });
    click (window.savePresetButton);
    // This makes any poll still scheduled stop before it looks at windows again.
    closer.stop = true;
    EXPECT_TRUE (TestMessageLoop::settle());   // a poll still pending sees the stop
    EXPECT_EQ (closer.title, "Save Preset");
}

TEST_F (EditorPresetBar, DeleteAndTheHeartActOnTheLoadedPresetAfterTheEditorIsOpenedAgain)
{
    // Each entry is an action on the reopened editor and a check of its result against the loaded
    // file and its namesake.
    const struct
    {
        const char* what;
        std::function<void (OrvalleAudioProcessorEditor&)> act;
        std::function<void (const juce::File& loaded, const juce::File& namesake)> check;
    } actions[] = {
        { "DELETE", [] (OrvalleAudioProcessorEditor& window) { click (window.deletePresetButton); },
          [this] (const juce::File& loaded, const juce::File& namesake)
          {
              // Only the loaded file in the category is gone; the top-level "d" with the same name
              // survives.
              EXPECT_FALSE (loaded.exists());
              EXPECT_TRUE (namesake.existsAsFile());
              EXPECT_EQ (currentName(), "");
          } },
        { "the heart", [] (OrvalleAudioProcessorEditor& window) { window.presetBar->heartButton.onClick(); },
          [this] (const juce::File&, const juce::File&)
          {
              // The favorites file names the preset by its path under the presets folder,
              // "cat/d.orp", and not by its bare name "d".
              EXPECT_EQ (processor->presetManager.favorites->favoritesFile.loadFileAsString(), "cat/d.orp\r\n");
              EXPECT_TRUE (editor->presetBar->heartButton.isFavorite);
          } },
    };

    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.what);
        // Each pass starts with no editor and no user files, so the file the previous action
        // deleted or favourited does not carry over.
        closeEditor();
        TestUserFolders::removeUserFiles();

        // Two presets of one name: NEXT meets the one in the category first.
        const auto namesake = makePreset ("d");
        const auto loaded = makePreset ("cat/d");
        // Both presets show the name "d", and NEXT loads the one in "cat" first. After this, only
        // the processor's record of the loaded file tells the two apart.
        click (openEditor().nextPresetButton);
        ASSERT_EQ (currentName(), "d");

        // Hosts close and open the window at will; the plug-in still knows which file it loaded.
        closeEditor();
        auto& reopened = openEditor();
        action.act (reopened);
        action.check (loaded, namesake);
    }
}
