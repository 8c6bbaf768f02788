/*
 * Fits a Command to the item or text lines it is to work on, before it is run. SetTarget decides
 * by kind how the item's path is written and whether its mode is kept, and SetTextLines takes over
 * a list of lines. Both may change the kind, so callers should read it again afterwards.
 */
#include "app/commands/command.h"

#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/tasks.h"

namespace {

constexpr int32_t kDriveRootMode = -2;

bool EndsWithBackslash(const RcString& text) {
    // The length test comes first, so an empty text is never read at index -1.
    return text.GetLength() > 0 && text.CStr()[text.GetLength() - 1] == '\\';
}

// A directory as itself, a file with ':' after it: a file opens as a
// container.
RcString OpenableItem(const RcString& item, bool directory) {
    if (directory) {
        RcString copy;
        copy.InitCopy(item);
        return copy;
    }
    return ConcatStrCStr(item, ":");
}

}  // namespace

void Command::SetTarget(const RcString& itemPath, int32_t itemKind, int32_t itemMode) {
    const bool directory = itemKind == kItemIsDirectory;
    switch (kind) {
    case kCommandShowDirectory:
        // The item's mode is not stored, because this kind keeps its window type there.
        path.Assign(AutoString(OpenableItem(itemPath, directory)));
        arguments.Assign(SharedEmptyText());
        break;
    case kCommandCopy:
        path.Assign(itemPath);
        arguments.Assign(SharedEmptyText());
        mode = itemMode;
        break;
    case kCommandEditor:
    case 16:
    case 21:
    case 22:
    case 24:
        if (directory && !EndsWithBackslash(itemPath))
            path.Assign(AutoString(ConcatStrCStr(itemPath, "\\")));
        else
            path.Assign(itemPath);
        mode = itemMode;
        break;
    case 4:
    case 9:
    case 10:
    case kCommandPrint:
    case kCommandExecute:
    case 15:
    case kCommandCreateShortcut:
    case 26:
    case kCommandLine:
    case 28:
        path.Assign(itemPath);
        mode = itemMode;
        break;
    case kCommandUpdateDirectory:
        // Given a file, the directory that holds it is updated.
        if (directory)
            path.Assign(itemPath);
        else
            path.Assign(AutoString(GetDirPart(itemPath)));
        break;
    case kCommandViewer:
        if (directory) {
            path.Assign(itemPath);
            mode = itemMode;
        } else {
            // The old target is cleared before the kind changes, and the new path is set last so
            // that it survives the clearing.
            ClearTarget();
            kind = kCommandViewFile;
            path.Assign(itemPath);
        }
        break;
    case kCommandRename:
        if (itemMode != kDriveRootMode) {
            path.Assign(itemPath);
            mode = itemMode;
        } else {
            ClearTarget();
            kind = kCommandVolumeLabel;
            path.Assign(itemPath);
        }
        break;
    case kCommandFileTypes:
        path.Assign(itemPath);
        break;
    case 13:
        // An ordinary file stands for its directory, while a container file gets the ':' and is
        // itself the place for the new directory.
        if (directory || IsContainerName(itemPath, false))
            path.Assign(AutoString(OpenableItem(itemPath, directory)));
        else
            path.Assign(AutoString(GetDirPart(itemPath)));
        break;
    case 23:
        path.Assign(AutoString(OpenableItem(itemPath, directory)));
        // A file is searched as a container and so takes -1, the mode of a directory.
        mode = directory ? itemMode : kNoMode;
        break;
    default:
        break;  // the separator, the program-wide kinds and the internal ones
    }
}

void Command::SetTextLines(CountedList* textLines) {
    if (kind == kCommandEditor || kind == kCommandPrint) {
        // The new kind is worked out from the old one before anything is cleared: 5 becomes 31 and
        // 11 becomes 30. A null list is stored as well; the runner then opens nothing.
        const int32_t linesKind = kind == kCommandEditor ? kCommandEditLines : kCommandPrintLines;
        ClearTarget();
        kind = linesKind;
        lines = textLines;
        return;
    }
    if (!textLines) return;
    // A long list takes a while to free: a task of its own does it, unless
    // memory is short and it must go at once.
    if (IsMemoryLow())
        DeleteLineListIfAny(textLines);
    else
        CreateTask(DeleteLineListTask, textLines, kTaskOrdinary);
}
