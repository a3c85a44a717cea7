// A character's ground events: the ground kind its model steps on, the area event slot and its
// float, the seated blend and flag 451.
#include "Client/Actor/CharacterTestSupport.h"

#include "Client/Actor/Collision/CollisionMeshFile.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/StateEventRow.h"
#include "Client/Data/DataTableRegistry.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kPlayerId = 0x81000400;

int32_t AreaEvent(int32_t kind, int32_t value)
{
    return static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(kind) << 8 | static_cast<uint32_t>(value));
}

class CharacterEventsTest : public CActorTaskFixture {
protected:
    void SetUp() override
    {
        CActorTaskFixture::SetUp();
        AddWithModel(m_Player);
    }
    CActorModel& Model() { return *m_Player.GetVisual().GetModel(); }

    CPlayerCharacter m_Player{kPlayerId};
    S_COLLISION_TRIANGLE m_Triangle = {};
};

TEST_F(CharacterEventsTest, RepeatedGroundEventsSetTheGroundKindTheFootstepsReadForWater)
{
    struct Case {
        int32_t code;
        bool triangle;
        float height;    // the height the surface gives; the character stands at 0
        int32_t water;   // 1: water, 0: dry ground, -1: unchanged
    };
    const Case cases[] = {
        {AreaEvent(1, 5), false, 0.0f, 1},
        {AreaEvent(1, 2), false, 0.0f, 0},
        {AreaEvent(1, 13), false, 0.0f, 1},
        {AreaEvent(1, 15), false, 0.0f, -1},   // kinds run 1..14
        {AreaEvent(1, 0), false, 0.0f, -1},
        {AreaEvent(2, 5), false, 0.0f, -1},    // another kind of area event
        {180, true, 50.0f, 1},                 // surface 180 is ground kind 5, reached at 50 above
        {176, true, 0.0f, 0},
        {180, true, 50.5f, -1},                // out of reach
        {180, false, 0.0f, -1},                // a surface code needs its triangle
        {188, true, 10.0f, 1},                 // kind 13
        {190, true, 0.0f, -1},
    };
    for (const Case& c : cases) {
        // Start each case from the opposite of what it should give.
        Model().GetBehaviour().SetGroundKind(c.water == 1 ? 1 : 5);
        const int32_t before = Model().GetBehaviour().IsOnWater();
        m_Player.OnEventRepeat(c.code, c.triangle ? &m_Triangle : nullptr, c.height);
        EXPECT_EQ(c.water < 0 ? before : c.water, Model().GetBehaviour().IsOnWater()) << std::hex << c.code;
    }
}

TEST_F(CharacterEventsTest, BeginAndEndSetTheEventSlotTheSeatedPresetAndFlag451)
{
    m_Player.OnEventBegin(AreaEvent(2, 7), nullptr, 0.0f);
    EXPECT_EQ(7, m_Player.m_nEventSlot);
    m_Player.OnEventBegin(AreaEvent(2, 51), nullptr, 0.0f);
    EXPECT_EQ(7, m_Player.m_nEventSlot);

    m_Player.OnEventBegin(451, nullptr, 0.0f);
    EXPECT_EQ(1, m_Player.m_nEventFlag451);
    m_Player.OnEventEnd(451);
    EXPECT_EQ(0, m_Player.m_nEventFlag451);

    for (int32_t code : {122, 127, 128}) {
        m_Spy.received.clear();
        m_Player.OnEventBegin(code, nullptr, 0.0f);
        ASSERT_EQ(1u, m_Spy.received.size()) << code;
        EXPECT_EQ(6, m_Spy.received[0].nSubId);
        EXPECT_EQ(kPlayerId, static_cast<int32_t>(m_Spy.received[0].anParam[0]));
        EXPECT_EQ(1, static_cast<int32_t>(m_Spy.received[0].anParam[1]));
        EXPECT_FLOAT_EQ(0.5f, Model().m_afShadowBlend[2]);
        m_Player.OnEventEnd(code);
        ASSERT_EQ(2u, m_Spy.received.size()) << code;
        EXPECT_EQ(0, static_cast<int32_t>(m_Spy.received[1].anParam[1]));
        EXPECT_FLOAT_EQ(1.0f, Model().m_afShadowBlend[2]);
    }
    m_Spy.received.clear();
    m_Player.OnEventBegin(123, nullptr, 0.0f);
    EXPECT_TRUE(m_Spy.received.empty());
}

// A sub-area's event takes the float of the sub-area's state-event row on the character's map
// (location code >> 20); without the row the float stays as it was.
TEST_F(CharacterEventsTest, ASubAreaEventTakesTheFloatOfItsStateEventRowOnTheCharactersMap)
{
    tools::DataTableSpec spec;
    spec.keyColumns = 2;
    spec.rows.push_back({{3, 7}, {tools::DataCell::MakeInt(0), tools::DataCell::MakeInt(12), tools::DataCell::MakeFloat(2.5f)}});
    spec.rows.push_back({{4, 7}, {tools::DataCell::MakeInt(0), tools::DataCell::MakeInt(0), tools::DataCell::MakeFloat(-8.0f)}});
    std::vector<uint8_t> table, master;
    std::string error;
    ASSERT_TRUE(tools::WriteDataTable(spec, table, error)) << error;
    ASSERT_TRUE(tools::WriteMasterTable({{kStateEventTable, table}}, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    struct S_CASE {
        const char* what;
        uint32_t location;
        int32_t value;
        float before, after;
    } cases[] = {
        {"map 3, sub-area 7", (3u << 20) | 0x123u, 7, 0.0f, 2.5f},
        {"map 4, sub-area 7", 4u << 20, 7, 1.0f, -8.0f},
        {"no row for sub-area 8", 3u << 20, 8, 6.0f, 6.0f},
        {"no row on map 5", 5u << 20, 7, 6.0f, 6.0f},
        {"value 51 is no sub-area", 3u << 20, 51, 6.0f, 6.0f},
    };
    for (const S_CASE& c : cases) {
        m_Player.m_nLocationCode = c.location;
        m_Player.m_fEventSlotFloat = c.before;
        m_Player.OnEventBegin(AreaEvent(2, c.value), nullptr, 0.0f);
        EXPECT_FLOAT_EQ(c.after, m_Player.m_fEventSlotFloat) << c.what;
    }
    g_DataTableRegistry.Unload();
    m_Player.m_nLocationCode = 3u << 20;
    m_Player.m_fEventSlotFloat = 6.0f;
    m_Player.OnEventBegin(AreaEvent(2, 7), nullptr, 0.0f);
    EXPECT_FLOAT_EQ(6.0f, m_Player.m_fEventSlotFloat) << "no table";
    EXPECT_EQ(7, m_Player.m_nEventSlot);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
