// The command palette on real windows of the test display: its two lists in
// the palette order, one palette however often it is asked for, the row
// popup, the focus moving across, drops on rows, copies and icons through
// the palette's neighbour entries.
#include "app/palette/command_palette.h"

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/dialogs/command_property_editor.h"
#include "app/palette/palette_window.h"
#include "foundation/config/config_store.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "tests/app/command_defaults_support.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/loop_test_support.h"
#include "ui/controls/key_control.h"
#include "ui/input/drop_delivery.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"

namespace {

// Index for GetList. Because the two sides are 0 and 1, 1 - side names the other list; ListId
// turns them into the control ids 1 and 2.
constexpr int32_t kLeft = 0;
constexpr int32_t kRight = 1;

// What the neighbour entries were handed, one line each.
std::vector<std::string> g_Calls;
// What RecordPopup answers in place of a user's pick. -1 stands for a popup closed without a
// choice.
int32_t g_PopupChoice;
// What RecordIconChoice answers; -1 is a cancelled choice and leaves the default icon as it was.
int32_t g_ChosenIcon;
int32_t g_PropertiesResult;
// Popup texts are kept apart from g_Calls, so a test can compare the calls exactly without the
// popup that led to them showing up there.
std::vector<std::string> g_Popups;

// Gives "KIND PATH|MODE", with "|lines" and the lines after it when the command carries some. A
// command of kind 30 with an empty path, mode -1 and the lines one and two reads "30 |-1|lines one
// two".
std::string Describe(const Command& command) {
    std::string line = std::to_string(command.kind) + " " + Str(command.path) + "|" + std::to_string(command.mode);
    if (command.lines) {
        line += "|lines";
        for (int32_t i = 0; i < command.lines->Count(); ++i)
            line += " " + Str(*static_cast<const RcString*>(command.lines->GetAt(i)));
    }
    return line;
}

// The recorder owns the command it is handed and must delete it, as the copy and drag recorders
// do. The description is therefore taken before the delete.
void RecordRun(Command* command) {
    g_Calls.push_back("run " + Describe(*command));
    delete command;
}
void RecordCopy(Command* command) {
    g_Calls.push_back("copy " + Describe(*command));
    delete command;
}
// The source is a window id, not a pointer. It is compared with the open palette's id, and the
// suffix is left out when they differ or no palette is open.
void RecordDrag(Command* command, int32_t source) {
    const WindowBase* palette = OpenCommandPalette();
    g_Calls.push_back("drag " + Describe(*command) + (palette && source == palette->GetId() ? " from palette" : ""));
    delete command;
}
int32_t RecordIconChoice(WindowBase*, const RcString& file, int32_t current, const RcString& name) {
    g_Calls.push_back("icon " + Str(file) + "|" + std::to_string(current) + "|" + Str(name));
    return g_ChosenIcon;
}
// The payload of a text drag: the lines, until the palette takes them.
struct LinesPayload {
    // Owned by the payload until TakeLines hands the list out, and null from then on.
    CountedList* lines;
};
// Ownership of the list passes to the caller. Clearing the field keeps FreePayload from deleting
// the same list a second time when the payload itself is freed.
CountedList* TakeLines(void* payload) {
    auto* held = static_cast<LinesPayload*>(payload);
    CountedList* lines = held->lines;
    held->lines = nullptr;
    return lines;
}
// Frees the holder and whatever list it still has. That matters for a drop on a row that takes no
// lines, where TakeLines never emptied the payload.
void FreePayload(void* payload) {
    auto* held = static_cast<LinesPayload*>(payload);
    DeleteLineListIfAny(held->lines);
    delete held;
}
// Stands in for the property dialogs. It edits the command in place, as a dialog would, but only
// when the test asks for kPropertiesChanged, so the unchanged case really leaves the name alone.
int32_t RecordProperties(WindowBase* owner, Command& command) {
    g_Calls.push_back("properties " + std::to_string(command.kind) +
                      (owner == OpenCommandPalette() ? " owned by palette" : ""));
    if (g_PropertiesResult == kPropertiesChanged) command.name.AssignCStr("Cop&y Twice");
    return g_PropertiesResult;
}
int32_t RecordPopup(const RcString& lines) {
    g_Popups.push_back(Str(lines));
    return g_PopupChoice;
}
void RecordMessage(const RcString& text) { g_Calls.push_back("message " + Str(text)); }

// Builds the data of a kDragTextLines drop. Inserting at Count() appends, so the lines keep the
// order they were given in, and the returned payload owns the list.
LinesPayload* Lines(std::initializer_list<const char*> lines) {
    CountedList* list = NewCountedList();
    for (const char* line : lines) list->InsertAt(NewStringFromCStr(line), list->Count());
    return new LinesPayload{list};
}

// The entries of a text popup, each with "grey " before it when greyed.
std::vector<std::string> PopupEntries(const std::string& lines) {
    // Entries are separated by two newlines. A leading \x07 marks a greyed entry, and \x07 and \b
    // are dropped from the shown text: "\x07Run\n\nCopy" gives "grey Run" and "Copy".
    std::vector<std::string> entries;
    size_t at = 0;
    while (at < lines.size()) {
        const size_t end = lines.find("\n\n", at);
        std::string entry = lines.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::string shown = entry[0] == '\x07' ? "grey " : "";
        for (char c : entry)
            if (c != '\x07' && c != '\b') shown += c;
        entries.push_back(shown);
        if (end == std::string::npos) break;
        // Steps over both newlines. If the text ends with a separator, the loop condition fails
        // here and no empty entry is added.
        at = end + 2;
    }
    return entries;
}

// Fixture that puts recorders in place of the palette's neighbours and drives a real palette
// window. Events go straight to the window through Send, drops go through a delivery task, and
// both let the loop settle before returning, so a test can check the results at once.
class PaletteTest : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        // The dropped lines of these tests are LinesPayload objects made by Lines, so the
        // framework has to free them with the matching function.
        g_UiUpcalls.freeDroppedLines = FreePayload;
        LoadPlainCommandDefaults();
        // Zeroed once the defaults are loaded, so the 0 or 1 the tests expect counts only what the
        // palette changed.
        g_ConfigModified = 0;
        g_Calls.clear();
        g_Popups.clear();
        g_PopupChoice = -1;
        g_ChosenIcon = -1;
        g_PropertiesResult = kPropertiesUnchanged;
        // Filled by position: the recorders must stay in the member order of the neighbour
        // structure.
        g_PaletteNeighbours = {RecordRun,  RecordCopy,       RecordDrag,  RecordIconChoice,
                               TakeLines, RecordProperties, RecordPopup, RecordMessage};
    }
    void TearDown() override {
        // The base goes down first, while the recorders and the command defaults are still in
        // place for anything that runs during it. Only then are the neighbours reset and the
        // defaults freed.
        LoopTest::TearDown();
        ResetPaletteNeighbours();
        FreeCommandDefaults();
    }

    // Null when no palette came up, which is why the tests assert on the result before using it.
    static CommandPaletteWindow* Open() {
        ShowCommandPalette(nullptr);
        Settle();
        return static_cast<CommandPaletteWindow*>(OpenCommandPalette());
    }
    // Counts by title over the whole window list, so it also finds a second palette that
    // OpenCommandPalette would not report. The list is circular with g_WindowList as its head, so
    // the walk ends on coming back to it.
    static int32_t PaletteWindows() {
        int32_t count = 0;
        for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next)
            if (Str(link->window->GetTitle()) == "Command Palette") ++count;
        return count;
    }
    static int32_t ListId(int32_t side) { return side == kLeft ? 1 : 2; }
    // An event as the framework hands it: in a task that holds the window.
    static void Send(CommandPaletteWindow* palette, const ControlEvent& event) {
        // Read before the event is handled: a close request may destroy the window, and the
        // pointer must not be used after that. The lock is given back only if the id still finds a
        // window.
        const WindowSerialId id = palette->GetId();
        ASSERT_EQ(palette, LockWindowBySerial(id));
        palette->OnEvent(event);
        if (FindWindowBySerial(id)) UnlockWindowBySerial(id);
        Settle();
    }
    // The event names the list's current row, so a test sets that row with SetCurrent before
    // calling this. Mouse takes the row as an argument instead.
    static void Key(CommandPaletteWindow* palette, int32_t side, int32_t key) {
        PaletteList* list = palette->GetList(side);
        Send(palette, ControlEvent{0, list->GetCurrent(), ListId(side), key + kKeyEventCode});
    }
    static void Mouse(CommandPaletteWindow* palette, int32_t side, int32_t row, int32_t action) {
        Send(palette, ControlEvent{4, row, ListId(side), action});
    }
    // A drop at the middle of a visible row, through the drop areas.
    static void Drop(CommandPaletteWindow* palette, int32_t side, int32_t row, int32_t kind, void* data,
                     int32_t mode) {
        PaletteList* list = palette->GetList(side);
        // The row is counted from the first one shown, not from the first entry. With a pitch of
        // 20, row 2 gives a point 50 below the list's top; in a list scrolled to entry 7 that
        // point lies on entry 9.
        POINT point = {list->GetLeft() + 10, list->GetTop() + row * list->GetPitch() + list->GetPitch() / 2};
        ClientToScreen(palette->GetHandle(), &point);
        // The item and its data are handed over to the delivery task, so nothing here frees or
        // reads them afterwards.
        auto* item = new DragItem{data, point.x, point.y, kind, kNoDropIcon, mode};
        CreateTask(DeliverDropTask, item, kTaskOrdinary);
        Settle();
    }
    // Short enough that the lists scroll: five rows each.
    static void ShowFiveRows(CommandPaletteWindow* palette) {
        // Worked out from the palette's own row height and list top rather than a fixed pixel
        // count, so that five rows fit whatever the font's size. The width is kept.
        const int32_t height = CommandPaletteWindow::ListsTop() +
                               5 * CommandPaletteWindow::PaletteRowHeight() + 2 * kFrameInset + 6;
        palette->Resize(palette->GetClientWidth(), height, kResizeMoveTo | kResizeEvenUnchanged);
        Settle();
    }
    // The row's text with "_" put before its accelerator letter: "Exit V.E.L." with the
    // accelerator at position 1 reads "E_xit V.E.L.". A negative position means there is none.
    static std::string RowText(PaletteList* list, int32_t item) {
        ListItem entry;
        list->GetItem(item, &entry);
        std::string text = Str(entry.text);
        if (entry.accelPosition >= 0) text.insert(size_t(entry.accelPosition), "_");
        // GetItem leaves the caller a reference to the text. It is released only after the
        // characters were copied into the string that is returned.
        entry.text.Release();
        return text;
    }
};

