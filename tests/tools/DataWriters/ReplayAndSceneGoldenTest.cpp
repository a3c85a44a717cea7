// Golden images of a replay stream and of a scene script, as text and as compiled commands.
#include "GoldenImage.h"

#include "Client/Replay/PacketRecorder.h"
#include "Client/Replay/SceneScriptCompiler.h"
#include "Support/NullReplayHost.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Messages/SceneScriptWriter.h"

#include <cstring>
#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

// ---- Replay stream: a received record, an actor refresh, the start marker, the own-player
// placement and a skipped kind-7 record.

namespace {

const Bytes kReplayStream = {
    0x01, 0x00, 0x00, 0x81,       // 0  recorded player id 0x81000001
    0x05, 0x00, 0x00, 0x00,       // 4  record 1: delay 5 tenths
    0x00,                         // 8  kind 0, a received protocol record
    0x03, 0x00, 0x00, 0x00,       // 9  its length 3
    0x01, 0x02, 0xAA,             // 13 category 1, id 2, one payload byte
    0x00, 0x00, 0x00, 0x00,       // 16 record 2: delay 0
    0x02,                         // 20 kind 2, refresh an actor
    0x64, 0x00, 0x00, 0x00,       // 21 actor id 100
    0x01, 0x00, 0x00, 0x00,       // 25 record 3: delay 1
    0x05,                         // 29 kind 5, the start marker
    0x00, 0x00, 0x00, 0x00,       // 30 record 4: delay 0
    0x06,                         // 34 kind 6, the own-player placement block:
    0x81, 0x33,                   // 35   category 129, id 51
    0x00, 0x00,                   // 37   serial 0
    0x07, 0x00, 0x00, 0x00,       // 39   area value 7
    0xFF, 0xFF, 0xFF, 0xFF,       // 43   x -1
    0x02, 0x00, 0x00, 0x00,       // 47   y 2
    0x03, 0x00, 0x00, 0x00,       // 51   z 3
    0x04,                         // 55   direction 4
    0x00, 0x00, 0x00,             // 56   unused, written 0
    0x00, 0x00, 0x00, 0x00,       // 59 record 5: delay 0
    0x07,                         // 63 kind 7, twelve bytes that are skipped
    0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, // 64
};

class CWatchingHost : public testing_support::CNullReplayHost {
public:
    Bytes stream;
    std::vector<Bytes> received;
    std::vector<uint32_t> refreshed;
    int startMarkers = 0;
    std::vector<Bytes> placements;

    bool ReadDataFile(uint32_t id, std::vector<uint8_t>& bytes) override
    {
        if (id != CPacketRecorder::kFirstStreamId)
            return false;
        bytes = stream;
        return true;
    }
    void DeliverReceivedRecord(const uint8_t* data, uint32_t length) override { received.emplace_back(data, data + length); }
    void RefreshActor(uint32_t id) override { refreshed.push_back(id); }
    void SendStartMarkerCommand() override { ++startMarkers; }
    void EnterWorld(const uint8_t* block) override { placements.emplace_back(block, block + 24); }
};

} // namespace

TEST(ReplayStreamGolden, WriterLaysOutEveryRecordKindAsTheHandMadeImage)
{
    tools::CReplayStreamWriter writer(0x81000001);
    writer.Received(5, {0x01, 0x02, 0xAA})
        .ActorValue(0, 2, 100)
        .StartMarker(1)
        .Placement(0, 7, -1, 2, 3, 4)
        .Raw(0, 7, Bytes(12, 0xEE));
    EXPECT_TRUE(SameBytes(kReplayStream, writer.Bytes()));
}

TEST(ReplayStreamGolden, PlayerReplaysEveryRecordOfTheHandMadeImageAtItsTime)
{
    CWatchingHost host;
    host.stream = kReplayStream;
    host.nowMs = 100000;
    CPacketRecorder player;
    player.SetHost(&host);
    ASSERT_EQ(player.StartPlayback(), 1);
    EXPECT_EQ(player.GetReplayPlayerId(), 0x81000001u);

    host.nowMs += 500; // 5 tenths: records 1 and 2
    player.Step();
    ASSERT_EQ(host.received.size(), 1u);
    EXPECT_EQ(host.received[0], (Bytes{0x01, 0x02, 0xAA}));
    EXPECT_EQ(host.refreshed, std::vector<uint32_t>{100});
    EXPECT_EQ(host.startMarkers, 0);

    host.nowMs += 100; // 1 tenth more: records 3 to 5, then the stream ends
    player.Step();
    EXPECT_EQ(host.startMarkers, 1);
    ASSERT_EQ(host.placements.size(), 1u);
    EXPECT_TRUE(SameBytes(Bytes(kReplayStream.begin() + 35, kReplayStream.begin() + 59), host.placements[0]));
    EXPECT_EQ(host.received.size(), 1u);
    player.StopPlayback();
}

