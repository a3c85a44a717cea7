// The motion flag rows: the sit and the emotes put the weapons away, other motions and values
// the packed key cannot hold have no row; a model replaying a motion whose row hides the weapons
// answers 1 and keeps it as it is, without playing it again.
#include "Client/Actor/Looks/LookTables.h"
#include "Client/Actor/Looks/MotionFlagTable.h"
#include "Client/Actor/Models/ActorModel.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

TEST(MotionFlagTable, TheSitAndTheEmotesHideTheWeaponsAndNothingElseHasARow)
{
    struct S_CASE {
        int32_t action, variant, weaponFlag;
        int32_t flags;
    };
    const S_CASE cases[] = {
        {42, 6, 1, kMotionFlagHidesWeapons},    // sitting at rest
        {42, 6, 0, 0},                          // standing idle
        {42, 6, 2, 0},
        {320, 6, 0, kMotionFlagHidesWeapons},   // talking
        {320, 6, 2, kMotionFlagHidesWeapons},
        {323, 6, 1, kMotionFlagHidesWeapons},   // looking around
        {324, 6, 2, kMotionFlagHidesWeapons},   // stretching
        {321, 6, 2, 0},                         // the cast keeps the weapons
        {322, 6, 2, 0},                         // so does the strike
        {69, 8, 0, 0},                          // walking
        {320, 6, 3, 0},                         // a weapon flag without a row
        // Values the key cannot hold do not alias the rows they would wrap onto.
        {42 + 0x10000, 6, 1, 0},
        {42, 6 + 0x100, 1, 0},
        {42, 6, 1 + 0x100, 0},
        {-1, 6, 1, 0},
        {42, -250, 1, 0},
    };
    const CMotionFlagTable& table = GetMotionFlagTable();
    EXPECT_EQ(10u, table.GetRowCount());
    for (const S_CASE& c : cases) {
        EXPECT_EQ(c.flags, table.GetFlags(c.action, c.variant, c.weaponFlag))
            << c.action << "/" << c.variant << "/" << c.weaponFlag;
        // The look tables answer from the program's table unless a test installs its own.
        EXPECT_EQ(c.flags, GetActorLookTables().GetMotionFlags(c.action, c.variant, c.weaponFlag));
    }
}

TEST(MotionFlagTable, ReplayingAMotionThatHidesTheWeaponsAnswersOneWithoutPlaying)
{
    CActorModel model(0x05000011, 6);
    model.m_CurrentMotion.nGroup = 42;
    model.m_CurrentMotion.nId = 6;
    model.m_CurrentMotion.nVariant = 1;
    EXPECT_EQ(1, model.ReplayMotion());
    // The sit is still the current motion: nothing was started in its place.
    EXPECT_EQ(42, model.m_CurrentMotion.nGroup);
    EXPECT_EQ(1, model.m_CurrentMotion.nVariant);
    // A motion without the row is played again: a model without a body has nothing to play it
    // on and lets its current motion go.
    model.m_CurrentMotion.nVariant = 0;
    model.ReplayMotion();
    EXPECT_EQ(0, model.m_CurrentMotion.nGroup);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
