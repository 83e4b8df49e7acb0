/*
 * Drives the plugin's preset bar in a real desktop window, checking file lists, categories,
 * navigation, save, delete, hearts, dice and undo. Each fixture test starts from emptied user
 * folders and a fresh processor, and writes real preset files through the processor's own preset
 * manager. It then builds the bar over that manager and the processor's undo manager, presses the
 * bar's controls, and checks the files on disk, the parameter state and what the selector shows.
 * Dialogs the bar opens are answered by DialogScript from inside their own message loop. Effects
 * that only appear on a timer are waited for with TestMessageLoop::runUntil.
 */
#include "tests/ControlsTestSupport.h"
#include "tests/ParameterAccess.h"
#include "tests/TestUserFolders.h"

#include "controls/CustomDialogWindow.h"
#include "controls/ModernStyledDialog.h"
#include "presets/DiceButton.h"
#include "presets/HeartButton.h"
#include "presets/ModernPresetSelectorWrapper.h"
#include "presets/RedoButton.h"
#include "presets/UndoButton.h"
#include "processor/OrvalleAudioProcessor.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>

using namespace ControlsTestSupport;

namespace
{
    // Answers the dialogs an action shows, one answer per dialog, in order. A poll running in each
    // dialog's own message loop finds every new dialog, records its title and answers it; a dialog
    // beyond the script is closed and recorded as unexpected.
    struct DialogScript
    {
        using Answer = std::function<void (ModernStyledDialog&)>;

        // Answers are used in the order they are queued, one per distinct dialog the poll meets,
        // so the queue must follow the order in which the action opens its dialogs.
        void then (Answer answer)   { state->answers.push_back (std::move (answer)); }

        static Answer confirmWith (const juce::String& text)
        {
            // Captures the text by value, so the answer still holds it when the poll runs it
            // later.
            return [text] (ModernStyledDialog& d)
            {
                d.getTextField().setText (text, false);
                d.getConfirmButton().triggerClick();
            };
        }

        static Answer confirm()   { return [] (ModernStyledDialog& d) { d.getConfirmButton().triggerClick(); }; }
        static Answer cancel()    { return [] (ModernStyledDialog& d) { d.getCancelButton().triggerClick(); }; }

        // The poll is queued before the action because the action may block inside a dialog's loop
        // until that dialog is answered. The callAsync call first runs inside whichever loop is
        // spinning at that moment. The state is captured by shared_ptr copy, so every pending poll
        // keeps it alive on its own.
        void run (std::function<void()> action)
        {
            // Clearing both flags lets the new poll chain keep running until this action returns.
            state->done = state->stopped = false;
            juce::MessageManager::callAsync ([s = state] { poll (s); });
            // Runs synchronously; any dialog it opens is answered by the poll from within that
            // dialog's loop before the action returns.
            action();
            // The next poll sees this flag, sets stopped and stops rescheduling itself.
            state->done = true;

            // Let the poll see the end, so no pending call outlives the test.
            EXPECT_TRUE (TestMessageLoop::runUntil ([s = state] { return s->stopped; }));
            // Fewer dialogs than queued answers leaves next short of the count. Every queued
            // answer must have been used.
            EXPECT_EQ (state->next, state->answers.size()) << "dialogs left unanswered";
            EXPECT_TRUE (state->unexpected.isEmpty()) << state->unexpected.joinIntoString (", ");
        }

        // Holds the title of every dialog met, whether answered or closed as unexpected, in the
        // order met.
        const juce::StringArray& titles() const   { return state->titles; }

    private:
        // Shared between the script and its chain of pending poll calls. This lets it outlive
        // whichever of them finishes first.
        struct State
        {
            std::vector<Answer> answers;
            // Index of the next answer to use; it only grows.
            size_t next = 0;
            juce::StringArray titles, unexpected;
            // The dialog met last, so a dialog still on screen across several polls is answered
            // only once. Being a SafePointer, it becomes null when that dialog is deleted, so a
            // later dialog at the same address still counts as new.
            juce::Component::SafePointer<ModernStyledDialog> last;
            // done is set by run once the action has returned. stopped is set by the poll that
            // sees done, and run waits for it.
            bool done = false, stopped = false;
        };

        // One step of a chain that reschedules itself every 10 ms until it sees done. It takes the
        // shared_ptr by value so the state stays alive for the pending call.
        static void poll (std::shared_ptr<State> s)
        {
            if (s->done)
            {
                s->stopped = true;
                return;
            }

            // Null when no dialog is on screen; the poll then simply reschedules.
            auto* dialog = findShownDialog();

            if (dialog != nullptr && dialog != s->last.getComponent())
            {
                s->last = dialog;
                s->titles.add (dialog->getTitleLabel().getText());

                if (s->next < s->answers.size())
                {
                    // next is incremented before the answer runs, so a dialog opened from within
                    // this answer is matched to the following answer.
                    s->answers[s->next++] (*dialog);
                }
                else
                {
                    s->unexpected.add (dialog->getTitleLabel().getText());
                    // Closing a dialog nobody scripted lets the action return, so the test fails
                    // on the unexpected list instead of hanging.
                    dialog->getCloseButton().triggerClick();
                }
            }

            // Reschedules itself, so the chain keeps checking until run marks the action as done.
            juce::Timer::callAfterDelay (10, [s] { poll (s); });
        }

        std::shared_ptr<State> state = std::make_shared<State>();
    };

    // Gives each test emptied user folders, a fresh processor and a visible host window. The bar
    // is built only on demand through makeBar, after the test has laid out its files.
    struct PresetBrowser : public ::testing::Test
    {
        void SetUp() override
        {
            // Windows, dialogs and snapshots need a real display; without one every test of this
            // fixture is skipped.
            if (! hasDisplay())
                GTEST_SKIP() << "needs a display (run under xvfb-run)";

            // Emptied before the processor is built, so files from an earlier test never show up
            // in this one.
            TestUserFolders::removeUserFiles();
            processor = std::make_unique<OrvalleAudioProcessor>();
            window.addToDesktop (0);
            window.setVisible (true);
        }

        void TearDown() override
        {
            // The bar goes first because makeBar hands it raw pointers to the processor's preset
            // manager and undo manager.
            bar.reset();
            processor.reset();
            TestUserFolders::removeUserFiles();
        }

        ProcessorPresetManager& manager()   { return processor->presetManager; }
        juce::File folder()                 { return manager().presetsFolder; }

        // Adds the manager's extension to the relative path. For example, preset("Halls/HallA")
        // gives the file HallA with that extension inside the Halls folder; the expectations below
        // show the extension as .orp.
        juce::File preset (const juce::String& relativePath)
        {
            return folder().getChildFile (relativePath + manager().fileExtension);
        }