// ---- Scene script: a camera key, a chat line of the recorded player, the end.

namespace {

const std::string kSceneText =
    "Key,Time,Command,Param1,Param2,Param3,Param4,Param5,Param6,Param7,Param8\r\n"
    "1,5,SET,1,2,3,4,5,6,0.5,2\r\n"
    "2,0,CHAT,-2130706431,Hi,,,,,,\r\n" // actor 0x81000001 as signed decimal text
    "3,3,END,,,,,,,,\r\n";

const Bytes kCompiledScene = {
    0x05, 0x00,                   // 0  SET: delay 5 tenths
    0x00, 0x00,                   // 2  code 0, unused byte
    0x00, 0x00, 0x80, 0x3F,       // 4  eye x 1
    0x00, 0x00, 0x00, 0x40,       // 8  eye y 2
    0x00, 0x00, 0x40, 0x40,       // 12 eye z 3
    0x00, 0x00, 0x80, 0x40,       // 16 target x 4
    0x00, 0x00, 0xA0, 0x40,       // 20 target y 5
    0x00, 0x00, 0xC0, 0x40,       // 24 target z 6
    0x00, 0x00, 0x00, 0x3F,       // 28 blend duration 0.5 s
    0x02,                         // 32 easing type 2
    0x00, 0x00, 0x00,             // 33 unused, written 0
    0x00, 0x00,                   // 36 CHAT: delay 0
    0x07, 0x00,                   // 38 code 7, unused byte
    0x01, 0x00, 0x00, 0x81,       // 40 actor 0x81000001
    0x02, 0x00,                   // 44 text length 2
    'H', 'i',                     // 46 the text
    0x00,                         // 48 terminating zero
    0x00,                         // 49 unused, written 0
    0x03, 0x00,                   // 50 END: delay 3
    0x03, 0x00,                   // 52 code 3, unused byte
};

} // namespace

TEST(SceneScriptGolden, WriterProducesTheHandMadeText)
{
    tools::CSceneScriptWriter writer;
    writer.Row(5, "SET", {"1", "2", "3", "4", "5", "6", "0.5", "2"})
        .Row(0, "CHAT", {"-2130706431", "Hi"})
        .Row(3, "END");
    EXPECT_EQ(writer.Text(), kSceneText);
}

TEST(SceneScriptGolden, CompilerProducesTheHandMadeCommandsAndTheRecordsReadBack)
{
    uint8_t buffer[scene::kCommandBufferSize] = {};
    const size_t size = scene::CompileSceneScript(reinterpret_cast<const uint8_t*>(kSceneText.data()), kSceneText.size(),
                                                  buffer, sizeof(buffer));
    EXPECT_TRUE(SameBytes(kCompiledScene, Bytes(buffer, buffer + size)));

    const uint8_t* p = kCompiledScene.data();
    ASSERT_EQ(scene::SceneRecordSize(p, kCompiledScene.size()), 36u);
    scene::S_SCENE_SET set;
    std::memcpy(&set, p, sizeof(set));
    EXPECT_EQ(set.header.delay, 5);
    EXPECT_EQ(set.header.code, scene::CODE_SET);
    EXPECT_EQ(set.eye[0], 1.0f);
    EXPECT_EQ(set.eye[1], 2.0f);
    EXPECT_EQ(set.eye[2], 3.0f);
    EXPECT_EQ(set.target[0], 4.0f);
    EXPECT_EQ(set.target[1], 5.0f);
    EXPECT_EQ(set.target[2], 6.0f);
    EXPECT_EQ(set.duration, 0.5f);
    EXPECT_EQ(set.easing, 2);

    p += 36;
    ASSERT_EQ(scene::SceneRecordSize(p, kCompiledScene.size() - 36), 14u);
    scene::S_SCENE_CHAT chat;
    std::memcpy(&chat, p, sizeof(chat));
    EXPECT_EQ(chat.header.delay, 0);
    EXPECT_EQ(chat.header.code, scene::CODE_CHAT);
    EXPECT_EQ(static_cast<uint32_t>(chat.actorId), 0x81000001u);
    EXPECT_EQ(chat.length, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + sizeof(chat))), "Hi");

    p += 14;
    ASSERT_EQ(scene::SceneRecordSize(p, 4), 4u);
    scene::S_SCENE_HEADER end;
    std::memcpy(&end, p, sizeof(end));
    EXPECT_EQ(end.delay, 3);
    EXPECT_EQ(end.code, scene::CODE_END);
}

}  // namespace CALYXO_TEST_FILE
