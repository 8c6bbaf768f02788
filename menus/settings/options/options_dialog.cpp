#include "menus/settings/options/options_dialog.h"

#include "app/commands/command_runner.h"

void OptionsDialog::Open(const RcString&, int32_t, int32_t) {}
OptionsDialog* OptionsDialog::Current() { return nullptr; }
OptionsDialog::~OptionsDialog() {}
void OptionsDialog::BeforeLayout() {}
void OptionsDialog::Layout(int32_t, int32_t) {}
void OptionsDialog::OnDrop(DragItem*) {}
int OptionsDialog::OnEvent(const ControlEvent&) { return 0; }
void InstallOptionsDialog() {}
