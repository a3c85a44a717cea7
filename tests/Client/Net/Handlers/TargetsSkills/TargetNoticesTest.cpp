// The server's category-143 notices, decoded from writer-made wire bytes and handed to the
// handler table: the current target with its status values, the lock, the own player's lines,
// money and poses, and the combat items of packed runs with the events and notice-window lines
// they give.
#include "Client/Actor/Actor.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Base/EventIds.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/ScenePlayTable.h"
#include "Client/Data/TextTables.h"
#include "Client/Net/Handlers/TargetsSkills/TargetNoticeServices.h"
#include "Client/Net/Handlers/TargetsSkills/TargetNotices.h"
#include "Client/Net/Handlers/TargetsSkills/TargetRequests.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/PartyManager.h"
#include "Client/Base/RunDriverOutput.h"
#include "Client/Net/Messages/Category143.h"
#include "Client/Net/Messages/Category143Items.h"
#include "Client/UI/UIServices.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"
#include "tools/DataWriters/Messages/TargetNoticeWriters.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/ItemTableWriters.h"
#include "tools/DataWriters/Tables/ScenePlayTableWriter.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include "Client/Net/Handlers/HandlerTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// Writes category-143 messages as bytes, has them decoded and dispatched through the handler
// table, then inspects the game state, the actors, the chat line and the posted task messages. The
// fixture sets up three actors and an index list, since many messages name an actor by a 16-bit
// index instead of its id. Two recording nodes under the root task catch the fired events and the
// notice-window messages, and a fake takes the panel texts and printed lines. Single notices go
// through Receive, while items of packed runs are first reshaped by ReceiveItem. The last test
// leaves the fixture and asks the default services about a party.
constexpr uint32_t kOwn = 0x01000001;
constexpr uint32_t kTalker = 0x01000011;
constexpr uint32_t kOther = 0x01000012;
constexpr int16_t kOwnIndex = 1;
constexpr int16_t kTalkerIndex = 2;
constexpr int16_t kOtherIndex = 3;
// Left out of the index list in SetUp, so a message with this index finds no actor.
constexpr int16_t kEmptyIndex = 9;
// Where the event probes are subscribed: each event reaches it with its event number as sub-id.
constexpr S_TASK_ADDRESS kEventProbe{kTaskClassPanel, 2};

// Keeps what the handlers print or show in vectors, so a test can compare whole sequences. A test
// that sends several messages clears them itself.
class CFakeServices : public ITargetNoticeServices {
public:
    // The slot is written before the id is compared, so it means something only when the result is
    // true. With the default members, id 0 counts as the party member in slot 0.
    bool FindPartySlot(int32_t actorId, int32_t& slot) override
    {
        slot = partySlot;
        return actorId == partyMember;
    }
    bool FindRaidSlot(int32_t, int32_t&) override { return false; }
    void ShowPanelText(const wchar_t* text) override { panelTexts.push_back(text); }
    void PrintActorSystemMessage(int32_t textId, const wchar_t* name, int32_t amount) override
    {
        // The wide name is narrowed unit by unit, which keeps plain ASCII names such as Ana
        // intact. An entry reads as text id, name and amount, for example "169 Ana 5".
        prints.push_back(std::to_string(textId) + " " + std::string(name, name + std::wcslen(name)) + " " +
                         std::to_string(amount));
    }

    int32_t partyMember = 0;
    int32_t partySlot = 0;
    std::vector<std::wstring> panelTexts;
    std::vector<std::string> prints;
};

