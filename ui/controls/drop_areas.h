#pragma once
#include <cstdint>
// The drop areas of a window: rectangles of its client area (edges
// included) with an id and the kinds of dragged data they take. A window
// keeps them in a ring whose newest area comes first, so where areas
// overlap the one added last receives the drop.

class Control;

// An area id that covers the whole window: it is found for any point left
// of or above the client area.
constexpr int32_t kWholeWindowArea = -1;

// The two drag cursors an area can ask for besides the accepted kinds.
constexpr uint32_t kDropCursorFirst = 0x100;
constexpr uint32_t kDropCursorSecond = 0x200;

struct HitArea {
    HitArea* next;
    HitArea* prev;
    int32_t left, top, right, bottom;
    int32_t id;
    uint32_t dropKinds;

    void Init(int32_t areaId, uint32_t kinds, int32_t areaLeft, int32_t areaTop, int32_t areaRight,
              int32_t areaBottom);
    // The control's rectangle; without a control the whole-window area,
    // whose edges all hold the area id.
    void InitFromControl(int32_t areaId, uint32_t kinds, const Control* control);
    int32_t GetId() const { return id; }
    uint32_t GetDropKinds() const { return dropKinds; }
    // A client point made relative to the area's corner.
    void ToLocal(int32_t* x, int32_t* y) const;
};

// A ring's head: an area that is no area, linked to itself when empty.
struct HitAreaRing {
    HitArea head;

    void Init();
    bool IsEmpty() const { return head.next == &head; }
    // Puts the area in front of all others.
    void PushFront(HitArea* area);
    // The first (newest) area with the id, null when none.
    HitArea* FindById(int32_t areaId) const;
    // For x < 0 or y < 0 the first area with id kWholeWindowArea; otherwise
    // the newest area that contains the point; null when none.
    HitArea* FindAt(int32_t x, int32_t y) const;
    // Unlinks and frees the first area with the id; false when none.
    bool RemoveById(int32_t areaId);
    // Detaches every area and returns the first of them as a null-ended
    // chain, so that the caller can free it outside a no-switch region.
    HitArea* Detach();
};

void FreeHitAreaChain(HitArea* first);
