/*
 * Turns a message posted to a hidden window into work for the program's tasks. The window
 * procedure reads a one-line request from a file named by the environment, records it, queues a
 * drop delivery or a clipboard listing, and wakes the main loop. Each queued task receives its own
 * heap object as argument. The installer stores g_Record before it creates the window, because the
 * request handling calls it without a null check.
 */
#include "tests/windows/rec/drops_rec.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/text/rc_string.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_delivery.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/listing/listing_actions.h"
#include "ui/input/listing_text.h"

namespace {

void (*g_Record)(const char* what, const char* text) = nullptr;

// A file that can't be opened gives no fields, while an empty one gives a single empty field;
// neither matches a request. Only the first line counts, and two adjacent tabs keep an empty field
// between them.
std::vector<std::string> ReadRequest() {
    std::vector<std::string> fields(1);
    const char* path = getenv("VELWIN_REC_DROP_REQUEST");
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file) return {};
    for (int c = fgetc(file); c != EOF && c != '\n' && c != '\r'; c = fgetc(file)) {
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += char(c);
    }
    fclose(file);
    return fields;
}

FileWindow* WindowShowing(const std::string& path) {
    for (int32_t i = 0; i < FileWindowCount(); ++i) {
        FileWindow* window = FileWindowAt(i);
        if (AutoString(window->GetFullPath())->EqualsCStr(path.c_str())) return window;
    }
    return nullptr;
}

struct ListingRequest {
    std::string path;
    bool all;
};

void PutListingTask(void* argument) {
    auto* request = static_cast<ListingRequest*>(argument);
    // The window is looked up when the task runs, since it may have closed after the request was
    // queued.
    FileWindow* window = WindowShowing(request->path);
    if (window) {
        // This listing is built only to be counted, and is deleted before the clipboard call.
        ListingText* listing = BuildListingText(*window, request->all);
        const std::string lines = std::to_string(listing->LineCount());
        DeleteListingText(listing);
        PutListingOnClipboard(*window, request->all);
        g_Record("listing-clipboard", lines.c_str());
    } else {
        g_Record("listing-clipboard", ("no window on " + request->path).c_str());
    }
    // The task owns the request, so both branches must reach this line.
    delete request;
}

void TakeRequest() {
    const std::vector<std::string> fields = ReadRequest();
    std::string line;
    for (const std::string& field : fields) line += (line.empty() ? "" : " ") + field;
    g_Record("drop-request", line.c_str());
    if (fields.size() == 6 && fields[0] == "drop") {
        // The field order differs from the item's: "drop 1 2 30 40 C:\a", split at tabs, gives
        // path C:\a, point 30,40, kind 1 and mode 2. atoi turns text that is no number into 0.
        auto* item = new DragItem{NewStringFromCStr(fields[5].c_str()), atoi(fields[3].c_str()),
                                  atoi(fields[4].c_str()), atoi(fields[1].c_str()), kNoDropIcon,
                                  atoi(fields[2].c_str())};
        CreateTask(DeliverDropTask, item, kTaskOrdinary);
    } else if (fields.size() == 3 && fields[0] == "listing") {
        CreateTask(PutListingTask, new ListingRequest{fields[2], fields[1] == "all"}, kTaskOrdinary);
    } else {
        return;
    }
    // The input loop may be about to wait for input: the task must run.
    g_Upcalls.wakeMainLoop();
}

LRESULT CALLBACK DropRequestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kFileDropRequestMessage) return DefWindowProcA(window, message, wParam, lParam);
    TakeRequest();
    return 0;
}

}  // namespace

void InstallDropsRecording(void (*record)(const char* what, const char* text)) {
    g_Record = record;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DropRequestProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kFileDropRequestClass;
    if (RegisterClassA(&windowClass))
        CreateWindowExA(0, kFileDropRequestClass, kFileDropRequestClass, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                        windowClass.hInstance, nullptr);
}