class TargetNotices : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        // The previous services are kept so that TearDown can put them back; the fake is a fixture
        // member and must not stay installed after the fixture is gone.
        m_pPreviousServices = SetTargetNoticeServices(&services);
        own = MakeOwn(kOwn);
        ASSERT_NE(own, nullptr);
        // The size of the literal includes its terminating zero, so the name ends properly
        // whatever the buffer held.
        std::memcpy(own->m_Name.text, L"Ana", sizeof(L"Ana"));
        talker = game->FindOrCreateActor(kTalker);
        other = game->FindOrCreateActor(kOther);
        ASSERT_NE(talker, nullptr);
        ASSERT_NE(other, nullptr);
        const int32_t ids[] = {static_cast<int32_t>(kOwn), static_cast<int32_t>(kTalker), static_cast<int32_t>(kOther)};
        const int16_t indices[] = {kOwnIndex, kTalkerIndex, kOtherIndex};
        // The two arrays are parallel: index 1 stands for the own player, 2 for the talker and 3
        // for the other actor. Without this list the index-based messages below would find nobody.
        game->ApplyIndexList({3, ids, 3, indices});
        own->m_vPosition = {100.0f, 0.0f, 100.0f, 1.0f};
        // Seen from the own player the talker is 300 away on x, 400 on z and 30 higher. The 3-4-5
        // triangle gives a ground distance of exactly 500.
        talker->m_vPosition = {400.0f, 30.0f, 500.0f, 1.0f};
        Attach(g_RootTask, events);
        Attach(g_RootTask, notices);
        for (S_EVENT_ID e : {kEventTargetSet, kEventTargetCleared, kEventScenePlayed, kEventActorLine,
                             kEventMoneyChanged, kEventCombatNotice, kEventActorSeated, kEventActorStood,
                             kEventServerSignal})
            g_EventBus.Subscribe(e, S_TASK_MESSAGE(kEventProbe, TASK_KIND_DATA, static_cast<int32_t>(e.nEvent)), 1);
    }
    void TearDown() override
    {
        // The recording nodes are fixture members hanging in the global task tree, so they must
        // leave it before they are destroyed.
        events.Detach();
        notices.Detach();
        SetTargetNoticeServices(m_pPreviousServices);
        CHandlerTest::TearDown();
    }

    // The event numbers that reached the probe, in order.
    std::vector<int> Events() const
    {
        std::vector<int> ids;
        // The list grows over the whole test, so a later check also sees the earlier events unless
        // the test clears the node in between.
        for (const S_TASK_MESSAGE& m : events.received)
            ids.push_back(m.nSubId);
        return ids;
    }
    // The notice types that reached the notice window, in order.
    std::vector<int> NoticeTypes() const
    {
        std::vector<int> types;
        // The first parameter word of a notice-window message holds its type; the words after it
        // depend on that type.
        for (const S_TASK_MESSAGE& m : notices.received)
            types.push_back(static_cast<int>(m.anParam[0]));
        return types;
    }
    // Every item of a packed run goes to the table as the run's dispatch hands it on.
    template <class R>
    int ReceiveItem(const std::vector<uint8_t>& run)
    {
        // The run's first byte is 253, then the item code (= id) and its fields.
        std::vector<uint8_t> bytes = {143};
        // Skips the run's 253 and puts category 143 in its place, so one item looks like a message
        // of its own: 253, 51, fields becomes 143, 51, fields. The run must hold exactly one item,
        // since everything after the first byte is taken as its fields.
        bytes.insert(bytes.end(), run.begin() + 1, run.end());
        return Receive<R>(bytes);
    }

    CFakeServices services;
    // These pointers come from the game state, and the fixture does not delete them.
    CLocalPlayer* own = nullptr;
    CActor* talker = nullptr;
    CActor* other = nullptr;
    CRecordingNode events{kEventProbe, nullptr, "events"};
    CRecordingNode notices{kTaskBenchmarkScore, nullptr, "notices"};

private:
    ITargetNoticeServices* m_pPreviousServices = nullptr;
};

// Gives access to the gauges and the detail tracker. The cast result is dereferenced unchecked, so
// pass only actors of a kind the cast accepts.
CActiveActor& Active(CActor* actor)
{
    return *AsActorKindsExcept5_8_11_12(actor);
}

TEST_F(TargetNotices, TargetNoticeSetsTheCurrentTargetWithItsPositionAndDistance)
{
    // Without and with the optional tail of status values.
    for (const auto& bytes : {tools::WriteTargetNotice(static_cast<int32_t>(kTalker), 400, 300),
                              tools::WriteTargetNoticeWithTail(static_cast<int32_t>(kTalker), 400, 300, 1, 2, 3, 4, 5)}) {
        // Starts each pass from an empty target; otherwise the second pass could succeed on values
        // left by the first.
        game->m_CurrentTarget.Clear();
        EXPECT_EQ(1, Receive<S_NTF_143_1>(bytes));
        const S_TARGET& t = game->m_CurrentTarget;
        EXPECT_EQ(static_cast<int32_t>(kTalker), t.nId);
        EXPECT_EQ(TARGET_TYPE_CHARACTER, t.nType);
        EXPECT_EQ(400.0f, t.afPosition[0]);
        EXPECT_EQ(30.0f, t.afPosition[1]);
        EXPECT_EQ(500.0f, t.afPosition[2]);
        // The height difference does not count: with the 30 units of y the result would be about
        // 500.9 and this check would fail.
        EXPECT_FLOAT_EQ(500.0f, t.fDistance); // 300 across, 400 along
        EXPECT_EQ(0, static_cast<int>(game->m_TargetSelector.IsLocked()));
        // Compares addresses, so record 0 has to be the current target itself and not a copy of
        // it.
        EXPECT_EQ(&game->m_CurrentTarget, game->GetTargetRecord(0));
    }
    // One target-set event for each of the two notices, even though both name the same actor.
    EXPECT_EQ(Events(), (std::vector<int>{15, 15}));
}

