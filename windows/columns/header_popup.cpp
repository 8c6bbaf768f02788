/*
 * Turns a popup answer into a change of the layout state, and lists the same menu as lines with
 * their check marks. Both functions walk the entries in one order: positions, display switches,
 * then the two placement submenus that need the directory layout. A change to that order has to be
 * made in both, or an answer would act on a different entry than the one shown.
 */
#include "windows/columns/header_popup.h"

#include <algorithm>

#include "windows/columns/column_layout.h"

namespace {

// Replaces only the bits under mask, so the sort keys keep their values. Comparing whole words
// makes a repeated choice of the current placement report no change.
HeaderPopupEffect SetSortBits(HeaderPopupState* state, uint32_t mask, uint32_t bits) {
    const uint32_t word = (state->sortWord & ~mask) | (bits & mask);
    if (word == state->sortWord) return kPopupNoChange;
    state->sortWord = word;
    return kPopupSortChanged;
}

}  // namespace

HeaderPopupEffect ApplyHeaderPopupAnswer(int32_t answer, int32_t positionCount, HeaderPopupState* state) {
    if (answer < 0 || positionCount <= 0 || positionCount > kMaxColumnPositions) return kPopupNoChange;
    const int32_t last = positionCount - 1;
    if (answer <= last) {
        state->secondColumnWord ^= ColumnHiddenBit(answer);
        return kPopupLayoutChanged;
    }
    // With 11 positions last is 10, so the switches answer 11 to 13.
    const int32_t firstSwitch = last + kFirstSwitchEntryAfterPositions;
    if (answer < firstSwitch + kDisplaySwitchCount) {
        int32_t& value = state->switches[answer - firstSwitch];
        value = value ? 0 : 1;
        return kPopupLayoutChanged;
    }
    if (positionCount != kDirectoryLayoutPositions) return kPopupNoChange;
    // A child's answer splits into entry and child: 314 gives entry 14 and child 2, the third
    // directory placement. A bare 14 gives child -1, which the range checks below turn away.
    const int32_t entry = answer % kSubmenuAnswerStep;
    const int32_t child = answer / kSubmenuAnswerStep - 1;
    if (entry == last + kDirectoryPlacementEntryAfterPositions && child >= 0 && child < kDirectoryPlacementCount)
        return SetSortBits(state, kDirectoryPlacementMask, uint32_t(child) << kDirectoryPlacementShift);
    if (entry == last + kContainerPlacementEntryAfterPositions && child >= 0 && child < kContainerPlacementCount)
        return SetSortBits(state, kContainerPlacementMask, uint32_t(child) << kContainerPlacementShift);
    return kPopupNoChange;
}

int32_t ListHeaderPopupLines(const ColumnLayout& layout, const HeaderPopupState& state, HeaderPopupLine* lines) {
    int32_t count = 0;
    const int32_t positions = std::clamp(layout.positionCount, int32_t(0), kMaxColumnPositions);
    for (int32_t p = 0; p < positions; ++p) lines[count++] = {layout.codes[p], 0, true, layout.visible[p]};
    for (int32_t i = 0; i < kDisplaySwitchCount; ++i)
        lines[count++] = {kNoColumn, kDisplaySwitchTexts[i], false, state.switches[i] != 0};
    if (positions != kDirectoryLayoutPositions) return count;
    lines[count++] = {kNoColumn, kDirectoryPlacementHeadText, false, false};
    // The two-bit field holds 0 to 3, so exactly one of the four placements is checked.
    const uint32_t directories = (state.sortWord & kDirectoryPlacementMask) >> kDirectoryPlacementShift;
    for (int32_t i = 0; i < kDirectoryPlacementCount; ++i)
        lines[count++] = {kNoColumn, kDirectoryPlacementTexts[i], false, directories == uint32_t(i)};
    const uint32_t containers = (state.sortWord & kContainerPlacementMask) >> kContainerPlacementShift;
    for (int32_t i = 0; i < kContainerPlacementCount; ++i)
        lines[count++] = {kNoColumn, kContainerPlacementTexts[i], false, containers == uint32_t(i)};
    return count;
}
