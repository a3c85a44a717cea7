// The request router's group 28: the checks of the own player's skill uses and slot set edits,
// what each request sends, the reply it files or answers at once, and the cast it starts.
#include "Client/Net/NetTestSupport.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Net/Handlers/HandlerTestSupport.h"

#include "Client/Actor/Characters/CharacterController.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/OfferInventory.h"
#include "Client/GameState/Items/Inventory.h"
#include "Client/Net/Handlers/Items/InventoryGroup.h"
#include "Client/Net/Handlers/RequestGroupHost.h"
#include "Client/Net/Handlers/TargetsSkills/SkillActionGroup.h"
#include "Client/Net/NetRequestTask.h"
#include "tools/DataWriters/Messages/SkillActionWriters.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <cstring>
#include <functional>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// SetUp creates one actor for each of these four ids and TearDown removes them again, so an id
// added here needs both.
constexpr uint32_t kOwnId = 0x01000001u;
constexpr uint32_t kOtherPlayer = 0x01000010u;   // a player character
constexpr uint32_t kCreature = 0x80000010u;      // a character of kind 3
constexpr uint32_t kObject = 0xA5000001u;        // an object actor of kind 4
// 28 * 1024: a request's value is this plus its sub-id, so sub-id 27 is sent as 28699. The item
// requests further down start at 14 * 1024 in the same way.
constexpr int32_t kGroupFirst = 28672;

// The test skills: main row columns 0 range-bonus flag, 1 range, 3 class, 6 target kind, 9
// objects may be targeted.
constexpr int32_t kSelfSkill = 501;
// LoadSkillTables gives this skill target kind 3, class 2 and no permission for objects, so it
// tests both the hostility rule and the refusal of objects.
constexpr int32_t kHostileSkill = 502;
// Target kind 2 with objects allowed; the own player, another player and an object are all tried
// with it.
constexpr int32_t kAnyActorSkill = 503;
// Target kind 4, the one skill here that the point rules accept and the target rules refuse.
constexpr int32_t kPointSkill = 504;
// Class 103 with target kind 1: a self skill that must also pass the restriction row named by the
// own player's m_nRestrictionKey.
constexpr int32_t kRestrictedSkill = 505;
// Distances in the tests are chosen around this value: 50 and 100 lie inside, 300.5 outside, and
// 180 by 240 is exactly 300.
constexpr int32_t kRange = 300;
constexpr int32_t kRestrictionOpen = 7;     // restriction row: column 0 the restricted skill, column 1 0
constexpr int32_t kRestrictionOther = 8;    // column 0 another skill, column 1 0
constexpr int32_t kRestrictionAny = 9;      // column 1 non-zero: every restricted skill

// A bag without a free slot.
class CFullBag : public IOfferInventory {
public:
    // Items are described as stackable, yet both merge methods return 0 and no slot is free, so
    // the bag offers no room in any way.
    bool DescribeItem(int32_t, bool& stacks) override
    {
        stacks = true;
        return true;
    }
    int32_t MergeIntoBagStacks(const S_OFFER_ENTRY&) override { return 0; }
    int32_t FindFreeBagSlot() override { return kNoFreeSlot; }
    int32_t GetSlotItemId(int32_t) override { return 0; }
    int32_t MergeIntoSlot(int32_t, const S_OFFER_ENTRY&) override { return 0; }
    void PutInto(int32_t, const S_OFFER_ENTRY&) override {}
};

// An action controller whose base motion is a move motion (id 8) while the test says so.
class CMovingController : public IActionController {
public:
    // Only query 4 gets the move motion; any other gets 0, so the controller looks idle in every
    // other respect.
    int32_t GetId(int32_t which) const override { return moving && which == 4 ? 8 : 0; }
    // Starts true, so a rule row only has to install the controller to make the own player count
    // as moving.
    bool moving = true;
};

// Public: the rule table's arrangements reach the fixture through a reference.
class SkillActionGroup : public CHandlerTest {
public:
    // The order matters: the tables are loaded before the skill book is built from them, and the
    // own player id is set before its actor is requested and taken as a CLocalPlayer.
    void SetUp() override
    {
        CHandlerTest::SetUp();
        // The world installed before is kept, so that TearDown can put it back.
        m_pWorld = SetActorWorld(&g_GameStateTask);
        router.SetSocket(&socket);
        router.SetPendingRequests(&pending);
        InstallRequestGroups(router);
        socket.Pretend(2, 1);
        LoadSkillTables();
        g_GameStateTask.GetSkillBook().Build();
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        own = AsLocalPlayer(g_GameStateTask.FindOrCreateActor(kOwnId));
        ASSERT_NE(nullptr, own);
        // Kept before a test can install its own controller; the rule loop and TearDown both go
        // back to this one.
        ownController = own->GetActionController();
        ResetOwn();
        creature = g_GameStateTask.FindOrCreateActor(kCreature);
        ASSERT_NE(nullptr, creature);
        creature->m_nRelation = 2;   // hostile
        // 100 from the own player at the origin, well inside kRange, so a range refusal needs a
        // test to move the creature or set the range flag.
        creature->m_vPosition = {100.0f, 0.0f, 0.0f, 1.0f};
        other = g_GameStateTask.FindOrCreateActor(kOtherPlayer);
        object = g_GameStateTask.FindOrCreateActor(kObject);
        ASSERT_NE(nullptr, other);
        ASSERT_NE(nullptr, object);
        other->m_vPosition = {50.0f, 0.0f, 0.0f, 1.0f};
        object->m_vPosition = {50.0f, 0.0f, 0.0f, 1.0f};
        Attach(g_RootTask, gameStateInbox);
    }
    // Undoes the changes to the global game state, registry and installed interfaces, which
    // outlive the fixture and would otherwise reach the next test.
    void TearDown() override
    {
        // Puts back the bag found at construction, so that a bag living on a test's stack does not
        // stay installed.
        InstallOfferInventory(m_pBag);
        // TearDown also runs after a failed assertion in SetUp, when own may still be null. The
        // controller has to go back because the game state keeps this actor, while the moving
        // controller dies with the fixture.
        if (own)
            own->SetActionController(ownController);
        g_GameStateTask.m_CurrentTarget.Clear();
        // The own player's actor leaves the map only once it is no longer the own one.
        g_GameStateTask.SetOwnPlayerId(0);
        for (uint32_t id : {kOwnId, kCreature, kOtherPlayer, kObject})
            g_GameStateTask.RemoveActor(id);
        // The records read their rows from the tables, so they are dropped before the registry
        // unloads those tables.
        g_GameStateTask.GetSkillBook().ClearRecords();
        g_DataTableRegistry.Unload();
        SetActorWorld(m_pWorld);
        pending.Clear();
        CHandlerTest::TearDown();
    }

