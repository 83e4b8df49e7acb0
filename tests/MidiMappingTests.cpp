/*
 * Tests how the processor reads, writes and applies its MIDI controller mappings, and how MIDI
 * learn completes. Each test starts and ends with the user files removed, writes a mappings file
 * by hand where it needs one, and builds processors that have read that file by the time
 * makeProcessor returns. Results are checked in two maps: parameter identifier to controller, and
 * controller to the ordered list of identifiers it drives. Controllers reach the processor through
 * processBlock, while learn completions are posted to the message loop, which the tests run
 * explicitly with TestMessageLoop.
 */
#include <gtest/gtest.h>

#include "processor/OrvalleAudioProcessor.h"
#include "tests/AllocationCounter.h"
#include "tests/ParameterAccess.h"
#include "tests/TestMessageLoop.h"
#include "tests/TestUserFolders.h"

#include <thread>

using namespace ParameterAccess;

namespace
{
    using Mappings = std::map<juce::String, int>;
    using Lists = std::map<int, std::vector<juce::String>>;

    // Every helper and check uses the path the processor itself reports, so they all touch the
    // same file.
    juce::File mappingsFile()   { return OrvalleAudioProcessor::getMidiMappingsFile(); }

    void writeMappingsFile (const juce::String& text)
    {
        // ASSERT_* in a void helper only returns from the helper; the calling test goes on, so a
        // failed setup also shows up as later failed checks.
        ASSERT_TRUE (mappingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (mappingsFile().replaceWithText (text));
    }

    // The bytes as they stand (juce::File::replaceWithData would delete the file for none).
    void writeMappingsBytes (const char* bytes, size_t size)
    {
        // A test that needs an empty file uses File::create instead.
        ASSERT_GT (size, 0u);
        ASSERT_TRUE (mappingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (mappingsFile().replaceWithData (bytes, size));
    }

    juce::String mapElement (const juce::String& param, const juce::String& cc)
    {
        // Values go in unescaped, so a test can write odd controller text such as "12abc" or a
        // blank.
        return "<Map param=\"" + param + "\" cc=\"" + cc + "\"/>";
    }

    juce::String mappingsDocument (const juce::String& children)
    {
        // The declaration names no encoding, unlike the one the processor writes.
        return "<?xml version=\"1.0\"?><OrvalleMidiMappings>" + children + "</OrvalleMidiMappings>";
    }

    std::unique_ptr<OrvalleAudioProcessor> makeProcessor()
    {
        auto processor = std::make_unique<OrvalleAudioProcessor>();
        // The 64-sample block size matches the blocks processBlock below passes by default.
        processor->prepareToPlay (44100.0, 64);
        return processor;
    }

    void processBlock (OrvalleAudioProcessor& processor, juce::MidiBuffer& midi, int numSamples = 64)
    {
        // Two channels of silence: only the MIDI matters to these tests.
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    void sendControllers (OrvalleAudioProcessor& processor, std::initializer_list<std::pair<int, int>> controllers)
    {
        juce::MidiBuffer midi;
        int position = 0;

        // Each controller gets its own sample position, 0, 1, 2 and on, so their order in the
        // block is the order given.
        for (auto [number, value] : controllers)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), position++);

        processBlock (processor, midi);
    }

    // The raw value a parameter takes for a controller value, through its normalised range.
    float expectedRaw (OrvalleAudioProcessor& processor, const char* id, int controllerValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        // Example: value 127 gives 1.0, the top of the range; value 64 gives about 0.504, which
        // the range's skew then maps before snapping to a legal value.
        return range.snapToLegalValue (range.convertFrom0to1 ((float) controllerValue / 127.0f));
    }

    void armLearn (OrvalleAudioProcessor& processor, const juce::String& id, std::function<void (int)> callback)
    {
        {
            const juce::ScopedLock lock (processor.midiMappingLock);
            // The target and callback are set under the same lock the processor uses for its maps.
            processor.midiLearnParameterID = id;
            processor.onMidiLearned = std::move (callback);
        }

        // The flag goes up only after both are in place, so an armed learn finds them already set.
        processor.midiLearnActive = true;
    }

    // Runs the message loop until every call posted to it has run.
    void dispatchPendingMessages()
    {
        // EXPECT rather than ASSERT, so a loop that does not settle fails the test without
        // stopping TearDown's cleanup.
        EXPECT_TRUE (TestMessageLoop::settle());
    }

    struct MidiMappingTest : public ::testing::Test
    {
        void SetUp() override      { TestUserFolders::removeUserFiles(); }
        // Any completion still queued runs first, so it cannot land in a later test, and only then
        // are the files removed.
        void TearDown() override   { dispatchPendingMessages(); TestUserFolders::removeUserFiles(); }
    };
}

//==============================================================================
TEST_F (MidiMappingTest, ReadsTheFileIncludingLowerCaseTagsAndSkipsOtherElements)
{
    // Element names match in any case but attribute names do not: map and MAP are read, Mapping is
    // another element, PARAM and CC are not read, and an element without param is skipped.
    writeMappingsFile ("<?xml version=\"1.0\"?>\n<orvallemidimappings>"
                       "<map param=\"decay\" cc=\"7\"/>"
                       "<MAP param=\"mix\" cc=\"7\"/>"
                       "<Mapping param=\"size\" cc=\"8\"/>"
                       "<Map PARAM=\"width\" cc=\"9\"/>"
                       "<Map param=\"width\" CC=\"9\"/>"
                       "<Map cc=\"10\"/>"
                       "<Map param=\"not_a_parameter\" cc=\"11\"/>"
                       "</orvallemidimappings>");

    auto processor = makeProcessor();

    // Both decay and mix share controller 7 in file order, and an identifier the layout does not
    // know is kept like any other.
    EXPECT_EQ (processor->parameterToController, (Mappings { { "decay", 7 }, { "mix", 7 }, { "not_a_parameter", 11 } }));
    EXPECT_EQ (processor->controllerToParameters, (Lists { { 7, { "decay", "mix" } }, { 11, { "not_a_parameter" } } }));

    // An identifier that names no parameter does nothing when its controller arrives, and is
    // written back by the next save.
    const auto before = allRawValues (*processor);
    sendControllers (*processor, { { 11, 100 } });
    EXPECT_EQ (allRawValues (*processor), before);

    processor->saveMidiMappings();
    EXPECT_TRUE (mappingsFile().loadFileAsString().contains ("<Map param=\"not_a_parameter\" cc=\"11\"/>"));
}

TEST_F (MidiMappingTest, ControllerNumbersAreReadLikeAtoiWithoutWrapping)
{
    // Whitespace and a sign are skipped, digits are read up to the first non-digit, and no digits
    // give 0; any result outside 0 to 127 drops the mapping. Example: 4294967303 is 2^32 + 7 and
    // 18446744073709551623 is 2^64 + 7, which would become 7 if the reading wrapped.
    const struct { const char* text; int expected; } cases[] = {
        { "7", 7 },       { " 7", 7 },       { "\t\n12", 12 },   { "+5", 5 },
        { "12abc", 12 },  { "abc", 0 },      { "", 0 },          { "-0", 0 },
        { "127", 127 },   { "128", -1 },     { "200", -1 },      { "-1", -1 },
        { "2147483648", -1 }, { "4294967303", -1 }, { "18446744073709551623", -1 },
        { "99999999999999999999999999999999", -1 }, { "-4294967295", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("cc=\"") + c.text + "\"");
        writeMappingsFile (mappingsDocument (mapElement ("mix", c.text)));
        auto processor = makeProcessor();

        // A negative expected value marks a dropped mapping, not a controller number.
        if (c.expected < 0)
        {
            EXPECT_TRUE (processor->parameterToController.empty());
            EXPECT_TRUE (processor->controllerToParameters.empty());
        }
        else
        {
            EXPECT_EQ (processor->parameterToController, (Mappings { { "mix", c.expected } }));
            EXPECT_EQ (processor->controllerToParameters, (Lists { { c.expected, { "mix" } } }));
        }
    }
}

TEST_F (MidiMappingTest, FilesThatCannotBeReadLeaveTheMapsEmptyAndAreNeverWrittenOver)
{
    const auto file = mappingsFile();
    // A NUL would end the text read; the documents around it are complete.
    const char nulFirst[] = "\0<OrvalleMidiMappings><Map param=\"mix\" cc=\"9\"/></OrvalleMidiMappings>";
    // Each array's size counts its NULs, and the writes below leave out only the terminator the
    // literal adds.
    const char nulInside[] = "<OrvalleMidiMappings><Map param=\"mix\" cc=\"7\"/>\0<Map param=\"size\" cc=\"9\"/></OrvalleMidiMappings>";
    const char nulLast[] = "<OrvalleMidiMappings><Map param=\"mix\" cc=\"9\"/></OrvalleMidiMappings>\r\n\0";
    // E0 80 80 is an over-long UTF-8 form of U+0000, which a lax decoder would turn into a NUL.
    const char overLongNul[] = "<OrvalleMidiMappings><Map param=\"mix\" cc=\"9\"/></OrvalleMidiMappings>\r\n\xe0\x80\x80<!-- notes -->";
    const char binary[] = { 'V', 'C', '2', '!', 0, 1, 2, 3 };

    const struct
    {
        const char* name;
        std::function<void()> make;
        bool writable;   // nothing usable in it is lost by writing over it
        // Makes the file unreadable to this process for as long as the processor is built and
        // edited below.
        bool unreadableMode = false;
    } cases[] = {
        { "missing",       [] {}, true },
        { "empty",         [&] { ASSERT_TRUE (file.create()); }, true },
        { "blank",         [&] { writeMappingsBytes (" \r\n", 3); }, true },
        { "folder",        [&] { ASSERT_TRUE (file.createDirectory()); }, false },
        { "named pipe",    [&] { ASSERT_TRUE (file.getParentDirectory().createDirectory());
                                 ASSERT_TRUE (TestUserFolders::makeNamedPipe (file)); }, false },
        { "link loop",     [&] { ASSERT_TRUE (file.getParentDirectory().createDirectory());
                                 // The link's target is its own name, so resolving it never ends.
                                 ASSERT_TRUE (TestUserFolders::makeLink (file, file.getFileName())); }, false },
        { "no permission", [] { writeMappingsFile (mappingsDocument (mapElement ("mix", "7"))); }, false, true },
        { "not xml",       [] { writeMappingsFile ("cc=7 param=mix"); }, false },
        { "no root",       [] { writeMappingsFile ("<?xml version=\"1.0\"?>"); }, false },
        { "unclosed",      [] { writeMappingsFile ("<OrvalleMidiMappings><Map param=\"mix\" cc=\"7\"/>"); }, false },
        { "other root",    [] { writeMappingsFile ("<MidiMappings>" + mapElement ("mix", "7") + "</MidiMappings>"); }, false },
        { "NUL byte first",         [&] { writeMappingsBytes (nulFirst, sizeof (nulFirst) - 1); }, false },
        { "NUL byte in the middle", [&] { writeMappingsBytes (nulInside, sizeof (nulInside) - 1); }, false },
        { "NUL byte last",          [&] { writeMappingsBytes (nulLast, sizeof (nulLast) - 1); }, false },
        { "over-long NUL",          [&] { writeMappingsBytes (overLongNul, sizeof (overLongNul) - 1); }, false },
        { "binary",        [&] { writeMappingsBytes (binary, sizeof (binary)); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Root reads a file of any mode.
        if (c.unreadableMode && TestUserFolders::runningAsRoot())
            continue;

        // Each case starts from no user files; SetUp clears them only before the first case.
        TestUserFolders::removeUserFiles();
        c.make();
        // Taken after the case is made and before any processor exists, so the comparison below
        // shows whether the processor changed the path.
        const TestUserFolders::PathSnapshot before (file);
        std::unique_ptr<OrvalleAudioProcessor> processor;

        {
            // Access is removed only when the case asks, and given back at the end of this block,
            // before the path is compared or rewritten.
            const TestUserFolders::ScopedNoAccess noAccess (file, c.unreadableMode);
            processor = makeProcessor();
            EXPECT_TRUE (processor->parameterToController.empty());
            EXPECT_TRUE (processor->controllerToParameters.empty());

            // A learn, a second learn and a removal: the maps hold them in any case.
            processor->applyLearnedController ("decay", {}, 20);
            processor->applyLearnedController ("size", {}, 21);
            processor->removeMidiMapping ("decay");
            EXPECT_EQ (processor->parameterToController, (Mappings { { "size", 21 } }));
            EXPECT_EQ (processor->controllerToParameters, (Lists { { 21, { "size" } } }));
        }

        if (c.writable)
        {
            // A fresh processor reads what the saves wrote, so its map matches this one.
            EXPECT_EQ (makeProcessor()->parameterToController, processor->parameterToController);
            continue;
        }

        // Three saves ran, yet the path is exactly as the case made it.
        EXPECT_TRUE (TestUserFolders::PathSnapshot (file) == before);

        // Once the file can be read (here another instance wrote it), the changes this instance
        // holds go on top of what it holds.
        ASSERT_TRUE (file.deleteRecursively());
        writeMappingsFile (mappingsDocument (mapElement ("mix", "7") + mapElement ("decay", "3")));
        processor->applyLearnedController ("width", {}, 22);

        // The learn merged with the file: mix comes from the other instance, decay stays gone
        // because this instance removed it, and size and width are this instance's.
        const Mappings expected { { "mix", 7 }, { "size", 21 }, { "width", 22 } };
        EXPECT_EQ (processor->parameterToController, expected);
        EXPECT_EQ (makeProcessor()->parameterToController, expected);
    }
}

TEST_F (MidiMappingTest, InstancesKeepTheMappingsOthersWroteMeanwhile)
{
    // Two instances made before either learns, as in two hosts open side by side.
    auto first = makeProcessor();
    auto second = makeProcessor();

    first->applyLearnedController ("decay", {}, 20);
    // Each learn saves; second's save takes in first's mapping from the file before writing, so
    // neither instance loses the other's.
    second->applyLearnedController ("size", {}, 21);

    const Mappings both { { "decay", 20 }, { "size", 21 } };
    EXPECT_EQ (second->parameterToController, both) << "the maps hold what was written";
    EXPECT_EQ (second->controllerToParameters, (Lists { { 20, { "decay" } }, { 21, { "size" } } }));

    auto third = makeProcessor();
    EXPECT_EQ (third->parameterToController, both);
    sendControllers (*third, { { 20, 0 } });
    // Controller value 0 puts decay at the bottom of its range, which shows third drives the
    // mapping it read.
    EXPECT_EQ (rawValue (*third, "decay"), 0.0f);

    // A removal takes away only its parameter, and an instance that still holds that mapping
    // does not bring it back with its own next learn; a learn moves a parameter another instance
    // mapped.
    second->removeMidiMapping ("decay");
    first->applyLearnedController ("mix", {}, 22);
    third->applyLearnedController ("size", {}, 23);

    // decay stays removed although first still held it when it learned mix, and size now sits on
    // 23 alone.
    const Mappings expected { { "mix", 22 }, { "size", 23 } };
    EXPECT_EQ (third->parameterToController, expected);
    EXPECT_EQ (third->controllerToParameters, (Lists { { 22, { "mix" } }, { 23, { "size" } } }));
    EXPECT_EQ (makeProcessor()->parameterToController, expected);
}

TEST_F (MidiMappingTest, FilesThatAreNotUtf8AreReadSafely)
{
    // Found by fuzzing: the parser read past the end of the file's bytes (byte 0xfa cuts off a
    // multi-byte sequence near the end).
    const char cutOff[] = "<orvallemidimappings><map pa\x87" "am=\"mix\" cc=\" 3\"<orvallemidimappings><map p"
                          "a\x87" "am=\"mix\" cc=\" 3\"/><map /><map param=\"mix\" cc=\"" "5\"/></ovr"
                          "allemidimapp\x09\xfa\x09\x09\x19\x09\x09\x09gs>";
    writeMappingsBytes (cutOff, sizeof (cutOff) - 1);
    // No mapping survives the broken markup.
    EXPECT_TRUE (makeProcessor()->parameterToController.empty());

    // A file holding nothing but a byte-order mark once made the decoding read past its end.
    writeMappingsBytes ("\xef\xbb\xbf", 3);
    // A byte-order mark and nothing else: no document, so no mappings.
    EXPECT_TRUE (makeProcessor()->parameterToController.empty());

    // Bytes that are not UTF-8 are read as Windows-1252.
    const char latin[] = "<OrvalleMidiMappings><Map param=\"caf\xe9\" cc=\"7\"/></OrvalleMidiMappings>";
    // E9 is é in Windows-1252, so the name becomes café, which UTF-8 spells C3 A9.
    writeMappingsBytes (latin, sizeof (latin) - 1);
    EXPECT_EQ (makeProcessor()->parameterToController, (Mappings { { juce::String::fromUTF8 ("caf\xc3\xa9"), 7 } }));

    // The five bytes that Windows-1252 leaves undefined read as the C1 controls of the same
    // numbers: no two names become one, and nothing XML forbids (&#7;) is written back.
    const char undefined[] = "<OrvalleMidiMappings><Map param=\"a\x81\" cc=\"7\"/><Map param=\"a\x8d\" cc=\"8\"/>"
                             "<Map param=\"a\x8f\x90\x9d\" cc=\"9\"/></OrvalleMidiMappings>";
    writeMappingsBytes (undefined, sizeof (undefined) - 1);
    const Mappings expected { { juce::String::fromUTF8 ("a\xc2\x81"), 7 }, { juce::String::fromUTF8 ("a\xc2\x8d"), 8 },
                              { juce::String::fromUTF8 ("a\xc2\x8f\xc2\x90\xc2\x9d"), 9 } };
    auto processor = makeProcessor();
    EXPECT_EQ (processor->parameterToController, expected);

    processor->saveMidiMappings();
    // The saved text holds no character reference XML 1.0 forbids, and reading it back gives the
    // same three names.
    EXPECT_FALSE (mappingsFile().loadFileAsString().contains ("&#7;"));
    EXPECT_EQ (makeProcessor()->parameterToController, expected);
}

TEST_F (MidiMappingTest, AParameterNamedTwiceIsDrivenByBothUntilTheNextSave)
{
    // The later element wins in the parameter map, but both controllers keep mix in their lists.
    writeMappingsFile (mappingsDocument (mapElement ("mix", "3") + mapElement ("mix", "5")));
    auto processor = makeProcessor();

    EXPECT_EQ (processor->parameterToController, (Mappings { { "mix", 5 } }));
    EXPECT_EQ (processor->controllerToParameters, (Lists { { 3, { "mix" } }, { 5, { "mix" } } }));

    sendControllers (*processor, { { 3, 127 } });
    // 127 sets mix to 100, the top of its range, and controller 5 at 0 then sets it to 0: both
    // controllers drive it.
    EXPECT_EQ (rawValue (*processor, "mix"), 100.0f);
    sendControllers (*processor, { { 5, 0 } });
    EXPECT_EQ (rawValue (*processor, "mix"), 0.0f);

    // The save keeps only the mapping left in the parameter map, so controller 3 disappears from
    // the file.
    processor->saveMidiMappings();
    const auto written = mappingsFile().loadFileAsString();
    EXPECT_TRUE (written.contains (mapElement ("mix", "5")));
    EXPECT_FALSE (written.contains ("cc=\"3\""));
}

TEST_F (MidiMappingTest, LearnedMappingsAreWrittenInTheFileFormatAndReadBack)
{
    auto processor = makeProcessor();
    // Learned out of identifier order, with decay and mix sharing 7; each learn saves the whole
    // file.
    processor->applyLearnedController ("width", {}, 21);
    processor->applyLearnedController ("decay", {}, 7);
    processor->applyLearnedController ("mix", {}, 7);

    // The written file lists mappings sorted by identifier, indents them by two spaces and ends
    // lines with CRLF.
    EXPECT_EQ (mappingsFile().loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<OrvalleMidiMappings>\r\n"
               "  <Map param=\"decay\" cc=\"7\"/>\r\n"
               "  <Map param=\"mix\" cc=\"7\"/>\r\n"
               "  <Map param=\"width\" cc=\"21\"/>\r\n"
               "</OrvalleMidiMappings>\r\n");

    auto reread = makeProcessor();
    EXPECT_EQ (reread->parameterToController, processor->parameterToController);
    EXPECT_EQ (reread->controllerToParameters, processor->controllerToParameters);

    // Each removal saves as well; once the last is gone the root is written as an empty element.
    for (auto id : { "width", "decay", "mix" })
        processor->removeMidiMapping (id);

    EXPECT_EQ (mappingsFile().loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<OrvalleMidiMappings/>\r\n");
}

TEST_F (MidiMappingTest, RemovingAMappingKeepsTheOtherParametersOfItsController)
{
    writeMappingsFile (mappingsDocument (mapElement ("decay", "4") + mapElement ("mix", "4") + mapElement ("size", "6")));
    auto processor = makeProcessor();

    // Removing decay takes it out of controller 4's list but leaves mix there.
    processor->removeMidiMapping ("decay");
    EXPECT_EQ (processor->controllerToParameters, (Lists { { 4, { "mix" } }, { 6, { "size" } } }));

    // Removing the only parameter on 6 drops controller 6 from the list map, not just its list's
    // contents.
    processor->removeMidiMapping ("size");
    EXPECT_EQ (processor->controllerToParameters, (Lists { { 4, { "mix" } } }));
    EXPECT_EQ (processor->parameterToController, (Mappings { { "mix", 4 } }));

    processor->removeMidiMapping ("width");   // never mapped: nothing happens
    EXPECT_EQ (processor->parameterToController, (Mappings { { "mix", 4 } }));

    // The removals were saved, so a fresh processor reads only mix on 4.
    auto reread = makeProcessor();
    EXPECT_EQ (reread->parameterToController, (Mappings { { "mix", 4 } }));
}

TEST_F (MidiMappingTest, AFailedWriteKeepsTheMapsAndTheOldFile)
{
    writeMappingsFile (mappingsDocument (mapElement ("mix", "4")));
    const auto before = mappingsFile().loadFileAsString();
    auto processor = makeProcessor();

    {
        // While the file size limit holds, the save cannot complete.
        TestUserFolders::ScopedFileSizeLimit limit (16);
        processor->applyLearnedController ("decay", {}, 7);
    }

    EXPECT_EQ (mappingsFile().loadFileAsString(), before);
    EXPECT_EQ (processor->parameterToController, (Mappings { { "decay", 7 }, { "mix", 4 } }));
    // Neither the old file is replaced nor the in-memory learn undone, and no hidden temporary
    // file stays in the folder.
    EXPECT_EQ (TestUserFolders::hiddenFilesLeftIn (mappingsFile().getParentDirectory()).size(), 0)
        << "no temporary file left behind";
}

//==============================================================================
TEST_F (MidiMappingTest, AControllerSetsEveryMappedParameterThroughItsRange)
{
    // Three parameters share controller 3, and lpFilter on controller 4 must not move when 3
    // arrives.
    writeMappingsFile (mappingsDocument (mapElement ("mix", "3") + mapElement ("hpFilter", "3")
                                         + mapElement ("mode_knob", "3") + mapElement ("lpFilter", "4")));
    auto processor = makeProcessor();

    // Values 0, 1, 64, 100 and 127 cover both ends and the middle of the controller range.
    for (int value : { 0, 1, 64, 100, 127 })
    {
        SCOPED_TRACE (value);
        sendControllers (*processor, { { 3, value } });

        for (auto id : { "mix", "hpFilter", "mode_knob" })
            EXPECT_FLOAT_EQ (rawValue (*processor, id), expectedRaw (*processor, id, value)) << id;
    }

    // hpFilter follows its 0.3 skew: half way up the controller is far below half its range.
    sendControllers (*processor, { { 3, 64 } });
    EXPECT_LT (rawValue (*processor, "hpFilter"), 200.0f);
    EXPECT_EQ (rawValue (*processor, "lpFilter"), 7410.0f) << "on another controller";
}

TEST_F (MidiMappingTest, TheHostHearsOfEveryListedParameterInListOrder)
{
    auto processor = makeProcessor();

    // Every parameter, one named twice more, and an identifier that names none, repeated into a
    // list several times longer than the layout; and a short list naming "mix" twice.
    std::vector<juce::String> pool { "not_a_parameter", "mix" };

    // Every parameter's identifier, in the processor's order.
    for (auto* parameter : processor->getParameters())
        pool.push_back (dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID);

    pool.push_back ("mix");

    std::vector<juce::String> longList;

    for (int round = 0; round < 5; ++round)
        longList.insert (longList.end(), pool.begin(), pool.end());

    std::vector<juce::String> shortList { "mix", "not_a_parameter", "mix" };

    {
        // The lists are set directly under the lock, skipping the file, to reach lengths and
        // repeats a read would not produce.
        const juce::ScopedLock lock (processor->midiMappingLock);
        processor->controllerToParameters[3] = longList;
        processor->controllerToParameters[4] = shortList;
    }

    using Notification = std::pair<int, float>;

    struct Recorder : juce::AudioProcessorListener
    {
        // Keeps each notification in the order it arrives, with its parameter index and normalised
        // value.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            heard.emplace_back (index, value);
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::vector<Notification> heard;
    } recorder;

    std::vector<Notification> expected;

    // Expected order: each known identifier of controller 3's list with 100/127, then controller
    // 4's list with 5/127; unknown identifiers are skipped and repeats are heard each time.
    for (const auto& [list, value] : { std::pair { &longList, 100 }, std::pair { &shortList, 5 } })
        for (const auto& id : *list)
            if (auto* parameter = processor->parameters.getParameter (id))
                expected.emplace_back (parameter->getParameterIndex(), (float) value / 127.0f);

    processor->addListener (&recorder);
    sendControllers (*processor, { { 3, 100 }, { 4, 5 } });
    processor->removeListener (&recorder);

    // Each round holds 43 known identifiers, the layout's parameters plus mix twice more, times
    // five rounds, plus mix twice from the short list.
    ASSERT_EQ (expected.size(), 5u * 43u + 2u);
    EXPECT_EQ (recorder.heard, expected);
}

TEST_F (MidiMappingTest, SwitchAndChoiceParametersSnapToTheirSteps)
{
    writeMappingsFile (mappingsDocument (mapElement ("freeze", "20") + mapElement ("mode", "21")));
    auto processor = makeProcessor();

    // freeze switches from 0 to 1 at 64, and mode's three choices change at 32 and 96.
    const struct { int value; float freeze; float mode; } cases[] = {
        { 0, 0, 0 }, { 31, 0, 0 }, { 32, 0, 1 }, { 63, 0, 1 },
        { 64, 1, 1 }, { 95, 1, 1 }, { 96, 1, 2 }, { 127, 1, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        sendControllers (*processor, { { 20, c.value }, { 21, c.value } });
        // Exact comparison, since both parameters snap to whole steps.
        EXPECT_EQ (rawValue (*processor, "freeze"), c.freeze);
        EXPECT_EQ (rawValue (*processor, "mode"), c.mode);
    }
}

TEST_F (MidiMappingTest, ControllerOneDrivesAModeDependentParameterWhenUnmapped)
{
    // Unmapped controller 1 drives decay, size or mode_knob for mode 0, 1 or 2, and nothing else
    // moves.
    const struct { float mode; const char* target; } cases[] = {
        { 0, "decay" }, { 1, "size" }, { 2, "mode_knob" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        auto processor = makeProcessor();
        setRaw (*processor, "mode", c.mode);

        auto expected = allRawValues (*processor);
        // Only the target is expected to change; every other raw value stays as it was before the
        // controller.
        expected[c.target] = expectedRaw (*processor, c.target, 127);

        sendControllers (*processor, { { 1, 127 } });
        EXPECT_EQ (allRawValues (*processor), expected);
    }

    auto processor = makeProcessor();
    sendControllers (*processor, { { 1, 127 } });
    // With mode left at its default, controller 1 drives decay.
    EXPECT_EQ (rawValue (*processor, "decay"), 99.0f);

    // On another channel it is still controller 1.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (16, 1, 0), 0);
    processBlock (*processor, midi);
    EXPECT_EQ (rawValue (*processor, "decay"), 0.0f);
}

TEST_F (MidiMappingTest, AMappingOnControllerOneReplacesTheFallback)
{
    writeMappingsFile (mappingsDocument (mapElement ("mix", "1")));
    auto processor = makeProcessor();

    // Mapped to mix, controller 1 moves only mix; the mode-dependent target stays where it was.
    auto expected = allRawValues (*processor);
    expected["mix"] = 100.0f;

    sendControllers (*processor, { { 1, 127 } });
    EXPECT_EQ (allRawValues (*processor), expected);
}

TEST_F (MidiMappingTest, MessagesOtherThanControllersAreIgnored)
{
    writeMappingsFile (mappingsDocument (mapElement ("mix", "64")));
    auto processor = makeProcessor();
    const auto before = allRawValues (*processor);

    // Each of these carries 1 or 64 (a mapped controller) in its first data byte.
    const juce::uint8 sysex[] = { 0x01, 0x40, 0x7f };
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 127), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 64, (juce::uint8) 127), 1);
    midi.addEvent (juce::MidiMessage::aftertouchChange (1, 1, 127), 2);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 64), 3);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 4);
    midi.addEvent (juce::MidiMessage::programChange (1, 1), 5);
    // createSysExMessage adds the F0 and F7 framing around these bytes.
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 6);
    processBlock (*processor, midi);

    // None of these messages moved any parameter.
    EXPECT_EQ (allRawValues (*processor), before);
}

