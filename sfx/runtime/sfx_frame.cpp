/*
 * Drives an extraction from start-up to exit code around a format's own loop. SfxRunProgram
 * creates the shared state g_Sfx, asks for the target, has Extract open the program's file and run
 * the loop, and may then offer the unpacked set-up program. The steps communicate through g_Sfx: a
 * nonzero stop skips what follows and becomes the exit code, while anyFailed records a failure the
 * user chose to pass over.
 */
#include "sfx/runtime/sfx_frame.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "archive/codec/crc.h"
#include "sfx/runtime/sfx_dialogs.h"
#include "sfx/runtime/sfx_file_reader.h"
#include "sfx/runtime/sfx_output.h"
#include "sfx/runtime/sfx_resource_ids.h"
#include "sfx/runtime/sfx_state.h"

namespace {

constexpr char kPathSeparator = '\\';
constexpr char kSetupName[] = "SETUP.EXE";
// sizeof counts the NUL, so this is 9.
constexpr int32_t kSetupNameLength = sizeof kSetupName - 1;
constexpr int32_t kMessageBytes = 512 + kSfxPathBytes;
// ShellExecuteA answers a failure with a value of 32 or less.
constexpr INT_PTR kShellExecuteFailedMax = 32;

// Opens the program's own file; shows which file could not be opened.
bool OpenOwnFile(const char* modulePath) {
    g_Sfx->reader = SfxNew<SfxFileReader>();
    if (g_Sfx->reader != nullptr && g_Sfx->reader->Open(modulePath)) return true;
    SfxErrorBoxPath(SFX_TEXT_OWN_FILE, modulePath);
    g_Sfx->stop = 1;
    return false;
}

// Opens the dialog and resets the counters before the format's loop adds to them. When the own
// file cannot be opened, stop is already set, so the return also keeps OfferSetup from running.
void Extract(SfxFormatLoop& format) {
    SfxOpenProgressDialog();
    g_Sfx->memberOpen = 0;
    g_Sfx->totalBytes = 0;
    g_Sfx->doneBytes = 0;
    InitArchiveCrcTables();
    char currentDir[kSfxPathBytes];
    char modulePath[kSfxPathBytes];
    const DWORD currentLength = GetCurrentDirectoryA(kSfxPathBytes, currentDir);
    const DWORD moduleLength = GetModuleFileNameA(nullptr, modulePath, kSfxPathBytes);
    // A length equal to the buffer size means the path was cut. The emptied path then fails to
    // open, which ends the run with a message.
    if (moduleLength == 0 || moduleLength >= static_cast<DWORD>(kSfxPathBytes)) modulePath[0] = '\0';
    if (!OpenOwnFile(modulePath)) return;
    format.ExtractAll();
    g_Sfx->reader->Close();
    // The space probe moves the current directory, so the starting one is put back, provided its
    // path fitted the buffer.
    if (currentLength > 0 && currentLength < static_cast<DWORD>(kSfxPathBytes)) SetCurrentDirectoryA(currentDir);
}

void OfferSetup() {
    char question[256];
    char title[64];
    SfxLoadText(SFX_TEXT_EXECUTE_SETUP, question, sizeof question);
    SfxLoadText(SFX_TEXT_EXECUTE_TITLE, title, sizeof title);
    // No is the default: an Enter meant for something else must not start a
    // program that was just unpacked.
    if (MessageBoxA(g_Sfx->owner, question, title, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
    char directory[kSfxPathBytes];
    SfxSetupDirectory(g_Sfx->setupPath, directory);
    const INT_PTR result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(g_Sfx->owner, "open", g_Sfx->setupPath, "", directory, SW_SHOWNORMAL));
    if (result <= kShellExecuteFailedMax) {
        SfxErrorBox(SFX_TEXT_SETUP_FAILED);
        // A failed launch gives exit code 1 even when all members were extracted.
        g_Sfx->stop = 1;
    }
}

}  // namespace

// For "C:\APP\SETUP.EXE" the length is 16 - 9 = 7, and dropping the separator leaves "C:\APP". For
// "C:\SETUP.EXE" it is 3, and the separator stays because "C:" alone would not name the root.
void SfxSetupDirectory(const char* path, char* out) {
    SfxCopyText(out, kSfxPathBytes, path);
    int32_t length = SfxStrLen(out) - kSetupNameLength;
    if (length < 1) length = 1;
    // Drop the '\' in front of the name unless it follows a drive colon.
    if (out[length - 1] == kPathSeparator && !(length >= 2 && out[length - 2] == ':')) --length;
    out[length] = '\0';
}

bool SfxProbeTargetAndAskSpace() {
    if (g_Sfx->stop != 0) return false;
    char* target = g_Sfx->targetDir;
    const int32_t length = g_Sfx->targetLen;
    const bool trailing = length > 0 && target[length - 1] == kPathSeparator;
    // Removed for the probe only: member paths are built from the first targetLen characters of
    // targetDir, so the separator must be back before the loop goes on.
    if (trailing) target[length - 1] = '\0';
    SfxMakePath(target, false, true);
    // SfxMakePath sets stop when the path does not fit its buffer. Clearing it loses nothing, as
    // stop was 0 on entry.
    g_Sfx->stop = 0;
    if (trailing) target[length - 1] = kPathSeparator;
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    // The null root means the current directory's drive, which the probe has just chosen. If the
    // call fails, no question is asked and the run continues.
    if (GetDiskFreeSpaceA(nullptr, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters) &&
        bytesPerSector != 0) {
        // Both sides count sectors, and the need is rounded up: 1000 bytes at 512 per sector give
        // 2.
        const uint64_t needed =
            (static_cast<uint64_t>(g_Sfx->totalBytes) + bytesPerSector - 1) / bytesPerSector;
        const uint64_t available = static_cast<uint64_t>(freeClusters) * sectorsPerCluster;
        if (available < needed && SfxQuestionId(SFX_TEXT_NO_SPACE, MB_YESNO) != IDYES) g_Sfx->stop = 1;
    }
    return g_Sfx->stop == 0;
}

void SfxNoteSetupCandidate(const char* path) {
    if (g_Sfx->stop != 0 || g_Sfx->setupPath != nullptr) return;
    const int32_t length = SfxStrLen(path);
    const bool bare = length == kSetupNameLength && lstrcmpiA(path, kSetupName) == 0;
    // The separator must stand right before the name, so "MYSETUP.EXE" does not match.
    const bool named = length > kSetupNameLength && path[length - kSetupNameLength - 1] == kPathSeparator &&
                       lstrcmpiA(path + length - kSetupNameLength, kSetupName) == 0;
    if (bare || named) g_Sfx->setupPath = SfxDupText(path);
}

bool SfxContinueAfterFailure() {
    // A user who has already cancelled is not asked again; stop stays set.
    if (g_Sfx->userCancelled != 0) return false;
    if (SfxQuestionId(SFX_TEXT_CANCEL_EXTRACTING, MB_YESNO) == IDYES) return false;
    // The run goes on, but it is no full run: it ends with the failure code.
    g_Sfx->anyFailed = 1;
    g_Sfx->stop = 0;
    SfxShowProgress();
    return true;
}

void SfxRunProgram(SfxFormatLoop& format) {
    g_Sfx = SfxNew<SfxState>();
    if (g_Sfx == nullptr) ExitProcess(1);
    g_Sfx->instance = GetModuleHandleA(nullptr);
    // Zero is not the mark for "no file open" here, so the field needs this value explicitly.
    g_Sfx->outputHandle = INVALID_HANDLE_VALUE;
    // Registers the common control classes before a dialog that uses them is created.
    InitCommonControls();
    // Stores its result in g_Sfx, so it has to follow the allocation.
    SfxBindMoveFileEx();
    SfxTargetDialogLoop();
    if (g_Sfx->stop == 0) Extract(format);
    // Only stop is tested, so the offer is still made after a failure the user passed over.
    if (g_Sfx->setupPath != nullptr && g_Sfx->stop == 0) OfferSetup();
    SfxFree(g_Sfx->setupPath);
    if (g_Sfx->owner != nullptr) DestroyWindow(g_Sfx->owner);
    // stop takes precedence; a run that went on after a failed member ends with 1 from anyFailed.
    ExitProcess(static_cast<UINT>(g_Sfx->stop != 0 ? g_Sfx->stop : g_Sfx->anyFailed));
}
