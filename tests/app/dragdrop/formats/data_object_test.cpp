// The data object of the program's drags: its own formats in global memory
// (the private block naming a live drag, the drop-file list, "FileName",
// text), the caller's block filled in place, a detached item, the formats
// of a wrapped shell object after its own, and a taskbar drag's object
// freeing its item with its last reference.
#include "app/dragdrop/formats/data_object.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/dragdrop/formats/drag_formats.h"
#include "app/dragdrop/formats/foreign_blocks.h"
#include "app/dragdrop/formats/live_drags.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/rc_string.h"
#include "tests/app/dragdrop/formats/scripted_data_object.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/listing_text.h"
#include "ui/ui_upcalls.h"

namespace {

using Strings = std::vector<std::string>;

// The list and its strings belong to the caller, or to the object it is handed to.
CountedList* ListOf(const Strings& texts) {
    CountedList* list = NewCountedList();
    for (const std::string& text : texts) list->InsertAt(NewStringFromCStr(text.c_str()), list->Count());
    return list;
}

// A null list gives no strings, which matters because reading a drop-file block may yield no list
// at all.
Strings StringsOf(const CountedList* list) {
    Strings texts;
    for (int32_t i = 0; list && i < list->Count(); ++i) {
        texts.push_back(static_cast<const RcString*>(list->GetAt(i))->CStr());
    }
    return texts;
}

// Copies the whole block, NULs included, so the bytes stay usable after the block is released.
std::string BytesOf(HGLOBAL block) {
    const size_t size = GlobalSize(block);
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    std::string copy(bytes, size);
    GlobalUnlock(block);
    return copy;
}

// A data object with one reference, released at the end of the test.
class Held {
public:
    // An empty path vector is passed as no list, not as a list without entries. The other
    // arguments go through unchanged, with 0 for a format slot that is not used.
    Held(UINT f1, UINT f2, UINT f3, DragItem* item, const Strings& paths, IDataObject* shell, bool local)
        : object_(NewDataObject(f1, f2, f3, item, paths.empty() ? nullptr : ListOf(paths), shell, local)),
          data_(DataObjectInterface(object_)) {
        // A new object starts without a reference, so this is its first. The Release in the
        // destructor is then the last one, and ends the object unless a test still holds its own.
        data_->AddRef();
    }
    ~Held() { data_->Release(); }
    IDataObject* operator->() const { return data_; }
    IDataObject* Get() const { return data_; }
    DataObject* Object() const { return object_; }

private:
    // The order matters: members are initialised as declared, and data_ is derived from object_.
    DataObject* object_;
    IDataObject* data_;
};

// Asks for the full content, with -1 as the index standing for all of it. The medium may be
// several TYMED bits together, of which the object may pick one.
FORMATETC Request(UINT format, DWORD tymed) {
    return FORMATETC{CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, tymed};
}

// GetData of one format: the result, and the block when there is one.
struct Fetched {
    HRESULT result;
    // Empty after a failed GetData, so only the result tells anything then.
    std::string bytes;
    DWORD tymed;
};

Fetched Fetch(IDataObject* data, UINT format, DWORD tymed = TYMED_HGLOBAL) {
    FORMATETC request = Request(format, tymed);
    STGMEDIUM medium;
    // Fills the medium with a pattern, so a field the object forgets to set does not pass as zero.
    // The check for a null pUnkForRelease depends on it.
    memset(&medium, 0xCD, sizeof(medium));
    // Braced initialisers run from left to right, so medium.tymed is read after GetData has filled
    // it. After a failure it may still be the pattern, and it is compared only for S_OK.
    Fetched fetched = {data->GetData(&request, &medium), "", medium.tymed};
    if (SUCCEEDED(fetched.result)) {
        EXPECT_EQ(nullptr, medium.pUnkForRelease);
        fetched.bytes = BytesOf(medium.hGlobal);
        // With no pUnkForRelease this frees the global block itself, so the bytes are copied out
        // first.
        ReleaseStgMedium(&medium);
    }
    return fetched;
}

// GetDataHere into a zeroed block of the size.
Fetched FetchHere(IDataObject* data, UINT format, size_t size, DWORD tymed = TYMED_HGLOBAL) {
    // The request always names global memory, and the parameter sets only the medium's own type. A
    // stream case therefore tests whether the object looks at the medium it was given.
    FORMATETC request = Request(format, TYMED_HGLOBAL);
    STGMEDIUM medium = {};
    medium.tymed = tymed;
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    // GetDataHere is evaluated before BytesOf, so the copy shows the block as it was left. It is
    // taken after a failure as well, when the caller should go by the result.
    Fetched fetched = {data->GetDataHere(&request, &medium), BytesOf(medium.hGlobal), tymed};
    // In GetDataHere the block stays the caller's, whatever the result.
    GlobalFree(medium.hGlobal);
    return fetched;
}

// Reads the block with the program's own parser, so the tests compare names and not the layout.
// The strings are copied before the list is freed.
Strings DropFileNames(const std::string& bytes) {
    CountedList* paths = ReadDropFileBytes(bytes.data(), bytes.size());
    Strings names = StringsOf(paths);
    DeleteLineListIfAny(paths);
    return names;
}

// NUL-separated names up to the empty one.
Strings NulSeparated(const std::string& bytes) {
    Strings names;
    // Each step skips a name and its NUL. For "A", NUL, "BC", NUL, NUL the positions are 0, 2 and
    // 5, and the NUL at 5 ends the list. The size check ends it if the empty name is absent.
    for (size_t at = 0; at < bytes.size() && bytes[at] != 0; at += names.back().size() + 1) {
        names.push_back(std::string(bytes.c_str() + at));
    }
    return names;
}

class DataObjectTest : public testing::Test {
protected:
    void SetUp() override {
        // The format numbers in g_DragFormats are handed out at run time, so they have to be
        // registered before a test builds an object or a table from them.
        RegisterDragFormats();
        // The fixture owns this item and frees its string in TearDown. Objects built on it must be
        // local ones, since an object that is not local frees its item.
        file_ = {NewStringFromCStr("C:\\WORK\\ONE.TXT"), 0, 0, kDragFile, kNoDropIcon, kPathIsFile};
    }
    void TearDown() override {
        ResetUiUpcalls();
        DeleteString(static_cast<RcString*>(file_.data));
    }
    // A file drag on a drive without the shell's object.
    Held FileDrag(bool local = true) {
        // The item names one file while the path list names two, so a test can tell which of them
        // a block was made from. Return the Held directly, as here: it is built in the caller's
        // variable and its single reference is released once.
        return Held(g_DragFormats.file, CF_HDROP, g_DragFormats.fileName, &file_, {"C:\\WORK\\ONE.TXT", "C:\\WORK\\TWO.TXT"},
                    nullptr, local);
    }
    DragItem file_;
};

// The two refusals differ: DV_E_TYMED is for a format the object has but not in that medium,
// DV_E_FORMATETC for one it lacks. A mask holding global memory among other bits is accepted. The
// directory format is registered but is not one of this drag's three, so it is refused like
// CF_TEXT. QueryGetData must give the same answer as GetData throughout.
TEST_F(DataObjectTest, OwnFormatsComeInGlobalMemoryAndOthersAreRefused) {
    Held data = FileDrag();
    const struct {
        UINT format;
        DWORD tymed;
        HRESULT result;
    } cases[] = {
        {g_DragFormats.file, TYMED_HGLOBAL, S_OK},
        {g_DragFormats.file, TYMED_HGLOBAL | TYMED_ISTREAM, S_OK},
        {g_DragFormats.file, TYMED_ISTREAM, DV_E_TYMED},
        {CF_HDROP, TYMED_HGLOBAL, S_OK},
        {CF_HDROP, TYMED_FILE, DV_E_TYMED},
        {g_DragFormats.fileName, TYMED_HGLOBAL, S_OK},
        {CF_TEXT, TYMED_HGLOBAL, DV_E_FORMATETC},
        {g_DragFormats.directory, TYMED_HGLOBAL, DV_E_FORMATETC},
    };
    for (const auto& c : cases) {
        const Fetched fetched = Fetch(data.Get(), c.format, c.tymed);
        EXPECT_EQ(c.result, fetched.result) << "format " << c.format << " medium " << c.tymed;
        if (c.result == S_OK) EXPECT_EQ(DWORD(TYMED_HGLOBAL), fetched.tymed) << "format " << c.format;
        FORMATETC query = Request(c.format, c.tymed);
        EXPECT_EQ(c.result, data->QueryGetData(&query)) << "query of format " << c.format << " medium " << c.tymed;
    }
    EXPECT_EQ((Strings{"C:\\WORK\\ONE.TXT", "C:\\WORK\\TWO.TXT"}), DropFileNames(Fetch(data.Get(), CF_HDROP).bytes));
}

TEST_F(DataObjectTest, ThePrivateBlockNamesTheDragAndNoAddress) {
    for (bool local : {true, false}) {
        // An object that is not local frees its item with its last reference, so that round needs
        // an item from the heap. The local round can use the fixture's.
        DragItem* item = local ? &file_ : new DragItem{NewStringFromCStr("C:\\X"), 0, 0, kDragFile, -1, kPathIsFile};
        Held data(g_DragFormats.file, 0, 0, item, {}, nullptr, local);
        const Fetched fetched = Fetch(data.Get(), g_DragFormats.file);
        ASSERT_EQ(S_OK, fetched.result);
        ASSERT_EQ(kDragBlockSize, fetched.bytes.size());
        // Starts as the opposite of what is expected, so the check below passes only if the lookup
        // writes the flag.
        bool foundLocal = !local;
        EXPECT_EQ(item, FindLiveDrag(fetched.bytes.data(), fetched.bytes.size(), &foundLocal));
        EXPECT_EQ(local, foundLocal);
        const uintptr_t address = reinterpret_cast<uintptr_t>(item);
        // Looks for the first four bytes of the pointer, which on little-endian Windows are its
        // low half. An address is thus found whether it was stored whole or cut to 32 bits.
        EXPECT_EQ(std::string::npos, fetched.bytes.find(std::string(reinterpret_cast<const char*>(&address), 4)))
            << "the item's address stays in the process";
    }
}

TEST_F(DataObjectTest, ForgedPrivateBlocksNameNoDrag) {
    Held data = FileDrag();
    const std::string good = Fetch(data.Get(), g_DragFormats.file).bytes;
    ASSERT_EQ(kDragBlockSize, good.size());
    std::string foreignToken = good;
    // XOR with a value other than zero always changes the byte. The bytes altered here and below
    // are at 0 for the token, 8 for the serial and 12 for the local flag, so a change of the
    // block's layout must be followed here.
    foreignToken[0] = char(foreignToken[0] ^ 0x5A);
    std::string otherSerial = good;
    otherSerial[8] = char(otherSerial[8] + 1);
    std::string flagFlipped = good;
    // The drag is local, so its flag is set and 0 is the changed value.
    flagFlipped[12] = 0;
    std::string randomBytes(64, 0);
    for (char& c : randomBytes) c = char(rand());
    std::string ended;
    {
        DragItem other = {nullptr, 0, 0, kDragDirectory, -1, kPathIsDirectory};
        // Declared after its item, so it is destroyed before it when the scope ends. That ends the
        // drag, and only the copied bytes remain.
        Held gone(g_DragFormats.directory, 0, 0, &other, {}, nullptr, true);
        ended = Fetch(gone.Get(), g_DragFormats.directory).bytes;
        // Shows that the block was good while its drag lived, so the later refusal can only come
        // from the drag having ended.
        EXPECT_EQ(&other, FindLiveDrag(ended.data(), ended.size(), nullptr));
    }
    const struct {
        const char* what;
        std::string block;
    } cases[] = {
        {"a foreign token", foreignToken},   {"a serial never started", otherSerial},
        {"the local flag changed", flagFlipped}, {"random bytes", randomBytes},
        {"one byte short", good.substr(0, kDragBlockSize - 1)}, {"zeros", std::string(kDragBlockSize, 0)},
        {"a drag that has ended", ended},
    };
    for (const auto& c : cases) {
        // Begins as true, so a failed lookup has to clear it and not leave the caller's old value.
        bool local = true;
        EXPECT_EQ(nullptr, FindLiveDrag(c.block.data(), c.block.size(), &local)) << c.what;
        EXPECT_FALSE(local) << c.what;
    }
    EXPECT_EQ(&file_, FindLiveDrag(good.data(), good.size(), nullptr)) << "the good block still names the drag";
}

TEST_F(DataObjectTest, ADetachedItemFailsThePrivateFormatsWhileTheFileListWorks) {
    Held data = FileDrag();
    // Taken while the item is still attached, to show below that a block handed out earlier also
    // stops naming the drag.
    const std::string before = Fetch(data.Get(), g_DragFormats.file).bytes;
    DetachDataObjectItem(data.Object());
    EXPECT_EQ(DV_E_FORMATETC, Fetch(data.Get(), g_DragFormats.file).result);
    // The block has the full size, so the refusal is due to the missing item and not to lack of
    // room.
    EXPECT_EQ(DV_E_FORMATETC, FetchHere(data.Get(), g_DragFormats.file, kDragBlockSize).result);
    EXPECT_EQ(nullptr, FindLiveDrag(before.data(), before.size(), nullptr)) << "its drag has ended";
    // The file list is made from the object's own paths and not from the item, so it survives the
    // detaching.
    const Fetched files = Fetch(data.Get(), CF_HDROP);
    EXPECT_EQ(S_OK, files.result);
    EXPECT_EQ((Strings{"C:\\WORK\\ONE.TXT", "C:\\WORK\\TWO.TXT"}), DropFileNames(files.bytes));
}

// The kind of format decides the error for a block that is too small: STG_E_MEDIUMFULL for the
// private one, E_OUTOFMEMORY for the lists. The two paths take 16 bytes each with their NULs, plus
// 1 for the empty name and 20 for the DROPFILES header, 53 in all, so 30 bytes are too few and 256
// are plenty.
TEST_F(DataObjectTest, GetDataHereFillsTheCallersBlockWhenItIsLargeEnough) {
    Held data = FileDrag();
    const struct {
        const char* what;
        UINT format;
        size_t size;
        DWORD tymed;
        HRESULT result;
    } cases[] = {
        {"a private block", g_DragFormats.file, kDragBlockSize, TYMED_HGLOBAL, S_OK},
        {"a private block one byte short", g_DragFormats.file, kDragBlockSize - 1, TYMED_HGLOBAL,
         STG_E_MEDIUMFULL},
        {"the old 8-byte block", g_DragFormats.file, 8, TYMED_HGLOBAL, STG_E_MEDIUMFULL},
        {"a file list", CF_HDROP, 256, TYMED_HGLOBAL, S_OK},
        {"a file list too small", CF_HDROP, 30, TYMED_HGLOBAL, E_OUTOFMEMORY},
        {"file names too small", g_DragFormats.fileName, 10, TYMED_HGLOBAL, E_OUTOFMEMORY},
        {"a stream medium", CF_HDROP, 256, TYMED_ISTREAM, DV_E_FORMATETC},
        {"a format not its own", CF_TEXT, 256, TYMED_HGLOBAL, DV_E_FORMATETC},
    };
    for (const auto& c : cases) {
        const Fetched fetched = FetchHere(data.Get(), c.format, c.size, c.tymed);
        EXPECT_EQ(c.result, fetched.result) << c.what;
        // After a refusal the block's content means nothing, so only the result is compared.
        if (c.result != S_OK) continue;
        if (c.format == CF_HDROP) {
            EXPECT_EQ((Strings{"C:\\WORK\\ONE.TXT", "C:\\WORK\\TWO.TXT"}), DropFileNames(fetched.bytes)) << c.what;
        } else {
            EXPECT_EQ(&file_, FindLiveDrag(fetched.bytes.data(), fetched.bytes.size(), nullptr)) << c.what;
        }
    }
}

TEST_F(DataObjectTest, FileNameHoldsTheShortFormOfTheFirstPathAndLeavesTheListLong) {
    char folder[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, folder));
    const std::string longPath = std::string(folder) + "a rather long file name.text";
    // The file has to exist, because Windows can only give the short form of a path it finds on
    // the disk.
    HANDLE file = CreateFileA(longPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    char shortPath[MAX_PATH];
    ASSERT_NE(0u, GetShortPathNameA(longPath.c_str(), shortPath, MAX_PATH));
    // Needs a temporary folder on a volume that keeps short names. Without them both forms are
    // equal and the test stops here, as it could prove nothing.
    ASSERT_NE(longPath, std::string(shortPath));
    {
        Held data(g_DragFormats.file, CF_HDROP, g_DragFormats.fileName, &file_, {longPath, "C:\\SECOND LONG.TXT"},
                  nullptr, true);
        const Fetched names = Fetch(data.Get(), g_DragFormats.fileName);
        ASSERT_EQ(S_OK, names.result);
        // Only the first path is shortened; the second comes through as it was given, space and
        // all.
        EXPECT_EQ((Strings{shortPath, "C:\\SECOND LONG.TXT"}), NulSeparated(names.bytes));
        // Fetched after "FileName" on purpose: if the shortening had changed the shared path list,
        // the short form would show up here.
        EXPECT_EQ((Strings{longPath, "C:\\SECOND LONG.TXT"}), DropFileNames(Fetch(data.Get(), CF_HDROP).bytes))
            << "the list keeps the long form";
    }
    DeleteFileA(longPath.c_str());
}

TEST_F(DataObjectTest, ATextDragOffersItsFormatAndPlainTextOnly) {
    ListingText lines;
    lines.InitPlain(ListOf({"first line", "second"}));
    DragItem text = {&lines, 0, 0, kDragTextLines, -1, kPathIsDirectory};
    Held data(g_DragFormats.text, CF_TEXT, 0, &text, {}, nullptr, true);
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(S_OK, data->EnumFormatEtc(DATADIR_GET, &formats));
    FORMATETC listed[4] = {};
    ULONG fetched = 0;
    // Four are asked for and two exist, so the enumerator answers S_FALSE and reports the number
    // it filled in.
    EXPECT_EQ(S_FALSE, formats->Next(4, listed, &fetched));
    ASSERT_EQ(2u, fetched);
    EXPECT_EQ(g_DragFormats.text, listed[0].cfFormat);
    EXPECT_EQ(CF_TEXT, listed[1].cfFormat);
    EXPECT_EQ(DWORD(TYMED_HGLOBAL), listed[1].tymed);
    EXPECT_EQ(nullptr, listed[1].ptd);
    EXPECT_EQ(-1, listed[1].lindex);
    formats->Release();
    const Fetched plain = Fetch(data.Get(), CF_TEXT);
    ASSERT_EQ(S_OK, plain.result);
    // Lines are joined with CR LF and none follows the last one. The comparison stops at the NUL
    // that ends the text.
    EXPECT_STREQ("first line\r\nsecond", plain.bytes.c_str());
    EXPECT_EQ(DV_E_FORMATETC, Fetch(data.Get(), CF_OEMTEXT).result);
    // Unlike the file list, plain text is made from the item's lines, so it goes when the item
    // does.
    DetachDataObjectItem(data.Object());
    EXPECT_EQ(DV_E_FORMATETC, Fetch(data.Get(), CF_TEXT).result) << "no item, no lines";
    // The ListingText is on the stack and the object is a local one, so the test itself takes the
    // strings out and frees them.
    DeleteStringList(lines.TakeLines());
}

TEST_F(DataObjectTest, FormatsNotItsOwnGoToTheShellObjectWhoseListFollowsItsOwn) {
    const CLIPFORMAT shellFormats[] = {CLIPFORMAT(0xC201), CLIPFORMAT(0xC202)};
    auto* shell = new ScriptedDataObject({shellFormats[0], shellFormats[1]});
    // The test's own reference keeps the scripted object alive after the data object has gone, so
    // that its count can still be read.
    shell->AddRef();
    {
        Held data(g_DragFormats.directory, 0, 0, &file_, {}, shell, true);
        // This result comes from the scripted object, so getting it back proves that the call was
        // passed on with its answer unchanged.
        EXPECT_EQ(kShellAnswer, Fetch(data.Get(), shellFormats[1]).result);
        EXPECT_EQ(kShellAnswer, FetchHere(data.Get(), shellFormats[0], 64).result);
        FORMATETC query = Request(CF_HDROP, TYMED_HGLOBAL);
        EXPECT_EQ(kShellAnswer, data->QueryGetData(&query));
        // The order is that of the three calls above: GetData, GetDataHere and QueryGetData each
        // reached the shell object exactly once.
        EXPECT_EQ((std::vector<CLIPFORMAT>{shellFormats[1], shellFormats[0], CF_HDROP}), shell->asked);

        // A pointer other than null beforehand shows that the refused direction clears the output
        // and does not leave it alone.
        IEnumFORMATETC* formats = reinterpret_cast<IEnumFORMATETC*>(1);
        EXPECT_EQ(E_NOTIMPL, data->EnumFormatEtc(DATADIR_SET, &formats));
        EXPECT_EQ(nullptr, formats);
        ASSERT_EQ(S_OK, data->EnumFormatEtc(DATADIR_GET, &formats));
        FORMATETC listed[3] = {};
        ULONG fetched = 0;
        // One own format and two of the shell's make exactly the three asked for, hence S_OK and
        // not S_FALSE.
        EXPECT_EQ(S_OK, formats->Next(3, listed, &fetched));
        EXPECT_EQ(3u, fetched);
        EXPECT_EQ(g_DragFormats.directory, listed[0].cfFormat);
        EXPECT_EQ(shellFormats[0], listed[1].cfFormat) << "the shell's list is read from its start";
        EXPECT_EQ(shellFormats[1], listed[2].cfFormat);
        formats->Release();
    }
    EXPECT_EQ(1, shell->References()) << "the object gave back its reference";
    shell->Release();
}

// The lines and commands a taskbar drag's object frees, by their data.
std::vector<void*> g_FreedLines;
std::vector<void*> g_FreedCommands;
// Both stubs only note the pointer. They must not follow or free it, as the test passes the
// addresses of plain ints as data.
void NoteLines(void* lines) { g_FreedLines.push_back(lines); }
void NoteCommands(CountedList* commands) { g_FreedCommands.push_back(commands); }

TEST_F(DataObjectTest, ATaskbarDragsObjectFreesItsItemWithItsLastReferenceAndALocalOneNever) {
    g_UiUpcalls.freeDroppedLines = NoteLines;
    g_UiUpcalls.freeDroppedCommands = NoteCommands;
    int linesMark = 0, commandsMark = 0;
    for (bool local : {true, false}) {
        g_FreedLines.clear();
        g_FreedCommands.clear();
        DragItem* text = new DragItem{&linesMark, 0, 0, kDragTextLines, -1, kPathIsDirectory};
        DragItem* commands = new DragItem{&commandsMark, 0, 0, kDragCommands, -1, -1};
        {
            Held first(g_DragFormats.text, CF_TEXT, 0, text, {}, nullptr, local);
            Held second(g_DragFormats.someCommands, 0, 0, commands, {}, nullptr, local);
            // The extra pair brings the count to 2 and back to 1, so a Release that is not the
            // last must free nothing.
            first->AddRef();
            first->Release();
            EXPECT_TRUE(g_FreedLines.empty()) << "a reference is left";
        }
        // A local drag leaves its items to the code that started it, so here the test deletes
        // them. In the other branch the objects have already done so, and only the noted data
        // addresses may be looked at.
        if (local) {
            EXPECT_TRUE(g_FreedLines.empty());
            EXPECT_TRUE(g_FreedCommands.empty());
            delete text;
            delete commands;
        } else {
            EXPECT_EQ(std::vector<void*>{&linesMark}, g_FreedLines);
            EXPECT_EQ(std::vector<void*>{&commandsMark}, g_FreedCommands);
        }
    }
}

}  // namespace