//==============================================================================
TEST_F (MidiMappingTest, LearnCompletesOnTheNextControllerThroughTheMessageThread)
{
    writeMappingsFile (mappingsDocument (mapElement ("width", "3") + mapElement ("mix", "4")));
    auto processor = makeProcessor();

    std::vector<int> learned;
    // Set from a second thread inside the callback and read only after that thread is joined.
    bool lockFreeInCallback = false;

    armLearn (*processor, "width", [&] (int cc)
    {
        learned.push_back (cc);

        // The callback runs after the lock is released: another thread can take it.
        std::thread other ([&] { if ((lockFreeInCallback = processor->midiMappingLock.tryEnter()))
                                     processor->midiMappingLock.exit(); });
        // Joined before the callback returns, so the flag is final when the test reads it.
        other.join();
    });

    const auto widthBefore = rawValue (*processor, "width");
    // Controller 9 is taken as the learn for width; controller 4 right after it in the same block
    // drives mix to 100.
    sendControllers (*processor, { { 9, 10 }, { 4, 127 } });

    // The learning message drives nothing; the next one in the block is handled normally.
    EXPECT_FALSE (processor->midiLearnActive.load());
    EXPECT_EQ (rawValue (*processor, "width"), widthBefore);
    EXPECT_EQ (rawValue (*processor, "mix"), 100.0f);

    // Nothing happens until the message thread runs the completion.
    EXPECT_TRUE (learned.empty());
    // Until the completion runs, width keeps its mapping on 3 from the file.
    EXPECT_EQ (processor->parameterToController.at ("width"), 3);

    // runUntil runs posted messages until the callback has fired; the completion moves width from
    // 3 to 9 and saves.
    ASSERT_TRUE (TestMessageLoop::runUntil ([&] { return ! learned.empty(); }));
    EXPECT_EQ (learned, std::vector<int> { 9 });
    EXPECT_TRUE (lockFreeInCallback);
    EXPECT_EQ (processor->parameterToController, (Mappings { { "mix", 4 }, { "width", 9 } }));
    EXPECT_EQ (processor->controllerToParameters, (Lists { { 4, { "mix" } }, { 9, { "width" } } }));
    EXPECT_TRUE (mappingsFile().loadFileAsString().contains (mapElement ("width", "9")));

    // The flag is down: the next controller maps nothing new.
    sendControllers (*processor, { { 12, 50 } });
    dispatchPendingMessages();
    EXPECT_EQ (learned.size(), 1u);
    EXPECT_EQ (processor->parameterToController.count ("width"), 1u);
    EXPECT_EQ (processor->parameterToController.at ("width"), 9);
}

