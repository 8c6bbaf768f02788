// The editor's whole-document steps on one large text under Wine, for
// bench/editor-bench.sh (not a test):
//
//   editor_bench TEXT FIND PATTERN REPLACEMENT SAVED
//
// Loads TEXT into a document, finds FIND from the start (the script puts it
// near the end), replaces every PATTERN by REPLACEMENT without questions,
// saves the document as SAVED and undoes every replacement. Prints one line
// per step: "step seconds detail", then the peak resident memory.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/file/text_file_io.h"
#include "editor/text/document_engine.h"
#include "editor/text/edit_history.h"
#include "editor/text/find_matcher.h"
#include "foundation/config/config_store.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/text/char_tables.h"
#include "foundation/text/text_table.h"
#include "fs/file_system_layer.h"

namespace {

// The frequency is asked for once, on the first call, since it stays fixed while the system runs.
// Seconds count from an arbitrary origin, so only the difference of two calls means anything:
// 2,500,000 counts at 10,000,000 per second give 0.25.
double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// These two take the place of the file-system layer's watcher hooks, so nothing is started or
// stopped through them during the timing.
void NoWatcher(uint32_t) {}
void NoWatcherToStop() {}

// Replaces each match at once, as a replace-all without questions does.
class Replacer : public ReplaceRunHost {
public:
    // Both lengths are measured once here, so ReplaceAt does not scan the strings for each match.
    // The document and the replacement text are borrowed and must outlive this object; of the
    // pattern only the length is kept.
    Replacer(TextDocument& document, const char* pattern, const char* replacement)
        : document_(document), patternLength_(static_cast<int32_t>(strlen(pattern))),
          replacement_(replacement), replacementLength_(static_cast<int32_t>(strlen(replacement))) {}
    // The caret goes to the match first, because the edit works on the caret's line and is given
    // only a column. An edit that yields no undo record is reported as skipped.
    ReplaceStep ReplaceAt(FindPosition match) override {
        document_.SetCaret(TextPosition{match.column, match.row});
        const EditOutcome outcome =
            document_.ReplaceInCaretLine(match.column, patternLength_, replacement_, replacementLength_);
        return outcome.record ? ReplaceStep::kReplaced : ReplaceStep::kSkipped;
    }

private:
    TextDocument& document_;
    int32_t patternLength_;
    const char* replacement_;
    int32_t replacementLength_;
};

}  // namespace

// Returns 2 for a wrong argument count, 1 when loading, finding or saving failed, and 0 otherwise.
// A failed step only sets the status; the later steps still run and print their lines.
int main(int argc, char** argv) {
    if (argc != 6) {
        printf("usage: editor_bench TEXT FIND PATTERN REPLACEMENT SAVED\n");
        return 2;
    }
    InitMemory();
    BuildTextTable();
    StartTaskSystem();
    CreateConfigStore();
    // The hooks are set before the layer is initialised, so it never runs with other ones here.
    g_FileSystemLayerHooks.startWatcher = NoWatcher;
    g_FileSystemLayerHooks.stopWatcher = NoWatcherToStop;
    InitFileSystemLayer();
    InitEditHistoryRing();
    g_Upcalls.dropUndoRecords = TrimEditHistories;
    int status = 0;
    {
        const DocumentCharTables tables = {g_AnsiToOem, g_OemToAnsi, g_OemUpperCase, g_UpperCase, g_LowerCase};
        // The enclosing block ends the document's life before the undo ring, the file-system layer
        // and the task system are shut down below.
        TextDocument document(tables);
        RcString path;
        path.InitCStr(argv[1]);
        const LineLoadOptions loadOptions = {8, nullptr, nullptr};
        double start = Now();
        const TextFileLoad load = LoadTextDocument(&document, &path, loadOptions);
        printf("load %.3f %d lines (error %d)\n", Now() - start, document.Lines().Count(), load.error);
        path.Release();
        if (load.error != 0) status = 1;
        document.SetAnsi(true);

        const FindCharTables findTables = {g_UpperCase, g_OemUpperCase, g_AnsiToOem, IsWordSeparator};
        DocumentLineSource lines(document.Lines());
        uint8_t needle[256];
        const FindRequest find = PrepareFindRequest(argv[2], static_cast<int32_t>(strlen(argv[2])),
                                                    kFindCaseSensitive, false, findTables, needle);
        FindPosition match = {0, 0};
        start = Now();
        const bool found = FindMatch(lines, find, FindPosition{0, 0}, &match);
        printf("find %.3f row %d (%s)\n", Now() - start, match.row, found ? "found" : "not found");
        if (!found) status = 1;

        uint8_t pattern[256];
        const FindRequest replace = PrepareFindRequest(argv[3], static_cast<int32_t>(strlen(argv[3])),
                                                       kFindCaseSensitive | kFindReplaceAll, false, findTables,
                                                       pattern);
        Replacer replacer(document, argv[3], argv[4]);
        uint32_t findOptions = kFindCaseSensitive | kFindReplaceAll;
        start = Now();
        int32_t replaced = 0;
        // This search overwrites the position left by the find step with the first match of the
        // pattern, where the replace run begins; its time is part of the figure. Without a match
        // the count stays 0.
        if (FindMatch(lines, replace, FindPosition{0, 0}, &match))
            replaced = RunReplace(lines, replace, static_cast<int32_t>(strlen(argv[4])), match, replacer, &findOptions);
        printf("replace-all %.3f %d replaced\n", Now() - start, replaced);

        RcString saved;
        saved.InitCStr(argv[5]);
        TextFileSaveOptions saveOptions = {};
        saveOptions.tabFormat = kTabFormatNone;
        saveOptions.tabWidth = 8;
        start = Now();
        const int32_t message = SaveTextFile(lines, saved, saveOptions);
        printf("save %.3f (message %d)\n", Now() - start, message);
        saved.Release();
        if (message != kSaveDone) status = 1;

        start = Now();
        int32_t undone = 0;
        for (;;) {
            EditOutcome outcome = document.Undo();
            // One empty result does not end the loop: the undo is tried once more, and only two in
            // a row without a record stop it. Three records followed by two empty calls give an
            // undone count of 3.
            if (!outcome.record) outcome = document.Undo();
            if (!outcome.record) break;
            ++undone;
        }
        printf("undo-all %.3f %d undone\n", Now() - start, undone);
        // Bound at run time: Windows 95 has no psapi.dll.
        typedef BOOL(WINAPI * MemoryInfoCall)(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD);
        // If the library or the function cannot be found, the pointer stays null and the step
        // prints "memory unknown".
        HMODULE psapi = LoadLibraryA("psapi.dll");
        const auto memoryInfo = psapi ? reinterpret_cast<MemoryInfoCall>(
                                            reinterpret_cast<void*>(GetProcAddress(psapi, "GetProcessMemoryInfo")))
                                      : nullptr;
        PROCESS_MEMORY_COUNTERS counters = {};
        // The call expects the structure's size to be filled in beforehand.
        counters.cb = sizeof counters;
        if (memoryInfo && memoryInfo(GetCurrentProcess(), &counters, sizeof counters))
            printf("memory %.1f MB peak resident\n", static_cast<double>(counters.PeakWorkingSetSize) / 1048576.0);
        else
            printf("memory unknown\n");
    }
    // The upcall is taken out before the ring is freed, so no later request to drop undo records
    // can reach a ring that is gone.
    g_Upcalls.dropUndoRecords = nullptr;
    FreeEditHistoryRing();
    ShutdownFileSystemLayer();
    FreeConfigStore();
    StopTaskSystem();
    fflush(stdout);
    return status;
}
