// The own player's movement notices through the handler table: hand-written wire bytes decoded,
// applied to the player control, answered with the requests the server waits for; the writers
// the sample runs use lay out the same bytes.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/PlayerController.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/Handlers/MovementHandlers.h"
#include "Client/Net/Messages/Category133.h"
#include "Client/Net/PendingRequests.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"

#include "Client/GameState/GameStateTestSupport.h"
#include "Client/Net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each character has a 32-bit id and a 16-bit index. The 133/3 notice names its character by the
// index, so the index list in SetUp has to tie the two together first.
constexpr uint32_t kOwn = 0x00000100;
constexpr int16_t kOwnIndex = 1;
constexpr uint32_t kOther = 0x00000200;
constexpr int16_t kOtherIndex = 2;

// Runs wire bytes through decoding and the handler table into the game state and the global player
// controller, with a capturing socket that keeps what the client answers.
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
        task->ApplyIndexList({2, ids, 2, indices});
        own = task->FindCharacter(kOwn);
        other = task->FindCharacter(kOther);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(other, nullptr);
        other->m_Tracker.SetLoaded();
        table.GetContext().pGameState = task.get();
        table.GetContext().pPending = &pending;
        // The controller is global but is handed this fixture's socket and request list, so
        // TearDown has to detach them before they are destroyed.
        g_PlayerController.SetConnection(&socket, &pending);
        g_PlayerController.Reset();
    }
    void TearDown() override
    {
        g_PlayerController.SetConnection(nullptr, nullptr);
        g_PlayerController.Reset();
        // Ends a forced move that a test may have left running, so the next test does not inherit
        // it.
        g_PlayerController.OnForcedMoveEnd();
        socket.Close();
        CGameStateFixture::TearDown();
    }

    // Decodes the bytes into a fresh R and dispatches it by the category and id the record itself
    // carries. A negative decode result means the bytes do not fit the record.
    template <class R>
    int Receive(const std::vector<uint8_t>& bytes)
    {
        R record;
        ConstructRecord(record);
        EXPECT_GE(DecodeRecord(record, bytes.data(), static_cast<int>(bytes.size())), 0);
        return table.HandleCategory(4, record.category, record.id, 1, &record);
    }
    void Input(uint8_t flags)
    {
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

TEST_F(OwnPlayerNotices, WritersLayOutTheOwnPlayerItemsAndMoveAnswers)
{
    // The packed items: the run marker, the code, then the fields most significant byte first.
    EXPECT_EQ((std::vector<uint8_t>{253, 3, 0x00, 0x01, 0x00, 0x0F, 0x42, 0x40, 0, 0, 0, 0, 0x00, 0x1E, 0x84, 0x80, 10}),
              tools::CPackedRunWriter().Place(kOwnIndex, 1000000, 0, 2000000, 10).Bytes());
    // Numbers are written in two's complement with the high byte first: 300 is 00 00 01 2C and
    // -100 is FF FF FF 9C.
    EXPECT_EQ((std::vector<uint8_t>{253, 4, 0x00, 0x00, 0x01, 0x2C, 0xFF, 0xFF, 0xFF, 0x9C, 0xD3}),
              tools::CPackedRunWriter().ForcedMove(300, -100, 0xD3).Bytes());
    // The marker 253 opens the run once; the items after it begin directly with their code, here 5
    // and then 6.
    EXPECT_EQ((std::vector<uint8_t>{253, 5, 6}), tools::CPackedRunWriter().ForcedMovePause().ForcedMoveEnd().Bytes());
    EXPECT_EQ((std::vector<uint8_t>{253, 31, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 32, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6}),
              tools::CPackedRunWriter().ControlsTaken(1, 2, 3).ControlsGiven(4, 5, 6).Bytes());
    // A movement answer: category, id, serial, status.
    EXPECT_EQ((std::vector<uint8_t>{6, 10, 0x00, 0x07, 0x00, 0x01}), tools::WriteMoveAnswerReply(10, 7, 1));
}

TEST_F(OwnPlayerNotices, OwnPlacementClearsTheInputAndAnswers63)
{
    // Input is held down first, so the cleared flags below are the work of the placement and not
    // the starting state.
    Input(kInputForward);
    EXPECT_EQ(1, Receive<S_NTF_133_3>(kOwnPlace));
    EXPECT_EQ(0, g_PlayerController.GetInputFlags());
    // The bytes 00 0F 42 40 are 1000000, stored as they come in thousandths of a unit. The
    // placement sets the current position as well as the start position.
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
    // Replaces the low byte of the index; the high byte is already 0, so the notice now names
    // index 2.
    bytes[3] = static_cast<uint8_t>(kOtherIndex);
    EXPECT_EQ(1, Receive<S_NTF_133_3>(bytes));
    EXPECT_EQ(1000000, other->m_Position.x);
    EXPECT_EQ(kInputForward, g_PlayerController.GetInputFlags());
    // Answering for another character would tell the server that the own player had been placed.
    EXPECT_TRUE(socket.writes.empty());
}

TEST_F(OwnPlayerNotices, ForcedMoveAndControlNoticesReachTheController)
{
    // 133/4 by hand: x 300.000, z -100.000, final heading -45.
    EXPECT_EQ(1, Receive<S_NTF_133_4>({133, 4, 0x00, 0x04, 0x93, 0xE0, 0xFF, 0xFE, 0x79, 0x60, 0xD3}));
    // The wire values 0x000493E0 and 0xFFFE7960 are 300000 and -100000 thousandths; the
    // controller's destination is in whole units, hence 300 and -100.
    EXPECT_TRUE(g_PlayerController.IsForcedMoveActive());
    EXPECT_FLOAT_EQ(300.0f, g_PlayerController.GetDestination().x);
    EXPECT_FLOAT_EQ(-100.0f, g_PlayerController.GetDestination().z);
    EXPECT_EQ(1, Receive<S_NTF_133_6>({133, 6}));
    EXPECT_FALSE(g_PlayerController.IsForcedMoveActive());

    // Notice 31 takes the controls away and 32 gives them back, so the order of the two matters
    // here.
    EXPECT_EQ(1, Receive<S_NTF_133_31>({133, 31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(g_PlayerController.AreControlsSuspended());
    EXPECT_EQ(1, Receive<S_NTF_133_32>({133, 32, 0, 0, 0x13, 0x88, 0, 0, 0, 0, 0, 0, 0x1B, 0x58}));
    EXPECT_FALSE(g_PlayerController.AreControlsSuspended());
    // The bytes 13 88 and 1B 58 are 5000 and 7000. Giving the controls back also places the own
    // player, in thousandths like the placement notice.
    EXPECT_EQ(5000, own->m_Position.x);
    EXPECT_EQ(7000, own->m_StartPosition.z);
}

TEST_F(OwnPlayerNotices, IndexBeyondTheTableNamesNoActorForTheOwnPlayerNotices)
{
    std::vector<uint8_t> bytes = kOwnPlace;
    bytes[2] = 0x0F;   // 4001
    bytes[3] = 0xA1;
    // The notice still counts as handled although index 4001 names nobody. The own player must not
    // be used in its place, so no answer goes out and its position stays 0.
    EXPECT_EQ(1, Receive<S_NTF_133_3>(bytes));
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(0, own->m_Position.x);
}

} // namespace
