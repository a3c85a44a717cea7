/*
 * Checks how a player character other than the own one answers to the cursor, the class code,
 * leaving the view, the menu and the details reply. The tests set its fields directly, call a
 * method and compare the result, mostly over tables of cases with a fresh character for each.
 * Where the answer also depends on the own player, a second character with id 5 is added to the
 * fixture's world and found there through ownId.
 */
#include "Client/Actor/CharacterTestSupport.h"

#include <algorithm>

namespace CALYXO_TEST_FILE {

namespace {

class PlayerCharacterTest : public CActorTaskFixture {};

TEST_F(PlayerCharacterTest, HostileLivingPlayersShowTheAttackCursorOnlyWhileTheCategory30FlagIsSet)
{
    // Shape 10 needs everything at once: the flag, relation 2 or 3, a living target and the own
    // movement word 4 rather than 2. Each row with shape 1 breaks just one of these.
    struct S_CASE {
        const char* why;
        int32_t flag;
        int32_t relation;
        bool dead;
        int32_t ownMode;
        int32_t shape;
    } cases[] = {
        {"flag clear", 0, 2, false, 4, 1},
        {"hostile", 1, 2, false, 4, 10},
        {"relation 3", 1, 3, false, 4, 10},
        {"friendly", 1, 1, false, 4, 1},
        {"dead", 1, 2, true, 4, 1},
        {"own movement word 2", 1, 2, false, 2, 1},
    };
    CPlayerCharacter own(5);
    m_World.ownId = 5;
    // The world refers to this object and does not copy it, so the movement word set in the loop
    // is seen by the lookup.
    m_World.Add(own);
    for (const S_CASE& c : cases) {
        CPlayerCharacter player(7);
        player.m_nRelation = c.relation;
        player.m_nStateWord = c.dead ? 0x100u : 0x200u;
        own.m_nMovementMode = c.ownMode;
        m_World.category30Flag = c.flag;
        EXPECT_EQ(c.shape, player.GetCursorShape()) << c.why;
    }
}

TEST_F(PlayerCharacterTest, ClassCodesAboveSixAreIgnored)
{
    CPlayerCharacter player(7);
    player.SetClassCode(7);
    // A refused code leaves the change mark alone as well; 6 is the highest that is taken, and it
    // sets the mark.
    EXPECT_EQ(0, player.GetClassCode());
    EXPECT_EQ(0, player.m_nChanged);
    player.SetClassCode(6);
    EXPECT_EQ(6, player.GetClassCode());
    EXPECT_EQ(1, player.m_nChanged);
}

TEST_F(PlayerCharacterTest, APartyMemberLeavingTheViewIsKeptAndResetAndOthersAreDeleted)
{
    for (int32_t membership : {0, 2}) {
        CPlayerCharacter player(7);
        player.SetPartyMembership(membership);
        player.m_nLocationCode = 0x300000;
        player.m_nDetailByte = 4;
        player.m_nGauge1 = 50;
        player.m_nConditionsKnown = 1;
        int32_t done = 0;
        // For a character outside the party this reports 1 and forgets that the conditions are
        // known; for a member it does neither.
        player.RemoveFromView(done);
        EXPECT_EQ(membership == 0 ? 1 : 0, done) << membership;
        EXPECT_EQ(membership == 0 ? 0 : 1, player.m_nConditionsKnown) << membership;
        int32_t deleteIt = 0;
        player.Leave(deleteIt);
        EXPECT_EQ(membership == 0 ? 1 : 0, deleteIt) << membership;
        // Staying does not mean staying unchanged: the gauge goes to 0 and the state word to its
        // reset value, while the location and the detail byte set above survive.
        if (membership != 0) {
            EXPECT_EQ(0, player.m_nGauge1);
            EXPECT_EQ(0x300000u, player.m_nLocationCode);
            EXPECT_EQ(4u, player.m_nDetailByte);
            EXPECT_EQ(kCharacterResetWord, player.m_nStateWord);
        }
    }
}

TEST_F(PlayerCharacterTest, MenuCommandsFollowTheRelationTheCategory33WordAndTheCallersCapacity)
{
    struct Case {
        int32_t relation;
        int32_t category33;
        uint32_t titleFlags;
        int32_t capacity;
        std::vector<int32_t> codes;
    };
    // The codes are compared in order. The last row repeats the fourth with room for three, and
    // gets the first three of its eight codes.
    const std::vector<Case> cases = {
        {3, 0, 0, 9, {1, 3}},
        {3, 1, 0, 9, {}},
        {2, 0, 0, 9, {}},
        {1, 0, 0x10, 9, {4, 23, 3, 7, 5, 6, 9, 10}},
        {1, 1, 0, 9, {7, 5, 6, 9, 10}},
        {5, 0, 0, 9, {4, 3, 5, 6, 9}},
        {1, 0, 0x10, 3, {4, 23, 3}},   // never past the caller's array
    };
    for (const Case& c : cases) {
        CPlayerCharacter player(7);
        player.m_nRelation = c.relation;
        player.m_nTitleFlags = c.titleFlags;
        m_World.category33 = c.category33;
        int32_t codes[12];
        // -1 is no command code, so the check of codes[capacity] below notices a write past the
        // given capacity. The array has 12 entries and the largest capacity is 9, which keeps that
        // index inside it.
        std::fill(std::begin(codes), std::end(codes), -1);
        const int32_t n = player.GetMenuCommands(codes, c.capacity);
        EXPECT_EQ(std::vector<int32_t>(codes, codes + n), c.codes) << c.relation << " " << c.category33;
        EXPECT_EQ(-1, codes[c.capacity]);
    }
}

TEST_F(PlayerCharacterTest, TheClanInvitationIsOfferedToAClanlessCharacterOfTheOwnVariantWhileTheClanHasRoom)
{
    struct Case {
        const char* why;
        int32_t relation;
        bool ownExists;
        int32_t room;
        int32_t clanId;
        int32_t ownVariant;
        bool offered;
    };
    // The rows that are refused differ from an offered one in the relation, the own player, the
    // clan room, the clan id or the variant. 1019 and 1020 are answers in place of a room, for a
    // full clan and for none, so a test for nonzero would not do.
    const Case cases[] = {
        {"room, no clan, same variant", 1, true, 1, 0, 1, true},
        {"relation 4", 4, true, 1, 0, 1, true},
        {"relation 6", 6, true, 1, 0, 1, true},
        {"relation 3 never", 3, true, 1, 0, 1, false},
        {"relation 2 never", 2, true, 1, 0, 1, false},
        {"no own player", 1, false, 1, 0, 1, false},
        {"own clan full", 1, true, 1019, 0, 1, false},
        {"no own clan", 1, true, 1020, 0, 1, false},
        {"already in a clan", 1, true, 1, 44, 1, false},
        {"another variant", 5, true, 1, 0, 2, false},
    };
    for (const Case& c : cases) {
        CPlayerCharacter own(5);
        own.m_nVariant = c.ownVariant;
        // The own character of the previous row is gone by now and the world would still point to
        // it. The same clearing after the loop takes care of the last row.
        m_World.actors.clear();
        m_World.ownId = 5;
        if (c.ownExists)
            m_World.Add(own);
        m_World.clanRoom = c.room;
        m_World.category33 = 0;
        CPlayerCharacter player(7);
        player.m_nRelation = c.relation;
        player.m_nClanId = c.clanId;
        player.m_nVariant = 1;
        int32_t codes[12] = {};
        const int32_t n = player.GetMenuCommands(codes, 12);
        const std::vector<int32_t> got(codes, codes + n);
        // The invitation has to be the last code, and the count below makes sure it appears once
        // or not at all.
        const bool offered = n > 0 && got.back() == 8;
        EXPECT_EQ(c.offered, offered) << c.why;
        EXPECT_EQ(c.offered ? 1 : 0, std::count(got.begin(), got.end(), 8)) << c.why;
    }
    m_World.actors.clear();
}

TEST_F(PlayerCharacterTest, ATitleOfTwelveCharactersKeepsItsFirstTen)
{
    CPlayerCharacter player(7);
    // The argument marks which part of the details the reply carries: 0x8000 the title here, 0x800
    // the clan in the next test.
    S_RES_2_75 reply = Reply(0x8000);
    reply.flagsWord = 0x10;
    const char* title = "ABCDEFGHIJKL";
    reply.flagsText.length = 12;
    // 13 bytes are the twelve letters and the terminator. K and L are then dropped, as the title
    // keeps ten characters.
    std::memcpy(reply.flagsText.text, title, 13);
    int32_t changed = 0;
    player.ApplyCharacterDetails(reply, changed);
    EXPECT_EQ(std::wstring(L"ABCDEFGHIJ"), std::wstring(player.GetTitle()));
    EXPECT_EQ(0x10u, player.m_nTitleFlags);
}

TEST_F(PlayerCharacterTest, ClanDetailsTakeTheMarkOnlyForAClan)
{
    CPlayerCharacter player(7);
    S_RES_2_75 reply = Reply(0x800);
    reply.clanId = 12;
    reply.clanValue = 3;
    int32_t changed = 0;
    player.ApplyCharacterDetails(reply, changed);
    EXPECT_EQ(12, player.m_nClanId);
    EXPECT_EQ(3, player.m_nClanMark);
    // Only the clan id changes; the reply still carries the value 3, so the mark of 0 shows that
    // the value is ignored without a clan.
    reply.clanId = 0;
    player.ApplyCharacterDetails(reply, changed);
    EXPECT_EQ(0, player.m_nClanMark);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
