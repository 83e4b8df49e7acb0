/*
 * Checks that XmlDepthGuard::accepts lets through ordinary XML, JUCE's own output and text that is
 * not XML at all, and refuses nesting past maximumDepth, DOCTYPE and CDATA sections, malformed
 * entities and attributes, and processing instructions outside the prolog. It then feeds refused
 * text to the processor as a state block, a preset file and a MIDI mappings file, and checks that
 * none of them changes its state. The two helpers build the deep text and wrap text the way a
 * state block holds it.
 */
#include <gtest/gtest.h>

#include "processor/OrvalleAudioProcessor.h"
#include "processor/store/XmlDepthGuard.h"
#include "tests/StateBlockFindings.h"
#include "tests/TestUserFolders.h"

namespace
{
    // For example, nested (3) gives "<a><a><a></a></a></a>", which is exactly three elements deep.
    juce::String nested (int depth)
    {
        return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
    }

    // The block is the four-byte tag, a 32-bit little-endian length that counts the closing zero,
    // then the UTF-8 text with that zero. For "<a/>" the length is 5 and the block is 13 bytes.
    juce::MemoryBlock stateBlockWithText (const juce::String& text)
    {
        juce::MemoryBlock block ("VC2!", 4);
        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.getNumBytesAsUTF8() + 1);
        block.append (&length, 4);
        block.append (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
        return block;
    }
}

TEST (XmlDepthGuard, AcceptsPlainXml)
{
    OrvalleAudioProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // The first entry takes the processor's own block apart in the same layout: it skips 8 bytes
    // of tag and length and drops the closing zero, so it removes 9 bytes in all.
    const juce::String accepted[] = {
        juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8, (int) state.getSize() - 9),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<OrvalleMidiMappings>\r\n  <Map param=\"decay\" cc=\"7\"/>\r\n</OrvalleMidiMappings>\r\n",
        "<?pi?><!----><? ?><a/>",
        "<?pi <c>?><!-- before --><a x='1' y = \"&amp;&lt;&#10;&#x1F600;&custom;\">text &gt; &quot; > more<!-- <b><b> --></a >",
        "<a\r\n    x=\"1\"\r\n/>", "<a x=\"1\" X=\"2\"/>", "<a x=\"&#xD800;&#57087;\"/>",
        "not xml at all",
        "",
        nested (XmlDepthGuard::maximumDepth),
    };

    for (const auto& text : accepted)
        EXPECT_TRUE (XmlDepthGuard::accepts (text)) << text;
}

TEST (XmlDepthGuard, RefusesWhatIsNotPlainOrTooDeep)
{
    // One level past maximumDepth is refused, while exactly maximumDepth is accepted above, so the
    // limit is inclusive.
    const juce::String refused[] = {
        nested (XmlDepthGuard::maximumDepth + 1),
        "<!DOCTYPE a [<!ENTITY e \"<b><b>\">]><a>&e;</a>",
        "<a><![CDATA[ x ]]></a>",
        "<a>&</a>", "<a>&e</a>", "<a>&#;</a>", "<a>&#12ab;</a>", "<a>&#1<b>;</a>",
        "<a>&#0;</a>", "<a>&#x110000;</a>", "<a>&#99999999999999;</a>",
        "<a>&<b>;</a>",
        "<a x=\"<\"/>", "<a x=\"1\"y=\"2\"/>", "<a x=\"1\" x=\"2\"/>", "<a x=1/>", "<a x/>", "<a \"<b>\"/>",
        "<a>x<?pi?>y</a>", "<a><?pi?></a>", "<a/><?pi?>",
        "< a/>", "<a/><b/>", "</a>", "<a></ a>", "<a><!-- unterminated </a>", "<a><? unterminated </a>",
        // A comment or processing instruction ends only after its opening: these reach into the
        // element, where the parser would meet them.
        "<?><a>x?>y</a>", "<!--><a>-->x</a>", "<!---><a>-->x</a>",
    };

    for (const auto& text : refused)
        EXPECT_FALSE (XmlDepthGuard::accepts (text)) << text;
}