        // A real preset file at the path (relative, without extension), written by the store.
        juce::File makePreset (const juce::String& relativePath)
        {
            // The file is saved from the processor's current parameters, so a test sets parameters
            // first when the stored sound matters.
            const auto file = preset (relativePath);
            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (manager().savePreset (file)) << relativePath;
            // Clears whatever name and flag the save may have left, so each test's selection
            // checks start from no current preset.
            setCurrent ({}, false);
            return file;
        }

        // Writes straight into the state with a null undo manager, so it neither loads a file nor
        // adds an undo step.
        void setCurrent (const juce::String& name, bool modified)
        {
            processor->parameters.state.setProperty (manager().currentPresetId, name, nullptr);
            processor->parameters.state.setProperty (manager().modifiedFlagId, modified, nullptr);
        }

        juce::String currentName()   { return processor->parameters.state.getProperty (manager().currentPresetId); }

        ModernPresetSelectorWrapper& makeBar()
        {
            // Replacing the unique_ptr destroys any earlier bar, so each call gives one bar over
            // the current processor.
            bar = std::make_unique<ModernPresetSelectorWrapper> (&processor->presetManager, &processor->undoManager);
            bar->setBounds (20, 20, 880, 90);
            window.addAndMakeVisible (*bar);
            bar->selector.parentEditor = &window;
            return *bar;
        }

        std::vector<juce::String> categoryNames()
        {
            std::vector<juce::String> names;
            for (const auto& c : bar->selector.categories)
                names.push_back (c.name);
            return names;
        }

        // Returns the first category with exactly that name, or null, as a pointer into the bar's
        // own list.
        const PresetCategory* category (const juce::String& name)
        {
            for (const auto& c : bar->selector.categories)
                if (c.name == name)
                    return &c;
            return nullptr;
        }

        // The plain value from the parameter's atomic, not the 0 to 1 normalised one.
        float raw (const char* id)   { return processor->parameters.getRawParameterValue (id)->load(); }

        // True once the parameter tree holds every parameter's current value. The tree takes the
        // values in, entering the changes into the undo history, only on its own timer, which
        // slows to half a second while nothing changes (and a busy machine delays further).
        bool treeHoldsTheParameters()
        {
            // Compares each parameter's live value with the value the tree's child holds for it.
            auto& tree = processor->parameters;

            for (auto* p : processor->getParameters())
            {
                // Only ranged parameters have an id to look up; any other kind is skipped.
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                {
                    const auto child = tree.state.getChildWithProperty ("id", ranged->paramID);
                    const auto current = tree.getRawParameterValue (ranged->paramID)->load();

                    // A child not yet created counts the same as a stale value. The float
                    // comparison is exact, so the tree must have taken in the very value.
                    if (! child.isValid() || (float) child.getProperty ("value") != current)
                        return false;
                }
            }

            return true;
        }

        std::unique_ptr<OrvalleAudioProcessor> processor;
        Host window { 940, 600 };
        std::unique_ptr<ModernPresetSelectorWrapper> bar;
    };

    // Makes expectations independent of where the user folder lies. For example, the file a1.orp
    // inside the A folder under the root becomes "A/a1.orp".
    std::vector<juce::String> relativePaths (const std::vector<juce::File>& files, const juce::File& root)
    {
        std::vector<juce::String> paths;
        for (const auto& f : files)
            paths.push_back (f.getRelativePathFrom (root));
        return paths;
    }
}

//==============================================================================
TEST_F (PresetBrowser, CategoriesListFavoritesUserThenFoldersWhileIndicesRunFavoritesFoldersUser)
{
    // Besides the two root presets, this makes two presets in Halls and one in Plates. It also
    // makes one two levels deep, an empty folder and a folder with a dot in its name.
    makePreset ("Root1");
    makePreset ("Root2");
    const auto hallA = makePreset ("Halls/HallA");
    makePreset ("Halls/HallB");
    makePreset ("Plates/PlateA");
    makePreset ("Halls/Deep/Buried");         // deeper: in no category
    folder().getChildFile ("Empty").createDirectory();   // no preset: no category
    makePreset ("My.Set/Dotted");
    manager().favorites->toggleFavorite (hallA);

    makeBar();

    // The listing puts Favorites and User first, then folders by name, while the indices below run
    // Favorites, the folders, then User. The folder My.Set gives the category My.
    EXPECT_EQ (categoryNames(), (std::vector<juce::String> { "Favorites", "User", "Halls", "My", "Plates" }));
    EXPECT_EQ (category ("Favorites")->presetIndices, (std::vector<int> { 0 }));
    EXPECT_EQ (category ("Halls")->presetIndices, (std::vector<int> { 1, 2 }));
    EXPECT_EQ (category ("My")->presetIndices, (std::vector<int> { 3 }));
    EXPECT_EQ (category ("Plates")->presetIndices, (std::vector<int> { 4 }));
    EXPECT_EQ (category ("User")->presetIndices, (std::vector<int> { 5, 6 }));
    EXPECT_EQ (category ("Halls")->presetNames, juce::StringArray ("HallA", "HallB"));
    // With no current preset the selector marks nothing and shows the placeholder text.
    EXPECT_EQ (bar->selector.selectedIndex, -1);
    EXPECT_EQ (bar->selector.displayText, "Select Preset");

    // A favourite lying in "Halls" is selected through its Halls entry; the heart is lit.
    setCurrent ("HallA", false);
    // The bar picks up a current name set directly in the state only when the list is refreshed.
    bar->refreshPresetList();
    // Index 1 is HallA's entry under Halls, not its entry 0 under Favorites.
    EXPECT_EQ (bar->selector.selectedIndex, 1);
    EXPECT_TRUE (bar->heartButton.isFavorite);

    // Names match exactly, letter case counts.
    setCurrent ("halla", false);
    bar->refreshPresetList();
    // "halla" differs from "HallA" only in case, yet nothing is selected.
    EXPECT_EQ (bar->selector.selectedIndex, -1);
    EXPECT_FALSE (bar->heartButton.isFavorite);

    // The dice's mark follows the name; the match ignores it.
    setCurrent ("Root2", true);
    bar->refreshPresetList();
    EXPECT_EQ (bar->selector.displayText, "Root2*");
    // Index 6 is Root2, the second User entry (5, 6). The modified flag adds the star only to the
    // displayed text.
    EXPECT_EQ (bar->selector.selectedIndex, 6);
}

