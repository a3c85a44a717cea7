// The per-frame movement of the other actors: who moves and whose float position follows.
#include <vector>

#include <gtest/gtest.h>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/MobileActor/ActorMovements.h"
#include "Support/GroundFixture.h"

namespace CALYXO_TEST_FILE {

namespace {

// To move, an actor must not be the own player, must have its details loaded, and must be listed
// or carry a server-side id. Riding does not hold it back.
TEST(ActorMovementsTest, OnlyOtherListedOrServerSideCharactersWithDetailsMove)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(0.0f);
    struct S_CASE {
        const char* what;
        uint32_t id;
        bool listed, loaded, riding, own;
        bool moves, floatFollows;
    } cases[] = {
        {"listed with details", 0x01000020u, true, true, false, false, true, true},
        {"server-side id, unlisted", 0xC1000020u, false, true, false, false, true, true},
        {"unlisted player", 0x01000021u, false, true, false, false, false, false},
        {"details not loaded", 0x01000022u, true, false, false, false, false, false},
        {"the own player", 0x01000023u, true, true, false, true, false, false},
        {"a rider", 0x01000024u, true, true, true, false, true, true},   // its step places it
    };
    for (const S_CASE& k : cases) {
        SCOPED_TRACE(k.what);
        CCharacterKind3 actor(static_cast<int32_t>(k.id));
        actor.SetActionController(nullptr);
        if (k.listed)
            actor.m_nFlags |= ACTOR_FLAG_LISTED;
        if (k.loaded)
            actor.m_Tracker.SetLoaded();
        if (k.riding)
            actor.m_nCarrierId = static_cast<int32_t>(0xA2000001u);
        // The step leads 1000 thousandths along z. The update of 0.25 covers half of it, so a
        // mover ends at 500 in whole thousandths and 0.5 in float units.
        actor.StartStepAhead(S_MILLI_POINT{0, 0, 1000}, 0, 0, 2);
        // Clearing the float position here means that a later 0.5 can only come from the update.
        actor.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
        const std::vector<CActor*> list = {&actor};
        // Id 1 matches none of the cases, so only the row marked as own is skipped for being the
        // own player.
        UpdateActorMovements(list, k.own ? k.id : 1u, 0.25f);
        EXPECT_EQ(k.moves ? 500 : 0, actor.m_Position.z);
        EXPECT_FLOAT_EQ(k.floatFollows ? 0.5f : 0.0f, actor.m_vPosition.z);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
