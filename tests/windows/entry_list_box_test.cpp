// The entry list of file windows on a real window under the input loop:
// rows of a real host listing read back from the list pane's display list
// (every column, names cut with the ellipsis, held entries in their
// colour), the header band's buttons and grips over the visible columns,
// grip double clicks and drags that refit the name column, the marked look
// of each mark byte with a sampled pixel, Tab and the drive keys.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/config/numeric_settings.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "tests/fs/support/host_files.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/fs/support/native_scratch.h"
#include "tests/ui/lists_test_support.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/key_routing.h"
#include "windows/columns/column_geometry.h"
#include "windows/entrylist/column_header_button.h"
#include "windows/entrylist/entry_list_box.h"
#include "windows/holder/drive_keys.h"

namespace {

constexpr int32_t kDirectoryWindowType = 1;
// The bit of g_NumericSettings[0] that turns tool tips off. SetUp clears it, and the header button
// test sets and clears it for its cases.
constexpr int32_t kNoToolTipsBit = 0x200000;
// The name column's width in pixels when a window opens, small enough that kLongName has to be
// cut.
constexpr int32_t kNarrowName = 60;
constexpr char kLongName[] = "A_NAME_MUCH_LONGER_THAN_ITS_COLUMN";

// Icon, name, extension, size, attributes, modification date and time; the
// creation and access columns hidden.
constexpr uint32_t kFirstColumnWord = 0x58743210;
// Each hex digit of the two words is a column code, lowest digit first, eight positions in the
// first word and the rest here. The hidden bits count positions, not codes: 0xF moved up by 7
// hides positions 7 to 10, which hold the codes 5, 6, 9 and 0xA.
constexpr uint32_t kSecondColumnWord = 0xA96 | (0xFu << (kColumnHiddenShift + 7));

// The pixel width of an entry of the text table in the current font, so expected widths follow the
// font instead of being fixed numbers.
int32_t Width(int text) { return TextWidth(GetText(text)); }

// A plain window that owns what its entry list asks for.
class OwnerWindow : public WindowBase, public EntryListOwner {
public:
    // Only prepares the window; the list itself is made in Layout, which the fixture's Open calls
    // after a test has had the chance to change the members. The rows and the file system stay the
    // caller's and must outlive the window.
    OwnerWindow(int32_t width, SortedVector* rows, FileSystem* fileSystem)
        : WindowBase(30, 30, width, 260, nullptr, 0, kIconDialog, kNoHelpContext, -1),
          rows_(rows),
          fileSystem_(fileSystem) {
        // DATA is the longest extension in the scratch folder, so no extension there should need
        // cutting.
        AutoString widestExtension(RcString{});
        widestExtension->InitCStr("DATA");
        extensionWidth = TextWidth(widestExtension) + kListItemMargin;
        FinishConstruction();
    }

    // Makes the list on the first call and does nothing on later ones, since a second list would
    // take the same control id. The columns are computed first because the new list reads them
    // through ListColumns and ListLayout. The rows start one header band below the margin of 10,
    // which leaves the band its place above them.
    void Layout(int32_t width, int32_t height) override {
        if (FindControlById(kEntryListId)) return;
        Recompute();
        list = new EntryListBox(this, EntryListPlace{10, 10 + EntryListBox::HeaderBandHeight(), width - 11,
                                                     height - 11, 0, 0, 0});
    }
    // Records every event with an id of 0 or more for the tests, then passes those of the two
    // grips on to the list, as the window has to do for column resizing to work.
    int OnEvent(const ControlEvent& event) override {
        if (event.id < 0) return 0;
        events.push_back(event);
        if (event.id == kNameGripId || event.id == kExtensionGripId) {
            list->OnGripEvent(event);
            // Read after OnGripEvent has handled this move, so that the position belongs to this
            // move and not to the one before.
            if (event.code == int32_t(kActionDrag | kActionMoving)) lineXs.push_back(GetFocusFrame().left);
        }
        return 0;
    }

    WindowBase* ListWindow() override { return this; }
    const SortedVector& ListEntries() override { return *rows_; }
    const ColumnGeometry& ListColumns() override { return geometry_; }
    const ColumnLayout& ListLayout() override { return layout_; }
    EntryListDisplay ListDisplay() override { return display; }
    int32_t ListWindowType() override { return windowType; }
    bool IsEmbeddedPane() override { return embedded; }
    // The geometry's total leaves out the path column's measured width, so it is added here.
    // Without a path column that width stays 0.
    int32_t WidestRowWidth() override { return geometry_.totalWidth + pathColumnWidth; }
    int32_t PathPixelWidth() override { return pathPixelWidth; }
    int32_t RootPathLength() override { return rootLength; }
    FileSystem* ListFileSystem() override { return fileSystem_; }
    uint32_t PresentDriveMask() override { return presentDrives; }
    // Only records the request and leaves the entries alone, so a test can tell a forwarded range
    // from marks that were really set.
    void MarkRange(int32_t first, int32_t last, int32_t mode) override {
        markRanges.push_back({first, last, mode});
    }
    // The call carries no mode; the 0 merely fills the third member of Range.
    void NoteMarksSet(int32_t first, int32_t last) override { notedMarks.push_back({first, last, 0}); }
    // The lock count is taken at the moment of the call, because the Tab test needs to know
    // whether the loop was still held then; afterwards it would be too late to tell.
    void CycleFileWindows(bool backward) override {
        cycles.push_back({backward, g_InputLoopLock.count > 0});
    }
    // Receives the width a grip's drag or double click has settled on. Any code other than
    // kColumnName is stored as the extension's width. The geometry is computed before the list is
    // told, because the list reads it back from this window while it lays itself out; setting the
    // item count then draws the rows anew.
    void StoreColumnWidth(int32_t code, int32_t width) override {
        (code == kColumnName ? nameWidth : extensionWidth) = width;
        Recompute();
        list->OnLayoutChanged();
        list->SetItemCount(rows_->Count());
    }

