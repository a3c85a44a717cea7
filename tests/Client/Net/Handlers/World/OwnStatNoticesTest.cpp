// Rows of the category-129 handler that keep the own stats, the code table with its grades, the
// inspected character's chat values, the point marker, the sub-area's name and the message box of
// code 640.
#include "Client/Net/Handlers/HandlerTestSupport.h"

#include "Client/Base/EventIds.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/Net/Messages/Category129.h"
#include "Client/UI/UIServices.h"
#include "tools/DataWriters/Messages/OwnNoticeWriters.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <cwchar>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kCodeNames = 0xD12EA0A9u;
constexpr uint32_t kGradeRanges = 0xDF231700u;
constexpr uint32_t kGradeNames = 0xC84CB53Du;
constexpr uint32_t kSubAreaNames = 0x68B9323Au;
constexpr int32_t kMap = 3;
constexpr int32_t kSubArea = 19;

class CBoxHost : public CRecordingHost {
public:
    void ShowMessageWindowBox(const wchar_t* text) override { boxes.push_back(text ? text : L"(null)"); }
    std::vector<std::wstring> boxes;
};

tools::DataRow TextRow(std::vector<int32_t> keys, std::vector<std::u16string> texts)
{
    tools::DataRow row{std::move(keys), {}};
    for (const std::u16string& text : texts)
        row.cells.push_back(tools::DataCell::MakeText(text));
    return row;
}

class OwnStatNotices : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        table.GetContext().pHost = &boxHost;
        std::string error;
        const struct {
            uint32_t id;
            tools::DataTableSpec spec;
        } tables[] = {
            // Code 3's two name parts, cut to seven characters each.
            {kCodeNames, {1, {TextRow({3}, {u"Harbourmaster", u" guild"})}}},
            {kGradeRanges,
             {1,
              {{{1}, {tools::DataCell::MakeInt(0), tools::DataCell::MakeInt(9)}},
               {{2}, {tools::DataCell::MakeInt(10), tools::DataCell::MakeInt(19)}}}}},
            {kGradeNames, {1, {TextRow({1}, {u"Novice"}), TextRow({2}, {u"Adept"})}}},
            {kSubAreaNames, {2, {TextRow({kMap, kSubArea}, {u"Reed bay"})}}},
        };
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> images;
        for (const auto& t : tables) {
            std::vector<uint8_t> image;
            ASSERT_TRUE(tools::WriteDataTable(t.spec, image, error)) << error;
            images.emplace_back(t.id, image);
        }
        std::vector<uint8_t> master;
        ASSERT_TRUE(tools::WriteMasterTable(images, master, error)) << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
        std::vector<std::u16string> texts(1339);
        texts[1027] = u"Enter %s";
        texts[1119] = u"Box text";
        texts[1336] = u"%s up %d";
        texts[1337] = u"%s down %d";
        texts[1338] = u"%s now %s";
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

    // The sub-ids the asker received for the events it subscribed to.
    std::vector<int32_t> ReceivedSubIds() const
    {
        std::vector<int32_t> ids;
        for (const S_TASK_MESSAGE& msg : asker.received)
            ids.push_back(msg.nSubId);
        return ids;
    }

    CSystemMessageLines lines;
    CBoxHost boxHost;
    IUIServices* m_pPreviousServices = nullptr;
};

} // namespace

// Each mask bit stores the stat word and bonus entry it carries; bits that are clear (and the
// last pair when the record ends before it) leave the earlier values.
TEST_F(OwnStatNotices, StatNoticeStoresOnlyThePresentStatsAndBonuses)
{
    CLocalPlayer* own = MakeOwn();
    ASSERT_NE(nullptr, own);
    struct Case {
        const char* name;
        uint32_t mask;
        bool withTail;
        int16_t stat1, stat11;      // expected stat words 1 and 11
        int32_t bonus0, bonus2, bonus9;
        int32_t gauge2Max;          // value6
    };
    // Before each case: every stat word 100, every bonus 50, value6 7.
    const Case cases[] = {
        {"empty mask", 0, true, 100, 100, 50, 50, 50, 7},
        {"bit 4", 1u << 4, true, 100, 100, -5, 50, 50, 66},
        {"bit 9", 1u << 9, true, 21, 100, 50, 3, 50, 7},
        {"bit 22 with its pair", 1u << 22, true, 100, 11, 50, 50, -2, 7},
        {"bit 22 without its pair", 1u << 22, false, 100, 100, 50, 50, 50, 7},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 14; ++i) {
            own->m_anStatWords[i] = 100;
            own->SetStatBonus(i, 50);
        }
        own->m_nGauge2Max = 7;
        tools::OwnStats s;
        s.mask = c.mask;
        s.withTail = c.withTail;
        s.value6 = 66;
        s.bonus0 = -5;
        s.stat[1] = 21;
        s.bonus[2] = 3;
        s.stat[11] = 11;
        s.bonus[9] = -2;
        EXPECT_EQ(1, Receive<S_NTF_129_48>(tools::WriteOwnStatsNotice(s))) << c.name;
        EXPECT_EQ(c.stat1, own->m_anStatWords[0]) << c.name;
        EXPECT_EQ(c.stat11, own->m_anStatWords[10]) << c.name;
        EXPECT_EQ(c.bonus0, own->GetStatBonus(0)) << c.name;
        EXPECT_EQ(c.bonus2, own->GetStatBonus(2)) << c.name;
        EXPECT_EQ(c.bonus9, own->GetStatBonus(9)) << c.name;
        EXPECT_EQ(c.gauge2Max, own->m_nGauge2Max) << c.name;
        EXPECT_EQ(50, own->GetStatBonus(13)) << c.name;
    }
    EXPECT_EQ(0, own->GetStatBonus(14));
    own->SetStatBonus(14, 9);
    EXPECT_EQ(0, own->GetStatBonus(14));
}

