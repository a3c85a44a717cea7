// The server's target notices, decoded from their wire bytes and handed to the handler table:
// notice 1 and 40 make an actor the current target with its position and distance (40 also
// fixes it), 41 lets it go.
#include "Client/Actor/Actor.h"
#include "Client/Net/Handlers/TargetNotices.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/Messages/Category143.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

#include "Client/GameState/GameStateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kOwn = 0x00000100;
constexpr uint32_t kTalker = 0x01000011;

class TargetNotices : public CGameStateFixture {
protected:
    void SetUp() override
    {
        CGameStateFixture::SetUp();
        task->SetOwnPlayerId(kOwn);
        CActor* own = task->FindOrCreateActor(kOwn);
        CActor* talker = task->FindOrCreateActor(kTalker);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(talker, nullptr);
        own->m_vPosition = {100.0f, 0.0f, 100.0f, 1.0f};
        talker->m_vPosition = {400.0f, 30.0f, 500.0f, 1.0f};
        table.GetContext().pGameState = task.get();
    }

    // Decodes the bytes as the record type and hands it to the table as a received notice.
    template <class R>
    int Receive(const std::vector<uint8_t>& bytes)
    {
        R record;
        ConstructRecord(record);
        EXPECT_GE(DecodeRecord(record, bytes.data(), static_cast<int>(bytes.size())), 0);
        return table.HandleCategory(4, record.category, record.id, 1, &record);
    }

    CCategoryHandlerTable table;
};

TEST_F(TargetNotices, TargetNoticeSetsTheCurrentTargetWithItsPositionAndDistance)
{
    // Without and with the optional second group of status values.
    const std::vector<uint8_t> shortForm =
        tools::CProtocolRecordWriter::Notice(143, 1).I32(static_cast<int32_t>(kTalker)).I32(400).I32(300).Record();
    const std::vector<uint8_t> longForm = tools::CProtocolRecordWriter::Notice(143, 1)
                                              .I32(static_cast<int32_t>(kTalker)).I32(400).I32(300)
                                              .I32(1).I32(2).I32(3).I32(4).I32(5).Record();
    for (const auto& bytes : {shortForm, longForm}) {
        task->m_CurrentTarget.Clear();
        EXPECT_EQ(1, Receive<S_NTF_143_1>(bytes));
        const S_TARGET& t = task->m_CurrentTarget;
        EXPECT_EQ(static_cast<int32_t>(kTalker), t.nId);
        EXPECT_EQ(TARGET_TYPE_CHARACTER, t.nType);
        EXPECT_EQ(400.0f, t.afPosition[0]);
        EXPECT_EQ(30.0f, t.afPosition[1]);
        EXPECT_EQ(500.0f, t.afPosition[2]);
        EXPECT_FLOAT_EQ(500.0f, t.fDistance); // 300 across, 400 along
        EXPECT_EQ(0, static_cast<int>(task->m_TargetSelector.IsLocked()));
        EXPECT_EQ(&task->m_CurrentTarget, task->GetTargetRecord(0));
    }
}

TEST_F(TargetNotices, TargetNoticeDecodesFromHandWrittenBigEndianBytes)
{
    // Category, id, then the actor id and the two status values, most significant byte first.
    const uint8_t bytes[] = {143, 1, 0x01, 0x00, 0x00, 0x11, 0x00, 0x00, 0x01, 0x90, 0xFF, 0xFF, 0xFF, 0xFE};
    S_NTF_143_1 record;
    ConstructRecord(record);
    ASSERT_GE(DecodeRecord(record, bytes, static_cast<int>(sizeof(bytes))), 0);
    EXPECT_EQ(static_cast<int32_t>(kTalker), record.actorId);
    EXPECT_EQ(400, record.status1);
    EXPECT_EQ(-2, record.status3);
    EXPECT_EQ(0, record.status2) << "the second group is absent";
    // A record cut inside its first group does not decode.
    EXPECT_LT(DecodeRecord(record, bytes, 8), 0);
}

TEST_F(TargetNotices, FixedTargetIsLockedUntilTheServerLetsItGo)
{
    EXPECT_EQ(1, Receive<S_NTF_143_40>(
                     tools::CProtocolRecordWriter::Notice(143, 40).I32(static_cast<int32_t>(kTalker)).Record()));
    EXPECT_EQ(static_cast<int32_t>(kTalker), task->m_CurrentTarget.nId);
    EXPECT_EQ(1, static_cast<int>(task->m_TargetSelector.IsLocked()));
    EXPECT_EQ(1, Receive<S_NTF_143_41>(tools::CProtocolRecordWriter::Notice(143, 41).Record()));
    EXPECT_EQ(0, task->m_CurrentTarget.nId);
    EXPECT_EQ(0, static_cast<int>(task->m_TargetSelector.IsLocked()));
    EXPECT_EQ(400.0f, task->m_CurrentTarget.afPosition[0]) << "the position stays";
}

TEST_F(TargetNotices, TargetOfAnUnknownActorKeepsItsIdWithoutAPosition)
{
    EXPECT_EQ(1, Receive<S_NTF_143_1>(
                     tools::CProtocolRecordWriter::Notice(143, 1).I32(0x01000099).I32(1).I32(1).Record()));
    EXPECT_EQ(0x01000099, task->m_CurrentTarget.nId);
    EXPECT_EQ(0.0f, task->m_CurrentTarget.afPosition[0]);
}

} // namespace
