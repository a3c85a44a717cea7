// The own player's movement notices through the handler table: hand-written wire bytes decoded,
// applied to the player control, answered with the requests the server waits for; the writers
// the sample runs use lay out the same bytes.
#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/Handlers/World/MovementHandlers.h"
#include "Client/Net/Messages/Category133.h"
#include "Client/Net/Messages/Category6.h"
#include "Client/Net/PendingRequests.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"

#include "Client/GameState/GameStateTestSupport.h"
#include "Client/Net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The two characters are registered under these id and index pairs in SetUp. The carrier is never
// registered, so the tests can only compare its id and find no actor behind it.
constexpr uint32_t kOwn = 0x00000100;
constexpr int16_t kOwnIndex = 1;
constexpr uint32_t kOther = 0x00000200;
constexpr int16_t kOtherIndex = 2;
constexpr int32_t kCarrier = 0x00000300;

// Records whom the follow camera is told to follow.
class CFollowLog : public IActorCamera {
public:
    // Creating the log installs it as the process-wide camera and keeps the one it replaced;
    // destroying it puts that one back. Logs must therefore end in the reverse order of their
    // creation, which a local variable in a block or loop pass ensures.
    CFollowLog() { m_pPrevious = SetActorCamera(this); }
    ~CFollowLog() override { SetActorCamera(m_pPrevious); }
    void FollowActor(int32_t id) override { followed.push_back(id); }
    std::vector<int32_t> followed;

private:
    IActorCamera* m_pPrevious = nullptr;
};

// The path under test runs from wire bytes through the handler table to the character and the
// global player controller. What the controller sends back lands in the capturing socket, and the
// serials it keeps for replies land in the pending list.
class OwnPlayerNotices : public CGameStateFixture {
protected:
    void SetUp() override
    {
        CGameStateFixture::SetUp();
        ASSERT_EQ(socket.Init(), 1);
        socket.Pretend(2, 1);
        task->SetOwnPlayerId(kOwn);
        const int32_t ids[] = {static_cast<int32_t>(kOwn), static_cast<int32_t>(kOther)};
        const int16_t indices[] = {kOwnIndex, kOtherIndex};
        // Applying the list makes both ids known to the game state, so the lookups below must come
        // after it. The pointers found belong to the game state and are not to be deleted here.
        task->ApplyIndexList({2, ids, 2, indices});
        own = task->FindCharacter(kOwn);
        other = task->FindCharacter(kOther);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(other, nullptr);
        other->m_Tracker.SetLoaded();
        table.GetContext().pGameState = task.get();
        table.GetContext().pPending = &pending;
        // The controller is a global that outlives each test, so it is given this test's socket
        // and pending list and then reset, to start without input or state from the test before.
        g_PlayerController.SetConnection(&socket, &pending);
        g_PlayerController.Reset();
    }
    void TearDown() override
    {
        // The controller must let go of the socket and the pending list before these members go
        // away with the fixture. The forced move is ended by a call of its own, so that no later
        // test begins inside one.
        g_PlayerController.SetConnection(nullptr, nullptr);
        g_PlayerController.Reset();
        g_PlayerController.OnForcedMoveEnd();
        socket.Close();
        CGameStateFixture::TearDown();
    }

    template <class R>
    int Receive(const std::vector<uint8_t>& bytes)
    {
        // The category and id for the table come from the record itself, so a test names the
        // record type just once, as the template argument. A failed decode is reported but does
        // not stop the call, so the handler still runs; its result is returned, 1 meaning
        // accepted.
        R record;
        ConstructRecord(record);
        EXPECT_GE(DecodeRecord(record, bytes.data(), static_cast<int>(bytes.size())), 0);
        return table.HandleCategory(4, record.category, record.id, 1, &record);
    }
    void Input(uint8_t flags)
    {
        // The input takes the task message route into the controller instead of being set
        // directly, so the flags a test later reads back were put there by the controller's own
        // message handling.
        g_PlayerController.HandleMessage(S_TASK_MESSAGE(kTaskPlayerControl, TASK_KIND_DATA, PLAYER_CMD_INPUT, flags));
    }

