// An actor that leaves, leaves the view or turns translucent and hostile while it is a target:
// the notices go through the handler table, and the target is let go as the player would let
// it go, with the clear request to the server, the event and the end of a chase after it.
#include "Client/Actor/Actor.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Base/EventIds.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Messages/Category129.h"
#include "Client/Net/Messages/Category153.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"

#include "Client/Net/Handlers/HandlerTestSupport.h"
#include "Client/Net/NetTestSupport.h"

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwn = 0x01000001;
constexpr uint32_t kTarget = 0x00000200;
// Where the target events arrive, each with its event number as sub-id.
constexpr S_TASK_ADDRESS kEventProbe{kTaskClassPanel, 2};

enum EWay { LEAVES, LEAVES_VIEW, TURNS_TRANSLUCENT };

class ActorListTargets : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        ASSERT_EQ(socket.Init(), 1);
        socket.Pretend(2, 1);
        game->m_TargetSelector.SetSocket(&socket);
        ASSERT_NE(nullptr, MakeOwn(kOwn));
        Attach(g_RootTask, events);
        for (S_EVENT_ID e : {kEventTargetCleared, kEventSecondTargetCleared})
            g_EventBus.Subscribe(e, S_TASK_MESSAGE(kEventProbe, TASK_KIND_DATA, static_cast<int32_t>(e.nEvent)), 1);
        g_PlayerController.SetConnection(nullptr, nullptr);
        g_PlayerController.Reset();
    }
    void TearDown() override
    {
        g_PlayerController.CancelState();
        g_PlayerController.Reset();
        game->m_TargetSelector.SetSocket(nullptr);
        socket.Close();
        events.Detach();
        CHandlerTest::TearDown();
    }

    void Deliver(EWay way)
    {
        switch (way) {
        case LEAVES:
            Receive<S_NTF_153_2>(tools::CProtocolRecordWriter::Notice(153, 2).I32(static_cast<int32_t>(kTarget)).Record());
            break;
        case LEAVES_VIEW:
            Receive<S_NTF_153_4>(tools::WriteActorListNotice(4, {static_cast<int32_t>(kTarget)}));
            break;
        case TURNS_TRANSLUCENT:
            Receive<S_NTF_129_29>(tools::WriteStateWordNotice(static_cast<int32_t>(kTarget), 0x01000000u));
            break;
        }
    }
    std::vector<int> Events() const
    {
        std::vector<int> ids;
        for (const S_TASK_MESSAGE& m : events.received)
            ids.push_back(m.nSubId);
        return ids;
    }

    CCapturingClientSocket socket;
    CRecordingNode events{kEventProbe, nullptr, "events"};
};

TEST_F(ActorListTargets, ATargetWhoseActorGoesIsLetGoAsThePlayerWouldUnlessTheServerHoldsIt)
{
    const struct Case {
        const char* name;
        EWay way;
        int which;         // 0 the current target (chased by an attack-follow), 1 the second target
        int32_t locked;    // the server holds the current target
        bool refused;      // no request can be sent
        int kind;          // the clear request's kind; 0: none goes out and the record stays
        int event;
    } cases[] = {
        {"the current target leaves", LEAVES, 0, 0, false, 1, 16},
        {"the current target leaves the view", LEAVES_VIEW, 0, 0, false, 1, 16},
        {"the current target turns translucent and hostile", TURNS_TRANSLUCENT, 0, 0, false, 1, 16},
        {"the second target leaves", LEAVES, 1, 0, false, 2, 18},
        {"the second target leaves the view", LEAVES_VIEW, 1, 0, false, 2, 18},
        {"a current target the server holds leaves", LEAVES, 0, 1, false, 0, 0},
        {"a current target leaves while no request can go out", LEAVES_VIEW, 0, 0, true, 0, 0},
        {"a second target leaves while no request can go out", LEAVES, 1, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CActor* target = game->FindOrCreateActor(kTarget);
        ASSERT_NE(nullptr, target);
        target->m_nRelation = 2;   // hostile
        game->m_CurrentTarget.Clear();
        game->m_SecondTarget.Clear();
        if (c.which == 0) {
            game->m_CurrentTarget.Set(static_cast<int32_t>(kTarget));
            g_PlayerController.StartAttackFollow(static_cast<int32_t>(kTarget), 100.0f, 0);
            ASSERT_EQ(PLAYER_STATE_ATTACK_FOLLOW, g_PlayerController.GetState());
        } else {
            game->m_SecondTarget.Set(static_cast<int32_t>(kTarget));
        }
        game->m_TargetSelector.SetLocked(c.locked);
        socket.refuseWrites = c.refused;
        socket.writes.clear();
        events.received.clear();

        Deliver(c.way);

        const S_TARGET& record = c.which == 0 ? game->m_CurrentTarget : game->m_SecondTarget;
        EXPECT_EQ(c.kind != 0 ? 0 : static_cast<int32_t>(kTarget), record.nId);
        if (c.kind != 0) {
            ASSERT_EQ(1u, socket.writes.size());
            const Bytes& r = socket.writes[0];
            EXPECT_EQ((Bytes{20, 16, r[2], r[3], static_cast<uint8_t>(c.kind)}), r);
            EXPECT_EQ(std::vector<int>{c.event}, Events());
        } else {
            EXPECT_TRUE(socket.writes.empty());
            EXPECT_TRUE(Events().empty());
        }
        // Only the current target's clear ends the chase after it.
        const int32_t chasing = c.which == 0 && c.kind == 0 ? PLAYER_STATE_ATTACK_FOLLOW : PLAYER_STATE_NONE;
        EXPECT_EQ(chasing, g_PlayerController.GetState());

        g_PlayerController.CancelState();
        game->m_TargetSelector.SetLocked(0);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
