// Deleting many of the widest items from a large list: the list keeps a
// count of the items at the widest width, so only the loss of the last of
// them walks the items again. Prints the time of deleting 50,000 of 100,000
// items that all share the widest width, beside the same deletions with the
// count unknown (every deletion walking), on a smaller list because that
// grows with the square of the count. Runs under Wine on a display.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/tasks.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_base.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"

namespace {

class BenchWindow : public WindowBase {
public:
    BenchWindow() : WindowBase(40, 40, 400, 300, nullptr, 0, kIconDialog, kNoHelpContext, -1) { FinishConstruction(); }
    int OnEvent(const ControlEvent&) override { return 0; }
};

// Items of known widths; with counting off it hides how many are widest,
// as a derived list with a measure of its own would.
class WidthList : public ListBox {
public:
    WidthList(WindowBase* owner, bool counting)
        : ListBox(10, 10, 300, 250, owner, 1, kNoHelpContext), counting_(counting) {}
    int32_t ItemWidth(int32_t item) override { return widths[item]; }
    int32_t MeasureWidest() override {
        ++walks;
        const int32_t widest = ListBox::MeasureWidest();
        if (!counting_) SetWidestCount(0);
        return widest;
    }
    void DrawItem(int32_t, int32_t) override {}
    std::vector<int32_t> widths;
    int walks = 0;

private:
    bool counting_;
};

double DeleteWidest(WindowBase* window, int32_t count, bool counting, int* walks) {
    auto* list = new WidthList(window, counting);
    list->widths.resize(count);
    // Every other item is of the widest width.
    for (int32_t i = 0; i < count; ++i) list->widths[i] = i % 2 ? 900 : 100 + i % 500;
    list->Configure(ListSetup{16, 2, count, true, 0, 0, 0, 0});
    list->walks = 0;
    LARGE_INTEGER start, end, frequency;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int32_t i = count - 1; i >= 0; --i) {
        if (list->widths[i] != 900) continue;
        list->widths.erase(list->widths.begin() + i);
        list->ItemDeleted(i, 900, false);
    }
    QueryPerformanceCounter(&end);
    *walks = list->walks;
    delete list;
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main() {
    InitMemory();
    StartTaskSystem();
    const UiOutsideNames names = {"VEL_MAIN_bench", "Velmora bench", "Velmora bench Start Semaphore",
                                  "VEL_ENDSESSION_bench"};
    if (!StartWindowing(names)) {
        fprintf(stderr, "widest_bench: no display for windows\n");
        return 1;
    }
    auto* window = new BenchWindow();
    int walks = 0;
    const double counted = DeleteWidest(window, 100000, true, &walks);
    printf("delete 50000 widest of 100000 items, counted: %.1f ms, %d walks\n", counted, walks);
    const double walked = DeleteWidest(window, 20000, false, &walks);
    printf("delete 10000 widest of 20000 items, walking each time: %.1f ms, %d walks\n", walked, walks);
    delete window;
    StopWindowing();
    StopTaskSystem();
    return 0;
}
