/*
 * Finds out whether a new path is answered by an entry whose long name differs, and parks that
 * entry under another alias in the same directory while the caller makes its own call. Protect
 * does the look-up, the question and the move, and leaves both paths and a flag in the guard;
 * Restore uses them for the way back. System access runs through g_ShortNameGuardCalls, so the
 * decisions here don't depend on a volume with short names.
 */
#include "fs/native/short_name_guard.h"

#include <windows.h>

#include <cstring>

#include "foundation/text/char_tables.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/user_question.h"
#include "fs/file_errors.h"
#include "fs/native/short_alias_rule.h"

namespace {

// FindFirstFileA matches long names and aliases alike but reports the long name in cFileName,
// which is how an alias hit shows up. A name that doesn't fit with its NUL counts as not found,
// and longName stays untouched.
int FindEntryBySystem(const char* path, char* longName, uint32_t size) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    size_t length = strlen(found.cFileName);
    if (length + 1 > size) return 0;
    memcpy(longName, found.cFileName, length + 1);
    return 1;
}

int ExistsBySystem(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0; }

int MoveBySystem(const char* from, const char* to) { return MoveFileA(from, to) ? 1 : 0; }

// Search patterns would make the look-up find unrelated entries; such names
// cannot be created anyway, so the call is left to fail on its own.
bool HasWildcard(const RcString& name) {
    for (int32_t i = 0; i < name.GetLength(); ++i) {
        char c = name.CStr()[i];
        if (c == '*' || c == '?' || c == '<' || c == '>' || c == '"') return true;
    }
    return false;
}

// Everything up to and including the last '\' of a full path.
RcString DirectoryWithSlash(const RcString& path) {
    // Without a backslash this stays -1 and the result is empty. For "C:\dir\name" it ends at 6,
    // giving the seven characters "C:\dir\".
    int32_t slash = -1;
    for (int32_t i = 0; i < path.GetLength(); ++i) {
        if (path.CStr()[i] == '\\') slash = i;
    }
    return path.Mid(0, slash + 1);
}

}  // namespace

ShortNameGuardCalls g_ShortNameGuardCalls = {FindEntryBySystem, ExistsBySystem, MoveBySystem};

void ResetShortNameGuardCalls() {
    g_ShortNameGuardCalls = {FindEntryBySystem, ExistsBySystem, MoveBySystem};
}

RcString BuildShortAlias(const char* longName, int32_t number) {
    char alias[kShortAliasBytes];
    // "Longname.txt" with 2 gives "LONGNA~2.TXT"; with 12345 the base shrinks to two characters,
    // "LO~12345.TXT".
    const int32_t length = BuildShortAliasText(longName, number, ToUpperChar, alias);
    RcString result;
    result.InitBuffer(alias, length);
    return result;
}

ShortNameGuard::ShortNameGuard() : moved_(0), failureError_(0) {
    originalPath_.InitCStr("");
    temporaryPath_.InitCStr("");
}

// Moves nothing back: an entry still set aside stays there unless Restore ran first.
ShortNameGuard::~ShortNameGuard() {
    temporaryPath_.Release();
    originalPath_.Release();
}

int ShortNameGuard::Protect(const FileNameString& newPath, const FileNameString* sourcePath,
                            int32_t caseMode) {
    AutoString directory(DirectoryWithSlash(newPath));
    AutoString newName(newPath.Mid(directory->GetLength(), newPath.GetLength()));
    int result = 1;
    char longName[MAX_PATH];
    // The look-up comes last, so a pattern never reaches it.
    if (newName->IsEmpty() || HasWildcard(newName) ||
        !g_ShortNameGuardCalls.findEntry(newPath.CStr(), longName, sizeof(longName))) {
        return 1;
    }

    FileNameString found;
    found.InitCStr(longName, caseMode);
    FileNameString wanted;
    wanted.Init(newName, caseMode);
    FileNameString existing;
    existing.InitCStr("", caseMode);
    // Equal names mean the entry owns the new name outright, so the call meets it as an ordinary
    // existing file and needs no guard.
    if (!FileNameString::Equals(found, wanted)) {
        // Another entry answers to the new name through its short alias.
        RcString existingText = ConcatStrCStr(directory, longName);
        existing.Init(existingText, caseMode);
        existingText.Release();
        bool isSource = false;
        if (sourcePath != nullptr) {
            FileNameString source;
            source.Init(*sourcePath, caseMode);
            // Renaming "Longname.txt" to its own alias "LONGNA~1.TXT" finds the source itself;
            // moving that aside would take it away from the caller's call.
            isSource = FileNameString::Equals(existing, source);
            source.Release();
        }
        // -2 is internal: the block below turns it into 1, 0 or -1.
        if (!isSource) result = -2;  // ask below
    }

    if (result == -2) {
        RcString upperName;
        upperName.InitCopy(newName);
        upperName.ToUpper();
        RcString text = FramePathText(kTextAliasClashHead, existing, kTextAliasClashName, kFsMessagePathWidth);
        AppendStr(text, upperName);
        AppendStr(text, GetText(kTextAliasClashTail));
        UserQuestion question = {QuestionKind::Confirm, kTextAliasClashHead, "Velwin", text.CStr(),
                                 MB_YESNO | MB_ICONQUESTION};
        int answer = AskUser(question);
        // The question points into this text, so it is released only after the answer.
        text.Release();
        upperName.Release();
        result = 0;
        if (answer == IDYES) {
            result = -1;
            // Stands when every number is taken and the loop ends without trying a move.
            failureError_ = ERROR_FILE_EXISTS;
            // The first free alias number; the entry waits there during the call.
            for (int32_t number = 2; number <= kMaxShortAliasNumber; ++number) {
                RcString alias = BuildShortAlias(longName, number);
                RcString candidate = ConcatStr(directory, alias);
                alias.Release();
                if (g_ShortNameGuardCalls.exists(candidate.CStr())) {
                    candidate.Release();
                    continue;
                }
                // Only the first free alias is tried; a refused move ends the search, as the break
                // below is reached either way.
                if (g_ShortNameGuardCalls.move(existing.CStr(), candidate.CStr())) {
                    moved_ = 1;
                    originalPath_.Assign(existing);
                    temporaryPath_.Assign(candidate);
                    result = 1;
                } else {
                    // Read before the release below, which could change the thread's last error.
                    failureError_ = GetLastError();
                }
                candidate.Release();
                break;
            }
        }
    }
    existing.Release();
    wanted.Release();
    found.Release();
    return result;
}

void ShortNameGuard::Restore() {
    if (!moved_) return;
    // Cleared before the move, so a second Restore neither retries nor reports again.
    moved_ = 0;
    if (g_ShortNameGuardCalls.move(temporaryPath_.CStr(), originalPath_.CStr())) return;
    ReportEntryLeftAside(temporaryPath_.CStr(), originalPath_.CStr());
}

void ReportEntryLeftAside(const char* temporaryPath, const char* originalPath) {
    const char* slash = strrchr(originalPath, '\\');
    RcString temporary;
    temporary.InitCStr(temporaryPath);
    RcString oldName;
    oldName.InitCStr(slash != nullptr ? slash + 1 : originalPath);
    RcString text = FramePathText(kTextAliasRestoreFailed, temporary, kTextAliasRestoreTo, kFsMessagePathWidth);
    AppendStr(text, oldName);
    AppendStr(text, GetText(kTextFsSentenceEnd));
    g_ShowFsErrorText(text, kTextFsOkButton);
    text.Release();
    oldName.Release();
    temporary.Release();
}
