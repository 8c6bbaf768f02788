// The drag start with recorders in its entries: the formats each item kind
// is dragged with, the effects it allows, how a local drag ends (delivered
// or freed) and the hand-over of a taskbar drag to the shell-hook library
// as a stream the library can unmarshal.
#include "app/dragdrop/start/drag_start.h"

#include <ole2.h>
#include <shellapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/dragdrop/formats/data_object.h"
#include "app/dragdrop/formats/drag_formats.h"
#include "app/dragdrop/formats/drop_state.h"
#include "app/dragdrop/start/drag_cursors.h"
#include "app/dragdrop/start/start_install.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/rc_string.h"
#include "tests/app/dragdrop/start/fake_data_object.h"
#include "tests/ui/ui_test_support.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/startup/shell_hook_library.h"

namespace {

// NewItem fills the target with kNoDropIcon, so finding 53 in item->target afterwards shows that
// the drag copied it from g_DropState.
constexpr int32_t kDesktopIcon = 53;
// Passed as the mode of a command item and expected back unchanged in the hook's mode argument.
constexpr int32_t kSourceWindow = 7;

// What the drag handed to the data object maker (which takes the path list
// and a reference on the shell's object when it makes one).
struct MadeObject {
    // Tells a maker that was not called from one called with three zero formats; it is set even
    // when the maker then refuses.
    bool made = false;
    // Slots the drag leaves unused arrive as 0, which is also what FormatNamed returns for an
    // empty name.
    UINT formats[3] = {0, 0, 0};
    // Copied while the maker runs, so it shows whether the drag had already rewritten the item's
    // kind by then.
    int32_t itemKind = -1;
    // Held as copies, because the maker deletes the list it was given before returning.
    std::vector<std::string> paths;
    // Compare it with null and nothing more: the maker gives its reference back, so the pointer
    // must not be followed after the drag.
    IDataObject* shellObject = nullptr;
    bool local = false;
    bool detached = false;
};

MadeObject g_Made;
// The FakeDataObject constructor sets this to false and the last Release sets it to true, so SetUp
// has no need to reset it.
bool g_ObjectDestroyed = false;
FakeDataObject* g_Object = nullptr;
// Makes the maker return null after it has recorded its arguments.
bool g_RefuseObject = false;

// Decides whether the shell's maker yields an object or null; null makes the drag offer its own
// file formats.
bool g_ShellAvailable = false;
int g_ShellAsked = 0;
bool g_ShellDestroyed = false;

// Copies the strings out so the result outlives the list. A null list gives an empty vector.
std::vector<std::string> PathsOf(const CountedList* list) {
    std::vector<std::string> paths;
    for (int32_t i = 0; list && i < list->Count(); ++i)
        paths.push_back(static_cast<const RcString*>(list->GetAt(i))->CStr());
    return paths;
}

// Stands in for the maker of the program's data object and keeps its ownership rule: on success it
// consumes the path list and the shell's reference, on refusal it consumes nothing. The fake goes
// back disguised as a DataObject, which works as long as the interface and detach entries are
// replaced along with this one.
DataObject* RecordNewObject(UINT format1, UINT format2, UINT format3, DragItem* item, CountedList* pathList,
                            IDataObject* shellObject, bool local) {
    g_Made.made = true;
    g_Made.formats[0] = format1;
    g_Made.formats[1] = format2;
    g_Made.formats[2] = format3;
    g_Made.itemKind = item->kind;
    g_Made.paths = PathsOf(pathList);
    g_Made.shellObject = shellObject;
    g_Made.local = local;
    // A refused object takes nothing: the list stays the caller's.
    if (g_RefuseObject) return nullptr;
    DeleteLineListIfAny(pathList);
    if (shellObject) shellObject->Release();  // the test looks at it only while the maker runs
    // The fake starts with no references, so the first AddRef has to come from the drag; the
    // matching last Release destroys the object and sets the flag.
    g_Object = new FakeDataObject(&g_ObjectDestroyed);
    return reinterpret_cast<DataObject*>(g_Object);
}
// Undoes the cast made in RecordNewObject before converting to the interface. The pointer must
// come from there, since nothing here can recognise a real DataObject.
IDataObject* FakeInterface(DataObject* object) { return reinterpret_cast<FakeDataObject*>(object); }
void RecordDetach(DataObject*) { g_Made.detached = true; }

IDataObject* RecordShellObject(const CountedList*) {
    ++g_ShellAsked;
    return g_ShellAvailable ? new FakeDataObject(&g_ShellDestroyed) : nullptr;
}

// The drag itself: what it was offered, and what the drop did.
struct DragDropScript {
    // Cancelled by default, so a test that scripts no outcome sees a drag that delivers nothing.
    HRESULT result = DRAGDROP_S_CANCEL;
    DWORD effect = DROPEFFECT_NONE;
    bool landOnProgram = false;
    int32_t icon = kNoDropIcon;
    DWORD allowed = 0;
    int calls = 0;
    // Starts as S_OK, which differs from the expected DRAGDROP_S_DROP, so a drop source that was
    // not asked fails the test.
    HRESULT sourceOnRelease = S_OK;
};
DragDropScript g_Drag;

// Replaces the system's modal drag loop: it returns the scripted outcome at once, without any
// mouse input. What it was offered goes into g_Drag, and a landing on the program is reported
// through g_DropState, the channel the drag reads afterwards.
HRESULT WINAPI ScriptedDoDragDrop(IDataObject*, IDropSource* source, DWORD allowed, DWORD* effect) {
    ++g_Drag.calls;
    g_Drag.allowed = allowed;
    // A key state of 0 means that no mouse button is down any more, so the same call serves left
    // and right drags.
    g_Drag.sourceOnRelease = source->QueryContinueDrag(FALSE, 0);
    // Written during the call, as a drop target of the program would do it. A flag set before the
    // drag began must not count, which the stale flag case checks.
    if (g_Drag.landOnProgram) {
        g_DropState.droppedOnProgram = true;
        g_DropState.droppedIcon = g_Drag.icon;
    }
    *effect = g_Drag.effect;
    return g_Drag.result;
}

// Holds the item pointers themselves, so a test can compare identity and still read the item after
// StartDrag returns; TearDown frees them.
std::vector<DragItem*> g_Delivered;
void RecordDelivery(DragItem* item) { g_Delivered.push_back(item); }

std::vector<void*> g_FreedLines;
// Notes the pointer and frees nothing, which lets tests use the address of a local int as the
// lines.
void RecordFreedLines(void* lines) { g_FreedLines.push_back(lines); }

// The initialiser follows the field order data, x, y, kind, target, mode. Without a path the data
// stays null, which suits kinds that carry no string here.
DragItem* NewItem(int32_t kind, const char* path, int32_t mode) {
    auto* item = new DragItem{nullptr, 0, 0, kind, kNoDropIcon, mode};
    if (path) item->data = NewStringFromCStr(path);
    return item;
}

class DragStartTest : public WindowTest {
protected:
    // Puts recorders behind the drag's entries and clears what earlier tests left in the globals.
    // Tests that want another entry replace it after this has run.
    void SetUp() override {
        WindowTest::SetUp();
        // The taskbar tests marshal an interface through a stream, which needs COM on this thread;
        // without it the remaining setup would be pointless, hence the fatal assertion.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        // Registering a name twice yields the same number, so FormatNamed can look these formats
        // up again by name.
        g_DragFormats = {RegisterClipboardFormatA("VEL_File"),   RegisterClipboardFormatA("VEL_Dir"),
                         RegisterClipboardFormatA("VEL_Text"),   RegisterClipboardFormatA("VEL_OneCmd"),
                         RegisterClipboardFormatA("VEL_SomeCmds"), RegisterClipboardFormatA("FileName")};
        g_Made = MadeObject{};
        g_RefuseObject = false;
        g_ShellAvailable = false;
        g_ShellAsked = 0;
        g_Drag = DragDropScript{};
        g_Delivered.clear();
        g_FreedLines.clear();
        // Restores the entries first, so a replacement made by an earlier test does not survive in
        // one that is not overwritten below.
        ResetDragStartEntries();
        g_DragStartEntries.newDataObject = RecordNewObject;
        g_DragStartEntries.dataObjectInterface = FakeInterface;
        g_DragStartEntries.detachItem = RecordDetach;
        g_DragStartEntries.makeShellDataObject = RecordShellObject;
        g_DragStartEntries.doDragDrop = ScriptedDoDragDrop;
        g_DragStartEntries.deliverDrop = RecordDelivery;
        InstallDragStart();
        // Assigned after InstallDragStart so that the recorder is the function left in place.
        g_UiUpcalls.freeDroppedLines = RecordFreedLines;
        ResetShellHookLibrary();
    }
    void TearDown() override {
        // Delivery passes ownership to the receiver, and RecordDelivery merely stored the
        // pointers, so the items are freed here.
        for (DragItem* item : g_Delivered) FreeDragItem(item);
        ResetDragStartEntries();
        ResetShellHookLibrary();
        OleUninitialize();
        WindowTest::TearDown();
    }
};

// One row of input to DoDragOperation together with what the maker must have been given.
struct FormatCase {
    const char* name;
    int32_t kind;
    const char* path;
    bool noShellObject;
    bool shellAvailable;
    // Format names in order ("" ends); CF_HDROP and CF_TEXT by their names.
    const char* formats[3];
    bool shellObjectGiven;
    // Differs from kind in one row: a single command is dragged as kDragCommands, although its
    // format still says one command.
    int32_t kindDragged;
};

// The two standard formats have fixed numbers; registering the texts CF_HDROP or CF_TEXT would
// create unrelated formats instead.
UINT FormatNamed(const char* name) {
    const std::string text = name;
    if (text == "CF_HDROP") return CF_HDROP;
    if (text == "CF_TEXT") return CF_TEXT;
    if (text.empty()) return 0;
    return RegisterClipboardFormatA(name);
}

// The file rows show the rule. C:\DIR\README.TXT without a shell object gets the private format,
// CF_HDROP and FileName; with a shell object the private one is enough.
// C:\DIR\PACK.ZIP:\README.TXT lies inside an archive, so it gets the private format alone and no
// shell object, even though one was available. A directory on a drive gets CF_HDROP but not
// FileName.
const FormatCase kFormatCases[] = {
    {"file on a drive without the shell's object", kDragFile, "C:\\DIR\\README.TXT", true, true,
     {"VEL_File", "CF_HDROP", "FileName"}, false, kDragFile},
    {"file on a drive with the shell's object", kDragFile, "C:\\DIR\\README.TXT", false, true, {"VEL_File", "", ""},
     true, kDragFile},
    {"file on a drive the shell does not know", kDragFile, "C:\\DIR\\README.TXT", false, false,
     {"VEL_File", "CF_HDROP", "FileName"}, false, kDragFile},
    {"directory on a drive without the shell's object", kDragDirectory, "C:\\DIR", true, true,
     {"VEL_Dir", "CF_HDROP", ""}, false, kDragDirectory},
    {"file inside an archive", kDragFile, "C:\\DIR\\PACK.ZIP:\\README.TXT", false, true, {"VEL_File", "", ""},
     false, kDragFile},
    {"directory inside an archive", kDragDirectory, "C:\\PACK.ZIP:\\SUB", true, true, {"VEL_Dir", "", ""}, false,
     kDragDirectory},
    {"text lines", kDragTextLines, nullptr, false, true, {"VEL_Text", "CF_TEXT", ""}, false, kDragTextLines},
    {"one command", kDragOneCommand, nullptr, false, true, {"VEL_OneCmd", "", ""}, false, kDragCommands},
    {"commands", kDragCommands, nullptr, false, true, {"VEL_SomeCmds", "", ""}, false, kDragCommands},
    {"several files", kDragFileList, nullptr, false, true, {"VEL_SomeCmds", "", ""}, false, kDragFileList},
};

TEST_F(DragStartTest, EachItemKindIsDraggedWithItsFormatsInOrder) {
    for (const FormatCase& row : kFormatCases) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, as otherwise paths or flags of the previous row could satisfy the
        // checks.
        g_Made = MadeObject{};
        g_ShellAvailable = row.shellAvailable;
        g_ShellAsked = 0;
        DragItem* item = NewItem(row.kind, row.path, kPathIsFile);
        // The scripted drag is cancelled, and a cancelled local drag returns false. Formats and
        // ownership are settled before that, so they can still be checked.
        EXPECT_FALSE(DoDragOperation(item, nullptr, row.noShellObject, nullptr, true, false));
        ASSERT_TRUE(g_Made.made);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(g_Made.formats[i], FormatNamed(row.formats[i])) << "format " << i;
        EXPECT_EQ(g_Made.shellObject != nullptr, row.shellObjectGiven);
        EXPECT_EQ(g_Made.itemKind, row.kindDragged);
        // The drag rewrites the kind in the item itself, not just in what it tells the maker.
        EXPECT_EQ(item->kind, row.kindDragged);
        EXPECT_TRUE(g_Made.local);
        EXPECT_TRUE(g_Made.detached) << "a local drag's item stays with its originator";
        EXPECT_TRUE(g_ObjectDestroyed);
        if (row.path) {
            EXPECT_EQ(g_Made.paths, std::vector<std::string>{row.path}) << "the item's own path";
        }
        FreeDragItem(item);
    }
}

