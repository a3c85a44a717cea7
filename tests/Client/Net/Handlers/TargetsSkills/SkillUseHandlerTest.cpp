// The skill-use handler: which items announce what, which reach the notice window, and the own
// player's tables and slots.
#include "Client/Actor/ActorClasses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/TargetsSkills/SkillUseHandler.h"
#include "Client/Net/Handlers/TargetsSkills/SkillUseServices.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/Messages/Category150.h"
#include "Client/TaskTestSupport.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwn = 0x01000001;
constexpr uint32_t kOther = 0x01000010;
// A panel's stand-in that the skill events are sent to.
constexpr S_TASK_ADDRESS kEventProbe{kTaskClassPanel, 1};

class SkillUseHandler : public CTaskTreeTest {
protected:
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        game = std::make_unique<CGameStateTask>();
        m_pPrevious = SetActorWorld(game.get());
        game->SetOwnPlayerId(kOwn);
        const int32_t ids[] = {static_cast<int32_t>(kOwn), static_cast<int32_t>(kOther)};
        const int16_t indices[] = {1, 2};
        game->ApplyIndexList({2, ids, 2, indices});
        Attach(g_RootTask, notices);
        Attach(g_RootTask, events);
        g_EventBus.Subscribe(kEventSkillActionEnded, S_TASK_MESSAGE(kEventProbe, TASK_KIND_DATA, 2918), 1);
        g_EventBus.Subscribe(kEventSkillFlagsChanged, S_TASK_MESSAGE(kEventProbe, TASK_KIND_DATA, 2922), 1);
    }
    void TearDown() override
    {
        notices.Detach();
        events.Detach();
        SetActorWorld(m_pPrevious);
        game.reset();
        CTaskTreeTest::TearDown();
    }

    template <class R>
    int Handle(R& record)
    {
        return CCategory150Handler::Handle(*game, record);
    }
    template <class R>
    static R Record()
    {
        R r;
        ConstructRecord(r);
        return r;
    }
    // The notice types that reached the notice window, in order.
    std::vector<int> NoticeTypes() const
    {
        std::vector<int> types;
        for (const S_TASK_MESSAGE& m : notices.received)
            types.push_back(static_cast<int>(m.anParam[0]));
        return types;
    }
    CLocalPlayer* Own() const { return AsLocalPlayer(game->FindActor(kOwn)); }

    std::unique_ptr<CGameStateTask> game;
    CRecordingNode notices{kTaskBenchmarkScore, nullptr, "notices"};
    CRecordingNode events{kEventProbe, nullptr, "events"};

private:
    IActorWorld* m_pPrevious = nullptr;
};

TEST_F(SkillUseHandler, ActionEndAnnouncesOnlyTheOwnPlayers)
{
    ASSERT_NE(Own(), nullptr);
    auto other = Record<S_NTF_150_48>();
    other.actorIndex = 2;
    other.skillId = 100;
    EXPECT_EQ(Handle(other), 1);
    EXPECT_TRUE(events.received.empty());
    auto own = other;
    own.actorIndex = 1;
    EXPECT_EQ(Handle(own), 1);
    ASSERT_EQ(events.received.size(), 1u);
    EXPECT_EQ(events.received[0].nSubId, 2918);
    EXPECT_EQ(NoticeTypes(), (std::vector<int>{8, 8}));
}

TEST_F(SkillUseHandler, ResultsReachTheNoticeWindowByKind)
{
    struct Case {
        uint16_t skillId;
        int16_t kind;
        std::vector<int> types;
    };
    const Case cases[] = {
        // A plain action's result: the target shows its hit with its own combat notice (sent at
        // once here, as no attacker's blow is running), then the handler's notice follows.
        {0, 0, {2, 2}},
        {100, 0, {}},    // kind 0 with a skill id: nothing at all
        {100, 1, {4}},
        {100, 11, {4}},
        {100, 3, {}},    // other kinds send nothing
    };
    for (const Case& c : cases) {
        notices.received.clear();
        auto result = Record<S_NTF_150_49>();
        result.sourceIndex = 1;
        result.targetIndex = 2;
        result.skillId = c.skillId;
        result.kind = c.kind;
        result.value = 42;
        EXPECT_EQ(Handle(result), 1);
        EXPECT_EQ(NoticeTypes(), c.types) << c.skillId << " kind " << c.kind;
    }
}

