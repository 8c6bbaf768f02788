#pragma once
#include <cstdint>
// Path kinds an edit field reads and writes through its kind pointer, and
// the icon beside a path field. A kind is a dragged path's mode (directory,
// drive root, file, file list), a plain value from 0 up, or below
// kFixedIconKindLimit a fixed icon id (negated) that the field never
// changes. The three browse kinds below pick their chooser by address and
// show their icon by value.

extern int32_t BrowseKindMaskList;  // choose one or more file masks
extern int32_t BrowseKindMask;      // choose one file mask
extern int32_t BrowseKindDrives;    // choose drives

constexpr int32_t kFixedIconKindLimit = -8999;
constexpr int32_t kIconBrowseDirectory = 9037;
constexpr int32_t kIconBrowseFile = 9040;
constexpr int32_t kIconBrowseFileList = 9064;
// No icon drawn yet.
constexpr int32_t kNoBrowseIcon = -1;

inline bool IsFixedIconKind(int32_t kind) { return kind < kFixedIconKindLimit; }
bool IsBrowseKind(const int32_t* kind);
int32_t BrowseIconOf(int32_t kind);
