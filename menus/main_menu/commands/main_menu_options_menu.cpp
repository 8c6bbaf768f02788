// The options menu of the main menu window (a right click beside the
// strips or on the caption) and the change of its options: placement,
// strips, always on top, auto-hide and the menu bar.
#include "foundation/config/config_store.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/text/text_table.h"
#include "menus/main_menu/commands/main_menu_command_neighbours.h"
#include "menus/main_menu/commands/main_menu_option_lines.h"
#include "menus/main_menu/window/main_menu_window.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/menus/menu_text.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextGreyed = 527;
constexpr int kTextFirstOptionsLine = 1682;
constexpr int kTextHideQuestion = 1694;
constexpr int kSecondOptionsWord = 8;
constexpr int32_t kUnusedArgument = 0;
constexpr intptr_t kKeepHidden = 1;
constexpr intptr_t kShowAgain = 0;

RcString BuildOptionsMenuText(uint32_t options, uint32_t settingsWord8) {
    const char checked[] = {kMenuFlagCharChecked, 0};
    RcString lines;
    lines.InitCopy(SharedEmptyText());
    for (int32_t line = 0; line < kOptionsLineCount; ++line) {
        if (!OptionsMenuLineAvailable(options, line)) AppendStr(lines, GetText(kTextGreyed));
        if (OptionsMenuLineChecked(options, settingsWord8, line)) AppendCStr(lines, checked);
        AppendStr(lines, GetText(kTextFirstOptionsLine + line));
        AppendStr(lines, GetText(kTextEntryEnd));
    }
    return lines;
}

}  // namespace

void MainMenuWindow::ShowOptionsMenu() {
    const uint32_t settingsWord8 = static_cast<uint32_t>(g_NumericSettings[kSecondOptionsWord]);
    AutoString lines(BuildOptionsMenuText(options_, settingsWord8));
    const int32_t line = g_MainMenuCommandNeighbours.trackPopup(lines);
    if (line < 0 || line >= kOptionsLineCount || !OptionsMenuLineAvailable(options_, line)) return;
    uint32_t options = options_;
    uint32_t word8 = settingsWord8;
    ApplyOptionsMenuLine(&options, &word8, line);
    if (word8 != settingsWord8) {
        g_NumericSettings[kSecondOptionsWord] = static_cast<int32_t>(word8);
        NoteConfigChange();
    }
    if (options != options_) ApplyOptions(options);
}

bool MainMenuWindow::ApplyOptions(uint32_t newOptions) {
    // Hidden, the window comes back only through the main icon, the
    // options dialog or a drive icon: the user confirms it first.
    if (!(newOptions & kMainMenuPlacementGroup) && !g_MainMenuCommandNeighbours.askQuestion(kTextHideQuestion))
        return false;
    NoteConfigChange();
    if (docked_) UndockAppBar(kUnusedArgument, kKeepHidden);
    options_ = newOptions;
    UpdateWorkArea();
    if (!(MainMenuIsDockedBy(options_) && DockAppBar())) UndockAppBar(kUnusedArgument, kShowAgain);
    return true;
}