    const ColumnGeometry& Geometry() const { return geometry_; }

    struct Range {
        int32_t first, last, mode;
    };
    struct Cycle {
        bool backward, loopHeld;
    };
    EntryListBox* list = nullptr;
    std::vector<ControlEvent> events;
    std::vector<Range> markRanges, notedMarks;
    std::vector<Cycle> cycles;
    std::vector<int32_t> lineXs;  // the drag line's x at each move of a grip
    int32_t nameWidth = kNarrowName;
    int32_t extensionWidth = 0;
    uint32_t presentDrives = 0;
    bool embedded = false;
    // The list asks for this through ListDisplay, so a test may change it on an open window and
    // call Redraw. The column words and widths below and above take effect only through Recompute,
    // so they must be set before Layout or be followed by StoreColumnWidth.
    EntryListDisplay display = {false, true, false, 1};
    uint32_t columnWords[2] = {kFirstColumnWord, kSecondColumnWord};
    int32_t positions = kDirectoryLayoutPositions;
    int32_t windowType = kDirectoryWindowType;
    int32_t rootLength = 0;
    int32_t pathPixelWidth = 0;
    int32_t pathColumnWidth = 0;  // the widest relative path the window measured

private:
    // Builds the geometry in two steps: the column words and the number of positions become a
    // layout, and the layout with the measured widths becomes the pixel columns. It must run again
    // after any change to the words, the positions or the two adjustable widths.
    void Recompute() {
        DecodeColumnLayout(columnWords[0], columnWords[1], positions, &layout_);
        ColumnMetrics metrics = {};
        metrics.gap = g_FontMetrics.blankWidth;
        metrics.smallIconWidth = g_SmallIconWidth;
        metrics.digitWidth = g_FontMetrics.widestDigit;
        metrics.separatorWidth = TextWidth(GetText(8));
        // Starts at 1 because column 0, the icon, has no header text; its width stays 0 from the
        // initialiser.
        for (int32_t code = 1; code < kColumnCodeCount; ++code) metrics.headerWidths[code] = Width(ColumnHeaderTextId(code));
        // The texts of the attribute letters in the order of their cells. Number 337 is missing
        // here because it is the dash drawn for an attribute that is not set, measured separately
        // below.
        const int letters[kAttributeLetters] = {336, 338, 339, 340};
        for (int32_t i = 0; i < kAttributeLetters; ++i) metrics.attributeLetterWidths[i] = Width(letters[i]);
        metrics.absentAttributeWidth = Width(337);
        metrics.nameWidth = nameWidth;
        metrics.extensionWidth = extensionWidth;
        // Room for 13 of the widest digits, while the longest size in the folder, 123,456,789, has
        // 11 characters.
        metrics.sizeColumnWidth = 13 * g_FontMetrics.widestDigit;
        ComputeColumns(metrics, layout_, &geometry_);
    }

    SortedVector* rows_;
    FileSystem* fileSystem_;
    ColumnLayout layout_ = {};
    ColumnGeometry geometry_ = {};
};

// One text record of the list pane: its left edge in the pane's pixels, the text, and the colour
// value the record carries.
struct DrawnText {
    int32_t left;
    std::string text;
    intptr_t colour;
};

// Runs an entry list over five real entries of a scratch folder. SetUp makes and lists the folder,
// each test calls Open for a window and reads results from the display list, the geometry or what
// the window recorded, and TearDown closes whatever is still open. The fixture owns rows_; a
// window only refers to them, so it must go first.
class EntryListTest : public ScriptedLoopTest {
protected:
    void SetUp() override {
        ScriptedLoopTest::SetUp();
        // Both settings are global and outlive the test, so TearDown puts these values back.
        savedWord0_ = g_NumericSettings[0];
        savedWord8_ = g_NumericSettings[8];
        g_NumericSettings[0] &= ~kNoToolTipsBit;
        ASSERT_TRUE(LoadBitmapStrip(GetModuleHandleA(nullptr), nullptr)) << "the bitmap strip resource is missing";
        scratch_.Open("entrylist");
        ASSERT_TRUE(CreateDirectoryA(scratch_.Host("\\SUB").c_str(), nullptr));
        WriteHostFile(scratch_.Host("\\README.TXT"), std::string(1234, 'r'));
        WriteHostFile(scratch_.Host("\\NOTES"), std::string(10, 'n'));
        WriteHostFile(scratch_.Host((std::string("\\") + kLongName + ".DATA").c_str()), "12345");
        MakeSparseHostFile(scratch_.Host("\\BIG.BIN"), 123456789);
        // Gives README.TXT the one attribute letter that the rows test expects in its first
        // attribute cell.
        ASSERT_TRUE(SetFileAttributesA(scratch_.Host("\\README.TXT").c_str(), FILE_ATTRIBUTE_READONLY));
        FileNameString folder = MemPath(scratch_.FileSystemOf(), scratch_.Inner("").c_str());
        rows_ = scratch_.FileSystemOf()->ReadDirectory(folder);
        folder.Release();
        ASSERT_NE(rows_, nullptr) << "the scratch folder could not be listed";
        // SUB, README.TXT, NOTES, BIG.BIN and the long name. The tests' row numbers and loops rely
        // on exactly these five.
        ASSERT_EQ(5, rows_->Count());
    }
    // The window is deleted and the loop settled before the listing, because the list reads the
    // entries through its owner until then.
    void TearDown() override {
        if (owner) owner->Delete(1);
        Settle();
        DeleteDirEntryVector(rows_);
        RemoveHostTree(scratch_.Host(""));
        // The tree is removed with all that the tests put in it, and an empty folder is put back
        // so that Close finds it in place.
        CreateDirectoryA(scratch_.Host("").c_str(), nullptr);
        scratch_.Close();
        FreeBitmapStrip();
        g_NumericSettings[0] = savedWord0_;
        g_NumericSettings[8] = savedWord8_;
        ScriptedLoopTest::TearDown();
    }

