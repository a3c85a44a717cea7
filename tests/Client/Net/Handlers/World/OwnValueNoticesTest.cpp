// Rows of the category-129 handler that change the own values and the inspected player: the
// growing value and the rank byte with their information lines, the inspected player's looks and
// equipment, the clan notice's question for an unknown clan, and the relation notice.
#include "Client/Net/Handlers/HandlerTestSupport.h"

#include "Client/Base/ClanRequests.h"
#include "Client/Base/EventIds.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/Net/Messages/Category129.h"
#include "Client/UI/UIServices.h"
#include "tools/DataWriters/Messages/OwnNoticeWriters.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

using tools::CProtocolRecordWriter;

namespace {

constexpr uint32_t kRankTable = 0xD4CA5DDCu;

class OwnValueNotices : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        std::string error;
        std::vector<uint8_t> ranks, master;
        tools::DataTableSpec spec;
        spec.rows = {{{2}, {tools::DataCell::MakeText(u"Bosun")}}};
        ASSERT_TRUE(tools::WriteDataTable(spec, ranks, error)) << error;
        ASSERT_TRUE(tools::WriteMasterTable({{kRankTable, ranks}}, master, error)) << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
        std::vector<std::u16string> texts(1436);
        texts[1414] = u"Rank %s";
        texts[1435] = u"Grew %d";
        ASSERT_TRUE(LoadTextTableImage(3, tools::WriteTextTable(tools::MakeTextTableSpec(3, texts))));
        m_pPreviousServices = SetUIServices(&lines);
    }
    void TearDown() override
    {
        SetUIServices(m_pPreviousServices);
        UnloadTextTable3();
        g_DataTableRegistry.Unload();
        g_EventBus.Clear();
        CHandlerTest::TearDown();
    }

    CSystemMessageLines lines;
    IUIServices* m_pPreviousServices = nullptr;
};

// An inspection notice for the actor with one equipment entry in the slot.
Bytes InspectNotice(uint32_t actorId, int32_t slot, int32_t itemId, uint8_t sex)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(129, 58);
    w.I32(static_cast<int32_t>(actorId)).I32(1).I32(0).U8(4).U8(5).U8(3).U8(8).U8(9);
    w.Text("t1").Text("second").Text("Hello there");
    w.I32(1).I32(slot).I32(-1).I32(itemId);
    for (int i = 0; i < 26; ++i)
        w.I32(i == 3 ? 2 : 0);   // item value 37: the look variant
    w.Text("Blade").I32(0);
    return w.U8(sex).Record();
}

} // namespace

// Each field by its bit; the growth line only when value24 grew, the rank line only when the
// rank byte changed to one with a name.
TEST_F(OwnValueNotices, ValuesNoticeStoresEachSetFieldAndTellsGrowthAndNewRank)
{
    CLocalPlayer* own = MakeOwn();
    own->m_nShowFlagB = 0;
    struct Case {
        uint32_t mask;
        int16_t value24;
        uint8_t value42;
        uint16_t word24;
        uint8_t rank;
        std::vector<std::wstring> shown;
    };
    const Case cases[] = {
        {1u << 3, 7, 0, 7, 0, {L"1 Grew 7"}},   // from 0 to 7
        {1u << 3, 5, 0, 5, 0, {}},              // fell: no line
        {1u << 1, 0, 2, 5, 2, {L"1 Rank Bosun"}},
        {1u << 1, 0, 2, 5, 2, {}},              // unchanged rank
        {1u << 1, 0, 9, 5, 9, {}},              // a rank without a name
        {(1u << 1) | (1u << 3), 9, 2, 9, 2, {L"1 Grew 4", L"1 Rank Bosun"}},
    };
    for (const Case& c : cases) {
        lines.shown.clear();
        tools::OwnValues v;
        v.mask = c.mask;
        v.value24 = c.value24;
        v.value42 = c.value42;
        EXPECT_EQ(1, Receive<S_NTF_129_57>(tools::WriteOwnValuesNotice(v)));
        EXPECT_EQ(c.word24, own->m_anLevelWords[1]) << c.mask;
        EXPECT_EQ(c.rank, own->m_nShowFlagB) << c.mask;
        EXPECT_EQ(c.shown, lines.shown) << c.mask;
    }
    // Values 23, 25 and 40 by their bits.
    tools::OwnValues v;
    v.mask = (1u << 0) | (1u << 2) | (1u << 4);
    v.value23 = 11;
    v.value25 = -3;
    v.value40 = 6;
    Receive<S_NTF_129_57>(tools::WriteOwnValuesNotice(v));
    EXPECT_EQ(11, own->m_anLevelWords[0]);
    EXPECT_EQ(static_cast<uint16_t>(-3), own->m_anLevelWords[2]);
    EXPECT_EQ(6, own->m_nShowFlagA);
}

