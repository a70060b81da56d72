#include "ScopeBindings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>

namespace PelorinTest {
namespace {

using Bindings = PelorinParser::ScopeBindings<int, std::hash<std::string>>;

/// Every binding once, as a sorted map, through the iterators.
std::map<std::string, int> Contents(const Bindings& bindings) {
    std::map<std::string, int> seen;
    for (const auto& binding : bindings) {
        EXPECT_TRUE(seen.emplace(binding.first, binding.second).second) << "twice: " << binding.first;
    }
    return seen;
}

// Random binds, finds, erasures and erasures while iterating, against a map: the same bindings,
// each visited once, and a value stays where it was made while bound (the chains of bindings
// point at it), whether it lives in a cell or in the map.
TEST(ScopeBindingsTest, AgreesWithAMapAndValuesNeverMove) {
    std::mt19937 random(20261223);
    for (int round = 0; round < 200; ++round) {
        Bindings bindings;
        std::map<std::string, int> model;
        std::map<std::string, const int*> where;
        for (int step = 0; step < 60; ++step) {
            const std::string key = "k" + std::to_string(random() % 9);
            switch (random() % 4) {
            case 0:
            case 1: {
                auto [it, made] = bindings.try_emplace(key);
                ASSERT_EQ(made, model.count(key) == 0) << key;
                if (made) {
                    it->second = step;
                    model[key] = step;
                    where[key] = &it->second;
                }
                ASSERT_EQ(&it->second, where[key]);
                break;
            }
            case 2: {
                auto it = bindings.find(key);
                ASSERT_EQ(it != bindings.end(), model.count(key) == 1) << key;
                if (it != bindings.end()) {
                    bindings.erase(it);
                    model.erase(key);
                    where.erase(key);
                }
                break;
            }
            case 3: {
                // As EraseIf does: erase the odd values while walking.
                for (auto it = bindings.begin(); it != bindings.end();) {
                    it = it->second % 2 != 0 ? bindings.erase(it) : std::next(it);
                }
                for (auto it = model.begin(); it != model.end();) {
                    if (it->second % 2 != 0) {
                        where.erase(it->first);
                        it = model.erase(it);
                    } else {
                        ++it;
                    }
                }
                break;
            }
            }
            ASSERT_EQ(Contents(bindings), model) << "round " << round << " step " << step;
            ASSERT_EQ(bindings.size(), model.size());
            for (const auto& [name, at] : where) {
                ASSERT_EQ(&bindings.find(name)->second, at) << name;
            }
        }
    }
}

} // namespace
} // namespace PelorinTest
