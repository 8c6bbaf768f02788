/*
 * Works out the program's paths at start, applies the command line's configuration items, and at
 * exit optionally starts the program again before dropping everything. InitProgramPaths must run
 * first, and its order matters: the program directory supplies the default configuration path, and
 * the registry's choice is set before the command line so that the command line can override it.
 * SetConfigFilePath is the one place where a configuration path is put in force, so the icon cache
 * path follows each change. The results live in global strings and in CommandLineItems until
 * RestartAndFreePaths empties them.
 */
#include "app/startup/program_paths.h"

#include "app/startup/command_line.h"
#include "app/startup/start_entries.h"
#include "foundation/containers/counted_list.h"

#include <windows.h>

#include <cstring>

#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/config/registry.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/char_tables.h"
#include "foundation/text/text_table.h"
#include "ui/startup/end_sequence.h"

RcString ProgramDirectory = SharedEmptyText();
RcString IconCachePath = SharedEmptyText();
RcString TempDirectory = SharedEmptyText();
CountedList* CommandLineItems;

namespace {

constexpr int kTextConfigValueName = 29;
constexpr int kTextProductUserKey = 37;
constexpr int kTextDefaultConfigFile = 38;
constexpr int kTextCacheExtension = 39;
constexpr int kTextAlternativeCacheExtension = 40;
// The temporary directory must lie on a plain drive ("C:").
constexpr int32_t kPlainDriveContainerLength = 2;

bool StartWithCreateProcess(const char* application, char* commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_FORCEOFFFEEDBACK;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(application, commandLine, nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE, nullptr,
                        nullptr, &startup, &process))
        return false;
    // Nothing waits for the new process, so both handles are closed at once; this does not end it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// A path ending in a colon is a drive or container root, which can be neither a configuration file
// nor the program file.
bool EndsInColon(const RcString& path) { return path.GetLength() > 0 && path.CStr()[path.GetLength() - 1] == ':'; }

// The path in canonical form when it is a valid composite path, else empty.
RcString ValidPathOf(const char* text) {
    AutoString raw(RcString{});
    raw->InitCStr(text);
    return NormalizeValidPath(raw);
}

// Only the path's tail is put in upper case, so the extension text must itself be in upper case to
// match. Paths of three characters or fewer never match.
bool EndsInCacheExtension(const RcString& path) {
    const RcString& extension = GetText(kTextCacheExtension);
    const int32_t length = extension.GetLength();
    if (path.GetLength() <= 3 || path.GetLength() < length) return false;
    const char* tail = path.CStr() + path.GetLength() - length;
    for (int32_t i = 0; i < length; ++i)
        if (g_UpperCase[static_cast<uint8_t>(tail[i])] != static_cast<uint8_t>(extension.CStr()[i])) return false;
    return true;
}

// The configuration path without the extension of its last component.
RcString WithoutExtension(const RcString& path) {
    const char* text = path.CStr();
    const char* lastSeparator = strrchr(text, '\\');
    const char* lastDot = strrchr(text, '.');
    RcString stem;
    // A dot counts only after the last backslash: "C:\A\X.CFG" becomes "C:\A\X", while "C:\A.B\X"
    // stays whole because its dot belongs to a directory.
    if (lastDot && (!lastSeparator || lastDot > lastSeparator))
        stem.InitBuffer(text, static_cast<int32_t>(lastDot - text));
    else
        stem.InitCopy(path);
    return stem;
}

// The registry's value wins only if it normalizes to a valid path that is not a root; a missing or
// bad value falls back to the default file, which needs ProgramDirectory to be set already.
RcString ConfiguredConfigPath() {
    AutoString stored;
    if (RegQueryString(HKEY_CURRENT_USER, GetText(kTextProductUserKey), &stored.Get(),
                       GetText(kTextConfigValueName).CStr(), nullptr)) {
        RcString path = NormalizeValidPath(stored);
        if (path.GetLength() > 0 && !EndsInColon(path)) return path;
        path.Release();
    }
    return ConcatStr(ProgramDirectory, GetText(kTextDefaultConfigFile));
}

RcString UsableTempDirectory() {
    char buffer[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, buffer);
    // GetTempPathA answers 0 on failure and the size it needs when the buffer is too small, so the
    // buffer is read only for lengths in between.
    RcString path = ValidPathOf(length > 0 && length < MAX_PATH ? buffer : "");
    AutoString container(GetContainerPart(path));
    // A container part such as "C:" has length 2 and passes; a longer one makes the result an
    // empty string.
    if (container->GetLength() > kPlainDriveContainerLength) {
        path.Release();
        path.InitBlanks(0);
    }
    return path;
}

// Faulty items are shown, the configuration's taken; the rest stay.
void TakeStartItems(CountedList* items) {
    // The index moves on only past a kept item, because removing one brings the next into its
    // place. With error, view, configuration, i stays 0 for the first removal, becomes 1 after the
    // view item, and the last is removed at 1, leaving one item.
    for (int32_t i = 0; i < items->Count();) {
        auto* item = static_cast<CmdLineItem*>(items->GetAt(i));
        if (item->kind == kCmdLineError) {
            g_AppStartEntries.showCommandLineError(item->text);
        } else if (item->kind == kCmdLineConfigFile) {
            // This replaces the path InitProgramPaths chose from the registry or the default; of
            // several such items the last one wins.
            SetConfigFilePath(item->text);
        } else if (item->kind == kCmdLineNoStoredConfig) {
            g_NoStoredConfig = 1;
        } else {
            ++i;
            continue;
        }
        item->text.Release();
        delete static_cast<CmdLineItem*>(items->RemoveAt(i));
    }
}

}  // namespace

