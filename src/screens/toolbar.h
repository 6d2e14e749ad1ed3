#pragma once

#include "platform/platform.h"

namespace tavrin {

struct TForm1;

// The tool bar row and its pop-up menu as the main window first shows them.
ToolbarModel DefaultToolbar();

// Enables the save and load buttons by S000 (0 all, 1 no saving, 2 or 3 neither saving,
// loading nor save editing) and hands the model to the platform.
void RefreshToolbar(TForm1& e);

ToolbarControl* FindToolbarControl(ToolbarModel& model, std::string_view name);

}  // namespace tavrin
