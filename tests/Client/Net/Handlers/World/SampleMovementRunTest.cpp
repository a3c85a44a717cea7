// The sample runs' packed runs through the receive dispatch and the movement handlers: the talking
// characters, indexed and with their details, walk between the frames of a run.
#include "Client/Actor/ActorClasses.h"
#include "Client/Net/PendingRequests.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/NetEventSink.h"
#include "Support/GroundFixture.h"
#include "tools/DataBuilder/Runs/SampleMovement.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"

#include "Client/GameState/GameStateTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// Passes the messages the socket hands out to a handler table of its own, counting two kinds on
// the way. The table keeps plain pointers to the game state and the pending requests, so both must
// outlive the sink.
class CHandlingSink : public INetEventSink {
public:
    CHandlingSink(CGameStateTask& game, CPendingRequests& pending)
    {
        m_Table.GetContext().pGameState = &game;
        m_Table.GetContext().pPending = &pending;
    }
    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        S_MSG_HEADER* record = reinterpret_cast<S_MSG_HEADER*>(payload);
        if (type != NET_EVENT_RECORD && type != NET_EVENT_FAILED_REPLY)
            return 0;
        if (category == 133)
            ++movements;
        // Counted before the handler runs, so the number tells how many such messages arrived, not
        // whether an actor was really taken out.
        if (category == 153 && id == 2)
            ++removals;
        if (category == 6 || category == 133 || category == 153)
            m_Table.HandleCategory(type, category, id, status, record);
        // The handler's result is dropped: handled, ignored and unhandled messages all give 0.
        return 0;
    }
    int movements = 0;
    int removals = 0;

private:
    CCategoryHandlerTable m_Table;
};

// Reads four bytes, lowest first: 40 00 00 01 gives 0x01000040. The top byte is widened before its
// shift so that a value of 0x80 or more does not run into the sign bit of int. The caller must
// make sure that four bytes follow the offset.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST_F(CGameStateFixture, SampleRunsMoveTheTalkersBetweenFrames)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(0.0f, 400);   // 1600 units: every run's place
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        // A new state for each run, so no actor or position carries over; the actor world has to
        // be pointed at it before actors are used.
        task = std::make_unique<CGameStateTask>();
        SetActorWorld(task.get());
        CPendingRequests pending;
        // The talkers' ids, from the run's first list of shown actors (the last run lists its
        // scripted people in a second one).
        const std::vector<uint8_t> stream = tools::SampleReplayStream(run);
        std::vector<int32_t> talkers;
        int32_t visitor = 0;
        task->ApplyIndexList({0, nullptr, 0, nullptr});
        CHandlingSink sink(*task, pending);
        CGameClientSocket socket;
        socket.SetEventSink(&sink);
        int frames = 0, moved = 0, turned = 0;
        // Entries start after the first four bytes. Each has a five-byte head whose last byte is
        // the kind; the four bytes before it are not needed here.
        for (size_t pos = 4; pos + 5 <= stream.size();) {
            const uint8_t kind = stream[pos + 4];
            pos += 5;
            if (kind != 0) {
                // Only kind 2 sets the visitor, and a later one replaces it; the other kinds named
                // here leave it as it was.
                if (kind == 2 || kind == 3 || kind == 4 || kind == 10)
                    visitor = kind == 2 ? static_cast<int32_t>(U32At(stream, pos)) : visitor;
                // The payload size depends on the kind. A wrong size would put every later entry
                // out of step.
                pos += kind == 6 ? 24 : (kind == 7 ? 12 : (kind == 5 || kind == 1 ? 0 : 4));
                continue;
            }
            const uint32_t length = U32At(stream, pos);
            const uint8_t* record = &stream[pos + 4];
            pos += 4 + length;
            // The ids in the record are highest byte first, unlike the stream's own numbers: with
            // a count of 3 they start at offsets 3, 7 and 11.
            if (record[0] == 153 && record[1] == 3 && talkers.empty()) {
                for (uint32_t i = 0; i < record[2]; ++i)
                    talkers.push_back(static_cast<int32_t>(record[3 + 4 * i] << 24 | record[4 + 4 * i] << 16 |
                                                           record[5 + 4 * i] << 8 | record[6 + 4 * i]));
            }
            // Only category 253 records are dispatched; the list above is read straight from the
            // stream and never reaches the sink.
            if (record[0] != 253)
                continue;
            // Every character the runs name has its details by now.
            for (int32_t id : talkers)
                if (CActor* a = task->FindActor(static_cast<uint32_t>(id)))
                    a->m_Tracker.SetLoaded();
            if (CActor* a = visitor ? task->FindActor(static_cast<uint32_t>(visitor)) : nullptr)
                a->m_Tracker.SetLoaded();
            std::vector<S_MILLI_POINT> before;
            std::vector<int8_t> headings;
            for (int32_t id : talkers) {
                CCharacter* c = task->FindCharacter(static_cast<uint32_t>(id));
                // A talker not found still gets an entry, which keeps both lists in step with the
                // ids.
                before.push_back(c ? c->m_Position : S_MILLI_POINT{});
                headings.push_back(c ? c->m_nHeading : 0);
            }
            ASSERT_EQ(socket.Dispatch(record, static_cast<int>(length)), 0);
            // Two seconds of frames.
            for (int f = 0; f < 120; ++f)
                for (int32_t id : talkers)
                    if (CCharacter* c = task->FindCharacter(static_cast<uint32_t>(id)))
                        c->UpdateMovement(1.0f / 60.0f);
            ++frames;
            for (size_t i = 0; i < talkers.size(); ++i) {
                CCharacter* c = task->FindCharacter(static_cast<uint32_t>(talkers[i]));
                ASSERT_NE(c, nullptr);
                // Each talker adds at most one per dispatched record, and height is ignored.
                moved += c->m_Position.x != before[i].x || c->m_Position.z != before[i].z;
                turned += c->m_nHeading != headings[i];
            }
        }
        EXPECT_EQ(talkers.size(), 3u);
        EXPECT_GT(frames, 5);
        // With three talkers, six records could give 18 moves, of which at least 12 are required.
        EXPECT_GE(moved, frames * 2);
        EXPECT_GT(turned, 0);
        EXPECT_EQ(sink.removals, 1);
        ASSERT_NE(visitor, 0);
        EXPECT_EQ(task->FindActor(static_cast<uint32_t>(visitor)), nullptr);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
