#pragma once
#include <cstdint>
// What the directory browser lists and offers for the path kind it is
// asked with: choosing a directory lists directories and containers only;
// a fixed icon kind (a browse kind of its own) lists files only, by the
// mask; a plain path kind lists everything and offers the box that hides
// the files. Free of the window system.

// The kind that asks for a directory.
constexpr int32_t kBrowseForDirectoryKind = -9037;
// Kinds at and below this are fixed icon ids, never changed by a choice.
constexpr int32_t kBrowseFixedKindLimit = -9000;

struct BrowserModes {
    bool directories;
    bool containers;
    bool files;
    bool maskEdit;
    bool directoriesOnlyBox;
};

inline BrowserModes BrowserModesFor(int32_t pathKind) {
    if (pathKind == kBrowseForDirectoryKind) return {true, true, false, false, false};
    if (pathKind <= kBrowseFixedKindLimit) return {false, false, true, true, false};
    return {true, true, true, true, true};
}

// Whether an accepted row tells the caller its kind (a plain path kind),
// rather than leaving a fixed kind as it was.
inline bool ReportsChosenKind(int32_t pathKind) { return pathKind > kBrowseFixedKindLimit; }
