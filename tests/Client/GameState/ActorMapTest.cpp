// The actor map's answers stay those of its tree whatever was asked before: replacing, erasing by
// id or by position, clearing, and ids that share a slot of the recent lookups.
#include "Client/Actor/ActorClasses.h"
#include "Client/GameState/ActorMap.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

TEST(ActorMapTest, LookupsFollowEveryChangeOfTheMap)
{
    // 200 ids over a few slots' worth of patterns, so that many share a slot.
    std::vector<std::unique_ptr<CPlayerCharacter>> actors;
    for (int i = 0; i < 8; ++i)
        actors.push_back(std::make_unique<CPlayerCharacter>(i + 1));
    CActorMap map;
    std::map<uint32_t, CActor*> reference;
    auto check = [&](uint32_t id) {
        const auto it = reference.find(id);
        EXPECT_EQ(it == reference.end() ? nullptr : it->second, map.Find(id)) << id;
    };
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int step = 0; step < 4000; ++step) {
        const uint32_t id = (next() % 200) * 64u;   // multiples of 64 crowd the low slots
        switch (next() % 6) {
        case 0:
        case 1: {
            CActor* actor = actors[next() % actors.size()].get();
            map.Insert(id, actor);
            reference[id] = actor;
            break;
        }
        case 2:
            EXPECT_EQ(reference.erase(id) != 0, map.Erase(id));
            break;
        case 3:
            for (auto it = map.begin(); it != map.end();) {
                if (it->first == id) {
                    it = map.Erase(it);
                    reference.erase(id);
                } else {
                    ++it;
                }
            }
            break;
        case 4:
            if (next() % 50 == 0) {
                map.Clear();
                reference.clear();
            }
            break;
        default: break;
        }
        check(id);
        check((next() % 200) * 64u);
    }
    EXPECT_EQ(reference.size(), map.GetCount());
    map.Clear();
    EXPECT_EQ(nullptr, map.Find(64));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
