#include "tests/windows/rec/keys_rec.h"

#include <cstdio>

#include "windows/items/item_commands.h"
#include "windows/keys/keys_services.h"

namespace {

void (*g_Record)(const char*, const char*) = nullptr;
KeysServices g_Passed;

// "item-key KEY PATH|KIND|MODE|CURRENT|USEITEM" for every key handed to the
// item commands, then the item commands themselves.
int RecordItemKey(WindowSerialId window, int32_t keyCode, const ItemRef& item) {
    char line[1200];
    snprintf(line, sizeof(line), "%d %s|%d|%d|%s|%d", keyCode, item.path.CStr(), item.kind, item.mode,
             item.currentFile ? item.currentFile->CStr() : "", item.useItem);
    g_Record("item-key", line);
    return g_Passed.dispatchItemCommand(window, keyCode, item);
}

// "item-menu PATH|MODE" for every context menu asked for.
void RecordItemMenu(const RcString& path, int32_t mode, WindowSerialId window) {
    char line[1100];
    snprintf(line, sizeof(line), "%s|%d", path.CStr(), mode);
    g_Record("item-menu", line);
    g_Passed.showItemContextMenu(path, mode, window);
}

}  // namespace

void InstallKeysRecording(void (*record)(const char* what, const char* text)) {
    g_Record = record;
    g_Passed = g_KeysServices;
    g_KeysServices.dispatchItemCommand = RecordItemKey;
    g_KeysServices.showItemContextMenu = RecordItemMenu;
}
