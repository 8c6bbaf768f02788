/*
 * Checks the alias builder on its own, then the guard against a directory held in memory, so no
 * real file is renamed. The fixture replaces the guard's find, exists and move calls and the error
 * box with fakes, which reach the running test's directory through a global pointer. A test that
 * expects a question scripts the answer before calling Protect, then compares the result with the
 * moves, questions and error texts recorded. Restore is tested as the second half of the same
 * exchange, undoing what Protect moved.
 */
#include "fs/native/short_name_guard.h"

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "fs/file_errors.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/question_script.h"

namespace {

struct AliasCase {
    const char* longName;
    int32_t number;
    const char* alias;
};

TEST(ShortAlias, FollowsTheNamingRule) {
    // The base and "~number" share eight characters. With 10 the suffix takes three, so five
    // letters of the base stay (LONGN~10); 9999999 takes all eight and leaves no base.
    const AliasCase cases[] = {
        {"Longname file.txt", 2, "LONGNA~2.TXT"},
        {"  ..hidden.config", 2, "HIDDEN~2.CON"},   // leading blanks and dots skipped
        {"a b c d e f g.txt", 2, "ABCDEF~2.TXT"},   // blanks in the base skipped
        {"archive.tar.gz", 2, "ARCHIV~2.GZ"},       // base up to the last '.', dots skipped
        {"noextension", 2, "NOEXTE~2"},             // no '.' left at the end
        {"x.", 2, "X~2"},
        {"na+me;x.t[t", 3, "NA_ME_~3.T_T"},         // characters not allowed in 8.3 names
        {"\xe4pfel.txt", 2, "\xc4PFEL~2.TXT"},      // upper-cased through the table
        {"Longname.txt", 9, "LONGNA~9.TXT"},
        {"Longname.txt", 10, "LONGN~10.TXT"},       // the base gives way to the number
        {"Longname.txt", 123456, "L~123456.TXT"},
        {"Longname.txt", 9999999, "~9999999.TXT"},
        {"ab.c d", 2, "AB~2.C D"},
        {"short.t ", 2, "SHORT~2.T"},               // trailing blanks cut
    };
    for (const AliasCase& c : cases) {
        RcString alias = BuildShortAlias(c.longName, c.number);
        EXPECT_STREQ(alias.CStr(), c.alias) << c.longName << " " << c.number;
        // Released only after the comparison, which reads the string's buffer. EXPECT does not
        // leave the loop on a mismatch, so this line is still reached.
        alias.Release();
    }
}

// A directory in memory: long names with the aliases that answer to them.
struct FakeDirectory {
    struct Entry {
        std::string path;   // full path by the long name
        // Stays as it was when FakeMove renames the entry; only path changes.
        std::string alias;  // full path by the short alias
    };
    std::vector<Entry> entries;
    // Matched with exact case, unlike the entries, so names must be inserted in the upper-case
    // form the guard builds.
    std::set<std::string> taken;  // other names that exist
    std::vector<std::string> moves;
    // Read at every move, so a test can let Protect succeed and make only the later Restore fail.
    bool failMoves = false;
    int finds = 0;

    static std::string NameOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }
};
// The fakes are plain functions without a context argument, hence the global. They use it
// unchecked, so it must be set before the guard calls them.
FakeDirectory* g_Directory = nullptr;

int FakeFind(const char* path, char* longName, uint32_t size) {
    ++g_Directory->finds;
    for (const FakeDirectory::Entry& e : g_Directory->entries) {
        // Either name finds the entry, but the long name is what comes back. That lets a caller
        // tell a hit on the alias from a hit on the long name itself.
        if (lstrcmpiA(e.path.c_str(), path) == 0 || lstrcmpiA(e.alias.c_str(), path) == 0) {
            std::string name = FakeDirectory::NameOf(e.path);
            // Counts the terminating zero; a buffer too small is reported as not found.
            if (name.size() + 1 > size) return 0;
            lstrcpyA(longName, name.c_str());
            return 1;
        }
    }
    return 0;
}

