// MIDI learn driven from the editor: the menu's actions arm a learn, the next controller message
// that reaches processBlock maps it, the label confirms the controller, the mapping is kept in
// the mappings file, and "Remove Mapping" takes it out of both maps and the file again.

#include "tests/EditorTestSupport.h"
#include "tests/TestUserFolders.h"

using namespace EditorTestSupport;

namespace
{
    using Mappings = std::map<juce::String, int>;
    using Lists = std::map<int, std::vector<juce::String>>;

    class EditorMidiLearn : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            // The processor reads the mappings file when it is made: start without one.
            TestUserFolders::removeUserFiles();
            EditorFixture::SetUp();
            processor->prepareToPlay (48000.0, 64);

            // A short wait for an answer, so that no timeout is still pending when a test ends.
            OrvalleAudioProcessorEditor::setMidiLearnTimeoutForTesting (100);
        }

        void TearDown() override
        {
            EditorFixture::TearDown();
            OrvalleAudioProcessorEditor::setMidiLearnTimeoutForTesting (10000);
            TestUserFolders::removeUserFiles();
        }

        // One block of silence carrying the given controller messages, as a host delivers it.
        void sendControllers (std::initializer_list<std::pair<int, int>> controllers)
        {
            juce::MidiBuffer midi;
            int position = 0;

            for (auto [number, value] : controllers)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), position++);

            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            processor->processBlock (buffer, midi);
        }

        // The "param" to "cc" pairs the mappings file holds, or nothing when it is missing.
        static Mappings mappingsInFile()
        {
            Mappings result;

            if (auto xml = juce::parseXML (OrvalleAudioProcessor::getMidiMappingsFile()))
                for (auto* map : xml->getChildWithTagNameIterator ("Map"))
                    result[map->getStringAttribute ("param")] = map->getIntAttribute ("cc");

            return result;
        }

        Mappings parameterToController() const
        {
            const juce::ScopedLock lock (processor->midiMappingLock);
            return processor->parameterToController;
        }

        Lists controllerToParameters() const
        {
            const juce::ScopedLock lock (processor->midiMappingLock);
            return processor->controllerToParameters;
        }

        // The labels the window shows over its controls while learning.
        static std::vector<juce::Label*> learnLabels (OrvalleAudioProcessorEditor& window)
        {
            std::vector<juce::Label*> labels;

            for (auto* child : window.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    if (label->getText() == "Move controller to map..." || label->getText().endsWith (" mapped!"))
                        labels.push_back (label);

            return labels;
        }

        static constexpr int chooseMidiLearn = 1;
        static constexpr int chooseRemoveMapping = 3;
    };
}

TEST_F (EditorMidiLearn, LearnFromTheMenuMapsTheNextControllerAndRemoveMappingUndoesIt)
{
    auto& window = openEditor();
    window.setSize (1888, 1032);

    window.handleMidiLearnMenuResult (chooseMidiLearn, &window.decayKnob, "decay");
    ASSERT_EQ (learnLabels (window).size(), 1u);
    EXPECT_EQ (learnLabels (window)[0]->getText(), "Move controller to map...");
    EXPECT_TRUE (processor->midiLearnActive.load());

    // The learning message drives nothing; the mapping is made once the message thread runs.
    const auto decayBefore = raw ("decay");
    sendControllers ({ { 7, 100 } });
    EXPECT_FALSE (processor->midiLearnActive.load());
    EXPECT_EQ (raw ("decay"), decayBefore);
    EXPECT_TRUE (parameterToController().empty());

    EXPECT_TRUE (TestMessageLoop::runUntil ([&]
    {
        return ! parameterToController().empty() && learnLabels (window).size() == 1
            && learnLabels (window)[0]->getText() != "Move controller to map...";
    }));
    EXPECT_EQ (parameterToController(), (Mappings { { "decay", 7 } }));
    EXPECT_EQ (controllerToParameters(), (Lists { { 7, { "decay" } } }));
    EXPECT_EQ (mappingsInFile(), (Mappings { { "decay", 7 } }));

    ASSERT_EQ (learnLabels (window).size(), 1u);
    auto* label = learnLabels (window)[0];
    EXPECT_EQ (label->getText(), "CC 7 mapped!");
    EXPECT_EQ (label->findColour (juce::Label::backgroundColourId), juce::Colour (0xff003c00));

    // The confirmation goes after a second; from then on the controller drives the knob.
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return learnLabels (window).empty(); }));
    sendControllers ({ { 7, 127 } });
    EXPECT_EQ (parameter ("decay").getValue(), 1.0f);

    // A second parameter on the same controller, then the two removals: the first leaves the
    // other mapped, the second erases the controller's entry; the file follows each time.
    window.handleMidiLearnMenuResult (chooseMidiLearn, &window.mixKnob, "mix");
    sendControllers ({ { 7, 10 } });
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return parameterToController().count ("mix") > 0; }));
    EXPECT_EQ (controllerToParameters(), (Lists { { 7, { "decay", "mix" } } }));
    EXPECT_EQ (mappingsInFile(), (Mappings { { "decay", 7 }, { "mix", 7 } }));

    window.handleMidiLearnMenuResult (chooseRemoveMapping, &window.decayKnob, "decay");
    EXPECT_EQ (parameterToController(), (Mappings { { "mix", 7 } }));
    EXPECT_EQ (controllerToParameters(), (Lists { { 7, { "mix" } } }));
    EXPECT_EQ (mappingsInFile(), (Mappings { { "mix", 7 } }));

    window.handleMidiLearnMenuResult (chooseRemoveMapping, &window.mixKnob, "mix");
    EXPECT_TRUE (parameterToController().empty());
    EXPECT_TRUE (controllerToParameters().empty());
    ASSERT_TRUE (OrvalleAudioProcessor::getMidiMappingsFile().existsAsFile());
    EXPECT_TRUE (mappingsInFile().empty());

    // Removing a mapping that is already gone changes nothing, and a removed controller is free.
    window.handleMidiLearnMenuResult (chooseRemoveMapping, &window.mixKnob, "mix");
    EXPECT_TRUE (parameterToController().empty());
    const auto mixBefore = raw ("mix");
    sendControllers ({ { 7, 0 } });
    EXPECT_EQ (raw ("mix"), mixBefore);
}

