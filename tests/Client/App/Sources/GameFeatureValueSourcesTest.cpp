// Three window sources over values the notices and replies keep in the game state: the own
// player's 25 counters (notice 129/57's code table) for the band gauge, the mission key that
// notice 152/13 of mode 3 leaves for the link list, the search-allowed word that the location
// list's fetch clears and sets again, and the three search values a reset of the form clears.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/App/Sources/GameCodeLevelSource.h"
#include "Client/App/Sources/GameRaidMissionSource.h"
#include "Client/App/Sources/GameSearchSource.h"
#include "Client/GameState/Category31State.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/Messages/Category129.h"
#include "Client/Net/Messages/Category152.h"
#include "Client/Net/Messages/Category31.h"
#include "Client/Net/Messages/RecordCodec.h"
#include "Client/Net/PendingRequests.h"
#include "Client/UI/Windows/CodeLevel/CodeLevelSource.h"
#include "Client/UI/Windows/RaidMission/RaidMissionSource.h"
#include "Client/UI/Windows/Search/Controller50011.h"
#include "Client/UI/Windows/Search/SearchSource.h"
#include "tools/DataWriters/Messages/LocationListMessageWriters.h"
#include "tools/DataWriters/Messages/MatchMessageWriters.h"
#include "tools/DataWriters/Messages/OwnNoticeWriters.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwnId = 0x01000001u;

class GameFeatureValueSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pPreviousWorld = SetActorWorld(&g_GameStateTask);
        g_GameStateTask.ClearGameState();
        S_HANDLER_CONTEXT& context = m_Table.GetContext();
        context.pGameState = &g_GameStateTask;
        context.pPending = &m_Pending;
        InstallGameCodeLevelSource();
        InstallGameRaidMissionSource();
        InstallGameSearchSource();
    }
    void TearDown() override
    {
        RemoveGameCodeLevelSource();
        RemoveGameRaidMissionSource();
        RemoveGameSearchSource();
        g_GameStateTask.ClearGameState();
        g_GameStateTask.RemoveActor(kOwnId);
        g_GameStateTask.SetOwnPlayerId(0);
        SetActorWorld(m_pPreviousWorld);
    }
    static CLocalPlayer* MakeOwn()
    {
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        g_GameStateTask.FindOrCreateActor(kOwnId);
        CActor* actor = g_GameStateTask.FindActor(kOwnId);
        return actor ? AsLocalPlayer(actor) : nullptr;
    }
    // Decodes the bytes as a record of type R and hands it to the handlers as the dispatch does.
    template <class R>
    int Receive(const std::vector<uint8_t>& bytes)
    {
        R record;
        ConstructRecord(record);
        EXPECT_GE(DecodeRecord(record, bytes.data(), static_cast<int>(bytes.size())), 0);
        const int status = R::kFamily == ERecordFamily::Reply ? record.status : 1;
        return m_Table.HandleCategory(status == 1 ? 4 : 5, record.category, record.id, status, &record);
    }

    CCategoryHandlerTable m_Table;
    CPendingRequests m_Pending;

private:
    IActorWorld* m_pPreviousWorld = nullptr;
};

TEST_F(GameFeatureValueSources, CountersAreTheOwnCodeTableThatTheValuesNoticeFills)
{
    EXPECT_EQ(0, GetCodeLevelSource().GetCounter(3)) << "no own player";
    ASSERT_NE(nullptr, MakeOwn());
    const struct {
        uint8_t code;
        uint8_t value;
    } notices[] = {{3, 14}, {25, 7}, {26, 9}};
    for (const auto& n : notices) {
        tools::OwnValues v;
        v.mask = 1u << 6;
        v.code = n.code;
        v.codeValue = n.value;
        EXPECT_EQ(1, Receive<S_NTF_129_57>(tools::WriteOwnValuesNotice(v)));
    }
    const struct {
        int32_t n;
        int32_t value;
    } reads[] = {{3, 14}, {25, 7}, {1, 0}, {26, 0}, {0, 0}};
    for (const auto& r : reads)
        EXPECT_EQ(r.value, GetCodeLevelSource().GetCounter(r.n)) << r.n;
}

TEST_F(GameFeatureValueSources, TheMissionKeyIsWhatTheMode3RecordLeaves)
{
    EXPECT_EQ(0, GetRaidMissionSource().GetMissionKey());
    const struct {
        uint8_t kind;
        int16_t tail;
        uint16_t key;
    } records[] = {{3, 0x2345, 0x2345}, {1, 0x0777, 0x2345}, {3, -2, 0xFFFE}};
    for (const auto& r : records) {
        tools::MatchRecord record;
        record.kind = r.kind;
        record.tail = r.tail;
        Receive<S_NTF_152_13>(tools::WriteMatchRecordNotice(record));
        EXPECT_EQ(r.key, GetRaidMissionSource().GetMissionKey()) << int(r.kind) << " " << r.tail;
    }
}

TEST_F(GameFeatureValueSources, SearchingIsAllowedOnlyWhileNoFetchRuns)
{
    CCategory31State& list = g_GameStateTask.GetFeatureStates().m_Category31;
    EXPECT_EQ(1, GetSearchSource().GetSearchAllowed()) << "a reset list has nothing running";
    // The router clears the word when it sends the search request; its failed reply ends the
    // fetch.
    list.m_nFinished = 0;
    EXPECT_EQ(0, GetSearchSource().GetSearchAllowed());
    Receive<S_RES_31_2>(tools::WriteLocationFetchReply(4, 3, {}, 0));
    EXPECT_EQ(1, GetSearchSource().GetSearchAllowed());
}

// The reset entry of the search form clears the game state's three search values.
TEST_F(GameFeatureValueSources, AResetOfTheSearchFormClearsTheThreeSearchValues)
{
    for (int k = 0; k < 3; ++k)
        g_GameStateTask.m_anSearchValues[k] = 7 + k;
    CController50011 controller;
    CUIElement::S_BINDING_ENTRY entry = {};
    entry.nBindingId = CController50011::Binding(CController50011::B_STORE);
    controller.OnBoundControl(entry);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(0, g_GameStateTask.m_anSearchValues[k]) << k;
}

} // namespace

}  // namespace CALYXO_TEST_FILE