    // The game state keeps the own player's actor when it is removed: each test starts it afresh.
    void ResetOwn()
    {
        // Every field a test or a started cast may change has to be reset here, or its value
        // carries over into the next test or item case.
        own->m_nStateWord = kCharacterResetWord;
        own->m_nLinkedActorId = 0;
        own->m_fCastTime = 0.0f;
        own->m_fCastCountdown = 0.0f;
        own->m_nRestrictionKey = 0;
        own->m_Conditions.Clear();
        // Page 0 is made current again, and then all pages are reset, not just that one, because
        // the actor outlives the test.
        own->m_nSlotPage = 0;
        for (int page = 0; page < CLocalPlayer::kSlotPages; ++page)
            own->SetSlotPage(page, nullptr, nullptr);
        for (int32_t& id : own->m_anGroupSkills)
            id = 0;
        // A class-2 cast on another actor writes its target into entry 0, so a leftover id could
        // make a later test pass wrongly.
        for (int32_t& id : own->m_anTargetIds)
            id = 0;
        own->m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
        // A default command has type 0, which the item test relies on to see that no cast was
        // started.
        own->SetCurrentAction(S_ACTION_COMMAND());
    }

    // With restrictions false the master table has no restriction table.
    static void LoadSkillTables(bool restrictions = true)
    {
        using tools::DataCell;
        // Builds a ten-column main row: the arguments fill columns 0, 1, 3, 6 and 9 and the rest
        // are 0. The class comes before the target kind in the argument list, and the kind is the
        // one byte cell.
        auto main = [](int32_t id, int32_t bonusFlag, int32_t range, int32_t cls, uint8_t kind, int32_t objects) {
            return tools::DataRow{{id},
                                  {DataCell::MakeInt(bonusFlag), DataCell::MakeInt(range), DataCell::MakeInt(0),
                                   DataCell::MakeInt(cls), DataCell::MakeInt(0), DataCell::MakeInt(0),
                                   DataCell::MakeByte(kind), DataCell::MakeInt(0), DataCell::MakeInt(0),
                                   DataCell::MakeInt(objects)}};
        };
        std::string error;
        std::vector<uint8_t> skills, levels, restrictionRows, master;
        tools::DataTableSpec skillSpec;
        // The arguments are id, range-bonus flag, range, class, target kind and objects flag.
        // kHostileSkill thus has range 300, class 2 and kind 3 and refuses objects.
        skillSpec.rows = {main(kSelfSkill, 0, 0, 2, 1, 0), main(kHostileSkill, 0, kRange, 2, 3, 0),
                          main(kAnyActorSkill, 0, kRange, 1, 2, 1), main(kPointSkill, 0, kRange, 1, 4, 0),
                          main(kRestrictedSkill, 0, 0, 103, 1, 0)};
        ASSERT_TRUE(tools::WriteDataTable(skillSpec, skills, error)) << error;
        // Levels: column 1 the cast time in tenths, column 3 the shared wait.
        tools::DataTableSpec levelSpec;
        // A level row is found by skill id and level together; five skills with levels 0 to 3 give
        // 20 rows, all with the same cast time and wait.
        levelSpec.keyColumns = 2;
        for (int32_t id : {kSelfSkill, kHostileSkill, kAnyActorSkill, kPointSkill, kRestrictedSkill})
            for (int32_t level = 0; level <= 3; ++level)
                levelSpec.rows.push_back({{id, level},
                                          {DataCell::MakeInt(0), DataCell::MakeInt(15), DataCell::MakeInt(0),
                                           DataCell::MakeInt(4)}});
        ASSERT_TRUE(tools::WriteDataTable(levelSpec, levels, error)) << error;
        tools::DataTableSpec restrictionSpec;
        // Keys 7, 8 and 9 cover the three row outcomes: the restricted skill itself, another
        // skill, and a non-zero column 1 that admits any restricted skill. Key 99 is left out on
        // purpose for the missing-row case.
        restrictionSpec.rows = {{{kRestrictionOpen}, {DataCell::MakeInt(kRestrictedSkill), DataCell::MakeInt(0)}},
                                {{kRestrictionOther}, {DataCell::MakeInt(kSelfSkill), DataCell::MakeInt(0)}},
                                {{kRestrictionAny}, {DataCell::MakeInt(0), DataCell::MakeInt(1)}}};
        ASSERT_TRUE(tools::WriteDataTable(restrictionSpec, restrictionRows, error)) << error;
        std::vector<uint8_t> empty;
        tools::DataTableSpec emptySpec;
        // The filler table is not quite empty: it has one row with key 0 and a single zero cell,
        // and it serves two of the table ids below.
        emptySpec.rows = {{{0}, {DataCell::MakeInt(0)}}};
        ASSERT_TRUE(tools::WriteDataTable(emptySpec, empty, error)) << error;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables = {
            {0xFD38E805u, skills}, {0x4CCE3371u, levels}, {0xE3347FA5u, empty}, {0x9E766DBEu, empty}};
        // The table's id is left out of the master altogether, which is a different case from a
        // table that lacks the wanted row.
        if (restrictions)
            tables.push_back({0xB8973A6Eu, restrictionRows});
        ASSERT_TRUE(tools::WriteMasterTable(tables, master, error)) << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    }