TEST_F (PresetBrowser, LayoutGivesFourSquareButtonsAndTheRestToTheSelector)
{
    auto& b = makeBar();
    b.setSize (880, 90);
    // Each button is as wide as the bar is high. With 880 by 90, four buttons take 4 × 90 = 360
    // and the selector gets 880 − 360 = 520.
    EXPECT_EQ (b.undoButton.getBounds(), juce::Rectangle<int> (0, 0, 90, 90));
    EXPECT_EQ (b.redoButton.getBounds(), juce::Rectangle<int> (90, 0, 90, 90));
    EXPECT_EQ (b.diceButton.getBounds(), juce::Rectangle<int> (180, 0, 90, 90));
    EXPECT_EQ (b.heartButton.getBounds(), juce::Rectangle<int> (270, 0, 90, 90));
    EXPECT_EQ (b.selector.getBounds(), juce::Rectangle<int> (360, 0, 520, 90));

    // At width 200, undo and redo take 90 each, dice gets the remaining 20, and heart and selector
    // get 0.
    b.setSize (200, 90);   // too narrow: the later buttons shrink, the selector gets nothing
    EXPECT_EQ (b.diceButton.getBounds(), juce::Rectangle<int> (180, 0, 20, 90));
    EXPECT_EQ (b.heartButton.getWidth(), 0);
    EXPECT_EQ (b.selector.getWidth(), 0);
}

TEST_F (PresetBrowser, NextAndPreviousWalkTheWholeTreeDepthFirstAndWrap)
{
    makePreset ("B/b1");
    makePreset ("A/a2");
    makePreset ("A/a1");
    makePreset ("A/Deep/d1");
    makePreset ("r1");

    std::vector<juce::File> list;
    // The walk follows this whole-tree order, not the category order: subfolder A's deeper preset
    // comes first, and root files come last.
    collectPresetFiles (folder(), manager().fileExtension, list);
    EXPECT_EQ (relativePaths (list, folder()),
               (std::vector<juce::String> { "A/Deep/d1.orp", "A/a1.orp", "A/a2.orp", "B/b1.orp", "r1.orp" }));

    auto& b = makeBar();
    // A property set inside its own transaction puts one step in the history, so the check below
    // shows whether loading clears it.
    processor->undoManager.beginNewTransaction();
    processor->parameters.state.setProperty ("probe", 1, &processor->undoManager);

    juce::StringArray walked;
    // Six steps over five files reach the end and wrap once.
    for (int i = 0; i < 6; ++i)
    {
        b.onNextPresetClicked();
        walked.add (currentName());
    }

    EXPECT_EQ (walked, juce::StringArray ({ "d1", "a1", "a2", "b1", "r1", "d1" }));
    EXPECT_FALSE (processor->undoManager.canUndo());   // loading clears the history

    b.onPreviousPresetClicked();
    EXPECT_EQ (currentName(), "r1");   // previous from the first goes to the last

    // With no current preset at all, previous starts at the last file and next at the first.
    b.rememberedPresetPath = {};
    setCurrent ({}, false);
    // With both the remembered path and the name cleared, the step has no position to start from.
    b.onPreviousPresetClicked();
    EXPECT_EQ (currentName(), "r1");
    b.rememberedPresetPath = {};
    setCurrent ({}, false);
    b.onNextPresetClicked();
    EXPECT_EQ (currentName(), "d1");

    // A save under a new name leaves the remembered position: next continues after d1.
    DialogScript script;
    // The save opens one name dialog. The name "Zz Saved" is new, so no overwrite question
    // follows.
    script.then (DialogScript::confirmWith ("Zz Saved"));
    script.run ([&] { b.onSavePresetClicked(); });
    EXPECT_EQ (currentName(), "Zz Saved");
    b.onNextPresetClicked();
    // After the save, next continues from d1, the remembered position, and gives a1 rather than
    // what follows the new file.
    EXPECT_EQ (currentName(), "a1");
}

TEST_F (PresetBrowser, EveryWalkEntersEachRealFolderOnceHoweverLinksLeadToIt)
{
    const auto top = folder().getFullPathName();
    // Each layout adds links that lead back into the preset tree. The top folder holds r1 and
    // folder A holds a1 in every case.
    const struct { const char* what; std::vector<std::pair<juce::String, juce::String>> links; } layouts[] = {
        { "links from a folder up to the top and to itself, and a second name for it",
          { { "A/up", top }, { "A/self", "." }, { "Loop", "A" } } },
        { "a chain of two links that loops back", { { "x", "y" }, { "y", "." } } },
        { "a relative link to the top and a link onto it", { { "All", "." }, { "Mine", "All" } } },
        { "an absolute link to the top", { { "Top", top } } },
    };

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.what);
        // Repeats TearDown and SetUp by hand, because links from the previous layout would
        // otherwise stay in the folder.
        bar.reset();
        processor.reset();
        TestUserFolders::removeUserFiles();
        processor = std::make_unique<OrvalleAudioProcessor>();
        const auto r1 = makePreset ("r1");
        makePreset ("A/a1");

        // A target of "." or a name is relative to the link's folder; top is an absolute path.
        for (const auto& [link, target] : layout.links)
            ASSERT_TRUE (TestUserFolders::makeLink (folder().getChildFile (link), target));

        // Each preset once, by its own path; the search by name meets the top folder's own
        // presets there, whichever link the file system lists first.
        std::vector<juce::File> list;
        collectPresetFiles (folder(), manager().fileExtension, list);
        EXPECT_EQ (relativePaths (list, folder()), (std::vector<juce::String> { "A/a1.orp", "r1.orp" }));
        // The top folder's own r1 is found at its own path, never through a link.
        EXPECT_EQ (findPresetFile (folder(), "r1", manager().fileExtension), r1);
        // Only the file name is checked for a1.
        EXPECT_EQ (findPresetFile (folder(), "a1", manager().fileExtension).getFileName(), "a1.orp");
        EXPECT_EQ (findPresetFile (folder(), "missing", manager().fileExtension), juce::File());

        auto& b = makeBar();
        // Links add no category: only User and the real folder A.
        EXPECT_EQ (categoryNames(), (std::vector<juce::String> { "User", "A" }));

        juce::StringArray walked;
        for (int i = 0; i < 3; ++i)
        {
            b.onNextPresetClicked();
            walked.add (currentName());
        }

        // Two presets and then a wrap back to a1, so no file is visited twice within a round.
        EXPECT_EQ (walked, juce::StringArray ({ "a1", "r1", "a1" }));

        // The hearts mark each preset by its own path.
        b.handleHeartClicked();
        // The heart before this step marked a1, the current preset after the walk. Next moves to
        // r1, and the second heart marks r1.
        b.onNextPresetClicked();
        b.handleHeartClicked();
        // Favourites are stored as paths relative to the presets folder, each followed by CR LF,
        // with no path through a link.
        EXPECT_EQ (manager().favorites->favoritesFile.loadFileAsString(), "A/a1.orp\r\nr1.orp\r\n");
    }
}

