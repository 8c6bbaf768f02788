#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
#include "fs/file_system.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "operations/copy/copy_engine.h"
#include "operations/copy/copy_options.h"
#include "operations/frame/operation_questions.h"
// The console reporter of the copy engine's tests and probe: it records
// what the engine shows, stops the run where the test says, and answers
// the continue question after a failed file. Questions go through the
// operation question entry (the tests' QuestionScript answers them by
// text id).

class ConsoleReporter : public CopyReporter {
public:
    // Stop at the first check after this many bytes of a file were shown
    // (-1: never).
    int64_t stopAfterBytes = -1;
    int continueAfterError = 1;

    std::vector<std::string> files;
    int errorsAsked = 0;
    int64_t lastDone = 0;

    void ShowFile(const RcString& sourcePath, const RcString& targetPath) override {
        files.push_back(std::string(sourcePath.CStr()) + " -> " + targetPath.CStr());
        lastDone = 0;
    }
    void ShowProgress(int64_t done, int64_t) override { lastDone = done; }
    int CheckContinue() override { return stopAfterBytes < 0 || lastDone < stopAfterBytes ? 1 : 0; }
    int AskContinueAfterError() override {
        ++errorsAsked;
        return continueAfterError;
    }
};

// One run of the engine over the set of a source path (its contents when
// contents is set) into a target path, as the copy driver builds them.
struct CopyRunResult {
    int result = -1;
    std::string resumePoint;
    int built = 0;
};

// resume: where an interrupted run stopped (a source directory), or empty.
inline CopyRunResult RunCopyEngine(CopyRun* run, const char* sourcePath, const char* targetPath,
                                   bool contents, uint32_t attributeWord = 0, const char* pattern = "*.*",
                                   const char* resume = "") {
    CopyRunResult outcome;
    const int32_t sourceMode = run->IsMove() ? kSetModeDelete : kSetModeRead;
    FileSet* source = new FileSet;
    FileSet* target = new FileSet;
    RcString sourceText, targetText, patternText;
    sourceText.InitCStr(sourcePath);
    targetText.InitCStr(targetPath);
    patternText.InitCStr(pattern);
    const uint32_t flags = kSetFlagPathOnly | (contents ? kSetFlagContents : 0);
    if (source->InitFromSelection(sourceText, sourceMode, kOpCopyMove, nullptr, nullptr, -1, flags) &&
        target->InitForTarget(source, targetText, kOpFileOperation,
                              (run->options & kCopyOptionAllToOne) ? 1 : 0, patternText, nullptr)) {
        outcome.built = 1;
        FileNameString resumePoint;
        resumePoint.InitCStr(resume, source->GetFileSystem()->GetCaseMode());
        outcome.result = CopyFileSet(run, source, target, attributeWord, patternText, &resumePoint);
        outcome.resumePoint = resumePoint.CStr();
        resumePoint.Release();
    }
    delete target;
    delete source;
    sourceText.Release();
    targetText.Release();
    patternText.Release();
    return outcome;
}
