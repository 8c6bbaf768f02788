// The system's random source: bytes that differ on every call, and values
// below a limit that stay in range at its edges.
#include "foundation/system_random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(SystemRandom, EveryFillGivesOtherBytes) {
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        unsigned char bytes[16];
        memset(bytes, 0xAA, sizeof(bytes));
        ASSERT_EQ(1, FillSystemRandom(bytes, sizeof(bytes)));
        EXPECT_TRUE(seen.insert(std::string(reinterpret_cast<char*>(bytes), sizeof(bytes))).second) << i;
    }
    EXPECT_EQ(1, FillSystemRandom(nullptr, 0));
}

TEST(SystemRandom, ValuesStayBelowTheLimit) {
    const struct {
        int32_t limit;
        int32_t highest;  // the largest value allowed
    } cases[] = {{-5, 0}, {0, 0}, {1, 0}, {2, 1}, {26 * 26 * 26 * 26, 26 * 26 * 26 * 26 - 1}, {INT32_MAX, INT32_MAX - 1}};
    for (const auto& c : cases) {
        for (int i = 0; i < 200; ++i) {
            const int32_t value = SystemRandomBelow(c.limit);
            ASSERT_GE(value, 0) << c.limit;
            ASSERT_LE(value, c.highest) << c.limit;
        }
    }
    // Both values of a limit of 2 turn up.
    std::set<int32_t> seen;
    for (int i = 0; i < 200 && seen.size() < 2; ++i) seen.insert(SystemRandomBelow(2));
    EXPECT_EQ(2u, seen.size());
}

}  // namespace