    // Returns the record inside the global book, not a copy, so a flag written through it is seen
    // by the checks and stays set until a test clears it or the book is rebuilt.
    static CSkillRecord& Skill(int32_t id)
    {
        CSkillRecord* skill = g_GameStateTask.GetSkillBook().FindSkill(static_cast<uint32_t>(id));
        EXPECT_NE(nullptr, skill) << id;
        return *skill;
    }
    // Marks just one level entry as used and leaves the others alone, so calling it with 1 and
    // then 3 gives a skill with top level 3 and a gap at 2.
    static void Learn(int32_t id, uint8_t level) { Skill(id).GetLevelEntry(level).nUsed = 1; }

    // A request message with a data block: reply to kAsker with the sub-id given (send at once).
    S_TASK_MESSAGE Request(int32_t subId, int32_t replySubId, const CRequestBlock* block)
    {
        // The block travels as a word that refers to it, so the caller has to keep the block alive
        // while the router handles the message. A null block stands for a request without data.
        return S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, kGroupFirst + subId, kAsker.nClassCode, kAsker.nId,
                              replySubId, 1, RequestBlockWord(block));
    }
    // Clears the captured writes and answers first, so that writes[0] and AnsweredAtOnce speak of
    // this request alone. Filed requests are kept, so a test looks its own up by serial. The
    // default reply sub-id 5 means a reply is awaited.
    void Send(int32_t subId, const CRequestBlock& block, int32_t replySubId = 5)
    {
        socket.writes.clear();
        asker.received.clear();
        router.HandleMessage(Request(subId, replySubId, &block));
    }
    // The result the asker got at once; -1 when nothing came.
    int32_t AnsweredAtOnce() const
    {
        // The result is parameter 6 of the last message received. As -1 is none of the result
        // codes expected here, it can stand for no answer.
        return asker.received.empty() ? -1 : static_cast<int32_t>(asker.received.back().anParam[6]);
    }
    uint16_t SentSerial() const
    {
        // The serial is in bytes 2 and 3 of the first write, high byte first: 0x01, 0x02 gives
        // 0x0102, or 258. With nothing written it is 0.
        return socket.writes.empty() ? 0 : static_cast<uint16_t>(socket.writes[0][2] << 8 | socket.writes[0][3]);
    }

    CNetRequestTask router;
    CCapturingClientSocket socket;
    CRecordingNode gameStateInbox{kTaskGameState, nullptr, "game-state"};
    CLocalPlayer* own = nullptr;
    CActor* creature = nullptr;
    CActor* other = nullptr;
    CActor* object = nullptr;
    // A fixture member rather than a local, so that it outlives the rule row that installs it, up
    // to the point where TearDown restores the real controller.
    CMovingController moving;
    IActionController* ownController = nullptr;

private:
    IActorWorld* m_pWorld = nullptr;
    // The initializer runs when the fixture is constructed: it takes out whatever bag was
    // installed, leaves none in place and remembers the old one for TearDown.
    IOfferInventory* m_pBag = InstallOfferInventory(nullptr);
};

