// What the palette's rows do: activation opens the kind's properties, the
// row popup runs, copies, edits or gives a new icon, drops run the kind on
// what was dropped, and a drag hands the kind on as one command.
#include "app/commands/command.h"
#include "app/dialogs/command_property_editor.h"
#include "app/palette/palette_window.h"
#include "foundation/config/config_store.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "ui/controls/key_control.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/key_routing.h"

namespace {

constexpr int kTextNoProperties = 1306;
constexpr int kTextGreyed = 527;
constexpr int kTextRunAndCopy = 1574;
constexpr int kTextPropertiesAndIcon = 1575;

constexpr int32_t kKeyApps = 283;
constexpr int32_t kKeyContextMenu = 485;
constexpr int32_t kKeyCtrlInsert = 318;
constexpr int32_t kKeyCtrlC = 388;
constexpr int32_t kNoIcon = -1;

// The caller owns the new Command: the handlers below either delete it or hand it to a neighbour
// entry, which takes it over.
Command* NewKindCommand(int32_t kind) {
    EnterNoSwitch();
    auto* command = new Command(kind, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                                CommandArguments{SharedEmptyText()});
    LeaveNoSwitch();
    return command;
}

int32_t KindOfEntry(int32_t entry) { return kPaletteOrder[entry]; }

// The Command becomes its kind's default, and the configuration has
// something new to save.
void StoreAsDefault(const Command& command) {
    EnterNoSwitch();
    command.StoreAsDefault();
    LeaveNoSwitch();
    NoteConfigChange();
}

}  // namespace

// The index is the palette entry, the value the command kind. Entry 5 is kind 23 in the left list;
// entry 14, the first of the right list, is kind 24. Each kind from 0 to 27 stands here once.
const int32_t kPaletteOrder[kPaletteEntryCount] = {3,  4,  8, 9, 10, 23, 14, 7,  5,  11, 26, 21, 22, 27,
                                                   24, 25, 13, 1, 6,  15, 16, 0, 19, 17, 18, 2,  12, 20};

// The grey marker goes directly before the text whose first entry it concerns, so the order of the
// appends matters: ahead of the first text it greys Run, ahead of the second Properties. The
// caller must release the result.
RcString BuildPaletteRowPopup(int32_t kind) {
    RcString lines;
    lines.InitCopy(SharedEmptyText());
    if (kind == kCommandSeparator) AppendStr(lines, GetText(kTextGreyed));
    AppendStr(lines, GetText(kTextRunAndCopy));
    if (!Command::HasProperties(kind)) AppendStr(lines, GetText(kTextGreyed));
    AppendStr(lines, GetText(kTextPropertiesAndIcon));
    return lines;
}

int CommandPaletteWindow::OnListEvent(PaletteList* list, const ControlEvent& event) {
    const bool isKey = (event.code & kKeyEventCode) != 0;
    // Mouse events name a row from the top, keys the current item.
    const int32_t item = isKey ? event.value2 : list->GetTopItem() + event.value2;
    // An empty list reports item -1 with its keys. Stopping here keeps the later index into
    // kPaletteOrder within 0 to 27.
    if (item < 0 || item >= kPaletteRowsPerList) return 0;
    const int32_t entry = list->EntryOfItem(item);
    if (!isKey) {
        switch (event.code) {
        case kActionDoubleClick: EditEntry(entry); break;
        case kRightClick: ShowRowPopup(list, item); break;
        // The drag starts without LetInputGoOn, so the input loop is not released here. The
        // Command passes to dragCommand.
        case kRightDrag: g_PaletteNeighbours.dragCommand(NewKindCommand(KindOfEntry(entry)), GetId()); break;
        default: break;
        }
        return 0;
    }
    switch (event.code - kKeyEventCode) {
    case kKeyEnter: EditEntry(entry); break;
    case kKeySpace:
    case kKeyApps:
    case kKeyContextMenu: ShowRowPopup(list, item); break;
    case kKeyCtrlC:
    case kKeyCtrlInsert:
        LetInputGoOn();
        g_PaletteNeighbours.copyToMenuClipboard(NewKindCommand(KindOfEntry(entry)));
        break;
    case kKeyLeft:
    case kKeyRight: MoveFocusAcross(list, item); break;
    default:
        // The accelerator handling lets the loop go on itself.
        loopReleased_ = true;
        // The flag is set directly because LetInputGoOn would release the loop a second time;
        // OnEvent needs it to report the event as handled.
        HandleAcceleratorKey(event.code - kKeyEventCode);
        break;
    }
    return 0;
}