TEST_F(SkillUseHandler, CodeFlagSetsTheOwnTableEntry)
{
    auto flag = Record<S_NTF_150_65>();
    flag.code = 104;
    flag.flag = 1;
    EXPECT_EQ(Handle(flag), 1);
    EXPECT_EQ(Own()->m_anBytes5[3], 1);
    flag.code = 52;
    Handle(flag);
    EXPECT_EQ(Own()->m_anBytes7[1], 1);
    ASSERT_EQ(events.received.size(), 2u);
    EXPECT_EQ(events.received[0].nSubId, 2922);
}

// Items 39 and 40 both keep their code as the own player's last changed code, which the
// code-level window refreshes; a code without a table entry changes no entry but is still kept.
TEST_F(SkillUseHandler, CodeByteAndCodeValueKeepTheLastChangedCode)
{
    auto byte = Record<S_NTF_150_39>();
    byte.code = 3;
    byte.value = 7;
    EXPECT_EQ(Handle(byte), 1);
    EXPECT_EQ(Own()->m_nCurrentCode, 3);
    EXPECT_EQ(Own()->GetCodeByte(3), 7);
    const struct {
        uint8_t code;
        int32_t entry;
    } cases[] = {{52, MapCategoryCode(52)}, {104, MapCategoryCode(104)}, {9, -1}};
    for (const auto& c : cases) {
        auto value = Record<S_NTF_150_40>();
        value.code = c.code;
        value.value = 1200 + c.code;
        EXPECT_EQ(Handle(value), 1);
        EXPECT_EQ(Own()->m_nCurrentCode, c.code);
        if (c.entry >= 0) {
            EXPECT_EQ(Own()->m_anCodeValues[c.entry], 1200 + c.code);
        }
    }
}

// A flag of a listed category (51-57, 101-105) changes what the skill lists count, so their
// totals are refreshed; other codes change no table.
TEST_F(SkillUseHandler, CodeFlagOfAListedCategoryRefreshesTheSkillListTotals)
{
    struct CCountingServices : ISkillUseServices {
        void RefreshCodeBindings() override { ++refreshes; }
        int refreshes = 0;
    } services;
    ISkillUseServices* previous = SetSkillUseServices(&services);
    const struct {
        int32_t code;
        int refreshes;
    } cases[] = {{51, 1}, {57, 1}, {101, 1}, {105, 1}, {50, 0}, {58, 0}, {100, 0}, {106, 0}, {3, 0}};
    for (const auto& c : cases) {
        services.refreshes = 0;
        auto flag = Record<S_NTF_150_65>();
        flag.code = c.code;
        flag.flag = 1;
        Handle(flag);
        EXPECT_EQ(services.refreshes, c.refreshes) << "code " << c.code;
    }
    SetSkillUseServices(previous);
}

// A forgotten level leaves the own slot pages even when the skill book has no record of it.
TEST_F(SkillUseHandler, ForgottenLevelClearsSlotsWithoutABookRecord)
{
    CLocalPlayer* own = Own();
    own->m_anSlotSkills[0][3] = 700;
    own->m_anSlotLevels[0][3] = 2;
    own->m_anSlotSkills[5][1] = 700;
    own->m_anSlotLevels[5][1] = 2;
    own->m_anSlotSkills[1][0] = 700;
    own->m_anSlotLevels[1][0] = 3;
    auto forgotten = Record<S_NTF_150_72>();
    forgotten.skillId = 700;
    forgotten.level = 2;
    EXPECT_EQ(Handle(forgotten), 1);
    EXPECT_EQ(own->m_anSlotSkills[0][3], 0);
    EXPECT_EQ(own->m_anSlotSkills[5][1], 0);
    EXPECT_EQ(own->m_anSlotSkills[1][0], 700);
}

