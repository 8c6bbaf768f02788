/*
 * Plugs the list key, list mouse and status line handlers into the file windows' work table.
 * InstallWindowKeys must run before those entries are used, while g_KeysServices already starts
 * out with its functions.
 */
#include "windows/keys/keys_install.h"

#include "windows/filewindow/file_window_work.h"
#include "windows/items/item_commands.h"
#include "windows/keys/keys_services.h"
#include "windows/keys/list_keys.h"
#include "windows/keys/list_mouse.h"
#include "windows/keys/status_line_controls.h"

KeysServices g_KeysServices = {DispatchItemCommand, ShowItemContextMenu};

void InstallWindowKeys() {
    g_FileWindowWork.listKey = HandleListKey;
    g_FileWindowWork.listMouse = HandleListMouse;
    g_FileWindowWork.statusLine = HandleStatusLine;
}
