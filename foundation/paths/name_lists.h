#pragma once
#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
// The include and exclude patterns of a file selection, with the name the
// user sees for them. Each list owns its RcString patterns, ordered by
// CompareStrings (byte order).

struct NameLists {
    RcString text;
    SortedVector include;
    SortedVector exclude;
};

// Empty text, two empty lists.
void InitNameLists(NameLists* lists);
void ReleaseNameLists(NameLists* lists);
// The default text (text 105), both lists emptied.
void ResetNameLists(NameLists* lists);
// The text and copies of every pattern; the target's lists are emptied first.
void CopyNameLists(NameLists* to, const NameLists* from);
// Same text, same counts, the same patterns in order (bytes).
bool EqualNameLists(const NameLists* a, const NameLists* b);
// Passes when the include list is empty or one of its patterns matches, and
// no exclude pattern matches.
bool MatchNameLists(const NameLists* lists, const FileNameString& name);

// Reads both lists from the section; only when every pattern was there are
// the target's lists replaced and its text read (missing: empty). 1 then,
// else 0 with the target unchanged and the configuration error pending.
int LoadNameLists(NameLists* lists, const RcString& section);
// Writes the counts, the patterns and the text.
void SaveNameLists(const NameLists* lists, const RcString& section);