TEST_F(TargetNotices, TargetNoticeStoresTheFourStatusValuesOnTheActor)
{
    // Cleared first, so that the 1 found at the end can only come from this notice.
    Active(talker).m_nChanged = 0;
    // The writer takes the status values in the order 1, 3, 2, 4. So 410 and 120 are the two
    // current gauge values, and 500 and 150, at the head of the optional tail, are their maxima.
    // The closing 6, 7 and 8 are not checked here.
    EXPECT_EQ(1, Receive<S_NTF_143_1>(
                     tools::WriteTargetNoticeWithTail(static_cast<int32_t>(kTalker), 410, 120, 500, 150, 6, 7, 8)));
    const CActiveActor& a = Active(talker);
    EXPECT_EQ(410, a.m_nGauge1) << "status value 1";
    EXPECT_EQ(500, a.m_nGauge1Max) << "status value 2";
    EXPECT_EQ(120, a.m_nGauge2) << "status value 3";
    EXPECT_EQ(150, a.m_nGauge2Max) << "status value 4";
    EXPECT_EQ(1, a.m_nChanged);
}

// The status line is for the run driver only: without its switch a target notice prints nothing.
TEST_F(TargetNotices, TargetStatusPrintsNothingWithoutTheRunDriverSwitch)
{
    // An assertion that stops the test, because with the switch on the empty output expected below
    // would mean nothing.
    ASSERT_FALSE(IsRunDriverOutputOn()) << "the tests run without CALYXO_PRINT_UI_RECTS";
    testing::internal::CaptureStdout();
    EXPECT_EQ(1, Receive<S_NTF_143_1>(
                     tools::WriteTargetNoticeWithTail(static_cast<int32_t>(kTalker), 410, 120, 500, 150, 6, 7, 8)));
    // Pushes out buffered output before the capture is read, so a printed line could not be
    // missed.
    std::fflush(stdout);
    EXPECT_EQ(std::string(), testing::internal::GetCapturedStdout());
    // Shows that the notice was really handled, and the silence is not that of a dropped message.
    EXPECT_EQ(410, Active(talker).m_nGauge1);
}

TEST_F(TargetNotices, TargetNoticeDecodesFromHandWrittenBigEndianBytes)
{
    // Category, id, then the actor id and the two status values, most significant byte first.
    const uint8_t bytes[] = {143, 1, 0x01, 0x00, 0x00, 0x11, 0x00, 0x00, 0x01, 0x90, 0xFF, 0xFF, 0xFF, 0xFE};
    S_NTF_143_1 record;
    ConstructRecord(record);
    // A result below zero means the decode failed. The 14 bytes are the two header bytes and three
    // 32-bit fields: 0x190 gives 400, and FF FF FF FE gives -2 because the values are signed.
    ASSERT_GE(DecodeRecord(record, bytes, static_cast<int>(sizeof(bytes))), 0);
    EXPECT_EQ(static_cast<int32_t>(kTalker), record.actorId);
    EXPECT_EQ(400, record.status1);
    EXPECT_EQ(-2, record.status3);
    // Status 2 belongs to the optional tail, so it keeps the value ConstructRecord gave it. The
    // shortened decode after this stops at 8 bytes, two bytes into status 1, and must be refused.
    EXPECT_EQ(0, record.status2) << "the second group is absent";
    // A record cut inside its first group does not decode.
    EXPECT_LT(DecodeRecord(record, bytes, 8), 0);
}

