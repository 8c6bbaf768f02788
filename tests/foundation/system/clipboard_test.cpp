/*
 * Checks that line lists survive the trip to the system clipboard and back, as ANSI and as OEM
 * text, and that a file list can travel beside the text. Write and Read build and take apart the
 * lists around the functions under test, so the test bodies compare plain vectors of strings. The
 * clipboard outlives a single test, so each test first writes or empties it and only then reads.
 * PutRawText and ClipboardHolder play other programs: one places bytes without the usual
 * terminator, the other keeps the clipboard open on a second thread.
 */
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/system/clipboard.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/line_list.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/rc_string.h"
#include "foundation/tasks/task_error.h"
#include "tests/foundation/tasks/task_test_support.h"

uint32_t FakeClock::now = 0;

namespace {

using Lines = std::vector<std::string>;

// Each item is a copy made by NewStringCopy, so the local string can be released at once. The
// caller has to free the list with DeleteStringList.
CountedList* ListOf(const Lines& lines) {
    CountedList* list = NewCountedList();
    for (const std::string& line : lines) {
        RcString text;
        text.InitBuffer(line.data(), static_cast<int32_t>(line.size()));
        list->InsertAt(NewStringCopy(text), list->Count());
        text.Release();
    }
    return list;
}

// Consumes the list. The strings are copied out by their stored length before the list goes, and a
// null list becomes the marker "<null>", so that a failed read shows up in the comparison instead
// of crashing.
Lines TakeLines(CountedList* list) {
    if (!list) return {"<null>"};
    Lines lines;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const RcString& line = *static_cast<const RcString*>(list->GetAt(i));
        lines.emplace_back(line.text, static_cast<size_t>(line.length));
    }
    DeleteStringList(list);
    return lines;
}

// The list stays with this helper, but the drop block is given away: it ends up on the clipboard
// or, when that cannot be opened, is expected to be freed. Callers must not free it.
bool Write(const Lines& lines, bool oem, HGLOBAL drop = nullptr) {
    CountedList* list = ListOf(lines);
    bool written = WriteClipboardLines(list, oem, drop);
    DeleteStringList(list);
    return written;
}

// The default of 1000 columns is wide enough that none of the test lines is cut.
Lines Read(bool oem, int32_t start = 0, int32_t maxColumn = 1000, int32_t tab = 8) {
    return TakeLines(ReadClipboardLines(oem, start, maxColumn, tab));
}

// Puts raw bytes on the clipboard the way another program might. The owner
// window stays: on Wine the data goes when its owner is destroyed.
void PutRawText(UINT format, const void* bytes, size_t size) {
    static HWND owner = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    ASSERT_NE(block, nullptr);
    memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(owner));
    // Emptying makes the window that opened the clipboard its owner, so it has to come between the
    // opening and SetClipboardData.
    EmptyClipboard();
    bool put = SetClipboardData(format, block) != nullptr;
    CloseClipboard();
    // After a successful SetClipboardData the block belongs to the system, so it is freed only on
    // failure. The result is asserted after the clipboard is closed, because a failed assertion
    // returns at once and would leave it open.
    if (!put) GlobalFree(block);
    ASSERT_TRUE(put);
}

void EmptyTheClipboard() {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}

// Another thread holds the clipboard open until released.
class ClipboardHolder {
public:
    ClipboardHolder() {
        opened_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        // Waiting here makes holds valid once the constructor returns, since the thread sets it
        // before signalling opened_.
        WaitForSingleObject(opened_, 10000);
    }
    ~ClipboardHolder() {
        SetEvent(release_);
        // The thread still waits on release_ and closes the clipboard, so it must end before the
        // handles are closed.
        WaitForSingleObject(thread_, 10000);
        CloseHandle(thread_);
        CloseHandle(opened_);
        CloseHandle(release_);
    }
    bool holds = false;

private:
    static DWORD WINAPI Run(void* argument) {
        ClipboardHolder* self = static_cast<ClipboardHolder*>(argument);
        self->holds = OpenClipboard(nullptr) != 0;
        SetEvent(self->opened_);
        WaitForSingleObject(self->release_, 10000);
        // The clipboard is closed on the thread that opened it, which is why the holder keeps that
        // thread alive until its release.
        if (self->holds) CloseClipboard();
        return 0;
    }
    HANDLE opened_, release_, thread_;
};

// GlobalFlags reports GMEM_INVALID_HANDLE for a handle that no longer names a block.
bool HandleFreed(HGLOBAL block) { return GlobalFlags(block) == GMEM_INVALID_HANDLE; }

// Every case runs in the main task of a running task system, as the
// program's clipboard commands do.
using ClipboardTest = TaskSystemTest;

TEST_F(ClipboardTest, WrittenLinesReadBackWithTabsExpanded) {
    ASSERT_TRUE(Write({"one", "two\tx", ""}, false));
    EXPECT_TRUE(ClipboardHasFormat(CF_TEXT));
    EXPECT_EQ(Read(false), (Lines{"one", "two     x", ""}));
    // Starting at column 2 with a limit of 4, "one" has room for "on" and "e" moves to the next
    // line. In the second line the tab fills column 3 only, so "two " is full and "x" follows
    // alone.
    EXPECT_EQ(Read(false, 2, 4, 4), (Lines{"on", "e", "two ", "x", ""}));
}