TEST_F (PresetBrowser, NextAndPreviousVisitEveryPresetOncePerRoundWhenNamesDifferOnlyInCase)
{
    // These names only work as four separate files on a file system that tells letter case apart.
    for (auto name : { "keys/k2", "Keys/k1", "hall", "Hall" })
        makePreset (name);

    auto& b = makeBar();
    // Uppercase Keys is listed before lowercase keys.
    EXPECT_EQ (categoryNames(), (std::vector<juce::String> { "User", "Keys", "keys" }));

    // Runs five steps of one action, one more than the four files, and records the remembered path
    // after each.
    const auto step = [&] (void (ModernPresetSelectorWrapper::*action)())
    {
        std::vector<juce::String> visited;

        for (int i = 0; i < 5; ++i)
        {
            (b.*action)();
            // Uses the remembered path rather than the name, since the names hall and Hall would
            // be ambiguous.
            visited.push_back (juce::File (b.rememberedPresetPath).getRelativePathFrom (folder()));
        }

        return visited;
    };

    EXPECT_EQ (step (&ModernPresetSelectorWrapper::onNextPresetClicked),
               (std::vector<juce::String> { "Keys/k1.orp", "keys/k2.orp", "Hall.orp", "hall.orp", "Keys/k1.orp" }));
    // Previous starts from Keys/k1, where the next run stopped, and moves backwards through the
    // same order.
    EXPECT_EQ (step (&ModernPresetSelectorWrapper::onPreviousPresetClicked),
               (std::vector<juce::String> { "hall.orp", "Hall.orp", "keys/k2.orp", "Keys/k1.orp", "hall.orp" }));
}

TEST_F (PresetBrowser, NamesThatAreNotUtf8AreLeftOutSoNoActionTakesOnePresetForAnother)
{
    namespace fs = std::filesystem;
    // Builds a std::filesystem path from raw bytes, so names are written byte for byte without
    // passing through JUCE strings.
    const auto rawPath = [this] (const char* relativeBytes)
    {
        return fs::path (folder().getFullPathName().toStdString()) / relativeBytes;
    };

    // A pack unzipped from an archive made on another system: Latin-1 names, two of which JUCE
    // reads as one text, beside a UTF-8 name.
    ParameterAccess::setRaw (*processor, "decay", 61.0f);
    const auto cafe = makePreset (juce::String::fromUTF8 ("Caf\xc3\xa9"));
    const auto r1 = makePreset ("r1");
    // A folder whose name is not valid UTF-8.
    fs::create_directory (rawPath ("Kl\xe4nge"));

    // Four byte-named copies of r1 next to the UTF-8 preset.
    for (auto name : { "Caf\xe9 A.orp", "Caf\xe9 B.orp", "Kl\xe4nge/x.orp", "Kl\xe4nge/y.orp" })
        fs::copy_file (r1.getFullPathName().toStdString(), rawPath (name));

    std::vector<juce::File> list;
    collectPresetFiles (folder(), manager().fileExtension, list);
    // Only the two UTF-8 files are listed; the others are left out of the list entirely.
    EXPECT_EQ (list, (std::vector<juce::File> { cafe, r1 }));
    // x lies only in the non-UTF-8 folder, so a search by its name finds nothing.
    EXPECT_EQ (findPresetFile (folder(), "x", manager().fileExtension), juce::File());

    auto& b = makeBar();
    // The non-UTF-8 folder gives no category.
    EXPECT_EQ (categoryNames(), (std::vector<juce::String> { "User" }));

    juce::StringArray walked;

    for (int i = 0; i < 3; ++i)
    {
        b.onNextPresetClicked();
        walked.add (currentName());
    }

    const auto cafeName = cafe.getFileNameWithoutExtension();
    // The walk alternates between the two listed presets and never reaches a byte-named copy.
    EXPECT_EQ (walked, (juce::StringArray { cafeName, "r1", cafeName }));

    // A heart on the UTF-8 name is stored as it is.
    b.handleHeartClicked();
    const auto favourites = manager().favorites->favoritesFile;
    // Records the favourites file's bytes, so later checks can show that nothing was appended to
    // it.
    const TestUserFolders::PathSnapshot marked (favourites);
    EXPECT_EQ (marked.bytes, "Caf\xc3\xa9.orp\r\n");

    // A Latin-1 name chosen through the file chooser loads its sound as no current preset, so
    // the heart and delete act on nothing and the file never holds bytes that are not UTF-8.
    const juce::File x (folder().getFullPathName() + juce::String (juce::CharPointer_UTF8 ("/Kl\xe4nge/x.orp")));
    // Setting decay to 12 first means reading 61 afterwards shows the file's sound was loaded.
    ParameterAccess::setRaw (*processor, "decay", 12.0f);
    ASSERT_TRUE (manager().loadPresetFromFile (x));
    EXPECT_EQ (raw ("decay"), 61.0f);
    // The load succeeds but leaves no current preset name.
    EXPECT_EQ (currentName(), "");

    // Refreshes, then tries the heart and delete. It expects the heart unlit, the favourites file
    // unchanged byte for byte, and every file still present.
    const auto nothingTaken = [&] (ModernPresetSelectorWrapper& shown)
    {
        shown.refreshPresetList();
        shown.handleHeartClicked();
        shown.onDeletePresetClicked();
        EXPECT_FALSE (shown.heartButton.isFavorite);
        EXPECT_TRUE (TestUserFolders::PathSnapshot (favourites) == marked);

        for (auto name : { "Caf\xe9 A.orp", "Caf\xe9 B.orp", "Kl\xe4nge/x.orp", "Kl\xe4nge/y.orp" })
            EXPECT_TRUE (fs::exists (rawPath (name)));

        EXPECT_TRUE (cafe.existsAsFile());
        EXPECT_TRUE (r1.existsAsFile());
    };

    nothingTaken (b);

    // Nor in the project as a host reopens it, in a new instance.
    juce::MemoryBlock project;
    // Saves the processor state as a host would. The bar is destroyed before the processor it
    // points into is replaced.
    processor->getStateInformation (project);
    bar.reset();
    processor = std::make_unique<OrvalleAudioProcessor>();
    processor->setStateInformation (project.getData(), (int) project.getSize());
    nothingTaken (makeBar());
}