TEST_F(TargetNotices, FixedTargetIsLockedUntilTheServerLetsItGo)
{
    EXPECT_EQ(1, Receive<S_NTF_143_40>(tools::WriteTargetFixedNotice(static_cast<int32_t>(kTalker))));
    EXPECT_EQ(static_cast<int32_t>(kTalker), game->m_CurrentTarget.nId);
    // The fixed notice sets the same target as the plain one, but also locks the selector, which
    // the plain notice leaves unlocked.
    EXPECT_EQ(1, static_cast<int>(game->m_TargetSelector.IsLocked()));
    EXPECT_EQ(1, Receive<S_NTF_143_41>(tools::WriteTargetReleasedNotice()));
    EXPECT_EQ(0, game->m_CurrentTarget.nId);
    EXPECT_EQ(0, static_cast<int>(game->m_TargetSelector.IsLocked()));
    // Release resets the id and the lock but leaves the coordinates, so a nonzero position is no
    // sign that a target exists.
    EXPECT_EQ(400.0f, game->m_CurrentTarget.afPosition[0]) << "the position stays";
    EXPECT_EQ(Events(), (std::vector<int>{15, 16}));
}

TEST_F(TargetNotices, TargetNoticeForAnActorNotInTheMapNeitherChangesTheTargetNorFires)
{
    // Sets the record directly, which sends no event to the probe; the empty event list below
    // therefore speaks for the notice alone.
    game->m_CurrentTarget.Set(static_cast<int32_t>(kTalker));
    // No actor with this id was created. The message still counts as handled, hence the 1, but the
    // old target has to survive it.
    EXPECT_EQ(1, Receive<S_NTF_143_1>(tools::WriteTargetNotice(0x01000099, 1, 1)));
    EXPECT_EQ(static_cast<int32_t>(kTalker), game->m_CurrentTarget.nId);
    EXPECT_TRUE(Events().empty());
}

TEST_F(TargetNotices, ClearingTheActionTargetEndsTheOwnAttack)
{
    game->m_CurrentTarget.Set(static_cast<int32_t>(kTalker));
    // Engaging through the own player also marks the current target record as engaged, as the next
    // assertion confirms. The attack is thus kept in two places, and the notice has to clear both.
    own->SetEngagedTarget(static_cast<int32_t>(kTalker));
    ASSERT_EQ(1, game->m_CurrentTarget.nEngaged);
    EXPECT_EQ(1, Receive<S_NTF_143_4>(tools::WriteActionTargetClearedNotice()));
    EXPECT_EQ(0, game->m_CurrentTarget.nEngaged);
    EXPECT_EQ(0, own->GetTargetId(CLocalPlayer::TARGET_ENGAGED));
    // The last target is cleared along with the engaged one, while the current target remains, so
    // the player still has the actor selected after the attack ends.
    EXPECT_EQ(0, own->GetTargetId(CLocalPlayer::TARGET_LAST));
    EXPECT_EQ(static_cast<int32_t>(kTalker), game->m_CurrentTarget.nId) << "the target stays";
    EXPECT_EQ(static_cast<int32_t>(kTalker), own->GetTargetId(CLocalPlayer::TARGET_CURRENT));
}

TEST_F(TargetNotices, ActorLineFillsTheChatLineUnlessTheOwnPlayerSaidIt)
{
    // A marker value: the handler fills in sender and text only, so the 7 must still be there at
    // the end.
    table.GetContext().chatLine.kind = 7;
    EXPECT_EQ(1, Receive<S_NTF_143_14>(tools::WriteActorLineNotice(kOwnIndex, "mine")));
    EXPECT_TRUE(Events().empty()) << "the own player's line is ignored";
    EXPECT_EQ(0, table.GetChatLine().text[0]);

    EXPECT_EQ(1, Receive<S_NTF_143_14>(tools::WriteActorLineNotice(kTalkerIndex, "Hello there")));
    EXPECT_EQ(Events(), (std::vector<int>{14}));
    // The message carries the talker's index 2, but the chat line stores the actor id it resolves
    // to.
    EXPECT_EQ(static_cast<int32_t>(kTalker), table.GetChatLine().senderId);
    EXPECT_EQ(std::wstring(L"Hello there"), std::wstring(table.GetChatLine().text));
    EXPECT_EQ(7, table.GetChatLine().kind) << "the line's kind is left as it was";
}

