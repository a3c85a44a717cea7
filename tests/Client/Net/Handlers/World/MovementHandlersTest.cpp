// The movement handlers: which records move which actors, and the pending requests of replies.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/MobileActor/SplinePath.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Net/Handlers/World/ActorListNotices.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/Handlers/World/MovementHandlers.h"
#include "Client/Net/Messages/Category133.h"
#include "Client/Net/Messages/Category153.h"
#include "Client/Net/Messages/Category6.h"

#include "Client/GameState/GameStateTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kWalker = 0x01000010;
constexpr int16_t kWalkerIndex = 5;

// Records the move motions a character's action controller is asked to play.
class CRecordingMoves : public IActionController {
public:
    int32_t PlayMove(int32_t motion) override
    {
        moves.push_back(motion);
        return 1;
    }
    std::vector<int32_t> moves;
};

class MovementHandlers : public CGameStateFixture {
protected:
    void SetUp() override
    {
        CGameStateFixture::SetUp();
        context.pGameState = task.get();
        context.pPending = &pending;
        const int32_t ids[] = {static_cast<int32_t>(kWalker)};
        const int16_t indices[] = {kWalkerIndex};
        task->ApplyIndexList({1, ids, 1, indices});
        walker = task->FindCharacter(kWalker);
        ASSERT_NE(walker, nullptr);
        walker->m_Tracker.SetLoaded();
        walker->SetPositions({5000, 0, 5000}, {5000, 0, 5000}, 0);
    }

    template <class R>
    static R Record(uint16_t serial = 0, int16_t status = 0)
    {
        R r;
        ConstructRecord(r, serial, status);
        return r;
    }

    template <class R>
    int On133(const R* record)
    {
        return CCategory133Handler::Handle(*task, *record);
    }
    template <class R>
    int On6(R* record)
    {
        const S_RECEIVED received = {4, record->category, record->id, record->status};
        return CCategory6Handler::Handle(context, received, *record);
    }
    template <class R>
    int On153(const R* record)
    {
        return CCategory153Handler::Handle(*task, *record);
    }
    // A header-only reply of the id releases its pending record.
    template <uint8_t I>
    void ExpectReleased()
    {
        pending.Add(30, 0);
        auto reply = Record<S_RES_6_HEADER<I>>(30, 1);
        EXPECT_EQ(On6(&reply), 1) << int(I);
        EXPECT_EQ(pending.GetCount(), 0u) << int(I);
    }

    CPendingRequests pending;
    S_HANDLER_CONTEXT context;
    CCharacter* walker = nullptr;
    CRecordingMoves moves;   // outlives the walker, which the fixture deletes in TearDown
};

TEST_F(MovementHandlers, StepsMoveTheIndexedCharacterFromItsReference)
{
    auto reference = Record<S_NTF_133_2>();
    reference.actorIndex = kWalkerIndex;
    reference.x = 10000;
    reference.z = 20000;
    EXPECT_EQ(On133(&reference), 1);
    auto step = Record<S_NTF_133_10>();
    step.actorIndex = kWalkerIndex;
    step.dz = 3;
    step.speed = 140;
    EXPECT_EQ(On133(&step), 1);
    EXPECT_EQ(walker->m_nMovementMode, 8);
    EXPECT_EQ(walker->m_Destination.x, 10000);
    EXPECT_EQ(walker->m_Destination.z, 23000);
}