// The item lies in an archive and would by itself get just the private format. The list starts
// with C:\DIR\A.TXT, so CF_HDROP appearing in the second slot proves that the list was consulted.
// The test does not free the list, because the maker has taken it.
TEST_F(DragStartTest, AGivenPathListGoesToTheObjectAndDecidesTheFormats) {
    CountedList* paths = NewCountedList();
    paths->InsertAt(NewStringFromCStr("C:\\DIR\\A.TXT"), 0);
    paths->InsertAt(NewStringFromCStr("C:\\DIR\\B.TXT"), 1);
    DragItem* item = NewItem(kDragFile, "C:\\PACK.ZIP:\\A.TXT", kPathIsFile);
    DoDragOperation(item, paths, true, nullptr, true, false);
    EXPECT_EQ(g_Made.paths, (std::vector<std::string>{"C:\\DIR\\A.TXT", "C:\\DIR\\B.TXT"}));
    EXPECT_EQ(g_Made.formats[1], UINT(CF_HDROP)) << "the first listed path lies on a drive";
    FreeDragItem(item);
}

// The value behind the result pointer is input as well: 0 withholds move, while 1, 2 or a null
// pointer leave it on offer. In numbers, the allowed effects are 1+2+4 = 7, or 1+4 = 5 without
// move.
TEST_F(DragStartTest, TheEffectResultDecidesWhetherMoveIsOffered) {
    struct EffectCase {
        const char* name;
        bool withResult;
        int32_t resultBefore;
        DWORD chosen;
        DWORD allowed;
        // In these rows the value comes out as it went in; the row without a pointer checks that
        // the local variable stays 0.
        int32_t resultAfter;
    };
    const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    const EffectCase cases[] = {
        {"no result asked", false, 0, DROPEFFECT_MOVE, all, 0},
        {"result pointing at 1, moved", true, 1, DROPEFFECT_MOVE, all, 1},
        {"result pointing at 2, copied", true, 2, DROPEFFECT_COPY, all, 2},
        {"result pointing at 0: copy and link only", true, 0, DROPEFFECT_COPY, DROPEFFECT_COPY | DROPEFFECT_LINK, 0},
    };
    for (const EffectCase& row : cases) {
        SCOPED_TRACE(row.name);
        g_Drag = DragDropScript{};
        g_Drag.result = DRAGDROP_S_DROP;
        g_Drag.effect = row.chosen;
        int32_t result = row.resultBefore;
        DragItem* item = NewItem(kDragFile, "C:\\A.TXT", kPathIsFile);
        DoDragOperation(item, nullptr, true, row.withResult ? &result : nullptr, true, false);
        EXPECT_EQ(g_Drag.allowed, row.allowed);
        EXPECT_EQ(result, row.resultAfter);
        FreeDragItem(item);
    }
}