// Effect displays: mode 10 times its two effects by the class row of the acting object (kind 4,
// class byte 102), mode 1 puts its effects on the target; every command is built by its builder.
TEST_F(SkillUseHandler, EffectDisplaysTimeTheirEffectsByTheActorsClassRow)
{
    constexpr uint32_t kObject = 0xA5000001u;   // id class 330: an object actor of kind 4
    game->ApplyIndexEntry(static_cast<int32_t>(kObject), 3);
    ASSERT_NE(game->FindActor(kObject), nullptr);
    using tools::DataCell;
    std::vector<DataCell> action(21, DataCell::MakeInt(0));
    action[4] = DataCell::MakeInt(401);
    action[20] = DataCell::MakeInt(7);    // point set 7: its time runs between the first two times
    action[14] = DataCell::MakeInt(402);
    action[13] = DataCell::MakeInt(3);
    action[5] = DataCell::MakeInt(501);
    action[15] = DataCell::MakeInt(502);
    action[19] = DataCell::MakeInt(2);    // the class row's value
    std::vector<DataCell> untimed = action;
    untimed[19] = DataCell::MakeInt(9);   // no class row has it
    std::vector<DataCell> result(20, DataCell::MakeInt(0));
    result[1] = DataCell::MakeInt(301);
    result[2] = DataCell::MakeInt(4);
    result[3] = DataCell::MakeInt(601);
    std::vector<DataCell> times = {DataCell::MakeInt(60), DataCell::MakeInt(240), DataCell::MakeInt(0),
                                   DataCell::MakeInt(0), DataCell::MakeInt(30), DataCell::MakeInt(90)};
    tools::DataTableSpec actions, results, classes;
    actions.rows = {{{77}, action}, {{78}, untimed}};
    results.rows = {{{77}, result}};
    classes.keyColumns = 4;
    classes.rows = {{{102, 0, 2, 0}, times}};
    std::vector<uint8_t> a, r, c, master;
    std::string error;
    ASSERT_TRUE(tools::WriteDataTable(actions, a, error)) << error;
    ASSERT_TRUE(tools::WriteDataTable(results, r, error)) << error;
    ASSERT_TRUE(tools::WriteDataTable(classes, c, error)) << error;
    ASSERT_TRUE(tools::WriteMasterTable({{0x6620AE8Eu, a}, {0xCCCDE191u, r}, {0xE4C0FFA5u, c}}, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    CRecordingNode effects{kTaskEffectCommands, nullptr, "effects"};
    Attach(g_RootTask, effects);

    struct Sent {
        int32_t command, p0, p1, p2;
        float seconds;   // command 33's duration
    };
    struct Case {
        const char* what;
        int16_t mode;
        uint16_t key;
        std::vector<Sent> sent;
    } cases[] = {
        {"timed by the class row: 4 s - 1 s less half a second, then 5 s",
         10, 77, {{33, int32_t(kObject), 401, 7, 2.5f}, {33, int32_t(kObject), 402, 3, 5.0f}, {63, 501, int32_t(kObject), 30, 0},
                  {63, 502, int32_t(kObject), 30, 0}}},
        {"without a class row point set 7 has no time and is not sent",
         10, 78, {{33, int32_t(kObject), 402, 3, 5.0f}, {63, 501, int32_t(kObject), 30, 0}, {63, 502, int32_t(kObject), 30, 0}}},
        {"mode 1 on the target, the sound on the actor",
         1, 77, {{33, int32_t(kOther), 301, 4, 5.0f}, {63, 601, int32_t(kObject), 30, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        effects.received.clear();
        auto notice = Record<S_NTF_150_64>();
        notice.actorIndex = 3;
        notice.targetIndex = 2;
        notice.effectKey = k.key;
        notice.mode = k.mode;
        EXPECT_EQ(Handle(notice), 1);
        ASSERT_EQ(k.sent.size(), effects.received.size());
        for (size_t i = 0; i < k.sent.size(); ++i) {
            const S_TASK_MESSAGE& m = effects.received[i];
            EXPECT_EQ(k.sent[i].command, m.nSubId) << i;
            EXPECT_EQ(k.sent[i].p0, static_cast<int32_t>(m.anParam[0])) << i;
            EXPECT_EQ(k.sent[i].p1, static_cast<int32_t>(m.anParam[1])) << i;
            EXPECT_EQ(k.sent[i].p2, static_cast<int32_t>(m.anParam[2])) << i;
            if (m.nSubId == 33) {
                EXPECT_FLOAT_EQ(k.sent[i].seconds, PayloadToFloat(m.anParam[3])) << i;
            }
        }
    }
    effects.Detach();
    g_DataTableRegistry.Unload();
}

// The effect task's stand-in that reads command 45's block while the message is delivered, as
// the block lives only that long.
class CBeamBlockProbe : public CRecordingNode {
public:
    using CRecordingNode::CRecordingNode;
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        if (msg.nSubId == 45 && msg.anParam[0] != 0)
            blocks.push_back(*reinterpret_cast<const S_EFFECT_COMMAND45*>(msg.anParam[0]));
        return CRecordingNode::OnMessage(msg);
    }
    std::vector<S_EFFECT_COMMAND45> blocks;
};

// A channelled skill's action end removes the beam from caster to target: command 45 points at
// the block its builder writes, ids first and the add word 0.
TEST_F(SkillUseHandler, TheActionEndOfAChannelledSkillSendsTheBeamBlockThatRemovesIt)
{
    using tools::DataCell;
    constexpr int32_t kChannelled = 700;
    std::vector<DataCell> main(18, DataCell::MakeInt(0));
    main[17] = DataCell::MakeInt(1);
    tools::DataTableSpec skills, levels, empty;
    skills.rows = {{{kChannelled}, main}};
    levels.keyColumns = 2;
    levels.rows = {{{kChannelled, 1}, {DataCell::MakeInt(0)}}};
    empty.rows = {{{0}, {DataCell::MakeInt(0)}}};
    std::vector<uint8_t> s, l, e, master;
    std::string error;
    ASSERT_TRUE(tools::WriteDataTable(skills, s, error)) << error;
    ASSERT_TRUE(tools::WriteDataTable(levels, l, error)) << error;
    ASSERT_TRUE(tools::WriteDataTable(empty, e, error)) << error;
    ASSERT_TRUE(tools::WriteMasterTable({{0xFD38E805u, s}, {0x4CCE3371u, l}, {0xE3347FA5u, e}, {0x9E766DBEu, e}},
                                        master, error))
        << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    game->GetSkillBook().Build();
    ASSERT_NE(nullptr, game->GetSkillBook().FindSkill(kChannelled));
    CBeamBlockProbe effects{kTaskEffectCommands, nullptr, "effects"};
    Attach(g_RootTask, effects);

    auto end = Record<S_NTF_150_36>();
    end.skillId = kChannelled;
    end.casterIndex = 1;
    end.targetIndex = 2;
    EXPECT_EQ(1, Handle(end));
    ASSERT_EQ(1u, effects.blocks.size());
    const S_EFFECT_COMMAND45& block = effects.blocks[0];
    EXPECT_EQ(static_cast<int32_t>(kOwn), block.anValues[0]);
    EXPECT_EQ(static_cast<int32_t>(kOther), block.anValues[1]);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(0, block.anValues[i]) << i;
    EXPECT_EQ(0.0f, block.fValue);
    EXPECT_EQ(0, block.nLast);
    effects.Detach();
    g_DataTableRegistry.Unload();
}

// Without an own player the rows that act on it change nothing and still answer.
TEST_F(SkillUseHandler, RowsOfTheOwnPlayerWithoutOne)
{
    CGameStateTask empty;
    auto end = Record<S_NTF_150_33>();
    EXPECT_EQ(CCategory150Handler::Handle(empty, end), 1);
    auto flag = Record<S_NTF_150_65>();
    flag.code = 104;
    EXPECT_EQ(CCategory150Handler::Handle(empty, flag), 1);
    auto forgotten = Record<S_NTF_150_72>();
    forgotten.skillId = 700;
    forgotten.level = 2;
    EXPECT_EQ(CCategory150Handler::Handle(empty, forgotten), 1);
}

// The application's table takes the list's items; 37 is decoded and ignored, and an item the
// list does not have, or a missing record, gives 0.
TEST_F(SkillUseHandler, TheTableTakesTheListedItemsOnly)
{
    CCategoryHandlerTable table;
    table.GetContext().pGameState = game.get();
    auto cast = Record<S_NTF_150_46>();
    cast.casterIndex = 4001;   // names no actor
    EXPECT_EQ(table.HandleCategory(4, 150, 46, 1, &cast), 1);
    auto values = Record<S_NTF_150_74>();
    EXPECT_EQ(table.HandleCategory(4, 150, 74, 1, &values), 1);
    auto ignored = Record<S_NTF_150_37>();
    EXPECT_EQ(table.HandleCategory(4, 150, 37, 1, &ignored), 0);
    EXPECT_EQ(table.HandleCategory(4, 150, 47, 1, nullptr), 0);
    EXPECT_EQ(CodeTableEntry(104), 16);
    EXPECT_EQ(CodeTableEntry(7), -1);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
