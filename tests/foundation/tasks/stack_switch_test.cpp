// The task switch of our own, on stacks of the test's: built for Windows
// x86_64 (run under Wine) and natively for i386 (run under qemu-i386).
#include "foundation/tasks/stack_switch.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr size_t kBlockSize = 131072;
constexpr size_t kFence = 4096;
constexpr unsigned char kFenceByte = 0xA5;

// A stack block with fences below and above that a switch must not touch.
struct FencedBlock {
    alignas(16) unsigned char bytes[kFence + kBlockSize + kFence];
    FencedBlock() { memset(bytes, kFenceByte, sizeof bytes); }
    void* Block() { return bytes + kFence; }
    bool FencesIntact() const {
        for (size_t i = 0; i < kFence; ++i) {
            if (bytes[i] != kFenceByte || bytes[kFence + kBlockSize + i] != kFenceByte) return false;
        }
        return true;
    }
};

FencedBlock g_Blocks[3];
StackContext g_Main;
StackContext g_Contexts[3];
std::string g_Marks;

// Ring order and preserved values

struct RingMember {
    int index;
    int turns;
};

__attribute__((noinline)) void SwitchToNext(int index) {
    int next = index + 1;
    SwitchStackContext(&g_Contexts[index], next == 3 ? &g_Main : &g_Contexts[next]);
}

// Keeps many integers and doubles live across every switch, so that the
// compiler holds them in the registers a switch must preserve.
void RingEntry(void* argument) {
    RingMember* member = static_cast<RingMember*>(argument);
    volatile int seed = member->index + 1;
    int a = seed * 3, b = seed * 5, c = seed * 7, d = seed * 11, e = seed * 13, f = seed * 17;
    double x = seed * 0.5, y = seed * 0.25, z = seed * 0.125;
    for (int turn = 0; turn < member->turns; ++turn) {
        g_Marks.push_back(char('A' + member->index));
        SwitchToNext(member->index);
        a += 1, b += 2, c += 3, d += 4, e += 5, f += 6;
        x += 1.0, y += 2.0, z += 4.0;
    }
    int n = member->turns;
    bool kept = a == seed * 3 + n && b == seed * 5 + 2 * n && c == seed * 7 + 3 * n &&
                d == seed * 11 + 4 * n && e == seed * 13 + 5 * n && f == seed * 17 + 6 * n &&
                x == seed * 0.5 + n && y == seed * 0.25 + 2.0 * n && z == seed * 0.125 + 4.0 * n;
    g_Marks.push_back(kept ? char('a' + member->index) : '!');
    for (;;) SwitchToNext(member->index);
}

TEST(StackSwitch, ContextsRunInTurnAndKeepTheirValues) {
    RingMember members[3] = {{0, 3}, {1, 3}, {2, 3}};
    for (int i = 0; i < 3; ++i) {
        PrepareStackContext(&g_Contexts[i], g_Blocks[i].Block(), kBlockSize, RingEntry, &members[i]);
    }
    g_Marks.clear();
    volatile int mainSeed = 41;
    int mainValue = mainSeed * 3;
    double mainDouble = mainSeed * 0.75;
    for (int round = 0; round < 4; ++round) {
        SwitchStackContext(&g_Main, &g_Contexts[0]);
        g_Marks.push_back('M');
    }
    EXPECT_EQ("ABCMABCMABCMabcM", g_Marks);
    EXPECT_EQ(123, mainValue);
    EXPECT_EQ(30.75, mainDouble);
    for (const FencedBlock& block : g_Blocks) EXPECT_TRUE(block.FencesIntact());
}

// Alignment, depth and reuse of a block

struct DepthCase {
    size_t bytes;
    bool aligned;
    unsigned sum;
};

__attribute__((noinline)) unsigned UseStack(size_t bytes) {
    volatile unsigned char frame[1024];
    for (size_t i = 0; i < sizeof frame; ++i) frame[i] = static_cast<unsigned char>(i + bytes);
    unsigned sum = frame[bytes % sizeof frame];
    if (bytes > sizeof frame) sum += UseStack(bytes - sizeof frame);
    return sum;
}

void DepthEntry(void* argument) {
    for (;;) {
        DepthCase* c = static_cast<DepthCase*>(argument);
        alignas(16) volatile unsigned char probe[16] = {};
        c->aligned = (reinterpret_cast<uintptr_t>(probe) & 15) == 0;
        c->sum = UseStack(c->bytes);
        // Back to the test; the next switch here runs the next case.
        SwitchStackContext(&g_Contexts[0], &g_Main);
    }
}

TEST(StackSwitch, NewStacksAreAlignedAndUsableToNearTheirEnd) {
    const size_t depths[] = {1024, 64 * 1024, 100 * 1024};
    for (size_t depth : depths) {
        DepthCase expected{depth, true, UseStack(depth)};
        DepthCase c{depth, false, 0};
        PrepareStackContext(&g_Contexts[0], g_Blocks[0].Block(), kBlockSize, DepthEntry, &c);
        SwitchStackContext(&g_Main, &g_Contexts[0]);
        EXPECT_TRUE(c.aligned) << depth;
        EXPECT_EQ(expected.sum, c.sum) << depth;
        // A waiting stack continues where it left off, as a pooled one does.
        c.bytes = depth / 2;
        SwitchStackContext(&g_Main, &g_Contexts[0]);
        EXPECT_EQ(UseStack(depth / 2), c.sum) << depth;
        EXPECT_TRUE(g_Blocks[0].FencesIntact()) << depth;
    }
}

// The floating-point control state belongs to each context.

struct RoundingCase {
    int seenOnReturn = -1;
};

void RoundingEntry(void* argument) {
    RoundingCase* c = static_cast<RoundingCase*>(argument);
    fesetround(FE_UPWARD);
    SwitchStackContext(&g_Contexts[0], &g_Main);
    c->seenOnReturn = fegetround();
    fesetround(FE_TONEAREST);
    for (;;) SwitchStackContext(&g_Contexts[0], &g_Main);
}

TEST(StackSwitch, RoundingModeStaysWithItsContext) {
    RoundingCase c;
    ASSERT_EQ(FE_TONEAREST, fegetround());
    PrepareStackContext(&g_Contexts[0], g_Blocks[0].Block(), kBlockSize, RoundingEntry, &c);
    SwitchStackContext(&g_Main, &g_Contexts[0]);
    EXPECT_EQ(FE_TONEAREST, fegetround()) << "the context's mode came back with the switch";
    SwitchStackContext(&g_Main, &g_Contexts[0]);
    EXPECT_EQ(FE_UPWARD, c.seenOnReturn);
    EXPECT_EQ(FE_TONEAREST, fegetround());
}

}  // namespace