// Follows a successful drop through StartDrag: the scripted drag marks g_DropState, the icon goes
// into the item's target, and the same item, not a copy, reaches deliverDrop.
TEST_F(DragStartTest, ADropOnTheProgramIsDeliveredWithTheIconItLandedOn) {
    g_Drag.result = DRAGDROP_S_DROP;
    g_Drag.effect = DROPEFFECT_COPY;
    g_Drag.landOnProgram = true;
    g_Drag.icon = kDesktopIcon;
    DragItem* item = NewItem(kDragDirectory, "C:\\DIR", kPathIsDirectory);
    StartDrag(item, nullptr, true, nullptr, false);
    // Fatal, because the next line indexes the vector.
    ASSERT_EQ(g_Delivered.size(), 1u);
    EXPECT_EQ(g_Delivered[0], item);
    EXPECT_EQ(item->target, kDesktopIcon);
    EXPECT_EQ(g_Drag.sourceOnRelease, DRAGDROP_S_DROP) << "the released left button drops";
    EXPECT_TRUE(g_Made.detached);
    EXPECT_TRUE(g_ObjectDestroyed);
}

// Delivery needs both a drop result and a fresh landing on the program. The rows take away one of
// them at a time, and in each the lines must be freed exactly once.
TEST_F(DragStartTest, ADragThatEndsElsewhereFreesTheItemsData) {
    struct EndCase {
        const char* name;
        HRESULT result;
        bool landOnProgram;
        // Presets droppedOnProgram as an earlier drag would have left it; the drag has to clear it
        // before starting, or the item would be delivered by mistake.
        bool staleFlag;
    };
    const EndCase cases[] = {
        {"dropped on another program", DRAGDROP_S_DROP, false, false},
        {"dropped elsewhere after an earlier drop on the program", DRAGDROP_S_DROP, false, true},
        {"cancelled", DRAGDROP_S_CANCEL, true, false},
    };
    for (const EndCase& row : cases) {
        SCOPED_TRACE(row.name);
        g_Drag = DragDropScript{};
        g_Drag.result = row.result;
        g_Drag.landOnProgram = row.landOnProgram;
        g_DropState.droppedOnProgram = row.staleFlag;
        g_FreedLines.clear();
        int lines = 0;
        auto* item = new DragItem{&lines, 0, 0, kDragTextLines, kNoDropIcon, -1};
        StartDrag(item, nullptr, false, nullptr, true);
        EXPECT_TRUE(g_Delivered.empty());
        EXPECT_EQ(g_FreedLines, std::vector<void*>{&lines});
        EXPECT_EQ(g_Drag.sourceOnRelease, DRAGDROP_S_DROP) << "a right drag drops when its button is up";
    }
}

