#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include "archive/archive_engine.h"
#include "foundation/config/config_store.h"
#include "foundation/text/text_table.h"
#include "fs/file_system_layer.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/startup/dialog_metrics.h"
#include "windows/filewindow/file_window_hooks.h"
#include "windows/filewindow/file_window_list.h"
// The program as far as file windows need it, for tests that open real
// windows on real listings: texts, configuration, dialog metrics, the
// bitmap strip (the rows' heights come with it, as at Velwin's start), the
// file-system layer without its change watcher, the archive classes and
// the file windows' entries.

namespace file_window_environment {
inline void NoWatcher(uint32_t) {}
inline void NoWatcherToStop() {}
}  // namespace file_window_environment

inline void StartFileWindowEnvironment() {
    BuildTextTable();
    CreateConfigStore();
    ComputeDialogMetrics();
    ASSERT_TRUE(LoadBitmapStrip(GetModuleHandleA(nullptr), nullptr)) << "the bitmap strip resource is missing";
    g_FileSystemLayerHooks.startWatcher = file_window_environment::NoWatcher;
    g_FileSystemLayerHooks.stopWatcher = file_window_environment::NoWatcherToStop;
    InitFileSystemLayer();
    InitArchiveEngine();
    InstallFileWindows();
    CreateFileWindowList();
}

// Once every window has gone.
inline void StopFileWindowEnvironment() {
    ShutdownFileSystemLayer();
    DestroyFileWindowList();
    ResetFileSystemLayerHooks();
    FreeConfigStore();
    FreeBitmapStrip();
}