    CCategoryHandlerTable table;
    CCapturingClientSocket socket;
    CPendingRequests pending;
    CCharacter* own = nullptr;
    CCharacter* other = nullptr;
};

// 133/3 for the own player, by hand: index 1, x 1000.000, y 0, z 2000.000, heading 10.
const std::vector<uint8_t> kOwnPlace = {133, 3, 0x00, 0x01, 0x00, 0x0F, 0x42, 0x40, 0, 0, 0, 0,
                                        0x00, 0x1E, 0x84, 0x80, 10};

// These expected bytes pin the layout independently of the decoder. If writer and decoder were
// only tested against each other, the same mistake in both would go unnoticed.
TEST_F(OwnPlayerNotices, WritersLayOutTheOwnPlayerItemsAndMoveAnswers)
{
    // The packed items: the run marker, the code, then the fields most significant byte first.
    EXPECT_EQ((std::vector<uint8_t>{253, 3, 0x00, 0x01, 0x00, 0x0F, 0x42, 0x40, 0, 0, 0, 0, 0x00, 0x1E, 0x84, 0x80, 10}),
              tools::CPackedRunWriter().Place(kOwnIndex, 1000000, 0, 2000000, 10).Bytes());
    // Values are written as given, without scaling: 300 becomes 00 00 01 2C and -100 becomes FF FF
    // FF 9C. The heading is one signed byte, so 0xD3 (211) stands for 211 - 256 = -45.
    EXPECT_EQ((std::vector<uint8_t>{253, 4, 0x00, 0x00, 0x01, 0x2C, 0xFF, 0xFF, 0xFF, 0x9C, 0xD3}),
              tools::CPackedRunWriter().ForcedMove(300, -100, 0xD3).Bytes());
    // The marker 253 is written once for the whole run. The two items follow as bare codes because
    // neither has fields.
    EXPECT_EQ((std::vector<uint8_t>{253, 5, 6}), tools::CPackedRunWriter().ForcedMovePause().ForcedMoveEnd().Bytes());
    EXPECT_EQ((std::vector<uint8_t>{253, 31, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 32, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6}),
              tools::CPackedRunWriter().ControlsTaken(1, 2, 3).ControlsGiven(4, 5, 6).Bytes());
    // A movement answer: category, id, serial, status.
    EXPECT_EQ((std::vector<uint8_t>{6, 10, 0x00, 0x07, 0x00, 0x01}), tools::WriteMoveAnswerReply(10, 7, 1));
}

TEST_F(OwnPlayerNotices, OwnPlacementClearsTheInputAndAnswers63)
{
    // Forward is pressed first so that the zero flags afterwards prove the placement cleared them;
    // without it the check would pass on an untouched controller.
    Input(kInputForward);
    EXPECT_EQ(1, Receive<S_NTF_133_3>(kOwnPlace));
    EXPECT_EQ(0, g_PlayerController.GetInputFlags());
    // The placement writes both the current and the start position. Checking x on one and z on the
    // other covers both points and two of the coordinates.
    EXPECT_EQ(1000000, own->m_Position.x);
    EXPECT_EQ(2000000, own->m_StartPosition.z);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(6, socket.writes[0][0]);
    EXPECT_EQ(3, socket.writes[0][1]);
    EXPECT_EQ(1u, pending.GetCount()) << "the answer's serial is kept until its reply";
}

TEST_F(OwnPlayerNotices, PlacementOfAnotherCharacterTouchesNeitherControlsNorServer)
{
    Input(kInputForward);
    std::vector<uint8_t> bytes = kOwnPlace;
    // Byte 3 is the low byte of the index, so this changes just the actor named, from 00 01 to 00
    // 02. The character still has to move; what must be missing is the effect on the input and the
    // answer to the server.
    bytes[3] = static_cast<uint8_t>(kOtherIndex);
    EXPECT_EQ(1, Receive<S_NTF_133_3>(bytes));
    EXPECT_EQ(1000000, other->m_Position.x);
    EXPECT_EQ(kInputForward, g_PlayerController.GetInputFlags());
    EXPECT_TRUE(socket.writes.empty());
}

