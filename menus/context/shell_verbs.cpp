/*
 * Reads the parts of a file's context menu that come from the registry: the external viewer's
 * command, the verbs of the file's class, and the test whether a file is a program. Lookups go
 * below HKEY_CLASSES_ROOT, from the extension to its class key and from there to the verbs or a
 * marker value. Key names and verbs to compare come from the text table by number. The commands
 * made here start in NewExecuteCommand and then get a program or verb option.
 */
#include "app/commands/command.h"
#include "foundation/config/file_types.h"
#include "foundation/config/registry.h"
#include "foundation/paths/paths.h"
#include "foundation/system/windows_version.h"
#include "foundation/text/text_table.h"
#include "menus/context/context_entries.h"
#include "menus/context/context_menu.h"

namespace {

constexpr int kTextBackslash = 9;
constexpr int kTextExtensionKeyPrefix = 95;  // "." before an extension
constexpr int kTextOpeningBracket = 653;
constexpr int kTextClosingBracket = 654;
constexpr int kTextProgramExtension = 165;
constexpr int kTextSmallProgramExtension = 643;
constexpr int kTextBatchExtension = 1445;
constexpr int kTextViewerTypeKeyPrefix = 1524;
constexpr int kTextViewerAnyTypeKey = 1525;
constexpr int kTextViewerProgramKey = 1526;
constexpr int kTextViewerProgramInWindows = 1527;
constexpr int kTextViewerName = 1528;
constexpr int kTextVerbsKey = 1530;
// The skipped verbs are the four consecutive texts 1531 to 1534; IsSkippedVerb walks the range, so
// its ids must stay together.
constexpr int kTextFirstSkippedVerb = 1531;
constexpr int kTextLastSkippedVerb = 1534;
constexpr int kTextPrintVerb = 1535;
constexpr int kTextPrintVerbName = 1536;
constexpr int kTextVerbCommandKey = 1537;
constexpr int kTextProgramInfoExtension = 1538;
constexpr int kTextNtScriptExtension = 1539;
constexpr int kTextProgramClassValue = 1540;

constexpr int32_t kViewerIconId = 9011;
constexpr int32_t kPrintVerbIconId = 9010;
constexpr int32_t kFirstEntryIndex = 1;

// The default value of a key below HKEY_CLASSES_ROOT; empty when missing.
RcString ClassesDefault(const RcString& key) {
    RcString value;
    value.InitCopy(SharedEmptyText());
    // Resets whatever a failed query left behind. Callers cannot tell a missing key from an empty
    // default value, and treat both as "none".
    if (!RegQueryString(HKEY_CLASSES_ROOT, key, &value, nullptr, nullptr)) value.Assign(SharedEmptyText());
    return value;
}

RcString ExtensionKey(const RcString& path) {
    AutoString extension(GetExtension(path));
    return ConcatStr(GetText(kTextExtensionKeyPrefix), extension);
}

// The class a file's extension names; the extension's own key when it
// names none.
RcString FileClassKey(const RcString& path) {
    AutoString extensionKey(ExtensionKey(path));
    RcString fileClass = ClassesDefault(extensionKey);
    // If the default value of ".txt" is "txtfile", the result is "txtfile"; if it is empty, the
    // result is ".txt" and verbs are looked up below the extension itself.
    if (fileClass.IsEmpty()) fileClass.Assign(extensionKey);
    return fileClass;
}

// Expects the verb already in upper case, as AppendShellVerbs passes it.
bool IsSkippedVerb(const RcString& upperVerb) {
    for (int text = kTextFirstSkippedVerb; text <= kTextLastSkippedVerb; ++text)
        if (upperVerb.Equals(GetText(text))) return true;
    return false;
}

// An Execute Command running the item with a verb of its type.
Command* NewVerbCommand(const RcString& verb, const RcString& display, int32_t iconId) {
    Command* command = NewExecuteCommand(display, iconId, kTextRunItemLetters);
    SetCommandOption(command, kTextVerbKey, verb);
    return command;
}

}  // namespace

Command* MakeExternalViewerCommand(const RcString& path) {
    AutoString name(RcString{});
    name->InitCopy(GetText(kTextViewerName));
    // With a path, the entry's name gets the type's name in brackets, and a type without a viewer
    // ends the search. An empty path skips both and always gives a command.
    if (!path.IsEmpty()) {
        AutoString typeKey(ConcatStr(GetText(kTextViewerTypeKeyPrefix), AutoString(GetExtension(path))));
        AutoString typeName(ClassesDefault(typeKey));
        // A viewer registered for any type serves extensions that have none of their own.
        if (typeName->IsEmpty()) typeName.Reset(ClassesDefault(GetText(kTextViewerAnyTypeKey)));
        if (typeName->IsEmpty()) return nullptr;
        AppendStr(name.Get(), GetText(kTextOpeningBracket));
        AppendStr(name.Get(), typeName);
        AppendStr(name.Get(), GetText(kTextClosingBracket));
    }
    AutoString program(RcString{});
    program->InitCopy(SharedEmptyText());
    // A registered program wins; a missing or empty value falls back to a fixed name in the
    // Windows directory.
    if (!RegQueryStringExpanded(HKEY_CLASSES_ROOT, GetText(kTextViewerProgramKey), &program.Get(), nullptr,
                                nullptr) ||
        program->IsEmpty()) {
        char windows[MAX_PATH];
        const UINT length = GetWindowsDirectoryA(windows, sizeof(windows));
        // GetWindowsDirectoryA returns 0 on failure and the needed size when the buffer is too
        // small, so only a length below the buffer's size means the text is there.
        program->AssignCStr(length > 0 && length < sizeof(windows) ? windows : "");
        AppendStr(program.Get(), GetText(kTextViewerProgramInWindows));
    }
    Command* command = NewExecuteCommand(name, kViewerIconId, kTextViewerLetters);
    SetCommandOption(command, kTextProgramKey, program);
    return command;
}

