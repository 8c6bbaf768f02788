#pragma once
// Checks shared by the tests of menu trees in the program: the links of a
// node list against its depths, and the configuration store as text.
#include <gtest/gtest.h>

#include <string>

#include "foundation/config/config_store.h"
#include "menus/trees/menu_node.h"
#include "tests/support/string_helpers.h"

// Every parent and last-child link agrees with the depths.
inline void ExpectNodesLinked(const CountedList& nodes) {
    for (int32_t i = 0; i < nodes.Count(); ++i) {
        const MenuNode* node = MenuNodeAt(&nodes, i);
        const MenuNode* lastChild = node->IsFolder() ? node : nullptr;
        for (int32_t j = i + 1; j < nodes.Count() && MenuNodeAt(&nodes, j)->depth > node->depth; ++j) {
            const MenuNode* below = MenuNodeAt(&nodes, j);
            if (below->depth == node->depth + 1) {
                EXPECT_EQ(node, below->parent) << "node " << j;
                lastChild = below;
            }
        }
        EXPECT_EQ(lastChild, node->lastChild) << "node " << i;
    }
}

// Every section of the store with its pairs, in the store's order.
inline std::string ConfigStoreText() {
    std::string text;
    for (int32_t i = 0; i < g_ConfigSections.Count(); ++i) {
        const auto* section = static_cast<const ConfigSection*>(g_ConfigSections.GetAt(i));
        text += "[" + Str(section->name) + "]\n";
        for (int32_t j = 0; j < section->pairs.Count(); ++j) {
            const auto* pair = static_cast<const ConfigPair*>(section->pairs.GetAt(j));
            text += Str(pair->key) + "=" + Str(pair->value) + "\n";
        }
    }
    return text;
}
