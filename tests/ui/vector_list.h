#pragma once
// A list of texts kept in vectors, for the list tests and uidemo: it draws
// through the base list and records which items were drawn, how often the
// widest width was measured and the current item reported changed.
#include <set>
#include <string>
#include <vector>

#include "ui/lists/list_box.h"

class VectorList : public ListBox {
public:
    VectorList(WindowBase* owner, int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom)
        : ListBox(left, top, right, bottom, owner, id, kNoHelpContext) {}

    void GetItem(int32_t item, ListItem* out) override {
        out->icon = 0;
        out->text.InitCStr(items[item].c_str());
        out->accelPosition = -1;
    }
    int32_t ItemWidth(int32_t item) override { return widths.empty() ? ListBox::ItemWidth(item) : widths[item]; }
    int32_t MeasureWidest() override {
        ++measures;
        return ListBox::MeasureWidest();
    }
    void DrawItem(int32_t item, int32_t y) override {
        drawn.push_back(item);
        ListBox::DrawItem(item, y);
    }
    void OnCurrentChanged() override { ++currentChanges; }
    bool IsMarked(int32_t item) override { return marked.count(item) != 0; }

    // The owner's side of a change: the vectors first, then the list.
    void Delete(int32_t position) {
        const int32_t width = ItemWidth(position);
        items.erase(items.begin() + position);
        if (!widths.empty()) widths.erase(widths.begin() + position);
        ItemDeleted(position, width, false);
    }
    void Insert(int32_t position, const std::string& text, int32_t width, bool force = false) {
        items.insert(items.begin() + position, text);
        if (!widths.empty()) widths.insert(widths.begin() + position, width);
        ItemInserted(position, force);
    }
    void Move(int32_t from, int32_t to) {
        const int32_t width = ItemWidth(from);
        const std::string text = items[from];
        items.erase(items.begin() + from);
        items.insert(items.begin() + to, text);
        if (!widths.empty()) {
            widths.erase(widths.begin() + from);
            widths.insert(widths.begin() + to, width);
        }
        ItemMoved(from, to, width, false);
    }
    void Change(int32_t position, int32_t width) {
        const int32_t old = widths[position];
        widths[position] = width;
        ItemChanged(position, old, false);
    }

    std::vector<std::string> items;
    std::vector<int32_t> widths;  // empty: measured from the texts
    std::vector<int32_t> drawn;
    std::set<int32_t> marked;
    int measures = 0;
    int currentChanges = 0;
};