// A refused object must end the operation before DoDragDrop is reached, and the item must still be
// intact for the caller to free.
TEST_F(DragStartTest, WithoutADataObjectNothingIsDraggedAndTheItemStaysTheCallers) {
    g_RefuseObject = true;
    DragItem* item = NewItem(kDragFile, "C:\\A.TXT", kPathIsFile);
    EXPECT_FALSE(DoDragOperation(item, nullptr, true, nullptr, true, false));
    EXPECT_EQ(g_Drag.calls, 0);
    FreeDragItem(item);
}

// The shell-hook library's side of a taskbar drag: the stream memory is
// read back as the taskbar's thread would, or refused.
struct HookCall {
    int calls = 0;
    // Returns before the stream is read, which leaves the marshalled reference unused.
    bool refuse = false;
    // Starts as a failure, so a hook that gives up before unmarshalling cannot pass for a success.
    HRESULT unmarshalled = E_FAIL;
    HRESULT answer = S_OK;
    const HCURSOR* cursors = nullptr;
    int32_t kind = -1;
    int32_t mode = 0;
};
HookCall g_Hook;

// Plays the library inside this process. It rebuilds a stream from a copy of the memory,
// unmarshals the object and asks it one question whose answer identifies the fake. Returning 0
// means refused, 1 means taken.
int32_t WINAPI UnmarshalInHook(HGLOBAL streamMemory, const HCURSOR* cursors, int32_t kind, int32_t mode) {
    ++g_Hook.calls;
    g_Hook.cursors = cursors;
    g_Hook.kind = kind;
    g_Hook.mode = mode;
    if (g_Hook.refuse) return 0;
    // A copy of the bytes, as the library hands them to the taskbar's process.
    const SIZE_T size = GlobalSize(streamMemory);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    memcpy(GlobalLock(copy), GlobalLock(streamMemory), size);
    GlobalUnlock(streamMemory);
    GlobalUnlock(copy);
    IStream* stream = nullptr;
    // TRUE hands the copy to the stream, so releasing the stream also frees that memory.
    if (FAILED(CreateStreamOnHGlobal(copy, TRUE, &stream))) return 0;
    IDataObject* data = nullptr;
    // On success data holds a reference of its own, so the stream can go before the object is
    // used.
    g_Hook.unmarshalled = CoUnmarshalInterface(stream, IID_IDataObject, reinterpret_cast<void**>(&data));
    stream->Release();
    if (data) {
        FORMATETC request = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        g_Hook.answer = data->QueryGetData(&request);
        data->Release();
    }
    return 1;
}