// A move-to notice walks a character over a short way and runs it over a longer one, with the
// motion of the way the move goes as seen from the heading it turns to.
TEST_F(MovementHandlers, MoveToNoticePlaysTheWalkOrRunOfItsDirection)
{
    walker->SetActionController(&moves);
    const struct Case {
        const char* name;
        int16_t dx, dz;
        uint8_t heading;
        uint8_t code;     // move-motion code
        int32_t motion;   // move group
    } cases[] = {
        {"3 units ahead: walk", 0, 3, 0, 2, 69},
        {"125 units ahead: still a walk", 0, 125, 0, 2, 69},
        {"126 units ahead: run", 0, 126, 0, 2, 59},
        {"3 units behind: walk backward", 0, -3, 0, 3, 66},
        {"200 units behind: run backward", 0, -200, 0, 3, 56},
        {"200 units along +z facing -x: run left", 0, 200, 45, 4, 62},
        {"200 units along +z facing +x: run right", 0, 200, static_cast<uint8_t>(-45), 5, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walker->SetPositions({5000, 0, 5000}, {5000, 0, 5000}, static_cast<int8_t>(c.heading));
        moves.moves.clear();
        auto move = Record<S_NTF_133_12>();
        move.actorIndex = kWalkerIndex;
        move.dx = c.dx;
        move.dz = c.dz;
        move.value1 = c.heading;
        EXPECT_EQ(On133(&move), 1);
        EXPECT_EQ(walker->m_nMovementMode, 10);
        EXPECT_EQ(walker->m_nMoveMotionCode, c.code);
        ASSERT_FALSE(moves.moves.empty());
        EXPECT_EQ(moves.moves.back(), c.motion);
    }
}

TEST_F(MovementHandlers, RunItemTakesTheLowFifteenBitsAndTheFastRate)
{
    auto run = Record<S_NTF_133_9>();
    run.actorIndex = 0x8000 | kWalkerIndex;
    run.x = 9000;
    EXPECT_EQ(On133(&run), 1);
    EXPECT_EQ(walker->m_nMovementMode, 7);
    EXPECT_FLOAT_EQ(walker->m_fRemainingMoveTime, 1.3f);
}

// Indices beyond the 4001-entry table name no actor; they are never read from the table.
TEST_F(MovementHandlers, IndicesBeyondTheTableNameNoActor)
{
    for (int16_t index : {int16_t(4001), int16_t(0x7FFF), int16_t(-1)}) {
        auto place = Record<S_NTF_133_3>();
        place.actorIndex = index;
        place.x = 77000;
        EXPECT_EQ(On133(&place), 1);
        auto run = Record<S_NTF_133_9>();
        run.actorIndex = static_cast<uint16_t>(index);
        EXPECT_EQ(On133(&run), 1);
    }
    EXPECT_EQ(walker->m_nMovementMode, 4);
    EXPECT_EQ(walker->m_Position.x, 5000);
}

// The application's table hands each record to the overload of its type; ids the lists do not
// know, a missing record and a missing game state give 0.
TEST_F(MovementHandlers, TheTableTakesTheListedRecordsOnly)
{
    CCategoryHandlerTable table;
    table.GetContext().pGameState = task.get();
    auto quiet = Record<S_NTF_133_18>();
    EXPECT_EQ(table.HandleCategory(4, 133, 18, 1, &quiet), 1);   // accepted, changes nothing
    EXPECT_EQ(walker->m_nMovementMode, 4);
    auto unknown = Record<S_NTF_133_18>();
    unknown.id = 33;
    EXPECT_EQ(table.HandleCategory(4, 133, 33, 1, &unknown), 0);
    auto reply = Record<S_RES_6_HEADER<11>>(7, 1);
    EXPECT_EQ(table.HandleCategory(4, 6, 11, 1, &reply), 0);
    EXPECT_EQ(table.HandleCategory(4, 133, 1, 1, nullptr), 0);
    auto step = Record<S_NTF_133_10>();
    step.actorIndex = kWalkerIndex;
    step.dz = 3;
    step.speed = 140;
    EXPECT_EQ(table.HandleCategory(4, 133, 10, 1, &step), 1);
    EXPECT_EQ(walker->m_nMovementMode, 8);
    table.GetContext().pGameState = nullptr;
    EXPECT_EQ(table.HandleCategory(4, 133, 18, 1, &quiet), 0);
}

TEST_F(MovementHandlers, PositionReplyWithoutPendingRequestDoesNothing)
{
    auto reply = Record<S_RES_6_26>(7, 1);
    reply.dx = 4;
    EXPECT_EQ(On6(&reply), 1);
    EXPECT_EQ(walker->m_Position.x, 5000);
}

// The compact reply of a packed run completes the query of its serial like an ordinary reply.
TEST_F(MovementHandlers, PositionReplyTakesItsQueryAndMovesTheQueriedCharacter)
{
    pending.Add(7, kWalker);
    auto reply = Record<S_RES_6_26>(7, 1);
    reply.dx = 4;
    EXPECT_EQ(On6(&reply), 1);
    EXPECT_EQ(pending.Find(7), nullptr);
    EXPECT_EQ(walker->m_Position.x, 9000);

    pending.Add(8, kWalker);
    auto failed = Record<S_RES_6_48>(8, 2);
    EXPECT_EQ(On6(&failed), 1);
    EXPECT_EQ(pending.Find(8), nullptr);
    EXPECT_EQ(walker->m_Position.x, 9000);
}

// The answer to a listed character's position query corrects it while it moves and arms its stale
// timer again; the server-position reply only places an unlisted one.
TEST_F(MovementHandlers, PositionQueryAnswerCorrectsAListedCharacterAndArmsItsStaleTimer)
{
    walker->m_nFlags |= ACTOR_FLAG_LISTED;
    walker->StartChase({105000, 0, 5000});
    walker->m_fStaleTimer = 0.5f;
    pending.Add(7, kWalker);
    auto closeBy = Record<S_RES_6_26>(7, 1);
    closeBy.dx = 4;   // 4 units from the server position: blended into the chase
    EXPECT_EQ(On6(&closeBy), 1);
    EXPECT_FLOAT_EQ(walker->m_fStaleTimer, 4.0f);
    EXPECT_EQ(walker->m_nSecondaryFlag, 1);
    EXPECT_EQ(walker->m_SecondaryPoint.x, 9000);
    EXPECT_EQ(walker->m_Position.x, 5000);

    pending.Add(8, kWalker);
    auto distant = Record<S_RES_6_26>(8, 1);
    distant.dx = 2000;   // 2000 units away: the chase restarts from there toward its destination
    EXPECT_EQ(On6(&distant), 1);
    EXPECT_EQ(walker->m_Position.x, 2005000);
    EXPECT_EQ(walker->m_nMovementMode, 14);
    EXPECT_EQ(walker->m_Destination.x, 105000);
    EXPECT_EQ(walker->m_nSecondaryFlag, 0);

    pending.Add(9, kWalker);
    auto server = Record<S_RES_6_48>(9, 1);
    server.x = 7000;
    EXPECT_EQ(On6(&server), 1);
    EXPECT_EQ(walker->m_Position.x, 2005000);
}

// Replies whose requests want nothing back still release their pending record, so the table does
// not grow with every step the own player reports.
TEST_F(MovementHandlers, EveryMoveReplyReleasesItsPendingRecord)
{
    ExpectReleased<1>();
    ExpectReleased<3>();
    ExpectReleased<10>();
    ExpectReleased<12>();
    ExpectReleased<13>();
    ExpectReleased<14>();
    ExpectReleased<15>();
    ExpectReleased<21>();
    ExpectReleased<22>();
    ExpectReleased<36>();
    ExpectReleased<42>();
    ExpectReleased<47>();
}

// A spline start reply puts the character on its walk (mode 17); the points that follow extend
// the walk and the state notice lets a walk that waits before a segment from rest go on.
TEST_F(MovementHandlers, SplineRecordsStartExtendAndReleaseTheWalk)
{
    pending.Add(9, kWalker);
    auto start = Record<S_RES_6_128>(9, 1);
    start.x.count = start.y.count = start.z.count = 5;
    for (int i = 0; i < 5; ++i) {
        start.x.values[i] = 5000 + i * 100000;
        start.y.values[i] = 0;
        start.z.values[i] = 5000;
    }
    start.value1 = 50;
    start.value2 = 50;
    start.value3 = 100;
    start.value4 = 1;
    start.curveFlags = 0x02;   // the first segment starts from rest
    EXPECT_EQ(On6(&start), 1);
    EXPECT_EQ(pending.Find(9), nullptr);
    ASSERT_NE(walker->GetSplinePath(), nullptr);
    EXPECT_EQ(walker->m_nMovementMode, 17);
    EXPECT_EQ(walker->GetSplinePath()->GetState(), CSplinePath::kWaiting);

    auto point = Record<S_NTF_133_128>();
    point.actorIndex = kWalkerIndex;
    point.x = 505000;
    point.z = 5000;
    point.shape = 1;
    EXPECT_EQ(On133(&point), 1);
    EXPECT_EQ(walker->GetSplinePath()->GetWriteIndex(), 2);

    auto go = Record<S_NTF_133_129>();
    go.actorIndex = kWalkerIndex;
    EXPECT_EQ(On133(&go), 1);
    EXPECT_EQ(walker->GetSplinePath()->GetState(), CSplinePath::kRunning);
    const float before = walker->m_vPosition.x;
    walker->UpdateMovement(0.5f);
    // Off the start point, along the curve from x = 105 toward x = 205.
    EXPECT_GT(walker->m_vPosition.x, before);
    EXPECT_GT(walker->m_vPosition.x, 105.0f);
    EXPECT_LT(walker->m_vPosition.x, 205.0f);
}

TEST_F(MovementHandlers, ASplineReplyThatFailedOrNamesTooFewPointsStartsNoWalk)
{
    struct Case {
        int16_t status;
        int32_t count;
    };
    const Case cases[] = {{2, 5}, {1, 4}};
    for (const Case& c : cases) {
        pending.Add(10, kWalker);
        auto start = Record<S_RES_6_128>(10, c.status);
        start.x.count = start.y.count = start.z.count = c.count;
        EXPECT_EQ(On6(&start), 1);
        EXPECT_EQ(pending.Find(10), nullptr);
        EXPECT_EQ(walker->GetSplinePath(), nullptr) << c.status << " " << c.count;
    }
}

TEST_F(MovementHandlers, IndexEntriesOutsideTheTableRegisterNothing)
{
    for (int16_t index : {int16_t(0), int16_t(4001)}) {
        auto entry = Record<S_NTF_153_1>();
        entry.actorId = 0x01000020;
        entry.index = index;
        EXPECT_EQ(On153(&entry), 1);
        EXPECT_EQ(task->GetIdFromIndex(static_cast<uint16_t>(index)), 0u);
    }
    auto entry = Record<S_NTF_153_1>();
    entry.actorId = 0x01000020;
    entry.index = 4000;
    On153(&entry);
    EXPECT_EQ(task->GetIdFromIndex(4000), 0x01000020u);
}

TEST_F(MovementHandlers, ActorListsShowAndHideAndAnItemRemoves)
{
    auto shown = std::make_unique<S_NTF_153_3>();
    ConstructRecord(*shown);
    EXPECT_EQ(On153(shown.get()), 1);   // an empty list names no actor
    EXPECT_EQ(task->GetListedMap(1).GetCount() + task->GetListedMap(0).GetCount(), 0u);

    shown->actorIds.count = 1;
    shown->actorIds.values[0] = static_cast<int32_t>(kWalker);
    On153(shown.get());
    EXPECT_NE(walker->m_nFlags & ACTOR_FLAG_LISTED, 0u);

    auto hidden = std::make_unique<S_NTF_153_4>();
    ConstructRecord(*hidden);
    hidden->actorIds = shown->actorIds;
    On153(hidden.get());
    EXPECT_EQ(walker->m_nFlags & ACTOR_FLAG_LISTED, 0u);

    auto left = Record<S_NTF_153_2>();
    left.actorId = static_cast<int32_t>(kWalker);
    EXPECT_EQ(On153(&left), 1);
    EXPECT_EQ(task->FindActor(kWalker), nullptr);
}

// Plays streams that end at their first step, so that each step starts the next run: the
// process's packet player stands at the run wanted, playing.
class CRunStepper : public testing_support::CNullReplayHost {
public:
    explicit CRunStepper(int runIndex)
    {
        m_Stream.Raw(0, 7, std::vector<uint8_t>(12, 0));
        CPacketRecorder& player = CPacketRecorder::Instance();
        player.SetHost(this);
        player.ResetBenchmark();
        player.StartPlayback();
        for (int run = 0; run < runIndex; ++run) {
            nowMs += 1000;
            player.Step();
        }
    }
    ~CRunStepper() override
    {
        CPacketRecorder::Instance().ResetBenchmark();
        CPacketRecorder::Instance().SetHost(nullptr);
    }
    bool ReadDataFile(uint32_t, std::vector<uint8_t>& bytes) override
    {
        bytes = m_Stream.Bytes();
        return true;
    }

private:
    tools::CReplayStreamWriter m_Stream{0x01000001u};
};

// In the benchmark's fourth run three actors go to fixed places whatever destination their
// movement records give: 0x818026C7 100 units further in x, 0x818026C5 and 0x818026C8 to two
// fixed points, the last also turning one step. Other runs and other actors keep theirs.
TEST_F(MovementHandlers, FourthRunSendsItsThreeScriptedActorsToTheirPlaces)
{
    constexpr uint32_t kShifted = 0x818026C7u, kFirstPlace = 0x818026C5u, kSecondPlace = 0x818026C8u;
    // The list replaces the index table: the walker keeps its index in it.
    const int32_t ids[] = {static_cast<int32_t>(kShifted), static_cast<int32_t>(kFirstPlace),
                           static_cast<int32_t>(kSecondPlace), static_cast<int32_t>(kWalker)};
    const int16_t indices[] = {21, 22, 23, kWalkerIndex};
    task->ApplyIndexList({4, ids, 4, indices});
    for (uint32_t id : {kShifted, kFirstPlace, kSecondPlace}) {
        CCharacter* c = task->FindCharacter(id);
        ASSERT_NE(c, nullptr) << std::hex << id;
        c->m_Tracker.SetLoaded();
    }
    auto indexOf = [](uint32_t id) -> int16_t {
        return id == kShifted ? 21 : id == kFirstPlace ? 22 : id == kSecondPlace ? 23 : kWalkerIndex;
    };
    // A chase to (10000, 500, 20000), the stand-alone slide there, or a step of 3 units in z
    // from the reference (10000, 500, 20000).
    enum { CHASE, SLIDE, STEP };
    const struct Case {
        const char* name;
        int run;
        uint32_t actor;
        int record;
        S_MILLI_POINT destination;
        int8_t heading;
    } cases[] = {
        {"run 4, shifted by a chase", 3, kShifted, CHASE, {110000, 500, 20000}, 10},
        {"run 4, shifted by a step", 3, kShifted, STEP, {110000, 500, 23000}, 10},
        {"run 4, first place by a chase", 3, kFirstPlace, CHASE, {116746000, 1650500, 37142000}, 10},
        {"run 4, first place by a slide", 3, kFirstPlace, SLIDE, {116746000, 1650500, 37142000}, 10},
        {"run 4, second place and a step round", 3, kSecondPlace, CHASE, {116746000, 1650500, 37442000}, 11},
        {"run 4, another actor", 3, kWalker, CHASE, {10000, 500, 20000}, 10},
        {"run 3, shifted actor keeps its chase", 2, kShifted, CHASE, {10000, 500, 20000}, 10},
        {"run 3, first place keeps its step", 2, kFirstPlace, STEP, {10000, 500, 23000}, 10},
        {"run 3, second place keeps its heading", 2, kSecondPlace, CHASE, {10000, 500, 20000}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRunStepper runs(c.run);
        ASSERT_TRUE(CPacketRecorder::Instance().IsPlaying());
        ASSERT_EQ(CPacketRecorder::Instance().GetRunIndex(), c.run);
        CCharacter* actor = task->FindCharacter(c.actor);
        ASSERT_NE(actor, nullptr);
        actor->SetPositions({9000, 500, 19000}, {9000, 500, 19000}, 10);
        if (c.record == CHASE) {
            auto chase = Record<S_NTF_133_22>();
            chase.actorIndex = indexOf(c.actor);
            chase.x = 10000;
            chase.y = 500;
            chase.z = 20000;
            EXPECT_EQ(On133(&chase), 1);
        } else if (c.record == SLIDE) {
            auto slide = Record<S_NTF_133_9>();
            slide.actorIndex = static_cast<uint16_t>(indexOf(c.actor));
            slide.x = 10000;
            slide.y = 500;
            slide.z = 20000;
            slide.heading = 10;
            EXPECT_EQ(On133(&slide), 1);
        } else {
            auto reference = Record<S_NTF_133_2>();
            reference.actorIndex = indexOf(c.actor);
            reference.x = 10000;
            reference.y = 500;
            reference.z = 20000;
            EXPECT_EQ(On133(&reference), 1);
            auto step = Record<S_NTF_133_10>();
            step.actorIndex = indexOf(c.actor);
            step.dz = 3;
            step.heading = 10;
            step.speed = 140;
            EXPECT_EQ(On133(&step), 1);
        }
        EXPECT_EQ(actor->m_Destination.x, c.destination.x);
        EXPECT_EQ(actor->m_Destination.y, c.destination.y);
        EXPECT_EQ(actor->m_Destination.z, c.destination.z);
        EXPECT_EQ(actor->m_nHeading, c.heading);
    }
}

// The heading stays within -90 to 89 when the step round passes the end.
TEST_F(MovementHandlers, FourthRunTurnComesRoundAtTheEndOfTheHeadings)
{
    constexpr uint32_t kSecondPlace = 0x818026C8u;
    const int32_t ids[] = {static_cast<int32_t>(kSecondPlace)};
    const int16_t indices[] = {23};
    task->ApplyIndexList({1, ids, 1, indices});
    CCharacter* actor = task->FindCharacter(kSecondPlace);
    ASSERT_NE(actor, nullptr);
    actor->m_Tracker.SetLoaded();
    CRunStepper runs(3);
    actor->SetPositions({9000, 0, 19000}, {9000, 0, 19000}, 89);
    auto chase = Record<S_NTF_133_22>();
    chase.actorIndex = 23;
    chase.x = 10000;
    EXPECT_EQ(On133(&chase), 1);
    EXPECT_EQ(actor->m_nHeading, -90);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
