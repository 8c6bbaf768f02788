// The program's global new and delete: every object of the main program comes
// from the memory manager. Linked only into the programs themselves (and the
// test that checks it), so that test programs keep the runtime's allocator
// for their own bookkeeping.
#include <cstddef>
#include <new>

#include "foundation/memory/memory_manager.h"

void* operator new(std::size_t size) { return OperatorNew(size); }
void* operator new[](std::size_t size) { return OperatorNew(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return OperatorNew(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return OperatorNew(size); }

void operator delete(void* address) noexcept { OperatorDelete(address); }
void operator delete[](void* address) noexcept { OperatorDelete(address); }
void operator delete(void* address, std::size_t) noexcept { OperatorDelete(address); }
void operator delete[](void* address, std::size_t) noexcept { OperatorDelete(address); }
void operator delete(void* address, const std::nothrow_t&) noexcept { OperatorDelete(address); }
void operator delete[](void* address, const std::nothrow_t&) noexcept { OperatorDelete(address); }