TEST_F(TargetNotices, LongActorLineKeeps255UnitsAndAlwaysEnds)
{
    S_CHAT_LINE& line = table.GetContext().chatLine;
    // Fills the whole buffer, last unit included, so a terminator found later must have been
    // written by the handler and is not a leftover zero.
    for (wchar_t& c : line.text)
        c = L'x';
    EXPECT_EQ(1, Receive<S_NTF_143_14>(tools::WriteActorLineNotice(kTalkerIndex, std::string(300, 'a'))));
    EXPECT_EQ(0, line.text[S_CHAT_LINE::kTextUnits]);
    // Of the 300 letters, those at 0 to 254 are kept and the terminator stands at 255.
    EXPECT_EQ(255u, std::wcslen(line.text));
    EXPECT_EQ(L'a', line.text[254]);
}

TEST_F(TargetNotices, StrikeNeedsBothActorsWithTheirDetails)
{
    tools::CPackedRunWriter run;
    tools::AddStrikeItem(run, kTalkerIndex, kOtherIndex, 35, 1);
    const std::vector<uint8_t> item = run.Bytes();
    // Only the attacker's details are loaded at first. The strike is then accepted as a message
    // but has no visible effect.
    Active(talker).m_Tracker.SetLoaded();
    EXPECT_EQ(1, ReceiveItem<S_NTF_143_51>(item));
    EXPECT_TRUE(Events().empty()) << "the target's details are not loaded";
    EXPECT_TRUE(NoticeTypes().empty());

    // With the second actor loaded too, the very same bytes now take effect. The earlier strike
    // was not kept for later, as only one event arrives.
    Active(other).m_Tracker.SetLoaded();
    EXPECT_EQ(1, ReceiveItem<S_NTF_143_51>(item));
    EXPECT_EQ(Events(), (std::vector<int>{32}));
    // The strike's line at once, and the hit's own line (at once too, as no motion of the
    // attacker plays to time it).
    EXPECT_EQ(NoticeTypes(), (std::vector<int>{2, 2}));
}

TEST_F(TargetNotices, CombatSignalAlwaysFires)
{
    tools::CPackedRunWriter run;
    // All values are zero and no actor's details are loaded, yet the event still fires, unlike
    // that of a strike.
    const int16_t values[4] = {0, 0, 0, 0};
    tools::AddCombatSignalItem(run, values, 0, 0);
    EXPECT_EQ(1, ReceiveItem<S_NTF_143_63>(run.Bytes()));
    EXPECT_EQ(Events(), (std::vector<int>{32}));
}

TEST_F(TargetNotices, MoneyChangeAddsAndTellsGainOrLoss)
{
    struct Case {
        int32_t change;
        int32_t money;
        std::vector<std::string> prints;
    };
    // Starting from 100, a change of -5 leaves 95 and prints text 169 with the amount 5, so a loss
    // is told without its sign. A gain uses text 166, and a change of 0 prints nothing.
    const Case cases[] = {
        {0, 100, {}},
        {-5, 95, {"169 Ana 5"}},
        {7, 107, {"166 Ana 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        own->m_nMoney = 100;
        services.prints.clear();
        // Money, prints and events are reset for each case, so the expected lists hold the result
        // of one message only.
        events.received.clear();
        tools::CPackedRunWriter run;
        tools::AddMoneyItem(run, 0, c.change);
        EXPECT_EQ(1, ReceiveItem<S_NTF_143_53>(run.Bytes()));
        EXPECT_EQ(c.money, own->m_nMoney);
        EXPECT_EQ(c.prints, services.prints);
        // The event fires even for a change of 0, so listeners cannot take it as proof that the
        // amount differs.
        EXPECT_EQ(Events(), (std::vector<int>{22}));
    }
}

TEST_F(TargetNotices, MoneyCounterSaturatesInsteadOfWrapping)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int32_t money, change, expected;
    };
    // The first three sums leave the 32-bit range and stop at its end; the first, for one, would
    // pass the maximum by 90. The last sum, 0 plus the minimum, fits exactly, but its magnitude
    // has no positive 32-bit form, so a plain negation for the loss line would overflow.
    const Case cases[] = {{kMax - 10, 100, kMax}, {kMin + 5, -100, kMin}, {kMax, kMax, kMax}, {0, kMin, kMin}};
    for (const Case& c : cases) {
        // Each case sets the money afresh, so a counter stopped at its limit does not carry over.
        own->m_nMoney = c.money;
        tools::CPackedRunWriter run;
        tools::AddMoneyItem(run, 0, c.change);
        EXPECT_EQ(1, ReceiveItem<S_NTF_143_53>(run.Bytes()));
        EXPECT_EQ(c.expected, own->m_nMoney) << c.money << " + " << c.change;
    }
}

