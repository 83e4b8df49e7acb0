#include <gtest/gtest.h>
#include "processor/OrvalleAudioProcessor.h"
#include "tests/ParameterAccess.h"
#include "tests/StateBlockFindings.h"

using namespace ParameterAccess;

namespace
{
    juce::MemoryBlock save (OrvalleAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // A block in the framework's layout: magic, 32-bit length, text, zero byte. The text's bytes
    // are taken as they stand, well-formed UTF-8 or not.
    juce::MemoryBlock makeBlock (const std::string& text, const char* magic = "VC2!", int storedLength = -1)
    {
        juce::MemoryOutputStream out;
        out.write (magic, 4);
        out.writeInt (storedLength >= 0 ? storedLength : (int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::String presetName (OrvalleAudioProcessor& p)
    {
        return p.parameters.state.getProperty (p.presetManager.currentPresetId);
    }

    // The block the instance saves now, restored into a new instance, as when the host reopens
    // the project.
    std::unique_ptr<OrvalleAudioProcessor> reopen (OrvalleAudioProcessor& p)
    {
        const auto block = save (p);
        auto reopened = std::make_unique<OrvalleAudioProcessor>();
        reopened->setStateInformation (block.getData(), (int) block.getSize());
        return reopened;
    }

    // Records one undoable parameter change, as an edit in the editor would.
    void makeUndoableEdit (OrvalleAudioProcessor& p)
    {
        p.undoManager.beginNewTransaction();
        setRaw (p, "size", 42.0f);
        p.parameters.copyState();   // flushes the parameter into the tree, under undo
        ASSERT_TRUE (p.undoManager.canUndo());
    }
}

TEST (ProcessorState, SavedBlockHasTheFrameworkLayout)
{
    OrvalleAudioProcessor processor;
    const auto block = save (processor);
    const auto* bytes = static_cast<const char*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) block.getSize() - 9));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");

    int children = 0;
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        auto* p = processor.parameters.getParameter (param->getStringAttribute ("id"));
        ASSERT_NE (p, nullptr);
        EXPECT_FLOAT_EQ ((float) param->getDoubleAttribute ("value"), p->convertFrom0to1 (p->getDefaultValue()));
        ++children;
    }
    EXPECT_EQ (children, 41);
}

TEST (ProcessorState, RoundTripRestoresEveryParameterAndClearsUndo)
{
    OrvalleAudioProcessor source;
    setRaw (source, "decay", 80.0f);
    setRaw (source, "mode", 2.0f);
    setRaw (source, "lpFilter", 2430.0f);
    setRaw (source, "eq_4k", -3.5f);
    const auto block = save (source);

    OrvalleAudioProcessor target;
    makeUndoableEdit (target);
    target.setStateInformation (block.getData(), (int) block.getSize());

    for (auto* id : { "decay", "mode", "lpFilter", "eq_4k", "size" })
        EXPECT_FLOAT_EQ (rawValue (target, id), rawValue (source, id)) << id;

    EXPECT_FALSE (target.undoManager.canUndo());
}

