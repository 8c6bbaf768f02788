// The checks the taskbar's side makes on a request before it touches it:
// any process can post one, so every bound is a case here.
#include "hook/requests/shell_requests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hook/requests/request_forms.h"

namespace {

constexpr int32_t kMyComputer = 17;

// Adds no terminator of its own, so each case spells out the NULs it has and a missing one stays
// missing. The copy takes kMenuRequestHeadBytes bytes out of a four-byte csidl, so that constant
// must not exceed four.
std::vector<uint8_t> MenuRequest(int32_t csidl, const std::string& afterHead) {
    std::vector<uint8_t> bytes(kMenuRequestHeadBytes + afterHead.size());
    std::memcpy(bytes.data(), &csidl, kMenuRequestHeadBytes);
    std::memcpy(bytes.data() + kMenuRequestHeadBytes, afterHead.data(), afterHead.size());
    return bytes;
}

// One request and the verdict expected for it. folderPath and nameCount are compared for accepted
// requests only; the rejected rows fill them with "" and 0.
struct MenuCase {
    const char* what;
    std::string afterHead;  // verb, its NUL and the item bytes
    ShellRequestVerdict verdict;
    const char* folderPath;
    int32_t nameCount;
};

// Built by count, because a std::string made from the literal "\0" would stop at the NUL and come
// out empty.
const std::string kNul(1, '\0');

class MenuRequestLayout : public testing::TestWithParam<MenuCase> {};

// Runs once for each row below. Every accepted row must use the verb "properties", as that is
// compared literally.
TEST_P(MenuRequestLayout, IsAcceptedOnlyWithEveryStringInside) {
    const MenuCase& c = GetParam();
    const std::vector<uint8_t> bytes = MenuRequest(kMyComputer, c.afterHead);
    ShellMenuRequestParts parts = {};
    ASSERT_EQ(ParseShellMenuRequest(bytes.data(), int32_t(bytes.size()), &parts), c.verdict) << c.what;
    // After a rejection nothing is expected of parts, so the field checks apply to accepted
    // requests alone.
    if (c.verdict != kRequestAccepted) return;
    EXPECT_EQ(parts.csidl, kMyComputer);
    EXPECT_STREQ(parts.verb, "properties");
    // The path is compared by its reported length, so a length that is off by one, or that counts
    // the NUL, fails here.
    EXPECT_EQ(std::string(parts.folderPath, size_t(parts.folderPathLength)), c.folderPath) << c.what;
    EXPECT_EQ(parts.nameCount, c.nameCount) << c.what;
}

// The first item is a full path closed by a backslash and a NUL; further items are bare names.
// With "C:\dir\a.txt\", "b.txt" and "c.txt" nameCount is 2, since the first item is not counted.
// An empty first item is accepted only when it ends the request; with "b.txt" behind it the
// verdict is kRequestFolderUnterminated.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuRequestLayout,
    testing::Values(
        MenuCase{"one file", "properties" + kNul + "C:\\dir\\a.txt\\" + kNul, kRequestAccepted, "C:\\dir\\a.txt\\", 0},
        MenuCase{"three files of one folder", "properties" + kNul + "C:\\dir\\a.txt\\" + kNul + "b.txt" + kNul +
                                                  "c.txt" + kNul,
                 kRequestAccepted, "C:\\dir\\a.txt\\", 2},
        MenuCase{"the special folder itself", "properties" + kNul + kNul, kRequestAccepted, "", 0},
        MenuCase{"a drive root", "properties" + kNul + "C:\\" + kNul, kRequestAccepted, "C:\\", 0},
        MenuCase{"no NUL after the verb", "properties", kRequestVerbUnterminated, "", 0},
        MenuCase{"nothing behind the verb", "properties" + kNul + "", kRequestNoItems, "", 0},
        MenuCase{"first item without its NUL", "properties" + kNul + "C:\\a.txt\\", kRequestFolderUnterminated, "", 0},
        MenuCase{"first item without its backslash", "properties" + kNul + "C:\\a.txt" + kNul,
                 kRequestFolderUnterminated, "", 0},
        MenuCase{"an empty first item before further names", "properties" + kNul + kNul + "b.txt" + kNul,
                 kRequestFolderUnterminated, "", 0},
        MenuCase{"a further name ending past the request", "properties" + kNul + "C:\\a.txt\\" + kNul + "b.txt",
                 kRequestNameUnterminated, "", 0},
        MenuCase{"an empty further name", "properties" + kNul + "C:\\a.txt\\" + kNul + kNul, kRequestEmptyName, "", 0},
        MenuCase{"an empty component", "properties" + kNul + "C:\\\\a.txt\\" + kNul, kRequestEmptyName, "", 0},
        MenuCase{"a path of only a backslash", "properties" + kNul + "\\" + kNul, kRequestEmptyName, "", 0}));

