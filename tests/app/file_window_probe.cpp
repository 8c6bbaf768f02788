#include "tests/app/file_window_probe.h"

#include "foundation/text/rc_string.h"
#include "fs/listing/dir_entry.h"
#include "tests/app/window_probe.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/status/entry_counters.h"

namespace {

void FillCounters(const EntryCounters& counters, FileWindowFacts* facts) {
    const int64_t values[kFileWindowCounterCount] = {
        counters.directories,       counters.files,       counters.size,       counters.packedSize,
        counters.markedDirectories, counters.markedFiles, counters.markedSize, counters.markedPackedSize};
    for (int i = 0; i < kFileWindowCounterCount; ++i) facts->counters[i] = values[i];
}

bool DescribeFileWindow(WindowBase& window, FileWindowFacts* facts) {
    FileWindow* fileWindow = FindFileWindowBySerial(window.GetId());
    if (fileWindow != &window) return false;
    facts->type = fileWindow->GetType();
    facts->instance = fileWindow->GetInstanceNumber();
    if (ListBox* list = fileWindow->GetEntryList()) facts->listPane = list->GetPane();
    facts->currentRow = fileWindow->GetCurrentIndex();
    for (int32_t row = 0; row < fileWindow->GetEntryCount(); ++row)
        if (IsMarkedState(fileWindow->GetEntryAt(row)->stateFlags)) facts->markedRows.push_back(row);
    FillCounters(fileWindow->GetCounters(), facts);
    facts->hiddenCount = fileWindow->GetHiddenCount();
    for (bool markedLine : {false, true}) {
        AutoString text(fileWindow->StatusText(markedLine));
        facts->statusTexts.emplace_back(text->CStr());
    }
    return true;
}

}  // namespace

void InstallFileWindowProbe() { g_FileWindowProbe.describe = DescribeFileWindow; }