// Aliases are not consulted: an entry's own short name does not count as existing here.
int FakeExists(const char* path) {
    if (g_Directory->taken.count(path) != 0) return 1;
    for (const FakeDirectory::Entry& e : g_Directory->entries) {
        if (lstrcmpiA(e.path.c_str(), path) == 0) return 1;
    }
    return 0;
}

int FakeMove(const char* from, const char* to) {
    // Recorded before the failure check, so refused attempts appear in the list too.
    g_Directory->moves.push_back(std::string(from) + " -> " + to);
    if (g_Directory->failMoves) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    for (FakeDirectory::Entry& e : g_Directory->entries) {
        // Compares the long path with exact case, so a move that names the entry by its alias
        // fails.
        if (e.path == from) {
            e.path = to;
            return 1;
        }
    }
    return 0;
}

std::vector<std::string> g_ErrorBoxes;
void RecordErrorBox(const RcString& text, int) { g_ErrorBoxes.push_back(text.CStr()); }

class ShortNameGuardTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        directory.entries.push_back({"C:\\DIR\\Longname file.txt", "C:\\DIR\\LONGNA~1.TXT"});
        g_Directory = &directory;
        g_ShortNameGuardCalls = {FakeFind, FakeExists, FakeMove};
        g_ErrorBoxes.clear();
        g_ShowFsErrorText = RecordErrorBox;
    }
    // The real calls are put back before the pointer is cleared, so no fake stays installed with a
    // null directory.
    void TearDown() override {
        ResetShortNameGuardCalls();
        ResetFsErrorTextBox();
        g_Directory = nullptr;
        TaskSystemTest::TearDown();
    }

    // Returns the guard's answer: 1 to go ahead, 0 when the user declines, -1 when the entry could
    // not be moved aside. Without a source the guard gets a null pointer, yet sourcePath is still
    // initialised so that its Release has a match.
    int Protect(ShortNameGuard& guard, const char* newPath, const char* source = nullptr) {
        FileNameString target;
        target.InitCStr(newPath, 1);
        FileNameString sourcePath;
        sourcePath.InitCStr(source ? source : "", 1);
        int result = guard.Protect(target, source ? &sourcePath : nullptr, 1);
        sourcePath.Release();
        target.Release();
        return result;
    }

    FakeDirectory directory;
};

TEST_F(ShortNameGuardTest, NewNameThatAnswersNothingGoesAheadWithoutQuestion) {
    ShortNameGuard guard;
    EXPECT_EQ(Protect(guard, "C:\\DIR\\OTHER.TXT"), 1);
    EXPECT_EQ(guard.HasMovedEntry(), 0);
    EXPECT_TRUE(directory.moves.empty());
}

TEST_F(ShortNameGuardTest, EntryFoundUnderItsOwnLongNameIsNoClash) {
    ShortNameGuard guard;
    EXPECT_EQ(Protect(guard, "C:\\DIR\\LONGNAME FILE.TXT"), 1);  // same name, other case
    EXPECT_TRUE(Questions().Recorded().empty());
    EXPECT_TRUE(directory.moves.empty());
}

