#pragma once

#include "presets/HistoryButton.h"

// Steps one transaction back in the undo history.
class UndoButton : public HistoryButton
{
public:
    using HistoryButton::HistoryButton;
};
