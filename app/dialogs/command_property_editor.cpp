#include "app/dialogs/command_property_editor.h"

#include "app/commands/command.h"

// No kind has a dialog of its own yet: nothing changes.
int32_t EditCommandProperties(WindowBase*, Command&) { return kPropertiesUnchanged; }