    // Opens a window over the given rows, or over the scratch folder's when none are given. The
    // changes in configure must come before Layout, where the columns are computed and the list is
    // made. As configure is a plain function pointer, a lambda passed here cannot capture; tests
    // hand it measured values through static variables.
    void Open(int32_t width = 620, SortedVector* rows = nullptr, void (*configure)(OwnerWindow*) = nullptr) {
        owner = new OwnerWindow(width, rows ? rows : rows_, scratch_.FileSystemOf());
        if (configure) configure(owner);
        owner->Layout(owner->GetClientWidth(), owner->GetClientHeight());
        UseWindow(owner);
        Settle();
    }

    // Lets a test open one window per case. Clearing the pointer keeps TearDown from deleting the
    // same window again.
    void CloseWindow() {
        owner->Delete(1);
        owner = nullptr;
        Settle();
    }

    // Looks up a row by its full name, since the position depends on the listing's order. A name
    // that is not found fails the test but still gives row 0, so that callers can go on indexing
    // the rows.
    int32_t RowOf(const char* name) const {
        for (int32_t i = 0; i < rows_->Count(); ++i)
            if (std::string(Entry(i)->name.CStr()) == name) return i;
        ADD_FAILURE() << name << " is not listed";
        return 0;
    }
    DirEntry* Entry(int32_t row) const { return static_cast<DirEntry*>(rows_->GetAt(row)); }
    // The scratch folder's listing, or a folder's below it, as a listing
    // that owns its entries.
    DirListingCache* ListFolder(const char* below) {
        FileNameString path = MemPath(scratch_.FileSystemOf(), scratch_.Inner(below).c_str());
        SortedVector* read = scratch_.FileSystemOf()->ReadDirectory(path);
        EXPECT_NE(read, nullptr) << below;
        // The caller deletes the listing, and the entries go with it. The path is released only
        // after the listing has been built from it.
        auto* listing = new DirListingCache(read, path, nullptr, 0);
        path.Release();
        return listing;
    }
    std::string ScratchHost(const char* name) const { return scratch_.Host(name); }
    int32_t ScratchInnerLength() const { return int32_t(scratch_.Inner("").size()); }

    // The texts drawn in a row of the list pane, from the left.
    std::vector<DrawnText> RowTexts(int32_t row) {
        // The row's top edge in the pane: with pitch 18 and top item 0, row 3 covers the pixels 54
        // to 71, and the records whose top lies there belong to it.
        const int32_t pitch = owner->list->GetPitch(), top = (row - owner->list->GetTopItem()) * pitch;
        std::vector<DrawnText> texts;
        DisplayList& records = owner->GetDisplayList();
        for (DisplayRecord* r = records.First(); r != records.End(); r = r->next) {
            // The header band's records are in the same display list, so the pane has to be
            // compared as well as the kind.
            if (r->pane != owner->list->GetPane() || r->kind != kDisplayText) continue;
            if (r->top < top || r->top >= top + pitch) continue;
            texts.push_back({r->left, r->Text()->CStr(), r->value1});
        }
        // The order of the records is the order of drawing; sorting by the left edge lets the
        // tests read the cells as columns.
        std::sort(texts.begin(), texts.end(), [](const DrawnText& a, const DrawnText& b) { return a.left < b.left; });
        return texts;
    }
    // The texts of RowTexts without their positions. A column that draws nothing leaves no empty
    // word, so the words after it move up by one.
    std::vector<std::string> RowWords(int32_t row) {
        std::vector<std::string> words;
        for (const DrawnText& t : RowTexts(row)) words.push_back(t.text);
        return words;
    }

    // The client point in the middle of a header grip.
    POINT GripPoint(int32_t id) {
        const Control* grip = owner->FindControlById(id);
        EXPECT_NE(grip, nullptr) << "grip " << id;
        // A missing grip has already failed the test above; the point only avoids reading through
        // a null pointer.
        if (!grip) return {0, 0};
        return {(grip->GetLeft() + grip->GetRight()) / 2, (grip->GetTop() + grip->GetBottom()) / 2};
    }
    // Tests change entries directly, which the list cannot notice. Setting the same count again
    // makes it draw the rows from the changed entries.
    void Redraw() { owner->list->SetItemCount(rows_->Count()); }