TEST_F (MidiMappingTest, LearningTheControllerAParameterHasMovesItToTheEndOfTheList)
{
    writeMappingsFile (mappingsDocument (mapElement ("width", "3") + mapElement ("mix", "3")));
    // width and mix share controller 3, width listed first.
    auto processor = makeProcessor();

    armLearn (*processor, "width", {});
    // Learning 3 again for width takes it out of the list and appends it, so mix comes first
    // afterwards.
    sendControllers (*processor, { { 3, 64 } });
    ASSERT_TRUE (TestMessageLoop::runUntil ([&] { return processor->controllerToParameters[3].front() == "mix"; }));

    EXPECT_EQ (processor->controllerToParameters, (Lists { { 3, { "mix", "width" } } }));
}

TEST_F (MidiMappingTest, TheCallbackIsTheOneSetWhenTheCompletionRuns)
{
    auto processor = makeProcessor();
    std::vector<juce::String> calls;

    armLearn (*processor, "decay", [&] (int) { calls.push_back ("first"); });
    sendControllers (*processor, { { 5, 1 } });

    // The editor replaces the callback before the message thread gets to the completion: the
    // one read on the message thread is called, and the audio thread kept no copy of either.
    {
        const juce::ScopedLock lock (processor->midiMappingLock);
        // Replaced under the same lock armLearn takes, while the completion is still queued.
        processor->onMidiLearned = [&] (int) { calls.push_back ("second"); };
    }

    ASSERT_TRUE (TestMessageLoop::runUntil ([&] { return ! calls.empty(); }));
    EXPECT_EQ (calls, std::vector<juce::String> { "second" });
    // The learn itself completed with controller 5 whichever callback was called.
    EXPECT_EQ (processor->parameterToController, (Mappings { { "decay", 5 } }));
}