TEST_F (PresetBrowser, APresetThatFailsToLoadIsReportedAndChangesNothing)
{
    // A file that cannot be loaded between two good ones, in previous/next order: damaged, a
    // named pipe (reading it would wait for a writer for ever), or one that may not be read.
    const auto first = makePreset ("A Good");
    // Only the path; each kind below creates the file in its own way.
    const auto junk = preset ("B Junk");
    const auto last = makePreset ("C Good");

    const struct
    {
        const char* what;
        std::function<void()> make;
        // Marks the kind whose file is made unreadable. It is skipped when running as root.
        bool unreadableMode = false;
    } kinds[] = {
        { "damaged",       [&junk] { ASSERT_TRUE (junk.replaceWithText ("not a preset\n")); } },
        { "named pipe",    [&junk] { ASSERT_TRUE (TestUserFolders::makeNamedPipe (junk)); } },
        { "no permission", [&junk] { ASSERT_TRUE (junk.replaceWithText ("not a preset\n")); }, true },
    };

    // Three ways to reach the bad file: choosing it in the menu, next from the first preset, and
    // previous from the last.
    const struct
    {
        const char* how;
        juce::File start;
        std::function<void (ModernPresetSelectorWrapper&)> reachJunk;
    } cases[] = {
        { "menu",     first, [&junk] (ModernPresetSelectorWrapper& b) { b.handlePresetChosen (junk); } },
        { "next",     first, [] (ModernPresetSelectorWrapper& b) { b.onNextPresetClicked(); } },
        { "previous", last,  [] (ModernPresetSelectorWrapper& b) { b.onPreviousPresetClicked(); } },
    };

    auto& b = makeBar();

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.what);

        // Root reads a file of any mode.
        if (kind.unreadableMode && TestUserFolders::runningAsRoot())
            continue;

        // Removes what the previous kind left, whether a file or a pipe, before making this kind.
        junk.deleteFile();
        kind.make();
        const TestUserFolders::ScopedNoAccess noAccess (junk, kind.unreadableMode);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.how);
            // Loads the start preset, so the position and the name are known before the bad file
            // is reached.
            b.handlePresetChosen (c.start);
            // A changed decay and a fresh undo step give a failed load something to overwrite or
            // clear.
            ParameterAccess::setRaw (*processor, "decay", 7.0f);
            processor->undoManager.beginNewTransaction();
            // A random value, so the property always differs from what was there and the step is a
            // real change.
            processor->parameters.state.setProperty ("probe", juce::Random().nextInt(), &processor->undoManager);
            const auto values = ParameterAccess::allRawValues (*processor);
            const auto name = c.start.getFileNameWithoutExtension();

            // Twice: the position stays where it was, so the same step meets the damaged file again.
            for (int attempt = 0; attempt < 2; ++attempt)
            {
                // Two attempts: the position stays on the start preset, so the same step meets the
                // bad file again.
                SCOPED_TRACE (attempt);
                DialogScript script;
                script.then ([] (ModernStyledDialog& d)
                {
                    EXPECT_EQ (d.getMessageLabel().getText(), "The preset \"B Junk\" could not be loaded.");
                    EXPECT_EQ (d.getConfirmButton().getButtonText(), "OK");
                    EXPECT_FALSE (d.getCancelButton().isVisible());
                    d.getConfirmButton().triggerClick();
                });
                script.run ([&] { c.reachJunk (b); });

                // Exactly one dialog, the failure message, and no other.
                EXPECT_EQ (script.titles().joinIntoString (", "), "Load Failed");
                // Every parameter keeps the value it had before the attempt.
                EXPECT_EQ (ParameterAccess::allRawValues (*processor), values);
                // The undo history is kept as well.
                EXPECT_TRUE (processor->undoManager.canUndo());
                EXPECT_EQ (b.rememberedPresetPath, c.start.getFullPathName());
                EXPECT_EQ (b.getCurrentPresetFile(), c.start);   // what DELETE and the heart act on
                EXPECT_EQ (currentName(), name);
                EXPECT_EQ (b.selector.displayText, name);
            }
        }
    }
}

TEST_F (PresetBrowser, BarDeletedWhileTheLoadFailedMessageIsOpenIsNotTouched)
{
    const auto junk = preset ("Junk");
    ASSERT_TRUE (junk.replaceWithText ("not a preset\n"));

    // A bad file reached by choosing it in the menu and by the next button.
    const std::function<void (ModernPresetSelectorWrapper&)> actions[] = {
        [&junk] (ModernPresetSelectorWrapper& b) { b.handlePresetChosen (junk); },
        [] (ModernPresetSelectorWrapper& b) { b.onNextPresetClicked(); },
    };

    for (const auto& action : actions)
    {
        // A raw pointer is kept because the answer below resets the unique_ptr while the action is
        // still running on that bar.
        auto* raw = &makeBar();

        DialogScript script;
        script.then ([this] (ModernStyledDialog& d)
        {
            // Destroys the bar from within the message's own loop, before the message is
            // dismissed.
            bar.reset();   // the host closes the editor while the message waits
            d.getConfirmButton().triggerClick();
        });
        script.run ([raw, &action] { action (*raw); });

        EXPECT_EQ (script.titles().joinIntoString (", "), "Load Failed");
        // The bar is gone; the test passes only if dismissing the message reaches no member of it.
        EXPECT_EQ (bar, nullptr);
    }
}

//==============================================================================
TEST_F (PresetBrowser, SaveTrimsTheNameAndAsksBeforeReplacing)
{
    // Starts with no preset files, so the save dialog offers its default name.
    auto& b = makeBar();

    DialogScript first;
    first.then ([] (ModernStyledDialog& d)
    {
        EXPECT_EQ (d.getTextField().getText(), "New Preset");
        // Leading and trailing spaces and the tab are trimmed, so the file is saved as Pad.
        d.getTextField().setText ("  Pad \t", false);
        d.getConfirmButton().triggerClick();
    });
    first.run ([&] { b.onSavePresetClicked(); });
    // Title case is not pinned: equalsIgnoreCase is used.
    EXPECT_TRUE (first.titles()[0].equalsIgnoreCase ("Save Preset"));

    const auto pad = preset ("Pad");
    ASSERT_TRUE (pad.existsAsFile());
    EXPECT_EQ (currentName(), "Pad");
    EXPECT_EQ (b.selector.displayText, "Pad");
    // Reads the whole file as bytes, so contents can be compared exactly before and after.
    const auto contents = [&pad]
    {
        juce::MemoryBlock block;
        pad.loadFileAsData (block);
        return block;
    };
    const auto original = contents();

    // A changed parameter means a save that replaces the file would write different bytes.
    processor->parameters.getParameter ("decay")->setValueNotifyingHost (0.9f);

    // Same name, replacement declined: the file stays as it was.
    DialogScript declined;
    // The second dialog is the overwrite question for the existing name; the next answer declines
    // it.
    declined.then (DialogScript::confirmWith ("Pad"));
    declined.then ([] (ModernStyledDialog& d)
    {
        EXPECT_TRUE (d.getMessageLabel().getText().contains ("A preset named \"Pad\" already exists."));
        d.getCancelButton().triggerClick();
    });
    declined.run ([&] { b.onSavePresetClicked(); });
    // Exactly two dialogs: the name, then the overwrite question.
    ASSERT_EQ (declined.titles().size(), 2);
    EXPECT_TRUE (declined.titles()[1].equalsIgnoreCase ("Overwrite Preset?"));
    EXPECT_EQ (contents(), original);

    // Accepted: the file now holds the new state.
    DialogScript accepted;
    // The same two dialogs as above, but this time both are confirmed, so the file is replaced.
    accepted.then (DialogScript::confirmWith ("Pad"));
    accepted.then (DialogScript::confirm());
    accepted.run ([&] { b.onSavePresetClicked(); });
    EXPECT_NE (contents(), original);

    // Cancelling the name dialog writes nothing.
    const auto before = TestUserFolders::snapshotHome();
    // snapshotHome is taken before and after, so a write anywhere in the user folders would show.
    DialogScript cancelled;
    cancelled.then (DialogScript::cancel());
    cancelled.run ([&] { b.onSavePresetClicked(); });
    EXPECT_EQ (TestUserFolders::snapshotHome(), before);
}