TEST_F(PaletteTest, TheKindsShowInThePaletteOrderFourteenToAList) {
    CommandPaletteWindow* palette = Open();
    ASSERT_NE(nullptr, palette);
    // The other tests address kinds by their row here, so a change of this order also moves their
    // row numbers: left row 2 is Rename, right row 9 is Settings.
    const std::vector<std::string> expected[2] = {
        {"_Copy", "_Delete", "_Rename", "_Attributes", "_Date and Time", "_Find", "_Execute", "_Viewer", "_Editor",
         "_Print", "Compare", "Create Multi-Volume ZIP", "Restore Multi-Volume ZIP", "Command _Line"},
        {"Create Self-Extracting Archive", "Create Shortcut", "Create Directory", "Show Directory",
         "_Update Directory", "_Format", "_Disk Copy", "Separator", "E_xit V.E.L.", "_Settings", "_Menus",
         "Info about _V.E.L.", "Registered File Types", "_Help"}};
    // Icons of the first three rows of each list; the rest are not checked.
    const int32_t icons[2][3] = {{9004, 9005, 9008}, {9016, 9042, 9023}};
    for (int32_t side : {kLeft, kRight}) {
        PaletteList* list = palette->GetList(side);
        ASSERT_EQ(14, list->GetCount());
        // The preferred size shows every row.
        EXPECT_GE(list->GetVisibleRows(), 14) << side;
        EXPECT_FALSE(list->HasVerticalBar()) << side;
        std::vector<std::string> rows;
        for (int32_t item = 0; item < list->GetCount(); ++item) rows.push_back(RowText(list, item));
        EXPECT_EQ(expected[side], rows) << side;
        for (int32_t item = 0; item < 3; ++item) {
            ListItem entry;
            list->GetItem(item, &entry);
            entry.text.Release();
            EXPECT_EQ(icons[side][item], entry.icon) << side << " " << item;
        }
    }
    EXPECT_EQ("Command Palette", Str(palette->GetTitle()));
    EXPECT_EQ(kIconDialog, palette->GetIconId());
}

