/*
 * Keeps the sorted list of file masks in memory between program start and exit. At start the list
 * is filled from the configuration section or, when that section is absent or configuration is
 * switched off, from the built-in text ids; at exit it is written back and emptied. Stored and
 * built-in masks both enter through InsertFileMask, which relies on FindFileMask to keep the order
 * and leave out exact repeats. Reading and writing run under the configuration lock taken by the
 * start and exit functions.
 */
#include "menus/masks/file_mask_list.h"

#include <climits>

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/comparators.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/error_box.h"

SortedVector g_FileMasks = {nullptr, 0, 0, 0, kStringsNoCase, CompareStrings};
TaskLock g_FileMaskLock = {nullptr, 0, 0};

const int kBuiltinMaskTextIds[kBuiltinMaskCount] = {
    7,    1461, 1462, 1463, 1464, 1465, 1466, 1467, 1468, 1469, 1470, 1471, 1472, 1473, 1474,
    1475, 1476, 1477, 1478, 1479, 1480, 1481, 1482, 1271, 1270, 1274, 1275, 1276, 1272, 1273,
    1483, 1484, 955,  1298, 1277, 1278, 1279, 1280, 1485, 1486, 1487, 1488, 1489, 1490, 1491,
    1492, 1493, 1494, 1495, 1496, 1497, 1498, 1499, 1500, 1501, 1502, 1503, 1504, 1505, 1506,
    1507, 1508, 1509, 1510, 1511, 1512, 1513, 1514, 1515, 1516, 1517, 1518, 1519,
};

namespace {

constexpr int kTextOk = 1;

// Key text 1254 followed by the plain decimal index.
RcString MaskKey(int32_t index) {
    RcString key;
    key.InitCopy(GetText(kTextMaskKeyPrefix));
    AppendDecimal(key, index);
    return key;
}

void FillBuiltinMasks() {
    for (int id : kBuiltinMaskTextIds) InsertFileMask(GetText(id));
}

}  // namespace

int32_t FindFileMask(const RcString& mask) {
    // The probe is no element: the complement of the first equal position
    // or of the insertion position.
    const int32_t position = -1 - g_FileMasks.IndexOf(&mask);
    // IndexOf giving -4 means position 3: an equal mask there returns 3, otherwise the result is
    // -4 again. An insertion position past the end has no element, hence the null test.
    const void* found = g_FileMasks.GetAt(position);
    if (found && CompareStrings(found, &mask, kStringsNoCase) == 0) return position;
    return -1 - position;
}

int32_t InsertFileMask(const RcString& mask) {
    const int32_t found = FindFileMask(mask);
    if (found >= 0) return found;
    EnterNoSwitch();
    // The list owns this copy, so the caller keeps its own string.
    const int32_t index = g_FileMasks.Insert(NewStringCopy(mask));
    LeaveNoSwitch();
    return index;
}

StoredMasks ReadStoredFileMasks() {
    const RcString& section = GetText(kTextMaskSection);
    if (!ConfigSectionExists(section)) return StoredMasks::kNone;
    const int32_t count = ReadConfigInt(section, GetText(kTextMaskCountKey), 0, INT32_MAX);
    if (TakeTaskError(1) != 0) return StoredMasks::kIncomplete;
    for (int32_t index = 0; index < count; ++index) {
        AutoString key(MaskKey(index));
        AutoString mask(ReadConfigString(section, key));
        // An empty stored mask counts as unreadable; the masks inserted before it stay in the
        // list.
        if (TakeTaskError(1) != 0 || mask->IsEmpty()) return StoredMasks::kIncomplete;
        InsertFileMask(mask);
    }
    return StoredMasks::kComplete;
}

void WriteFileMasks() {
    const RcString& section = GetText(kTextMaskSection);
    SetConfigChangeTracking(0);
    if (ConfigSectionExists(section)) {
        // Emptying comes first because a shorter list would leave old keys behind: after five
        // masks shrink to three, keys 3 and 4 would remain.
        ClearConfigSection(section);
    } else {
        CreateConfigSection(section);
    }
    WriteConfigInt(section, GetText(kTextMaskCountKey), g_FileMasks.Count());
    for (int32_t index = 0; index < g_FileMasks.Count(); ++index) {
        AutoString key(MaskKey(index));
        WriteConfigString(section, key, *static_cast<const RcString*>(g_FileMasks.GetAt(index)));
    }
    SetConfigChangeTracking(1);
}

void InitFileMaskList() {
    g_FileMaskLock.Init(0);
    ClearStringVector(&g_FileMasks);
    g_FileMasks.Init(0, CompareStrings, kStringsNoCase);
    if (g_StartWithoutConfig) {
        FillBuiltinMasks();
        return;
    }
    LockConfig();
    const StoredMasks stored = ReadStoredFileMasks();
    UnlockConfig();
    // Tested after the configuration is unlocked, so the error box does not wait for the user with
    // the lock held.
    if (stored == StoredMasks::kNone) FillBuiltinMasks();
    // The masks read stay: emptying the list would save an empty one over
    // the user's masks at exit.
    if (stored == StoredMasks::kIncomplete) ShowErrorBox1(kTextMasksNotRead, kTextOk);
}

void SaveFileMaskList() {
    LockConfig();
    WriteFileMasks();
    UnlockConfig();
    // Frees the strings only once they are written, then leaves a valid empty list.
    ClearStringVector(&g_FileMasks);
    g_FileMasks.Init(0, CompareStrings, kStringsNoCase);
}
