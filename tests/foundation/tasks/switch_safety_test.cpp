/*
 * Runs string copies, a lookup and container changes while a second task changes, frees or reads
 * the same object in the middle of the operation. The string and lookup tests create the
 * interfering task first, then move the fake clock on so that the operation under test gives way
 * to it. The container tests use a clock that advances on each read, and a watcher task counts
 * faults while the container grows and shrinks. Tasks get pointers to the test's locals, so each
 * test waits for TaskCount() to return to 1 before it cleans up.
 */
#include <cstdint>

#include "foundation/containers/counted_list.h"
#include "foundation/memory/memory_pool_checks.h"
#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
#include "tests/foundation/tasks/task_test_support.h"

uint32_t FakeClock::now = 0;

namespace {

// Strings: the copied string changes during the copy's switch point

struct Reassign {
    RcString* target;
    const RcString* replacement;
};

void ReassignOnce(void* argument) {
    Reassign* r = static_cast<Reassign*>(argument);
    r->target->Assign(*r->replacement);
}

struct CopyCase {
    const char* name;
    void (*copy)(RcString* into, const RcString& from);
};

class StringCopySwitchTest : public TaskSystemTest, public testing::WithParamInterface<CopyCase> {};

// The task must exist before the clock moves, or the copy would have nothing to switch to. It
// points shared at the second block while the copy of the first is under way, and the copy must
// still end up with the first text.
TEST_P(StringCopySwitchTest, CopyKeepsTheBlockItCounted) {
    FakeClock::Install(1000);
    RcString shared, replacement, copy;
    shared.InitCStr("first");
    replacement.InitCStr("second");
    copy.InitBlanks(0);  // the static empty text: dropping it is no switch point
    Reassign job{&shared, &replacement};
    CreateTask(ReassignOnce, &job, kTaskOrdinary);
    // The slice is used up: the count change of the copy switches to the
    // task, which gives the shared string another block.
    FakeClock::now += 1000;
    GetParam().copy(&copy, shared);
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));

    EXPECT_TRUE(copy.EqualsCStr("first"));
    EXPECT_EQ(1, copy.RefCount()) << "the copy holds the only reference of the old block";
    // Only replacement and shared hold the second block at this point, which makes 2; a copy that
    // had counted the wrong block would show up here as 3.
    EXPECT_EQ(2, replacement.RefCount()) << "nobody took an uncounted share of the new block";
    copy.Release();
    shared.Release();
    replacement.Release();
}

const CopyCase kCopyCases[] = {
    {"InitCopy", [](RcString* into, const RcString& from) { into->InitCopy(from); }},
    {"Assign", [](RcString* into, const RcString& from) { into->Assign(from); }},
};