void ShowPaletteTask(void*) { ShowCommandPalette(nullptr); }

TEST_F(PaletteTest, AskingAgainBringsTheOpenPaletteForward) {
    CommandPaletteWindow* palette = Open();
    ASSERT_NE(nullptr, palette);
    // The id is kept because a new window could reuse a freed one's address; equal ids show that
    // it is the same palette.
    const WindowSerialId first = palette->GetId();
    ShowCommandPalette(nullptr);
    // Two requests from tasks of their own, too.
    CreateTask(ShowPaletteTask, nullptr, kTaskOrdinary);
    CreateTask(ShowPaletteTask, nullptr, kTaskOrdinary);
    Settle();
    EXPECT_EQ(1, PaletteWindows());
    ASSERT_NE(nullptr, OpenCommandPalette());
    EXPECT_EQ(first, OpenCommandPalette()->GetId());
    EXPECT_EQ(palette->GetHandle(), GetActiveWindow());

    // Closed, the next request makes a new one.
    Send(palette, ControlEvent{0, 0, kEventCloseRequest, 0});
    EXPECT_EQ(nullptr, OpenCommandPalette());
    EXPECT_EQ(0, PaletteWindows());
    // Both tasks are queued while no palette is open. The first makes one and the second must find
    // it, otherwise two would be counted below.
    CreateTask(ShowPaletteTask, nullptr, kTaskOrdinary);
    CreateTask(ShowPaletteTask, nullptr, kTaskOrdinary);
    Settle();
    EXPECT_EQ(1, PaletteWindows());
}