TEST_F (PresetBrowser, RejectedNamesAreExplainedAndWriteNothing)
{
    auto& b = makeBar();
    makePreset ("Keep");
    setCurrent ("Keep", false);
    // Taken after Keep exists, so only writes caused by the rejected saves would show.
    const auto before = TestUserFolders::snapshotHome();

    // The names cover empty and blank text, dot names, parent and hidden paths, a tilde, both
    // separators and control characters. There is also an absolute path and one that is still an
    // escape after trimming.
    for (auto* name : { "", "   ", ".", "..", "../Escape", ".hidden", "~home", "a/b", "a\\b", "tab\there", "bell\x07",
                        "/abs", " ../up " })
    {
        DialogScript script;
        script.then (DialogScript::confirmWith (name));
        // True only for the empty name, so the rejection dialog's snapshot is written once rather
        // than for each name.
        script.then ([first = juce::String (name).isEmpty()] (ModernStyledDialog& d)
        {
            if (first)
                writeArtefact (snapshot (*d.getTopLevelComponent(), {}), "preset-invalid-name-dialog", "presets");

            d.getConfirmButton().triggerClick();
        });
        script.run ([&] { b.onSavePresetClicked(); });

        // Exactly two dialogs per name: the name dialog, then the rejection.
        ASSERT_EQ (script.titles().size(), 2) << name;
        EXPECT_TRUE (script.titles()[1].equalsIgnoreCase ("Invalid Name")) << name;
        EXPECT_EQ (TestUserFolders::snapshotHome(), before) << name;
        EXPECT_EQ (currentName(), "Keep");
    }
}

// Renames nothing and overwrites nothing: the new name Too Big has no existing file.
TEST_F (PresetBrowser, FailedSaveIsShownAndKeepsTheOldName)
{
    auto& b = makeBar();
    const auto old = makePreset ("Old");
    setCurrent ("Old", false);
    // Makes the bar pick up Old as the current preset before the save.
    b.refreshPresetList();

    DialogScript script;
    script.then (DialogScript::confirmWith ("Too Big"));
    script.then (DialogScript::confirm());

    {
        // The limit lives only in this block, around the save attempt and its dialogs; the checks
        // after it run without it.
        TestUserFolders::ScopedFileSizeLimit limit (16);
        script.run ([&] { b.onSavePresetClicked(); });
    }

    // Two dialogs: the name dialog, then the failure report, which the confirm answer dismisses.
    ASSERT_EQ (script.titles().size(), 2);
    EXPECT_TRUE (script.titles()[1].equalsIgnoreCase ("Save Failed"));
    EXPECT_FALSE (preset ("Too Big").exists());
    EXPECT_EQ (currentName(), "Old");
    EXPECT_EQ (b.selector.displayText, "Old");
}

TEST_F (PresetBrowser, BarDeletedWhileTheSaveDialogIsOpenIsNotTouched)
{
    makeBar();

    DialogScript script;
    // The answer destroys the bar and then confirms the name, as a host closing the editor
    // mid-dialog would.
    script.then ([this] (ModernStyledDialog& d)
    {
        bar.reset();   // the host closes the editor while the dialog waits
        d.getTextField().setText ("Orphan", false);
        d.getConfirmButton().triggerClick();
    });

    // A raw pointer is taken because the answer resets the unique_ptr while the save is still
    // running on that bar.
    auto* raw = bar.get();
    script.run ([raw] { raw->onSavePresetClicked(); });

    EXPECT_EQ (bar, nullptr);
    // The name was confirmed after the bar was gone, yet no file is written.
    EXPECT_FALSE (preset ("Orphan").exists());
}

//==============================================================================
TEST_F (PresetBrowser, DeleteRemovesTheSelectedPresetsOwnFile)
{
    // Two presets share the name Big: one in Halls, marked as a favourite, and one at the root.
    const auto hallBig = makePreset ("Halls/Big");
    const auto rootBig = makePreset ("Big");
    manager().favorites->toggleFavorite (hallBig);
    auto& b = makeBar();

    // Chosen in the menu: the Halls one, even though the root one is met first by name.
    b.handlePresetChosen (hallBig);
    // Choosing in the menu fixes the exact file, so the one in Halls is current even though the
    // root Big shares its name.
    EXPECT_EQ (b.getCurrentPresetFile(), hallBig);
    EXPECT_TRUE (b.heartButton.isFavorite);

    b.onDeletePresetClicked();
    EXPECT_FALSE (hallBig.exists());
    EXPECT_TRUE (rootBig.existsAsFile());
    EXPECT_EQ (currentName(), "");
    EXPECT_EQ (b.selector.displayText, "Select Preset");
    // Deleting the file leaves its favourites entry in place.
    EXPECT_TRUE (manager().favorites->favoritesFile.loadFileAsString().contains ("Big"));   // entry kept

    // With no current preset, delete does nothing.
    b.onDeletePresetClicked();
    // With no current preset, the second delete touches no file.
    EXPECT_TRUE (rootBig.existsAsFile());

    // A project the host restores names only the preset: with two files of that name, the one
    // the selector marks goes.
    makePreset ("Halls/Big");
    setCurrent ("Big", false);
    juce::MemoryBlock project;
    processor->getStateInformation (project);
    // The bar goes before the processor it points into is replaced.
    bar.reset();
    processor = std::make_unique<OrvalleAudioProcessor>();
    processor->setStateInformation (project.getData(), (int) project.getSize());
    auto& restored = makeBar();
    // After the restore only the name is known; the selector's match gives the root Big, the file
    // delete acts on.
    EXPECT_EQ (restored.getCurrentPresetFile(), rootBig);
    restored.onDeletePresetClicked();
    EXPECT_FALSE (rootBig.exists());
    EXPECT_TRUE (hallBig.existsAsFile());

    // A preset in a deeper folder belongs to no category: it is found through the whole tree.
    const auto buried = preset ("Halls/Deep/Buried");
    // Copies a file two levels deep, where no category reaches.
    ASSERT_TRUE (buried.getParentDirectory().createDirectory());
    ASSERT_TRUE (hallBig.copyFileTo (buried));
    setCurrent ("Buried", false);
    restored.refreshPresetList();
    // No category entry matches Buried.
    EXPECT_EQ (restored.selector.selectedIndex, -1);
    // Delete still finds the buried file through the whole tree.
    restored.onDeletePresetClicked();
    EXPECT_FALSE (buried.exists());
    EXPECT_EQ (restored.selector.displayText, "Select Preset");
}

