// Carriers of kinds 13 to 15: their seats, operating states, riders' placement and runs, and
// their leaps and turns in place.
#include "CharacterTestSupport.h"

#include <memory>

#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorVisual.h"
#include "Client/Actor/MobileActor/ActorMovements.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/PlacedObjectsTestSupport.h"
#include "Support/GroundFixture.h"

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kCarrierId = static_cast<int32_t>(0xA2000001u);   // class 324, kind 13
constexpr int32_t kLeftRider = 0x3001;
constexpr int32_t kRightRider = 0x3002;

// Sets up one carrier and two riders, all in the world and each with its own scripted controller.
// The riders have no models, so tests read their positions and motion codes directly.
class CarrierTest : public CActorTaskFixture {
protected:
    void SetUp() override
    {
        CActorTaskFixture::SetUp();
        // A failed assertion in SetUp keeps gtest from running the test body, so no test works
        // with a null carrier.
        ASSERT_NE(nullptr, m_pCarrier);
        m_pCarrier->m_Tracker.SetLoaded();
        m_pCarrier->SetActionController(&m_CarrierController);
        m_World.Add(*m_pCarrier);
        for (CCharacterKind3* rider : {&m_Left, &m_Right}) {
            rider->m_Tracker.SetLoaded();
            m_World.Add(*rider);
        }
        m_Left.SetActionController(&m_LeftController);
        m_Right.SetActionController(&m_RightController);
        // The sign of x tells the rider's side, which decides the direction in RunRidersBySide.
        // The differing distances also keep the two riders apart when they are placed.
        m_Left.m_CarrierOffset = {-1000, 0, 0};
        m_Right.m_CarrierOffset = {2000, 0, 0};
    }
    void TearDown() override
    {
        // The world belongs to the base fixture and outlives the carrier and riders declared here,
        // so its list is emptied while they still exist.
        m_World.actors.clear();
        CActorTaskFixture::TearDown();
    }

    // Members are initialized in the order they are declared, so this owner has to stay above
    // m_pCarrier, which takes its pointer from it.
    std::unique_ptr<CActorKind13_15> m_pOwned{AsActorKind13_15(CreateActorForId(static_cast<uint32_t>(kCarrierId)))};
    CActorKind13_15* m_pCarrier = m_pOwned.get();
    CScriptedController m_CarrierController;
    CScriptedController m_LeftController;
    CScriptedController m_RightController;
    CCharacterKind3 m_Left{kLeftRider};
    CCharacterKind3 m_Right{kRightRider};
};

// Seats run from 0 to 9 and 0 marks an empty one. SetRider does not look for the rider in other
// seats, so one id can hold both 2 and 5; RemoveRider then clears the lower seat and leaves the
// other. It answers false for an id that holds no seat.
TEST_F(CarrierTest, SeatTenIsRefusedAndRemovingClearsOnlyTheFirstSeatHoldingTheRider)
{
    EXPECT_FALSE(m_pCarrier->SetRider(kLeftRider, 10));
    for (int32_t seat : m_pCarrier->m_anRiders)
        EXPECT_EQ(0, seat);
    EXPECT_TRUE(m_pCarrier->SetRider(kLeftRider, 2));
    EXPECT_TRUE(m_pCarrier->SetRider(kLeftRider, 5));
    EXPECT_TRUE(m_pCarrier->RemoveRider(kLeftRider));
    EXPECT_EQ(0, m_pCarrier->m_anRiders[2]);
    EXPECT_EQ(kLeftRider, m_pCarrier->m_anRiders[5]);
    EXPECT_FALSE(m_pCarrier->RemoveRider(kRightRider));
}

TEST_F(CarrierTest, OperatingStatesPlayTheirMotions)
{
    struct Case {
        int32_t state;
        int32_t group, id;
        int32_t a, b;   // kept values
    };
    // States 1 and 4 share one motion, and so do 2 and 3, but the two values are kept in states 2
    // and 4. The order of the rows matters: state 3 follows a row that stored 7 and 8, so its
    // zeros show that the values are reset and not just left alone.
    const Case cases[] = {{1, 42, 6, 0, 0}, {2, 24, 9, 7, 8}, {3, 24, 9, 0, 0}, {4, 42, 6, 7, 8}};
    for (const Case& c : cases) {
        m_CarrierController.plays.clear();
        m_pCarrier->SetOperatingState(c.state, 7, 8);
        EXPECT_EQ(c.state, m_pCarrier->GetOperatingState());
        EXPECT_EQ(c.a, m_pCarrier->m_nOperatingA) << c.state;
        EXPECT_EQ(c.b, m_pCarrier->m_nOperatingB) << c.state;
        ASSERT_EQ(1u, m_CarrierController.plays.size()) << c.state;
        EXPECT_EQ(c.group, m_CarrierController.plays[0].group) << c.state;
        EXPECT_EQ(c.id, m_CarrierController.plays[0].id) << c.state;
        EXPECT_EQ(1, m_CarrierController.plays[0].mode) << c.state;
    }
    m_CarrierController.plays.clear();
    // A state above 4 is dropped whole: the carrier stays in state 4 from the last row and no
    // motion is played.
    m_pCarrier->SetOperatingState(5, 1, 1);
    EXPECT_EQ(4, m_pCarrier->GetOperatingState());
    EXPECT_TRUE(m_CarrierController.plays.empty());
}

