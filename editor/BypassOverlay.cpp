/*
 * Implements the veil's behaviour. A press turns the bypass parameter off as one host gesture,
 * shows the editor's power switch as on, and posts closeAsync, which deletes the overlay through
 * the editor on a later pass of the message loop. Both steps that touch the editor go through safe
 * pointers, so an editor deleted in between is skipped.
 */
#include "editor/BypassOverlay.h"

#include "editor/OrvalleAudioProcessorEditor.h"

BypassOverlay::BypassOverlay (OrvalleAudioProcessor& processor,
                              juce::Component::SafePointer<OrvalleAudioProcessorEditor> owner)
    : audioProcessor (processor), editor (owner)
{
}

BypassOverlay::~BypassOverlay()
{
    editor = nullptr;
}

void BypassOverlay::mouseDown (const juce::MouseEvent&)
{
    // With no such parameter nothing changes in the host, but the switch is still set and the
    // overlay still closes.
    if (auto* bypass = audioProcessor.parameters.getParameter ("bypass"))
    {
        bypass->beginChangeGesture();
        bypass->setValueNotifyingHost (0.0f);
        bypass->endChangeGesture();
    }

    if (editor == nullptr)
        return;

    editor->powerToggle.setState (1);

    // Deleting the overlay here would pull it from under its own mouse handler.
    juce::MessageManager::callAsync ([target = juce::Component::SafePointer<OrvalleAudioProcessorEditor> (editor.getComponent())]
                                     { closeAsync (target); });
}

void BypassOverlay::closeAsync (juce::Component::SafePointer<OrvalleAudioProcessorEditor> target)
{
    if (target == nullptr)
        return;

    // Moving the overlay out first leaves the editor's member null while the overlay's destructor
    // runs.
    std::unique_ptr<BypassOverlay> overlay (std::move (target->bypassOverlay));
    overlay.reset();
    target->repaint();
}

void BypassOverlay::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    g.fillAll (juce::Colour (0xbf000000));

    g.setColour (juce::Colour (0xe6ffffff));
    g.setFont (juce::Font (32.0f, juce::Font::bold));
    // The title fills a 40-pixel band centred on the vertical middle; the hint's 30-pixel band
    // starts 15 pixels below that middle.
    g.drawText ("BYPASSED", juce::Rectangle<int> (0, h / 2 - 20, w, 40), juce::Justification::centred, true);

    g.setColour (juce::Colour (0x66ffffff));
    g.setFont (juce::Font (14.0f, juce::Font::plain));
    g.drawText ("click anywhere to activate", juce::Rectangle<int> (0, h / 2 + 15, w, 30),
                juce::Justification::centred, true);
}
