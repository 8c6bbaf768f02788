#include "menus/settings/options/options_dialog.h"

void OptionsDialog::LayoutDriveSetsPage(int32_t, int32_t, int32_t, int32_t) {}
void OptionsDialog::LayoutDirectoriesPage(int32_t, int32_t, int32_t, int32_t) {}
void OptionsDialog::LayoutAppearancePage(int32_t, int32_t, int32_t, int32_t) {}
void OptionsDialog::OpenDriveState() {}
void OptionsDialog::KeepDriveListPositions() {}
bool OptionsDialog::OnDriveListOrAppearanceEvent(const ControlEvent&) { return false; }
void OptionsDialog::DropOnRecentDirectories(DragItem*) {}
void OptionsDialog::RestoreFontsAndColours() {}
bool OptionsDialog::FontsChanged() const { return false; }
bool OptionsDialog::ColoursChanged() const { return false; }
bool OptionsDialog::StoreRecentDirectories() { return false; }
