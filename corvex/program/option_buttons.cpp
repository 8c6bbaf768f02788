/*
 * Translates between the wizard's option buttons and the bits of the option word by walking one
 * constant table. The pointers handed out refer into that table, so they stay valid for the whole
 * run and are not the caller's to free.
 */
#include "corvex/program/option_buttons.h"

#include "corvex/program/converter_resource_ids.h"
#include "corvex/reader/help_contexts.h"
#include "corvex/writer/convert_help.h"

namespace {

// The count must match the buttons listed: a row of two leaves its third entry zeroed, and the
// loops below must not reach it.
constexpr OptionRow kRows[] = {
    {{{CORVEX_OPTION_FOR_PRINT, kOptionForPrint}, {CORVEX_OPTION_RECOMPILE, 0}}, 2},
    {{{CORVEX_OPTION_NO_SHG, kOptionNoShg}, {CORVEX_OPTION_SHG, 0}}, 2},
    {{{CORVEX_OPTION_SPLIT_RTF, kOptionSplitRtf}, {CORVEX_OPTION_ONE_RTF, 0}}, 2},
    {{{CORVEX_OPTION_PAGE_BREAK, kOptionPageBreak}, {CORVEX_OPTION_NO_PAGE_BREAK, 0}}, 2},
    {{{CORVEX_OPTION_EW_SNAPSHOT, kOptionEwSupport}, {CORVEX_OPTION_EW_CONTROL, 0}}, 2},
    {{{CORVEX_OPTION_JUMPS, kOptionJumps}, {CORVEX_OPTION_PAGE_LINKS, kOptionPageLinks}, {CORVEX_OPTION_NO_JUMPS, 0}},
     3},
    {{{CORVEX_OPTION_INDEX, kOptionIndex}, {CORVEX_OPTION_NO_INDEX, 0}}, 2},
    {{{CORVEX_OPTION_TOC, kOptionToc}, {CORVEX_OPTION_NO_TOC, 0}}, 2},
    {{{CORVEX_OPTION_LOCALIZE, kOptionLocalize}, {CORVEX_OPTION_NORMAL_OUTPUT, 0}}, 2},
};

}  // namespace

const OptionRow* OptionRows(int* count) {
    *count = static_cast<int>(sizeof kRows / sizeof kRows[0]);
    return kRows;
}

const OptionRow* RowOfButton(int id) {
    for (const OptionRow& row : kRows)
        for (int i = 0; i < row.count; ++i)
            if (row.buttons[i].id == id) return &row;
    return nullptr;
}

uint32_t OptionButtonBits() {
    uint32_t bits = 0;
    for (const OptionRow& row : kRows)
        for (int i = 0; i < row.count; ++i) bits |= row.buttons[i].bit;
    return bits;
}

int ButtonForOptions(const OptionRow& row, uint32_t options) {
    int cleared = row.buttons[row.count - 1].id;
    for (int i = 0; i < row.count; ++i) {
        // Table order decides when a word holds several bits of a row: with kOptionJumps and
        // kOptionPageLinks both set, the jumps button is returned.
        if (row.buttons[i].bit & options) return row.buttons[i].id;
        if (row.buttons[i].bit == 0) cleared = row.buttons[i].id;
    }
    return cleared;
}