// Two limits apply: the declared size must lie within the minimum and maximum, both included, and
// the mapped view must hold it.
TEST(MenuRequestSize, IsBoundedAndCheckedAgainstTheMapping) {
    struct Case {
        int64_t declared;
        uint64_t view;
        ShellRequestVerdict verdict;
    };
    // The rows expecting kRequestBadSize for too large a size have a view that would hold it, so
    // only the upper bound can reject them. 8192 bytes in a view of 4096 is the opposite case: an
    // allowed size, but too little mapped.
    const Case cases[] = {
        {kMinMenuRequestBytes, 4096, kRequestAccepted},
        {kMaxMenuRequestBytes, kMaxMenuRequestBytes, kRequestAccepted},
        {kMinMenuRequestBytes - 1, 4096, kRequestBadSize},
        {kMaxMenuRequestBytes + 1, uint64_t(1) << 40, kRequestBadSize},
        {-100, 4096, kRequestBadSize},
        {int64_t(1) << 40, uint64_t(1) << 41, kRequestBadSize},
        {8192, 4096, kRequestShortView},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckMenuRequestSize(c.declared, c.view), c.verdict) << c.declared << " in " << c.view;
    // The head and a single NUL fall below the minimum. The parser is called directly here, so it
    // has to refuse the size itself and not rely on an earlier CheckMenuRequestSize.
    std::vector<uint8_t> tooSmall = MenuRequest(kMyComputer, kNul);
    ShellMenuRequestParts parts;
    EXPECT_EQ(ParseShellMenuRequest(tooSmall.data(), int32_t(tooSmall.size()), &parts), kRequestBadSize);
}

// Takes the sender's order of calls: ask for the size, allocate that much, write, then parse the
// result as the receiver does.
TEST(MenuRequestBuild, WritesWhatTheCheckReadsBack) {
    const std::string items = "C:\\dir\\a.txt\\" + kNul + "b.txt" + kNul;
    const int32_t bytes = ShellMenuRequestBytes(std::strlen("properties"), int32_t(items.size()));
    // The verb takes 10 bytes and its NUL one; the items take 20, which are 13 and 5 characters
    // with a NUL each. The total is therefore the head plus 31.
    ASSERT_EQ(bytes, int32_t(kMenuRequestHeadBytes + std::strlen("properties") + 1 + items.size()));
    // The filler is not zero, so a terminator the writer forgot would not be there by chance.
    std::vector<uint8_t> request(size_t(bytes), 0xCC);
    WriteShellMenuRequest(request.data(), kMyComputer, "properties", std::strlen("properties"), items.data(),
                          int32_t(items.size()));
    ShellMenuRequestParts parts;
    ASSERT_EQ(ParseShellMenuRequest(request.data(), bytes, &parts), kRequestAccepted);
    EXPECT_EQ(parts.nameCount, 1);
    // A result of 0 means that no request can be built, so a caller has to test for it before
    // allocating.
    EXPECT_EQ(ShellMenuRequestBytes(std::strlen("properties"), 0), 0) << "no item bytes";
    EXPECT_EQ(ShellMenuRequestBytes(10, kMaxMenuRequestBytes), 0) << "above the bound";
    EXPECT_EQ(ShellMenuRequestBytes(0, -5), 0) << "negative item length";
}

TEST(StreamRequestSize, IsPositiveAndFitsTheMappingWithItsHead) {
    struct Case {
        int64_t stream;
        uint64_t view;
        ShellRequestVerdict verdict;
    };
    // The head counts against the view: a stream of 4096 less the head just fits 4096 bytes, and
    // one byte more is kRequestShortView. The largest stream accepted is INT32_MAX less the head,
    // which fills a view of INT32_MAX bytes exactly; one more is kRequestBadSize however large the
    // view.
    const Case cases[] = {
        {1, 4096, kRequestAccepted},
        {4096 - kStreamRequestHeadBytes, 4096, kRequestAccepted},
        {4096 - kStreamRequestHeadBytes + 1, 4096, kRequestShortView},
        {0, 4096, kRequestBadSize},
        {-1, 4096, kRequestBadSize},
        {INT32_MIN, 4096, kRequestBadSize},
        // The head added to the largest 32-bit size would wrap a 32-bit sum.
        {INT32_MAX, UINT64_MAX, kRequestBadSize},
        {INT32_MAX - kStreamRequestHeadBytes + 1, UINT64_MAX, kRequestBadSize},
        {INT32_MAX - kStreamRequestHeadBytes, uint64_t(INT32_MAX), kRequestAccepted},
        {INT64_MAX, UINT64_MAX, kRequestBadSize},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckStreamRequestSize(c.stream, c.view), c.verdict) << c.stream;
}