TEST_F(OwnValueNotices, ValuesEventFiresWithoutAnOwnActor)
{
    g_EventBus.Subscribe(kEventOwnValuesChanged, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 729), 1);
    tools::OwnValues v;
    v.mask = 1u << 3;
    v.value24 = 5;
    EXPECT_EQ(1, Receive<S_NTF_129_57>(tools::WriteOwnValuesNotice(v)));
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(729, asker.received[0].nSubId);
    EXPECT_TRUE(lines.shown.empty());
}

TEST_F(OwnValueNotices, InspectionGivesThePlayerItsLooksAndTheInventoryItsEquipment)
{
    constexpr uint32_t kPlayer = 0x01000040u;
    MakeOwn();
    ASSERT_NE(nullptr, game->FindOrCreateActor(kPlayer));
    EXPECT_EQ(1, Receive<S_NTF_129_58>(InspectNotice(kPlayer, 3, 1234, 2)));
    const CPlayerCharacter* player = game->FindActorCharacter(kPlayer);
    ASSERT_NE(nullptr, player);
    EXPECT_EQ(3, player->m_nShowFlagB);
    EXPECT_EQ(2, player->m_Base.nSexCode);
    EXPECT_EQ(std::wstring(L"Hello there"), player->GetText());
    EXPECT_EQ(kPlayer, game->GetInventory().GetInspectedId());
    int32_t flag0 = 0, flag1 = 0;
    const S_ITEM_SLOT* inspected = game->GetInventory().GetInspectedEquipment(flag0, flag1);
    EXPECT_EQ(1234, inspected[3].ItemId());
    EXPECT_EQ(2, inspected[3].pItem->anValues[37]);
    EXPECT_EQ(1, flag0);
    EXPECT_EQ(0, flag1);
}

// An entry whose slot lies beyond the eleven equipment slots ends the walk: nothing is placed.
TEST_F(OwnValueNotices, InspectionEntryBeyondTheSlotsIsNotPlaced)
{
    constexpr uint32_t kPlayer = 0x01000041u;
    ASSERT_NE(nullptr, game->FindOrCreateActor(kPlayer));
    EXPECT_EQ(1, Receive<S_NTF_129_58>(InspectNotice(kPlayer, 11, 1234, 1)));
    int32_t flag0 = 0, flag1 = 0;
    const S_ITEM_SLOT* inspected = game->GetInventory().GetInspectedEquipment(flag0, flag1);
    for (int slot = 0; slot < CInventory::kEquipmentSlots; ++slot)
        EXPECT_EQ(0, inspected[slot].nCount) << slot;
}

// The clan notice asks for a clan's information only when the clan is not known and not 0.
TEST_F(OwnValueNotices, ClanNoticeAsksOnlyForAnUnknownClan)
{
    constexpr uint32_t kPlayer = 0x01000042u;
    ASSERT_NE(nullptr, game->FindOrCreateActor(kPlayer));
    S_CLAN_NAME_ENTRY known;
    known.nKnown = 1;
    game->GetClanManager().UpdateMember(77, known);
    CRecordingNode router{kTaskRequestRouter, nullptr, "router"};
    Attach(g_RootTask, router);
    auto notice = [](int32_t clanId) {
        return CProtocolRecordWriter::Notice(129, 66).I32(static_cast<int32_t>(kPlayer)).I32(clanId).U8(1).Record();
    };
    const struct {
        int32_t clanId;
        size_t requests;
    } cases[] = {{0, 0}, {77, 0}, {78, 1}};
    for (const auto& c : cases) {
        router.received.clear();
        EXPECT_EQ(1, Receive<S_NTF_129_66>(notice(c.clanId)));
        EXPECT_EQ(c.clanId, game->FindActorCharacter(kPlayer)->m_nClanId);
        ASSERT_EQ(c.requests, router.received.size()) << c.clanId;
        if (c.requests) {
            EXPECT_EQ(kClanRequestClanName, router.received[0].nSubId);
        }
    }
}

}  // namespace CALYXO_TEST_FILE
