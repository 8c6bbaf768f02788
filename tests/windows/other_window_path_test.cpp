/*
 * Runs GetOtherWindowPath over real windows and the two operand text functions over plain values.
 * The window tests hook CollectListed into g_OtherWindowServices, so the ids in g_Listed,
 * bottom-most first, decide which windows the search sees. The globals also let a test name a
 * window that is already deleted and count how often the search asked for the list. The text tests
 * need no windows: Counts and Group wrap the calls with fixed words, so that only numbers and
 * kinds vary.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/containers/sorted_vector.h"
#include "windows/other/operand_texts.h"
#include "windows/other/other_window_path.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"

namespace {

// The windows the stand-in collector lists, bottom-most first; the first
// collection may list a window that has gone.
std::vector<int32_t> g_Listed;
// kNoWindow switches the extra entry off; any other id is put in front of g_Listed, as the
// bottom-most window.
int32_t g_GoneFirst = kNoWindow;
bool g_GoneAlways = false;
// Counts the calls of CollectListed, which shows whether the search started over.
int g_Collections = 0;

// The list holds ids in the form of pointer values, not addresses; the cast through intptr_t gives
// the id the width of a pointer.
void CollectListed(SortedVector* serials) {
    // The increment stands first in the condition, so a collection is counted even when no gone
    // window is set.
    if ((g_Collections++ == 0 || g_GoneAlways) && g_GoneFirst != kNoWindow)
        serials->Append(reinterpret_cast<void*>(static_cast<intptr_t>(g_GoneFirst)));
    for (int32_t serial : g_Listed) serials->Append(reinterpret_cast<void*>(static_cast<intptr_t>(serial)));
}

class OtherWindowPathTest : public WindowTest {
protected:
    // The globals outlive each test, so all four are set back here before the collector is hooked
    // in.
    void SetUp() override {
        WindowTest::SetUp();
        g_Listed.clear();
        g_GoneFirst = kNoWindow;
        g_GoneAlways = false;
        g_Collections = 0;
        g_OtherWindowServices.collect = CollectListed;
    }
    // The services are put back before the base class takes the windows down, the reverse of the
    // order in SetUp.
    void TearDown() override {
        ResetOtherWindowServices();
        WindowTest::TearDown();
    }

    // Returns a plain string that can be compared; the characters are copied before Release, after
    // which path must not be read.
    static std::string OtherPath(int32_t startingSerial) {
        Text fallback("C:\\DEFAULT");
        RcString path = GetOtherWindowPath(fallback, startingSerial);
        std::string text = Str(path);
        path.Release();
        return text;
    }
};

TEST_F(OtherWindowPathTest, OnlyTheStartingWindowGivesTheDefault) {
    auto* front = new ProbeWindow(300, 40, 200, 120, 0, "C:\\A");
    g_Listed = {front->GetId()};
    EXPECT_EQ("C:\\DEFAULT", OtherPath(front->GetId()));
    // Started from no window, the one window is the other one.
    EXPECT_EQ("C:\\A", OtherPath(kNoStartingWindow));
    // With nothing listed there is no other window either, even when the search starts from none.
    g_Listed = {};
    EXPECT_EQ("C:\\DEFAULT", OtherPath(kNoStartingWindow));
}

// The number "[1] " in front of the title is cut off, so "[1] D:\X" gives "D:\X".
TEST_F(OtherWindowPathTest, FromTheFrontOfTwoTheBackOnesPathWithoutItsNumber) {
    auto* back = new ProbeWindow(40, 40, 200, 120, 0, "[1] D:\\X");
    auto* front = new ProbeWindow(300, 40, 200, 120, 0, "C:\\A");
    g_Listed = {back->GetId(), front->GetId()};
    EXPECT_EQ("D:\\X", OtherPath(front->GetId()));
    EXPECT_EQ("D:\\X", OtherPath(kNoStartingWindow));
    // From the back one, the topmost is the other one.
    EXPECT_EQ("C:\\A", OtherPath(back->GetId()));
}

// Both ends are cut here: "[2] " in front and " <*.TXT>" behind leave "D:\X".
TEST_F(OtherWindowPathTest, ASearchResultWindowGivesItsPathWithoutTheResult) {
    auto* back = new ProbeWindow(40, 40, 200, 120, 0, "[2] D:\\X <*.TXT>");
    auto* front = new ProbeWindow(300, 40, 200, 120, 0, "C:\\A");
    g_Listed = {back->GetId(), front->GetId()};
    EXPECT_EQ("D:\\X", OtherPath(front->GetId()));
}

TEST_F(OtherWindowPathTest, AWindowGoneMeanwhileStartsTheSearchAgain) {
    auto* gone = new ProbeWindow(40, 40, 200, 120, 0, "E:\\GONE");
    // The id is read before Delete, because the object must not be touched afterwards.
    const int32_t goneId = gone->GetId();
    auto* back = new ProbeWindow(40, 200, 200, 120, 0, "D:\\X");
    auto* front = new ProbeWindow(300, 40, 200, 120, 0, "C:\\A");
    gone->Delete(1);
    Settle();
    // The first collection names the gone window as the one behind.
    g_Listed = {front->GetId()};
    // The first list is gone, front. Leaving out front gives only the gone window, so the list is
    // collected again; the second holds front alone and the default is the answer.
    g_GoneFirst = goneId;
    EXPECT_EQ("C:\\DEFAULT", OtherPath(front->GetId()));
    EXPECT_EQ(2, g_Collections);
    // A count of 0 makes the next collection name the gone window again. The list is then gone,
    // back, front, and back is found before the gone one is reached, so one collection is enough.
    g_Collections = 0;
    g_Listed = {back->GetId(), front->GetId()};
    EXPECT_EQ("D:\\X", OtherPath(front->GetId()));
    EXPECT_EQ(1, g_Collections);
}

// The search must give up after some number of collections. The test asks only for more than one,
// not for an exact number, and a search without a limit would never return here.
TEST_F(OtherWindowPathTest, AListThatKeepsNamingAGoneWindowEndsWithTheDefault) {
    auto* gone = new ProbeWindow(40, 40, 200, 120, 0, "E:\\GONE");
    const int32_t goneId = gone->GetId();
    auto* front = new ProbeWindow(300, 40, 200, 120, 0, "C:\\A");
    gone->Delete(1);
    Settle();
    g_Listed = {front->GetId()};
    g_GoneFirst = goneId;
    g_GoneAlways = true;
    EXPECT_EQ("C:\\DEFAULT", OtherPath(front->GetId()));
    EXPECT_LT(1, g_Collections);
}

std::string Counts(int32_t files, int32_t directories) {
    Text prefix("Delete ");
    Text suffix("?");
    Text addition(" with their contents");
    RcString text = DescribeOperandCounts(prefix, suffix, addition, files, directories);
    std::string result = Str(text);
    text.Release();
    return result;
}

std::string Group(int32_t kind, int32_t first, int32_t second) {
    Text prefix("Delete ");
    Text suffix("?");
    Text addition(" with their contents");
    RcString text = DescribeOperandGroup(prefix, suffix, addition, OperandSummary{kind, first, second});
    std::string result = Str(text);
    text.Release();
    return result;
}

// The addition follows two directories but not a single one, and files alone do not bring it. With
// both counts at 0 only prefix and suffix are left, which gives "Delete ?".
TEST(OperandTexts, CountsNameFilesThenDirectories) {
    EXPECT_EQ("Delete 1 file and 2 directories with their contents?", Counts(1, 2));
    EXPECT_EQ("Delete 1 directory?", Counts(0, 1));
    EXPECT_EQ("Delete 3 files?", Counts(3, 0));
    EXPECT_EQ("Delete 12 files and 1 directory?", Counts(12, 1));
    EXPECT_EQ("Delete ?", Counts(0, 0));
}

// For contents and marks the added shallow value does not change the text. A one-entry group shows
// neither the 7 nor the suffix, and the unknown kinds 6 and -1 give the prefix alone.
TEST(OperandTexts, GroupsByTheirKind) {
    const struct {
        int32_t kind, first, second;
        const char* text;
    } cases[] = {
        {kOperandGroupContents, 2, 1, "Delete 2 files and 1 directory?"},
        {kOperandGroupMarks, 0, 3, "Delete 3 directories with their contents?"},
        {kOperandGroupContents + kOperandGroupShallow, 1, 0, "Delete 1 file?"},
        {kOperandGroupMarks + kOperandGroupShallow, 4, 4, "Delete 4 files and 4 directories with their contents?"},
        {kOperandGroupOneEntry, 1, 7, "Delete the contents of the directory"},
        {kOperandGroupOneEntry + kOperandGroupShallow, 0, 7, "Delete the directory"},
        {6, 1, 1, "Delete "},
        {-1, 1, 1, "Delete "},
    };
    // The kind is printed on failure, since the loop checks all cases on the same line.
    for (const auto& c : cases) EXPECT_EQ(c.text, Group(c.kind, c.first, c.second)) << c.kind;
}

}  // namespace