TEST_F (PresetBrowser, FailedDeleteKeepsNameAndList)
{
    // Root can delete from a read-only folder, so the failure could not be shown.
    if (TestUserFolders::runningAsRoot())
        GTEST_SKIP() << "root deletes from read-only folders";

    const auto file = makePreset ("Locked/Stay");
    auto& b = makeBar();
    b.handlePresetChosen (file);
    // A read-only parent folder makes the delete fail.
    file.getParentDirectory().setReadOnly (true);

    b.onDeletePresetClicked();
    // Permission is restored before the checks, so an early stop cannot leave the folder
    // undeletable for teardown.
    file.getParentDirectory().setReadOnly (false);

    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (currentName(), "Stay");
    EXPECT_EQ (b.selector.displayText, "Stay");
    // The folder still has its category, so the list was not rebuilt without the preset.
    ASSERT_NE (category ("Locked"), nullptr);
}

TEST_F (PresetBrowser, DeleteTakesAnOldCopyOfThePresetWithIt)
{
    // A copy that a save over the preset moved aside and failed to remove: once the preset is
    // deleted, loading it by its name must not find its old contents there.
    const auto file = makePreset ("Pads/Pad");
    // A hidden sibling copy with an .old ending next to the preset.
    const auto copy = file.getSiblingFile (".Pad.orp.0badc0de.old");
    ASSERT_TRUE (file.copyFileTo (copy));

    auto& b = makeBar();
    b.handlePresetChosen (file);
    b.onDeletePresetClicked();
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (copy.exists());

    auto choosersOpened = 0;
    // Replaces the chooser with a counter, so no window opens and the test can count the requests.
    manager().launchChooser = [&choosersOpened] (const ProcessorPresetManager::ChooserRequest&,
                                                 ProcessorPresetManager::ChooserCallback) { ++choosersOpened; };
    // Loading the deleted file by its path finds no old contents and asks for a file instead,
    // counted once here.
    manager().loadPresetInternal (file);
    EXPECT_EQ (choosersOpened, 1);
}

TEST_F (PresetBrowser, HeartTogglesTheCurrentPresetsFavourite)
{
    const auto pad = makePreset ("Pads/Pad");
    auto& b = makeBar();

    // With no current preset the heart adds no favourite.
    b.heartButton.onClick();   // no current preset: nothing
    EXPECT_TRUE (manager().favorites->getFavoriteFiles().isEmpty());

    b.handlePresetChosen (pad);
    b.heartButton.onClick();
    EXPECT_TRUE (manager().favorites->isFavorite (pad));
    EXPECT_TRUE (b.heartButton.isFavorite);
    // A favourite makes a Favorites category appear first.
    EXPECT_EQ (categoryNames(), (std::vector<juce::String> { "Favorites", "Pads" }));

    b.heartButton.onClick();
    EXPECT_FALSE (manager().favorites->isFavorite (pad));
    EXPECT_FALSE (b.heartButton.isFavorite);
    // Removing the last favourite removes the Favorites category too.
    EXPECT_EQ (categoryNames(), (std::vector<juce::String> { "Pads" }));
}

//==============================================================================
TEST (PresetBarButtons, OnlyTheHistoryButtonsIgnoreClicksWhileDisabled)
{
    UndoButton undo;
    RedoButton redo;
    DiceButton dice;
    HeartButton heart;

    // The flag says whether a click on a disabled button still fires.
    const struct { PresetBarButton& button; bool clicksWhileDisabled; } cases[] = {
        { undo, false }, { redo, false }, { dice, true }, { heart, true },
    };

    for (const auto& c : cases)
    {
        int clicks = 0;
        c.button.onClick = [&clicks] { ++clicks; };
        c.button.setBounds (0, 0, 40, 40);
        // Disabled before the first release to test how each button treats clicks while disabled.
        c.button.setEnabled (false);

        // A right-button release inside the bounds counts as a click.
        c.button.mouseUp (mouseEvent (c.button, { 10.0f, 10.0f }, rightButton()));   // any button counts
        EXPECT_EQ (clicks, c.clicksWhileDisabled ? 1 : 0);

        c.button.setEnabled (true);
        c.button.mouseUp (mouseEvent (c.button, { 10.0f, 10.0f }));
        // Bounds run from 0 to 39, so x = 40 is just outside and fires nothing.
        c.button.mouseUp (mouseEvent (c.button, { 40.0f, 10.0f }));   // just outside
        // Enabled, only the release inside counts, adding exactly one click to each button's
        // total.
        EXPECT_EQ (clicks, c.clicksWhileDisabled ? 2 : 1);
    }
}

//==============================================================================
TEST_F (PresetBrowser, UndoAndRedoButtonsFollowTheUndoManager)
{
    auto& b = makeBar();
    auto& undo = processor->undoManager;
    auto& tree = processor->parameters.state;

    // An empty history leaves both buttons disabled.
    EXPECT_FALSE (b.undoButton.isEnabled());
    EXPECT_FALSE (b.redoButton.isEnabled());

    // A click on a disabled button does nothing.
    undo.beginNewTransaction();
    // One step enters the history, but the buttons are updated only when the bar's timer next
    // checks.
    tree.setProperty ("probe", 1, &undo);
    // The button is still disabled here, so this release does not undo.
    b.undoButton.mouseUp (mouseEvent (b.undoButton, { 10.0f, 10.0f }));
    EXPECT_EQ ((int) tree.getProperty ("probe"), 1);

    // The bar looks at the undo manager on its timer.
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return b.undoButton.isEnabled() && ! b.redoButton.isEnabled(); }));

    // Released outside: no click.
    b.undoButton.mouseUp (mouseEvent (b.undoButton, { 100.0f, 10.0f }));
    // x = 100 lies beyond the 90 pixel wide button, so no undo happens.
    EXPECT_EQ ((int) tree.getProperty ("probe"), 1);

    b.undoButton.mouseUp (mouseEvent (b.undoButton, { 10.0f, 10.0f }));
    // The undo removes the probe, since the property did not exist before the step.
    EXPECT_FALSE (tree.hasProperty ("probe"));
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return ! b.undoButton.isEnabled() && b.redoButton.isEnabled(); }));

    // Redo puts the property back with its value 1.
    b.redoButton.mouseUp (mouseEvent (b.redoButton, { 10.0f, 10.0f }));
    EXPECT_EQ ((int) tree.getProperty ("probe"), 1);
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return b.undoButton.isEnabled() && ! b.redoButton.isEnabled(); }));
}

