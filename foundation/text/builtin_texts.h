#pragma once
#include <cstdint>
// The program's texts by id, as written in builtin_texts.inc. Each wording
// sits in a static block with a string count word in front (marked static),
// so the text table shares it without copying. The text table is built from
// these at start.

constexpr int kTextCount = 1973;

// The wording of a text id, or null when the id has none (or is out of
// range). The pointer may serve as RcString text of a static block.
const char* LookUpText(int id);
// Its length (strlen), 0 when the id has none.
int32_t LookUpTextLength(int id);
