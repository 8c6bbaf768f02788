// Another program for the drag and drop checks: a blue source window whose
// left press starts a drag of what the command line offers, and a yellow
// target window that takes CF_HDROP drops (drags out of Velwin).
//
//   drag_helper LOG [OFFER...]      offered formats, in the drag's order:
//     files:PATH|PATH...   CF_HDROP (ANSI names)
//     text:HEX             CF_TEXT with these bytes (no NUL added)
//     oemtext:HEX          CF_OEMTEXT with these bytes
//     forged:NAME          the registered format NAME with 16 random bytes
//
// Log lines (flushed at once):
//   ! ready source|target LEFT TOP RIGHT BOTTOM   each window, once shown
//   ! drag-start | ! drag-end drop|cancel EFFECT  the drag and what it returned
//   ! feedback EFFECT                             the first effect and each change
//   ! asked GetData FORMAT | ! asked EnumFormatEtc DIRECTION
//   ! enter 1 | ! over X Y | ! leave | ! drop PATH|PATH...   the target window
//   ! bad-offer ARGUMENT                          a command line it cannot read
#include <ole2.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/app/dragdrop/checks/offered_data_object.h"
#include "tests/hook/shell/check_windows.h"
#include "tests/hook/shell/driver_log.h"
#include "tests/hook/shell/path_drop_target.h"
#include "tests/hook/shell/recording_data_object.h"
#include "tests/hook/shell/split_text.h"

namespace {

const char kSourceClass[] = "VelDragHelperSource";
const char kTargetClass[] = "VelDragHelperTarget";
constexpr DWORD kAllowedEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
constexpr size_t kForgedBlockSize = 16;

// Low on the right, clear of the main menu at the top and of the taskbar.
constexpr WindowPlace kSourcePlace = {700, 460, 140, 110};
constexpr WindowPlace kTargetPlace = {860, 460, 140, 110};

// Logs each change of the effect the drop target under the pointer answers,
// so that a check knows when the drag is over a place that takes it.
class FeedbackDropSource final : public LeftButtonDropSource {
public:
    void Restart() { lastEffect_ = kNoFeedbackYet; }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override {
        if (effect != lastEffect_) LogLine("! feedback %lu", effect);
        lastEffect_ = effect;
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }

private:
    static constexpr DWORD kNoFeedbackYet = ~DWORD(0);
    DWORD lastEffect_ = kNoFeedbackYet;
};

FeedbackDropSource g_dropSource;
PathDropTarget g_dropTarget;
std::vector<OfferedFormat> g_offers;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool FromHex(const std::string& hex, std::string* bytes) {
    if (hex.size() % 2) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes->push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

std::string FileListBytes(const std::string& paths) {
    HGLOBAL list = BuildDropFiles(SplitText(paths, '|'));
    if (!list) return std::string();
    std::string bytes(static_cast<const char*>(GlobalLock(list)), GlobalSize(list));
    GlobalUnlock(list);
    GlobalFree(list);
    return bytes;
}

std::string RandomBlock() {
    GUID random;
    CoCreateGuid(&random);
    static_assert(sizeof(random) == kForgedBlockSize, "a GUID is the forged block's size");
    return std::string(reinterpret_cast<const char*>(&random), sizeof(random));
}

// One "kind:value" argument as an offered format; false when unreadable.
bool ReadOffer(const std::string& argument, OfferedFormat* offer) {
    const size_t colon = argument.find(':');
    if (colon == std::string::npos) return false;
    const std::string kind = argument.substr(0, colon), value = argument.substr(colon + 1);
    if (kind == "files") {
        offer->format = CF_HDROP;
        offer->bytes = FileListBytes(value);
        return !offer->bytes.empty();
    }
    if (kind == "text" || kind == "oemtext") {
        offer->format = kind == "text" ? CF_TEXT : CF_OEMTEXT;
        return FromHex(value, &offer->bytes);
    }
    if (kind == "forged") {
        offer->format = static_cast<CLIPFORMAT>(RegisterClipboardFormatA(value.c_str()));
        offer->bytes = RandomBlock();
        return offer->format != 0;
    }
    return false;
}

void DragOffers() {
    IDataObject* data = NewOfferedDataObject(g_offers);
    DWORD effect = DROPEFFECT_NONE;
    g_dropSource.Restart();
    LogLine("! drag-start");
    const HRESULT result = DoDragDrop(data, &g_dropSource, kAllowedEffects, &effect);
    LogLine("! drag-end %s %lu", result == DRAGDROP_S_DROP ? "drop" : "cancel", effect);
    data->Release();
}

LRESULT CALLBACK HelperWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN && !g_offers.empty()) {
        char name[32];
        GetClassNameA(window, name, sizeof(name));
        if (lstrcmpA(name, kSourceClass) == 0) DragOffers();
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !OpenDriverLog(argv[1])) return 2;
    if (FAILED(OleInitialize(nullptr))) return 3;
    for (int i = 2; i < argc; ++i) {
        OfferedFormat offer;
        if (!ReadOffer(argv[i], &offer)) {
            LogLine("! bad-offer %s", argv[i]);
            return 5;
        }
        g_offers.push_back(offer);
    }
    HWND source = MakeColouredWindow(kSourceClass, "Drag helper source", RGB(0, 0, 200), kSourcePlace,
                                     HelperWindowProc, WS_EX_TOPMOST);
    HWND target = MakeColouredWindow(kTargetClass, "Drag helper target", RGB(230, 200, 0), kTargetPlace,
                                     HelperWindowProc, WS_EX_TOPMOST);
    if (!source || !target || FAILED(RegisterDragDrop(target, &g_dropTarget))) return 4;
    UpdateWindow(source);
    UpdateWindow(target);
    LogWindowPlace("source", source);
    LogWindowPlace("target", target);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    RevokeDragDrop(target);
    OleUninitialize();
    return 0;
}