// Unlike the cancelled local drags, this returns true and DoDragDrop is not called in this
// process. A drive root is used so that its particular mode can be seen to pass through to the
// library.
TEST_F(DragStartTest, ATaskbarDragHandsTheLibraryAStreamItCanUnmarshal) {
    g_Hook = HookCall{};
    g_ShellHookLibrary.shellDoDragDrop = UnmarshalInHook;
    DragItem* item = NewItem(kDragDirectory, "C:\\", kPathIsDriveRoot);
    EXPECT_TRUE(DoDragOperation(item, nullptr, true, nullptr, false, true));
    ASSERT_EQ(g_Hook.calls, 1);
    EXPECT_EQ(g_Hook.unmarshalled, S_OK);
    EXPECT_EQ(g_Hook.answer, kFakeDataAnswer) << "calls through the stream reach the drag's object";
    EXPECT_EQ(g_Hook.cursors, DragCursorTable());
    EXPECT_EQ(g_Hook.kind, kDragDirectory);
    EXPECT_EQ(g_Hook.mode, kPathIsDriveRoot);
    EXPECT_FALSE(g_Made.local);
    EXPECT_FALSE(g_Made.detached) << "the object owns a taskbar drag's item";
    EXPECT_EQ(g_Drag.calls, 0) << "the drag runs in the taskbar's thread, not here";
    EXPECT_TRUE(g_ObjectDestroyed) << "every reference went once the library let go";
    // The real object would own the item by now, but the fake knows nothing of it, so the test
    // still has to free it.
    FreeDragItem(item);
}

