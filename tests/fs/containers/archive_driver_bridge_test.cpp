// The archive-shell driver bridge: which archive path forms the driver is
// asked about, when its answer gives a path, and how a missing driver stays
// silent. The driver is simulated through the seam.
#include "fs/containers/archive_driver_bridge.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/paths/paths.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"

namespace {

// The value is compared but never handed to Windows, because the three seam functions that take it
// are all replaced.
HANDLE const kFakeHandle = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x5A5A));

// A driver that is present or not, active or not, and serves one path form.
struct FakeDriver {
    bool present = true;
    uint32_t activeAnswer = 1;
    // Reported as the returned length, separately from the answer itself, so that a short reply
    // can be simulated.
    DWORD activeBytes = 4;
    std::string servedForm;
    int opens = 0;
    int closes = 0;
    int notices = 0;
    std::vector<std::string> queriedForms;
    std::vector<std::string> rawQueries;  // the whole input of code 9
};
// The seam takes plain functions without a context argument, so they reach the current test's
// driver through this pointer. They use it unchecked: it has to be set whenever the fakes are
// installed.
FakeDriver* g_Driver = nullptr;

HANDLE FakeOpen() {
    // Failed opens count too; the retry test depends on that.
    ++g_Driver->opens;
    return g_Driver->present ? kFakeHandle : INVALID_HANDLE_VALUE;
}

// Stands in for the control call. It answers the two queries with one 32-bit value, counts notices
// and fails the test on a foreign handle or an unknown code.
BOOL FakeControl(HANDLE driver, DWORD code, void* input, DWORD inputSize, void* output, DWORD outputSize,
                 DWORD* returned) {
    EXPECT_EQ(kFakeHandle, driver);
    *returned = 0;
    uint32_t answer = 0;
    switch (code) {
        case kArchiveDriverQueryActive:
            answer = g_Driver->activeAnswer;
            *returned = g_Driver->activeBytes;
            break;
        case kArchiveDriverQueryPath: {
            const char* bytes = static_cast<const char*>(input);
            g_Driver->rawQueries.emplace_back(bytes, inputSize);
            // The text starts behind two 16-bit words and is read up to its zero, so the bridge
            // must send the terminator as well.
            g_Driver->queriedForms.emplace_back(bytes + 4);
            // 2 means that the driver serves this form, 1 that it does not. The comparison is
            // exact, including case.
            answer = g_Driver->queriedForms.back() == g_Driver->servedForm ? 2 : 1;
            *returned = 4;
            break;
        }
        case kArchiveDriverNotice:
            EXPECT_EQ(nullptr, input);
            EXPECT_EQ(nullptr, output);
            ++g_Driver->notices;
            // Returns before the copy below, since a notice carries no buffers.
            return TRUE;
        default:
            ADD_FAILURE() << "unexpected control code " << code;
            return FALSE;
    }
    if (output && outputSize >= 4) memcpy(output, &answer, 4);
    return TRUE;
}

BOOL FakeClose(HANDLE driver) {
    EXPECT_EQ(kFakeHandle, driver);
    ++g_Driver->closes;
    return TRUE;
}

class ArchiveDriverBridgeTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        g_Driver = &driver_;
        g_ArchiveDriverSeam = {FakeOpen, FakeControl, FakeClose};
    }
    void TearDown() override {
        // Must come first: a handle still open has to go to FakeClose, which needs both the seam
        // and g_Driver.
        CloseArchiveDriver();
        ResetArchiveDriverSeam();
        ResetPathServices();
        g_Driver = nullptr;
        TaskSystemTest::TearDown();
    }

    std::string DriverPath(const char* fullPath) {
        RcString result = GetArchiveDriverPath(Text(fullPath));
        // The text is copied out before the reference is given up.
        std::string text = Str(result);
        result.Release();
        return text;
    }

    FakeDriver driver_;
};

struct FormCase {
    const char* fullPath;
    std::vector<std::string> forms;
};

// No form is served here, so the bridge runs through its whole list. For A.ZIP these are the name
// with "~" added, the name with ".~ZP" as extension and the plain name; the other extensions shown
// become a bare ".~".
TEST_F(ArchiveDriverBridgeTest, AsksAboutTheArchivePathFormsInOrder) {
    const FormCase cases[] = {
        {"C:\\D\\A.ZIP:\\X\\F.TXT", {"C:\\D\\A.ZIP~", "C:\\D\\A.~ZP", "C:\\D\\A.ZIP"}},
        // The extension is compared upper-cased.
        {"C:\\D\\a.zip:\\F", {"C:\\D\\a.zip~", "C:\\D\\a.~ZP", "C:\\D\\a.zip"}},
        {"C:\\D\\B.ARJ:\\F", {"C:\\D\\B.ARJ~", "C:\\D\\B.~", "C:\\D\\B.ARJ"}},
        {"C:\\D\\B.TAR.GZ:", {"C:\\D\\B.TAR.GZ~", "C:\\D\\B.TAR.~", "C:\\D\\B.TAR.GZ"}},
        // Without an extension there is no second form.
        {"C:\\D\\ARCHIVE:\\F", {"C:\\D\\ARCHIVE~", "C:\\D\\ARCHIVE"}},
    };
    for (const FormCase& c : cases) {
        driver_.queriedForms.clear();
        EXPECT_EQ("", DriverPath(c.fullPath)) << c.fullPath;
        EXPECT_EQ(c.forms, driver_.queriedForms) << c.fullPath;
    }
}

