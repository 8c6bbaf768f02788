// Typed dates and file names as dialogs check them: the values they give and
// the explanation shown on the owner, in the error box or not at all.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "foundation/dates/date_layout.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/user_question.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/input_checks.h"

namespace {

constexpr int kTextOk = 1;

// One call of the input message function. The text is copied into a std::string, so it can be
// compared after the call has returned.
struct ShownMessage {
    WindowBase* owner;
    std::string text;
    int buttonTextId;
    int32_t helpContext;
};

// Filled by RecordMessage and emptied in SetUp, so a test counts just its own messages.
std::vector<ShownMessage> g_Shown;
std::vector<int> g_Asked;  // leading text ids of questions through AskUser

void RecordMessage(WindowBase* owner, const RcString& text, int buttonTextId, int32_t helpContext, int) {
    g_Shown.push_back({owner, text.CStr(), buttonTextId, helpContext});
}

// Notes the question's text id and answers 1 without showing anything.
int RecordQuestion(const UserQuestion& question, void*) {
    g_Asked.push_back(question.textId);
    return 1;
}

// Only compared as an address; the message seam never looks inside.
WindowBase* const kOwner = reinterpret_cast<WindowBase*>(uintptr_t(0x1000));

// Replaces both ways an explanation can come out: messages on an owner land in g_Shown, questions
// through AskUser in g_Asked. A test can thus tell which way was taken, or that neither was.
class InputChecks : public testing::Test {
protected:
    void SetUp() override {
        // gtest makes a new fixture object for each test, so the flag is static to keep InitMemory
        // to one call per process.
        static bool memoryStarted = false;
        if (!memoryStarted) InitMemory(), memoryStarted = true;
        // The sample sets day.month.year with dots, the layout in which the case texts are typed.
        ASSERT_TRUE(SetDateLayoutFromSample("22.11.1999"));
        g_Shown.clear();
        g_Asked.clear();
        SetInputMessageFunction(RecordMessage);
        SetUserQuestionHandler(RecordQuestion, nullptr);
    }
    void TearDown() override {
        SetInputMessageFunction(nullptr);
        SetUserQuestionHandler(nullptr, nullptr);
        SetDefaultDateLayout();
    }
};

RcString Text(const char* characters) {
    RcString text;
    text.InitCStr(characters);
    return text;
}

// The time word comes first, as in SetDosDateTime. Both are uint16_t, so the compiler would accept
// them swapped.
DateTime Local(uint16_t timeWord, uint16_t dateWord) {
    DateTime moment;
    moment.SetDosDateTime(timeWord, dateWord);
    return moment;
}

// startOfDay decides the time of a text that has a date alone: true expects time word 0, false
// expects kDosTimeLast. For an invalid row the two words are not compared.
struct DateCase {
    const char* text;
    bool startOfDay;
    bool valid;
    uint16_t timeWord, dateWord;  // both 0: the null DateTime
};

const uint16_t kChristmasEve = MakeDosDate(1994, 12, 24);

const DateCase kDateCases[] = {
    {"", true, true, 0, 0},
    {"   ", false, true, 0, 0},
    {"24.12.1994", true, true, 0, kChristmasEve},
    {"24.12.94", false, true, kDosTimeLast, kChristmasEve},
    {" 24.12.94 18:30:00 ", false, true, MakeDosTime(18, 30, 0), kChristmasEve},
    {"18:30:00 24.12.94", true, true, MakeDosTime(18, 30, 0), kChristmasEve},
    {"1.1.2000 0:0:2", true, true, MakeDosTime(0, 0, 2), MakeDosDate(2000, 1, 1)},
    // A time needs a date.
    {"18:30:00", true, false, 0, 0},
    // A date inside a time.
    {"18:24.12.94:00", true, false, 0, 0},
    {"24.12.94 18:30", true, false, 0, 0},
    {"31.2.1995", true, false, 0, 0},
    {"24.12.94 25:00:00", true, false, 0, 0},
    {"24.12.94 :30:00", true, false, 0, 0},
    {"yesterday", true, false, 0, 0},
};

TEST_F(InputChecks, DateTimeTextsGiveTheirMomentOrAreRefused) {
    for (const DateCase& c : kDateCases) {
        SCOPED_TRACE(c.text);
        AutoString text(Text(c.text));
        DateTime result;
        // Starts from a non-null value, so a blank text passes only if the parser itself stores
        // the null moment.
        result.SetValue(1);
        const int valid = ParseDateTimeText(text, c.startOfDay, &result, nullptr, false);
        EXPECT_EQ(c.valid ? 1 : 0, valid);
        if (!c.valid) continue;
        // The date word decides, because a time word of 0 is also plain midnight: "24.12.1994" at
        // the start of the day has time 0 and a real date.
        const DateTime expected = c.dateWord ? Local(c.timeWord, c.dateWord) : DateTime{0, 0};
        EXPECT_EQ(expected.Value(), result.Value());
    }
    EXPECT_TRUE(g_Shown.empty()) << "nothing is shown without an owner";
    EXPECT_TRUE(g_Asked.empty());
}

TEST_F(InputChecks, AWrongDateExplainsTheFormatOnTheOwner) {
    AutoString text(Text("18:30:00"));
    DateTime result;
    EXPECT_EQ(0, ParseDateTimeText(text, true, &result, kOwner, false));
    ASSERT_EQ(1u, g_Shown.size());
    EXPECT_EQ(kOwner, g_Shown[0].owner);
    EXPECT_EQ(kTextOk, g_Shown[0].buttonTextId);
    EXPECT_EQ(kDateFormatHelpContext, g_Shown[0].helpContext);
    // The explanation is three stored texts with the reference date between them, so the date
    // appears twice: start, date, middle, date, end.
    AutoString reference(ReferenceDateText());
    const std::string expected = std::string(GetText(kTextDateFormatStart).CStr()) + reference.CStr() +
                                 GetText(kTextDateFormatMiddle).CStr() + reference.CStr() +
                                 GetText(kTextDateFormatEnd).CStr();
    EXPECT_EQ(expected, g_Shown[0].text);
    // The expected text is built with the same ReferenceDateText, so this separate check pins the
    // date to the layout set in SetUp.
    EXPECT_NE(std::string::npos, expected.find("24.12.1994"));
}

// Blanks and mistakes both give an empty result, so mistake tells them apart.
struct NameCase {
    const char* text;
    const char* result;  // "" for blanks and mistakes
    bool mistake;
};

const NameCase kNameCases[] = {
    {"report.txt  ", "report.txt", false},
    {"*.t?t", "*.t?t", false},
    {"    ", "", false},
    {"", "", false},
    {"a|b", "", true},
    {"c:\\x", "", true},
};

TEST_F(InputChecks, FileNamesLoseTrailingBlanksAndMistakesGiveTheShortText) {
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(c.text);
        AutoString text(Text(c.text));
        AutoString result;
        // A null text stands for no error; the check after the call relies on it.
        RcString error = {nullptr, 0};
        // Gives up what the AutoString holds before its inner string is handed out as an output.
        result->Release();
        CheckFileNameInput(text, &result.Get(), kOwner, false, &error);
        EXPECT_STREQ(c.result, result.CStr());
        EXPECT_EQ(c.mistake, error.text != nullptr);
        if (error.text) {
            EXPECT_STREQ(GetText(kTextBadFileNameShort).CStr(), error.CStr());
            // error is a bare RcString, so it is released by hand, unlike text and result, which
            // are AutoStrings.
            error.Release();
        }
    }
    EXPECT_TRUE(g_Shown.empty()) << "with an error text output nothing is shown";
    EXPECT_TRUE(g_Asked.empty());
}

TEST_F(InputChecks, AWrongFileNameIsExplainedOnTheOwnerOrElseInTheErrorBox) {
    AutoString text(Text("a|b"));
    AutoString onOwner, alone;
    onOwner->Release();
    alone->Release();
    CheckFileNameInput(text, &onOwner.Get(), kOwner, false, nullptr);
    ASSERT_EQ(1u, g_Shown.size());
    EXPECT_EQ(kOwner, g_Shown[0].owner);
    EXPECT_EQ(GetText(kTextBadFileName).CStr(), g_Shown[0].text);
    EXPECT_TRUE(g_Asked.empty());

    // Without an owner the explanation goes through AskUser: g_Shown stays at the one entry from
    // the first call, and g_Asked gains its first.
    CheckFileNameInput(text, &alone.Get(), nullptr, false, nullptr);
    EXPECT_EQ(1u, g_Shown.size());
    EXPECT_EQ(std::vector<int>{kTextBadFileName}, g_Asked);
    EXPECT_STREQ("", alone.CStr());
}

}  // namespace