// LONGNA~1 hits the alias of the long-named entry, ~2 is taken, so the entry goes to ~3. Restore
// must then use that same name to bring it back.
TEST_F(ShortNameGuardTest, AliasClashAsksAndMovesTheEntryToTheNextFreeAliasAndBack) {
    directory.taken.insert("C:\\DIR\\LONGNA~2.TXT");
    Questions().Expect(QuestionKind::Confirm, kTextAliasClashHead, IDYES);
    ShortNameGuard guard;
    EXPECT_EQ(Protect(guard, "C:\\DIR\\longna~1.txt"), 1);
    ASSERT_EQ(Questions().Recorded().size(), 1u);
    const std::string& text = Questions().Recorded()[0].text;
    EXPECT_NE(text.find("Longname file.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("LONGNA~1.TXT"), std::string::npos) << "new name upper-cased: " << text;
    EXPECT_EQ(Questions().Recorded()[0].style & MB_YESNO, static_cast<unsigned>(MB_YESNO));
    EXPECT_EQ(guard.HasMovedEntry(), 1);
    ASSERT_EQ(directory.moves.size(), 1u);
    EXPECT_EQ(directory.moves[0], "C:\\DIR\\Longname file.txt -> C:\\DIR\\LONGNA~3.TXT");

    guard.Restore();
    ASSERT_EQ(directory.moves.size(), 2u);
    EXPECT_EQ(directory.moves[1], "C:\\DIR\\LONGNA~3.TXT -> C:\\DIR\\Longname file.txt");
    EXPECT_EQ(guard.HasMovedEntry(), 0);
    EXPECT_TRUE(g_ErrorBoxes.empty());
}

// With ~2 to ~9 taken the first free number is 10, and the base drops from six letters to five.
TEST_F(ShortNameGuardTest, BaseShrinksWhenTheNumberGainsADigit) {
    for (int n = 2; n <= 9; ++n) directory.taken.insert("C:\\DIR\\LONGNA~" + std::to_string(n) + ".TXT");
    Questions().Expect(QuestionKind::Confirm, kTextAliasClashHead, IDYES);
    ShortNameGuard guard;
    EXPECT_EQ(Protect(guard, "C:\\DIR\\LONGNA~1.TXT"), 1);
    ASSERT_EQ(directory.moves.size(), 1u);
    EXPECT_EQ(directory.moves[0], "C:\\DIR\\Longname file.txt -> C:\\DIR\\LONGN~10.TXT");
}

TEST_F(ShortNameGuardTest, DecliningLeavesEverythingAndForbidsTheCall) {
    Questions().Expect(QuestionKind::Confirm, kTextAliasClashHead, IDNO);
    ShortNameGuard guard;
    EXPECT_EQ(Protect(guard, "C:\\DIR\\LONGNA~1.TXT"), 0);
    EXPECT_TRUE(directory.moves.empty());
    // Nothing was moved, so Restore must not attempt a move.
    guard.Restore();
    EXPECT_TRUE(directory.moves.empty());
}

// The entry behind the alias is the very source of the operation, so there is nothing to protect
// and no question is scripted.
TEST_F(ShortNameGuardTest, MovingTheEntryOntoItsOwnAliasIsNoClash) {
    ShortNameGuard guard;
    EXPECT_EQ(Protect(guard, "C:\\DIR\\LONGNA~1.TXT", "C:\\DIR\\Longname file.txt"), 1);
    EXPECT_TRUE(directory.moves.empty());
}

TEST_F(ShortNameGuardTest, EntryThatCannotBeMovedAsideForbidsTheCall) {
    directory.failMoves = true;
    Questions().Expect(QuestionKind::Confirm, kTextAliasClashHead, IDYES);
    ShortNameGuard guard;
    EXPECT_EQ(Protect(guard, "C:\\DIR\\LONGNA~1.TXT"), -1);
    // The error code set by the failing move must still be readable from the guard afterwards.
    EXPECT_EQ(guard.FailureError(), static_cast<uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(guard.HasMovedEntry(), 0);
}

TEST_F(ShortNameGuardTest, FailedMoveBackTellsBothNames) {
    Questions().Expect(QuestionKind::Confirm, kTextAliasClashHead, IDYES);
    ShortNameGuard guard;
    ASSERT_EQ(Protect(guard, "C:\\DIR\\LONGNA~1.TXT"), 1);
    // Set only now, so the move aside to LONGNA~2.TXT has succeeded and just the way back fails.
    directory.failMoves = true;
    guard.Restore();
    ASSERT_EQ(g_ErrorBoxes.size(), 1u);
    EXPECT_NE(g_ErrorBoxes[0].find("LONGNA~2.TXT"), std::string::npos) << g_ErrorBoxes[0];
    EXPECT_NE(g_ErrorBoxes[0].find("Longname file.txt"), std::string::npos) << g_ErrorBoxes[0];
}

TEST_F(ShortNameGuardTest, NamesWithSearchPatternsAreNotLookedUp) {
    ShortNameGuard guard;
    EXPECT_EQ(Protect(guard, "C:\\DIR\\LONG*.TXT"), 1);
    EXPECT_EQ(Protect(guard, "C:\\DIR\\LONGNA~?.TXT"), 1);
    // The counter shows that both wildcard names were let through before any lookup, not merely
    // that nothing matched.
    EXPECT_EQ(directory.finds, 0);
}

}  // namespace