// The three rule lists, one row per result: the first rule that applies decides.
TEST_F(SkillActionGroup, RuleListsGiveTheFirstRulesResult)
{
    // Picks which of the three static checks a row is run through.
    enum EList { LIST_SELF, LIST_TARGET, LIST_POINT };
    // A row changes the default state through arrange and names the result that the check must
    // then give.
    struct Row {
        const char* name;
        EList list;
        int32_t skill;
        std::function<void(SkillActionGroup&)> arrange;
        int expected;
    };
    // Writes the flag word of level 1, the same level the loop passes to each check; flags on
    // another level would go unnoticed.
    auto flags = [](int32_t skill, uint32_t f) {
        return [skill, f](SkillActionGroup&) { Skill(skill).GetLevelEntry(1).nWord5 = f; };
    };
    // Replaces the whole state word. Rows that want only one extra bit therefore repeat the base
    // 0x1A00, while 0x100 and 0x300 stand without it.
    auto state = [](uint32_t word) { return [word](SkillActionGroup& t) { t.own->m_nStateWord = word; }; };
    // Only the id matters to the expected result: the rows take ids from 25001 to 25999 for result
    // 434 and from 20001 to 20999 for 433.
    auto condition = [](int32_t id) {
        return [id](SkillActionGroup& t) { t.own->m_Conditions.Add(0, id, 1, 10); };
    };
    // Any non-zero link would do; 5 is not one of the fixture's actors.
    auto bound = [](SkillActionGroup& t) { t.own->m_nLinkedActorId = 5; };
    auto waiting = [](SkillActionGroup& t) { t.own->m_fCastCountdown = 0.5f; };
    auto mover = [](SkillActionGroup& t) { t.own->SetActionController(&t.moving); };
    auto key = [](int32_t k) { return [k](SkillActionGroup& t) { t.own->m_nRestrictionKey = k; }; };
    auto none = [](SkillActionGroup&) {};
    // Apart from the last two, each row breaks a single rule or none, so its result names that
    // rule; the last two break two rules at once to pin their order.
    const Row rows[] = {
        {"self: not a self skill", LIST_SELF, kHostileSkill, none, 2800},
        {"self: down", LIST_SELF, kSelfSkill, state(0x100), 2808},
        {"self: counting down", LIST_SELF, kSelfSkill, flags(kSelfSkill, 0x04), 2806},
        {"self: blocking state", LIST_SELF, kSelfSkill, state(0x1A00 | 0x10000), 2849},
        {"self: bound", LIST_SELF, kSelfSkill, bound, 2837},
        {"self: waiting", LIST_SELF, kSelfSkill, waiting, 2811},
        {"self: unusable", LIST_SELF, kSelfSkill, flags(kSelfSkill, 0x01), 2810},
        {"self: flag 8", LIST_SELF, kSelfSkill, flags(kSelfSkill, 0x08), 2800},
        {"self: gauge low", LIST_SELF, kSelfSkill, flags(kSelfSkill, 0x10), 2809},
        {"self: acting", LIST_SELF, kSelfSkill, state(0x1A00 | 0x8000), 2803},
        {"self: held", LIST_SELF, kSelfSkill, state(0x1A00 | 0x2000000), 3409},
        {"self: type disabled", LIST_SELF, kSelfSkill, flags(kSelfSkill, 0x40), 2825},
        {"self: condition 25000s", LIST_SELF, kSelfSkill, condition(25500), 434},
        {"self: condition 20000s", LIST_SELF, kSelfSkill, condition(20500), 433},
        {"self: unrestricted", LIST_SELF, kSelfSkill, none, 1},
        {"self: restricted while seated", LIST_SELF, kRestrictedSkill, state(0x300), 2828},
        {"self: restricted, no row", LIST_SELF, kRestrictedSkill, key(99), 2826},
        {"self: restricted, row of another skill", LIST_SELF, kRestrictedSkill, key(kRestrictionOther), 2827},
        {"self: restricted, its row", LIST_SELF, kRestrictedSkill, key(kRestrictionOpen), 1},
        {"self: restricted, open row", LIST_SELF, kRestrictedSkill, key(kRestrictionAny), 1},
        {"target: a point skill", LIST_TARGET, kPointSkill, none, 2800},
        {"target: down", LIST_TARGET, kHostileSkill, state(0x100), 2808},
        {"target: counting down", LIST_TARGET, kHostileSkill, flags(kHostileSkill, 0x04), 2806},
        {"target: blocking state", LIST_TARGET, kHostileSkill, state(0x1A00 | 0x800000), 2849},
        {"target: waiting", LIST_TARGET, kHostileSkill, waiting, 2811},
        {"target: unusable", LIST_TARGET, kHostileSkill, flags(kHostileSkill, 0x01), 2810},
        {"target: flag 8", LIST_TARGET, kHostileSkill, flags(kHostileSkill, 0x08), 2800},
        {"target: gauge low", LIST_TARGET, kHostileSkill, flags(kHostileSkill, 0x10), 2809},
        {"target: moving", LIST_TARGET, kHostileSkill, mover, 2802},
        {"target: acting", LIST_TARGET, kHostileSkill, state(0x1A00 | 0x8000), 2803},
        {"target: held", LIST_TARGET, kHostileSkill, state(0x1A00 | 0x2000000), 3409},
        {"target: type disabled", LIST_TARGET, kHostileSkill, flags(kHostileSkill, 0x40), 2825},
        {"target: bound", LIST_TARGET, kHostileSkill, bound, 2837},
        {"target: out of range", LIST_TARGET, kHostileSkill,
         [](SkillActionGroup& t) { t.creature->m_vPosition = {kRange + 0.5f, 0.0f, 0.0f, 1.0f}; }, 2813},
        {"target: not hostile", LIST_TARGET, kHostileSkill, [](SkillActionGroup& t) { t.creature->m_nRelation = 1; }, 2815},
        {"target: condition 25000s", LIST_TARGET, kHostileSkill, condition(25001), 434},
        {"target: condition 20000s", LIST_TARGET, kHostileSkill, condition(20999), 433},
        {"target: in range", LIST_TARGET, kHostileSkill, none, 1},
        {"point: a self skill", LIST_POINT, kSelfSkill, none, 2800},
        {"point: down", LIST_POINT, kPointSkill, state(0x100), 2808},
        {"point: blocking state", LIST_POINT, kPointSkill, state(0x1A00 | 0x400000), 2849},
        {"point: counting down", LIST_POINT, kPointSkill, flags(kPointSkill, 0x04), 2806},
        {"point: unusable", LIST_POINT, kPointSkill, flags(kPointSkill, 0x01), 2810},
        {"point: gauge low", LIST_POINT, kPointSkill, flags(kPointSkill, 0x10), 2809},
        {"point: moving", LIST_POINT, kPointSkill, mover, 2802},
        {"point: acting", LIST_POINT, kPointSkill, state(0x1A00 | 0x8000), 2803},
        {"point: held", LIST_POINT, kPointSkill, state(0x1A00 | 0x2000000), 3409},
        {"point: bound", LIST_POINT, kPointSkill, bound, 2837},
        {"point: condition 25000s", LIST_POINT, kPointSkill, condition(25999), 434},
        {"point: condition 20000s", LIST_POINT, kPointSkill, condition(20001), 433},
        {"point: free", LIST_POINT, kPointSkill, none, 1},
        // Earlier rules win over later ones.
        {"self: down before bound", LIST_SELF, kSelfSkill, [](SkillActionGroup& t) {
             // Both rules apply here: the state alone would give 2808 and the link alone 2837.
             // Getting 2808 shows that the state is tested first.
             t.own->m_nStateWord = 0x100;
             t.own->m_nLinkedActorId = 5;
         }, 2808},
        {"target: bound after the flags", LIST_TARGET, kHostileSkill, [](SkillActionGroup& t) {
             // The link alone would give 2837 and flag 0x10 alone 2809, so 2809 shows that the
             // target rules look at the slot flags before the link.
             t.own->m_nLinkedActorId = 5;
             Skill(kHostileSkill).GetLevelEntry(1).nWord5 = 0x10;
         }, 2809},
    };
    for (const Row& row : rows) {
        // Each row starts from the same passing state, so rows do not depend on their order.
        // Whatever a new arrangement changes has to be reset here as well.
        own->m_nStateWord = 0x1A00;
        own->m_nLinkedActorId = 0;
        own->m_fCastCountdown = 0.0f;
        // The row for kRestrictedSkill is the default, so that skill passes unless a row picks
        // another key or state.
        own->m_nRestrictionKey = kRestrictionOpen;
        own->m_Conditions.Clear();
        own->SetActionController(ownController);
        creature->m_nRelation = 2;
        creature->m_vPosition = {100.0f, 0.0f, 0.0f, 1.0f};
        // kAnyActorSkill is missing from the list because no row sets flags on it; a row that does
        // would have to add it.
        for (int32_t id : {kSelfSkill, kHostileSkill, kPointSkill, kRestrictedSkill})
            Skill(id).GetLevelEntry(1).nWord5 = 0;
        // Comes after all the resets, which would otherwise wipe out the row's own changes.
        row.arrange(*this);
        const CSkillRecord& skill = Skill(row.skill);
        int result = 0;
        if (row.list == LIST_SELF)
            result = CNetRequestTask::CheckSelfSkillRules(skill, 1, *own);
        else if (row.list == LIST_TARGET)
            result = CNetRequestTask::CheckTargetSkillRules(skill, 1, *own, *creature);
        else
            result = CNetRequestTask::CheckPositionSkillRules(skill, 1, *own);
        // All rows share this one check, so the row name is what tells a failure apart.
        EXPECT_EQ(row.expected, result) << row.name;
    }
}

