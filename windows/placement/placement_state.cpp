/*
 * Keeps the placement mode, the edge counters and three sorted lists of remembered positions,
 * split by window type. Loading takes the mode from the numeric settings and the positions from
 * the configuration, where a summary section holds the counts and each position has a section of
 * its own. SetPlacementMode and RememberCurrentPositions change the shared state under its lock,
 * so LoadPlacementState, which sets the lock up, must run first. System queries, closing windows
 * and the damage message go through a replaceable table of functions.
 */
#include "windows/placement/placement_state.h"

#include <cstdio>

#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/error_box.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "windows/description/description_sizes.h"
#include "windows/description/window_description.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/placement/placement_records.h"
#include "windows/placement/placement_search.h"

PlacementState g_PlacementState;

namespace {

constexpr int kTextOk = 1;
constexpr int kTextKeyX = 453;
constexpr int kTextKeyY = 454;
constexpr int kTextKeyWidth = 455;
constexpr int kTextKeyHeight = 456;
constexpr int kTextKeyTreeWidth = 457;
constexpr int kTextSummarySection = 458;
constexpr int kTextDamagedPositions = 465;

// One group of remembered positions: its list, the summary key of its count,
// the prefix of its record sections and the type whose minimum size it keeps.
struct RecordGroup {
    SortedVector* list;
    int countKey;
    int sectionPrefix;
    int32_t windowType;
};

RecordGroup Groups(int index) {
    switch (index) {
    case 0: return {&g_PlacementState.treePositions, 459, 462, kTreeWindow};
    case 1: return {&g_PlacementState.directoryPositions, 460, 463, kDirectoryWindow};
    default: return {&g_PlacementState.treeDirectoryPositions, 461, 464, kTreeDirectoryWindow};
    }
}
constexpr int kGroupCount = 3;

RcString RecordSectionName(const RecordGroup& group, int32_t index) {
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%ld", static_cast<long>(index));
    return ConcatStrCStr(GetText(group.sectionPrefix), digits);
}

int32_t ReadField(const RcString& section, int keyText, int32_t least, bool* good) {
    const int32_t value = ReadConfigInt(section, GetText(keyText), least, INT32_MAX);
    // The error is taken after each read so that it is not blamed on the next key; good is only
    // ever cleared, so one bad key spoils the record.
    if (TakeTaskError(1) != 0) *good = false;
    return value;
}

// One record section: a new record, or null when a key is missing or bad.
PlacementRecord* ReadRecord(const RcString& section, const RecordGroup& group) {
    bool good = true;
    auto* record = new PlacementRecord{};
    // Positions may be negative, as on a monitor left of the primary one, so the whole range is
    // allowed; sizes start at 0 and are raised to the type's minimum further down.
    record->x = ReadField(section, kTextKeyX, INT32_MIN, &good);
    record->y = ReadField(section, kTextKeyY, INT32_MIN, &good);
    record->width = ReadField(section, kTextKeyWidth, 0, &good);
    record->height = ReadField(section, kTextKeyHeight, 0, &good);
    if (group.windowType == kTreeDirectoryWindow) record->treeWidth = ReadField(section, kTextKeyTreeWidth, 0, &good);
    if (!good) {
        delete record;
        return nullptr;
    }
    const WindowSize least = MinimumWindowSize(CurrentDescriptionMetrics(), group.windowType);
    if (record->width < least.width) record->width = least.width;
    if (record->height < least.height) record->height = least.height;
    return record;
}

// Reads a group's records into its list and deletes their sections; false
// when any record was missing or damaged. A count beyond the sections
// there are is read only as far as sections can exist.
bool LoadGroup(const RecordGroup& group) {
    const RcString& summary = GetText(kTextSummarySection);
    const int32_t count = ReadConfigInt(summary, GetText(group.countKey), 0, INT32_MAX);
    if (TakeTaskError(1) != 0) return false;
    // A stored count may be far too large, so the sections present cap the loop: 1000000 with 40
    // sections tries 40 and answers incomplete. The cap is taken once, before sections are deleted
    // below.
    const int32_t sectionsThere = g_ConfigSections.Count();
    const int32_t readable = count < sectionsThere ? count : sectionsThere;
    bool complete = readable == count;
    for (int32_t index = 0; index < readable; ++index) {
        AutoString section(RecordSectionName(group, index));
        if (!ConfigSectionExists(section)) {
            // A gap does not end the loop; later records are still read.
            complete = false;
            continue;
        }
        PlacementRecord* record = ReadRecord(section, group);
        if (record) {
            group.list->Insert(record);
        } else {
            complete = false;
        }
        DeleteConfigSection(section);
    }
    SetTaskError(0);
    return complete;
}

void WriteGroup(const RecordGroup& group) {
    const RcString& summary = GetText(kTextSummarySection);
    WriteConfigInt(summary, GetText(group.countKey), group.list->Count());
    for (int32_t index = 0; index < group.list->Count(); ++index) {
        const auto* record = static_cast<const PlacementRecord*>(group.list->GetAt(index));
        AutoString section(RecordSectionName(group, index));
        // An existing section is emptied first, so that no old key stays beside the new ones.
        if (ConfigSectionExists(section)) {
            ClearConfigSection(section);
        } else {
            CreateConfigSection(section);
        }
        WriteConfigInt(section, GetText(kTextKeyX), record->x);
        WriteConfigInt(section, GetText(kTextKeyY), record->y);
        WriteConfigInt(section, GetText(kTextKeyWidth), record->width);
        WriteConfigInt(section, GetText(kTextKeyHeight), record->height);
        if (group.windowType == kTreeDirectoryWindow)
            WriteConfigInt(section, GetText(kTextKeyTreeWidth), record->treeWidth);
    }
}

void InitLists() {
    for (int i = 0; i < kGroupCount; ++i) InitPlacementList(Groups(i).list, kCompareByPlace);
}

void ClearLists() {
    for (int i = 0; i < kGroupCount; ++i) ClearPlacementList(Groups(i).list);
}

void RestartEdges() {
    for (int32_t& counter : g_PlacementState.edgeCounters) counter = kEdgeBeforeTop;
}

int32_t ModeFromSettings() {
    // Shifted as unsigned, so a set top bit cannot spread into the mode.
    return static_cast<int32_t>((static_cast<uint32_t>(g_NumericSettings[0]) >> kPlacementModeShift) &
                                kPlacementModeMask);
}

void ReportDamagedRecords() { ShowErrorBox1(kTextDamagedPositions, kTextOk); }

}  // namespace

