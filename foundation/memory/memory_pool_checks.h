#pragma once
#include <cstddef>
// A look into the memory pools for tests and internal checks. Nothing here
// allocates; everything must run on the GUI thread like the manager itself.

struct PoolChunk {
    const void* block;  // start of the pool block
    size_t offset;      // of the chunk's header from the block's start
    size_t size;        // whole chunk, header included
    bool inUse;
};

typedef void (*PoolChunkVisitor)(const PoolChunk& chunk, void* context);

// Walks every pool block from sentinel to sentinel and checks the boundary
// tags (status, sizes, previous sizes, footers), that no two free chunks are
// neighbours, that no block is wholly free, and that the free lists hold
// exactly the free chunks. Reports each chunk to visitor (may be null). On
// the first inconsistency writes a description into message (may be null)
// and returns false.
bool CheckMemoryPools(PoolChunkVisitor visitor, void* context, char* message, size_t messageSize);

// Pool blocks the manager holds now.
int PoolBlockCount();
// Entries of free list 0 to kFreeLists - 1; -1 for another number.
int FreeListLength(int list);
bool EmergencyReserveHeld();
// Size of the pool chunk behind an address of MemAlloc, 0 for a heap block.
size_t PoolChunkSizeAt(const void* address);