TEST (XmlDepthGuard, AcceptsWhateverJuceWritesForOddValues)
{
    // The fixed seed makes the 300 rounds repeatable. About half the characters come from the
    // first 256 code points and the rest from anywhere up to 0x10fffe, and zero is drawn again.
    juce::Random random (1234);

    for (int round = 0; round < 300; ++round)
    {
        juce::String value;

        for (int i = 0; i < 12; ++i)
        {
            juce::juce_wchar c;

            do { c = (juce::juce_wchar) (random.nextBool() ? random.nextInt (0x100) : 1 + random.nextInt (0x10fffe)); }
            while (c == 0);

            value += juce::String::charToString (c);
        }

        juce::ValueTree tree ("Parameters");
        tree.setProperty ("Current_Selected_Preset", value, nullptr);
        tree.appendChild (juce::ValueTree ("PARAM").setProperty ("id", value, nullptr), nullptr);

        // The value goes into both an attribute and a child's attribute, so the guard must accept
        // however JUCE escapes any character, and parsing must give back the same value.
        const auto text = tree.createXml()->toString();
        ASSERT_TRUE (XmlDepthGuard::accepts (text)) << text;
        EXPECT_EQ (juce::parseXML (text)->getStringAttribute ("Current_Selected_Preset"), value);
    }
}

TEST (XmlDepthGuard, DeepOrLoopingStateBlocksAndMappingFilesAreRefused)
{
    // Clearing the user files first and last keeps a leftover mappings or preset file from
    // reaching other tests.
    TestUserFolders::removeUserFiles();
    // These are 200000 opening tags that are never closed, far past the depth limit.
    const auto deep = "<Parameters>" + juce::String::repeatedString ("<a>", 200000);

    {
        OrvalleAudioProcessor processor;
        processor.parameters.getParameter ("decay")->setValueNotifyingHost (0.25f);
        const auto decay = processor.parameters.getParameter ("decay")->getValue();
        const auto block = stateBlockWithText (deep);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        const auto file = processor.presetManager.presetsFolder.getChildFile ("Deep.orp");
        ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
        // The deep block is refused both as state and as a preset file, so decay keeps the value
        // set before both loads.
        EXPECT_FALSE (processor.presetManager.loadPresetFromFile (file));
        EXPECT_EQ (processor.parameters.getParameter ("decay")->getValue(), decay);
    }

    // Text around a processing instruction inside an element once made the parser loop for ever.
    {
        OrvalleAudioProcessor processor;
        const auto block = stateBlockWithText ("<Parameters>x<?pi?>y<PARAM id=\"decay\" value=\"3\"/></Parameters>");
        processor.setStateInformation (block.getData(), (int) block.getSize());
        // The block asks for 3, so seeing the fresh processor's value shows the refused block set
        // nothing.
        EXPECT_EQ (processor.parameters.getRawParameterValue ("decay")->load(), 56.0f);
    }

    // Found by fuzzing: "<?>" opens a processing instruction that reaches into an element.
    {
        OrvalleAudioProcessor processor;
        const auto block = StateBlockFindings::endlessProcessingInstruction();
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.parameters.getRawParameterValue ("decay")->load(), 56.0f);
    }

    const auto mappings = OrvalleAudioProcessor::getMidiMappingsFile();
    // One good mapping followed by deep Map tags is refused as a whole, so not even the mix
    // mapping is loaded.
    ASSERT_TRUE (mappings.replaceWithText ("<OrvalleMidiMappings><Map param=\"mix\" cc=\"4\"/>"
                                           + juce::String::repeatedString ("<Map>", 200000)));
    EXPECT_TRUE (OrvalleAudioProcessor().parameterToController.empty());

    TestUserFolders::removeUserFiles();
}
