/*
 * Turns live windows into lines of tab-separated text. DescribeProgramWindows walks the window
 * list with task switching held off and has DescribeWindow append each window's lines to one
 * string: general facts, panes, drawn texts, controls, then what a file window or dialog adds. The
 * last part comes from two replaceable entries, g_FileWindowProbe and g_DescribeDialogWindow, so
 * this code needs to know nothing of those window classes. Titles, drawn texts and control texts
 * go through ProbeField, which keeps a tab or line break in them from splitting a record.
 */
#include "tests/app/window_probe.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/tasks/tasks.h"
#include "ui/controls/check_box.h"
#include "ui/controls/control.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/display_record.h"
#include "ui/fields/edit_field.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "ui/window/window_types.h"

// The build has no run-time type information, so the probe knows the
// framework's controls by their virtual tables (the Itanium C++ ABI of
// mingw-w64: the object's first word points two entries into its class's
// table, and a pointer to a virtual member holds 1 + the entry's byte
// offset). A control is of a kind when it would call the kind's own
// HitTest: lists derived from ListBox count as lists.
#define VEL_PROBE_TEXT(x) #x
// The extra macro level lets __USER_LABEL_PREFIX__ expand before # turns it into a string; used
// directly, # would yield the macro's name. The prefix is "_" on 32-bit Windows and empty on
// 64-bit.
#define VEL_PROBE_LABEL(prefix, symbol) VEL_PROBE_TEXT(prefix) symbol
#define VEL_PROBE_VTABLE(symbol) __asm__(VEL_PROBE_LABEL(__USER_LABEL_PREFIX__, symbol))
// The asm label ties each array to a class's table symbol: _ZTV, the length of the class name,
// then the name, as in 10 for PushButton. Renaming a class means changing both the name and its
// length here, or the link fails.
extern void* const g_PushButtonTable[] VEL_PROBE_VTABLE("_ZTV10PushButton");
extern void* const g_CheckBoxTable[] VEL_PROBE_VTABLE("_ZTV8CheckBox");
extern void* const g_EditFieldTable[] VEL_PROBE_VTABLE("_ZTV9EditField");
extern void* const g_ListBoxTable[] VEL_PROBE_VTABLE("_ZTV7ListBox");