TEST_F(SkillActionGroup, TargetRulesOfObjectsAndOtherPlayers)
{
    // An object needs a skill whose column 9 allows objects.
    EXPECT_EQ(2836, CNetRequestTask::CheckTargetSkillRules(Skill(kHostileSkill), 1, *own, *object));
    // The relation is set as for a hostile actor, and the object is 50 away, so the skill's
    // objects flag is what separates this pass from the refusal above.
    object->m_nRelation = 2;
    EXPECT_EQ(1, CNetRequestTask::CheckTargetSkillRules(Skill(kAnyActorSkill), 1, *own, *object));
    // Another player of another group is refused before the sight test.
    other->m_nVariant = own->m_nVariant + 1;
    // The other player stands 50 away, well inside the range, so distance cannot explain the
    // refusal.
    EXPECT_EQ(2800, CNetRequestTask::CheckTargetSkillRules(Skill(kAnyActorSkill), 1, *own, *other));
    // The own player is always in its own sight.
    EXPECT_EQ(1, CNetRequestTask::CheckTargetSkillRules(Skill(kAnyActorSkill), 1, *own, *own));
}

TEST_F(SkillActionGroup, RangeIsTestedUpToExactlyTheRangeExceptOnTheCurrentTarget)
{
    const uint8_t kLevel = 1;
    // Flag 0x20 is the slot's own out-of-range mark. It is set and cleared against the real
    // distance throughout, so each result shows which of the two was used.
    Skill(kHostileSkill).GetLevelEntry(kLevel).nWord5 = 0x20;
    g_GameStateTask.m_CurrentTarget.Set(static_cast<int32_t>(kCreature));
    // On the current target the slot state decides, at any distance.
    creature->m_vPosition = {10.0f, 0.0f, 0.0f, 1.0f};
    // Refused at a distance of 10 although the range is 300: for the current target the flag
    // counts, not the distance.
    EXPECT_EQ(2813, CNetRequestTask::CheckTargetSkillRules(Skill(kHostileSkill), kLevel, *own, *creature));
    Skill(kHostileSkill).GetLevelEntry(kLevel).nWord5 = 0;
    creature->m_vPosition = {5000.0f, 0.0f, 0.0f, 1.0f};
    // The reverse case: 5000 away, yet accepted because the flag is clear.
    EXPECT_EQ(1, CNetRequestTask::CheckTargetSkillRules(Skill(kHostileSkill), kLevel, *own, *creature));
    // Any other target by its horizontal distance: exactly the range passes, just above fails.
    g_GameStateTask.m_CurrentTarget.Clear();
    // The flag is set again, so the pass that follows also proves that it is ignored for a target
    // that is not the current one.
    Skill(kHostileSkill).GetLevelEntry(kLevel).nWord5 = 0x20;
    // 180² + 240² = 90000, whose root is 300. With the height of 55 counted in, the distance would
    // be 305 and the check would fail.
    creature->m_vPosition = {180.0f, 55.0f, 240.0f, 1.0f};   // 300 across, whatever the height
    EXPECT_EQ(1, CNetRequestTask::CheckTargetSkillRules(Skill(kHostileSkill), kLevel, *own, *creature));
    // 240.1 instead of 240 makes the distance about 300.08, just enough to be refused.
    creature->m_vPosition = {180.0f, 0.0f, 240.1f, 1.0f};
    EXPECT_EQ(2813, CNetRequestTask::CheckTargetSkillRules(Skill(kHostileSkill), kLevel, *own, *creature));
}

TEST_F(SkillActionGroup, RestrictedSkillWithoutTheRestrictionTablePasses)
{
    // The skill records read their rows from the tables: they are built again from tables loaded
    // without the restriction table, never kept over unloaded ones.
    g_DataTableRegistry.Unload();
    LoadSkillTables(false);
    g_GameStateTask.GetSkillBook().Build();
    // With the table loaded, key 99 has no row and gives 2826; without the table the same key
    // passes.
    own->m_nRestrictionKey = 99;
    EXPECT_EQ(1, CNetRequestTask::CheckSelfSkillRules(Skill(kRestrictedSkill), 1, *own));
}

TEST_F(SkillActionGroup, SlotSetAndUnlearnChecksFollowTheBlockCode)
{
    Learn(kSelfSkill, 1);
    own->SetSlotSkill(0, kSelfSkill, 1);
    // 14 is the highest slot index accepted; 15 and -1 bound the range from both sides, and 999 is
    // a skill id missing from the tables.
    EXPECT_EQ(1, CNetRequestTask::CheckSlotAssign(kSelfSkill, 14));
    EXPECT_EQ(2800, CNetRequestTask::CheckSlotAssign(kSelfSkill, 15));
    EXPECT_EQ(2800, CNetRequestTask::CheckSlotAssign(kSelfSkill, -1));
    EXPECT_EQ(2800, CNetRequestTask::CheckSlotAssign(999, 1));
    EXPECT_EQ(1, CNetRequestTask::CheckSlotClear(0));
    EXPECT_EQ(2800, CNetRequestTask::CheckSlotClear(1));   // an empty slot
    // Set indexes run from 0 to 7, so 8 and -1 are the first values outside.
    EXPECT_EQ(1, CNetRequestTask::CheckSetSwitch(7));
    EXPECT_EQ(2800, CNetRequestTask::CheckSetSwitch(8));
    EXPECT_EQ(2800, CNetRequestTask::CheckSetSwitch(-1));
    EXPECT_EQ(1, CNetRequestTask::CheckUnlearn(kSelfSkill));
    EXPECT_EQ(2800, CNetRequestTask::CheckUnlearn(0));
    // The assign result is expected from the set switch as well, since both give the same code for
    // the same state.
    struct Case {
        uint32_t state;
        uint32_t slotFlags;
        int assign;
        int unlearn;
    };
    // The first two cases share flag 0x04 and differ only in state, so 2801 against 2806 shows
    // that the state is tested before the slot. Unlearning gives 2840 for all three.
    const Case cases[] = {
        {0x300, 0x04, 2801, 2840},    // resting wins over a slot counting down
        {0x1A00, 0x04, 2806, 2840},
        {0x1A00 | 0x8000, 0, 2803, 2840},
    };
    for (const Case& c : cases) {
        own->m_nStateWord = c.state;
        Skill(kSelfSkill).GetLevelEntry(1).nWord5 = c.slotFlags;
        EXPECT_EQ(c.assign, CNetRequestTask::CheckSlotAssign(kSelfSkill, 3)) << c.state;
        EXPECT_EQ(c.assign, CNetRequestTask::CheckSetSwitch(2)) << c.state;
        EXPECT_EQ(c.unlearn, CNetRequestTask::CheckUnlearn(kSelfSkill)) << c.state;
    }
}