TEST_F(ArchiveDriverBridgeTest, TheFirstServedFormFollowedByTheInnerPathIsTheResult) {
    driver_.servedForm = "C:\\D\\A.~ZP";
    EXPECT_EQ("C:\\D\\A.~ZP\\X\\F.TXT", DriverPath("C:\\D\\A.ZIP:\\X\\F.TXT"));
    // The third form is not asked about any more.
    EXPECT_EQ((std::vector<std::string>{"C:\\D\\A.ZIP~", "C:\\D\\A.~ZP"}), driver_.queriedForms);
    // Two words 1 and 1, then the form and its zero.
    const std::string expected = std::string("\1\0\1\0", 4) + "C:\\D\\A.ZIP~" + std::string(1, '\0');
    // The first query must be 4 + 11 + 1 = 16 bytes long, so the input size has to include the
    // terminator.
    EXPECT_EQ(expected, driver_.rawQueries.front());

    driver_.servedForm = "C:\\D\\A.ZIP";
    // With nothing behind the archive's colon, the form alone is the result.
    EXPECT_EQ("C:\\D\\A.ZIP", DriverPath("C:\\D\\A.ZIP:"));
}

TEST_F(ArchiveDriverBridgeTest, PathsNotInAnArchiveOnADriveAreNeverOffered) {
    driver_.servedForm = "C:\\A.ZIP";
    for (const char* path : {"C:\\D\\F.TXT", "C:", "", "C:\\A.ZIP:\\B.ZIP:\\F.TXT", "C:\\A.ZIP:\\B.ZIP:"}) {
        EXPECT_EQ("", DriverPath(path)) << path;
    }
    EXPECT_TRUE(driver_.queriedForms.empty());
    // The path is judged before the driver is touched, so an unsuitable one does not even cause an
    // open.
    EXPECT_EQ(0, driver_.opens);
}

TEST_F(ArchiveDriverBridgeTest, AnInactiveDriverIsNotAskedAboutPaths) {
    driver_.servedForm = "C:\\A.ZIP";
    // Pairs of answer and returned length: not active, a value other than 1, and the right value
    // in a reply of two bytes instead of four.
    const std::pair<uint32_t, DWORD> answers[] = {{0, 4}, {2, 4}, {1, 2}};
    for (const auto& answer : answers) {
        driver_.activeAnswer = answer.first;
        driver_.activeBytes = answer.second;
        EXPECT_EQ("", DriverPath("C:\\A.ZIP:\\F"));
    }
    EXPECT_TRUE(driver_.queriedForms.empty());
}

TEST_F(ArchiveDriverBridgeTest, AMissingDriverIsTriedAgainAtEachUseAndStaysSilent) {
    driver_.present = false;
    EXPECT_EQ("", DriverPath("C:\\A.ZIP:\\F"));
    NotifyArchiveDriver();
    // One failed open from the path query and one from the notice: a failure is not remembered.
    EXPECT_EQ(2, driver_.opens);
    EXPECT_EQ(0, driver_.notices);
    // Installed later, it is found at the next use and then kept.
    driver_.present = true;
    NotifyArchiveDriver();
    NotifyArchiveDriver();
    EXPECT_EQ(3, driver_.opens);
    EXPECT_EQ(2, driver_.notices);
    CloseArchiveDriver();
    // The second close finds no open handle, so the count below stays at 1.
    CloseArchiveDriver();
    EXPECT_EQ(1, driver_.closes);
    NotifyArchiveDriver();
    EXPECT_EQ(4, driver_.opens);
}

TEST_F(ArchiveDriverBridgeTest, TheSystemWithoutTheDriverGivesTheEmptyTextAndNoMessage) {
    // Puts the system's own calls back in place of the fakes, so this test expects a machine
    // without the driver.
    ResetArchiveDriverSeam();
    EXPECT_EQ("", DriverPath("W:\\A.ZIP:\\F.TXT"));
    NotifyArchiveDriver();
    CloseArchiveDriver();
    EXPECT_TRUE(Questions().Recorded().empty());
}

DWORD WINAPI NotifyOnOwnThread(void*) {
    NotifyArchiveDriver();
    return 0;
}

TEST_F(ArchiveDriverBridgeTest, NoticesFromOtherThreadsOpenTheDriverWithoutTheTaskSystem) {
    // A no-switch region on this thread would fail the task system's
    // thread check.
    HANDLE thread = CreateThread(nullptr, 0, NotifyOnOwnThread, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    // The wait also makes the plain counters fit to read here, because the other thread has
    // finished with them.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(1, driver_.opens);
    EXPECT_EQ(1, driver_.notices);
}

TEST_F(ArchiveDriverBridgeTest, ShortPathLookUpsNotifyTheDriverOnceInstalled) {
    char folder[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, folder));
    Text path(folder);
    RcString shortPath;
    shortPath.InitCopy(path);
    ToShortPath(&shortPath, false);
    // The look-up before installation sends nothing, which shows that the notice comes from the
    // installed bridge and not from ToShortPath itself.
    EXPECT_EQ(0, driver_.notices);
    InstallArchiveDriverBridge();
    ToShortPath(&shortPath, false);
    EXPECT_EQ(1, driver_.notices);
    shortPath.Release();
}

}  // namespace
