#pragma once
#include <cstddef>
#include <cstdint>
// The drags this process has started and not ended, each under a serial
// number. A private format's block names a drag by this run's token and its
// serial, never by an address: a block from another program, or of a drag
// that has ended, names nothing.

struct DragItem;

// The block of the private formats: the same 16 bytes on every platform.
struct DragBlock {
    uint64_t token;   // this run's, from the system's random source; never 0
    uint32_t serial;  // of a live drag; never 0
    uint32_t local;   // 1: a drag the program runs itself
};
static_assert(sizeof(DragBlock) == 16, "the private drag block is a fixed record");
constexpr size_t kDragBlockSize = sizeof(DragBlock);

// Notes a drag of the item and answers its serial (never 0).
uint32_t StartLiveDrag(DragItem* item, bool local);
// The drag names no item any more (0 and unknown serials are ignored).
void EndLiveDrag(uint32_t serial);
// The block that names the drag.
DragBlock LiveDragBlock(uint32_t serial, bool local);

// The item a private block names, with the block's local-drag flag; null
// when the block is too short, carries another token, or names no live drag.
DragItem* FindLiveDrag(const void* block, size_t size, bool* local);
