#pragma once
#include <cstdint>
#include "foundation/containers/sorted_vector.h"
#include "foundation/text/rc_string.h"
// The program's comparators, one family. Order comparators (a, b, mode) are
// stored in SortedVectors; key comparators (element, key) are handed to
// SortedVector::Search. All give -1, 0 or 1.
//
// Comparators read elements through their C++ types, never by word offset:
// record layouts differ between the 32- and 64-bit builds. Code with a record
// type of its own adds a comparator for it in one of two ways:
//  - a record compared by one int, unsigned or string member instantiates
//    the templates below with that member, e.g.
//        icons.comparator = CompareIconIds<IconRecord, &IconRecord::id>;
//        Search(CompareIdWordKey<IconRecord, &IconRecord::id>, &id);
//    (the member must be accessible where the template is instantiated);
//  - anything else (DirEntry, windows, tree nodes, caches) gets a plain
//    function with the OrderComparator or KeyComparator signature declared in
//    that unit's header, casting the element pointer to its own type. Such
//    units use CompareSigned/CompareUnsigned below for their numeric steps.
// Number keys are passed as a pointer to an int32_t; string keys as a
// pointer to an RcString; file-name keys as a pointer to a FileNameString.

class FileNameString;
struct ActivityRecord;

inline int CompareSigned(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
inline int CompareUnsigned(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Modes of CompareStrings.
constexpr uint32_t kStringsAscending = 0;
constexpr uint32_t kStringsDescending = 1;
constexpr uint32_t kStringsNoCase = 8;

// RcString elements. Mode 0 ascending bytes, 1 descending, 8 case-insensitive
// through g_UpperCase with the byte tie-break; any other mode compares the
// bytes from the second character on.
int CompareStrings(const void* a, const void* b, uint32_t mode);
// RcString elements in byte order, mode ignored (the configuration store).
int CompareStringsIgnoringMode(const void* a, const void* b, uint32_t mode);
// RcString element against an RcString key.
int CompareStringKey(const void* element, const void* key);

// FileNameString elements by their case rule; descending when mode is not 0.
int CompareFileNames(const void* a, const void* b, uint32_t mode);
// The same, mode ignored.
int CompareFileNameStrings(const void* a, const void* b, uint32_t mode);
// FileNameString element against a FileNameString key.
int CompareFileNameKey(const void* element, const void* key);

// ActivityRecord elements by owner number, then name (a missing name first).
int CompareNumberedTexts(const void* a, const void* b, uint32_t mode);

// Records by a signed int member; mode ignored.
template <class Record, int32_t Record::*Number>
int CompareFirstInts(const void* a, const void* b, uint32_t) {
    return CompareSigned(static_cast<const Record*>(a)->*Number, static_cast<const Record*>(b)->*Number);
}
// Record against an int32_t key.
template <class Record, int32_t Record::*Number>
int CompareFirstIntKey(const void* element, const void* key) {
    return CompareSigned(static_cast<const Record*>(element)->*Number, *static_cast<const int32_t*>(key));
}

// Records by an unsigned member, the larger first; mode ignored.
template <class Record, uint32_t Record::*Word>
int CompareSecondWordDescending(const void* a, const void* b, uint32_t) {
    return CompareUnsigned(static_cast<const Record*>(b)->*Word, static_cast<const Record*>(a)->*Word);
}

// Records by an RcString member in byte order; mode ignored.
template <class Record, RcString Record::*Text>
int CompareSecondStrings(const void* a, const void* b, uint32_t) {
    return (static_cast<const Record*>(a)->*Text).Compare(static_cast<const Record*>(b)->*Text);
}
// Record against an RcString key.
template <class Record, RcString Record::*Text>
int CompareSecondStringKey(const void* element, const void* key) {
    return (static_cast<const Record*>(element)->*Text).Compare(*static_cast<const RcString*>(key));
}

// Icon records (and the like) by their signed id member; mode ignored.
template <class Record, int32_t Record::*Id>
constexpr OrderComparator CompareIconIds = CompareFirstInts<Record, Id>;
// Control and icon records against an int32_t id key.
template <class Record, int32_t Record::*Id>
constexpr KeyComparator CompareIdWordKey = CompareFirstIntKey<Record, Id>;