TEST_F(TargetNotices, PosesSeatAndRaiseTheCharacterAndFireEvenWithoutOne)
{
    CCharacter* character = AsCharacter(talker);
    ASSERT_NE(character, nullptr);
    tools::CPackedRunWriter seat;
    tools::AddSeatedItem(seat, kTalkerIndex);
    EXPECT_EQ(1, ReceiveItem<S_NTF_143_54>(seat.Bytes()));
    // Posture 3 is seated and 2, checked below, is standing.
    EXPECT_EQ(3, character->GetPosture());
    tools::CPackedRunWriter stand;
    tools::AddStoodItem(stand, kTalkerIndex);
    EXPECT_EQ(1, ReceiveItem<S_NTF_143_55>(stand.Bytes()));
    EXPECT_EQ(2, character->GetPosture());

    tools::CPackedRunWriter missing;
    // Nobody has this index, so there is no posture to change; the event must fire all the same.
    tools::AddSeatedItem(missing, kEmptyIndex);
    EXPECT_EQ(1, ReceiveItem<S_NTF_143_54>(missing.Bytes()));
    // Seated, stood, seated: the third entry comes from the message without a character, so a
    // listener may not assume that an actor was found.
    EXPECT_EQ(Events(), (std::vector<int>{38, 39, 38}));
}

// The server text passes through the game state's idle notice queue, which hands it straight on.
TEST_F(TargetNotices, ServerTextGoesToThePanelThroughTheIdleQueue)
{
    EXPECT_EQ(1, Receive<S_NTF_143_45>(tools::WriteServerTextNotice("Doors close soon")));
    EXPECT_EQ(services.panelTexts, (std::vector<std::wstring>{L"Doors close soon"}));
    // Zero shows that the text passed through and was not left behind to be shown a second time.
    EXPECT_EQ(0, game->GetFeatureStates().m_NoticeQueue.GetCount());
}

TEST_F(TargetNotices, ScenePlayNamesThePairInTheChatLineExceptForTheOwnPlayer)
{
    tools::CPackedRunWriter mine;
    // The own player is the source here, and the message is dropped before it touches the chat
    // line or fires an event.
    tools::AddScenePlayItem(mine, kOwnIndex, kTalkerIndex, 4);
    EXPECT_EQ(1, ReceiveItem<S_NTF_143_60>(mine.Bytes()));
    EXPECT_TRUE(Events().empty());

    tools::CPackedRunWriter run;
    tools::AddScenePlayItem(run, kTalkerIndex, kOtherIndex, 4);
    EXPECT_EQ(1, ReceiveItem<S_NTF_143_60>(run.Bytes()));
    const S_CHAT_LINE& line = table.GetChatLine();
    // Here the kind is overwritten with the message's value, whereas an actor line leaves it
    // alone.
    EXPECT_EQ(4, line.kind);
    EXPECT_EQ(static_cast<int32_t>(kTalker), line.senderId);
    int32_t partner = 0;
    // The partner's id lies as a raw 32-bit number in the first bytes of the sender name, not as
    // readable characters. Code that reads the name of such a line as text would get nonsense; the
    // copy takes the bytes back out as a number.
    std::memcpy(&partner, line.senderName.text, sizeof(partner));
    EXPECT_EQ(static_cast<int32_t>(kOther), partner);
    EXPECT_EQ(Events(), (std::vector<int>{12}));
}