TEST_F(PaletteTest, ThePaletteMovesOutOfItsOwnersWay) {
    CommandPaletteWindow* palette = Open();
    ASSERT_NE(nullptr, palette);
    RECT frame;
    palette->GetFrameRect(&frame);
    // A small owner right over the palette's middle.
    auto* owner = new ProbeWindow((frame.left + frame.right) / 2 - 40, (frame.top + frame.bottom) / 2 - 30, 80, 60, 0,
                                  "Owner");
    Settle();
    RECT ownerFrame, moved, overlap;
    owner->GetFrameRect(&ownerFrame);
    // The palette is already open here, so this call has to move the existing window instead of
    // making one beside the owner.
    ShowCommandPalette(owner);
    Settle();
    palette->GetFrameRect(&moved);
    // IntersectRect returns zero when the rectangles share no area.
    EXPECT_FALSE(IntersectRect(&overlap, &moved, &ownerFrame));
    EXPECT_EQ(1, PaletteWindows());
}

TEST_F(PaletteTest, TheRowPopupGreysWhatTheKindCannotDo) {
    CommandPaletteWindow* palette = Open();
    ASSERT_NE(nullptr, palette);
    const struct {
        const char* what;
        int32_t side, row;
        std::vector<std::string> entries;
    } cases[] = {
        {"Copy", kLeft, 0, {"Run", "Copy to the Menu Clipboard", "Properties...", "Change Icon..."}},
        {"Separator", kRight, 7, {"grey Run", "Copy to the Menu Clipboard", "grey Properties...", "Change Icon..."}},
        {"Settings", kRight, 9, {"Run", "Copy to the Menu Clipboard", "grey Properties...", "Change Icon..."}},
        {"Exit", kRight, 8, {"Run", "Copy to the Menu Clipboard", "Properties...", "Change Icon..."}},
    };
    for (const auto& c : cases) {
        // Emptied for each case so that exactly one popup per click can be asserted.
        g_Popups.clear();
        Mouse(palette, c.side, c.row, kRightClick);
        ASSERT_EQ(1u, g_Popups.size()) << c.what;
        EXPECT_EQ(c.entries, PopupEntries(g_Popups[0])) << c.what;
        // The row became current.
        EXPECT_EQ(c.row, palette->GetList(c.side)->GetCurrent()) << c.what;
    }
    // The keys open it on the current row.
    palette->GetList(kRight)->SetCurrent(9, false);
    // Row 9 is Settings, whose Properties entry, index 2, is greyed. A popup opened for a row such
    // as Copy would lack the prefix, so this also shows that the keys use the current row.
    for (int32_t key : {int32_t(kKeySpace), 283, 485}) {
        g_Popups.clear();
        Key(palette, kRight, key);
        ASSERT_EQ(1u, g_Popups.size()) << key;
        EXPECT_EQ("grey Properties...", PopupEntries(g_Popups[0])[2]) << key;
    }
}