TEST_F(OwnPlayerNotices, ForcedMoveAndControlNoticesReachTheController)
{
    // 133/4 by hand: x 300.000, z -100.000, final heading -45.
    EXPECT_EQ(1, Receive<S_NTF_133_4>({133, 4, 0x00, 0x04, 0x93, 0xE0, 0xFF, 0xFE, 0x79, 0x60, 0xD3}));
    EXPECT_TRUE(g_PlayerController.IsForcedMoveActive());
    EXPECT_FLOAT_EQ(300.0f, g_PlayerController.GetDestination().x);
    EXPECT_FLOAT_EQ(-100.0f, g_PlayerController.GetDestination().z);
    EXPECT_EQ(1, Receive<S_NTF_133_6>({133, 6}));
    EXPECT_FALSE(g_PlayerController.IsForcedMoveActive());

    EXPECT_EQ(1, Receive<S_NTF_133_31>({133, 31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(g_PlayerController.AreControlsSuspended());
    // Giving the controls back also places the own player, from the first and third values: 13 88
    // is 5000 for x and 1B 58 is 7000 for z. As with a placement, the start position is set along
    // with the current one.
    EXPECT_EQ(1, Receive<S_NTF_133_32>({133, 32, 0, 0, 0x13, 0x88, 0, 0, 0, 0, 0, 0, 0x1B, 0x58}));
    EXPECT_FALSE(g_PlayerController.AreControlsSuspended());
    EXPECT_EQ(5000, own->m_Position.x);
    EXPECT_EQ(7000, own->m_StartPosition.z);
}

TEST_F(OwnPlayerNotices, IndexBeyondTheTableNamesNoActorForTheOwnPlayerNotices)
{
    std::vector<uint8_t> bytes = kOwnPlace;
    bytes[2] = 0x0F;   // 4001
    bytes[3] = 0xA1;
    // The record is still accepted with 1, although it names nobody. It must not fall back on the
    // own player: no answer goes out and the position stays at 0.
    EXPECT_EQ(1, Receive<S_NTF_133_3>(bytes));
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(0, own->m_Position.x);
}

// 133/23 by hand: index 1, carrier 0x300, offset (1, -2, 3) whole units, heading 5, then the mode.
std::vector<uint8_t> BoardBytes(int16_t index, uint8_t mode)
{
    // The index goes high byte first, so 4001 gives 0F A1. The carrier id takes four bytes and
    // each offset two, which makes -2 FF FE.
    return {133, 23, static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index), 0, 0, 0x03, 0x00, 0x00, 0x01,
            0xFF, 0xFE, 0x00, 0x03, 5, mode};
}
// 133/24 by hand: index 1, x 10.000, y 0, z -10.000, heading 7.
const std::vector<uint8_t> kLeave = {133, 24, 0x00, 0x01, 0x00, 0x00, 0x27, 0x10, 0, 0, 0, 0,
                                     0xFF, 0xFF, 0xD8, 0xF0, 7};

TEST_F(OwnPlayerNotices, WritersLayOutTheCarrierAndRelocationItems)
{
    const int16_t offset[3] = {1, -2, 3};
    EXPECT_EQ((std::vector<uint8_t>{253, 23, 0x00, 0x01, 0, 0, 0x03, 0x00, 0x00, 0x01, 0xFF, 0xFE, 0x00, 0x03, 5, 2}),
              tools::CPackedRunWriter().Board(kOwnIndex, kCarrier, offset, 5, 2).Bytes());
    EXPECT_EQ((std::vector<uint8_t>{253, 24, 0x00, 0x01, 0x00, 0x00, 0x27, 0x10, 0, 0, 0, 0, 0xFF, 0xFF, 0xD8, 0xF0, 7}),
              tools::CPackedRunWriter().LeaveCarrier(kOwnIndex, 10000, 0, -10000, 7).Bytes());
    const int32_t server[3] = {1, 2, 3};
    const int32_t point[3] = {4, 5, -1};
    EXPECT_EQ((std::vector<uint8_t>{253, 26, 0, 0, 0x03, 0x00, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3,
                                    0, 0, 0, 4, 0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 9, 3}),
              tools::CPackedRunWriter().Relocate(kCarrier, server, point, 9, 3).Bytes());
    // One run carries five items behind a single marker. The bool picks the code: true gives 27
    // for a leap and 29 for a turn, false gives 28 and 30. The position query, 21, has no fields.
    EXPECT_EQ((std::vector<uint8_t>{253, 21, 27, 0x00, 0x02, 0x01, 0x2C, 0x00, 0x64, 28, 0x00, 0x02, 0xFF, 0x9C, 0x00, 0x00,
                                    29, 0x00, 0x02, 0x10, 30, 0x00, 0x02, 0xF0}),
              tools::CPackedRunWriter()
                  .PositionQuery()
                  .Leap(true, kOtherIndex, 300, 100)
                  .Leap(false, kOtherIndex, -100, 0)
                  .CarrierTurn(true, kOtherIndex, 0x10)
                  .CarrierTurn(false, kOtherIndex, 0xF0)
                  .Bytes());
    EXPECT_TRUE(tools::CPackedRunWriter().Board(kOwnIndex, kCarrier, offset, 5, 2).IsValid());
}

TEST_F(OwnPlayerNotices, BoardingPutsTheOwnPlayerOnItsCarrierAndOnlyModeTwoMovesTheCamera)
{
    struct S_CASE {
        uint8_t mode;
        bool cameraFollows;
    };
    const S_CASE cases[] = {{2, true}, {3, false}, {0, false}};
    for (const S_CASE& c : cases) {
        // A fresh log for each pass starts with an empty list and hands the camera back at the end
        // of the pass, so one mode cannot see what another mode's boarding recorded.
        CFollowLog camera;
        socket.writes.clear();
        // The controller is put into a state before boarding so that the pass can tell whether
        // boarding ends it: mode 2 does, modes 3 and 0 leave it running.
        g_PlayerController.GoToPoint(0, 0, 500000, 0.0f, 0.0f, 0.0f);
        ASSERT_EQ(PLAYER_STATE_GO_TO_POINT, g_PlayerController.GetState());
        // No reply comes to 6/49: its serial is not kept.
        const size_t keptBefore = pending.GetCount();
        EXPECT_EQ(1, Receive<S_NTF_133_23>(BoardBytes(kOwnIndex, c.mode)));
        EXPECT_EQ(keptBefore, pending.GetCount());
        EXPECT_EQ(kCarrier, own->m_nCarrierId) << int(c.mode);
        // The offsets arrive in whole units and are kept in thousandths, so (1, -2, 3) becomes
        // (1000, -2000, 3000).
        EXPECT_EQ(1000, own->m_CarrierOffset.x);
        EXPECT_EQ(-2000, own->m_CarrierOffset.y);
        EXPECT_EQ(3000, own->m_CarrierOffset.z);
        EXPECT_EQ(c.mode, own->m_nCarrierValue);
        EXPECT_EQ(5, g_PlayerController.GetFacing());
        // The carrier becomes the steered object in each of the three modes. Only the camera and
        // the running state depend on the mode.
        EXPECT_EQ(kCarrier, g_PlayerController.GetSteeredId());
        EXPECT_EQ(kCarrier, task->GetLinkedObjectId()) << "steps for the carrier are ignored from now on";
        EXPECT_EQ(c.cameraFollows, g_PlayerController.DoesCameraFollowSteered());
        // 6/49: serial, the mode, the carrier id.
        ASSERT_EQ(1u, socket.writes.size());
        const std::vector<uint8_t>& r = socket.writes[0];
        // The serial is copied from the request into the expected bytes, since its value depends
        // on what was sent before. The comparison therefore checks the length and the other fields
        // but not the serial.
        EXPECT_EQ((std::vector<uint8_t>{6, 49, r[2], r[3], c.mode, 0x00, 0x00, 0x03, 0x00}), r);
        if (c.cameraFollows) {
            EXPECT_EQ(std::vector<int32_t>{kCarrier}, camera.followed);
            EXPECT_EQ(PLAYER_STATE_NONE, g_PlayerController.GetState()) << "boarding to ride ends the state";
        } else {
            EXPECT_TRUE(camera.followed.empty());
            EXPECT_EQ(PLAYER_STATE_GO_TO_POINT, g_PlayerController.GetState());
        }

        // Leaving: 6/49 with zeros, the camera back on the own player, nothing steered.
        socket.writes.clear();
        camera.followed.clear();
        EXPECT_EQ(1, Receive<S_NTF_133_24>(kLeave));
        EXPECT_EQ(keptBefore, pending.GetCount());
        EXPECT_EQ(0, own->m_nCarrierId);
        EXPECT_EQ(10000, own->m_Position.x);
        EXPECT_EQ(-10000, own->m_StartPosition.z);
        EXPECT_EQ(7, g_PlayerController.GetFacing());
        EXPECT_EQ(0, g_PlayerController.GetSteeredId());
        EXPECT_FALSE(g_PlayerController.DoesCameraFollowSteered());
        ASSERT_EQ(1u, socket.writes.size());
        const std::vector<uint8_t>& l = socket.writes[0];
        EXPECT_EQ((std::vector<uint8_t>{6, 49, l[2], l[3], 0, 0, 0, 0, 0}), l);
        if (c.cameraFollows)
            EXPECT_EQ(std::vector<int32_t>{static_cast<int32_t>(kOwn)}, camera.followed);
        else
            EXPECT_TRUE(camera.followed.empty());
        // In modes 3 and 0 the walk to the point is still active here, so it is cancelled before
        // the next pass or the end of the test.
        g_PlayerController.CancelState();
    }
}

TEST_F(OwnPlayerNotices, AnotherCharacterBoardsWithoutTouchingControlsCameraOrServer)
{
    CFollowLog camera;
    // Mode 2 is used because it is the one that would move the camera for the own player, so an
    // empty log shows that the actor made the difference and not the mode.
    EXPECT_EQ(1, Receive<S_NTF_133_23>(BoardBytes(kOtherIndex, 2)));
    EXPECT_EQ(kCarrier, other->m_nCarrierId);
    EXPECT_EQ(0, g_PlayerController.GetSteeredId());
    EXPECT_TRUE(camera.followed.empty());
    EXPECT_TRUE(socket.writes.empty());
}

TEST_F(OwnPlayerNotices, CarrierNoticesWithIndex4001NameNoActor)
{
    CFollowLog camera;
    EXPECT_EQ(1, Receive<S_NTF_133_23>(BoardBytes(4001, 2)));
    std::vector<uint8_t> leave = kLeave;
    leave[2] = 0x0F;
    leave[3] = 0xA1;
    EXPECT_EQ(1, Receive<S_NTF_133_24>(leave));
    EXPECT_EQ(0, own->m_nCarrierId);
    EXPECT_EQ(0, own->m_Position.x);
    EXPECT_EQ(0, g_PlayerController.GetSteeredId());
    EXPECT_TRUE(camera.followed.empty());
    EXPECT_TRUE(socket.writes.empty());
}

TEST_F(OwnPlayerNotices, RelocationAnswers634ResetsTheControlsAndPlacesOrBoards)
{
    // 133/26 by hand: carrier, server point (1.000, 2.000, 3.000), point (4.000, 5.000, 6.000),
    // heading 9, mode 2.
    auto bytes = [](int32_t carrier) {
        // Only the second lowest byte of the carrier id is written and the others are zero. This
        // fits 0 and 0x300, but an id with other bytes set would be cut.
        const uint8_t c = static_cast<uint8_t>(carrier >> 8);
        return std::vector<uint8_t>{133, 26, 0, 0, c, 0, 0, 0, 0x03, 0xE8, 0, 0, 0x07, 0xD0, 0, 0, 0x0B, 0xB8,
                                    0, 0, 0x0F, 0xA0, 0, 0, 0x13, 0x88, 0, 0, 0x17, 0x70, 9, 2};
    };
    {
        CFollowLog camera;
        Input(kInputForward);
        // Carrier 0 means a placement at the second point. The first point goes to the server
        // position alone, which is why x reads 1000 there and 4000 in the current position.
        EXPECT_EQ(1, Receive<S_NTF_133_26>(bytes(0)));
        EXPECT_EQ(0, g_PlayerController.GetInputFlags()) << "the controls were reset";
        EXPECT_EQ(1000, own->m_ServerPosition.x);
        EXPECT_EQ(4000, own->m_Position.x);
        EXPECT_EQ(6000, own->m_StartPosition.z);
        EXPECT_FLOAT_EQ(5.0f, own->m_vPosition.y) << "the model follows";
        EXPECT_EQ(9, g_PlayerController.GetFacing());
        ASSERT_EQ(1u, socket.writes.size());
        EXPECT_EQ((std::vector<uint8_t>{6, 34, socket.writes[0][2], socket.writes[0][3]}), socket.writes[0]);
        EXPECT_EQ(0u, pending.GetCount()) << "no reply comes to 6/34: its serial is not kept";
        EXPECT_TRUE(camera.followed.empty());
    }
    {
        CFollowLog camera;
        socket.writes.clear();
        EXPECT_EQ(1, Receive<S_NTF_133_26>(bytes(kCarrier)));
        EXPECT_EQ(kCarrier, own->m_nCarrierId);
        EXPECT_EQ(4000, own->m_CarrierOffset.x) << "the point is the place on the carrier";
        // The order matters: the relocation is answered with 6/34 first, and the boarding it leads
        // to then sends its own 6/49 with mode 2 and the carrier. Neither serial is kept.
        ASSERT_EQ(2u, socket.writes.size());
        EXPECT_EQ(34, socket.writes[0][1]);
        EXPECT_EQ(0u, pending.GetCount());
        EXPECT_EQ((std::vector<uint8_t>{6, 49, socket.writes[1][2], socket.writes[1][3], 2, 0, 0, 0x03, 0}),
                  socket.writes[1]);
        EXPECT_EQ(std::vector<int32_t>{kCarrier}, camera.followed);
        EXPECT_TRUE(g_PlayerController.DoesCameraFollowSteered());
    }
}

// Outside an attack-follow and an action approach the answer stops the own player where it
// stands, as the server now holds it: the walk ends and the route reports start afresh there.
TEST_F(OwnPlayerNotices, PositionQueryAnswers622WithThePlaceAndStopsThereUnlessAnAttackFollowEnds)
{
    // The starting values differ from those expected later, so each check shows a real change: the
    // reported direction goes from -30 to the heading 12, the reported piece from 8 to the ground
    // layer 3, and the start position from zero to the current place.
    own->m_Position = {1000, -2000, 3000};
    own->m_StartPosition = {0, 0, 0};
    own->m_Destination = {9000, -2000, 3000};
    own->m_nMovementMode = 8;
    own->m_nHeading = 12;
    own->m_nGroundLayer = 3;
    S_POSITION_SYNC& sync = g_PlayerController.GetSync();
    sync.nTrailCount = 4;
    sync.nPredictionActive = 1;
    sync.nReportedDirection = -30;
    sync.nReportedPiece = 8;
    EXPECT_EQ(1, Receive<S_NTF_133_21>({133, 21}));
    ASSERT_EQ(1u, socket.writes.size());
    const std::vector<uint8_t>& r = socket.writes[0];
    // The answer carries the current position in thousandths, four bytes each, and then the
    // heading: 1000 is 00 00 03 E8, -2000 is FF FF F8 30 and 3000 is 00 00 0B B8.
    EXPECT_EQ((std::vector<uint8_t>{6, 22, r[2], r[3], 0, 0, 0x03, 0xE8, 0xFF, 0xFF, 0xF8, 0x30, 0, 0, 0x0B, 0xB8, 12}),
              r);
    EXPECT_EQ(1u, pending.GetCount());
    EXPECT_EQ(4, own->m_nMovementMode) << "the walk ends";
    EXPECT_EQ(1000, own->m_StartPosition.x);
    EXPECT_EQ(3000, own->m_StartPosition.z);
    EXPECT_EQ(0, sync.nTrailCount) << "the trail walked so far is dropped";
    EXPECT_EQ(0, sync.nPredictionActive);
    EXPECT_EQ(12, sync.nReportedDirection);
    EXPECT_EQ(3, sync.nReportedPiece);

    // Reply 6/22 releases it.
    const uint16_t serial = static_cast<uint16_t>(r[2] << 8 | r[3]);
    EXPECT_EQ(1, Receive<S_RES_6_HEADER<22>>(tools::WriteMoveAnswerReply(22, serial, 1)));
    EXPECT_EQ(0u, pending.GetCount());

    socket.writes.clear();
    g_PlayerController.StartAttackFollow(static_cast<int32_t>(kOther), 100.0f, 1);
    ASSERT_EQ(PLAYER_STATE_ATTACK_FOLLOW, g_PlayerController.GetState());
    // The log is emptied again after the attack follow starts, so that anything sent by the start
    // is not taken for the answer to the query.
    socket.writes.clear();
    EXPECT_EQ(1, Receive<S_NTF_133_21>({133, 21}));
    EXPECT_EQ(PLAYER_STATE_NONE, g_PlayerController.GetState());
    ASSERT_FALSE(socket.writes.empty());
    EXPECT_EQ(20, socket.writes[0][0]) << "the attack stops instead";
    EXPECT_EQ(4, socket.writes[0][1]);
}

TEST_F(OwnPlayerNotices, LeapsAndTurnsInPlaceMoveFlaggedActorsOnly)
{
    other->m_Position = {0, 0, 0};
    other->m_StartPosition = {0, 0, 0};
    // The last two fields are 300 and 100 in whole units; the height 100 becomes 100000 in the
    // destination.
    EXPECT_EQ(1, Receive<S_NTF_133_27>({133, 27, 0x00, 0x02, 0x01, 0x2C, 0x00, 0x64}));
    EXPECT_EQ(15, other->m_nMovementMode);
    EXPECT_EQ(100000, other->m_Destination.y) << "height 100";
    // The mode is set back to 4 by hand so that the 16 checked next can only come from the turn
    // notice.
    other->m_nMovementMode = 4;
    EXPECT_EQ(1, Receive<S_NTF_133_30>({133, 30, 0x00, 0x02, 0x10}));
    EXPECT_EQ(16, other->m_nMovementMode);
    EXPECT_EQ(0x10, other->m_nTargetHeading);
    // Index 4001: nothing.
    other->m_nMovementMode = 4;
    EXPECT_EQ(1, Receive<S_NTF_133_28>({133, 28, 0x0F, 0xA1, 0x01, 0x2C, 0x00, 0x64}));
    EXPECT_EQ(4, other->m_nMovementMode);
    EXPECT_TRUE(socket.writes.empty());
}

// 133/19 and 133/20 by hand: offsets (10, -1, 20) whole units, then the serial.
std::vector<uint8_t> CourseBytes(uint8_t id, uint16_t serial)
{
    // Each offset takes two bytes, so -1 is FF FF and 20 is 00 14. The serial closes the record,
    // high byte first.
    return {133, id, 0x00, 0x0A, 0xFF, 0xFF, 0x00, 0x14, static_cast<uint8_t>(serial >> 8),
            static_cast<uint8_t>(serial)};
}

TEST_F(OwnPlayerNotices, WriterLaysOutTheCourseItems)
{
    const int16_t offset[3] = {10, -1, 20};
    // The bool picks the code, false for 19 and true for 20; the fields are laid out alike in
    // both.
    EXPECT_EQ((std::vector<uint8_t>{253, 19, 0x00, 0x0A, 0xFF, 0xFF, 0x00, 0x14, 0x12, 0x34, 20, 0x00, 0x0A, 0xFF, 0xFF,
                                    0x00, 0x14, 0x00, 0x07}),
              tools::CPackedRunWriter().Course(false, offset, 0x1234).Course(true, offset, 7).Bytes());
    EXPECT_TRUE(tools::CPackedRunWriter().Course(true, offset, 7).IsValid());
}

TEST_F(OwnPlayerNotices, CourseOfTheLastApproachRequestRedirectsThePull)
{
    struct S_CASE {
        uint8_t id;
        int serialShift;   // added to the last approach request's serial
        bool idle;         // the own actor stands (not pulled)
        float duration;    // of the new course; 0 when nothing changes
    };
    // The first two cases match the last request and differ only in the duration of their notice.
    // The next two miss the serial by one in either direction, and the last has the right serial
    // but an actor that is no longer pulled; these three must change nothing.
    const S_CASE cases[] = {{19, 0, false, 1.5f}, {20, 0, false, 1.0f}, {19, 1, false, 0.0f},
                            {20, -1, false, 0.0f}, {19, 0, true, 0.0f}};
    for (const S_CASE& c : cases) {
        // A pass leaves its pull behind, so the own actor is put back by hand. The server position
        // is kept apart from the current one so that the new destination shows which of them the
        // offsets are added to.
        own->m_nMovementMode = 4;
        own->m_Position = {0, 0, 0};
        own->m_ServerPosition = {5000, 0, -3000};
        own->m_nSecondaryFlag = 0;
        own->m_fRemainingMoveTime = 0.0f;
        socket.writes.clear();
        // The z value depends on the case, so no pass asks for the same point as the one before
        // it: 419000, 420000, 419001, 419999 and 419000 again.
        const int32_t point[3] = {0, 0, 400000 + c.id * 1000 + c.serialShift};
        g_PlayerController.RequestApproachPoint(point, 200, 40, 0);
        ASSERT_EQ(1u, socket.writes.size());
        ASSERT_EQ(41, socket.writes[0][1]);
        const uint16_t serial = static_cast<uint16_t>(socket.writes[0][2] << 8 | socket.writes[0][3]);
        EXPECT_EQ(serial, g_PlayerController.GetLastMoveSerial());
        ASSERT_EQ(13, own->m_nMovementMode);
        // This is a copy, taken after the request has set the pull's destination, so that the
        // cases that must change nothing have a value to compare with.
        const S_MILLI_POINT destination = own->m_Destination;
        if (c.idle)
            own->m_nMovementMode = 4;
        // The record type is a template argument and must be fixed at compile time, hence one call
        // for each id. The cast keeps the shifted serial within 16 bits, so a step past either end
        // wraps round.
        EXPECT_EQ(1, c.id == 19 ? Receive<S_NTF_133_19>(CourseBytes(c.id, static_cast<uint16_t>(serial + c.serialShift)))
                                : Receive<S_NTF_133_20>(CourseBytes(c.id, static_cast<uint16_t>(serial + c.serialShift))));
        if (c.duration == 0.0f) {
            EXPECT_EQ(0, own->m_nSecondaryFlag) << int(c.id) << " " << c.serialShift;
            EXPECT_EQ(destination.z, own->m_Destination.z);
            continue;
        }
        EXPECT_EQ(1, own->m_nSecondaryFlag) << int(c.id);
        EXPECT_FLOAT_EQ(c.duration, own->m_fRemainingMoveTime);
        // The server position plus the offsets in thousandths, walked over the duration.
        EXPECT_EQ(15000, own->m_Destination.x);
        EXPECT_EQ(-1000, own->m_Destination.y);
        EXPECT_EQ(17000, own->m_Destination.z);
        // The own actor stands at zero, so the destination is also the distance to cover. Over 1.5
        // the x velocity is 10000 and the z velocity 11333, with the fraction cut off; over 1.0
        // they are 15000 and 17000.
        EXPECT_EQ(static_cast<int32_t>(15000 / c.duration), own->m_Velocity.x);
        EXPECT_EQ(static_cast<int32_t>(17000 / c.duration), own->m_Velocity.z);
        // The pull walks the new course.
        const int32_t before = own->m_Position.x;
        own->UpdatePull(0.5f);
        EXPECT_GT(own->m_Position.x, before);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