// A code's value that changes is stored and told with the size of the change; crossing into
// another grade adds the grade's line. Codes outside 1..25 are neither stored nor told.
TEST_F(OwnStatNotices, CodeValueTellsItsChangeAndANewGrade)
{
    CLocalPlayer* own = MakeOwn();
    ASSERT_NE(nullptr, own);
    struct Step {
        uint8_t code;
        uint8_t value;
        uint8_t stored;
        std::vector<std::wstring> shown;
    };
    const Step steps[] = {
        {3, 5, 5, {L"1 Harbour guild up 5"}},
        {3, 15, 15, {L"1 Harbour guild up 10", L"1 Harbour guild now Adept"}},
        {3, 15, 15, {}},
        {3, 12, 12, {L"1 Harbour guild down 3"}},
        {3, 2, 2, {L"1 Harbour guild down 10", L"1 Harbour guild now Novice"}},
        {26, 9, 0, {}},
        {0, 9, 0, {}},
    };
    for (const Step& step : steps) {
        lines.shown.clear();
        tools::OwnValues v;
        v.mask = 1u << 6;
        v.code = step.code;
        v.codeValue = step.value;
        EXPECT_EQ(1, Receive<S_NTF_129_57>(tools::WriteOwnValuesNotice(v)));
        EXPECT_EQ(step.stored, own->GetCodeTableByte(step.code)) << int(step.code) << " " << int(step.value);
        EXPECT_EQ(step.shown, lines.shown) << int(step.code) << " " << int(step.value);
    }
}

// Value24 tells its own event before the notice's event; other fields only the notice's.
TEST_F(OwnStatNotices, Value24FiresItsEventBeforeTheValuesEvent)
{
    MakeOwn();
    g_EventBus.Subscribe(kEventOwnValue24Changed, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 32), 1);
    g_EventBus.Subscribe(kEventOwnValuesChanged, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 29), 1);
    const struct {
        uint32_t mask;
        std::vector<int32_t> events;
    } cases[] = {{1u << 3, {32, 29}}, {1u << 2, {29}}};
    for (const auto& c : cases) {
        asker.received.clear();
        tools::OwnValues v;
        v.mask = c.mask;
        v.value24 = 2;
        Receive<S_NTF_129_57>(tools::WriteOwnValuesNotice(v));
        EXPECT_EQ(c.events, ReceivedSubIds()) << c.mask;
    }
}

TEST_F(OwnStatNotices, InspectionKeepsLookBytesAndTheChatValues)
{
    constexpr uint32_t kPlayer = 0x01000050u;
    MakeOwn();
    ASSERT_NE(nullptr, game->FindOrCreateActor(kPlayer));
    tools::InspectNotice n;
    n.actorId = static_cast<int32_t>(kPlayer);
    n.look3 = 4;
    n.look4 = 5;
    n.valueB = 7;
    n.valueC = 8;
    n.text2 = "0123456789AB";
    n.text3 = "About me";
    n.sex = 2;
    EXPECT_EQ(1, Receive<S_NTF_129_58>(tools::WriteInspectNotice(n)));
    const CPlayerCharacter* player = game->FindActorCharacter(kPlayer);
    ASSERT_NE(nullptr, player);
    EXPECT_EQ(4, player->m_anLookBytes[0]);
    EXPECT_EQ(5, player->m_anLookBytes[1]);
    EXPECT_EQ(2, player->m_Base.nSexCode);
    EXPECT_EQ(7, game->m_anChatBytes[0]);
    EXPECT_EQ(8, game->m_anChatBytes[1]);
    EXPECT_EQ(std::wstring(L"0123456789"), game->m_szChatText);
}