    OwnerWindow* owner = nullptr;
    SortedVector* rows_ = nullptr;

private:
    NativeScratch scratch_;
    int32_t savedWord0_ = 0, savedWord8_ = 0;
};

// Compares the first cells of four entries as literal texts and the last two with the entry's own
// formatted time. NOTES has no extension, so its size comes right after its name; SUB shows text
// 504 where a file has its size.
TEST_F(EntryListTest, RowsShowTheirEntryInEveryVisibleColumn) {
    Open();
    const std::string dash = GetText(337).CStr(), readOnly = GetText(336).CStr();
    const struct Case {
        const char* name;
        std::vector<std::string> leading;  // name, extension, size, first attribute cells
    } cases[] = {
        {"README.TXT", {"README", "TXT", "1,234", readOnly, dash, dash}},
        {"NOTES", {"NOTES", "10", dash, dash, dash}},
        {"BIG.BIN", {"BIG", "BIN", "123,456,789", dash, dash, dash}},
        {"SUB", {"SUB", GetText(504).CStr()}},
    };
    for (const Case& c : cases) {
        const int32_t row = RowOf(c.name);
        const std::vector<std::string> words = RowWords(row);
        // Must stop the test here, as the range built from the words below would otherwise run
        // past their end.
        ASSERT_GE(words.size(), c.leading.size()) << c.name;
        EXPECT_EQ(c.leading, std::vector<std::string>(words.begin(), words.begin() + c.leading.size())) << c.name;
        // The modification date and time close the row.
        AutoString date(Entry(row)->lastWriteTime.FormatDate()), time(Entry(row)->lastWriteTime.FormatTime());
        ASSERT_GE(words.size(), 2u) << c.name;
        EXPECT_EQ(date.CStr(), words[words.size() - 2]) << c.name;
        EXPECT_EQ(time.CStr(), words.back()) << c.name;
    }
    // The size is right-aligned to its column, before the column's gap.
    const ColumnGeometry& g = owner->Geometry();
    for (const DrawnText& t : RowTexts(RowOf("BIG.BIN"))) {
        if (t.text != "123,456,789") continue;
        AutoString size(RcString{});
        size->InitCStr("123,456,789");
        // The text's right edge has to lie one blank before the column's end. With a column at
        // 100, 90 wide, and a blank of 4, a text 60 wide would start at 126 and end at 186.
        EXPECT_EQ(g.x[kColumnSize] + g.width[kColumnSize] - g_FontMetrics.blankWidth, t.left + TextWidth(size));
    }
}

// The percentage is the share saved, not the share left. For BIG.BIN, 61,700,000 of 123,456,789
// bytes is just under 50 % and so saves 50 %, while its size of 117.7 MB is shown as 117 MB. An
// entry that grew, 22 bytes from 10, shows 0 % and not a negative number. A packed size of -1
// means there is none and keeps the plain size.
TEST_F(EntryListTest, TheRatioSwitchShowsPackedEntriesCompactWithTheirSaving) {
    Open();
    owner->display.sizesWithRatio = true;
    const struct Case {
        const char* name;
        int64_t packed;
        const char* size;
    } cases[] = {
        {"BIG.BIN", 61700000, "117 MB (50%)"},
        {"README.TXT", 1234, "1,234 (0%)"},  // stored
        {"NOTES", 22, "10 (0%)"},            // grew when encrypted
        {"BIG.BIN", -1, "123,456,789"},      // not packed, on a drive that shows no packed sizes
    };
    for (const Case& c : cases) {
        const int32_t row = RowOf(c.name);
        Entry(row)->packedSize = c.packed;
        Redraw();
        const std::vector<std::string> words = RowWords(row);
        // Searched anywhere in the row, because NOTES without an extension has its size one word
        // earlier than the others.
        EXPECT_NE(words.end(), std::find(words.begin(), words.end(), c.size)) << c.name << " packed " << c.packed;
        // The entries are shared by all cases, and BIG.BIN comes up twice, so its packed size is
        // taken back.
        Entry(row)->packedSize = -1;
    }
}

TEST_F(EntryListTest, ThePathColumnShowsEachEntrysDirectoryAndShiftsTheColumnsAfterIt) {
    WriteHostFile(ScratchHost("\\SUB\\INNER.TXT"), "inner");
    DirListingCache* top = ListFolder("");
    DirListingCache* below = ListFolder("\\SUB");
    SortedVector rows;
    // Holds entries of two listings at once without owning them; each listing deletes its own.
    rows.Init(kVectorNotOwning);
    for (DirListingCache* listing : {top, below})
        for (int32_t i = 0; i < listing->entries.Count(); ++i) rows.Append(listing->entries.GetAt(i));
    // Static so that the lambda passed to Open can use them without a capture.
    static int32_t rootLength, subWidth;
    rootLength = ScratchInnerLength();
    AutoString sub(RcString{});
    sub->InitCStr("SUB");
    subWidth = TextWidth(sub);
    // A search-result window of the scratch folder: icon, name, extension,
    // path, size and attributes.
    Open(620, &rows, [](OwnerWindow* window) {
        // Read from the lowest digit, the positions hold 0, 1, 2, 0xB, 3, 4, 7 and 8, which puts
        // the path, 0xB, between extension and size. The hidden bits start at position 6, so just
        // the first six columns show.
        window->columnWords[0] = 0x8743B210;
        window->columnWords[1] = 0xA965 | (0x3Fu << (kColumnHiddenShift + 6));
        window->positions = kMaxColumnPositions;
        window->windowType = 6;
        window->display.directoryMode = 2;
        window->rootLength = rootLength;
        // The width a window would have measured for its widest relative path, here SUB with a
        // blank on either side.
        window->pathColumnWidth = subWidth + 2 * g_FontMetrics.blankWidth;
    });
    const ColumnGeometry& g = owner->Geometry();
    ASSERT_TRUE(g.pathShown);
    ASSERT_TRUE(g.rightOfPath[kColumnSize]);
    // The geometry's positions do not include the path's width, so everything right of the path is
    // expected this much further right, in the rows and in the header.
    const int32_t shift = owner->pathColumnWidth;
    for (int32_t row = 0; row < rows.Count(); ++row) {
        const DirEntry* entry = static_cast<const DirEntry*>(rows.GetAt(row));
        const std::string name = entry->name.CStr();
        // The listing an entry came from tells which directory it lies in: only entries of the
        // second listing should show a path, and those of the scratch folder itself show none.
        const bool inSub = entry->owner == below;
        const std::vector<DrawnText> texts = RowTexts(row);
        bool pathShown = false;
        for (const DrawnText& t : texts) {
            if (t.left == g.x[kColumnPath] + kListItemMargin) {
                pathShown = t.text == "SUB";
                continue;
            }
            // Directories have no number to align, and texts left of the shifted size column
            // belong to name, extension or path.
            if (entry->IsDirectory() || t.left < g.x[kColumnSize] + shift) continue;
            // The first text right of the path is the size, moved by the path's width.
            AutoString size(RcString{});
            size->InitCStr(t.text.c_str());
            EXPECT_EQ(g.x[kColumnSize] + shift + g.width[kColumnSize] - g_FontMetrics.blankWidth,
                      t.left + TextWidth(size))
                << name;
            break;
        }
        EXPECT_EQ(inSub, pathShown) << name;
    }
    const Control* size = owner->FindControlById(kFirstHeaderButtonId + kColumnSize);
    const Control* path = owner->FindControlById(kFirstHeaderButtonId + kColumnPath);
    ASSERT_NE(size, nullptr);
    ASSERT_NE(path, nullptr);
    const int32_t rowsX = owner->GetSubWindow(owner->list->GetPane())->x;
    EXPECT_EQ(rowsX + g.extensionGrip.right, path->GetLeft()) << "the path's button starts after the grip before it";
    EXPECT_EQ(rowsX + g.x[kColumnSize] + shift, size->GetLeft()) << "the header moves with the rows";

    // The window goes first because it reads the rows, then the array of pointers, then the
    // listings that own the entries.
    CloseWindow();
    rows.FreeArray();
    delete top;
    delete below;
    RemoveHostTree(ScratchHost("\\SUB"));
    ASSERT_TRUE(CreateDirectoryA(ScratchHost("\\SUB").c_str(), nullptr));
}

// The name column is made just wide enough for README, so .TXT has no room in it. With whole names
// on, the name runs on into the extension column and no separate extension is drawn, which makes
// the size the second word.
TEST_F(EntryListTest, AWholeNameMayUseTheExtensionColumnThatFollows) {
    static int32_t baseNameWidth;
    AutoString base(RcString{});
    base->InitCStr("README");
    baseNameWidth = TextWidth(base) + kListItemMargin;
    const struct Case {
        bool namesWhole;
        std::vector<std::string> leading;
    } cases[] = {
        {false, {"README", "TXT"}},
        {true, {"README.TXT", "1,234"}},
    };
    for (const Case& c : cases) {
        Open(620, nullptr, [](OwnerWindow* window) { window->nameWidth = baseNameWidth; });
        owner->display.namesWhole = c.namesWhole;
        Redraw();
        const std::vector<std::string> words = RowWords(RowOf("README.TXT"));
        ASSERT_GE(words.size(), 2u);
        EXPECT_EQ(c.leading, std::vector<std::string>(words.begin(), words.begin() + 2)) << c.namesWhole;
        CloseWindow();
    }
}

TEST_F(EntryListTest, ALongNameEndsInTheEllipsisUntilAGripDoubleClickFitsTheColumn) {
    Open();
    const int32_t row = RowOf((std::string(kLongName) + ".DATA").c_str());
    const std::string ellipsis = GetText(163).CStr();
    std::string shown = RowWords(row).at(0);
    // At least one character of the name must be left before the ellipsis, or the prefix check
    // below would pass on nothing.
    ASSERT_GT(shown.size(), ellipsis.size());
    EXPECT_EQ(ellipsis, shown.substr(shown.size() - ellipsis.size())) << shown;
    // The shown part without the ellipsis must be found at position 0, that is, be the start of
    // the name.
    EXPECT_EQ(0u, std::string(kLongName).find(shown.substr(0, shown.size() - ellipsis.size()))) << shown;
    EXPECT_EQ("DATA", RowWords(row).at(1));

    // A copy, because the double click makes the window compute its geometry anew.
    const GripRange before = owner->Geometry().nameGrip;
    const POINT grip = GripPoint(kNameGripId);
    // Two presses and releases on the same point at the times 0 to 3, close enough together to
    // count as a double click.
    PlayTo(owner, {{0, kLP, grip.x, grip.y}, {1, kLR, grip.x, grip.y}, {2, kLP, grip.x, grip.y},
                   {3, kLR, grip.x, grip.y}},
           14);
    ASSERT_FALSE(owner->events.empty());
    EXPECT_EQ(kNameGripId, owner->events.back().id);
    EXPECT_EQ(int32_t(kActionDoubleClick), owner->events.back().code);
    EXPECT_EQ(kLongName, RowWords(row).at(0)) << "the fitted column shows the whole name";
    EXPECT_EQ("DATA", RowWords(row).at(1));
    EXPECT_GT(owner->Geometry().nameGrip.left, before.left);
    // The control's middle is one pixel right of the grip's left edge, moved by the pane's place
    // in the window.
    EXPECT_EQ(GripPoint(kNameGripId).x, owner->Geometry().nameGrip.left + 1 +
                                             owner->GetSubWindow(owner->list->GetPane())->x)
        << "the grip control follows the column's new edge";
}

TEST_F(EntryListTest, DraggingAGripMovesTheColumnEdgeButNotBelowItsMinimum) {
    const struct Case {
        const char* name;
        int32_t distance;
        bool toMinimum;
    } cases[] = {
        {"wider by 40", 40, false},
        {"narrower by 10", -10, false},
        {"far left stops at the minimum", -1000, true},
    };
    for (const Case& c : cases) {
        Open();
        // Starts 40 pixels wider than usual to leave room for the case that narrows the column by
        // 10 without reaching the minimum.
        owner->nameWidth = kNarrowName + 40;
        owner->StoreColumnWidth(kColumnName, owner->nameWidth);
        const ColumnGeometry before = owner->Geometry();
        const POINT grip = GripPoint(kNameGripId);
        // The hold posts the move at its first repeat, four units after
        // the drag is known, and the release then ends it.
        PlayTo(owner, {{0, kLP, grip.x, grip.y}, {2, kLM, grip.x + c.distance, grip.y},
                       {12, kLR, grip.x + c.distance, grip.y}},
               18);
        // The edge follows the mouse one to one, +40 or -10 on the old width, until the column's
        // minimum stops it. A drag of -1000 therefore gives the minimum and not a negative width.
        const int32_t expected = c.toMinimum ? before.nameMinimumWidth : before.width[kColumnName] + c.distance;
        EXPECT_EQ(expected, owner->Geometry().width[kColumnName]) << c.name;
        ASSERT_FALSE(owner->lineXs.empty()) << c.name;
        // The middle of the grip before the drag, in window coordinates, because the focus frame
        // is measured in those and the geometry in the pane's.
        const int32_t lineAtGrip = owner->GetSubWindow(owner->list->GetPane())->x +
                                   (before.nameGrip.left + before.nameGrip.right) / 2;
        EXPECT_EQ(lineAtGrip + expected - before.width[kColumnName], owner->lineXs.back())
            << c.name << ": the line shows where the edge goes";
        // A left edge of -1 stands for no frame.
        EXPECT_EQ(owner->GetFocusFrame().left, -1) << c.name << ": the drag's line is gone";
        CloseWindow();
    }
}

// Only an exclusive hold changes the colour. The second entry has a use count of 1 and must still
// be drawn in the normal text colour.
TEST_F(EntryListTest, EntriesHeldByAnOperationAreDrawnInTheirColour) {
    Open();
    const int32_t held = RowOf("README.TXT"), free = RowOf("NOTES");
    Entry(held)->inUseCount = kHeldExclusively;
    Entry(free)->inUseCount = 1;
    Redraw();
    const std::vector<DrawnText> heldTexts = RowTexts(held), freeTexts = RowTexts(free);
    ASSERT_FALSE(heldTexts.empty());
    ASSERT_FALSE(freeTexts.empty());
    for (const DrawnText& t : heldTexts) EXPECT_EQ(kColourDisabledText, t.colour) << t.text;
    for (const DrawnText& t : freeTexts) EXPECT_EQ(kColourWindowText, t.colour) << t.text;
    Entry(held)->inUseCount = 0;
    Entry(free)->inUseCount = 0;
}

TEST_F(EntryListTest, HeaderButtonsStandOverTheVisibleColumnsOnly) {
    const struct Case {
        const char* name;
        int32_t windowWidth;
        bool tips;
        std::vector<int32_t> codes;  // columns with a button
    } cases[] = {
        {"every visible column in view", 620, true,
         {kColumnIcon, kColumnName, kColumnExtension, kColumnSize, kColumnAttributes, kColumnModificationDate,
          kColumnModificationTime}},
        {"without tool tips", 620, false,
         {kColumnIcon, kColumnName, kColumnExtension, kColumnSize, kColumnAttributes, kColumnModificationDate,
          kColumnModificationTime}},
        {"a narrow window leaves out what lies beyond its rows", 200, true,
         {kColumnIcon, kColumnName, kColumnExtension}},
    };
    for (const Case& c : cases) {
        // Set either way before each window opens, as the bit keeps its value from the case
        // before.
        if (c.tips) {
            g_NumericSettings[0] &= ~kNoToolTipsBit;
        } else {
            g_NumericSettings[0] |= kNoToolTipsBit;
        }
        Open(c.windowWidth);
        const SubWindow* rows = owner->GetSubWindow(owner->list->GetPane());
        ASSERT_NE(rows, nullptr);
        // With the narrow window the size column may start in view: what
        // counts is that every button lies over visible columns.
        for (int32_t code = 0; code < kColumnCodeCount; ++code) {
            const int32_t id = kFirstHeaderButtonId + code;
            auto* button = static_cast<ColumnHeaderButton*>(owner->FindControlById(id));
            const bool wanted = std::find(c.codes.begin(), c.codes.end(), code) != c.codes.end();
            const int32_t x = owner->Geometry().x[code];
            // A hidden column has the value kColumnHidden instead of a position, so it is ruled
            // out before the comparison. A column counts as in view when its left edge is, even if
            // its end is not.
            const bool inView = x != kColumnHidden && x < rows->width;
            EXPECT_EQ(inView, button != nullptr) << c.name << ": column " << code;
            if (wanted) EXPECT_NE(button, nullptr) << c.name << ": column " << code;
            if (!button) continue;
            EXPECT_GE(button->GetLeft(), rows->x) << c.name << ": column " << code;
            // A column that runs beyond the rows has its button cut at their last pixel.
            EXPECT_LE(button->GetRight(), rows->x + rows->width - 1) << c.name << ": column " << code;
            if (code != kColumnIcon) EXPECT_STREQ(GetText(ColumnHeaderTextId(code)).CStr(), button->Label().CStr());
            // The tool tip is registered under the button's own id, so one lookup per button shows
            // whether tips follow the setting.
            EXPECT_EQ(c.tips, owner->ToolTips().FindById(uintptr_t(id)) != nullptr) << c.name << ": column " << code;
        }
        for (int32_t id : {kNameGripId, kExtensionGripId}) {
            const POINT grip = GripPoint(id);
            // Asks for the control at the grip's middle instead of comparing rectangles: this is
            // the question a mouse press puts, and a button lying over the grip would answer it.
            const Control* found = owner->FindControlAt(grip.x, grip.y);
            ASSERT_NE(found, nullptr) << c.name;
            EXPECT_EQ(id, found->GetId()) << c.name << ": no button covers the grip";
            const int32_t area = id == kNameGripId ? kNameGripDropArea : kExtensionGripDropArea;
            const HitArea* drop = owner->DropAreas().FindById(area);
            ASSERT_NE(drop, nullptr) << c.name;
            EXPECT_EQ(kGripDropKinds, drop->GetDropKinds()) << c.name;
        }
        const Control* name = owner->FindControlById(kFirstHeaderButtonId + kColumnName);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(rows->x + owner->Geometry().x[kColumnName], name->GetLeft()) << c.name;
        // The button stops one pixel before the grip, so the two never compete for the same point.
        EXPECT_EQ(rows->x + owner->Geometry().nameGrip.left - 1, name->GetRight()) << c.name;
        ASSERT_NE(owner->DropAreas().FindById(kEntryListDropArea), nullptr) << c.name;
        CloseWindow();
    }
}

// A click sorts and a right click opens the column popup: both reach the
// window as the column's button with the action.
TEST_F(EntryListTest, AHeaderClickReachesTheWindowAsItsColumnsButton) {
    // The right button's action is the same click code moved up by kRightActionShift, which lets
    // one event code tell the two buttons apart.
    const struct Case {
        const char* name;
        int32_t column;
        uint32_t press, release;
        int32_t code;
    } cases[] = {
        {"click on size", kColumnSize, kLP, kLR, int32_t(kActionClick)},
        {"right click on size", kColumnSize, kRP, kRR, int32_t(kActionClick << kRightActionShift)},
        {"right click on the icon", kColumnIcon, kRP, kRR, int32_t(kActionClick << kRightActionShift)},
    };
    for (const Case& c : cases) {
        Open();
        const Control* button = owner->FindControlById(kFirstHeaderButtonId + c.column);
        ASSERT_NE(button, nullptr) << c.name;
        const int32_t x = (button->GetLeft() + button->GetRight()) / 2;
        const int32_t y = (button->GetTop() + button->GetBottom()) / 2;
        PlayTo(owner, {{0, c.press, x, y}, {1, c.release, x, y}}, 14);
        ASSERT_FALSE(owner->events.empty()) << c.name;
        EXPECT_EQ(kFirstHeaderButtonId + c.column, owner->events.back().id) << c.name;
        EXPECT_EQ(c.code, owner->events.back().code) << c.name;
        CloseWindow();
    }
}

TEST_F(EntryListTest, APressedHeaderButtonShiftsItsLabelByOnePixel) {
    Open();
    auto* size = static_cast<ColumnHeaderButton*>(owner->FindControlById(kFirstHeaderButtonId + kColumnSize));
    ASSERT_NE(size, nullptr);
    // Finds the label by its text among the header band's records, and gives -1, -1 if it was not
    // drawn. It reads the list afresh on each call, because drawing the button in another state
    // replaces the record.
    const auto labelAt = [&]() {
        POINT at = {-1, -1};
        DisplayList& records = owner->GetDisplayList();
        for (DisplayRecord* r = records.First(); r != records.End(); r = r->next) {
            if (r->pane == owner->list->GetHeaderPane() && r->kind == kDisplayText && size->Label().Equals(*r->Text()))
                at = {r->left, r->top};
        }
        return at;
    };
    const SubWindow* band = owner->GetSubWindow(owner->list->GetHeaderPane());
    ASSERT_NE(band, nullptr);
    const POINT up = labelAt();
    // LabelX counts from the window and the record from the header pane, so the pane's position is
    // taken off.
    EXPECT_EQ(size->LabelX() - band->x, up.x);
    // With a right edge of 200, an inset of 4 and a label 30 wide, the label starts at 167 and its
    // last pixel is 196, the inset before the edge.
    EXPECT_EQ(size->GetRight() - kHeaderLabelRightInset + 1, size->LabelX() + TextWidth(size->Label()))
        << "the size label is right-aligned";
    size->DrawState(kControlDrawnPressed, 0);
    EXPECT_TRUE(size->IsPressed());
    const POINT pressed = labelAt();
    EXPECT_EQ(up.x + 1, pressed.x);
    EXPECT_EQ(up.y + 1, pressed.y);
    size->DrawState(kControlDrawnUp, 0);
    EXPECT_FALSE(size->IsPressed());
    EXPECT_EQ(up.x, labelAt().x);
}

TEST_F(EntryListTest, RowsShowMarkedByTheirMarkByte) {
    Open();
    const int32_t row = RowOf("NOTES");
    // Of the eight values of the low three bits, 1, 4 and 5 show as marked: bit 1 must be clear
    // and bit 0 or bit 2 set. Bit 1 hides the mark whatever the others say.
    const bool shown[8] = {false, true, false, false, true, true, false, false};
    for (int state = 0; state < 8; ++state) {
        Entry(row)->stateFlags = uint8_t(state);
        EXPECT_EQ(shown[state], owner->list->IsMarked(row)) << "mark byte " << state;
    }
    // One pixel at the row's far right, where no column reaches.
    Entry(row)->stateFlags = 1;
    const int32_t other = RowOf("SUB");
    // Neither sampled row may be the current one, whose own look could cover the plain or the
    // marked background.
    ASSERT_NE(other, owner->list->GetCurrent());
    ASSERT_NE(row, owner->list->GetCurrent());
    Redraw();
    Settle();
    const SubWindow* pane = owner->GetSubWindow(owner->list->GetPane());
    ASSERT_NE(pane, nullptr);
    // Makes sure that the sampled column of pixels, 3 from the right edge, lies beyond every cell,
    // so that it shows background and no text.
    ASSERT_LT(owner->Geometry().totalWidth, pane->width - 4);
    HDC dc = GetDC(pane->handle);
    const int32_t pitch = owner->list->GetPitch(), x = pane->width - 3;
    // Taken in the middle of the row; row times pitch is its top edge only while the list is not
    // scrolled, as in this freshly opened window.
    EXPECT_EQ(ColourOf(kColourMarkedBackground), GetPixel(dc, x, row * pitch + pitch / 2));
    EXPECT_EQ(ColourOf(kColourWindow), GetPixel(dc, x, other * pitch + pitch / 2));
    ReleaseDC(pane->handle, dc);
    Entry(row)->stateFlags = 0;
}

// Marking has two separate halves. SetMarks only asks the owner to mark a range, which this window
// records without acting on it. OnMarksChanged reports marks as final: the list writes them into
// the entries and tells the owner which rows they were.
TEST_F(EntryListTest, MarkingForwardsRangesAndFinalMarksGoIntoTheEntries) {
    Open();
    owner->list->SetMarks(1, 3, true);
    owner->list->SetMarks(2, 2, false);
    ASSERT_EQ(2u, owner->markRanges.size());
    EXPECT_EQ(1, owner->markRanges[0].first);
    EXPECT_EQ(3, owner->markRanges[0].last);
    EXPECT_EQ(kMarkRangeSet, owner->markRanges[0].mode);
    EXPECT_EQ(kMarkRangeClear, owner->markRanges[1].mode);
    owner->list->OnMarksChanged(1, 3, true);
    // The ranges requested above never reached the entries, so the marks found here come from
    // OnMarksChanged alone, with both ends of 1 to 3 included.
    for (int32_t i = 0; i < rows_->Count(); ++i) EXPECT_EQ(i >= 1 && i <= 3 ? 1 : 0, Entry(i)->stateFlags) << i;
    ASSERT_EQ(1u, owner->notedMarks.size());
    EXPECT_EQ(1, owner->notedMarks[0].first);
    EXPECT_EQ(3, owner->notedMarks[0].last);
    owner->list->OnMarksChanged(1, 3, false);
    for (int32_t i = 0; i < rows_->Count(); ++i) EXPECT_EQ(0, Entry(i)->stateFlags) << i;
}

// As a pane inside another window the list must not switch file windows, so there Tab leads to no
// call at all. Elsewhere the call has to come with the input loop released, and the lock has to be
// free again afterwards in every case.
TEST_F(EntryListTest, TabCyclesTheFileWindowsUnlessTheListIsAnEmbeddedPane) {
    const struct Case {
        const char* name;
        bool embedded;
        int32_t key;
        size_t cycles;
        bool backward;
    } cases[] = {
        {"Tab", false, kKeyTab, 1, false},
        {"Shift+Tab", false, kKeyShiftTab, 1, true},
        {"Tab in a pane", true, kKeyTab, 0, false},
    };
    for (const Case& c : cases) {
        Open();
        owner->embedded = c.embedded;
        owner->FocusControlById(kEntryListId);
        PressKeyIn(owner, c.key);
        ASSERT_EQ(c.cycles, owner->cycles.size()) << c.name;
        if (c.cycles) {
            EXPECT_EQ(c.backward, owner->cycles[0].backward) << c.name;
            EXPECT_FALSE(owner->cycles[0].loopHeld) << c.name << ": the input loop is released first";
        }
        EXPECT_EQ(0, g_InputLoopLock.count) << c.name;
        CloseWindow();
    }
}

// The letters typed in a row add up to one search text, and lower case finds the upper-case names.
// Each case has its own window, so letters left from the case before cannot become part of its
// search.
TEST_F(EntryListTest, TypingTheStartOfANameMakesItsEntryCurrent) {
    const struct Case {
        const char* typed;
        const char* current;
    } cases[] = {
        {"rea", "README.TXT"},
        {"n", "NOTES"},
        {"su", "SUB"},
        {"bi", "BIG.BIN"},
    };
    for (const Case& c : cases) {
        Open();
        owner->FocusControlById(kEntryListId);
        for (const char* key = c.typed; *key; ++key) PressKeyIn(owner, *key);
        EXPECT_EQ(RowOf(c.current), owner->list->GetCurrent()) << c.typed;
        EXPECT_EQ(0, g_InputLoopLock.count) << c.typed;
        CloseWindow();
    }
}

TEST_F(EntryListTest, AltLettersOfPresentDrivesAreTheWindowsKeys) {
    Open();
    // Bit 0 is A:, so bit 2 is C: and bit 19 is T:. The keys below count from the first letter key
    // in the same way, which makes Q the offset 16, whose bit is not set.
    owner->presentDrives = (1u << 2) | (1u << 19);  // C: and T:
    const struct Case {
        const char* name;
        int32_t key;
        bool wanted;
    } cases[] = {
        {"Alt+C", kFirstAltLetterKey + 2, true},
        {"Alt+T", kFirstAltLetterKey + 19, true},
        {"Alt+Q without Q:", kFirstAltLetterKey + 16, false},
        {"Alt+Shift+C", kFirstAltShiftLetterKey + 2, true},
        {"Alt+Shift+A without A:", kFirstAltShiftLetterKey, false},
        {"a plain letter", 'c', false},
    };
    // Alt and Alt+Shift letters are both tested against the same drive mask, while a letter
    // without Alt is left to the search by name.
    for (const Case& c : cases) EXPECT_EQ(c.wanted, owner->list->WantsKey(c.key)) << c.name;
}

}  // namespace