TEST_F(PaletteTest, ThePopupsEntriesRunCopyAndEdit) {
    CommandPaletteWindow* palette = Open();
    ASSERT_NE(nullptr, palette);
    // Expected calls follow from the kinds: left row 2 is Rename, kind 8, with an empty path and
    // mode -1. Show Directory, right row 3, is kind 1 and carries mode 1.
    const struct {
        int32_t choice, side, row;
        std::vector<std::string> calls;
    } cases[] = {
        {kPalettePopupRun, kLeft, 2, {"run 8 |-1"}},
        {kPalettePopupCopy, kRight, 3, {"copy 1 |1"}},
        {kPalettePopupProperties, kLeft, 1, {"properties 4 owned by palette"}},
        // Greyed entries are not chosen; nothing runs even so.
        {kPalettePopupRun, kRight, 7, {}},
        {kPalettePopupProperties, kRight, 9, {}},
        {-1, kLeft, 0, {}},
    };
    for (const auto& c : cases) {
        g_Calls.clear();
        // The recorder returns this choice even when the entry is greyed, so the palette itself
        // has to refuse it. Properties on Settings stays silent here, unlike a double click on
        // that row, which shows a message.
        g_PopupChoice = c.choice;
        Mouse(palette, c.side, c.row, kRightClick);
        EXPECT_EQ(c.calls, g_Calls) << c.choice << " " << c.row;
    }
}

TEST_F(PaletteTest, ActivatingARowEditsTheKindsDefault) {
    CommandPaletteWindow* palette = Open();
    ASSERT_NE(nullptr, palette);
    // Settings has no properties: the message says so.
    Mouse(palette, kRight, 9, kActionDoubleClick);
    EXPECT_EQ(std::vector<std::string>{"message This command has no properties to set."}, g_Calls);
    // Unchanged: the default stays.
    g_Calls.clear();
    Mouse(palette, kLeft, 0, kActionDoubleClick);
    EXPECT_EQ(std::vector<std::string>{"properties 3 owned by palette"}, g_Calls);
    EXPECT_EQ("&Copy", Str(CommandDefaults[kCommandCopy]->name));
    // An unchanged edit must not mark the configuration as modified, or it would be taken for a
    // change to save.
    EXPECT_EQ(0, g_ConfigModified);
    // Changed by Enter: the new name is the default and the row shows it.
    g_PropertiesResult = kPropertiesChanged;
    g_Calls.clear();
    // Key reports the current row, so Copy is made current before Enter is sent.
    palette->GetList(kLeft)->SetCurrent(0, false);
    Key(palette, kLeft, kKeyEnter);
    EXPECT_EQ(std::vector<std::string>{"properties 3 owned by palette"}, g_Calls);
    EXPECT_EQ("Cop&y Twice", Str(CommandDefaults[kCommandCopy]->name));
    // The "&" of "Cop&y Twice" becomes accelerator position 3, which RowText shows as "_" before
    // the y.
    EXPECT_EQ("Cop_y Twice", RowText(palette->GetList(kLeft), 0));
    EXPECT_EQ(1, g_ConfigModified);
}

TEST_F(PaletteTest, AChosenIconBecomesTheKindsDefaultIcon) {
    CommandPaletteWindow* palette = Open();
    ASSERT_NE(nullptr, palette);
    g_PopupChoice = kPalettePopupIcon;
    // Cancelled: nothing changes.
    Mouse(palette, kLeft, 0, kRightClick);
    // The chooser is given an empty file, the current icon 9004 and the name with its "&" still in
    // it. SetUp left g_ChosenIcon at -1, so this first choice counts as cancelled.
    EXPECT_EQ(std::vector<std::string>{"icon |9004|&Copy"}, g_Calls);
    EXPECT_EQ(9004, CommandDefaults[kCommandCopy]->iconId);
    EXPECT_EQ(0, g_ConfigModified);

    g_ChosenIcon = 9050;
    Mouse(palette, kLeft, 0, kRightClick);
    EXPECT_EQ(9050, CommandDefaults[kCommandCopy]->iconId);
    EXPECT_EQ(1, g_ConfigModified);
    ListItem entry;
    palette->GetList(kLeft)->GetItem(0, &entry);
    entry.text.Release();
    EXPECT_EQ(9050, entry.icon);
    // Every Copy made from now on has it.
    Command later(kCommandCopy, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                  CommandArguments{SharedEmptyText()});
    EXPECT_EQ(9050, later.iconId);
}

