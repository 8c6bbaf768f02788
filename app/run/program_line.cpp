#include "app/run/program_line.h"

#include <windows.h>
#include <shellapi.h>

#include "app/programs/command_path_text.h"
#include "app/programs/shell_links.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/path_normalizer.h"

namespace {

constexpr char kQuote = '"';
constexpr char kBlank = ' ';
// A drive's container part, "X:": longer ones name a container.
constexpr int32_t kDriveContainerLength = 2;
// The executable types SHGetFileInfoA reports in the low word, and the
// first Windows version (high word) whose 16-bit programs count as 32-bit.
constexpr WORD kPortableExecutable = 0x4550;  // "PE"
constexpr WORD kNewExecutable = 0x454E;       // "NE"
constexpr WORD kWin32NewExecutableVersion = 0x0332;

// Where a line's first token lies: the program part of a line, or the
// token a 16-bit program gets in short form.
struct LineToken {
    int32_t start;  // of the token's text, inside its quotes
    int32_t length;
    int32_t restStart;  // behind the token and its closing quote
};

// The first token: quoted up to the closing quote (the whole rest when it
// is missing); else up to the first blank when the line goes on, else the
// whole line.
LineToken FirstToken(const RcString& line, bool stopAtBlank) {
    const int32_t length = line.GetLength();
    if (length > 0 && line.CStr()[0] == kQuote) {
        const int32_t closing = line.Find(1, kQuote);
        if (closing < 0) return {1, length - 1, length};
        return {1, closing - 1, closing + 1};
    }
    const int32_t blank = stopAtBlank ? line.Find(0, kBlank) : -1;
    if (blank < 0) return {0, length, length};
    return {0, blank, blank};
}

bool EndsInColon(const RcString& path) { return path.GetLength() > 0 && path.CStr()[path.GetLength() - 1] == ':'; }

// The local copy of a file inside a container, or the empty text for a
// path on a drive, a directory or anything that cannot be reached.
RcString LocalCopyOf(const RcString& path) {
    RcString copy;
    copy.InitCopy(SharedEmptyText());
    if (!IsValidCompositePath(path) || EndsInColon(path)) return copy;
    AutoString container(GetContainerPart(path));
    if (container->GetLength() <= kDriveContainerLength) return copy;
    FileSystem* fileSystem = OpenFileSystem(container, kCreateNever);
    if (!fileSystem) {
        SetTaskError(kErrNone);
        return copy;
    }
    AutoString inner(GetInnerPart(path));
    FileNameString innerPath;
    innerPath.Init(inner, fileSystem->GetCaseMode());
    fileSystem->Lock();
    DirEntry* entry = fileSystem->GetEntry(innerPath);
    fileSystem->Unlock();
    const bool isFile = entry && !entry->IsDirectory() && !entry->IsPlaceholder();
    delete entry;
    if (isFile) {
        copy.Release();
        copy = fileSystem->GetLocalCopyPath(innerPath);
    }
    innerPath.Release();
    fileSystem->Release(0);
    SetTaskError(kErrNone);
    return copy;
}

}  // namespace

RcString ResolveProgramLine(const RcString& line, bool withParameters) {
    const LineToken token = FirstToken(line, withParameters);
    AutoString program(line.Mid(token.start, token.length));
    AutoString normal(NormalizePath(program, kNormalizeThroughContainers, nullptr));
    SetTaskError(kErrNone);
    AutoString copy(LocalCopyOf(normal));
    if (!copy->IsEmpty() && !withParameters) return copy.Detach();
    if (!copy->IsEmpty()) {
        // The copy replaces a name the user may have typed: it goes into
        // the line by the quoting rule, whatever characters its path holds.
        RcString result = QuoteForCommandLine(copy);
        AppendOwned(result, line.Mid(token.restStart, line.GetLength()));
        return result;
    }
    RcString result;
    if (withParameters) {
        result.InitCopy(line);
    } else {
        // A plain name has no canonical form; it stays as it was given.
        result.InitCopy(normal->IsEmpty() ? program.Get() : normal.Get());
    }
    return result;
}

bool IsWin32Program(const RcString& path) {
    AutoString target(ResolveShellLink(path, 0));
    const DWORD_PTR type = SHGetFileInfoA(target.CStr(), 0, nullptr, 0, SHGFI_EXETYPE);
    const WORD kind = LOWORD(type);
    if (kind == kPortableExecutable) return true;
    return kind == kNewExecutable && HIWORD(type) >= kWin32NewExecutableVersion;
}

RcString ShortenFirstToken(const RcString& line) {
    const LineToken token = FirstToken(line, true);
    AutoString path(line.Mid(token.start, token.length));
    if (path->IsEmpty() || !ToShortPath(&path.Get(), true)) {
        RcString unchanged;
        unchanged.InitCopy(line);
        return unchanged;
    }
    RcString result = QuoteForCommandLine(path);
    AppendOwned(result, line.Mid(token.restStart, line.GetLength()));
    return result;
}