TEST_F(SkillActionGroup, UnlearnWithAFullBagIsRefusedEvenForALearnedSkill)
{
    // The skill is learned at the very level the request names, so the bag is the only thing left
    // to refuse it.
    Learn(kSelfSkill, 2);
    CFullBag full;
    InstallOfferInventory(&full);
    const CRequestBlock block = CRequestBlock().AddWords({kSelfSkill, 2});
    Send(12, block);
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(2841, AnsweredAtOnce());
    // With no bag installed the same block goes through, which ties the refusal to the bag alone.
    InstallOfferInventory(nullptr);
    Send(12, block);
    EXPECT_EQ(tools::WriteSkillUnlearnRequest(SentSerial(), kSelfSkill, 2), socket.writes.at(0));
    // A filed request is not answered yet: the asker hears nothing at once, and the pending entry
    // keeps the skill id and level.
    EXPECT_EQ(-1, AnsweredAtOnce());
    ASSERT_NE(nullptr, pending.Find(SentSerial()));
    EXPECT_EQ(kSelfSkill, pending.Find(SentSerial())->msg.anParam[0]);
    EXPECT_EQ(2, pending.Find(SentSerial())->msg.anParam[1]);
}

TEST_F(SkillActionGroup, SubIdsTwentyNineAndThirtySendTheSameRequest)
{
    // The words are the skill, the target and the self flag; with the flag 0 the target rules
    // apply.
    const CRequestBlock block = CRequestBlock().AddWords({kHostileSkill, static_cast<int32_t>(kCreature), 0});
    for (int32_t subId : {29, 30}) {
        Send(subId, block);
        ASSERT_EQ(1u, socket.writes.size()) << subId;
        // Both sub-ids go out as request 30, and the target is written before the skill, the
        // reverse of the block's order.
        EXPECT_EQ(tools::WriteSkillTwoWordRequest(30, SentSerial(), static_cast<int32_t>(kCreature), kHostileSkill),
                  socket.writes[0])
            << subId;
        const S_PENDING_REQUEST* filed = pending.Find(SentSerial());
        ASSERT_NE(nullptr, filed) << subId;
        // Although the bytes sent are alike, the filed entry keeps the sub-id that was asked for:
        // 28701 for 29 and 28702 for 30.
        EXPECT_EQ(kGroupFirst + subId, static_cast<int32_t>(filed->nValue));
        // The filed parameters follow the block's order, skill first, not the order on the wire.
        EXPECT_EQ(kHostileSkill, filed->msg.anParam[0]);
        EXPECT_EQ(static_cast<int32_t>(kCreature), filed->msg.anParam[1]);
    }
    // With the self flag the reply keeps the own id.
    Send(30, CRequestBlock().AddWords({kHostileSkill, static_cast<int32_t>(kCreature), 1}));
    EXPECT_TRUE(socket.writes.empty()) << "a hostile skill is no self skill";
    EXPECT_EQ(2800, AnsweredAtOnce());
}

TEST_F(SkillActionGroup, SetSwitchAboveSevenIsRefusedAndSevenGoesOut)
{
    Send(8, CRequestBlock().AddWord(8));
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(2800, AnsweredAtOnce());
    // A refused request leaves no pending entry, so no later reply can be matched to it.
    EXPECT_EQ(0u, pending.GetCount());
    Send(8, CRequestBlock().AddWord(7));
    ASSERT_EQ(1u, socket.writes.size());
    // The two sevens differ: the first is the request number that sub-id 8 goes out as, the second
    // the set index from the block.
    EXPECT_EQ(tools::WriteSkillWordRequest(7, SentSerial(), 7), socket.writes[0]);
    ASSERT_NE(nullptr, pending.Find(SentSerial()));
    EXPECT_EQ(7, pending.Find(SentSerial())->msg.anParam[0]);
}

TEST_F(SkillActionGroup, ReplySubIdZeroSendsAndAnswersAtOnceWithoutACast)
{
    Learn(kSelfSkill, 1);
    own->SetSlotSkill(2, kSelfSkill, 1);
    const CRequestBlock block = CRequestBlock().AddWord(2);
    // Reply sub-id 0 means that no reply is awaited: the request is sent but not filed, and the
    // asker gets the check's result 1 at once.
    Send(2, block, 0);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(tools::WriteSkillOneValueRequest(1, SentSerial(), 2), socket.writes[0]);
    EXPECT_EQ(0u, pending.GetCount());
    EXPECT_EQ(1, AnsweredAtOnce());
    EXPECT_EQ(0.0f, own->m_fCastTime);
    // The checks still left their command.
    EXPECT_EQ(kSelfSkill, own->GetCurrentAction().nActionId);
    // A self skill is aimed at the own player, so the command's value is the own id.
    EXPECT_EQ(static_cast<int32_t>(kOwnId), own->GetCurrentAction().nValue);
    // With a reply awaited the cast starts (the level's cast time is 15 tenths) and the reply is filed.
    Send(2, block, 5);
    // Level 1 has 15 in its cast time column, and 15 tenths are 1.5. The same block left the cast
    // time at 0 above, so the awaited reply is what lets the cast start.
    EXPECT_FLOAT_EQ(1.5f, own->m_fCastTime);
    ASSERT_NE(nullptr, pending.Find(SentSerial()));
    EXPECT_EQ(2, pending.Find(SentSerial())->msg.anParam[0]);
    EXPECT_EQ(-1, AnsweredAtOnce());
}

