// The drop target of program windows and of the taskbar, fed by scripted
// data objects: which kinds a drag offers, the effects it gets, what a drop
// delivers, blocks from other programs, and the media handed back.
#include "tests/ui/ui_test_support.h"

#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/dragdrop/formats/drag_formats.h"
#include "app/dragdrop/formats/drop_state.h"
#include "app/dragdrop/formats/live_drags.h"
#include "app/dragdrop/target/drop_target.h"
#include "app/dragdrop/target/target_install.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/ticks.h"
#include "fs/path_normalizer.h"
#include "ui/controls/drop_areas.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/listing_text.h"
#include "ui/startup/shell_hook_library.h"
#include "ui/startup/window_services.h"

namespace {

// --- a data object that plays another program ---

// Counts the media the target hands back.
class MediumRelease : public IUnknown {
public:
    // Offers no interface, not even IUnknown; releasing a medium needs nothing but Release.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++handedOut; }
    // Counts upwards and deletes nothing, since this object is a member of ScriptedData. Equal
    // counts therefore mean that as many media came back as were handed out.
    ULONG STDMETHODCALLTYPE Release() override { return ++released; }
    ULONG handedOut = 0;
    ULONG released = 0;
};

// How GetData treats an offer: with its block, with an error, or with a stream medium although
// global memory was advertised.
enum class Serve { kBlock, kFails, kNoGlobalMemory };
struct Offer {
    CLIPFORMAT format;
    // The exact contents of the block, including any end mark; leaving the end out is how a test
    // makes an unterminated text.
    std::string bytes;
    Serve serve;
};

// Meant to live on the test's stack: its reference counts are constants and nothing deletes it, so
// it must outlast the calls that use it. The formats are enumerated in the order of the offers,
// which lets a test decide which one the target meets first.
class ScriptedData : public IDataObject {
public:
    // Makes one block per offer in the same order, so that blocks_[i] belongs to offers_[i];
    // GetData relies on this.
    explicit ScriptedData(std::vector<Offer> offers) : offers_(std::move(offers)) {
        for (const Offer& offer : offers_) {
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, offer.bytes.size());
            memcpy(GlobalLock(block), offer.bytes.data(), offer.bytes.size());
            GlobalUnlock(block);
            blocks_.push_back(block);
        }
    }
    // The blocks remain the property of this object. Because the media name a pUnkForRelease,
    // releasing a medium calls that and leaves the memory alone.
    ~ScriptedData() {
        for (HGLOBAL block : blocks_) GlobalFree(block);
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDataObject)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // The first offer with the wanted format decides, whatever medium the caller asked for.
    // Repeated calls hand out the same block, so a target that changed or freed it would spoil the
    // next call.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* wanted, STGMEDIUM* medium) override {
        for (size_t i = 0; i < offers_.size(); ++i) {
            if (offers_[i].format != wanted->cfFormat) continue;
            // Fails before anything is counted, so a failed request leaves nothing to hand back.
            if (offers_[i].serve == Serve::kFails) return DV_E_FORMATETC;
            medium->pUnkForRelease = &release;
            release.AddRef();
            if (offers_[i].serve == Serve::kNoGlobalMemory) {
                // A target that looks at hGlobal without checking tymed first would misread this
                // medium.
                medium->tymed = TYMED_ISTREAM;
                medium->pstm = nullptr;
            } else {
                medium->tymed = TYMED_HGLOBAL;
                medium->hGlobal = blocks_[i];
            }
            return S_OK;
        }
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    // Advertises the offers as global memory, including those that GetData will fail or serve
    // differently, so the target learns of the trouble when it fetches the data.
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        std::vector<FORMATETC> list;
        for (const Offer& offer : offers_)
            list.push_back({offer.format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        return SHCreateStdEnumFmtEtc(UINT(list.size()), list.data(), formats);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    // Public so that tests can compare handedOut with released after the target is done.
    MediumRelease release;

private:
    std::vector<Offer> offers_;
    std::vector<HGLOBAL> blocks_;
};

// A drop-file block: the header, then the names, each ended, and an empty one.
std::string DropFiles(const std::vector<std::string>& names, uint32_t offset = 20) {
    // The header takes 20 bytes, starting with the offset of the names. DropFiles({"C:\\"}) is
    // thus 20 + 4 + 1 = 25 bytes long.
    std::string bytes(20, '\0');
    // Normally 20, directly behind the header; tests pass 4000 to point past the end of the block.
    memcpy(&bytes[0], &offset, 4);
    for (const std::string& name : names) bytes += name + '\0';
    return bytes + '\0';
}
std::string WideDropFiles(const std::vector<std::string>& names) {
    std::string bytes = DropFiles({});
    // Drops the single-byte end of the list, leaving the bare header to which the wide names are
    // appended.
    bytes.pop_back();
    const uint32_t wide = 1;
    // The wide flag is the last field of the header, at byte 16.
    memcpy(&bytes[16], &wide, 4);
    for (const std::string& name : names) {
        // Puts a zero byte behind each character, low byte first, which gives correct UTF-16 for
        // plain ASCII names.
        for (char c : name) bytes += std::string{c, '\0'};
        bytes += std::string(2, '\0');
    }
    return bytes + std::string(2, '\0');
}
// Adds the end mark to the bytes themselves, so that it counts towards the block's size.
std::string Text(const char* text) { return std::string(text) + '\0'; }
// Takes the 16 bytes of a live drag's block as they lie in memory, the form in which a private
// format carries them.
std::string BlockOf(const DragBlock& block) { return std::string(reinterpret_cast<const char*>(&block), 16); }
Offer HDrop(const std::string& bytes) { return {CF_HDROP, bytes, Serve::kBlock}; }

// --- what reached the neighbours ---

struct Delivered {
    int32_t kind, mode, target, x, y;
    std::string data;  // the paths or the lines, joined by '|'
};
// Copies of what was delivered, because RecordDelivery frees the item before returning.
std::vector<Delivered> g_Delivered;
std::vector<std::string> g_Events;
// The time the code under test sees; it moves when a test changes it, so hovering needs no
// waiting.
uint32_t g_Now = 0;
// The icon reported for any point on the taskbar, with -1 for none.
int32_t g_Icon = -1;
uint32_t g_EntryKinds = 0;

// Puts the separator before each entry but the first, so A and B give A|B. A null list gives an
// empty string.
std::string Joined(const CountedList* list) {
    std::string joined;
    for (int32_t i = 0; list && i < list->Count(); ++i)
        joined += (i ? "|" : "") + std::string(static_cast<const RcString*>(list->GetAt(i))->CStr());
    return joined;
}

// The receiver owns the item, so this notes its contents and then frees it. The kind decides how
// data is read: a string for a file or directory, a list for several files, a ListingText for
// lines. Other kinds are noted with empty data.
void RecordDelivery(DragItem* item) {
    Delivered d = {item->kind, item->mode, item->target, item->x, item->y, ""};
    if (item->kind == kDragFile || item->kind == kDragDirectory)
        d.data = static_cast<RcString*>(item->data)->CStr();
    else if (item->kind == kDragFileList)
        d.data = Joined(static_cast<CountedList*>(item->data));
    else if (item->kind == kDragTextLines)
        d.data = Joined(static_cast<ListingText*>(item->data)->lines);
    g_Delivered.push_back(d);
    if (item->kind == kDragTextLines) {
        DeleteListingText(static_cast<ListingText*>(item->data));
        // Cleared because the listing has just been deleted; FreeDragItem must not meet the old
        // pointer.
        item->data = nullptr;
    }
    FreeDragItem(item);
}
int32_t IconAt(int32_t, int32_t) { return g_Icon; }
// Logs the node it was asked about, so a test sees both that an entry was consulted and which one.
uint32_t EntryKinds(int32_t node) {
    g_Events.push_back("entry " + std::to_string(node));
    return g_EntryKinds;
}
void RecordSwitch(int32_t desktop) { g_Events.push_back("switch " + std::to_string(desktop)); }
void RecordForward() { g_Events.push_back("forward"); }
void RecordAction(int32_t code) { g_Events.push_back("action " + std::to_string(code)); }
uint32_t SteppedClock() { return g_Now; }
HWND g_Area = nullptr;
HWND NotificationArea() { return g_Area; }

// The seven kind bits, each taken by an area of its own 40 pixels wide.
constexpr uint32_t kKindBits[] = {kDropFile,       kDropDirectory,          kDropTextLines, kDropCommands,
                                  kDropBareCommand, kDropNormalizedFileList, kDropFileList};
// Area i covers x from 40i to 40i + 39, and AreaOf aims at its middle, 40i + 20.
constexpr int32_t kAreaWidth = 40;

// Gives each kind a place of its own, so the kinds of a drag can be read off from where it gets an
// effect. The strip occupies y 0 to 49 and the common area starts at y 60, so they do not overlap.
class AreaWindow : public ProbeWindow {
public:
    AreaWindow() : ProbeWindow(60, 60, 400, 200, 0) {
        for (int32_t i = 0; i < 7; ++i) AddDropArea(i + 1, kKindBits[i], i * kAreaWidth, 0, i * kAreaWidth + 39, 49);
        // Below: an area taking everything; the whole window takes directories.
        AddDropArea(20, 0x7f, 0, 60, 299, 149);
        // Separate from the rectangles above; the minimised window test depends on this area
        // accepting directories but not files.
        AddControlDropArea(kWholeWindowArea, kDropDirectory, kWholeWindowArea);
    }
};

class DropTargetTest : public WindowTest {
protected:
    // Builds one target for a window and one for the taskbar, both with recording services.
    // Formats are registered before the tests build offers from g_DragFormats.
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        InstallPathNormalizer();
        RegisterDragFormats();
        ResetDropTargetServices();
        g_DropTargetServices = {IconAt,       EntryKinds,     RecordSwitch,
                                RecordForward, RecordAction, RecordDelivery, NotificationArea};
        SetTickSourceForTesting(SteppedClock);
        g_Delivered.clear();
        g_Events.clear();
        g_Icon = -1;
        g_Now = 100000;
        SystemDialogActive = false;
        // Clears the landing flag, so that a true value afterwards comes from the test's own drop.
        g_DropState = {false, -1, -1, 0};
        window = new AreaWindow();
        Settle();
        // Drop points are given in screen coordinates, so the client origin is kept for At to add.
        ClientToScreen(window->GetHandle(), &origin);
        target = NewDropTarget(window);
        // This reference belongs to the fixture and is given back in TearDown.
        target->AddRef();
        // A null window makes the target of the taskbar, which asks the services for icons instead
        // of looking for drop areas.
        taskbar = NewDropTarget(nullptr);
        taskbar->AddRef();
        MakeFiles();
    }
    // The targets go while their window still exists, and the clock is restored so later tests do
    // not run on g_Now.
    void TearDown() override {
        target->Release();
        taskbar->Release();
        SetTickSourceForTesting(nullptr);
        WindowTest::TearDown();
        OleUninitialize();
    }
    // A folder of the build with two files and a subdirectory.
    void MakeFiles() {
        // The folder lies beside the test program. Left-overs of an earlier run do no harm: an
        // existing directory stays, and CREATE_ALWAYS empties an existing file.
        char module[MAX_PATH];
        GetModuleFileNameA(nullptr, module, MAX_PATH);
        folder = module;
        folder = folder.substr(0, folder.rfind('\\')) + "\\DROPTGT";
        CreateDirectoryA(folder.c_str(), nullptr);
        CreateDirectoryA((folder + "\\SUB").c_str(), nullptr);
        for (const char* name : {"\\A.TXT", "\\B.TXT"}) {
            HANDLE file = CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            CloseHandle(file);
        }
    }
    POINTL At(int32_t x, int32_t y) const { return {origin.x + x, origin.y + y}; }
    // The point inside the area of a kind bit.
    POINTL AreaOf(int32_t bitIndex) const { return At(bitIndex * kAreaWidth + 20, 20); }
    // Lies in the area that spans 0 to 299 by 60 to 149 and takes all seven kinds, so the outcome
    // depends on the drag alone.
    POINTL Everything() const { return At(150, 100); }

    // The effect parameter works both ways: it carries the allowed effects in and the chosen one
    // out.
    DWORD Enter(IDropTarget* on, ScriptedData& data, POINTL point, DWORD allowed, DWORD keys = 0) {
        DWORD effect = allowed;
        EXPECT_EQ(on->DragEnter(&data, keys, point, &effect), S_OK);
        return effect;
    }
    DWORD Over(IDropTarget* on, POINTL point, DWORD keys = 0) {
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        EXPECT_EQ(on->DragOver(keys, point, &effect), S_OK);
        return effect;
    }
    // Enters first, as a real drag does, since the target learns the offered kinds there. The
    // effect is then filled anew with the allowed set, because Enter has replaced its own copy.
    DWORD Drop(IDropTarget* on, ScriptedData& data, POINTL point, DWORD allowed, DWORD keys = 0) {
        Enter(on, data, point, allowed, keys);
        DWORD effect = allowed;
        EXPECT_EQ(on->Drop(&data, keys, point, &effect), S_OK);
        return effect;
    }
    // The bits of the areas a drag over them gets an effect in.
    uint32_t AcceptedBits(ScriptedData& data) {
        uint32_t bits = 0;
        // An effect other than none in area i means the target accepted that kind, as the area
        // takes no other.
        for (int32_t i = 0; i < 7; ++i) {
            if (Enter(target, data, AreaOf(i), DROPEFFECT_COPY)) bits |= kKindBits[i];
            // Ends the drag so the next Enter begins with nothing remembered.
            target->DragLeave();
        }
        return bits;
    }
    // The name must bring its own leading backslash.
    std::string Path(const char* name) const { return folder + name; }

    AreaWindow* window = nullptr;
    IDropTarget* target = nullptr;
    IDropTarget* taskbar = nullptr;
    POINT origin = {0, 0};
    std::string folder;
};

// Takes the mode before the path, and a path is required here. The target field starts as
// kNoDropIcon.
DragItem* NewItem(int32_t kind, int32_t mode, const char* path) {
    return new DragItem{NewStringFromCStr(path), 0, 0, kind, kNoDropIcon, mode};
}

// Entering decides on kinds alone. For the private formats the format number suffices, which is
// why 16 bytes of 0x5a still count as a file; a CF_HDROP list is opened and its paths examined, so
// an invalid path or an offset of 4000 offers nothing. Several formats add up, as text with a
// directory shows.
TEST_F(DropTargetTest, OfferedKindsComeFromTheEnumeratedFormats) {
    DragItem* live = NewItem(kDragDirectory, kPathIsDirectory, "C:\\");
    const uint32_t serial = StartLiveDrag(live, true);
    const std::string liveBlock = BlockOf(LiveDragBlock(serial, true));
    const std::string forged(16, '\x5a');
    const struct {
        const char* what;
        std::vector<Offer> offers;
        uint32_t offered;
    } cases[] = {
        {"one file", {HDrop(DropFiles({Path("\\A.TXT")}))}, kDropFile},
        {"one directory", {HDrop(DropFiles({Path("\\SUB")}))}, kDropDirectory},
        {"a drive root", {HDrop(DropFiles({"C:\\"}))}, kDropDirectory},
        {"two files", {HDrop(DropFiles({Path("\\A.TXT"), Path("\\B.TXT")}))},
         kDropNormalizedFileList | kDropFileList},
        {"wide names", {HDrop(WideDropFiles({Path("\\SUB")}))}, kDropDirectory},
        {"an invalid path", {HDrop(DropFiles({"::nothing"}))}, 0},
        {"a list offset beyond the block", {HDrop(DropFiles({Path("\\A.TXT")}, 4000))}, 0},
        {"a list not served", {{CF_HDROP, DropFiles({Path("\\A.TXT")}), Serve::kFails}}, 0},
        {"a list not in global memory", {{CF_HDROP, DropFiles({Path("\\A.TXT")}), Serve::kNoGlobalMemory}}, 0},
        {"text", {{CF_TEXT, Text("x"), Serve::kBlock}}, kDropTextLines},
        {"OEM text", {{CF_OEMTEXT, Text("x"), Serve::kBlock}}, kDropTextLines},
        {"the private file format, even forged", {{UINT16(g_DragFormats.file), forged, Serve::kBlock}}, kDropFile},
        {"the private directory format", {{UINT16(g_DragFormats.directory), liveBlock, Serve::kBlock}},
         kDropDirectory},
        {"one command", {{UINT16(g_DragFormats.oneCommand), forged, Serve::kBlock}},
         kDropCommands | kDropBareCommand},
        {"some commands", {{UINT16(g_DragFormats.someCommands), forged, Serve::kBlock}}, kDropCommands},
        {"a format of nobody's", {{UINT16(RegisterClipboardFormatA("Elsewhere")), "x", Serve::kBlock}}, 0},
        {"text and a directory", {{CF_TEXT, Text("x"), Serve::kBlock}, HDrop(DropFiles({Path("\\SUB")}))},
         kDropTextLines | kDropDirectory},
    };
    for (const auto& c : cases) {
        ScriptedData data(c.offers);
        EXPECT_EQ(AcceptedBits(data), c.offered) << c.what;
        // Checked in the failing rows too: a medium that turns out to be unusable must still be
        // handed back.
        EXPECT_EQ(data.release.released, data.release.handedOut) << c.what;
    }
    // The live drag refers to the item, so it is ended before the item is freed.
    EndLiveDrag(serial);
    FreeDragItem(live);
}

// Shows the order of preference. Text moves, or copies if Ctrl is down or moving is not allowed,
// and does not link. A file copies if it may, then links, and moves when nothing else is allowed.
TEST_F(DropTargetTest, EffectsFollowTheKindAllowedEffectsAndCtrl) {
    const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    const struct {
        const char* what;
        Offer offer;
        DWORD allowed, keys, effect;
    } cases[] = {
        {"text moves", {CF_TEXT, Text("x"), Serve::kBlock}, all, 0, DROPEFFECT_MOVE},
        {"text with Ctrl copies", {CF_TEXT, Text("x"), Serve::kBlock}, all, MK_CONTROL, DROPEFFECT_COPY},
        {"text copies when it may not move", {CF_TEXT, Text("x"), Serve::kBlock}, DROPEFFECT_COPY | DROPEFFECT_LINK, 0,
         DROPEFFECT_COPY},
        {"text nowhere to go", {CF_TEXT, Text("x"), Serve::kBlock}, DROPEFFECT_LINK, 0, DROPEFFECT_NONE},
        {"a file copies", HDrop(DropFiles({Path("\\A.TXT")})), all, 0, DROPEFFECT_COPY},
        {"a file links when it may not be copied", HDrop(DropFiles({Path("\\A.TXT")})),
         DROPEFFECT_MOVE | DROPEFFECT_LINK, 0, DROPEFFECT_LINK},
        {"a file moves as the last choice", HDrop(DropFiles({Path("\\A.TXT")})), DROPEFFECT_MOVE, MK_CONTROL,
         DROPEFFECT_MOVE},
    };
    for (const auto& c : cases) {
        ScriptedData data({c.offer});
        EXPECT_EQ(Enter(target, data, Everything(), c.allowed, c.keys), c.effect) << c.what;
    }
}

// Command items carry the id of their source window in the mode, and the target compares it with
// its own window. Here the match yields move even though the source allowed only copy, while
// commands from another id copy.
TEST_F(DropTargetTest, CommandsFromTheSameWindowAlwaysMove) {
    DragItem* own = new DragItem{nullptr, 0, 0, kDragCommands, kNoDropIcon, window->GetId()};
    // Adding 1000 merely makes the id differ from this window's.
    DragItem* other = new DragItem{nullptr, 0, 0, kDragCommands, kNoDropIcon, window->GetId() + 1000};
    const uint32_t ownSerial = StartLiveDrag(own, true), otherSerial = StartLiveDrag(other, true);
    ScriptedData fromHere({{UINT16(g_DragFormats.someCommands), BlockOf(LiveDragBlock(ownSerial, true)), Serve::kBlock}});
    ScriptedData fromThere(
        {{UINT16(g_DragFormats.someCommands), BlockOf(LiveDragBlock(otherSerial, true)), Serve::kBlock}});
    EXPECT_EQ(Enter(target, fromHere, Everything(), DROPEFFECT_COPY), DROPEFFECT_MOVE);
    EXPECT_EQ(Enter(target, fromThere, Everything(), DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_COPY);
    EXPECT_EQ(Drop(target, fromHere, Everything(), DROPEFFECT_COPY), DROPEFFECT_MOVE);
    EXPECT_TRUE(g_DropState.droppedOnProgram);
    // For a drag of this process the drop point is written into the live item itself, which the
    // originator still holds.
    EXPECT_EQ(own->x, Everything().x);
    EXPECT_TRUE(g_Delivered.empty()) << "the originator delivers its own drag";
    EndLiveDrag(ownSerial);
    EndLiveDrag(otherSerial);
    delete own;
    delete other;
}

WindowBase* g_MainMenu = nullptr;
int g_AutoHideSteps = 0;
WindowBase* MainMenu() { return g_MainMenu; }
void CountAutoHideStep() { ++g_AutoHideSteps; }

// The target asks the main menu upcall which window it is and steps the auto-hide just when the
// drag enters that one. The same drag is entered twice, first with no main menu and then with this
// window as the menu.
TEST_F(DropTargetTest, ADragEnteringTheMainMenuWindowStepsItsAutoHide) {
    g_UiUpcalls.mainMenuWindow = MainMenu;
    g_UiUpcalls.mainMenuStepAutoHide = CountAutoHideStep;
    g_AutoHideSteps = 0;
    ScriptedData data({{CF_TEXT, Text("x"), Serve::kBlock}});
    g_MainMenu = nullptr;
    Enter(target, data, Everything(), DROPEFFECT_COPY);
    EXPECT_EQ(g_AutoHideSteps, 0) << "another window";
    g_MainMenu = window;
    Enter(target, data, Everything(), DROPEFFECT_COPY);
    EXPECT_EQ(g_AutoHideSteps, 1);
    // The window is destroyed in TearDown, so the global must not keep pointing at it.
    g_MainMenu = nullptr;
}

// A blocked window answers with no effect, on entering as well as on dropping. The directory is
// used there because the same directory is accepted later, which shows that the refusal came from
// the state of the window and not from the data.
TEST_F(DropTargetTest, BlockedMinimisedAndHiddenWindows) {
    ScriptedData file({HDrop(DropFiles({Path("\\A.TXT")}))});
    ScriptedData directory({HDrop(DropFiles({Path("\\SUB")}))});
    SystemDialogActive = true;
    EXPECT_EQ(Enter(target, directory, Everything(), DROPEFFECT_COPY), DROPEFFECT_NONE) << "modal system dialog";
    EXPECT_EQ(Drop(target, directory, Everything(), DROPEFFECT_COPY), DROPEFFECT_NONE);
    SystemDialogActive = false;
    // A disabled window still exists and has its areas, yet must refuse like one behind a system
    // dialog.
    EnableWindow(window->GetHandle(), FALSE);
    EXPECT_EQ(Enter(target, directory, Everything(), DROPEFFECT_COPY), DROPEFFECT_NONE) << "disabled";
    EnableWindow(window->GetHandle(), TRUE);
    ShowWindow(window->GetHandle(), SW_MINIMIZE);
    Settle();
    // Minimised, any point is the whole window, which takes directories only.
    EXPECT_EQ(Enter(target, file, Everything(), DROPEFFECT_COPY), DROPEFFECT_NONE) << "minimised, a file";
    EXPECT_EQ(Enter(target, directory, Everything(), DROPEFFECT_COPY), DROPEFFECT_COPY) << "minimised";
    EXPECT_TRUE(g_Delivered.empty());
    // Covers the refusals as well: whatever was fetched on the way has been returned.
    EXPECT_EQ(directory.release.released, directory.release.handedOut);
}

// The target goes through the source's formats in their order and delivers the first one it can
// really use. A forged or short private block, a list beyond its block or a name without its end
// is passed over in favour of the next format. Entering trusted the format number, so here the
// contents decide.
TEST_F(DropTargetTest, DropsDeliverTheFirstFormatThatApplies) {
    DragItem* remote = NewItem(kDragFile, kPathIsFile, "D:\\REMOTE.TXT");
    // Registered with false, as a drag run in the taskbar's process, so the target has to deliver
    // the data itself.
    const uint32_t remoteSerial = StartLiveDrag(remote, false);
    // Sixteen bytes have the right length for a private block, yet they match no live drag.
    const std::string forged(16, '\x33');
    const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    const struct {
        const char* what;
        std::vector<Offer> offers;
        POINTL point;
        DWORD keys;
        std::vector<std::string> delivered;  // "kind mode target data"
        DWORD effect;
    } cases[] = {
        {"one file", {HDrop(DropFiles({Path("\\A.TXT")}))}, Everything(), 0,
         {"0 -3 -1 " + Path("\\A.TXT")}, DROPEFFECT_COPY},
        {"a directory", {HDrop(DropFiles({Path("\\SUB")}))}, Everything(), 0, {"1 -1 -1 " + Path("\\SUB")},
         DROPEFFECT_COPY},
        {"a drive root", {HDrop(DropFiles({"C:\\"}))}, Everything(), 0, {"1 -2 -1 C:"}, DROPEFFECT_COPY},
        {"two files", {HDrop(DropFiles({Path("\\A.TXT"), Path("\\B.TXT")}))}, Everything(), 0,
         {"5 -4 -1 " + Path("\\A.TXT") + "|" + Path("\\B.TXT")}, DROPEFFECT_COPY},
        {"a file onto an area for directories", {HDrop(DropFiles({Path("\\A.TXT")}))}, At(60, 20), 0, {},
         DROPEFFECT_NONE},
        {"text split into lines", {{CF_TEXT, Text("one\r\ntwo\tx"), Serve::kBlock}}, Everything(), 0,
         {"2 -1 -1 one|two     x"}, DROPEFFECT_MOVE},
        {"text with Ctrl", {{CF_TEXT, Text("one"), Serve::kBlock}}, Everything(), MK_CONTROL, {"2 -1 -1 one"},
         DROPEFFECT_COPY},
        {"OEM text converted", {{CF_OEMTEXT, Text("\x8e"), Serve::kBlock}}, Everything(), 0,
         {"2 -1 -1 \xc4"}, DROPEFFECT_MOVE},
        {"text without its end, read within the block", {{CF_TEXT, "abc", Serve::kBlock}}, Everything(), 0,
         {"2 -1 -1 abc"}, DROPEFFECT_MOVE},
        {"a forged private block falls through to the file list",
         {{UINT16(g_DragFormats.file), forged, Serve::kBlock}, HDrop(DropFiles({Path("\\A.TXT")}))}, Everything(), 0,
         {"0 -3 -1 " + Path("\\A.TXT")}, DROPEFFECT_COPY},
        {"a short private block falls through", {{UINT16(g_DragFormats.file), "x", Serve::kBlock},
         {CF_TEXT, Text("t"), Serve::kBlock}}, Everything(), 0, {"2 -1 -1 t"}, DROPEFFECT_MOVE},
        {"a drop-file list beyond its block does not apply",
         {HDrop(DropFiles({Path("\\A.TXT")}, 4000)), {CF_TEXT, Text("t"), Serve::kBlock}}, Everything(), 0,
         {"2 -1 -1 t"}, DROPEFFECT_MOVE},
        {"a name without its end does not apply",
         {HDrop(std::string(DropFiles({}).substr(0, 20)) + "C:\\ABC"), {CF_TEXT, Text("t"), Serve::kBlock}},
         Everything(), 0, {"2 -1 -1 t"}, DROPEFFECT_MOVE},
        {"the formats in the source's order",
         {{CF_TEXT, Text("t"), Serve::kBlock}, HDrop(DropFiles({Path("\\A.TXT")}))}, Everything(), 0,
         {"2 -1 -1 t"}, DROPEFFECT_MOVE},
        {"a list not in global memory", {{CF_HDROP, DropFiles({Path("\\A.TXT")}), Serve::kNoGlobalMemory},
         {CF_TEXT, Text("t"), Serve::kBlock}}, Everything(), 0, {"2 -1 -1 t"}, DROPEFFECT_MOVE},
        {"a drag run in the taskbar's process hands its data over",
         {{UINT16(g_DragFormats.file), BlockOf(LiveDragBlock(remoteSerial, false)), Serve::kBlock}}, Everything(), 0,
         {"0 -3 -1 D:\\REMOTE.TXT"}, DROPEFFECT_COPY},
    };
    for (const auto& c : cases) {
        g_Delivered.clear();
        ScriptedData data(c.offers);
        EXPECT_EQ(Drop(target, data, c.point, all, c.keys), c.effect) << c.what;
        std::vector<std::string> delivered;
        for (const Delivered& d : g_Delivered) {
            delivered.push_back(std::to_string(d.kind) + " " + std::to_string(d.mode) + " " +
                                std::to_string(d.target) + " " + d.data);
            // The item gets the screen point unchanged, not a position relative to the window.
            EXPECT_EQ(d.x, c.point.x) << c.what;
            EXPECT_EQ(d.y, c.point.y) << c.what;
        }
        EXPECT_EQ(delivered, c.delivered) << c.what;
        // Holds for rows that skip a format too, so a medium that was passed over is returned as
        // well.
        EXPECT_EQ(data.release.released, data.release.handedOut) << c.what;
    }
    EXPECT_EQ(remote->data, nullptr) << "the data moved out of the taskbar drag's item";
    EndLiveDrag(remoteSerial);
    FreeDragItem(remote);
}

// Icons decide by kind: a drive icon takes directories without asking anyone, while an entry is
// asked for its kinds. Icon 60 leads to node 3, that is 60 - 57.
TEST_F(DropTargetTest, TaskbarIconsTakeDropsByKind) {
    // The entry takes a single file, so the directory row must be refused after the entry was
    // asked.
    g_EntryKinds = kDropFile;
    const struct {
        const char* what;
        int32_t icon;
        const char* path;
        DWORD effect;
        std::vector<std::string> events;
    } cases[] = {
        {"a drive icon takes a directory", 6, "\\SUB", DROPEFFECT_COPY, {}},
        {"the other drives' icon", 57, "\\SUB", DROPEFFECT_COPY, {}},
        {"an entry takes what its Command takes", 60, "\\A.TXT", DROPEFFECT_COPY, {"entry 3"}},
        {"an entry refuses another kind", 60, "\\SUB", DROPEFFECT_NONE, {"entry 3"}},
        {"beside the icons", -1, "\\SUB", DROPEFFECT_NONE, {}},
    };
    for (const auto& c : cases) {
        g_Events.clear();
        g_Icon = c.icon;
        ScriptedData data({HDrop(DropFiles({Path(c.path)}))});
        EXPECT_EQ(Enter(taskbar, data, {5, 5}, DROPEFFECT_COPY | DROPEFFECT_MOVE), c.effect) << c.what;
        EXPECT_EQ(g_Events, c.events) << c.what;
    }
    g_Delivered.clear();
    g_Icon = 6;
    // Two paths arrive as one item of the list kind, not as two deliveries.
    ScriptedData two({HDrop(DropFiles({Path("\\A.TXT"), Path("\\B.TXT")}))});
    EXPECT_EQ(Drop(taskbar, two, {5, 5}, DROPEFFECT_COPY), DROPEFFECT_COPY);
    ASSERT_EQ(g_Delivered.size(), 1u);
    EXPECT_EQ(g_Delivered[0].kind, kDragFileList);
    EXPECT_EQ(g_Delivered[0].target, 6) << "the icon is the target";
}

// Hovering and dropping on these icons do different things. Holding still long enough switches the
// desktop or brings the program forward; dropping triggers an action, reports no effect and
// delivers nothing.
TEST_F(DropTargetTest, HoveringOverADesktopOrTheMainIconAndDroppingThere) {
    ScriptedData data({HDrop(DropFiles({Path("\\A.TXT")}))});
    // The step of the clock between two DragOver calls, so that one call counts as one hover tick.
    const uint32_t kTick = 64;
    for (int32_t icon : {53, 56}) {
        g_Events.clear();
        g_Icon = icon;
        EXPECT_EQ(Enter(taskbar, data, {5, 5}, DROPEFFECT_COPY | DROPEFFECT_MOVE),
                  DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_SCROLL);
        // The limit itself must not trigger. With 16 ticks, 16 steps of 64 move the clock by 1024
        // without an event, and the next step causes exactly one.
        for (uint32_t tick = 1; tick <= kHoverTicks; ++tick) {
            g_Now += kTick;
            Over(taskbar, {5, 6});
        }
        EXPECT_TRUE(g_Events.empty()) << icon << ": not yet after 16 ticks";
        g_Now += kTick;
        Over(taskbar, {5, 6});
        // Icon 56 brings the program forward, and icon 53 stands for desktop 1.
        const std::vector<std::string> hovered = {icon == 56 ? "forward" : "switch 1"};
        EXPECT_EQ(g_Events, hovered) << icon;
        // Moving to another icon starts the count again.
        g_Icon = icon == 56 ? 52 : 56;
        // The clock is not moved here; an unchanged event list shows that the finished count of
        // the previous icon is not applied to the new one.
        Over(taskbar, {5, 7});
        EXPECT_EQ(g_Events, hovered) << icon;
    }
    for (const auto& [icon, code] : {std::pair<int32_t, int32_t>{54, 86}, {56, 83}}) {
        g_Events.clear();
        g_Delivered.clear();
        g_Icon = icon;
        // Drop enters the icon first, so the single event also shows that entering alone triggers
        // nothing.
        EXPECT_EQ(Drop(taskbar, data, {5, 5}, DROPEFFECT_COPY), DROPEFFECT_NONE);
        EXPECT_EQ(g_Events, std::vector<std::string>{"action " + std::to_string(code)});
        EXPECT_TRUE(g_Delivered.empty());
    }
}

// What the window held when its target was revoked, and after.
void (*g_InstalledRevoke)(WindowBase*) = nullptr;
// The order matters here: the target must be revoked while the window handle is still valid.
struct Revoked {
    bool windowAlive, registeredBefore, registeredAfter;
};
std::vector<Revoked> g_Revoked;
// OLE keeps the registered target in this window property, so its presence tells whether the
// window is registered without registering again.
bool Registered(HWND handle) { return GetPropA(handle, "OleDropTargetInterface") != nullptr; }
// Wraps the installed revoke function. The handle is read beforehand and the registration is
// checked on both sides of the call, so the change can be put down to that call.
void SpyRevoke(WindowBase* window) {
    const HWND handle = window->GetHandle();
    const bool before = Registered(handle);
    g_InstalledRevoke(window);
    g_Revoked.push_back({IsWindow(handle) != FALSE, before, Registered(handle)});
}

TEST_F(DropTargetTest, ProgramWindowsAreRegisteredWhileTheyExist) {
    InstallDropTargets();
    // Saved after InstallDropTargets has set it and before the spy replaces it; in another order
    // the spy would call the wrong function or itself.
    g_InstalledRevoke = g_UiUpcalls.revokeDropTarget;
    g_UiUpcalls.revokeDropTarget = SpyRevoke;
    g_Revoked.clear();
    // The second round shows that a window made after one was deleted is registered and revoked
    // like the first.
    for (int round = 0; round < 2; ++round) {
        auto* made = new ProbeWindow(500, 60, 200, 100, 0);
        Settle();
        EXPECT_TRUE(Registered(made->GetHandle())) << "registered when made, round " << round;
        made->Delete(1);
        Settle();
        // One more record per round means that deleting a window revokes its target exactly once.
        ASSERT_EQ(g_Revoked.size(), size_t(round + 1));
        EXPECT_TRUE(g_Revoked.back().windowAlive) << "revoked before the window goes";
        EXPECT_TRUE(g_Revoked.back().registeredBefore);
        EXPECT_FALSE(g_Revoked.back().registeredAfter);
    }
}

// When a window adopts another system handle, the registration has to follow: the new handle gains
// it and the old one loses it. Adopting the own handle again must undo this.
TEST_F(DropTargetTest, TheTargetMovesWithTheWindowToTheSystemWindowItAdopts) {
    InstallDropTargets();
    auto* made = new ProbeWindow(500, 60, 200, 100, 0);
    Settle();
    const HWND own = made->GetHandle();
    HDC ownDc = made->GetDc();
    HWND form = CreateWindowExA(0, "STATIC", "form", WS_POPUP, 500, 200, 200, 100, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    made->AdoptSystemWindow(form, ownDc);
    EXPECT_TRUE(Registered(form));
    EXPECT_FALSE(Registered(own));
    made->AdoptSystemWindow(own, ownDc);
    EXPECT_TRUE(Registered(own));
    EXPECT_FALSE(Registered(form));
    // Destroyed after the window has gone back to its own handle, so nothing is registered on it
    // any more.
    DestroyWindow(form);
}

// The hook library's registration in the taskbar's process, played here.
std::vector<std::string> g_HookRequests;
// Notes whether the stream memory holds anything, without unmarshalling it. Returning 1 tells the
// caller that the library accepted the target.
int32_t WINAPI HookRegister(HGLOBAL stream) {
    g_HookRequests.push_back(stream && GlobalSize(stream) > 0 ? "register marshalled" : "register nothing");
    return 1;
}
void WINAPI HookRevoke() { g_HookRequests.push_back("revoke"); }

// Goes through both ways of registering. Direct registration is tried on a living window; then,
// with the area destroyed, it fails and the hook library has to take over. Revoking must undo
// whichever way was used.
TEST_F(DropTargetTest, TheTaskbarTargetIsRegisteredOnTheNotificationArea) {
    InstallDropTargets();
    // Set after InstallDropTargets so that the area is certain to be the test's own window.
    g_DropTargetServices.notificationArea = NotificationArea;
    g_Area = CreateWindowExA(0, "STATIC", "tray", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    g_UiUpcalls.registerTaskbarDropTarget();
    EXPECT_EQ(TaskbarTargetRegisteredHow(), TaskbarTargetRegistration::kDirect);
    EXPECT_NE(GetPropA(g_Area, "OleDropTargetInterface"), nullptr);
    g_UiUpcalls.revokeTaskbarDropTarget();
    EXPECT_EQ(TaskbarTargetRegisteredHow(), TaskbarTargetRegistration::kNone);
    EXPECT_EQ(GetPropA(g_Area, "OleDropTargetInterface"), nullptr);
    // g_Area keeps the dead handle on purpose: the second half needs a window on which direct
    // registration fails.
    DestroyWindow(g_Area);

    // A window the system refuses (as it refuses another process's taskbar):
    // the marshalled target goes to the hook library, and back at revoking.
    g_HookRequests.clear();
    g_ShellHookLibrary.registerTaskbarDropTarget = HookRegister;
    g_ShellHookLibrary.revokeTaskbarDropTarget = HookRevoke;
    g_UiUpcalls.registerTaskbarDropTarget();
    EXPECT_EQ(TaskbarTargetRegisteredHow(), TaskbarTargetRegistration::kThroughHookLibrary);
    g_UiUpcalls.revokeTaskbarDropTarget();
    EXPECT_EQ(TaskbarTargetRegisteredHow(), TaskbarTargetRegistration::kNone);
    // The exact list shows that a non-empty stream came first and the revoke second, with no
    // repeated requests.
    EXPECT_EQ(g_HookRequests, (std::vector<std::string>{"register marshalled", "revoke"}));
    // Removes the played library functions, so that no later test registers through them.
    ResetShellHookLibrary();
    g_Area = nullptr;
}

}  // namespace
