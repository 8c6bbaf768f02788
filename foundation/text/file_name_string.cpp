/*
 * Adds a case rule to the shared byte string and keeps one invariant: text in mode
 * kCaseInsensitive is stored upper-cased. Setters and joins establish it through SetCaseMode,
 * while copies take text and mode together. Comparison folds both sides anyway, so names of
 * different modes can meet.
 */
#include "foundation/text/file_name_string.h"

namespace {

// Takes over the reference held by text instead of adding one, so the argument must be a fresh
// result that nobody else releases.
FileNameString WithMode(RcString text, int32_t mode) {
    FileNameString result;
    result.text = text.text;
    result.length = text.length;
    result.SetCaseMode(mode);
    return result;
}

}  // namespace

void FileNameString::Init(const RcString& name, int32_t mode) {
    RcString::InitCopy(name);
    SetCaseMode(mode);
}

void FileNameString::InitCStr(const char* name, int32_t mode) {
    RcString::InitCStr(name);
    SetCaseMode(mode);
}

void FileNameString::InitCopy(const FileNameString& other) {
    RcString::InitCopy(other);
    caseMode = other.caseMode;
}

void FileNameString::Assign(const FileNameString& other) {
    RcString::Assign(other);
    caseMode = other.caseMode;
}

void FileNameString::SetCaseMode(int32_t mode) {
    caseMode = mode;
    // One-way: a later change to kCaseSensitive does not bring the old spelling back.
    if (mode == kCaseInsensitive) ToUpper();
}

FileNameString FileNameString::Join(const FileNameString& a, const FileNameString& b) {
    // Upper-casing the whole result covers b's characters under a's mode 0
    // and a's own under b's mode 0 alike.
    return WithMode(ConcatStr(a, b), a.caseMode != kCaseUndecided ? a.caseMode : b.caseMode);
}

FileNameString FileNameString::Join(const FileNameString& a, const RcString& b) {
    return WithMode(ConcatStr(a, b), a.caseMode);
}

FileNameString FileNameString::Join(const FileNameString& a, const char* b) {
    return WithMode(ConcatStrCStr(a, b), a.caseMode);
}

int FileNameString::Compare(const FileNameString& a, const FileNameString& b) {
    // One name without the sensitive mode drops the tie break: "Abc" against "ABC" gives 1 when
    // both are sensitive, else 0.
    bool bothSensitive = a.caseMode == kCaseSensitive && b.caseMode == kCaseSensitive;
    return CompareNamesNoCase(a.text, b.text, bothSensitive);
}

bool FileNameString::Equals(const FileNameString& a, const FileNameString& b) {
    return Compare(a, b) == 0;
}

FileNameString GetFileNameSubstring(const FileNameString& name, int32_t start, int32_t count) {
    return WithMode(name.Mid(start, count), name.caseMode);
}