TEST_F(SkillActionGroup, CurrentTargetWithOutOfRangeFlagIsRefusedWithoutARangeTest)
{
    Learn(kHostileSkill, 1);
    own->SetSlotSkill(0, kHostileSkill, 1);
    // The creature is only 100 away, so a distance test would let the request through; just the
    // flag on the current target can refuse it.
    Skill(kHostileSkill).GetLevelEntry(1).nWord5 = 0x20;
    g_GameStateTask.m_CurrentTarget.Set(static_cast<int32_t>(kCreature));
    const CRequestBlock block = CRequestBlock().AddWords({0, static_cast<int32_t>(kCreature)});
    Send(3, block);
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(2813, AnsweredAtOnce());
    // Not the current target: within range it goes out, with the target in the kept context.
    g_GameStateTask.m_CurrentTarget.Clear();
    // Same block, with the flag still set. Since the creature is no longer the current target, its
    // distance of 100 against the range of 300 decides.
    Send(3, block);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(tools::WriteSkillSlotTargetRequest(SentSerial(), 0, static_cast<int32_t>(kCreature)), socket.writes[0]);
    EXPECT_EQ(static_cast<int32_t>(kCreature), pending.Find(SentSerial())->msg.anParam[1]);
    // The cast of a class-2 skill aimed at another actor engages it.
    EXPECT_EQ(static_cast<int32_t>(kCreature), own->m_anTargetIds[0]);
}

TEST_F(SkillActionGroup, SkillByIdOnATargetIsCheckedWithItsTopLevel)
{
    // Both level 1 and level 3 are learned, so the handler has a lower level it could wrongly
    // pick.
    Learn(kHostileSkill, 1);
    Learn(kHostileSkill, 3);
    // Only the top level's entry is out of range; a check with level 1 would pass.
    Skill(kHostileSkill).GetLevelEntry(3).nWord5 = 0x10;
    const CRequestBlock block = CRequestBlock().AddWords({kHostileSkill, static_cast<int32_t>(kCreature)});
    Send(27, block);
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(2809, AnsweredAtOnce());
    Skill(kHostileSkill).GetLevelEntry(3).nWord5 = 0;
    Send(27, block);
    ASSERT_EQ(1u, socket.writes.size());
    // Here the skill goes out before the target, while sub-ids 29 and 30 write the target first.
    EXPECT_EQ(tools::WriteSkillTwoWordRequest(27, SentSerial(), kHostileSkill, static_cast<int32_t>(kCreature)),
              socket.writes[0]);
    // The command's nSubId holds the skill level, so 3 confirms that the top level was also used
    // for the command.
    EXPECT_EQ(3, own->GetCurrentAction().nSubId);
}

TEST_F(SkillActionGroup, IndexBeyondTheSkillTableIsRefusedBeforeAnyRead)
{
    // Entries 0 and 2 are filled and entry 1 stays 0 from ResetOwn; 2 is the last valid index of
    // the three.
    own->m_anGroupSkills[0] = kHostileSkill;
    own->m_anGroupSkills[2] = kPointSkill;
    // A target request and a point request (three floats) at index 3 of the three-entry table.
    const auto target = [](int32_t index) {
        return CRequestBlock().AddWords({index, static_cast<int32_t>(kCreature), 0});
    };
    const auto point = [](int32_t index) {
        // The index shares its word with a higher part: 0x10000 + 2 must be read as index 2, as
        // the bytes sent and the filed reply show below. Reading the whole word would give 65538
        // and a refusal.
        return CRequestBlock().AddWord(0x10000 + index).AddFloat(1.5f).AddFloat(-2.0f).AddFloat(0.0004f);
    };
    // 3 is the first index past the end, so a bound check that is off by one would show up here.
    Send(24, target(3));
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(2800, AnsweredAtOnce());
    Send(25, point(3));
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(2800, AnsweredAtOnce());
    // Index 0 and 2 are read: the point goes out in thousandths, truncated toward zero.
    Send(24, target(0));
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(tools::WriteSkillIndexTargetRequest(SentSerial(), static_cast<int32_t>(kCreature), 0), socket.writes[0]);
    Send(25, point(2));
    ASSERT_EQ(1u, socket.writes.size());
    // 1.5 becomes 1500 and -2.0 becomes -2000, while 0.0004 gives 0.4 thousandths and is cut to 0.
    EXPECT_EQ(tools::WriteSkillIndexPointRequest(SentSerial(), 1500, -2000, 0, 2), socket.writes[0]);
    // The reply keeps the index and the three floats' 32-bit patterns as the block held them.
    const S_PENDING_REQUEST* filed = pending.Find(SentSerial());
    ASSERT_NE(nullptr, filed);
    const float kept[3] = {1.5f, -2.0f, 0.0004f};
    EXPECT_EQ(2, filed->msg.anParam[0]);
    for (int k = 0; k < 3; ++k) {
        int32_t bits = 0;
        // The parameters are compared as bit patterns, because converting the floats to integers
        // would give 1, -2 and 0 and hide the loss of the fractions.
        std::memcpy(&bits, &kept[k], sizeof bits);
        EXPECT_EQ(bits, filed->msg.anParam[1 + k]) << "word " << 1 + k;
    }
}