TEST_F(CarrierTest, RidersRunBySideWithOffsetZeroOnTheBackwardSide)
{
    struct Case {
        int32_t offsetX;
        int32_t flag;
        int32_t group;   // 59 forward, 56 backward
    };
    // A rider runs forward when "x is above 0" and "the flag is set" are both true or both false.
    // For x = 0 with flag 0 both are false, so the group is 59; for x = 0 with flag 1 they differ,
    // so it is 56.
    const Case cases[] = {{2000, 1, 59}, {0, 1, 56}, {-1000, 1, 56}, {2000, 0, 56}, {0, 0, 59}};
    m_pCarrier->SetRider(kRightRider, 0);
    for (const Case& c : cases) {
        m_Right.m_CarrierOffset.x = c.offsetX;
        // Clearing the code makes sure the value read below comes from this row's call and not
        // from the row before.
        m_Right.m_nMoveMotionCode = 0;
        m_pCarrier->RunRidersBySide(c.flag);
        // The group is seen through the motion code it leaves behind: 2 for forward, 3 for
        // backward.
        EXPECT_EQ(c.group == 59 ? 2 : 3, m_Right.m_nMoveMotionCode) << c.offsetX << " " << c.flag;
    }
}

TEST_F(CarrierTest, RidersArePlacedInTheCarriersFrameAndStopWithIt)
{
    m_pCarrier->SetRider(kLeftRider, 1);
    m_pCarrier->SetRider(kRightRider, 7);
    m_pCarrier->m_Position = {10000, 0, 20000};
    m_pCarrier->m_nHeading = 0;
    m_pCarrier->SyncModel();
    // The vectors are the y and z axes, which fit a level carrier at heading 0. The riders'
    // offsets differ in x alone, so both keep the carrier's z of 20000 and end up at different x.
    m_pCarrier->PlaceRiders({0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f});
    // Both riders take their seats' places on the carrier; without models they are drawn at
    // their server positions.
    EXPECT_EQ(20000, m_Left.m_Position.z);
    EXPECT_EQ(20000, m_Right.m_Position.z);
    EXPECT_NE(m_Left.m_Position.x, m_Right.m_Position.x);
    // Server positions are whole thousandths of the drawn unit, hence the factor 0.001.
    EXPECT_NEAR(m_Left.m_ServerPosition.x * 0.001f, m_Left.m_vPosition.x, 1e-3f);

    // Unlike RunRidersBySide, this gives both riders the same code although they sit on opposite
    // sides.
    m_pCarrier->RunRiders(1);
    EXPECT_EQ(2, m_Left.m_nMoveMotionCode);
    EXPECT_EQ(2, m_Right.m_nMoveMotionCode);
    m_pCarrier->StopRiders();
    EXPECT_EQ(0, m_Left.m_nMoveMotionCode);
    EXPECT_EQ(0, m_Right.m_nMoveMotionCode);
}

TEST_F(CarrierTest, DyingEmptiesTheSeatsAndShowsTheWreck)
{
    m_pCarrier->SetRider(kLeftRider, 3);
    m_pCarrier->Die(nullptr);
    EXPECT_EQ(0, m_pCarrier->m_anRiders[3]);
    // Dying also moves the object to state 8, the last one that still has a shape in the state
    // table.
    EXPECT_EQ(8, m_pCarrier->m_nObjectState);
    ASSERT_FALSE(m_Effects.received.empty());
    EXPECT_EQ(63, m_Effects.received.back().nSubId);
    EXPECT_EQ(1017, static_cast<int32_t>(m_Effects.received.back().anParam[0]));
}

