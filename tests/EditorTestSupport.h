#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

#include "editor/OrvalleAudioProcessorEditor.h"
#include "processor/OrvalleAudioProcessor.h"
#include "tests/ControlsTestSupport.h"

// The editor tests' fixture: a processor, its editor opened and closed as a host does, and the
// editor's settings files kept in a folder of the test's own temporary directory.
namespace EditorTestSupport
{
    using ControlsTestSupport::mouseEvent;
    using ControlsTestSupport::pumpMessages;
    using ControlsTestSupport::rightButton;

    // A button's click as the user makes it: posted, and delivered through the message loop.
    inline void click (juce::Button& button)
    {
        button.triggerClick();
        EXPECT_TRUE (TestMessageLoop::dispatchPosted()) << "the click was never delivered";
    }

    inline juce::File freshSettingsFolder()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("editor-settings-" + juce::Uuid().toString());
        folder.deleteRecursively();
        return folder;
    }

    inline juce::File settingsFileIn (const juce::File& folder)
    {
        return folder.getChildFile ("Orvalle.settings");
    }

    // Writes a settings file holding the given keys, as a previous editor would have left it.
    inline void writeSettings (const juce::File& folder, const juce::StringPairArray& values)
    {
        juce::XmlElement root ("PROPERTIES");

        for (const auto& key : values.getAllKeys())
        {
            auto* value = root.createNewChildElement ("VALUE");
            value->setAttribute ("name", key);
            value->setAttribute ("val", values[key]);
        }

        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (root.writeTo (settingsFileIn (folder)));
    }

    inline std::unique_ptr<juce::XmlElement> readSettings (const juce::File& folder)
    {
        return juce::parseXML (settingsFileIn (folder));
    }

    // The value of a key in a settings file, or an empty string.
    inline juce::String storedSetting (const juce::File& folder, const juce::String& key)
    {
        if (auto xml = readSettings (folder))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                if (value->getStringAttribute ("name") == key)
                    return value->getStringAttribute ("val");

        return {};
    }

    // Records the change gestures and value changes that reach the host.
    struct HostObserver : public juce::AudioProcessorListener
    {
        struct Event
        {
            juce::String kind;   // "begin", "change", "end"
            int index;
            float value;
        };

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            const juce::ScopedLock lock (eventLock);
            events.push_back ({ "change", index, value });
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            const juce::ScopedLock lock (eventLock);
            events.push_back ({ "begin", index, 0.0f });
        }

        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            const juce::ScopedLock lock (eventLock);
            events.push_back ({ "end", index, 0.0f });
        }

        // The events of one parameter, as "begin", "change 1", "end" and so on.
        juce::StringArray eventsFor (int index) const
        {
            const juce::ScopedLock lock (eventLock);
            juce::StringArray result;

            for (const auto& event : events)
                if (event.index == index)
                    result.add (event.kind == "change" ? "change " + juce::String (event.value, 2) : event.kind);

            return result;
        }

        juce::CriticalSection eventLock;
        std::vector<Event> events;
    };

    class EditorFixture : public testing::Test
    {
    protected:
        void SetUp() override
        {
            settingsFolder = freshSettingsFolder();
            OrvalleAudioProcessorEditor::setSettingsFolderForTesting (settingsFolder);
            processor = std::make_unique<OrvalleAudioProcessor>();
            processor->addListener (&host);
        }

        void TearDown() override
        {
            closeEditor();
            EXPECT_TRUE (TestMessageLoop::dispatchPosted());   // what the editor posted finds it closed
            processor->removeListener (&host);
            processor.reset();
            OrvalleAudioProcessorEditor::setSettingsFolderForTesting ({});
            settingsFolder.deleteRecursively();
        }

        OrvalleAudioProcessorEditor& openEditor()
        {
            closeEditor();
            editor.reset (dynamic_cast<OrvalleAudioProcessorEditor*> (processor->createEditorIfNeeded()));
            EXPECT_NE (editor, nullptr);
            return *editor;
        }

        void closeEditor()
        {
            if (editor != nullptr)
            {
                processor->editorBeingDeleted (editor.get());
                editor.reset();
            }
        }

        juce::RangedAudioParameter& parameter (const juce::String& id) const
        {
            return *processor->parameters.getParameter (id);
        }

        float raw (const juce::String& id) const
        {
            return processor->parameters.getRawParameterValue (id)->load();
        }

        // True once the parameter tree holds the parameter's current value. The tree takes the
        // value in, entering the change into the undo history, only on its own timer, which slows
        // to half a second while nothing changes (and a busy machine delays further).
        bool treeHolds (const juce::String& id) const
        {
            const auto child = processor->parameters.state.getChildWithProperty ("id", id);
            return child.isValid() && (float) child.getProperty ("value") == raw (id);
        }

        // Sets a parameter's own (not normalised) value as a host would.
        void setRaw (const juce::String& id, float value)
        {
            auto& p = parameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (value));
        }

        int indexOf (const juce::String& id) const
        {
            return parameter (id).getParameterIndex();
        }

        juce::File settingsFolder;
        HostObserver host;
        std::unique_ptr<OrvalleAudioProcessor> processor;
        std::unique_ptr<OrvalleAudioProcessorEditor> editor;
    };
}
