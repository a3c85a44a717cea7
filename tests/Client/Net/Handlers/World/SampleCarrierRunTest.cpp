// The market run's stream, played by the application's packet player into the game socket
// (live mode), gives the carrier its details with the reply of category 33, then seats the own
// player and the first talker, makes it ready, sends it off in phase 4, takes the riders off and
// brings it to rest.
#include "Client/Net/NetTestSupport.h"
#include "Client/Net/Handlers/HandlerTestSupport.h"

#include "Client/GameState/Category33State.h"
#include "Client/Net/AppPacketPlayerLink.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/SceneEvents/SceneEventTask.h"
#include "Support/NullReplayHost.h"
#include "tools/DataBuilder/Runs/SampleCarrier.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwnId = 0x01000001u;
// The market run's first talker (the talkers of run r are 0x01000010 + 4r + i).
constexpr uint32_t kFirstTalker = 0x01000010u + 4u * tools::kSampleCarrierRun;

class CReplayHost : public testing_support::CNullReplayHost {
public:
    CReplayHost() { nowMs = 1000; }
    CGameClientSocket* socket = nullptr;
    CPendingRequests* pending = nullptr;
    bool ReadDataFile(uint32_t fileId, std::vector<uint8_t>& bytes) override
    {
        if (fileId != CPacketRecorder::kFirstStreamId)
            return false;
        bytes = tools::SampleReplayStream(tools::kSampleCarrierRun);
        return true;
    }
    void DeliverReceivedRecord(const uint8_t* data, uint32_t length) override
    {
        socket->OnData(data, static_cast<int>(length));
    }
    // The client asks for the carrier's details as its actor does: the request's serial is filed
    // with the actor id, so that the reply finds it.
    void RefreshActor(uint32_t id) override
    {
        if (id != tools::kSampleCarrierId)
            return;
        const int serial = socket->Request_33_19(static_cast<int32_t>(id), 0xFFFF);
        if (serial >= 1)
            pending->Add(static_cast<uint16_t>(serial), id);
    }
};

// What the carrier and the state held after each record of categories 33 and 153.
struct S_SNAPSHOT {
    int category = 0;
    int id = 0;
    int result = 0;
    int32_t carrierState = 0;   // the carrier's phase
    int32_t seats[2] = {};
    int32_t active = 0;
    int32_t phase = 0;
    int32_t occupant = 0;
    S_MILLI_POINT position;
};

class CCarrierRunApp : public INetEventSink, public ICategoryHandler {
public:
    IPacketPlayerLink* player = nullptr;
    CCategoryHandlerTable* table = nullptr;
    CGameStateTask* game = nullptr;
    std::vector<S_SNAPSHOT> records;

    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        if (type == NET_EVENT_RECORD || type == NET_EVENT_FAILED_REPLY)
            return DispatchServerMessage(type, category, id, status, reinterpret_cast<S_MSG_HEADER*>(payload), player,
                                         *this);
        return 0;
    }
    int HandleCategory(int type, int category, int id, int status, S_MSG_HEADER* record) override
    {
        if (category != 33 && category != 153)
            return 0;
        S_SNAPSHOT s;
        s.category = category;
        s.id = id;
        s.result = table->HandleCategory(type, category, id, status, record);
        if (CActor* actor = game->FindActor(tools::kSampleCarrierId)) {
            CActorKind13_15& carrier = *AsActorKind13_15(actor);
            s.carrierState = carrier.GetOperatingState();
            s.seats[0] = carrier.m_anRiders[0];
            s.seats[1] = carrier.m_anRiders[1];
            s.position = carrier.m_Position;
        }
        const CCategory33State& state = game->GetFeatureStates().m_Category33;
        s.active = state.m_nActive;
        s.phase = state.m_nPhase;
        s.occupant = state.m_nOccupantId;
        records.push_back(s);
        return s.result;
    }
    const S_SNAPSHOT* Find(int category, int id) const
    {
        for (const S_SNAPSHOT& s : records)
            if (s.category == category && s.id == id)
                return &s;
        return nullptr;
    }
};