TEST_F(CarrierTest, ALeapTakesOneSecondAndStopsTheRidersAtTheEnd)
{
    m_pCarrier->SetRider(kLeftRider, 0);
    m_pCarrier->SetPositions({0, 0, 0}, {0, 0, 0}, 0);
    // Distance and height are given in drawn units and stored in thousandths: 100 becomes z =
    // 100000 and 5 becomes y = 5000.
    m_pCarrier->StartLeap(1, 100, 5);
    EXPECT_EQ(15, m_pCarrier->m_nMovementMode);
    EXPECT_EQ(100000, m_pCarrier->m_Destination.z);
    EXPECT_EQ(5000, m_pCarrier->m_Destination.y);
    // The code is set by hand so that the test can see when the leap clears it: not halfway, but
    // at the end.
    m_Left.m_nMoveMotionCode = 2;
    m_pCarrier->UpdateMovement(0.5f);
    EXPECT_EQ(15, m_pCarrier->m_nMovementMode);
    EXPECT_NEAR(50000, m_pCarrier->m_Position.z, 10);
    EXPECT_EQ(2, m_Left.m_nMoveMotionCode);
    // The steps add up to 1.1 seconds, more than the leap lasts. The carrier must stop exactly at
    // its destination and not overshoot by the extra tenth.
    m_pCarrier->UpdateMovement(0.6f);
    EXPECT_EQ(4, m_pCarrier->m_nMovementMode);
    EXPECT_EQ(100000, m_pCarrier->m_Position.z);
    EXPECT_EQ(0, m_Left.m_nMoveMotionCode);
    ASSERT_FALSE(m_Effects.received.empty());
    EXPECT_EQ(57, m_Effects.received.back().nSubId);
    EXPECT_EQ(0, static_cast<int32_t>(m_Effects.received.back().anParam[1]));
}

TEST_F(CarrierTest, ABackwardLeapGoesAgainstTheHeading)
{
    struct Case {
        int8_t heading;
        int32_t dz;   // sign of the destination's z
    };
    // Heading 0 faces +z; backward is heading 90 (below 1: +90).
    const Case cases[] = {{0, -1}, {89, 1}};
    for (const Case& c : cases) {
        // Starting from the origin again lets the sign of the destination's z alone show the
        // direction.
        m_pCarrier->SetPositions({0, 0, 0}, {0, 0, 0}, c.heading);
        m_pCarrier->StartLeap(0, 100, 0);
        EXPECT_EQ(c.dz, m_pCarrier->m_Destination.z > 0 ? 1 : -1) << int(c.heading);
    }
}

TEST_F(CarrierTest, ATurnInPlaceRunsItsEffectUntilTheTurnEnds)
{
    m_pCarrier->SetPositions({0, 0, 0}, {0, 0, 0}, 0);
    m_pCarrier->StartTurnInPlace(1, 30);
    EXPECT_EQ(16, m_pCarrier->m_nMovementMode);
    m_pCarrier->UpdateMovement(0.5f);
    EXPECT_EQ(16, m_pCarrier->m_nMovementMode);
    // The last effect message carries 1 while the turn runs and 0 once it has ended.
    EXPECT_EQ(1, static_cast<int32_t>(m_Effects.received.back().anParam[1]));
    m_pCarrier->UpdateMovement(0.6f);
    EXPECT_EQ(4, m_pCarrier->m_nMovementMode);
    EXPECT_EQ(30, m_pCarrier->m_nHeading);
    EXPECT_EQ(0, static_cast<int32_t>(m_Effects.received.back().anParam[1]));
}

TEST_F(CarrierTest, TheForwardVectorFollowsTheHeading)
{
    struct Case {
        int8_t heading;
        float x, z;
    };
    // The vector is x = -sin(a), z = cos(a), with a = heading * pi / 90. For heading -45 the angle
    // is -pi / 2, which gives x = 1 and z = 0.
    const Case cases[] = {{0, 0.0f, 1.0f}, {-45, 1.0f, 0.0f}, {45, -1.0f, 0.0f}};
    for (const Case& c : cases) {
        m_pCarrier->m_nHeading = c.heading;
        // The fraction adds to the heading, so it is zeroed to let the whole number decide alone.
        m_pCarrier->m_fHeadingFraction = 0.0f;
        const S_VECTOR4 f = m_pCarrier->GetForwardVector();
        EXPECT_NEAR(c.x, f.x, 1e-4f) << int(c.heading);
        EXPECT_NEAR(c.z, f.z, 1e-4f) << int(c.heading);
    }
}

