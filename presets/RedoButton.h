#pragma once

#include "presets/HistoryButton.h"

// Steps one transaction forward in the undo history.
class RedoButton : public HistoryButton
{
public:
    using HistoryButton::HistoryButton;
};