class SampleCarrierRun : public CHandlerTest {};

TEST_F(SampleCarrierRun, StreamPlacesTheCarrierSeatsItsRidersAndSendsItOff)
{
    MakeOwn(kOwnId);
    game->FindOrCreateActor(kFirstTalker);
    game->FindOrCreateActor(tools::kSampleCarrierId);
    // Declared before the socket, whose destructor still tells the link to stop recording.
    CAppPacketPlayerLink link;
    CCapturingClientSocket socket;
    ASSERT_EQ(socket.Init(), 1);
    CCarrierRunApp app;
    app.player = &link;
    app.table = &table;
    app.game = game.get();
    socket.SetEventSink(&app);
    socket.SetPacketPlayer(&link);
    socket.Pretend(2, 2);

    CReplayHost host;
    host.socket = &socket;
    host.pending = &pending;
    CPacketRecorder& player = CPacketRecorder::Instance();
    // Whatever an earlier test left, the player starts idle at the first stream.
    StopPacketPlayback();
    ResetBenchmarkReplay();
    player.SetHost(&host);
    ASSERT_EQ(StartPacketPlayback(), 1);
    socket.Request_24_1();
    socket.Request_34_1();
    socket.Request_2_52();
    for (int step = 0; step < 600 && IsPacketPlaying(); ++step) {
        host.nowMs += 200;
        socket.Flush();
        socket.Poll(0);
    }
    StopPacketPlayback();
    ResetBenchmarkReplay();
    player.SetHost(nullptr);

    // The details arrive on the live socket and place the carrier beside the player, in phase 1.
    const S_SNAPSHOT* details = app.Find(33, 19);
    ASSERT_NE(nullptr, details);
    EXPECT_EQ(1, details->result);
    EXPECT_EQ(1, details->carrierState);
    CActor* carrier = game->FindActor(tools::kSampleCarrierId);
    ASSERT_NE(nullptr, carrier);
    EXPECT_STREQ(L"Cart", carrier->m_Name.text);
    const tools::SampleRunPlace place = tools::SampleRunPlaceOf(tools::kSampleCarrierRun);
    EXPECT_EQ(place.x + tools::kSampleCarrierOffsetX * 1000, details->position.x);
    EXPECT_EQ(place.z + tools::kSampleCarrierOffsetZ * 1000, details->position.z);

    // Ready, boarded (seat 0), the talker on seat 1 and followed, then phase 4.
    const S_SNAPSHOT* ready = app.Find(153, 13);
    ASSERT_NE(nullptr, ready);
    EXPECT_EQ(2, ready->carrierState);
    EXPECT_EQ(0, ready->active);
    const S_SNAPSHOT* boarded = app.Find(153, 9);
    ASSERT_NE(nullptr, boarded);
    EXPECT_EQ(1, boarded->active);
    EXPECT_EQ(2, boarded->phase);
    EXPECT_EQ(static_cast<int32_t>(kOwnId), boarded->seats[0]);
    const S_SNAPSHOT* seated = app.Find(153, 10);
    ASSERT_NE(nullptr, seated);
    EXPECT_EQ(static_cast<int32_t>(kFirstTalker), seated->seats[1]);
    const S_SNAPSHOT* followed = app.Find(153, 11);
    ASSERT_NE(nullptr, followed);
    EXPECT_EQ(static_cast<int32_t>(kFirstTalker), followed->occupant);
    const S_SNAPSHOT* setOff = app.Find(153, 17);
    ASSERT_NE(nullptr, setOff);
    EXPECT_EQ(4, setOff->carrierState);
    EXPECT_EQ(4, setOff->phase);

    // Both riders get off: the state is cleared, both seats free; then it rests in phase 1.
    const S_SNAPSHOT* rest = app.Find(153, 15);
    ASSERT_NE(nullptr, rest);
    EXPECT_EQ(1, rest->carrierState);
    EXPECT_EQ(0, rest->active);
    EXPECT_EQ(0, rest->seats[0]);
    EXPECT_EQ(0, rest->seats[1]);
    g_SceneEventTask.ResetEvents();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
