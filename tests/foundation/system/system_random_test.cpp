// The system's random source: bytes that differ on every call, from the
// second generator when the first is missing, none at all rather than
// predictable ones, and values below a limit that stay in range at its edges.
#include "foundation/system/system_random.h"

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

int Missing(void*, int32_t) { return 0; }

// Windows NT 4.0 and Windows 95 have no RtlGenRandom: the CryptoAPI
// generator must serve them, and a system with neither gets zeros and a 0,
// which the cipher takes as a refusal, never bytes that only look random.
TEST(SystemRandom, EachGeneratorServesAloneAndNoneGivesNothing) {
    ResetSystemRandomSources();
    const SystemRandomSources real = g_SystemRandomSources;
    const struct {
        const char* what;
        SystemRandomSources sources;
        int filled;
    } cases[] = {
        {"both", real, 1},
        {"CryptoAPI only", {Missing, real.cryptoApi}, 1},
        {"RtlGenRandom only", {real.genRandom, Missing}, 1},
        {"neither", {Missing, Missing}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_SystemRandomSources = c.sources;
        std::set<std::string> seen;
        for (int i = 0; i < 4; ++i) {
            unsigned char bytes[12];
            memset(bytes, 0xAA, sizeof(bytes));
            ASSERT_EQ(c.filled, FillSystemRandom(bytes, sizeof(bytes)));
            const std::string got(reinterpret_cast<char*>(bytes), sizeof(bytes));
            if (c.filled) {
                EXPECT_TRUE(seen.insert(got).second) << i;
            } else {
                EXPECT_EQ(std::string(sizeof(bytes), '\0'), got);
            }
        }
    }
    ResetSystemRandomSources();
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