// Hands out a model made beside the actor, as the visual holder of a carrier does.
class CHeldModel : public IActorVisual {
public:
    explicit CHeldModel(CActorModel& model) : m_Model(model) {}
    int32_t Create(CActor&) override { return 1; }
    int32_t Release(CActor&, int32_t) override { return 1; }
    int32_t StartStateEffect(CActor&, uint16_t, uint16_t) override { return 0; }
    int32_t StopStateEffect(CActor&) override { return 0; }
    int32_t SetOpacity(CActor&, int32_t) override { return 1; }
    // The test owns the model, so the holder reports one at all times and ClearModel leaves it in
    // place.
    bool HasModel() const override { return true; }
    void ClearModel() override {}
    CActorModel* GetModel() const override { return &m_Model; }

private:
    CActorModel& m_Model;
};

// Gives an actor another visual holder and puts its own back however the test ends.
class CVisualSwap {
public:
    // The initializer list saves the old holder before the body overwrites the pointer.
    CVisualSwap(CActor& actor, IActorVisual& visual) : m_Actor(actor), m_pPrevious(actor.m_pVisual)
    {
        actor.m_pVisual = &visual;
    }
    ~CVisualSwap() { m_Actor.m_pVisual = m_pPrevious; }

private:
    CActor& m_Actor;
    IActorVisual* m_pPrevious;
};

// A carrier that leaps and turns takes its collision block along, its model leans with the
// ground, and the rider on its deck is placed by it and leans with it.
TEST_F(CarrierTest, ALeapingAndTurningCarrierTakesItsCollisionBlockAndRidersAlong)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(0.0f);
    CFakePlacedObjects objects;
    CActorModel carrierModel(kCarrierId, 9);
    CHeldModel held(carrierModel);
    // Declared after held, so it is destroyed first and the carrier gets its own holder back
    // before held goes away.
    CVisualSwap swap(*m_pCarrier, held);
    m_pCarrier->m_nFlags |= ACTOR_FLAG_LISTED;
    CPlayerCharacter rider(static_cast<int32_t>(0x81000400u));
    rider.m_Tracker.SetLoaded();
    AddWithModel(rider);
    CActorModel& riderModel = *rider.GetModel();
    // These starting values are the opposite of what is expected after the update, so the changes
    // must come from the carrier placing its rider.
    riderModel.m_nPlacementMode = 2;
    riderModel.m_anTiltFlags[0] = riderModel.m_anTiltFlags[1] = 0;
    rider.m_CarrierOffset = {0, 0, 0};
    m_pCarrier->SetRider(rider.GetId(), 0);

    const std::vector<CActor*> list = {m_pCarrier};
    m_pCarrier->SetPositions({0, 0, 0}, {0, 0, 0}, 0);
    m_pCarrier->StartLeap(1, 100, 0);
    UpdateActorMovements(list, 1u, 0.5f);
    ASSERT_FALSE(objects.moves.empty());
    // A move holds the id, x, y, z and the turn angle, with positions in drawn units.
    const std::array<float, 5> leapt = objects.moves.back();
    // The id is too large for a float to hold exactly, so the expected value goes through the same
    // cast and is rounded alike.
    EXPECT_EQ(static_cast<float>(kCarrierId), leapt[0]);
    EXPECT_NEAR(0.0f, leapt[1], 1e-3f);
    EXPECT_NEAR(m_pCarrier->m_Position.z * 0.001f, leapt[3], 1e-3f);
    // Half of a leap of 100 should be about 50, so anything above 40 shows that the block has left
    // its starting place.
    EXPECT_GT(leapt[3], 40.0f);
    EXPECT_FLOAT_EQ(0.0f, leapt[4]);
    EXPECT_EQ(1, carrierModel.m_anTiltFlags[0]);
    EXPECT_EQ(1, carrierModel.m_anTiltFlags[1]);
    EXPECT_EQ(0, riderModel.m_nPlacementMode);
    EXPECT_EQ(1, riderModel.m_anTiltFlags[0]);
    EXPECT_EQ(1, riderModel.m_anTiltFlags[1]);
    // With a zero offset the rider stands at the carrier's own origin, so its model shares the z
    // of the block.
    EXPECT_NEAR(leapt[3], riderModel.m_vPosition.z, 1e-3f);

    UpdateActorMovements(list, 1u, 0.6f);   // the leap ends
    m_pCarrier->StartTurnInPlace(1, 30);
    UpdateActorMovements(list, 1u, 1.1f);   // the turn ends
    const std::array<float, 5> turned = objects.moves.back();
    EXPECT_EQ(30, m_pCarrier->m_nHeading);
    // The leap ended at 100 and turning in place must not shift the block from there.
    EXPECT_NEAR(100.0f, turned[3], 1e-3f);
    // The block's angle is in radians with the sign reversed: heading 30 is 60 degrees, so the
    // value is about -1.047.
    EXPECT_NEAR(-30.0f * 3.14159265f / 90.0f, turned[4], 1e-5f);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
