// Browse codes case by case: a sequence met in order, two sequences, a
// topic that links two groups met out of order (the second pass names
// every topic with the merged group and its place), topics without links,
// and a cycle of previous links, which must end at the largest place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvex/writer/browse_groups.h"

namespace {

struct Visit {
    int32_t previous, topic, next;
    const char* code;  // in the second pass; "" when none
};

struct BrowseCase {
    const char* what;
    std::vector<Visit> visits;
};

std::string CodeOf(BrowseGroups* groups, const Visit& visit) {
    char code[kMaxBrowseCode];
    return groups->Code(visit.previous, visit.topic, visit.next, code, sizeof code) ? code : "";
}

TEST(BrowseGroups, NamesGroupsAndPlacesAfterTheFirstPass) {
    const BrowseCase cases[] = {
        {"one sequence in order", {{-1, 10, 20, "grp0001:1"}, {10, 20, 30, "grp0001:2"}, {20, 30, -1, "grp0001:3"}}},
        {"two sequences", {{-1, 1, 2, "grp0001:1"}, {-1, 5, 6, "grp0002:1"}, {1, 2, -1, "grp0001:2"},
                           {5, 6, -1, "grp0002:2"}}},
        {"a topic that links two groups", {{-1, 1, 2, "grp0001:1"}, {3, 4, -1, "grp0001:4"}, {1, 2, 3, "grp0001:2"},
                                           {2, 3, 4, "grp0001:3"}}},
        {"topics without links", {{-1, 7, -1, ""}, {-1, 8, 9, "grp0001:1"}}},
        {"a cycle of previous links", {{3, 1, 2, "grp0001:32767"}, {1, 2, 3, "grp0001:32767"},
                                       {2, 3, 1, "grp0001:32767"}}},
    };
    for (const BrowseCase& c : cases) {
        BrowseGroups groups;
        for (const Visit& visit : c.visits)
            CodeOf(&groups, visit);
        for (const Visit& visit : c.visits)
            EXPECT_EQ(visit.code, CodeOf(&groups, visit)) << c.what << ", topic " << visit.topic;
    }
}

TEST(BrowseGroups, PlacesCountBackThroughALongSequence) {
    // A sequence of 20,000 topics met backwards joins one group; in the
    // second pass the places count all the way back.
    constexpr int32_t kTopics = 20000;
    BrowseGroups groups;
    for (int32_t topic = kTopics; topic >= 1; --topic)
        CodeOf(&groups, {topic > 1 ? topic - 1 : -1, topic, topic < kTopics ? topic + 1 : -1, ""});
    EXPECT_EQ("grp0001:1", CodeOf(&groups, {-1, 1, 2, ""}));
    EXPECT_EQ("grp0001:20000", CodeOf(&groups, {kTopics - 1, kTopics, -1, ""}));
}

}  // namespace
