#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// One retained drawing record of a window's display list. A window repaints
// from its records, so a control redraws by replacing only the records of
// its own area.

enum DisplayKind : int32_t {
    kDisplayFill = 0,            // value1 colour
    kDisplayText = 1,            // value1 text colour, value2 background (-1 transparent),
                                 // value3 font, value4 the record's own RcString*
    kDisplayBitmapCell = 2,      // value1 BitmapCell*, value2 raster mode (-1 mask and image)
    kDisplayIcon = 3,            // value1 IconRecord*, drawn to the record's size
    kDisplayImageListIcon = 4,   // value1 image index in the system small-icon list
    kDisplayRingHead = 5,        // the ring's own node; never drawn
};

struct DisplayRecord {
    DisplayRecord* next;
    DisplayRecord* prev;
    // Inclusive on all four sides, in the coordinates of the pane.
    int32_t left, top, right, bottom;
    int32_t pane;
    // Pointer-sized: they hold cells, icon records and texts.
    intptr_t value1, value2, value3, value4;
    int32_t kind;

    RcString* Text() const { return reinterpret_cast<RcString*>(value4); }
    bool Meets(int32_t l, int32_t t, int32_t r, int32_t b) const {
        return !(right < l || bottom < t || top > b || left > r);
    }
    bool LiesInside(int32_t l, int32_t t, int32_t r, int32_t b) const {
        return left >= l && top >= t && right <= r && bottom <= b;
    }
    // Takes the record out of its ring and frees a text record's text; the
    // caller frees the record.
    void Unlink();
};

// The window's ring of records in drawing order; later records paint over
// earlier ones.
struct DisplayList {
    DisplayRecord head;

    void Init();
    bool IsEmpty() const { return head.next == &head; }
    DisplayRecord* First() { return head.next; }
    DisplayRecord* End() { return &head; }
    void Append(DisplayRecord* record);
    // Unlinks and frees every record.
    void FreeAll();
    // Unlinks and frees one record.
    static void Free(DisplayRecord* record);
};
