// Help contexts open their topic, others the contents; the help program is
// replaced, since no help file exists where the tests run.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "foundation/config/config_upcalls.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/help_context.h"

namespace {

struct HelpCall {
    std::string file;
    UINT command;
    ULONG_PTR data;
    int calls;
};
HelpCall g_Call;

BOOL RecordHelp(HWND, const char* file, UINT command, ULONG_PTR data) {
    g_Call = {file, command, data, g_Call.calls + 1};
    return 7;
}

TEST(HelpContext, TopicsAreTheNegatedContextAndOthersOpenTheContents) {
    InitMemory();
    SetWinHelpFunctionForTesting(RecordHelp);
    const struct {
        int32_t context;
        UINT command;
        ULONG_PTR topic;
        int result;
    } cases[] = {
        {int32_t(0x80000001u), HELP_CONTEXT, 0x7FFFFFFF, 7},
        // No signed negation exists; the topic must not widen to 64 bits.
        {int32_t(0x80000000u), HELP_CONTEXT, 0x80000000u, 7},
        {int32_t(0x97F364F7u), HELP_CONTEXT, 0x680C9B09u, 7},
        {-2, HELP_CONTEXT, 2, 7},
        {-1, HELP_CONTENTS, 0, 0},
        {0, HELP_CONTENTS, 0, 0},
        {12, HELP_CONTENTS, 0, 0},
    };
    AutoString directory(g_ConfigUpcalls.programDirectory());
    const std::string file = std::string(directory.CStr()) + GetText(kTextHelpFileName).CStr();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        g_Call = {"", 0, 0, 0};
        EXPECT_EQ(c.result, ShowHelpContext(c.context));
        EXPECT_EQ(1, g_Call.calls);
        EXPECT_EQ(file, g_Call.file);
        EXPECT_EQ(c.command, g_Call.command);
        EXPECT_EQ(c.topic, g_Call.data);
    }
    SetWinHelpFunctionForTesting(nullptr);
}

}  // namespace