TEST_F(ClipboardTest, AnsiTextIsOfferedAsOemTextByTheSystem) {
    // The literal is split before the "e", which would otherwise be read as a further digit of the
    // hex escape.
    const char ansi[] = "Gr\xfc\xdf" "e";
    char oem[sizeof(ansi)];
    CharToOemBuffA(ansi, oem, sizeof(ansi));
    ASSERT_TRUE(Write({ansi}, false));
    EXPECT_EQ(Read(true), Lines{oem});
    EXPECT_EQ(Read(false), Lines{ansi});

    ASSERT_TRUE(Write({oem}, true));
    EXPECT_EQ(Read(false), Lines{ansi});
}

TEST_F(ClipboardTest, EmptyClipboardGivesNoLines) {
    EmptyTheClipboard();
    EXPECT_FALSE(ClipboardHasFormat(CF_TEXT));
    EXPECT_EQ(ReadClipboardLines(false, 0, 80, 8), nullptr);
}

TEST_F(ClipboardTest, ForeignTextWithoutNulIsReadToItsBlockEnd) {
    PutRawText(CF_TEXT, "abcdef", 3);
    // Windows hands the bytes over as they are; Wine puts a NUL into the
    // last byte of text without one. Nothing beyond the block is read.
    Lines read = Read(false);
    EXPECT_TRUE(read == Lines{"abc"} || read == Lines{"ab"}) << testing::PrintToString(read);
    // The block holds 5 bytes, yet reading ends at the NUL after "ab".
    PutRawText(CF_TEXT, "ab\0cd", 5);
    EXPECT_EQ(Read(false), Lines{"ab"});
}

TEST_F(ClipboardTest, ClipboardHeldElsewhereFailsCleanlyAndKeepsContents) {
    ASSERT_TRUE(Write({"kept"}, false));
    HGLOBAL drop = GlobalAlloc(GMEM_MOVEABLE, 64);
    {
        // The inner scope ends the holder, and with it the lock on the clipboard, before the
        // contents are read again below.
        ClipboardHolder holder;
        ASSERT_TRUE(holder.holds);
        EXPECT_FALSE(ClipboardHasFormat(CF_TEXT));
        EXPECT_EQ(ReadClipboardLines(false, 0, 80, 8), nullptr);
        EXPECT_FALSE(Write({"lost"}, false, drop));
    }
    EXPECT_TRUE(HandleFreed(drop));
    EXPECT_EQ(Read(false), Lines{"kept"});
}

// Builds a CF_HDROP block: NUL-separated names behind room for a DROPFILES header. The new block's
// header area starts as zeros, so only the offset of the names and the ANSI flag are set. Returns
// null if the block could not be made.
HGLOBAL MakeDropBlock(const Lines& paths) {
    CountedList* list = ListOf(paths);
    HGLOBAL block = LinesToTextBlock(list, true, sizeof(DROPFILES), nullptr);
    DeleteStringList(list);
    if (!block) return nullptr;
    DROPFILES* header = static_cast<DROPFILES*>(GlobalLock(block));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = FALSE;
    GlobalUnlock(block);
    return block;
}

TEST_F(ClipboardTest, DropBlockGoesWithTheTextAsFileList) {
    HGLOBAL drop = MakeDropBlock({"C:\\one.txt", "C:\\dir\\two.txt"});
    ASSERT_NE(drop, nullptr);
    ASSERT_TRUE(Write({"C:\\one.txt", "C:\\dir\\two.txt"}, false, drop));
    EXPECT_EQ(Read(false), (Lines{"C:\\one.txt", "C:\\dir\\two.txt"}));

    ASSERT_TRUE(ClipboardHasFormat(CF_HDROP));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle remains the clipboard's property, so the names are copied out before
    // CloseClipboard and nothing is freed here.
    HDROP files = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    ASSERT_NE(files, nullptr);
    Lines names;
    // The index 0xFFFFFFFF makes DragQueryFileA return the number of files instead of a name.
    UINT count = DragQueryFileA(files, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char name[MAX_PATH];
        DragQueryFileA(files, i, name, MAX_PATH);
        names.push_back(name);
    }
    CloseClipboard();
    EXPECT_EQ(names, (Lines{"C:\\one.txt", "C:\\dir\\two.txt"}));
}

TEST_F(ClipboardTest, WritingAnEmptyListLeavesEmptyText) {
    CountedList* list = NewCountedList();
    EXPECT_TRUE(WriteClipboardLines(list, false, nullptr));
    DeleteStringList(list);
    // As text, no lines and one empty line look the same, so the empty list comes back as one
    // empty line.
    EXPECT_EQ(Read(false), Lines{""});
}

// The clipboard is used from tasks; while it is open no other task may run.
struct ClipboardTaskCase {
    bool written = false;
    Lines read;
    bool done = false;
};

void ClipboardTask(void* argument) {
    ClipboardTaskCase* c = static_cast<ClipboardTaskCase*>(argument);
    c->written = Write({"from a task"}, false);
    c->read = Read(false);
    // Set last, because the test waits for this flag and then reads the other two fields.
    c->done = true;
}

TEST_F(ClipboardTest, TasksExchangeLinesWithTheClipboard) {
    ClipboardTaskCase c;
    CreateTask(ClipboardTask, &c, kTaskOrdinary);
    ASSERT_TRUE(RunUntil([&] { return c.done; }));
    EXPECT_TRUE(c.written);
    EXPECT_EQ(c.read, Lines{"from a task"});
    EXPECT_FALSE(InNoSwitch());
}

}  // namespace