TEST_F(PaletteTest, CopyKeysAndDragsHandOnTheRowsKind) {
    CommandPaletteWindow* palette = Open();
    ASSERT_NE(nullptr, palette);
    palette->GetList(kLeft)->SetCurrent(2, false);
    Key(palette, kLeft, 388);
    palette->GetList(kRight)->SetCurrent(13, false);
    Key(palette, kRight, 318);
    Mouse(palette, kLeft, 5, kRightDrag);
    // Left row 2 is Rename, kind 8, right row 13 is Help, kind 20, and left row 5 is Find, kind
    // 23. The drag goes by the row in its event, though row 2 was the one made current before.
    EXPECT_EQ(std::vector<std::string>({"copy 8 |-1", "copy 20 |-1", "drag 23 |-1 from palette"}), g_Calls);
}

TEST_F(PaletteTest, LeftAndRightMoveTheFocusToTheSameVisibleRow) {
    CommandPaletteWindow* palette = Open();
    ASSERT_NE(nullptr, palette);
    ShowFiveRows(palette);
    // The cases rely on this height: with all 14 rows visible the lists would not scroll, and the
    // tops 6 and 9 could not be reached.
    ASSERT_EQ(5, palette->GetList(kLeft)->GetVisibleRows());
    // The expected row is toTop + item - fromTop, held to the last item, 13. Item 2 from top 0
    // into a list at top 6 gives 8; item 11 from top 9 into top 0 gives 2; item 13 from top 0 into
    // top 9 would give 22 and is clamped to 13.
    const struct {
        const char* what;
        int32_t from, fromTop, item, toTop;
        int32_t key;
        int32_t expected;
    } cases[] = {
        {"right, both at the top", kLeft, 0, 3, 0, kKeyRight, 3},
        {"right into a scrolled list", kLeft, 0, 2, 6, kKeyRight, 8},
        {"left out of a scrolled list", kRight, 9, 11, 0, kKeyLeft, 2},
        {"left, clamped to the last item", kRight, 0, 13, 9, kKeyLeft, 13},
    };
    for (const auto& c : cases) {
        PaletteList* from = palette->GetList(c.from);
        PaletteList* to = palette->GetList(1 - c.from);
        // Both lists are scrolled anew for each case, since the case before left its own scroll
        // position and current row behind.
        from->ScrollTo(c.fromTop, 1);
        to->ScrollTo(c.toTop, 1);
        palette->SetFocusControl(from);
        // The event names the item as the list reports its current one.
        Send(palette, ControlEvent{0, c.item, ListId(c.from), c.key + kKeyEventCode});
        EXPECT_EQ(to, palette->GetFocusControl()) << c.what;
        EXPECT_EQ(c.expected, to->GetCurrent()) << c.what;
    }
}

TEST_F(PaletteTest, ADropOnARowRunsItsKindOnWhatWasDropped) {
    CommandPaletteWindow* palette = Open();
    ASSERT_NE(nullptr, palette);
    // Drops are aimed at a screen point, so the palette has to be in front for the point to fall
    // on it.
    SetForegroundWindow(palette->GetHandle());
    Settle();
    // The kind that runs depends on what is dropped as well as on the row: Viewer runs 29 for a
    // file but 7 for a directory, and Rename runs 32 for a drive root where its popup runs 8. A
    // null call means that nothing may be recorded.
    const struct {
        const char* what;
        int32_t side, row, kind;
        const char* path;
        int32_t mode;
        const char* call;
    } cases[] = {
        {"a file on Viewer opens the viewer window", kLeft, 7, kDragFile, "C:\\DOC\\A.TXT", kPathIsFile,
         "run 29 C:\\DOC\\A.TXT|-1"},
        {"a directory on Viewer", kLeft, 7, kDragDirectory, "C:\\DOC", kPathIsDirectory, "run 7 C:\\DOC|-1"},
        {"a file on Copy", kLeft, 0, kDragFile, "C:\\A.TXT", kPathIsFile, "run 3 C:\\A.TXT|-3"},
        {"a drive root on Rename labels it", kLeft, 2, kDragDirectory, "C:\\", kPathIsDriveRoot, "run 32 C:\\|-1"},
        {"a directory on Show Directory", kRight, 3, kDragDirectory, "C:\\DOC", kPathIsDirectory,
         "run 1 C:\\DOC|1"},
        // Settings takes nothing: its row is no drop area.
        {"a file on Settings", kRight, 9, kDragFile, "C:\\A.TXT", kPathIsFile, nullptr},
    };
    for (const auto& c : cases) {
        g_Calls.clear();
        Drop(palette, c.side, c.row, c.kind, NewStringFromCStr(c.path), c.mode);
        EXPECT_EQ(c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}, g_Calls) << c.what;
    }
    // Marked lines on Print print the lines, on Editor edit them; Delete
    // takes no lines.
    const struct {
        int32_t row;
        const char* call;
    } lineCases[] = {{9, "run 30 |-1|lines one two"}, {8, "run 31 |-1|lines one two"}, {1, nullptr}};
    for (const auto& c : lineCases) {
        g_Calls.clear();
        // Each case needs a payload of its own, because a row that accepts the drop takes the
        // lines out of it.
        Drop(palette, kLeft, c.row, kDragTextLines, Lines({"one", "two"}), kNoMode);
        EXPECT_EQ(c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}, g_Calls) << c.row;
    }
}