TEST_F (MidiMappingTest, ACompletionQueuedForADestroyedProcessorDoesNothing)
{
    bool called = false;
    auto processor = makeProcessor();
    armLearn (*processor, "decay", [&called] (int) { called = true; });
    sendControllers (*processor, { { 5, 1 } });
    // The processor goes away with its completion still queued.
    processor.reset();

    dispatchPendingMessages();
    EXPECT_FALSE (called);
    // The completion neither called back nor saved a file.
    EXPECT_FALSE (mappingsFile().exists());
}

TEST_F (MidiMappingTest, AnArmedLearnWithoutATargetDropsControllersAndStaysArmed)
{
    writeMappingsFile (mappingsDocument (mapElement ("mix", "3")));
    auto processor = makeProcessor();
    const auto before = allRawValues (*processor);
    const auto fileBefore = mappingsFile().loadFileAsString();

    // Armed with an empty target: every controller in the block, mapped, controller 1 and unmapped
    // alike, is dropped without driving anything.
    armLearn (*processor, {}, [] (int) { FAIL() << "no completion expected"; });
    sendControllers (*processor, { { 3, 127 }, { 1, 127 }, { 7, 0 } });
    dispatchPendingMessages();

    EXPECT_TRUE (processor->midiLearnActive.load());
    EXPECT_EQ (allRawValues (*processor), before);
    // No completion ran, so the file is as it was.
    EXPECT_EQ (mappingsFile().loadFileAsString(), fileBefore);
}

