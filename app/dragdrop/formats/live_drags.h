#pragma once
#include <cstddef>
#include <cstdint>
// The drags this process has started and not ended, each under a serial
// number. A private format's block names a drag by this run's token and its
// serial, never by an address: a block from another program, or of a drag
// that has ended, names nothing.

struct DragItem;

// The item a private block names, with the block's local-drag flag; null
// when the block is too short, carries another token, or names no live drag.
DragItem* FindLiveDrag(const void* block, size_t size, bool* local);