SortedVector* RememberedPositionsOf(int32_t windowType) {
    switch (windowType) {
    case kTreeWindow: return &g_PlacementState.treePositions;
    case kTreeDirectoryWindow: return &g_PlacementState.treeDirectoryPositions;
    default: return &g_PlacementState.directoryPositions;
    }
}

void LoadPlacementState() {
    g_PlacementState.lock.Init(0);
    ClearLists();
    InitLists();
    RestartEdges();
    g_PlacementState.mode = ModeFromSettings();
    if (g_StartWithoutConfig) return;
    LockConfig();
    bool complete = true;
    if (ConfigSectionExists(GetText(kTextSummarySection))) {
        // Switched off while the groups delete their sections, then put back as it was.
        const int32_t tracking = g_ConfigTrackChanges;
        g_ConfigTrackChanges = 0;
        // LoadGroup stands left of && so that it runs for each group, even after one was
        // incomplete.
        for (int i = 0; i < kGroupCount; ++i) complete = LoadGroup(Groups(i)) && complete;
        g_ConfigTrackChanges = tracking;
    }
    UnlockConfig();
    SetTaskError(0);
    // Reported after the configuration is unlocked, so it is not held while the message is shown.
    if (!complete) g_PlacementSeams.reportDamagedRecords();
}

void SavePlacementState() {
    if (SaveConfigChosen) {
        LockConfig();
        const RcString& summary = GetText(kTextSummarySection);
        if (ConfigSectionExists(summary)) DeleteConfigSection(summary);
        CreateConfigSection(summary);
        for (int i = 0; i < kGroupCount; ++i) WriteGroup(Groups(i));
        UnlockConfig();
        SetTaskError(0);
    }
    ClearLists();
}

void SetPlacementMode(int32_t mode) {
    g_PlacementState.lock.Lock();
    // Choosing the edge mode again keeps the counters; only coming from another mode starts them
    // at the top.
    if (mode == kPlaceAtEdges && g_PlacementState.mode != kPlaceAtEdges) RestartEdges();
    g_PlacementState.mode = mode;
    g_PlacementState.lock.Unlock();
}

void RememberCurrentPositions() {
    g_PlacementState.lock.Lock();
    // The new positions replace the old ones. Unlike CollectFileWindowPlacements, the loop takes
    // windows in any show state and on any desktop.
    ClearLists();
    EnterNoSwitch();
    for (int32_t i = 0; i < FileWindowCount(); ++i) {
        FileWindow* window = FileWindowAt(i);
        RememberedPositionsOf(window->GetType())
            ->Insert(MakeClientPlacementRecord(window->GetDescription(), *window));
    }
    LeaveNoSwitch();
    g_PlacementState.lock.Unlock();
}

namespace {

BOOL SystemMinimisedMetrics(MINIMIZEDMETRICS* metrics) {
    // The system call fails unless the size is set beforehand.
    metrics->cbSize = sizeof(*metrics);
    return SystemParametersInfoA(SPI_GETMINIMIZEDMETRICS, sizeof(*metrics), metrics, 0);
}

void SystemCursor(POINT* point) {
    if (!GetCursorPos(point)) *point = {0, 0};
}

// The close request, unless the window is busy with something else.
void CloseWindowTask(void* serial) {
    const auto id = static_cast<WindowSerialId>(reinterpret_cast<intptr_t>(serial));
    // The window may be gone by the time the task runs, hence the serial id instead of a pointer.
    // Checking IsHeld before locking keeps the task from waiting on a busy window; it then gives
    // up and sends no close request.
    WindowBase* window = FindWindowBySerial(id);
    if (!window || window->Lock().IsHeld()) return;
    window = LockWindowBySerial(id);
    if (!window) return;
    window->OnEvent(ControlEvent{0, 0, kEventCloseRequest, 0});
    // The close event may have destroyed the window, so the old pointer is only compared, not
    // used, and the lock is released only if the id still finds it.
    if (FindWindowBySerial(id) == window) UnlockWindowBySerial(id);
    SetTaskError(0);
}

void AskToCloseInTask(WindowSerialId window) {
    // The id travels inside the pointer argument, widened through intptr_t to pointer size, so
    // there is nothing allocated for the task to free.
    CreateTask(CloseWindowTask, reinterpret_cast<void*>(static_cast<intptr_t>(window)), kTaskOrdinary);
}

const PlacementSeams kSystemSeams = {SystemMinimisedMetrics, SystemCursor, AskToCloseInTask, ReportDamagedRecords};

}  // namespace

PlacementSeams g_PlacementSeams = kSystemSeams;

// Puts back the whole table, whichever entries were replaced.
void ResetPlacementSeams() { g_PlacementSeams = kSystemSeams; }
