// Probe of compare_check.py: compares pairs of paths of the test prefix
// (files or directories; FIRST SECOND [FIRST SECOND...]) with the compare
// walk, contents chosen, and prints what the compare window would show, one
// line each, the walk letting itself run; each pair ends with its walk line:
//   result KIND OFFSET FIRST|SECOND     (KIND as CompareKind, OFFSET of a
//                                        contents difference, else 0)
//   end TEXTID
//   walk RESULT
// Questions of the file-system layer are answered with Cancel.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/user_question.h"
#include "foundation/text/text_table.h"
#include "fs/file_system_layer.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "fs/path_normalizer.h"
#include "operations/compare/compare_result.h"
#include "operations/compare/compare_walk.h"

namespace {

int AnswerCancel(const UserQuestion& question, void*) {
    fprintf(stderr, "question: %s\n", question.text);
    return IDCANCEL;
}

class PrintingReport final : public CompareReport {
public:
    int CheckContinue(bool) override { return 2; }
    bool IsAutomatic() override { return true; }
    void ShowPair(const RcString&, const RcString&) override {}
    void ShowPercent(int32_t) override {}
    void ShowResult(const RcString& firstPath, const RcString& secondPath, const DirEntry*, const DirEntry*,
                    CompareResult result, Stop) override {
        char offset[21];
        FormatCompareOffset(result.offset, offset);
        printf("result %d %s %s|%s\n", static_cast<int>(result.kind), offset, firstPath.CStr(), secondPath.CStr());
    }
    void OfferViewers(const RcString&, const RcString&, int64_t) override {}
    void WithdrawViewers() override {}
    bool AskRetryAfterReadError(const RcString&, const RcString&) override { return false; }
    bool AskStopAfterReadError(const RcString&, const RcString&) override { return true; }
    void ShowEnd(int textId, const RcString*, int) override { printf("end %d\n", textId); }
    void ShowOutOfMemory() override { printf("out of memory\n"); }
};

// A set of what the path names: a directory stands for its contents. The
// operand's kind goes into the flags (file or directory bit).
FileSet* BuildSet(const char* typed, int32_t fileBit, int32_t directoryBit, int32_t* flags) {
    RcString text;
    text.InitCStr(typed);
    RcString path = NormalizePath(text, kNormalizeThroughContainers, nullptr);
    text.Release();
    TakeTaskError(1);
    FileSet* set = new FileSet;
    if (!set->InitFromSelection(path, kSetModeRead, kOpCompare, nullptr, nullptr, -1,
                                kSetFlagPathOnly | kSetFlagContents)) {
        fprintf(stderr, "no set for %s\n", typed);
        delete set;
        set = nullptr;
    } else {
        *flags |= set->sourceKind == kSourceNamedEntry && set->topLevelFiles == 1 ? fileBit : directoryBit;
    }
    path.Release();
    return set;
}

// Compares one pair; false when a set could not be built.
bool CompareOnePair(const char* firstPath, const char* secondPath) {
    int32_t flags = kCompareContents;
    FileSet* first = BuildSet(firstPath, kCompareFirstIsFile, kCompareFirstIsDirectory, &flags);
    FileSet* second = first ? BuildSet(secondPath, kCompareSecondIsFile, kCompareSecondIsDirectory, &flags) : nullptr;
    if (first && second) {
        PrintingReport report;
        printf("walk %d\n", RunCompareWalk(flags, first, second, report));
    }
    const bool built = first && second;
    delete second;
    delete first;
    fflush(stdout);
    return built;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) return 2;
    InitMemory();
    BuildTextTable();
    StartTaskSystem();
    SetUserQuestionHandler(AnswerCancel, nullptr);
    g_FileSystemLayerHooks.startWatcher = [](uint32_t) {};
    InitFileSystemLayer();
    int status = 0;
    for (int i = 1; i + 1 < argc && status == 0; i += 2) {
        if (!CompareOnePair(argv[i], argv[i + 1])) status = 1;
    }
    StopTaskSystem();
    return status;
}