void CommandPaletteWindow::MoveFocusAcross(PaletteList* from, int32_t item) {
    PaletteList* to = lists_[from == lists_[0] ? 1 : 0];
    if (!to) return;
    // Keeps the focus at the same height on the screen: item 5 under top item 3 is row 2, so a
    // list with top item 4 gets item 6. The result is then held within the other list.
    int32_t target = to->GetTopItem() + (item - from->GetTopItem());
    if (target < 0) target = 0;
    if (target > to->GetCount() - 1) target = to->GetCount() - 1;
    SetFocusControl(to);
    to->SetCurrent(target, false);
}

// The Command is a working copy of the kind's defaults. Only kPropertiesChanged stores it back and
// redraws the row; it is deleted in each case, since editProperties receives just a reference.
void CommandPaletteWindow::EditEntry(int32_t entry) {
    LetInputGoOn();
    Command* command = NewKindCommand(KindOfEntry(entry));
    if (!Command::HasProperties(command->kind)) {
        g_PaletteNeighbours.showMessage(GetText(kTextNoProperties));
    } else if (g_PaletteNeighbours.editProperties(this, *command) == kPropertiesChanged) {
        StoreAsDefault(*command);
        RefreshEntry(entry);
    }
    delete command;
}

// Reached from ShowRowPopup, which has already let the input loop go on, so the chooser may wait
// for the user. A cancelled choice leaves the stored default as it was.
void CommandPaletteWindow::ChooseEntryIcon(int32_t entry) {
    Command* command = NewKindCommand(KindOfEntry(entry));
    AutoString file(command->GetIconSourceFile());
    const int32_t chosen = g_PaletteNeighbours.chooseIcon(this, file, command->iconId, command->name);
    if (chosen != kNoIcon) {
        command->iconId = chosen;
        StoreAsDefault(*command);
        RefreshEntry(entry);
    }
    delete command;
}

void CommandPaletteWindow::ShowRowPopup(PaletteList* list, int32_t item) {
    // The row becomes current first, so that a right click also selects the row its popup is
    // about.
    list->SetCurrent(item, false);
    const int32_t entry = list->EntryOfItem(item);
    const int32_t kind = KindOfEntry(entry);
    LetInputGoOn();
    AutoString lines(BuildPaletteRowPopup(kind));
    switch (g_PaletteNeighbours.trackPopup(lines)) {
    case kPalettePopupRun:
        // The conditions that greyed an entry are tested again here, so its index does nothing
        // even if trackPopup returns it.
        if (kind != kCommandSeparator) g_PaletteNeighbours.runCommand(NewKindCommand(kind));
        break;
    case kPalettePopupCopy: g_PaletteNeighbours.copyToMenuClipboard(NewKindCommand(kind)); break;
    case kPalettePopupProperties:
        if (Command::HasProperties(kind)) EditEntry(entry);
        break;
    case kPalettePopupIcon: ChooseEntryIcon(entry); break;
    default: break;
    }
}

void CommandPaletteWindow::OnDrop(DragItem* item) {
    // The target is the id of the drop area, which PaletteList::RegisterDropAreas sets to the
    // palette entry.
    const int32_t entry = item->target;
    if (entry < 0 || entry >= kPaletteEntryCount || !item->data) return;
    Command* command = NewKindCommand(KindOfEntry(entry));
    switch (item->kind) {
    case kDragTextLines: {
        // The lines now belong to this handler, which passes them to the Command. Without lines
        // nothing is run, and the unused Command must be deleted.
        CountedList* lines = g_PaletteNeighbours.takeDroppedLines(item->data);
        if (!lines) {
            delete command;
            return;
        }
        command->SetTextLines(lines);
        break;
    }
    case kDragFile:
    case kDragDirectory:
        // For both of these drag kinds the data is read as a string with the path; the drag kind
        // alone decides between directory and file.
        command->SetTarget(*static_cast<const RcString*>(item->data),
                           item->kind == kDragDirectory ? kItemIsDirectory : kItemIsFile, item->mode);
        break;
    default:
        delete command;
        return;
    }
    // runCommand takes the Command over, so this path does not delete it as the early returns do.
    g_PaletteNeighbours.runCommand(command);
}
