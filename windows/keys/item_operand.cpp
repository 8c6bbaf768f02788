/*
 * Chooses between one entry, the selection and nothing from the mark count, the marks and a row
 * index. It only reads the list, through the callback it is given.
 */
#include "windows/keys/item_operand.h"

namespace {

constexpr int32_t kSeveral = 2;

ItemOperand Nothing() { return {OperandKind::kNothing, -1}; }
ItemOperand Entry(int32_t index) { return {OperandKind::kEntry, index}; }
ItemOperand Selection() { return {OperandKind::kSelection, -1}; }

bool InList(const ListMarks& marks, int32_t index) { return index >= 0 && index < marks.entryCount; }

// The one marked entry, searched from the end; -1 when the counters and
// the marks disagree.
int32_t LastMarked(const ListMarks& marks) {
    // Stops at the first marked entry from the end, so the callback sees only indexes inside the
    // list.
    for (int32_t index = marks.entryCount - 1; index >= 0; --index) {
        if (marks.isMarked(marks.list, index)) return index;
    }
    return -1;
}

}  // namespace

ItemOperand ChooseKeyOperand(const ListMarks& marks) {
    if (marks.markedCount >= kSeveral) return Selection();
    if (marks.markedCount == 1) {
        const int32_t marked = LastMarked(marks);
        if (marked >= 0) return Entry(marked);
    }
    // Also reached when the count says one but no mark is found; a current row of -1 then gives
    // nothing.
    return InList(marks, marks.current) ? Entry(marks.current) : Nothing();
}

ItemOperand ChooseRowOperand(const ListMarks& marks, int32_t row) {
    if (!InList(marks, row)) return Nothing();
    if (marks.markedCount >= kSeveral && marks.isMarked(marks.list, row)) return Selection();
    // An unmarked row acts alone, even while other entries are marked.
    return Entry(row);
}