// Marshalling puts a reference into the stream that normally ends when the other side unmarshals.
// Since the hook refuses first, the drag has to release that reference itself or the object would
// stay alive. The return value is true even so.
TEST_F(DragStartTest, ARefusedTaskbarDragReleasesTheMarshalledObject) {
    g_Hook = HookCall{};
    g_Hook.refuse = true;
    g_ShellHookLibrary.shellDoDragDrop = UnmarshalInHook;
    DragItem* item = NewItem(kDragOneCommand, nullptr, kSourceWindow);
    EXPECT_TRUE(DoDragOperation(item, nullptr, false, nullptr, false, true));
    EXPECT_EQ(g_Hook.calls, 1);
    EXPECT_EQ(g_Hook.kind, kDragCommands);
    EXPECT_EQ(g_Hook.mode, kSourceWindow);
    EXPECT_TRUE(g_ObjectDestroyed) << "the marshalled reference was released";
    delete item;
}

}  // namespace

namespace {

// Inserting at Count() appends, so the list keeps the order of the arguments. The caller owns it
// and frees it with DeleteStringList.
CountedList* ListOf(std::initializer_list<const char*> paths) {
    CountedList* list = NewCountedList();
    for (const char* path : paths) list->InsertAt(NewStringFromCStr(path), list->Count());
    return list;
}

// Calls the real MakeShellDataObject instead of the recorder, so it depends on win.ini and
// system.ini being present in C:\windows.
TEST_F(DragStartTest, TheShellsDataObjectCoversPathsOfOneFolder) {
    CountedList* two = ListOf({"C:\\windows\\win.ini", "C:\\windows\\system.ini"});
    IDataObject* data = MakeShellDataObject(two);
    ASSERT_NE(data, nullptr);
    FORMATETC request = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    ASSERT_EQ(data->GetData(&request, &medium), S_OK);
    char first[MAX_PATH] = "";
    // The index 0xFFFFFFFF asks DragQueryFileA for the number of files instead of a name.
    EXPECT_EQ(DragQueryFileA(static_cast<HDROP>(medium.hGlobal), 0xFFFFFFFF, nullptr, 0), 2u);
    DragQueryFileA(static_cast<HDROP>(medium.hGlobal), 0, first, MAX_PATH);
    // Lowered in place before comparing, since the shell may report the name in another case than
    // it was given.
    EXPECT_STREQ(CharLowerA(first), "c:\\windows\\win.ini");
    ReleaseStgMedium(&medium);
    data->Release();
    // MakeShellDataObject leaves the list with its caller, on success as well as when it returns
    // null.
    DeleteStringList(two);

    CountedList* missing = ListOf({"C:\\windows\\win.ini", "C:\\windows\\no such file.txt"});
    EXPECT_EQ(MakeShellDataObject(missing), nullptr) << "one unknown name spoils the object";
    DeleteStringList(missing);
    CountedList* none = NewCountedList();
    EXPECT_EQ(MakeShellDataObject(none), nullptr);
    DeleteStringList(none);
}

}  // namespace

