#include "controls/ModernDialog.h"
#include "controls/CustomDialogWindow.h"
#include "controls/DimmedOverlay.h"
#include "controls/ModernStyledDialog.h"

juce::Rectangle<int> getModernDialogSize (const DialogConfig& config)
{
    auto height = 200;

    if (config.showIcon)              height += 30;
    if (config.message.isNotEmpty())  height += 30;
    if (config.showTextInput)         height += 60;

    return { 380, height };
}

DialogResult showModernDialog (juce::Component* parent, DialogConfig config)
{
    if (parent == nullptr)
        return {};

    juce::Component::SafePointer<juce::Component> parentWatch (parent);

    auto overlay = std::make_unique<DimmedOverlay>();
    overlay->setBounds (0, 0, parent->getWidth(), parent->getHeight());
    parent->addAndMakeVisible (*overlay);

    auto dialogOwner = std::make_unique<ModernStyledDialog> (config);
    auto* dialog = dialogOwner.get();
    dialog->setSize (getModernDialogSize (config).getWidth(), getModernDialogSize (config).getHeight());
    dialog->setWantsKeyboardFocus (true);
    dialog->setVisible (true);
    dialog->setOpaque (true);

    auto window = std::make_unique<CustomDialogWindow>();
    window->setOpaque (false);
    window->setContent (std::move (dialogOwner));

    // Centre over the plug-in window when it is on the screen, else in the middle of the screen.
    auto* topLevel = parent->getTopLevelComponent();

    if (topLevel->isOnDesktop())
    {
        const auto area = topLevel->getScreenBounds();
        window->setTopLeftPosition (area.getX() + area.getWidth() / 2 - window->getWidth() / 2,
                                    area.getY() + area.getHeight() / 2 - window->getHeight() / 2);
    }
    else
    {
        window->centreWithSize (window->getWidth(), window->getHeight());
    }

    // Visible before it reaches the desktop, so the dialog sees itself showing when it is added
    // there and moves the focus into its text field (nothing can take the focus before that).
    window->setVisible (true);
    window->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    window->setAlwaysOnTop (true);
    window->toFront (true);
    window->grabKeyboardFocus();
    dialog->grabKeyboardFocus();
    window->enterModalState (true, nullptr, false);

    // Run the message loop until the dialog is answered. The window stays modal while menus of its
    // own (a text field's context menu) are open above it. The loop also ends when the dimmed
    // component is deleted meanwhile, or when the application is told to quit.
    while (window->isCurrentlyModal (false) && parentWatch != nullptr)
        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (10))
            break;

    DialogResult answer;
    answer.result = dialog->getResult();
    answer.text = dialog->getResultText();

    if (window->isCurrentlyModal (false))
        window->exitModalState (0);

    overlay.reset();
    window.reset();
    return answer;
}
