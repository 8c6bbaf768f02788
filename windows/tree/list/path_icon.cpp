/*
 * Tries the cases in order: a trailing colon gives the root icon, a forced default the folder
 * icon, otherwise the shell's icon, with the folder when that is 0.
 */
#include "windows/tree/list/path_icon.h"

#include "fs/listing/dir_entry.h"
#include "fs/listing/file_set.h"

int32_t GetPathIconId(const RcString& path, bool forceDefault, bool openIcon) {
    const int32_t length = path.GetLength();
    if (length > 0 && path.CStr()[length - 1] == ':') return GetRootIconId(path, openIcon ? 1 : 0);
    const int32_t folder = openIcon ? kIconDirectoryOpen : kIconDirectorySmall;
    if (forceDefault) return folder;
    const int32_t shell = g_EntryIconServices.shellIconId(path, openIcon ? 1 : 0);
    return shell != 0 ? shell : folder;
}