namespace {

// Entries of a class's table before the one its objects point at.
constexpr size_t kTableHead = 2;

// Finds the index of HitTest in the table from the member pointer itself, so adding virtual
// methods to Control needs no change here. With 8-byte pointers a stored 17 gives (17 - 1) / 8 =
// entry 2. This holds only while HitTest is virtual.
size_t HitTestEntry() {
    struct {
        uintptr_t entry;
        ptrdiff_t adjust;
    } raw;
    void (Control::*hitTest)(ControlHit*) = &Control::HitTest;
    static_assert(sizeof(raw) == sizeof(hitTest), "a member pointer of the Itanium ABI");
    // Copied as bytes, since a member pointer cannot be cast to a plain struct.
    memcpy(&raw, &hitTest, sizeof(raw));
    return (raw.entry - 1) / sizeof(void*);
}

// Needs the table pointer to be the first word of a Control. A class with a HitTest of its own
// matches no kind it derives from, and is then described by its drawn texts.
bool IsOfKind(const Control& control, void* const* kindTable) {
    void* const* table;
    memcpy(&table, &control, sizeof(table));
    const size_t entry = HitTestEntry();
    // The object's pointer already lies past the table head, while kindTable starts at the symbol:
    // entry 2 of the object compares with element 4 of the kind's table.
    return table[entry] == kindTable[kTableHead + entry];
}

bool NoFileWindow(WindowBase&, FileWindowFacts*) { return false; }

// Keeps the describe pointer non-null by default, as DescribeWindow calls it without a check.
constexpr FileWindowProbe kNoFileWindows = {NoFileWindow};
constexpr char kControlStandIn = '?';
constexpr char kSecretStandIn = '*';
constexpr intptr_t kTransparent = -1;

std::string Field(const char* text) { return ProbeField(text); }

std::string Number(int64_t value) { return std::to_string(value); }

// A line of tab-separated fields.
void AddLine(std::string* out, std::initializer_list<std::string> fields) {
    // A flag is needed because out already holds earlier lines and the first field may be empty,
    // so neither tells whether a tab is due.
    bool first = true;
    for (const std::string& field : fields) {
        if (!first) *out += '\t';
        *out += field;
        first = false;
    }
    *out += '\n';
}

// The colour a text record shows on: its own background, or for a
// transparent text the colour of the last fill of its pane drawn under it.
intptr_t ShownBackground(DisplayList& list, const DisplayRecord& text) {
    if (text.value2 != kTransparent) return text.value2;
    intptr_t shown = kTransparent;
    // Stopping at the text leaves out fills drawn after it, and the last match wins because later
    // fills paint over earlier ones. Only the text's top left corner is tested. With no fill
    // below, the result stays -1.
    for (DisplayRecord* r = list.First(); r != &text && r != list.End(); r = r->next)
        if (r->kind == kDisplayFill && r->pane == text.pane && r->Meets(text.left, text.top, text.left, text.top))
            shown = r->value1;
    return shown;
}

void AddRect(std::string* out, int32_t pane, const RECT& rect) {
    AddLine(out, {"pane", Number(pane), Number(rect.left), Number(rect.top), Number(rect.right), Number(rect.bottom)});
}

// Where the client area and the sub windows lie on the screen.
void AddPaneRecords(WindowBase& window, std::string* out) {
    RECT client = {};
    GetClientRect(window.GetHandle(), &client);
    // A RECT is laid out as two POINTs, so mapping 2 points moves both corners to screen
    // coordinates.
    MapWindowPoints(window.GetHandle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    AddRect(out, kPaneWindow, client);
    for (int32_t index = 0; index < kSubWindowSlots; ++index) {
        const SubWindow* sub = window.GetSubWindow(index);
        RECT rect = {};
        // Empty slots, and sub windows the system gives no rectangle for, get no line; the slot
        // index serves as pane number.
        if (sub && sub->handle && GetWindowRect(sub->handle, &rect)) AddRect(out, index, rect);
    }
}

// The background is written raw here, so a transparent text shows -1; only AddRows looks up the
// fill under it.
void AddTextRecords(DisplayList& list, std::string* out) {
    for (DisplayRecord* r = list.First(); r != list.End(); r = r->next) {
        if (r->kind != kDisplayText) continue;
        AddLine(out, {"text", Number(r->pane), Number(r->left), Number(r->top), Number(r->right), Number(r->bottom),
                      Number(r->value1), Number(r->value2), Number(r->value3), Field(r->Text()->CStr())});
    }
}

// The list pane's texts line by line (by their top), each line left to right.
void AddRows(DisplayList& list, int32_t pane, std::string* out) {
    std::vector<const DisplayRecord*> texts;
    for (DisplayRecord* r = list.First(); r != list.End(); r = r->next)
        if (r->kind == kDisplayText && r->pane == pane) texts.push_back(r);
    // The stable sort keeps texts with the same corner in drawing order. Only the pointers are
    // sorted, so ShownBackground still walks the list as drawn.
    std::stable_sort(texts.begin(), texts.end(), [](const DisplayRecord* a, const DisplayRecord* b) {
        return a->top != b->top ? a->top < b->top : a->left < b->left;
    });
    // The inner loop moves i on, by at least one since the first text matches its own top. Tops 0,
    // 16, 16 thus give two rows, the second with two texts.
    for (size_t i = 0; i < texts.size();) {
        std::string line = "row\t" + Number(texts[i]->top);
        const int32_t top = texts[i]->top;
        for (; i < texts.size() && texts[i]->top == top; ++i) {
            const DisplayRecord& text = *texts[i];
            line += "\t" + Number(text.left) + "\t" + Number(text.value1) + "\t" +
                    Number(ShownBackground(list, text)) + "\t" + Field(text.Text()->CStr());
        }
        *out += line + "\n";
    }
}

// Words joined by ',', "-" for none.
std::string StateField(const std::vector<std::string>& words) {
    std::string field;
    for (const std::string& word : words) field += (field.empty() ? "" : ",") + word;
    return field.empty() ? "-" : field;
}

// A label without its accelerator mark.
std::string Label(const RcString& label) {
    std::string text = label.CStr() ? label.CStr() : "";
    // The mark must go before Field runs, which would turn it into '?': "Case \bsensitive" becomes
    // "Case sensitive".
    text.erase(std::remove(text.begin(), text.end(), '\b'), text.end());
    return Field(text.c_str());
}

// The window's own texts whose corner lies in the control, in drawing order.
std::string DrawnTexts(WindowBase& window, const Control& control) {
    std::string texts;
    DisplayList& list = window.GetDisplayList();
    for (DisplayRecord* r = list.First(); r != list.End(); r = r->next) {
        // Text corners and control rectangles can be compared directly because both are in the
        // window's client coordinates; texts of sub windows have their own origin and are skipped.
        if (r->kind != kDisplayText || r->pane != kPaneWindow || !control.ContainsPoint(r->left, r->top)) continue;
        texts += (texts.empty() ? "" : " ") + Field(r->Text()->CStr());
    }
    return texts;
}

// The item must be in range: both callers check it against GetCount first.
std::string ItemText(ListBox& list, int32_t item) {
    ListItem shown;
    list.GetItem(item, &shown);
    AutoString text(shown.text);
    return Label(text);
}

void AddListItems(ListBox& list, std::string* out) {
    for (int32_t item = 0; item < list.GetCount(); ++item) {
        std::vector<std::string> state;
        if (item == list.GetCurrent()) state.push_back("current");
        if (list.IsMarked(item)) state.push_back("marked");
        AddLine(out, {"item", Number(list.GetId()), Number(item), StateField(state), ItemText(list, item)});
    }
}

void AddControlRecords(WindowBase& window, std::string* out) {
    POINT origin = {0, 0};
    // Controls hold client coordinates; adding this origin moves them to the screen. With an
    // origin of 43, a left of 10 is written as 53.
    ClientToScreen(window.GetHandle(), &origin);
    for (int32_t index = 0; index < window.ControlCount(); ++index) {
        Control& control = *window.ControlAt(index);
        std::vector<std::string> state;
        if (control.IsFocused()) state.push_back("focused");
        if (control.IsActive()) state.push_back("default");
        std::string text;
        // Stays null for other kinds, and so decides below whether item lines follow.
        ListBox* list = nullptr;
        // With no type information, the table match is all that justifies the static_cast in each
        // branch.
        if (IsOfKind(control, g_PushButtonTable)) {
            auto& button = static_cast<PushButton&>(control);
            if (!button.IsEnabled()) state.push_back("greyed");
            text = Label(AutoString(button.GetLabel()));
        } else if (IsOfKind(control, g_CheckBoxTable)) {
            const int32_t checked = static_cast<CheckBox&>(control).GetChecked();
            // A value other than 0 and 1 keeps its number, as in "checked=2".
            if (checked) state.push_back(checked == 1 ? "checked" : "checked=" + Number(checked));
            // The caption is taken from what the window drew over the box, not from the control.
            text = DrawnTexts(window, control);
        } else if (IsOfKind(control, g_EditFieldTable)) {
            auto& field = static_cast<EditField&>(control);
            AutoString typed(field.GetText());
            // A secret stays one: only its length shows.
            if (field.IsMasked()) state.push_back("masked");
            text = field.IsMasked() ? std::string(size_t(typed->GetLength()), kSecretStandIn) : Field(typed.CStr());
        } else if (IsOfKind(control, g_ListBoxTable)) {
            list = &static_cast<ListBox&>(control);
            state.push_back("current=" + Number(list->GetCurrent()));
            // A list may have no valid current item; its text is then empty, though the state
            // still gives the number.
            if (list->GetCurrent() >= 0 && list->GetCurrent() < list->GetCount())
                text = ItemText(*list, list->GetCurrent());
        } else {
            text = DrawnTexts(window, control);
        }
        AddLine(out, {"control", Number(control.GetId()), Number(origin.x + control.GetLeft()),
                      Number(origin.y + control.GetTop()), Number(origin.x + control.GetRight()),
                      Number(origin.y + control.GetBottom()), StateField(state), text});
        if (list) AddListItems(*list, out);
    }
}

void AddFileWindowFacts(WindowBase& window, const FileWindowFacts& facts, std::string* out) {
    AddLine(out, {"instance", Number(facts.instance)});
    AddRows(window.GetDisplayList(), facts.listPane, out);
    AddLine(out, {"current", Number(facts.currentRow)});
    // Built by hand because the number of fields varies; with no marked rows the line is the bare
    // key without a tab.
    std::string marks = "marks";
    for (int32_t row : facts.markedRows) marks += "\t" + Number(row);
    *out += marks + "\n";
    std::string counters = "counters";
    for (int64_t counter : facts.counters) counters += "\t" + Number(counter);
    *out += counters + "\n";
    AddLine(out, {"hidden", Number(facts.hiddenCount)});
    for (size_t line = 0; line < facts.statusTexts.size(); ++line)
        AddLine(out, {"status", Number(static_cast<int64_t>(line) + 1), Field(facts.statusTexts[line].c_str())});
    // These lines go out unchanged, so whoever fills them must have replaced control characters
    // and joined the fields, as ProbeField and ProbeLine do.
    for (const std::string& line : facts.menuLines) *out += line + "\n";
    for (const std::string& line : facts.ownLines) *out += line + "\n";
}

}  // namespace

FileWindowProbe g_FileWindowProbe = kNoFileWindows;
// Null means no dialog adds lines; DescribeWindow tests for it.
bool (*g_DescribeDialogWindow)(WindowBase& window, std::vector<std::string>* lines) = nullptr;

void ResetFileWindowProbe() { g_FileWindowProbe = kNoFileWindows; }

std::string DescribeWindow(WindowBase& window) {
    std::string out;
    const std::string serial = Number(window.GetId());
    FileWindowFacts facts;
    // Asked first, since the type line near the top already depends on the answer.
    const bool fileWindow = g_FileWindowProbe.describe(window, &facts);
    // Stays all zeros if the system call fails, so the rect line is still written.
    RECT rect = {};
    GetWindowRect(window.GetHandle(), &rect);
    AddLine(&out, {"window", serial});
    AddLine(&out, {"type", fileWindow ? Number(facts.type) : "-"});
    AddLine(&out, {"title", Field(window.GetTitle().CStr())});
    AddLine(&out, {"rect", Number(rect.left), Number(rect.top), Number(rect.right), Number(rect.bottom)});
    AddLine(&out, {"shown", IsWindowVisible(window.GetHandle()) ? "1" : "0"});
    AddPaneRecords(window, &out);
    AddTextRecords(window.GetDisplayList(), &out);
    AddControlRecords(window, &out);
    if (fileWindow) AddFileWindowFacts(window, facts, &out);
    std::vector<std::string> dialogLines;
    // Only windows not claimed as file windows are offered here, and the collected lines are
    // dropped when the answer is false.
    if (!fileWindow && g_DescribeDialogWindow && g_DescribeDialogWindow(window, &dialogLines))
        for (const std::string& line : dialogLines) out += line + "\n";
    AddLine(&out, {"end", serial});
    return out;
}

std::string DescribeProgramWindows() {
    std::string out;
    // No task may change the list or a window's records meanwhile.
    EnterNoSwitch();
    // The list is a ring through g_WindowList itself, so reaching the head again ends the walk and
    // an empty list gives an empty text.
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next)
        out += DescribeWindow(*WindowFromLink(link));
    // There is no return between entering and leaving the region; keep it so, or switching stays
    // off.
    LeaveNoSwitchNoYield();
    return out;
}

std::string ProbeField(const char* text) {
    std::string field = text ? text : "";
    // The cast matters where char is signed: bytes from 0x80 up would be negative, count as below
    // 0x20 and turn accented letters into '?'.
    for (char& c : field)
        if (static_cast<unsigned char>(c) < 0x20) c = kControlStandIn;
    return field;
}

// Adds no line end; the code that appends the line to a record does that.
std::string ProbeLine(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
    return line;
}