TEST (ProcessorState, RejectedBlocksChangeNothing)
{
    const std::string goodText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters><PARAM id=\"decay\" value=\"10\"/></Parameters>";
    const auto good = makeBlock (goodText);

    struct Case { const char* what; juce::MemoryBlock block; };
    const Case cases[] =
    {
        { "empty",                 {} },
        { "exactly eight bytes",   juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic",           makeBlock (goodText, "VC1!") },
        { "stored length zero",    makeBlock (goodText, "VC2!", 0) },
        { "not xml",               makeBlock ("this is not xml at all") },
        { "other root tag",        makeBlock ("<Settings><PARAM id=\"decay\" value=\"10\"/></Settings>") },
        { "garbage",               juce::MemoryBlock ("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OrvalleAudioProcessor processor;
        makeUndoableEdit (processor);
        const auto before = save (processor);

        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());

        EXPECT_EQ (save (processor), before);
        EXPECT_TRUE (processor.undoManager.canUndo());
    }
}

TEST (ProcessorState, NegativeStoredLengthIsRejected)
{
    auto block = makeBlock ("<Parameters><PARAM id=\"decay\" value=\"10\"/></Parameters>");
    auto* bytes = static_cast<char*> (block.getData());
    const juce::uint32 minusOne = 0xffffffffu;
    std::memcpy (bytes + 4, &minusOne, 4);

    OrvalleAudioProcessor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (rawValue (processor, "decay"), 56.0f);
}

TEST (ProcessorState, AcceptedVariants)
{
    struct Case { const char* what; juce::MemoryBlock block; float expectedDecay; float expectedMix; };
    const std::string text = "<parameters><PARAM id=\"decay\" value=\"10\"/><PARAM id=\"mix\" value=\"90\"/></parameters>";
    const Case cases[] =
    {
        // The root tag is compared without regard to case.
        { "lower-case root", makeBlock (text), 10.0f, 90.0f },
        // A stored length beyond the data is read up to the end of the data.
        { "length beyond the data", makeBlock (text, "VC2!", 100000), 10.0f, 90.0f },
        // Parameters the block leaves out go back to their defaults.
        { "missing children", makeBlock ("<Parameters><PARAM id=\"decay\" value=\"10\"/><PARAM id=\"mix\"/></Parameters>"), 10.0f, 26.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OrvalleAudioProcessor processor;
        setRaw (processor, "mix", 70.0f);
        setRaw (processor, "width", 10.0f);
        makeUndoableEdit (processor);

        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());

        EXPECT_FLOAT_EQ (rawValue (processor, "decay"), c.expectedDecay);
        EXPECT_FLOAT_EQ (rawValue (processor, "mix"), c.expectedMix);
        EXPECT_FLOAT_EQ (rawValue (processor, "width"), 100.0f);   // not in the block: default
        EXPECT_FLOAT_EQ (rawValue (processor, "size"), 0.0f);      // not in the block: default
        EXPECT_FALSE (processor.undoManager.canUndo());
    }
}

// Blocks found by fuzzing, each with an over-long UTF-8 form in a name. Taken in, such a name
// would be saved back as other bytes, and every block the instance saved from then on would be
// refused or restore other properties: the edits made afterwards would be lost with the project.
TEST (ProcessorState, BlocksWithOverLongFormsInNamesAreRefusedAndLaterSavesStillReopen)
{
    const std::pair<const char*, juce::MemoryBlock> found[] = {
        { "in an element's name",  StateBlockFindings::overLongElementName() },
        { "in an attribute's name", StateBlockFindings::overLongAttributeName() },
    };

    for (const auto& [where, block] : found)
    {
        SCOPED_TRACE (where);
        OrvalleAudioProcessor processor;
        processor.parameters.state.setProperty (processor.presetManager.currentPresetId, "Hall", nullptr);
        makeUndoableEdit (processor);
        const auto before = save (processor);

        processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (save (processor), before);
        EXPECT_TRUE (processor.undoManager.canUndo());

        // The user goes on: Decay to 89, Mix to 80, then saves the project and reopens it.
        setRaw (processor, "decay", 89.0f);
        setRaw (processor, "mix", 80.0f);
        const auto reopened = reopen (processor);

        EXPECT_FLOAT_EQ (rawValue (*reopened, "decay"), 89.0f);
        EXPECT_FLOAT_EQ (rawValue (*reopened, "mix"), 80.0f);
        EXPECT_FLOAT_EQ (rawValue (*reopened, "size"), 42.0f);
        EXPECT_EQ (presetName (*reopened), "Hall");
    }
}

// Text that is not strict UTF-8 does not decode, wherever it stands: in an element's name, an
// attribute's name or an attribute's value. The well-formed characters at the edges of the
// refused ranges still load, and come back the same from the block saved afterwards.
TEST (ProcessorState, TextThatIsNotStrictUtf8IsRefusedWhereverItStands)
{
    // Where the bytes under test stand in a block that is otherwise valid.
    struct Place { const char* name; std::string before, after; };
    const std::string parameters = "<PARAM id=\"decay\" value=\"10\"/><PARAM id=\"mix\" value=\"90\"/>";
    const Place elementName { "element name", "<Parameters>" + parameters + "<Extra", " id=\"x\"/></Parameters>" };
    const Place attributeName { "attribute name", "<Parameters Extra", "=\"1\">" + parameters + "</Parameters>" };
    const Place attributeValue { "attribute value", "<Parameters Current_Selected_Preset=\"Hall ", "\">" + parameters + "</Parameters>" };
    const auto placed = [] (const Place& place, const std::string& bytes) { return makeBlock (place.before + bytes + place.after); };

    const std::pair<const char*, std::string> refused[] = {
        { "over-long 2 in two bytes",        "\xc0\xb2" },
        { "over-long Z in two bytes",        "\xc1\x9a" },
        { "over-long 2 in three bytes",      "\xe0\x80\xb2" },
        { "over-long U+07FF",                "\xe0\x9f\xbf" },
        { "over-long 2 in four bytes",       "\xf0\x80\x80\xb2" },
        { "over-long U+FFFF",                "\xf0\x8f\xbf\xbf" },
        { "surrogate U+D800",                "\xed\xa0\x80" },
        { "surrogate U+DFFF",                "\xed\xbf\xbf" },
        { "U+110000",                        "\xf4\x90\x80\x80" },
        { "lead byte F5",                    "\xf5\x80\x80\x80" },
        { "lone continuation byte",          "\x80" },
        { "sequence cut short",              "\xe2\x82" },
    };

    for (const auto* place : { &elementName, &attributeName, &attributeValue })
    {
        for (const auto& [what, bytes] : refused)
        {
            SCOPED_TRACE (juce::String (what) + " in an " + place->name);
            OrvalleAudioProcessor processor;
            makeUndoableEdit (processor);
            const auto before = save (processor);
            const auto block = placed (*place, bytes);

            EXPECT_EQ (OrvalleAudioProcessor::parseStateBlock (block.getData(), (int) block.getSize(), "Parameters"), nullptr);
            processor.setStateInformation (block.getData(), (int) block.getSize());
            EXPECT_EQ (save (processor), before);
            EXPECT_TRUE (processor.undoManager.canUndo());
        }
    }

    const std::pair<const char*, std::string> accepted[] = {
        { "U+0080",   "\xc2\x80" },          { "U+07FF",   "\xdf\xbf" },
        { "U+0800",   "\xe0\xa0\x80" },      { "U+D7FF",   "\xed\x9f\xbf" },
        { "U+E000",   "\xee\x80\x80" },      { "U+FFFF",   "\xef\xbf\xbf" },
        { "U+10000",  "\xf0\x90\x80\x80" },  { "U+10FFFF", "\xf4\x8f\xbf\xbf" },
    };

    for (const auto& [what, bytes] : accepted)
    {
        SCOPED_TRACE (what);
        OrvalleAudioProcessor processor;
        const auto block = placed (attributeValue, bytes);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        const auto expectedName = juce::String::fromUTF8 (("Hall " + bytes).data(), (int) bytes.size() + 5);
        EXPECT_EQ (presetName (processor), expectedName);
        EXPECT_FLOAT_EQ (rawValue (processor, "decay"), 10.0f);

        const auto reopened = reopen (processor);
        EXPECT_EQ (presetName (*reopened), expectedName);
        EXPECT_FLOAT_EQ (rawValue (*reopened, "decay"), 10.0f);
        EXPECT_FLOAT_EQ (rawValue (*reopened, "mix"), 90.0f);
    }

    // The text ends at its first zero byte; what follows it is not read.
    OrvalleAudioProcessor processor;
    const auto block = makeBlock (attributeValue.before + attributeValue.after + std::string ("\0\xc0\xb2", 3));
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (rawValue (processor, "decay"), 10.0f);
}

TEST (ProcessorHost, AnswersAndBusLayouts)
{
    OrvalleAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Orvalle");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_GE (processor.getTailLengthSeconds(), 5.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);

    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; };
    const Case cases[] =
    {
        { Set::mono(),     Set::mono(),     true },
        { Set::stereo(),   Set::stereo(),   true },
        { Set::stereo(),   Set::mono(),     false },
        { Set::mono(),     Set::stereo(),   false },
        { Set::disabled(), Set::stereo(),   false },
        { Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}
