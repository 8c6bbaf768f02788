/*
 * Turns a program name into a full path and a file name into an icon id. FindProgramPath tries its
 * sources in a fixed order, and the first one that gives a path wins. GetFileIconId looks at the
 * extension alone: programs go through FindProgramPath to have their own icons extracted, other
 * names take the icon of their file type under the list's lock. Results that are not found are the
 * empty text for paths and the plain file icon for programs.
 */
#include "app/programs/program_lookup.h"

#include <windows.h>

#include "app/programs/path_checks.h"
#include "app/startup/program_paths.h"
#include "foundation/config/file_types.h"
#include "foundation/config/registry.h"
#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"

namespace {

constexpr int kTextQuote = 20;
constexpr int kTextDot = 95;
constexpr int kTextDefaultProgramExtension = 134;  // ".exe"
constexpr int kTextAppPathsKey = 135;
constexpr int kTextProgramExtension = 165;  // "EXE"
constexpr char kDirectorySeparator[] = "\\";
constexpr char kWildcardsAndSeparators[] = "*?:\\";

// The programs that come with Velwin and lie beside it.
const char* const kCompanionPrograms[] = {"Mandrex.exe", "Remove.exe", "Order.exe"};

bool IsCompanionProgram(const RcString& name) {
    for (const char* companion : kCompanionPrograms)
        if (CompareNamesNoCase(name.CStr(), companion, false) == 0) return true;
    return false;
}

// Installers write some App Paths values in quotation marks; the path is
// what they enclose.
RcString WithoutEnclosingQuotes(const RcString& text) {
    const char quote = GetText(kTextQuote).CStr()[0];
    const int32_t length = text.GetLength();
    // The minimum of 2 keeps a lone quotation mark from counting as both the opening and the
    // closing one.
    if (length >= 2 && text.CStr()[0] == quote && text.CStr()[length - 1] == quote)
        return text.Mid(1, length - 2);
    RcString copy;
    copy.InitCopy(text);
    return copy;
}

// The default value of the App Paths subkey named like the program.
RcString AppPathsEntry(const RcString& name) {
    HKEY key = nullptr;
    const RcString& keyPath = GetText(kTextAppPathsKey);
    if (!RegOpenKeyPath(HKEY_LOCAL_MACHINE, keyPath, KEY_READ, &key)) return SharedEmptyText();
    RcString result = SharedEmptyText();
    for (DWORD index = 0;; ++index) {
        AutoString subkey;
        // Subkeys are walked by index until the enumeration fails or gives an empty name.
        if (!RegEnumSubkeyName(key, index, &subkey.Get()) || subkey->IsEmpty()) break;
        if (CompareNamesNoCase(subkey.CStr(), name.CStr(), false) != 0) continue;
        AutoString value;
        RegQueryStringExpanded(key, subkey, &value.Get(), nullptr, nullptr);
        AutoString unquoted(WithoutEnclosingQuotes(value));
        result = UsablePath(unquoted);
        // The first matching subkey ends the walk even when its value gives no usable path; the
        // result is then empty and FindProgramPath goes on to the search path.
        break;
    }
    RegCloseKey(key);
    return result;
}

RcString OnSearchPath(const RcString& name) {
    char found[MAX_PATH];
    const DWORD length = SearchPathA(nullptr, name.CStr(), nullptr, MAX_PATH, found, nullptr);
    // When the buffer is too small, SearchPathA returns the size it needs instead of the length
    // written, so a value of MAX_PATH or more means that found holds no usable text.
    if (length == 0 || length >= MAX_PATH) return SharedEmptyText();
    AutoString path;
    path->InitBuffer(found, static_cast<int32_t>(length));
    return UsablePath(path);
}

bool HasWildcardOrSeparator(const RcString& text) {
    for (int32_t i = 0; i < text.GetLength(); ++i)
        for (const char* mark = kWildcardsAndSeparators; *mark; ++mark)
            if (text.CStr()[i] == *mark) return true;
    return false;
}

// The text after the last '.' of the name, the whole name without one.
RcString ExtensionOfName(const RcString& name) {
    // For a.exe the dot is at 1 and the text starts at 2; without a dot, -1 + 1 starts it at 0.
    return name.Mid(FindLastDot(name) + 1, name.GetLength());
}

int32_t ProgramIconId(const RcString& name) {
    AutoString path(FindProgramPath(name));
    if (path->IsEmpty()) return kIconPlainFile;
    HICON large = nullptr;
    HICON small = nullptr;
    if (!g_FileTypeServices.extractShellIcons(path, &large, &small, -1)) return kIconPlainFile;
    // The store takes its own lock around the addition.
    const int32_t id = g_FileTypeServices.addIcon(large, small);
    return id >= 0 ? id : kIconPlainFile;
}

}  // namespace

RcString FindProgramPath(const RcString& name) {
    // A full path is returned without a check that the file exists.
    if (IsValidCompositePath(name) && !EndsInRootMark(name)) {
        RcString same;
        same.InitCopy(name);
        return same;
    }
    if (!IsValidNameString(name)) return SharedEmptyText();
    AutoString program;
    program->InitCopy(name);
    // A dot anywhere in the name keeps the default extension off: notepad becomes notepad.exe,
    // while setup.com stays as it is. This comes before the companion test, whose names carry
    // their extension, so that a bare "order" matches too.
    if (name.Find(0, GetText(kTextDot)) < 0) AppendStr(program.Get(), GetText(kTextDefaultProgramExtension));
    if (IsCompanionProgram(program)) {
        AutoString beside(ConcatStrCStr(ProgramDirectory, kDirectorySeparator));
        return ConcatStr(beside, program);
    }
    RcString found = AppPathsEntry(program);
    if (!found.IsEmpty()) return found;
    return OnSearchPath(program);
}

int32_t GetFileIconId(const RcString& name) {
    AutoString extension(ExtensionOfName(name));
    // The test sees just the text after the last dot: *.* gives the generic icon, while *.txt goes
    // on as TXT. For C:\a.b\c that text is b\c, which the separator catches.
    if (HasWildcardOrSeparator(extension)) return kGenericFileIconId;
    extension->ToUpper();
    // This branch returns before the list's lock is taken, so the search and the icon extraction
    // run without this function holding it.
    if (extension->Equals(GetText(kTextProgramExtension))) return ProgramIconId(name);
    // A caller may already hold the list (a dialog walking the types).
    g_FileTypesLock.LockRecursive();
    const int32_t id = GetFileTypeIcon(extension);
    g_FileTypesLock.Unlock();
    return id;
}
