#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// What OK of the options dialog reaches outside itself, one replaceable
// entry per step, each defaulting to the real call (or to nothing where the
// part that does it is not there yet). Tests replace entries to record the
// order in which OK applies the settings.

class WindowBase;

struct OptionsNeighbours {
    // Messages and questions, named by their leading text; true for Yes.
    // Default: the program's error box.
    void (*showMessage)(int leadingTextId, const RcString& text);
    bool (*askYesNo)(int textId);
    // Starts a job as a task of its own. Default: CreateTask.
    void (*startTask)(void (*job)());
    // The drive settings in force (temporary drive, listing policies).
    // Default: ApplyDriveSettings.
    void (*applyDriveSettings)();
    // The drive the temporary files go to now (0 = A), -1 when none.
    // Default: the file-system layer's temporary drive.
    int32_t (*tempDriveInUse)();
    // Drives holding compressed files read again. Default:
    // RefreshCompressedDrives.
    void (*refreshCompressedDrives)();
    // File windows laid out again (drive bars, drive sets). Default: the
    // file windows' work entry.
    void (*relayoutAllFileWindows)();
    void (*setDesktopCount)(int32_t count);
    void (*updateTaskbarDriveIcons)();
    void (*updateOwnerWindows)();
    // The settings generation advanced: file windows and the main menu
    // window rebuild their menus and drive lists.
    void (*advanceSettingsGeneration)();
    void (*updateTaskbarButtons)();
    void (*updateAllModeMenuChecks)();
    void (*reregisterHotkeys)();
    // The placement mode (0-3) applied to the windows. Default: nothing.
    void (*setPlacementMode)(int32_t mode);
    // The positions of the open windows kept for placement mode 3.
    // Default: the file windows' work entry.
    void (*rememberCurrentPositions)();
    // The machine-wide start entry. Default: the registry writers.
    bool (*hasStartEntry)();
    void (*setStartEntry)(bool present);
    // The main menu window's options word; apply takes a changed word
    // (undock, store, work area, dock). Default: the window's, or the
    // default word and nothing when there is no window.
    uint32_t (*mainMenuOptions)();
    void (*applyMainMenuOptions)(uint32_t oldOptions, uint32_t newOptions);
    // The configuration path typed, in canonical form through containers
    // (empty when not valid). Default: the file-system layer's NormalizePath.
    RcString (*normalizePath)(const RcString& path, WindowBase* owner);
    bool (*isExistingFile)(const RcString& path);
    // The per-user registry value naming the configuration file, read at
    // every start. Default: the registry writer.
    void (*setConfigPathValue)(const RcString& path);
    // The configuration file this run writes. Default: SetConfigFilePath.
    void (*setConfigFilePath)(const RcString& path);
    // The configuration marked changed. Default: NoteConfigChange.
    void (*noteConfigChange)();
    // The program ends saving and starts again. Default: the exit request
    // at the main window.
    void (*requestRestart)();
};
extern OptionsNeighbours g_OptionsNeighbours;
void ResetOptionsNeighbours();

// The drive settings in force; a temporary drive the file-system layer
// refused gives way, in word 0, to the drive in use, so the settings never
// name a drive that is not used. After OK and after loading.
void ApplyDriveSettingsKeepingTempDrive();