TEST_F (EditorMidiLearn, ALearnOutlivesTheEditorThatArmedItAndCompletesOnTheNextController)
{
    auto& window = openEditor();
    window.handleMidiLearnMenuResult (chooseMidiLearn, &window.sizeKnob, "size");
    closeEditor();

    // Its timeout finds no editor and leaves the learn armed.
    EXPECT_TRUE (TestMessageLoop::settle());
    EXPECT_TRUE (processor->midiLearnActive.load());

    sendControllers ({ { 21, 64 } });
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return ! parameterToController().empty(); }));
    EXPECT_FALSE (processor->midiLearnActive.load());
    EXPECT_EQ (parameterToController(), (Mappings { { "size", 21 } }));
    EXPECT_EQ (mappingsInFile(), (Mappings { { "size", 21 } }));

    // A new window starts without a label and shows the mapping in its menu.
    auto& next = openEditor();
    EXPECT_TRUE (learnLabels (next).empty());
    EXPECT_EQ (next.createMidiLearnMenu ("size").getNumItems(), 3);   // "MIDI Learn", "CC: 21", "Remove Mapping"
}

TEST_F (EditorMidiLearn, AnUnansweredLearnIsCancelledAndALaterControllerMapsNothing)
{
    auto& window = openEditor();
    window.handleMidiLearnMenuResult (chooseMidiLearn, &window.decayKnob, "decay");

    EXPECT_TRUE (TestMessageLoop::runUntil ([&]
    {
        return ! processor->midiLearnActive.load() && learnLabels (window).empty();
    }));

    // Whatever the controller starts has run before the checks.
    sendControllers ({ { 30, 90 } });
    EXPECT_TRUE (TestMessageLoop::settle());
    EXPECT_TRUE (parameterToController().empty());
    EXPECT_FALSE (OrvalleAudioProcessor::getMidiMappingsFile().exists());
}

TEST_F (EditorMidiLearn, ALearnTakenJustBeforeTheTimeoutStillShowsItsConfirmation)
{
    auto& window = openEditor();
    window.handleMidiLearnMenuResult (chooseMidiLearn, &window.decayKnob, "decay");

    // The audio thread takes the learn (it lowers the flag, then posts the completion), and the
    // timeout runs before that completion reaches the message thread: the loop runs until the
    // timeout has fallen due, and the label then lives on for a second awaiting the completion.
    processor->midiLearnActive = false;
    pumpMessages (250);

    std::function<void (int)> completion;
    {
        const juce::ScopedLock lock (processor->midiMappingLock);
        completion = processor->onMidiLearned;
    }

    ASSERT_TRUE (completion != nullptr) << "a learn in flight keeps its callback";
    completion (9);
    EXPECT_TRUE (TestMessageLoop::runUntil ([&]
    {
        return learnLabels (window).size() == 1 && learnLabels (window)[0]->getText() != "Move controller to map...";
    }));

    ASSERT_EQ (learnLabels (window).size(), 1u);
    EXPECT_EQ (learnLabels (window)[0]->getText(), "CC 9 mapped!");

    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return learnLabels (window).empty(); }));
}
