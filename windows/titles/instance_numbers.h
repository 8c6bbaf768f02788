#pragma once
#include <cstdint>
// The instance numbers of the file windows: 0 for the only window on a path,
// 1, 2, ... when several windows show one path, so their titles tell them
// apart. Free of windows: the rules work on records the caller gathers from
// its window list, and report every other window whose number changed, whose
// title the caller then rebuilds. The window that arrives, leaves or moves
// rebuilds its own title anyway and is never reported.

// Whether two paths name the same place; the paths' own comparison (their
// container part and inner path, under the string's case rule) decides.
typedef bool (*SameWindowPath)(const void* a, const void* b);

struct InstanceRecord {
    int32_t windowId;
    const void* path;
    int32_t instance;
};

// A window whose number changed.
struct Renumbered {
    int32_t windowId;
    int32_t instance;
};

// At most one other window is renumbered when a window arrives or leaves;
// a move leaves one path and arrives on another.
constexpr int32_t kMaxRenumberedByMove = 2;

// records[index] arrives on its path among the other records: it takes 0
// when no other window shows the path, 2 when one unnumbered window does
// (which becomes 1), else one above the highest number there. Returns the
// count of windows written to renumbered (0 or 1).
int32_t ArriveOnPath(InstanceRecord* records, int32_t count, int32_t index, SameWindowPath same,
                     Renumbered* renumbered);

// records[index] leaves its path (closes, or moves away) and its number
// becomes 0. Of the windows that remain there, a lone one becomes 0, and
// the one with the highest number takes the leaver's number when that is
// lower. Returns the count written to renumbered (0 or 1).
int32_t LeavePath(InstanceRecord* records, int32_t count, int32_t index, SameWindowPath same,
                  Renumbered* renumbered);

// records[index] moves to path: nothing when it is the same path; else it
// leaves the old path and arrives on the new. Returns the count written to
// renumbered (at most kMaxRenumberedByMove).
int32_t MoveToPath(InstanceRecord* records, int32_t count, int32_t index, const void* path, SameWindowPath same,
                   Renumbered* renumbered);
