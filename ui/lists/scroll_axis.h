#pragma once
#include <cstdint>
// The arithmetic of one axis of a scroll bar, free of windows so that every
// case can be checked on its own: a position runs from 0 to range - page,
// and an axis whose page covers its range cannot scroll. Every position
// that enters is clamped there, so a thumb never leaves its track.

struct ScrollAxis {
    int32_t position;
    int32_t range;
    int32_t page;

    // Range and page below 1 count as 1; the position is clamped.
    void Normalise();
    // An axis whose page covers the range (the other axis of every bar).
    bool IsIdle() const { return page >= range; }
    // range - page, never below 0.
    int32_t MaxPosition() const;
    int32_t Clamped(int32_t wanted) const;
    // The page step of paging and PgUp/PgDn: page - 1, at least 1.
    int32_t PageStep() const;
    // The thumb's length on a track of trackLength pixels: at least
    // minimum, never beyond the track.
    int32_t ThumbLength(int32_t trackLength, int32_t minimum) const;
    // The thumb's offset for a position.
    int32_t ThumbOffset(int32_t trackLength, int32_t thumbLength, int32_t at) const;
    // The position a dragged thumb offset stands for (the inverse of
    // ThumbOffset, rounded so that each offset maps back to its position).
    int32_t PositionOfThumb(int32_t trackLength, int32_t thumbLength, int32_t offset) const;
};

// The thumb's least length when the other axis can scroll too.
constexpr int32_t kMinimumThumbLength = 6;