TEST_F(SkillActionGroup, RequestsWithoutACheckAnswerRefusedWhenNotFiled)
{
    const CRequestBlock swap = CRequestBlock().AddWords({1, 4});
    // With no check there is no passing result to report: the swap is sent, yet the asker gets
    // 2800 because no reply is filed for it.
    Send(11, swap, 0);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(tools::WriteSkillSwapRequest(SentSerial(), 1, 4), socket.writes[0]);
    EXPECT_EQ(2800, AnsweredAtOnce());
    Send(11, swap, 5);
    EXPECT_EQ(-1, AnsweredAtOnce());
    ASSERT_NE(nullptr, pending.Find(SentSerial()));
    // No data block at all.
    socket.writes.clear();
    asker.received.clear();
    // Send takes its block by reference and cannot pass none, so the message is handed over
    // directly, after the captures are cleared by hand.
    router.HandleMessage(Request(5, 5, nullptr));
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(2800, AnsweredAtOnce());
    // Sub-ids the group does not handle do nothing.
    const CRequestBlock any = CRequestBlock().AddWord(1);
    // The list takes in both ends of the group: 1023 is the last sub-id before group 29 would
    // begin.
    for (int32_t subId : {0, 1, 9, 10, 13, 23, 32, 1023}) {
        Send(subId, any);
        EXPECT_TRUE(socket.writes.empty()) << subId;
        // No answer at all, unlike a refused request, which answers 2800.
        EXPECT_EQ(-1, AnsweredAtOnce()) << subId;
    }
}

} // namespace

namespace {

// Uses a fresh router without the fixture, so the handler is seen to be absent first and can only
// come from InstallRequestGroups.
TEST(SkillActionGroupInstall, TheRequestGroupsGiveGroup28ItsHandler)
{
    CNetRequestTask router;
    EXPECT_EQ(nullptr, router.GetGroupHandler(28));
    InstallRequestGroups(router);
    EXPECT_TRUE(router.GetGroupHandler(28) == &CNetRequestTask::HandleGroup28);
}

} // namespace

namespace {

// A router whose socket counts as connected, for the item requests of group 14.
class CConnectedItemRouter : public CNetRequestTask {
public:
    bool RequireConnection() override { return true; }
};

} // namespace

// The item's own kind word (value 2) decides; the kind table's code column does not.
TEST_F(SkillActionGroup, AnItemUsedOnATargetCastsItsSkillUnlessItsKindCarriesNone)
{
    // Group 14's first request value, 14336.
    constexpr int32_t kItemRequests = 14 * 1024;
    constexpr int32_t kSlot = 11;
    // kindId goes into the item's own value 2 and kindCode into value 2 of its kind, so the cases
    // can tell which of the two is read.
    struct S_CASE {
        int32_t kindId;
        int32_t kindCode;
        int32_t skillId;
        int32_t expectedSkill;
    };
    // The 57 stands once in the item and once in its kind: only the first suppresses the skill.
    // The last case has no skill to cast in the first place.
    const S_CASE cases[] = {{0, 0, kHostileSkill, kHostileSkill},
                            {57, 0, kHostileSkill, 0},
                            {0, 57, kHostileSkill, kHostileSkill},
                            {0, 0, 0, 0}};
    // Shares the fixture's socket and pending list, so SentSerial and pending.Find also work for
    // this router's requests.
    CConnectedItemRouter items;
    items.SetSocket(&socket);
    items.SetPendingRequests(&pending);
    InstallRequestGroups(items);
    CInventory& inventory = g_GameStateTask.GetInventory();
    for (const S_CASE& c : cases) {
        // The sum differs for each case: 502, 5700502, 57502 and 0, in order.
        SCOPED_TRACE(c.kindId * 100000 + c.kindCode * 1000 + c.skillId);
        // The first case starts a cast; without this reset its command and cast time would still
        // be there when the next case expects none.
        ResetOwn();
        socket.writes.clear();
        S_ITEM_SLOT* slot = inventory.EditSlot(kSlot);
        ASSERT_NE(nullptr, slot);
        slot->pItem = MakeItem(9001);
        slot->nCount = 1;
        slot->pItem->anValues[2] = c.kindId;
        slot->pItem->anKindValues[2] = c.kindCode;
        slot->pItem->anValues[9] = c.skillId;
        // Value 10 is the level of the skill in value 9; it returns as parameter 3 of the filed
        // request and as the command's nSubId.
        slot->pItem->anValues[10] = 2;
        const CRequestBlock block = CRequestBlock().AddWords({kSlot, static_cast<int32_t>(kCreature)});
        items.HandleMessage(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, kItemRequests + INVENTORY_REQ_USE_ON,
                                           kAsker.nClassCode, kAsker.nId, 7, 1, RequestBlockWord(&block)));
        ASSERT_EQ(1u, socket.writes.size());
        const S_PENDING_REQUEST* kept = pending.Find(SentSerial());
        ASSERT_NE(nullptr, kept);
        EXPECT_EQ(c.expectedSkill, static_cast<int32_t>(kept->msg.anParam[2]));
        // The level is dropped only for kind 57. The last case has no skill but still files level
        // 2.
        EXPECT_EQ(c.kindId != 57 ? 2 : 0, static_cast<int32_t>(kept->msg.anParam[3]));
        // Checked in the cases without a skill too: the 0 there shows that an earlier use does not
        // linger.
        EXPECT_EQ(c.expectedSkill, inventory.GetPendingUse());
        const S_ACTION_COMMAND& action = own->GetCurrentAction();
        if (c.expectedSkill != 0) {
            EXPECT_EQ(2, action.nType);
            EXPECT_EQ(kHostileSkill, action.nActionId);
            EXPECT_EQ(2, action.nSubId);
            EXPECT_EQ(static_cast<int32_t>(kCreature), action.nValue);
            EXPECT_FLOAT_EQ(1.5f, own->m_fCastTime);
        } else {
            // The default command left by ResetOwn is untouched, so no cast was started.
            EXPECT_EQ(0, action.nType);
        }
        pending.Clear();
    }
    // The inventory belongs to the global game state, and the fixture's TearDown does not clear
    // it.
    inventory.Clear();
}

}  // namespace CALYXO_TEST_FILE
