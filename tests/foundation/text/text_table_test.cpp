/*
 * Checks the built-in text table through GetText and LookUpText: wording and length of the
 * entries, their storage as static blocks, the record of ids that were asked for but not found,
 * and the rebuild after the table is freed. The suite builds one table that the tests share. The
 * record of missing ids is therefore cleared before each test, and the test that frees the table
 * leaves it built again.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/text/builtin_texts.h"
#include "foundation/text/char_tables.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/text_table.h"

namespace {

class TextTableTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitMemory();
        BuildTextTable();
    }
    void SetUp() override { ClearMissingTexts(); }
};

TEST_F(TextTableTest, PlainTextsHaveTheirFixedWording) {
    const char* plain[] = {"", "\bOK", "\bCancel", "\bYes", "\bNo", "\bRetry", " \n\n\n", "*", ":", "\\"};
    for (int id = 0; id < 10; ++id) {
        EXPECT_STREQ(GetText(id).CStr(), plain[id]) << id;
        // The length leaves out the terminator but counts the leading \b as one character, so
        // "\bOK" has length 3.
        EXPECT_EQ(GetText(id).length, int32_t(strlen(plain[id]))) << id;
        EXPECT_STREQ(g_PlainFileNames[id].CStr(), plain[id]) << id;
        EXPECT_EQ(g_PlainFileNames[id].caseMode, kCaseUndecided) << id;
    }
    EXPECT_EQ(MissingTextCount(), 0);
}

TEST_F(TextTableTest, EveryListedWordingIsTheTextOfItsId) {
    struct Listed {
        int id;
        const char* wording;
    } listed[] = {
#define VEL_TEXT(id, wording) {id, wording},
#include "foundation/text/builtin_texts.inc"
#undef VEL_TEXT
    };
    // An id listed twice with another wording would lose one of them.
    for (const Listed& entry : listed) {
        EXPECT_STREQ(GetText(entry.id).CStr(), entry.wording) << entry.id;
        EXPECT_EQ(GetText(entry.id).length, int32_t(strlen(entry.wording))) << entry.id;
    }
    EXPECT_EQ(MissingTextCount(), 0);
}

TEST_F(TextTableTest, EntriesAreStaticAndSharedWithoutCounting) {
    const RcString& entry = GetText(2);
    EXPECT_TRUE(entry.IsStaticBlock());
    EXPECT_EQ(entry.text, LookUpText(2));
    RcString copy;
    copy.InitCopy(entry);
    EXPECT_EQ(copy.text, entry.text);
    // Two strings point at this text now, yet the count stays 1, because static blocks are shared
    // without counting.
    EXPECT_EQ(entry.RefCount(), 1);
    copy.Release();
    EXPECT_EQ(entry.RefCount(), 1);
    EXPECT_STREQ(GetText(2).CStr(), "\bCancel");
}

TEST_F(TextTableTest, MissingIdGivesEmptyTextAndIsRecorded) {
    const RcString& outside = GetText(kTextCount);
    EXPECT_EQ(outside.length, 0);
    EXPECT_EQ(outside.text, SharedEmptyText().text);
    // The second miss raises the count to 2, but the first missing id stays kTextCount.
    GetText(-1);
    EXPECT_EQ(MissingTextCount(), 2);
    EXPECT_EQ(FirstMissingTextId(), kTextCount);
    ClearMissingTexts();
    EXPECT_EQ(MissingTextCount(), 0);
    EXPECT_EQ(FirstMissingTextId(), -1);
    // A failed lookup gives a null pointer here, where GetText hands out the shared empty text.
    EXPECT_EQ(LookUpText(kTextCount), nullptr);
    EXPECT_EQ(LookUpText(-1), nullptr);
}

TEST_F(TextTableTest, TableIsRebuiltAfterFree) {
    FreeTextTable();
    EXPECT_EQ(g_TextTable, nullptr);
    EXPECT_EQ(g_PlainFileNames[9].length, 0);
    EXPECT_STREQ(GetText(9).CStr(), "\\");  // built again on first use
    EXPECT_NE(g_TextTable, nullptr);
    EXPECT_STREQ(g_PlainFileNames[9].CStr(), "\\");
    EXPECT_EQ(ToUpperChar('a'), 'A');
}

}  // namespace
