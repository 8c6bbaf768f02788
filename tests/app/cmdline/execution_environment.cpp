/*
 * Starts the program parts that command execution depends on and stops them again. The two
 * functions work on global state and belong together as a pair around a test.
 */
#include "tests/app/cmdline/execution_environment.h"

#include <windows.h>

#include "archive/archive_engine.h"
#include "foundation/config/config_store.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system_layer.h"
#include "fs/native/local_copies.h"
#include "tests/support/string_helpers.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/startup/dialog_metrics.h"

namespace {
void NoWatcher(uint32_t) {}
void NoWatcherToStop() {}
}  // namespace

void StartExecutionEnvironment(const std::string& temporaryDirectory) {
    BuildTextTable();
    CreateConfigStore();
    ComputeDialogMetrics();
    LoadBitmapStrip(GetModuleHandleA(nullptr), nullptr);
    // Set before the layer starts, so that its start-up already finds the empty watcher functions.
    g_FileSystemLayerHooks.startWatcher = NoWatcher;
    g_FileSystemLayerHooks.stopWatcher = NoWatcherToStop;
    InitFileSystemLayer();
    InitArchiveEngine();
    SetTempDirectoryPath(Text(temporaryDirectory));
}

void StopExecutionEnvironment() {
    // The copies are freed while their directory is still set.
    FreeTemporaryCopies();
    SetTempDirectoryPath(Text(""));
    ShutdownFileSystemLayer();
    ResetFileSystemLayerHooks();
    FreeConfigStore();
    FreeBitmapStrip();
}