TEST_F (PresetBrowser, DiceStaysInItsRangesAndHitsItsOdds)
{
    auto& b = makeBar();
    // A fixed seed makes the 3000 rolls the same on every run, so the odds checks below are
    // repeatable.
    b.random.setSeed (1234);

    const int rolls = 3000;
    std::map<juce::String, int> hits;
    std::set<int> modes;

    // True for whole numbers, such as 53.0, and false for 53.5.
    const auto isWhole = [] (float v) { return v == std::floor (v); };
    // Plain bounds for one parameter, and whether its values must be whole numbers.
    struct Range { const char* id; float low, high; bool whole; };
    const Range ranges[] = {
        { "decay", 25, 85, true }, { "size", 0, 80, true }, { "mix", 15, 55, true }, { "damping", 20, 75, true },
        { "predelay", 0, 35, true }, { "width", 60, 100, true }, { "stereo_drift", 25, 75, true }, { "sync_rate", 0, 6, true },
        { "mode_knob", 40, 95, false }, { "mod_rate", 30, 85, false }, { "mod_depth", 10, 45, false },
        { "mod_amount", 50, 90, false }, { "mod_pan", 40, 85, false }, { "damp_hf_freq", 30, 75, false },
        { "damp_hf_shelf", 60, 100, false }, { "damp_lf_freq", 40, 80, false }, { "damp_lf_mult", 70, 100, false },
        { "diff_early", 70, 100, false }, { "diff_late", 70, 100, false }, { "grain_density", 8, 50, false },
        { "grain_scatter", 30, 80, false }, { "grain_pitch", 0, 60, false }, { "grain_blend", 25, 65, false },
    };

    for (int i = 0; i < rolls; ++i)
    {
        b.randomiseParameters();
        // Collects every mode value seen, so the check at the end can ask that each of 0, 1 and 2
        // appeared.
        modes.insert ((int) raw ("mode"));
        hits["color"] += raw ("color") > 0.5f;
        hits["tempo_sync"] += raw ("tempo_sync") > 0.5f;

        // pitch is either exactly 50 or a whole number from 53 to 68.
        const auto pitch = raw ("pitch");
        if (pitch == 50.0f)
            ++hits["pitch50"];
        else
            EXPECT_TRUE (isWhole (pitch) && pitch >= 53.0f && pitch <= 68.0f) << pitch;

        for (auto* band : { "eq_100", "eq_250", "eq_630", "eq_1k6", "eq_4k", "eq_8k", "eq_16k" })
        {
            const auto gain = raw (band);
            // A zero gain counts toward the odds for zero; every gain must lie between −4 and 4.
            if (gain == 0.0f)
                ++hits["eqZero"];
            EXPECT_TRUE (gain >= -4.0f && gain <= 4.0f) << band << " " << gain;
        }

        for (const auto& r : ranges)
        {
            const auto v = raw (r.id);
            // A margin of 0.01 on each bound allows for float rounding at the edges.
            EXPECT_TRUE (v >= r.low - 0.01f && v <= r.high + 0.01f && (! r.whole || isWhole (v))) << r.id << " " << v;
        }
    }

    EXPECT_EQ (modes, (std::set<int> { 0, 1, 2 }));
    // For example, 15% of 3000 is 450 rolls; with the 0.03 margin, any count from 360 to 540
    // passes.
    EXPECT_NEAR (hits["color"] / (double) rolls, 0.15, 0.03);
    EXPECT_NEAR (hits["tempo_sync"] / (double) rolls, 0.20, 0.03);
    EXPECT_NEAR (hits["pitch50"] / (double) rolls, 0.70, 0.03);
    // Counted over all seven bands, that is 21000 gains, about 12600 of them zero.
    EXPECT_NEAR (hits["eqZero"] / (7.0 * rolls), 0.60, 0.02);

    // The dice leaves these alone.
    const auto& defaults = processor->parameters;
    // Normalised values are compared with each parameter's own default.
    for (auto* id : { "bypass", "freeze", "wet_lock", "inputGain", "outputGain", "hpFilter", "lpFilter" })
    {
        auto* p = defaults.getParameter (id);
        EXPECT_EQ (p->getValue(), p->getDefaultValue()) << id;
    }
}

TEST_F (PresetBrowser, OneUndoTakesBackTheWholeRollAndTheNameShowsTheMark)
{
    auto& b = makeBar();
    // Uses its own seed, separate from the odds test.
    b.random.setSeed (42);   // a fixed roll, so the count of moved parameters never depends on luck
    // Waits until the tree holds the starting values, so no earlier change enters the history
    // together with the roll.
    EXPECT_TRUE (TestMessageLoop::runUntil ([this] { return treeHoldsTheParameters(); }));

    // Normalised values, compared again below after the undo.
    std::map<juce::String, float> before;
    for (auto* p : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            before[ranged->paramID] = ranged->getValue();

    // With no preset loaded the selector shows a lone mark. The roll reaches the undo history
    // when the parameter tree takes in the new values, the mark and the undo button when the bar
    // looks next, each on its own timer.
    b.randomiseParameters();
    // Three things arrive on separate timers: the tree takes in the new values, the undo button is
    // enabled and the bare mark is shown.
    EXPECT_TRUE (TestMessageLoop::runUntil ([&]
    {
        return treeHoldsTheParameters() && b.undoButton.isEnabled() && b.selector.displayText == "*";
    }));
    EXPECT_EQ (b.selector.displayText, "*");
    // The whole roll is one undo step with this description.
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Dice Randomize");
    EXPECT_TRUE (b.undoButton.isEnabled());

    int changed = 0;
    for (auto& [id, value] : before)
        changed += processor->parameters.getParameter (id)->getValue() != value;
    // With this seed, at least 25 parameters move in the roll.
    EXPECT_GE (changed, 25);

    // The parameters stay back once the bar has seen the undo.
    b.undoButton.mouseUp (mouseEvent (b.undoButton, { 10.0f, 10.0f }));
    // Waiting for redo to become enabled shows the bar has seen the undo before the values are
    // checked.
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return b.redoButton.isEnabled(); }));

    for (auto& [id, value] : before)
        EXPECT_FLOAT_EQ (processor->parameters.getParameter (id)->getValue(), value) << id;

    setCurrent ("Hall", false);
    b.randomiseParameters();
    // With a current name, the mark is appended to it.
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return b.selector.displayText == "Hall*"; }));
}
