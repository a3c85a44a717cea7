// Movement notices of other characters: who takes them and which mode they start.
#include <gtest/gtest.h>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/MobileActor/MovementNotices.h"
#include "Support/GroundFixture.h"

namespace CALYXO_TEST_FILE {

namespace {

// Runs a table of notices through ApplyMovementNotice, each on a fresh CCharacterKind3, and checks
// the returned answer and the movement mode afterwards. The two refused rows answer 0 and expect
// mode 4.
TEST(MovementNoticesTest, NoticesStartTheirModeOnlyOnOtherCharactersWithDetails)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(0.0f);
    const int32_t id = 0x01000030;
    struct S_CASE {
        const char* what;
        int32_t notice;
        bool loaded;
        // Passing the actor's own id makes it the steered one: that refuses notice 10 but not
        // notice 22. The value 0 matches no actor here.
        int32_t steered;
        int32_t answer, mode;
    } cases[] = {
        {"step ahead", 10, true, 0, 1, 8},
        {"step ahead of the steered actor", 10, true, id, 0, 4},
        {"without details", 10, false, 0, 0, 4},
        {"curved steps", 11, true, 0, 1, 9},
        {"move to", 12, true, 0, 1, 10},
        {"chase of the steered actor", 22, true, id, 1, 14},
    };
    for (const S_CASE& k : cases) {
        SCOPED_TRACE(k.what);
        CCharacterKind3 actor(id);
        if (k.loaded)
            actor.m_Tracker.SetLoaded();
        actor.SetPositions({5000, 0, 5000}, {5000, 0, 5000}, 0);
        S_MOVEMENT_NOTICE n;
        n.nNotice = k.notice;
        n.anOffset[2] = 3;   // 3 units ahead of the server position
        n.anPoint[0] = 9000;
        n.nStepLength = 100;
        EXPECT_EQ(k.answer, ApplyMovementNotice(&actor, k.steered, n));
        EXPECT_EQ(k.mode, actor.m_nMovementMode);
        if (k.mode == 8) {
            // The offset counts whole units and positions count thousandths, so z becomes 5000 + 3
            // * 1000 = 8000.
            EXPECT_EQ(8000, actor.m_Destination.z);
        }
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
