#include "tests/app/window_probe.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "foundation/tasks/tasks.h"
#include "ui/drawing/display_record.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "ui/window/window_types.h"

namespace {

bool NoFileWindow(WindowBase&, FileWindowFacts*) { return false; }

constexpr FileWindowProbe kNoFileWindows = {NoFileWindow};
constexpr char kControlStandIn = '?';
constexpr intptr_t kTransparent = -1;

std::string Field(const char* text) {
    std::string field = text ? text : "";
    for (char& c : field)
        if (static_cast<unsigned char>(c) < 0x20) c = kControlStandIn;
    return field;
}

std::string Number(int64_t value) { return std::to_string(value); }

// A line of tab-separated fields.
void AddLine(std::string* out, std::initializer_list<std::string> fields) {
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
    MapWindowPoints(window.GetHandle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    AddRect(out, kPaneWindow, client);
    for (int32_t index = 0; index < kSubWindowSlots; ++index) {
        const SubWindow* sub = window.GetSubWindow(index);
        RECT rect = {};
        if (sub && sub->handle && GetWindowRect(sub->handle, &rect)) AddRect(out, index, rect);
    }
}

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
    std::stable_sort(texts.begin(), texts.end(), [](const DisplayRecord* a, const DisplayRecord* b) {
        return a->top != b->top ? a->top < b->top : a->left < b->left;
    });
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

void AddFileWindowFacts(WindowBase& window, const FileWindowFacts& facts, std::string* out) {
    AddLine(out, {"instance", Number(facts.instance)});
    AddRows(window.GetDisplayList(), facts.listPane, out);
    AddLine(out, {"current", Number(facts.currentRow)});
    std::string marks = "marks";
    for (int32_t row : facts.markedRows) marks += "\t" + Number(row);
    *out += marks + "\n";
    std::string counters = "counters";
    for (int64_t counter : facts.counters) counters += "\t" + Number(counter);
    *out += counters + "\n";
    AddLine(out, {"hidden", Number(facts.hiddenCount)});
    for (size_t line = 0; line < facts.statusTexts.size(); ++line)
        AddLine(out, {"status", Number(static_cast<int64_t>(line) + 1), Field(facts.statusTexts[line].c_str())});
}

}  // namespace

FileWindowProbe g_FileWindowProbe = kNoFileWindows;

void ResetFileWindowProbe() { g_FileWindowProbe = kNoFileWindows; }

std::string DescribeWindow(WindowBase& window) {
    std::string out;
    const std::string serial = Number(window.GetId());
    FileWindowFacts facts;
    const bool fileWindow = g_FileWindowProbe.describe(window, &facts);
    RECT rect = {};
    GetWindowRect(window.GetHandle(), &rect);
    AddLine(&out, {"window", serial});
    AddLine(&out, {"type", fileWindow ? Number(facts.type) : "-"});
    AddLine(&out, {"title", Field(window.GetTitle().CStr())});
    AddLine(&out, {"rect", Number(rect.left), Number(rect.top), Number(rect.right), Number(rect.bottom)});
    AddLine(&out, {"shown", IsWindowVisible(window.GetHandle()) ? "1" : "0"});
    AddPaneRecords(window, &out);
    AddTextRecords(window.GetDisplayList(), &out);
    if (fileWindow) AddFileWindowFacts(window, facts, &out);
    AddLine(&out, {"end", serial});
    return out;
}

std::string DescribeProgramWindows() {
    std::string out;
    // No task may change the list or a window's records meanwhile.
    EnterNoSwitch();
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next)
        out += DescribeWindow(*WindowFromLink(link));
    LeaveNoSwitchNoYield();
    return out;
}