TEST(SkipCount, IsClampedToTheArray) {
    // Each pair is the count given and the count expected. The limit is 20, so 20 stays and 21
    // becomes 20, while negative counts become 0.
    const int64_t counts[][2] = {{0, 0}, {5, 5}, {20, 20}, {21, 20}, {1000, 20}, {-1, 0}, {INT64_MIN, 0}};
    for (const auto& c : counts) EXPECT_EQ(ClampSkipCount(c[0]), c[1]) << c[0];
}

TEST(WideName, FitsOnlyWithItsNulInside) {
    EXPECT_TRUE(WideNameFits(1));
    EXPECT_TRUE(WideNameFits(kMaxWideNameChars));
    // One more character would have been cut, and a cut name can name
    // another item.
    EXPECT_FALSE(WideNameFits(kMaxWideNameChars + 1));
    EXPECT_FALSE(WideNameFits(0));
}

TEST(FolderPath, ParsesOnlyComponentsFollowedByABackslash) {
    struct Case {
        const char* path;
        std::vector<std::string> components;
    };
    // The first component keeps its backslash and later ones lose it: "C:\dir\a.txt\" gives "C:\",
    // "dir" and "a.txt". Text behind the last backslash is dropped, as "tail" is, so a path
    // without any backslash yields nothing.
    const Case cases[] = {
        {"C:\\dir\\a.txt\\", {"C:\\", "dir", "a.txt"}},
        {"C:\\", {"C:\\"}},
        {"Desktop\\x\\", {"Desktop\\", "x"}},
        {"C:\\dir\\tail", {"C:\\", "dir"}},
        {"no backslash", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        FolderPathWalk walk(c.path, int32_t(std::strlen(c.path)));
        std::vector<std::string> found;
        FolderPathComponent component;
        while (walk.Next(&component)) found.emplace_back(component.text, size_t(component.length));
        EXPECT_EQ(found, c.components) << c.path;
    }
}

TEST(FurtherNames, AreWalkedInOrder) {
    const std::vector<uint8_t> bytes =
        MenuRequest(kMyComputer, "open" + kNul + "C:\\a\\" + kNul + "b" + kNul + "report.txt.bak" + kNul);
    ShellMenuRequestParts parts;
    // parts starts out uninitialised, so a failed parse must end the test before the walk reads
    // it.
    ASSERT_EQ(ParseShellMenuRequest(bytes.data(), int32_t(bytes.size()), &parts), kRequestAccepted);
    FurtherNameWalk walk(parts);
    std::vector<std::string> names;
    const char* name;
    int32_t length;
    while (walk.Next(&name, &length)) names.emplace_back(name, size_t(length));
    // The walk begins behind the first item, so "C:\a\" is not among the names, and the dots in
    // "report.txt.bak" do not split it.
    EXPECT_EQ(names, (std::vector<std::string>{"b", "report.txt.bak"}));
}

TEST(RequestForm, IsToldBySignedValueAndMapping) {
    struct Case {
        int32_t value;
        bool mapping;
        ShellRequestForm form;
    };
    // The same value can mean different things: 0 is a capture without a mapping and nothing with
    // one, and -100 without a mapping is no request. INT32_MIN still counts as a menu request, so
    // the form says nothing about a valid size; its negation needs more than 32 bits.
    const Case cases[] = {
        {-kMinMenuRequestBytes, true, kShellRequestMenu},
        {-kMaxMenuRequestBytes, true, kShellRequestMenu},
        {INT32_MIN, true, kShellRequestMenu},
        {100, true, kShellRequestDrag},
        {0, true, kShellRequestNone},
        {kCaptureValue, false, kShellRequestCapture},
        {0, false, kShellRequestCapture},
        {kRegisterDropTargetValue, true, kShellRequestRegisterDropTarget},
        {kRegisterDropTargetValue, false, kShellRequestNone},
        {kRevokeDropTargetValue, false, kShellRequestRevokeDropTarget},
        {-100, false, kShellRequestNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyShellRequest(c.value, c.mapping), c.form) << c.value << " mapping " << c.mapping;
}

}  // namespace
