// new and delete of the programs go through the memory manager: small
// objects from the pool, large ones from its heap path.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/memory/memory_layout.h"
#include "foundation/memory/memory_pool_checks.h"
#include "tests/foundation/tasks/task_test_support.h"

// The support header declares this static member, and one source file of the test program has to
// define it or the link fails.
uint32_t FakeClock::now = 0;

namespace {

struct Small {
    int32_t values[4];
};

struct Large {
    // One byte above the largest pool request, so the smallest size that must take the heap path.
    char bytes[memlayout::kMaxPoolRequest + 1];
};

TEST_F(TaskSystemTest, NewTakesSmallObjectsFromThePoolAndLargeOnesFromTheHeap) {
    Small* small = new Small{{1, 2, 3, 4}};
    Large* large = new Large;
    EXPECT_NE(0u, PoolChunkSizeAt(small)) << "a pool chunk";
    EXPECT_EQ(0u, PoolChunkSizeAt(large)) << "a heap block of the memory manager";
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(small) % alignof(std::max_align_t));
    delete small;
    delete large;

    // Enough small objects to need pool blocks of their own.
    int32_t blocksBefore = PoolBlockCount();
    std::vector<Small*> objects;
    // Reserving first keeps the vector from growing in the loop. Its outgrown smaller arrays could
    // otherwise come from the pool and disturb the comparison of block counts.
    objects.reserve(5000);
    for (int i = 0; i < 5000; ++i) objects.push_back(new Small{{i, i, i, i}});
    EXPECT_GT(PoolBlockCount(), blocksBefore);
    for (Small* object : objects) delete object;
    EXPECT_EQ(blocksBefore, PoolBlockCount()) << "blocks go back once empty";

    int* many = new int[1000];
    many[999] = 7;
    delete[] many;

    char message[256];
    EXPECT_TRUE(CheckMemoryPools(nullptr, nullptr, message, sizeof message)) << message;
}

TEST_F(TaskSystemTest, StandardContainersLiveInTheManagedMemory) {
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i) names.push_back("name " + std::to_string(i));
    EXPECT_EQ("name 1999", names.back());
    // Clearing destroys the strings but leaves the array's capacity; shrink_to_fit asks for that
    // to go too, so the check below runs after the frees.
    names.clear();
    names.shrink_to_fit();
    char message[256];
    EXPECT_TRUE(CheckMemoryPools(nullptr, nullptr, message, sizeof message)) << message;
}

}  // namespace