// The name becomes part of the test's name, so it must be unique among the cases and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Copies, StringCopySwitchTest, testing::ValuesIn(kCopyCases),
                         [](const testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

// NewStringCopy of a string that another task frees while the new string
// object is allocated.
struct DeleteLater {
    RcString* string;
};

void DeleteStringOnce(void* argument) { DeleteString(static_cast<DeleteLater*>(argument)->string); }

TEST_F(TaskSystemTest, NewStringCopySurvivesSourceFreedDuringAllocation) {
    FakeClock::Install(1000);
    RcString* source = NewStringFromCStr("activity name");
    DeleteLater job{source};
    CreateTask(DeleteStringOnce, &job, kTaskOrdinary);
    FakeClock::now += 1000;
    // The task deletes source, so nothing after this call may touch it; the text can only be
    // checked through the copy.
    RcString* copy = NewStringCopy(*source);
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    EXPECT_TRUE(copy->EqualsCStr("activity name"));
    EXPECT_EQ(1, copy->RefCount());
    DeleteString(copy);
}

TEST_F(TaskSystemTest, FindRunningActivityNameSurvivesRemovalDuringCopy) {
    FakeClock::Install(1000);
    RcString name;
    name.InitCStr("Font dialog");
    AddModalActivity(7, &name);
    struct Removal {
        const RcString* name;
    } removal{&name};
    CreateTask([](void* argument) { RemoveModalActivity(7, static_cast<Removal*>(argument)->name); },
               &removal, kTaskOrdinary);
    FakeClock::now += 1000;
    int busy = -1;
    int32_t owner = 0;
    RcString* found = nullptr;
    EXPECT_EQ(0, FindRunningActivity(&busy, &found, &owner));
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    // The lookup began while activity 7 was registered, so its owner and name are expected even
    // though the other task removes the entry.
    EXPECT_EQ(7, owner);
    ASSERT_NE(nullptr, found);
    EXPECT_TRUE(found->EqualsCStr("Font dialog"));
    // The found string is an object of its own that the caller deletes, while name is a local
    // whose reference is released separately.
    DeleteString(found);
    name.Release();
}

// Containers read by another task at every switch point

// Every read of the clock is 100 ms later: each outermost region switches.
uint32_t g_RunningClock = 0;
uint32_t RunningClock() { return g_RunningClock += 100; }

struct ChunkLookup {
    const void* address;
    bool found;
    bool inUse;
};

// False when address is a pool chunk that has been given back.
bool StillAllocated(const void* address) {
    // An address that matches no chunk leaves found false and counts as allocated, so only a chunk
    // that is known and marked free gives false. With an offset of 32, for example, addresses from
    // block + 33 to block + 48 match that chunk.
    ChunkLookup lookup{address, false, false};
    CheckMemoryPools(
        [](const PoolChunk& chunk, void* context) {
            ChunkLookup* l = static_cast<ChunkLookup*>(context);
            const char* user = static_cast<const char*>(chunk.block) + chunk.offset;
            const char* wanted = static_cast<const char*>(l->address);
            if (wanted > user && wanted <= user + 16) {  // past the chunk header
                l->found = true;
                l->inUse = chunk.inUse;
            }
        },
        &lookup, nullptr, 0);
    return !lookup.found || lookup.inUse;
}

struct VectorWatch {
    SortedVector* vector;
    intptr_t* values;
    bool done;
    int faults;
    int looks;
};

// Elements are appended and removed at the end only, so whatever the count is at a switch, element
// i must be &values[i]. The watcher therefore needs no expected count.
void WatchVector(void* argument) {
    VectorWatch* w = static_cast<VectorWatch*>(argument);
    while (!w->done) {
        ++w->looks;
        SortedVector& v = *w->vector;
        if (v.items && !StillAllocated(v.items)) ++w->faults;
        // Tests count against capacity before each read, so a count that is too large never leads
        // past the array; it is recorded as a fault below instead.
        for (int32_t i = 0; i < v.count && v.count <= v.capacity; ++i) {
            if (v.items[i] != &w->values[i]) {
                ++w->faults;
                break;
            }
        }
        if (v.count > v.capacity) ++w->faults;
        YieldTask();
    }
}

TEST_F(TaskSystemTest, VectorGrowingAndShrinkingNeverShowsAFreedArray) {
    SortedVector vector;
    vector.Init(kVectorNotOwning);
    intptr_t values[60] = {};
    VectorWatch watch{&vector, values, false, 0, 0};
    CreateTask(WatchVector, &watch, kTaskOrdinary);
    SetTickSourceForTesting(RunningClock);
    for (int i = 0; i < 60; ++i) vector.Append(&values[i]);
    for (int i = 59; i >= 0; --i) vector.RemoveAt(i);
    // Ends the watcher's loop the next time it runs. The array is freed only after that, since the
    // watcher reads it on every pass.
    watch.done = true;
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    // Zero faults would prove nothing if the watcher had hardly run, so the number of looks is
    // checked too.
    EXPECT_GT(watch.looks, 10) << "the watcher must have run between the steps";
    EXPECT_EQ(0, watch.faults);
    vector.FreeArray();
}

struct ListWatch {
    CountedList* list;
    intptr_t* values;
    int32_t expected;  // elements the list holds between steps: values[0 .. expected)
    bool done;
    int faults;
    int looks;
};

// Checks the list's structure first and reads elements only when that passes, since GetAt relies
// on the links and counts being sound. As with the vector, changes at the end keep element i equal
// to &values[i].
void WatchList(void* argument) {
    ListWatch* w = static_cast<ListWatch*>(argument);
    while (!w->done) {
        ++w->looks;
        if (CheckCountedList(*w->list) != nullptr) {
            ++w->faults;
        } else {
            for (int32_t i = 0; i < w->list->Count(); ++i) {
                if (w->list->GetAt(i) != &w->values[i]) {
                    ++w->faults;
                    break;
                }
            }
        }
        YieldTask();
    }
}

TEST_F(TaskSystemTest, CountedListIsWholeAtEverySwitchWhileItSplitsAndMerges) {
    CountedList list;
    list.Init();
    intptr_t values[200] = {};
    ListWatch watch{&list, values, 0, false, 0, 0};
    CreateTask(WatchList, &watch, kTaskOrdinary);
    SetTickSourceForTesting(RunningClock);
    for (int i = 0; i < 200; ++i) list.InsertAt(&values[i], i);
    for (int i = 199; i >= 0; --i) list.RemoveAt(i);
    watch.done = true;
    ASSERT_TRUE(RunUntil([] { return TaskCount() == 1; }));
    EXPECT_GT(watch.looks, 10);
    EXPECT_EQ(0, watch.faults);
    list.FreeNodes();
}

}  // namespace
