#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Start-up and shutdown of the file-system layer, the start of its
// background job, and the re-evaluation of drive settings after the user
// changed them. InitFileSystemLayer runs at start before the configuration
// is loaded; ShutdownFileSystemLayer at exit, inside a task.

// The calls into neighbouring units, replaceable by tests.
struct FileSystemLayerHooks {
    // The drive and directory change watcher: started with the 26-bit mask
    // of the watched drives, stopped at shutdown. Defaults: ChangeWatcher::
    // Start and ChangeWatcher::Stop (fs/change_watcher.h).
    void (*startWatcher)(uint32_t driveMask);
    void (*stopWatcher)();
    // Builds the static deflate tables. Default: nothing; the archive
    // engine, when it comes, installs its builder here.
    void (*initDeflateTables)();
    // Closes the archive-shell driver handle when open. Default:
    // CloseArchiveDriver (fs/containers/archive_driver_bridge.h).
    void (*closeArchiveDriver)();
    // The temporary copies for outside programs, deleted at shutdown: their
    // number, the native full path of copy i (new string), and removal of
    // record i from the list. Defaults: TemporaryCopyCount,
    // TemporaryCopyPath and RemoveTemporaryCopy (fs/native/local_copies.h).
    int32_t (*temporaryCopyCount)();
    RcString (*temporaryCopyPath)(int32_t index);
    void (*removeTemporaryCopy)(int32_t index);
};
extern FileSystemLayerHooks g_FileSystemLayerHooks;
void ResetFileSystemLayerHooks();

// Builds the drive table, opens the drives that are opened at start, starts
// the change watcher, chooses the temporary drive and loads the recent
// directories.
void InitFileSystemLayer();
// Deletes temporary copies, saves the recent directories, stops the watcher
// and the background job, works off the deferred releases and releases every
// drive; afterwards no file system is alive. Runs inside a task. Its waits
// end when nothing moves for ten seconds (a reference nobody gives back),
// but never while a write-back runs.
void ShutdownFileSystemLayer();
// The listing policy of a watched drive: 2 (listings dropped when unused)
// when bit 0x20 of the main settings word is set, else 3.
int32_t WatchedListingPolicy();
// Starts the background job (task kind 2).
void StartFileSystemJob();
// After the settings changed: the temporary drive and the listing policy of
// every drive.
void ApplyDriveSettings();
// After the settings changed: drives that can hold compressed files are
// re-read now, so packed sizes follow the setting.
void RefreshCompressedDrives();

// Where the shutdown puts the lines that delete undeletable copies at the
// next start of Windows 95: after "[rename]" when the file content holds it,
// else at the end behind text 747. Each path becomes text 749, the path and
// text 748. New string: the whole new content.
[[nodiscard]] RcString InsertRenameLines(const RcString& content, const RcString* shortPaths,
                                         int32_t count);