// Actor id 0 only tells its event: no player, chat value or equipment changes.
TEST_F(OwnStatNotices, InspectionOfActorZeroOnlyFiresItsEvent)
{
    MakeOwn();
    g_EventBus.Subscribe(kEventPlayerTextChanged, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 30), 1);
    g_EventBus.Subscribe(kEventPlayerTextCleared, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 31), 1);
    tools::InspectNotice n;
    n.valueB = 7;
    n.text2 = "chat";
    EXPECT_EQ(1, Receive<S_NTF_129_58>(tools::WriteInspectNotice(n)));
    EXPECT_EQ(std::vector<int32_t>{31}, ReceivedSubIds());
    EXPECT_EQ(0, game->m_anChatBytes[0]);
    EXPECT_EQ(0, game->m_szChatText[0]);
}

TEST_F(OwnStatNotices, PointMarkerNoticeSetsTheMarkerPoint)
{
    g_EventBus.Subscribe(kEventOwnNotice59, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 33), 1);
    EXPECT_EQ(1, Receive<S_NTF_129_59>(tools::WritePointMarkerNotice(7, 123500, 9, -2250)));
    const CCategory12List& list = game->GetFeatureStates().m_Category12List;
    EXPECT_EQ(7, list.m_nValue1);
    EXPECT_FLOAT_EQ(123.5f, list.m_afPointC[0]);
    EXPECT_FLOAT_EQ(-2.25f, list.m_afPointC[1]);
    EXPECT_EQ(std::vector<int32_t>{33}, ReceivedSubIds());
}

// The name of the own map's sub-area shows only when its row exists and there is an own player.
TEST_F(OwnStatNotices, SubAreaNoticeNamesTheOwnSubArea)
{
    const struct {
        bool own;
        int32_t subArea;
        std::vector<std::wstring> shown;
    } cases[] = {{true, kSubArea, {L"1 Enter Reed bay"}}, {true, 5, {}}, {false, kSubArea, {}}};
    for (const auto& c : cases) {
        lines.shown.clear();
        game->SetOwnPlayerId(0);
        if (c.own) {
            CLocalPlayer* own = MakeOwn();
            ASSERT_NE(nullptr, own);
            own->m_nEventSlot = c.subArea;
            EXPECT_EQ(c.subArea, own->GetSubArea());
        }
        game->m_nOwnLocation = static_cast<uint32_t>(kMap) << 20 | 7u;
        EXPECT_EQ(1, Receive<S_NTF_129_67>(tools::WriteSubAreaNotice()));
        EXPECT_EQ(c.shown, lines.shown) << c.subArea;
    }
}

// Code 640 opens the box only while the UI manager holds its message window.
TEST_F(OwnStatNotices, Code640OpensABoxOnTheMessageWindow)
{
    const struct {
        int32_t code;
        bool window;
        std::vector<std::wstring> boxes;
    } cases[] = {{640, true, {L"Box text"}}, {640, false, {}}, {628, true, {}}};
    for (const auto& c : cases) {
        boxHost.boxes.clear();
        boxHost.messageWindow = c.window;
        EXPECT_EQ(1, Receive<S_NTF_129_1>(tools::WriteSessionCodeNotice(c.code)));
        EXPECT_EQ(c.boxes, boxHost.boxes) << c.code;
    }
    EXPECT_TRUE(lines.shown.empty());
}

// The appearance notice switches the own override on with bit 0 (kind 3 takes the equipment ids
// of the plain form) and off without it; bit 3 sets the detail byte.
TEST_F(OwnStatNotices, AppearanceNoticeSetsAndClearsTheOwnOverride)
{
    CLocalPlayer* own = MakeOwn();
    ASSERT_NE(nullptr, own);
    tools::OwnAppearance a;
    a.mask = 0x1 | 0x8;
    a.value1 = 80;
    a.kind = 3;
    a.bytes = {2, 0, 0, 0, 0, 0, 0, 0, 1, 0};   // sex 2, body type 1
    a.equipment = {300, 7};
    a.value8 = 4;
    EXPECT_EQ(1, Receive<S_NTF_129_76>(tools::WriteOwnAppearanceNotice(a)));
    EXPECT_EQ(1, own->m_nOverride);
    EXPECT_EQ(0, own->m_Override.nLookSource);
    EXPECT_EQ(2, own->GetEffectiveSex());
    EXPECT_EQ(300u, own->GetEffectiveEquipId(0));
    EXPECT_EQ(7u, own->GetEffectiveEquipId(1));
    EXPECT_EQ(80, own->GetEffectiveShapeWeight());
    EXPECT_EQ(4u, own->m_nDetailByte);

    tools::OwnAppearance off;
    off.mask = 0x4;
    off.nameFirst = "Mira";
    off.nameSecond = "Vale";
    EXPECT_EQ(1, Receive<S_NTF_129_76>(tools::WriteOwnAppearanceNotice(off)));
    EXPECT_EQ(0, own->m_nOverride);
    EXPECT_EQ(std::wstring(L"Mira"), std::wstring(own->m_Name.text).substr(0, 4));
}

}  // namespace CALYXO_TEST_FILE