StartProcessEntry g_StartProgramProcess = StartWithCreateProcess;

RcString IconCachePathFor(const RcString& configPath) {
    RcString cache = WithoutExtension(configPath);
    AppendStr(cache, GetText(EndsInCacheExtension(configPath) ? kTextAlternativeCacheExtension : kTextCacheExtension));
    return cache;
}

void SetConfigFilePath(const RcString& path) {
    // Both paths change without a task switch in between, so no other task sees a new
    // configuration path beside the old cache path.
    EnterNoSwitch();
    AutoString normalized(g_PathServices.normalizePath(path));
    // A path the layer cannot put in canonical form is kept as given.
    g_ConfigPath.Assign(normalized->GetLength() > 0 ? normalized.Get() : path);
    AutoString cache(IconCachePathFor(g_ConfigPath));
    IconCachePath.Assign(cache);
    LeaveNoSwitch();
}

bool InitProgramPaths(const char* commandLine) {
    char module[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
    // A truncated module path is reported with length MAX_PATH, so that value counts as a failure
    // too.
    if (length > 0 && length < MAX_PATH) {
        AutoString path(ValidPathOf(module));
        if (path->GetLength() > 0 && !EndsInColon(path)) ProgramDirectory.Assign(AutoString(GetDirPart(path)));
    }
    // A directory from an earlier successful call is still accepted here; only an empty one stops
    // the start.
    if (ProgramDirectory.GetLength() == 0) {
        SetTaskError(kErrProgramPathUnknown);
        return false;
    }
    // The flag is cleared before the command line is handled, since TakeStartItems may set it
    // again.
    g_NoStoredConfig = 0;
    for (int i = 0; i < kNumericSettingsCount; ++i) g_NumericSettings[i] = kNumericSettingsDefaults[i];
    g_RestartChosen = false;
    AutoString config(ConfiguredConfigPath());
    SetConfigFilePath(config);
    TempDirectory.Assign(AutoString(UsableTempDirectory()));
    DeleteCmdLineItems(CommandLineItems);
    CommandLineItems = ParseCommandLine(commandLine);
    TakeStartItems(CommandLineItems);
    return true;
}

RcString RestartCommandLine(const char* modulePath) {
    RcString line;
    line.InitCStr("\"");
    AppendCStr(line, modulePath);
    AppendCStr(line, "\"");
    return line;
}

void RestartAndFreePaths() {
    if (g_RestartChosen) {
        // Clearing the flag first means that a second call cannot start another process.
        g_RestartChosen = false;
        char module[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            AutoString line(RestartCommandLine(module));
            // CreateProcessA may write into its command line.
            char writable[MAX_PATH + 3];
            // The module path has at most MAX_PATH - 1 characters; two quotes and the closing zero
            // make MAX_PATH + 2 bytes, which fits the buffer.
            memcpy(writable, line.CStr(), static_cast<size_t>(line->GetLength()) + 1);
            g_StartProgramProcess(module, writable);
        }
    }
    // The strings go back to the shared empty text they began with, so they can still be read or
    // assigned after this.
    ProgramDirectory.Assign(SharedEmptyText());
    g_ConfigPath.Assign(SharedEmptyText());
    IconCachePath.Assign(SharedEmptyText());
    TempDirectory.Assign(SharedEmptyText());
    DeleteCmdLineItems(CommandLineItems);
    CommandLineItems = nullptr;
}
