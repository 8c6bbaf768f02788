/*
 * Turns the operands of the Properties command into one block of bytes and sends it to the
 * shell-hook library. An empty operand asks for My Computer's own sheet; otherwise the operands
 * become a list of paths, which BuildPropertiesItems checks and packs. It checks everything before
 * it allocates the block, so a refused list leaves the caller an empty string.
 */
#include "app/shell/shell_properties.h"

#include <cstring>

#include "app/commands/command_runner.h"
#include "app/shell/shell_objects.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/message_box.h"
#include "ui/input/drag_item.h"
#include "ui/startup/shell_hook_library.h"
#include "windows/items/item_commands.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextItemsOfTwoFolders = 1916;
constexpr char kSeparator = '\\';
// The empty item list of My Computer's own sheet: its one NUL.
constexpr char kMyComputerItems[] = "";
// The length counts the NUL itself, so the request is one byte and not an empty one.
constexpr int32_t kMyComputerItemsLength = 1;

const RcString& PathAt(const CountedList& paths, int32_t index) {
    return *static_cast<const RcString*>(paths.GetAt(index));
}

bool EndsInSeparator(const RcString& path) {
    return path.GetLength() > 0 && path.CStr()[path.GetLength() - 1] == kSeparator;
}

// Every component as the library parses it: the first with its '\'.
bool ComponentsFit(const RcString& path) {
    const char* text = path.CStr();
    const int32_t length = path.GetLength();
    int32_t start = 0;
    bool first = true;
    while (start < length) {
        int32_t end = start;
        while (end < length && text[end] != kSeparator) ++end;
        // "C:\DIR\A.TXT" is measured as 3, 3 and 5 characters. A final '\' adds no empty
        // component, as the loop ends with start at the length.
        const int32_t count = first && end < length ? end + 1 - start : end - start;
        if (!FitsShellWideName(text + start, count)) return false;
        start = end + 1;
        first = false;
    }
    return true;
}

bool SameFolder(const RcString& folder, const RcString& path) {
    AutoString other(GetDirPart(path));
    return CompareNamesNoCase(folder.CStr(), other.CStr(), false) == 0;
}

}  // namespace

int32_t BuildPropertiesItems(const CountedList& paths, RcString* bytes) {
    bytes->InitCStr("");
    const int32_t count = paths.Count();
    if (count == 0) return kPropertiesItemsNone;
    const RcString& first = PathAt(paths, 0);
    AutoString folder(GetDirPart(first));
    for (int32_t i = 1; i < count; ++i)
        if (!SameFolder(folder, PathAt(paths, i))) return kPropertiesItemsOfTwoFolders;
    if (!ComponentsFit(first)) return kPropertiesItemsNameTooLong;
    // The first path, its '\' and a NUL, then each further name and a NUL.
    const bool addSeparator = !EndsInSeparator(first);
    // For "C:\DIR\A.TXT" and "C:\DIR\B.TXT" this is 12 + 1 + 1 for the first path and 5 + 1 for
    // the second name, 20 bytes. The copying below must take the same names and the same separator
    // decision, or it would run past the block.
    int32_t total = first.GetLength() + (addSeparator ? 1 : 0) + 1;
    for (int32_t i = 1; i < count; ++i) {
        AutoString name(GetNamePart(PathAt(paths, i)));
        if (!FitsShellWideName(name.CStr(), name->GetLength())) return kPropertiesItemsNameTooLong;
        total += name->GetLength() + 1;
    }
    RcString built;
    built.InitBlanks(total);
    char* out = built.text;
    memcpy(out, first.CStr(), size_t(first.GetLength()));
    out += first.GetLength();
    if (addSeparator) *out++ = kSeparator;
    *out++ = 0;
    for (int32_t i = 1; i < count; ++i) {
        AutoString name(GetNamePart(PathAt(paths, i)));
        // The extra byte is the name's own NUL, which separates it from the next one.
        memcpy(out, name.CStr(), size_t(name->GetLength()) + 1);
        out += name->GetLength() + 1;
    }
    // The empty string from the start is given up first; then bytes takes over the new one, so
    // built is not released here.
    bytes->Release();
    *bytes = built;
    return kPropertiesItemsReady;
}

void ShowPropertiesOfPaths(const CountedList& paths) {
    RcString built;
    const int32_t outcome = BuildPropertiesItems(paths, &built);
    // Takes the string over, so it is released on every outcome, the refusals included.
    AutoString bytes(built);
    switch (outcome) {
    case kPropertiesItemsReady:
        // The length goes along because the block has NULs inside it and cannot be measured as a C
        // string.
        g_ShellHookLibrary.invokeMenuCommand(kMyComputerFolderId, kPropertiesVerb, bytes.CStr(),
                                             bytes->GetLength());
        break;
    case kPropertiesItemsOfTwoFolders:
        ShowMessage1(GetText(kTextItemsOfTwoFolders), GetText(kTextOk), DefaultBoxPlace());
        break;
    // An empty list or a name that is too long ends without a sheet and without a message.
    default: break;
    }
}

void ShowPropertiesOfItems(const RcString& operandText, int32_t mode) {
    if (operandText.IsEmpty()) {
        g_ShellHookLibrary.invokeMenuCommand(kMyComputerFolderId, kPropertiesVerb, kMyComputerItems,
                                             kMyComputerItemsLength);
        return;
    }
    CountedList* paths = BuildOperandList(operandText, mode, mode != kPathIsFile, 0);
    if (!paths) return;
    ShowPropertiesOfPaths(*paths);
    DeleteStringList(paths);
}

void ShowShellProperties(const CommandOperands& operands) { ShowPropertiesOfItems(operands.path, operands.mode); }