TEST_F(PaletteTest, TheDropAreasFollowTheRowsWhenAListScrolls) {
    CommandPaletteWindow* palette = Open();
    ASSERT_NE(nullptr, palette);
    ShowFiveRows(palette);
    SetForegroundWindow(palette->GetHandle());
    Settle();
    // Rows 0 to 4 of the left list are areas; the rest are not.
    EXPECT_NE(nullptr, palette->DropAreas().FindById(4));
    EXPECT_EQ(nullptr, palette->DropAreas().FindById(9));
    // Nothing settles between this scroll and the checks below, so the areas must be renewed
    // within ScrollTo itself. From top 7 the five rows are entries 7 to 11: area 4 goes and area 9
    // appears.
    palette->GetList(kLeft)->ScrollTo(7, 1);
    EXPECT_EQ(nullptr, palette->DropAreas().FindById(4));
    ASSERT_NE(nullptr, palette->DropAreas().FindById(9));
    // The top row is now Viewer (entry 7), then Editor and Print.
    Drop(palette, kLeft, 2, kDragFile, NewStringFromCStr("C:\\A.TXT"), kPathIsFile);
    // Visible row 2 below top 7 is entry 9, Print, which runs kind 11 on a dropped file. Areas
    // left at their old places would have run Rename's kind instead.
    EXPECT_EQ(std::vector<std::string>{"run 11 C:\\A.TXT|-3"}, g_Calls);
}

TEST_F(PaletteTest, KeysFromTheInputLoopLetItGoOnOnce) {
    CommandPaletteWindow* palette = Open();
    ASSERT_NE(nullptr, palette);
    g_InputTaskFaults = 0;
    // Every popup now answers with Copy, so the recorded kind tells which row the popup was opened
    // for.
    g_PopupChoice = kPalettePopupCopy;
    // The cases run in order and build on each other. Enter edits Copy in row 0, Down goes to
    // Delete, kind 4, Right moves to the same row of the other list, Create Shortcut, kind 25, and
    // Left comes back to Delete.
    const struct {
        int32_t key;
        std::vector<std::string> calls;
    } cases[] = {
        {kKeyEnter, {"properties 3 owned by palette"}},
        {kKeyDown, {}},
        {kKeySpace, {"copy 4 |-1"}},
        {kKeyRight, {}},
        {485, {"copy 25 |-1"}},
        {388, {"copy 25 |-1"}},
        {kKeyLeft, {}},
        {kKeyEnter, {"properties 4 owned by palette"}},
        // Not the palette's: the list's type-ahead and the accelerators.
        {'R', {}},
        {kKeyEscape, {}},
    };
    for (const auto& c : cases) {
        g_Calls.clear();
        // The key is placed as the loop's pending input instead of being sent to the window, so it
        // takes the whole way through input task, routing and palette.
        g_PendingInput = InputEvent{InputClockNow(), kInputKey, c.key, 0, palette->GetId()};
        RunUntilQuiet();
        EXPECT_EQ(c.calls, g_Calls) << c.key;
        // Any fault the input tasks count would show here, such as a key that opens a popup or an
        // editor and does not let the loop go on exactly once.
        EXPECT_EQ(0, g_InputTaskFaults) << c.key;
    }
    // Neither the letter nor Escape, the last two keys, may have closed or replaced the palette.
    EXPECT_EQ(palette, OpenCommandPalette());
}

}  // namespace