namespace {

// The program's own data object behind the drag; only the drag itself and
// the delivery are recorded.
class RealObjectDragTest : public DragStartTest {
protected:
    // The base class installs the recorders first; the three entries concerning the object are
    // then set back together, because the fake and the real object cannot be mixed between them.
    void SetUp() override {
        DragStartTest::SetUp();
        RegisterDragFormats();
        g_DragStartEntries.newDataObject = NewDataObject;
        g_DragStartEntries.dataObjectInterface = DataObjectInterface;
        g_DragStartEntries.detachItem = DetachDataObjectItem;
    }
};

std::string g_DroppedPath;
// Plays a target that reads the file list during the drag, while the data object is still alive,
// and then reports a landing on the program.
HRESULT WINAPI DropReadingFiles(IDataObject* data, IDropSource*, DWORD, DWORD* effect) {
    FORMATETC request = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    if (data->GetData(&request, &medium) == S_OK) {
        char path[MAX_PATH] = "";
        DragQueryFileA(static_cast<HDROP>(medium.hGlobal), 0, path, MAX_PATH);
        g_DroppedPath = path;
        ReleaseStgMedium(&medium);
    }
    g_DropState.droppedOnProgram = true;
    *effect = DROPEFFECT_COPY;
    return DRAGDROP_S_DROP;
}

// The string is checked after StartDrag has returned: had the object not let go of the item,
// releasing the object would have freed the data before delivery.
TEST_F(RealObjectDragTest, ALocalDragOffersTheFilesAndKeepsTheItemForTheDelivery) {
    g_DroppedPath.clear();
    g_DragStartEntries.doDragDrop = DropReadingFiles;
    DragItem* item = NewItem(kDragFile, "C:\\windows\\win.ini", kPathIsFile);
    StartDrag(item, nullptr, true, nullptr, false);
    EXPECT_EQ(g_DroppedPath, "C:\\windows\\win.ini");
    ASSERT_EQ(g_Delivered, std::vector<DragItem*>{item});
    EXPECT_STREQ(static_cast<RcString*>(item->data)->CStr(), "C:\\windows\\win.ini");
}

// No detach happens for a taskbar drag, so the real object owns the item and the test must not
// free it. One entry in g_FreedLines shows that the data went once.
TEST_F(RealObjectDragTest, ARefusedTaskbarDragsObjectFreesItsItem) {
    g_Hook = HookCall{};
    g_Hook.refuse = true;
    g_ShellHookLibrary.shellDoDragDrop = UnmarshalInHook;
    int lines = 0;
    auto* item = new DragItem{&lines, 0, 0, kDragTextLines, kNoDropIcon, -1};
    EXPECT_TRUE(DoDragOperation(item, nullptr, false, nullptr, false, true));
    EXPECT_EQ(g_Hook.calls, 1);
    EXPECT_EQ(g_FreedLines, std::vector<void*>{&lines}) << "the object's last reference freed the item";
}

}  // namespace