TEST_F (MidiMappingTest, AnEmptyBlockLeavesALearnArmed)
{
    auto processor = makeProcessor();
    armLearn (*processor, "decay", {});

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 5, 64), 0);
    // A block of zero samples with a controller at position 0: the learn is not taken and nothing
    // is mapped.
    processBlock (*processor, midi, 0);
    dispatchPendingMessages();

    EXPECT_TRUE (processor->midiLearnActive.load());
    EXPECT_TRUE (processor->parameterToController.empty());
}

//==============================================================================
TEST_F (MidiMappingTest, BlocksWithoutMappedControllersDoNotAllocate)
{
    writeMappingsFile (mappingsDocument (mapElement ("mix", "3")));
    auto processor = makeProcessor();

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();

    const std::pair<const char*, std::function<void (juce::MidiBuffer&)>> blocks[] = {
        { "no MIDI",             [] (juce::MidiBuffer&) {} },
        { "notes only",          [] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
                                                            m.addEvent (juce::MidiMessage::pitchWheel (1, 100), 3); } },
        { "unmapped controller", [] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::controllerEvent (1, 9, 64), 0); } },
        { "controller 1",        [] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 0); } },
    };

    for (const auto& [name, fill] : blocks)
    {
        SCOPED_TRACE (name);
        juce::MidiBuffer midi;
        fill (midi);
        processor->processBlock (buffer, midi);   // a first block may settle anything lazy

        {
            // Allocations are counted only while this second block runs.
            AllocationCounter::ScopedArm arm;
            processor->processBlock (buffer, midi);
        }

        // The count is zero for every kind of block in the list.
        EXPECT_EQ (AllocationCounter::getAllocationCount(), 0u);
    }

    // A mapped controller still works in the same setting.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 3, 127), 0);
    // Outside the counter, controller 3 at 127 still drives mix to 100, the top of its range.
    processor->processBlock (buffer, midi);
    EXPECT_EQ (rawValue (*processor, "mix"), 100.0f);
}