// The value's row of the scene-play table names what the source plays: here no action and effect
// kind 9, sent for the source at once; a value without a row sends nothing.
TEST_F(TargetNotices, ScenePlaySendsTheEffectKindOfTheValuesRow)
{
    std::vector<uint8_t> plays, master;
    std::string error;
    // The row reads value 4, action 0, effect kind 9.
    ASSERT_TRUE(tools::WriteScenePlayTable({{4, 0, 9}}, plays, error)) << error;
    ASSERT_TRUE(tools::WriteMasterTable({{kScenePlayTableId, plays}}, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    CRecordingNode effects{kTaskEffectCommands, nullptr, "effects"};
    Attach(g_RootTask, effects);
    // Value 5 has no row, so it checks that a failed lookup sends nothing.
    for (int32_t value : {4, 5}) {
        SCOPED_TRACE(value);
        effects.received.clear();
        tools::CPackedRunWriter run;
        tools::AddScenePlayItem(run, kTalkerIndex, kOtherIndex, value);
        EXPECT_EQ(1, ReceiveItem<S_NTF_143_60>(run.Bytes()));
        if (value == 4) {
            // Stops the test before the element accesses below if nothing was sent.
            ASSERT_EQ(1u, effects.received.size());
            EXPECT_EQ(65, effects.received[0].nSubId);
            EXPECT_EQ(9, static_cast<int32_t>(effects.received[0].anParam[0]));
            // The effect is addressed to the source of the scene, not to its partner.
            EXPECT_EQ(static_cast<int32_t>(kTalker), static_cast<int32_t>(effects.received[0].anParam[1]));
        } else {
            EXPECT_TRUE(effects.received.empty());
        }
    }
    // The node lives on this function's stack, so it must be out of the global task tree before
    // the function returns.
    effects.Detach();
    g_DataTableRegistry.Unload();
}

TEST_F(TargetNotices, DefeatPutsTheTargetDownAndTellsTheNoticeWindow)
{
    tools::CPackedRunWriter run;
    tools::AddDefeatItem(run, kTalkerIndex, kOtherIndex);
    EXPECT_EQ(1, ReceiveItem<S_NTF_143_52>(run.Bytes()));
    // Posture 1 is set although the target's details were not loaded, so a defeat does not wait
    // for them as a strike does.
    EXPECT_EQ(1, AsCharacter(other)->GetPosture()) << "down";
    EXPECT_EQ(NoticeTypes(), (std::vector<int>{3}));
}

TEST_F(TargetNotices, SkillResultIsToldAlsoWithoutItsTarget)
{
    tools::CPackedRunWriter run;
    // The target index belongs to nobody, so only the attacker can be resolved.
    tools::AddSkillResultItem(run, kTalkerIndex, kEmptyIndex, 1001, 20, 1);
    EXPECT_EQ(1, ReceiveItem<S_NTF_143_56>(run.Bytes()));
    EXPECT_EQ(NoticeTypes(), (std::vector<int>{4}));
    ASSERT_EQ(notices.received.size(), 1u);
    // The second parameter word carries the attacker's actor id, resolved from the index in the
    // message.
    EXPECT_EQ(static_cast<TaskPayloadWord>(kTalker), notices.received[0].anParam[1]);
}

// Records text and display kind in parallel vectors, so entry n of one belongs to entry n of the
// other; clear both together.
class CSystemLines : public IUIServices {
public:
    int ShowSystemMessage(const wchar_t* text, int kind) override
    {
        shown.push_back(text);
        kinds.push_back(kind);
        return 1;
    }
    std::vector<std::wstring> shown;
    std::vector<int> kinds;
};

// An actor's item gain (143/32) names the item from the item name table, as a system message of
// display kind 5: a count of -1 is one item, an item without a name row and an actor that is not
// a character say nothing, and a name longer than an item name is cut to it.
TEST_F(TargetNotices, ItemGainIsToldWithTheItemsNameOnlyForNamedItems)
{
    std::string error;
    std::vector<uint8_t> names, master;
    tools::DataTableSpec spec;
    spec.rows = {tools::ItemTextRow(686, u"Herb", u"NULL", u"NULL"),
                 tools::ItemTextRow(687, u"An herb with a name far longer than any item name", u"NULL", u"NULL")};
    ASSERT_TRUE(tools::WriteDataTable(spec, names, error)) << error;
    ASSERT_TRUE(tools::WriteMasterTable({{0x8D04AE52u, names}}, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    // Size 158 makes 157, the sentence used for item gains, the last valid index.
    std::vector<std::u16string> texts(158);
    texts[157] = u"%s received %s x%d.";
    ASSERT_TRUE(LoadTextTableImage(3, tools::WriteTextTable(tools::MakeTextTableSpec(3, texts))));
    CSystemLines lines;
    // The recorder is a local object, so the previous services must be back in place before this
    // function ends.
    IUIServices* previous = SetUIServices(&lines);
    std::memcpy(AsCharacter(talker)->m_Name.text, L"Bo", sizeof(L"Bo"));

    // The id 0x01000777 belongs to no created actor, so that case has a named item but nobody to
    // name. Item 999 is the reverse: a known actor but no name row. The overlong name keeps its
    // first 33 characters.
    struct Case {
        uint32_t actor;
        int32_t item;
        int32_t count;
        const wchar_t* line;   // null: nothing shown
    } cases[] = {
        {kTalker, 686, -1, L"Bo received Herb x1."},
        {kTalker, 686, 3, L"Bo received Herb x3."},
        {kTalker, 999, 2, nullptr},
        {0x01000777, 686, 1, nullptr},
        {kTalker, 687, 1, L"Bo received An herb with a name far longer th x1."},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so a line from an earlier case cannot pass for a result of this
        // one.
        lines.shown.clear();
        lines.kinds.clear();
        EXPECT_EQ(1, Receive<S_NTF_143_32>(tools::WriteActorItemNotice(static_cast<int32_t>(c.actor), c.item, c.count)));
        if (c.line) {
            ASSERT_EQ(lines.shown.size(), 1u) << c.item;
            EXPECT_EQ(lines.shown[0], c.line);
            EXPECT_EQ(5, lines.kinds[0]);
        } else {
            EXPECT_TRUE(lines.shown.empty()) << c.item;
        }
    }
    SetUIServices(previous);
    UnloadTextTable3();
    g_DataTableRegistry.Unload();
}

// The installed services' party side: a party member's slot in the own party is where its target
// call is marked; outside a party, a stranger, or an empty id, nobody has a slot.
TEST(TargetCallParty, OnlyAFormedPartysMembersHaveASlot)
{
    constexpr uint32_t kOwn = 0x01000100;
    constexpr int32_t kFriend = 0x01000201;
    // The default implementation itself and not the fake, so its answers come from the party
    // manager of the global game state.
    ITargetNoticeServices services;
    CPartyManager& party = g_GameStateTask.GetPartyManager();
    // Installs the global game state as the actor world for this test; the previous one is put
    // back at the end.
    IActorWorld* previous = SetActorWorld(&g_GameStateTask);
    g_GameStateTask.SetOwnPlayerId(kOwn);
    g_GameStateTask.FindOrCreateActor(kOwn);
    int32_t slot = -1;
    EXPECT_FALSE(services.FindPartySlot(kFriend, slot)) << "no party";
    S_PARTY_MEMBER_INFO members[2] = {};
    const char* names[2] = {"Own", "Mira"};
    const int32_t ids[2] = {static_cast<int32_t>(kOwn), kFriend};
    for (int i = 0; i < 2; ++i) {
        members[i].nId = ids[i];
        members[i].nNumber = 5;
        // Both members are placed at the own player's current location.
        members[i].nLocation = static_cast<int32_t>(g_GameStateTask.m_nOwnLocation);
        members[i].nGauge1Max = members[i].nGauge2Max = 10;
        members[i].nClassCode = 1;
        members[i].pName = names[i];
        // The length does not count the terminating zero.
        members[i].nNameLength = static_cast<int32_t>(std::strlen(names[i]));
    }
    ASSERT_TRUE(party.ApplyPartyList(members, 2));
    EXPECT_TRUE(services.FindPartySlot(kFriend, slot));
    // Slots follow the order of the list: the own player came first and has slot 0, the friend has
    // slot 1.
    EXPECT_EQ(1, slot);
    EXPECT_TRUE(services.FindPartySlot(static_cast<int32_t>(kOwn), slot));
    EXPECT_EQ(0, slot);
    EXPECT_FALSE(services.FindPartySlot(0x01000999, slot)) << "a stranger";
    EXPECT_FALSE(services.FindPartySlot(0, slot));
    // The target call's own lookup must agree with the services.
    EXPECT_EQ(1, GetPartyTargetCall().GetMemberSlot(static_cast<uint32_t>(kFriend)));
    // The party is global state, so ending it serves as the last case and also keeps it from
    // reaching later tests.
    party.ResetParty();
    EXPECT_FALSE(services.FindPartySlot(kFriend, slot)) << "the party ended";
    // The own actor and its id are global as well and go before the previous world returns.
    g_GameStateTask.RemoveActor(kOwn);
    g_GameStateTask.SetOwnPlayerId(0);
    SetActorWorld(previous);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
