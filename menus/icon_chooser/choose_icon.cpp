#include "menus/icon_chooser/choose_icon.h"

#include "app/commands/command.h"
#include "app/icons/icon_store.h"
#include "app/palette/command_palette.h"
#include "foundation/text/text_table.h"
#include "menus/icon_chooser/icon_chooser_dialog.h"
#include "menus/icon_chooser/icon_chooser_module.h"
#include "menus/settings_sets/dialog_wait.h"

namespace {

// The palette keeps its kinds' names: the chooser shows the name but hands
// no change back.
int32_t ChooseForPalette(WindowBase* owner, const RcString& file, int32_t currentIcon, const RcString& name) {
    RcString shown;
    shown.InitCopy(name);
    const int32_t chosen = ChooseIcon(owner, file, currentIcon, &shown, nullptr, nullptr);
    shown.Release();
    return chosen;
}

}  // namespace

int32_t ChooseIcon(WindowBase* owner, const RcString& file, int32_t currentIcon, RcString* name, int32_t* centreX,
                   int32_t* centreY) {
    int32_t result = kChooserResultOpen;
    {
        DialogWait wait;
        const IconChooserRequest request = {&result, &file,   currentIcon, owner, name,
                                            centreX, centreY, wait.GetLock()};
        auto* dialog = new IconChooserDialog(request);
        wait.Wait(dialog, NewStringCopy(GetText(kTextChooserActivity)), owner);
    }
    return result < 0 ? kChooserCancelled : result;
}

void InstallIconChooser() {
    g_PaletteNeighbours.chooseIcon = ChooseForPalette;
    // A file icon chosen here is known only by its store id: a saved
    // command keeps it in the icon cache, or the next start would not find
    // it.
    g_KeepCommandIcon = KeepIcon;
}
