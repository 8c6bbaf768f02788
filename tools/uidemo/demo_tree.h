#pragma once
#include <cstdint>
// The tree of uidemo's list page: a small outline that really expands and
// collapses, logging its shown rows for the check.

class WindowBase;
class TreeListBox;

constexpr int32_t kDemoTreeRowHeight = 18;

typedef void (*DemoTreeLog)(const char* format, ...);

// A tree list with the root, three branches and their leaves, the first
// branch expanded.
TreeListBox* NewDemoTree(WindowBase* owner, int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         DemoTreeLog log);
