// The skill-use handler: which items announce what, which reach the notice window, and the own
// player's tables and slots.
#include "Client/Actor/ActorClasses.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/SkillUseHandler.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/Messages/Category150.h"
#include "../TaskTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t kOwn = 0x01000001;
constexpr uint32_t kOther = 0x01000010;
constexpr int32_t kNoticeWindow = 90000;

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
        g_EventBus.Subscribe(29, 18, S_TASK_MESSAGE(9, 1, TASK_KIND_DATA, 2918), 1);
        g_EventBus.Subscribe(29, 22, S_TASK_MESSAGE(9, 1, TASK_KIND_DATA, 2922), 1);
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
    CRecordingNode notices{9, kNoticeWindow, nullptr, "notices"};
    CRecordingNode events{9, 1, nullptr, "events"};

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
        {0, 0, {2}},     // a plain action's result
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