void AppendShellVerbs(const RcString& path, CountedList* nodes) {
    // A shortcut offers the verbs of the file it points to.
    AutoString typed(g_FileTypeServices.resolveShellLink(path, kResolveNoRoot));
    AutoString fileClass(FileClassKey(typed));
    AutoString verbsKey(ConcatStr(fileClass, GetText(kTextVerbsKey)));
    HKEY verbs = nullptr;
    // A class without a verbs key leaves the list as it was.
    if (!RegOpenKeyPath(HKEY_CLASSES_ROOT, verbsKey, KEY_READ, &verbs)) return;
    const int32_t typeIcon = GetFileTypeIcon(AutoString(GetExtension(typed)));
    // Each verb goes behind the ones taken before it; the print verb's
    // entry stays the last of them.
    int32_t position = kFirstEntryIndex;
    Command* printVerb = nullptr;
    // The index counts every subkey, also those passed over with continue, while position counts
    // only inserted entries.
    for (DWORD index = 0;; ++index) {
        AutoString verb(RcString{});
        verb->InitCopy(SharedEmptyText());
        // The enumeration ends at the first failure, which includes running out of subkeys.
        if (!RegEnumSubkeyName(verbs, index, &verb.Get()) || verb->IsEmpty()) break;
        AutoString upper(RcString{});
        upper->InitCopy(verb);
        upper->ToUpper();
        if (IsSkippedVerb(upper)) continue;
        AutoString verbKey(ConcatStr(ConcatStr(verbsKey, GetText(kTextBackslash)), verb));
        AutoString commandKey(ConcatStr(verbKey, GetText(kTextVerbCommandKey)));
        // A verb whose command key is missing or has an empty default value gets no entry.
        if (AutoString(ClassesDefault(commandKey))->IsEmpty()) continue;
        if (upper->Equals(GetText(kTextPrintVerb))) {
            // Kept aside without advancing position. For subkeys A, the print verb and B, A goes
            // to 1, B to 2 and the print entry to 3.
            if (!printVerb) printVerb = NewVerbCommand(verb, GetText(kTextPrintVerbName), kPrintVerbIconId);
            continue;
        }
        AutoString display(ClassesDefault(verbKey));
        // The default value of the verb's key is its display text; without one the key's own name
        // is shown. The option keeps the key's name in both cases.
        InsertCommandEntry(nodes, position++, NewVerbCommand(verb, display->IsEmpty() ? verb.Get() : display.Get(),
                                                             typeIcon));
    }
    if (printVerb) InsertCommandEntry(nodes, position, printVerb);
    RegCloseKey(verbs);
}

bool IsProgramFile(const RcString& path, int flags) {
    if (flags != 0) {
        AutoString extension(GetExtension(path));
        // The extension is compared in upper case, so its spelling in the path does not matter.
        extension->ToUpper();
        if ((flags & kProgramExtensions) && extension->Equals(GetText(kTextProgramExtension))) return true;
        if ((flags & kSmallProgramExtensions) && extension->Equals(GetText(kTextSmallProgramExtension))) return true;
        if (flags & kScriptExtensions) {
            if (extension->Equals(GetText(kTextProgramInfoExtension)) ||
                extension->Equals(GetText(kTextBatchExtension)))
                return true;
            // This script extension counts only when not running on Windows 95.
            if (!RunsOnWindows95() && extension->Equals(GetText(kTextNtScriptExtension))) return true;
        }
    }
    // Reached with flags 0 and also when none of the chosen extensions matched, so a class can
    // mark further files as programs.
    AutoString fileClass(FileClassKey(path));
    HKEY classKey = nullptr;
    // A class key that cannot be opened means the file is not a program.
    if (!RegOpenKeyPath(HKEY_CLASSES_ROOT, fileClass, KEY_READ, &classKey)) return false;
    // Any value of that name marks the class, whatever its type.
    const bool marked = RegQueryValueExA(classKey, GetText(kTextProgramClassValue).CStr(), nullptr, nullptr, nullptr,
                                         nullptr) == ERROR_SUCCESS;
    RegCloseKey(classKey);
    return marked;
}
