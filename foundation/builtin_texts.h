#pragma once
// The program's texts by id, as written in builtin_texts.inc. The text table
// is built from these at start.

constexpr int kTextCount = 1970;

// The wording of a text id, or null when the id has none.
const char* LookUpText(int id);
