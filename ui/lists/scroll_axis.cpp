/*
 * Converts between scroll positions and thumb pixels on one axis; the idle tests come before the
 * divisions because an idle axis has a MaxPosition of 0.
 */
#include "ui/lists/scroll_axis.h"

#include "foundation/system/utilities.h"

void ScrollAxis::Normalise() {
    if (range < 1) range = 1;
    if (page < 1) page = 1;
    position = Clamped(position);
}

int32_t ScrollAxis::MaxPosition() const { return range > page ? range - page : 0; }

int32_t ScrollAxis::Clamped(int32_t wanted) const {
    ClampInt(&wanted, 0, MaxPosition());
    return wanted;
}

int32_t ScrollAxis::PageStep() const { return page > 2 ? page - 1 : 1; }

int32_t ScrollAxis::ThumbLength(int32_t trackLength, int32_t minimum) const {
    if (IsIdle()) return trackLength;
    int32_t length = MulDivTrunc(trackLength, page, range);
    if (length < minimum) length = minimum;
    return length < trackLength ? length : trackLength;
}

int32_t ScrollAxis::ThumbOffset(int32_t trackLength, int32_t thumbLength, int32_t at) const {
    if (IsIdle()) return 0;
    return MulDivTrunc(trackLength - thumbLength, Clamped(at), MaxPosition());
}

int32_t ScrollAxis::PositionOfThumb(int32_t trackLength, int32_t thumbLength, int32_t offset) const {
    const int32_t travel = trackLength - thumbLength;
    const int32_t span = MaxPosition();
    // With travel 10 and span 3, position 1 sits at offset 3. Then 3 * 4 / 11 gives 1 back, where
    // 3 * 3 / 10 would truncate to 0.
    const int32_t wanted =
        travel >= span ? MulDivTrunc(offset, span + 1, travel + 1) : MulDivTrunc(offset, span, travel);
    return Clamped(wanted);
}
