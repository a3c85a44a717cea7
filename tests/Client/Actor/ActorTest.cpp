// The base actor: defaults, detail replies, leaving, names and distances.
#include "Client/Actor/ActorClasses.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Net/Messages/Category33.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"

#include "ActorTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

TEST(Actor, FreshActorHasTheDefaults)
{
    CScriptedActorWorld world;
    CPlayerCharacter a(5);
    EXPECT_EQ(a.m_vPosition.w, 1.0f);
    EXPECT_EQ(a.m_vPosition.x, 0.0f);
    EXPECT_EQ(a.m_nVariant, 1);
    EXPECT_EQ(a.m_nRelation, 0);
    EXPECT_EQ(a.m_nIndex, 0);
    EXPECT_EQ(a.m_Name.text[0], 0);
    EXPECT_NE(a.m_nFlags & ACTOR_FLAG_CHARACTER, 0u);
    const int32_t relations[] = {0, 1, 2, 3, 4};
    const bool hostile[] = {false, false, true, true, false};
    for (int i = 0; i < 5; ++i) {
        a.m_nRelation = relations[i];
        EXPECT_EQ(a.IsHostile(), hostile[i]);
    }
    CLocalPlayer own(world.ownId);
    own.m_nRelation = 2;
    EXPECT_FALSE(own.IsHostile());
    EXPECT_TRUE(own.AreDetailsLoaded());
}

// An object-detail reply as the server sends it, read back by the record codec: the record holds
// only what the wire carries for its status and flags.
S_RES_33_19 ReceivedObjectDetails(const tools::ObjectDetails& d)
{
    const std::vector<uint8_t> bytes = tools::WriteObjectDetailsReply(d);
    S_RES_33_19 reply;
    ConstructRecord(reply);
    EXPECT_EQ(MSG_OK, DecodeRecord(reply, bytes.data(), static_cast<int>(bytes.size())));
    return reply;
}

TEST(Actor, ObjectDetailsApplyOnlyOnSuccessButAlwaysTellTheTracker)
{
    CScriptedActorWorld world;
    // The base actor asks for no detail groups of its own.
    CActor a(4, static_cast<int32_t>(0xA5000001));
    tools::ObjectDetails d;
    d.status = 0;
    d.flags = 0x1;
    d.position[0] = 5000;
    d.q11 = 1;
    int32_t changed = 7;
    a.ApplyObjectDetails(ReceivedObjectDetails(d), changed);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(a.m_vPosition.x, 0.0f);
    EXPECT_EQ(a.m_nFlags & ACTOR_FLAG_MARKED, 0u);
    EXPECT_TRUE(a.AreDetailsLoaded());   // no groups: any reply loads

    d.status = 1;
    d.flags = 0;
    a.ApplyObjectDetails(ReceivedObjectDetails(d), changed);
    EXPECT_EQ(a.m_vPosition.x, 0.0f);
    EXPECT_NE(a.m_nFlags & ACTOR_FLAG_MARKED, 0u);

    // A failed reply carries no marker byte and leaves the bit as it was.
    d.status = 0;
    d.q11 = 0;
    a.ApplyObjectDetails(ReceivedObjectDetails(d), changed);
    EXPECT_NE(a.m_nFlags & ACTOR_FLAG_MARKED, 0u);

    d.status = 1;
    d.flags = 0x1 | 0x2 | 0x4 | 0x10 | 0x200 | 0x800 | 0x8000;
    d.position[1] = -2500;
    d.q1 = 0xD3;   // -45
    d.name = "Gate";
    d.sideValue = 3;
    d.objectId = 99;
    d.relation = 2;
    d.sideNumber = 1;
    a.ApplyObjectDetails(ReceivedObjectDetails(d), changed);
    EXPECT_EQ(a.m_vPosition.x, 5.0f);
    EXPECT_EQ(a.m_vPosition.y, -2.5f);
    EXPECT_EQ(a.m_nHeading, -45);
    EXPECT_TRUE(a.HasName(L"Gate"));
    EXPECT_EQ(a.m_nVariant, 3);
    EXPECT_EQ(a.m_nDetailValue, 99);
    EXPECT_TRUE(a.IsHostile());
    EXPECT_EQ(a.m_nSecondVariant, 1);
    EXPECT_EQ(a.m_nFlags & ACTOR_FLAG_MARKED, 0u);
}

// Bit 2 of the actor's flags is the marker byte that ends every successful reply; the bit-10
// byte (the object's own marked value) has no say in it, present or not.
TEST(Actor, TheMarkerBitFollowsTheMarkerByteWhateverTheFlags)
{
    CScriptedActorWorld world;
    const struct {
        const char* why;
        uint32_t flags;
        uint8_t marked;
        uint8_t marker;
        bool set;
    } cases[] = {
        {"no flags, marker byte set", 0, 0, 1, true},
        {"bit 10 clear, marker byte set", 0x400, 0, 1, true},
        {"bit 10 set, marker byte clear", 0x400, 5, 0, false},
        {"position and bit 10, both set", 0x1 | 0x400, 1, 7, true},
        {"no flags, marker byte clear", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        CActor a(4, static_cast<int32_t>(0xA5000001));
        a.m_nFlags = c.set ? 0u : ACTOR_FLAG_MARKED;
        tools::ObjectDetails d;
        d.flags = c.flags;
        d.marked = c.marked;
        d.q11 = c.marker;
        const S_RES_33_19 reply = ReceivedObjectDetails(d);
        ASSERT_EQ(c.marker, reply.q11);
        int32_t changed = 0;
        a.ApplyObjectDetails(reply, changed);
        EXPECT_EQ(c.set, (a.m_nFlags & ACTOR_FLAG_MARKED) != 0);
    }
}

TEST(Actor, CharacterDetailsApplyWhateverTheStatus)
{
    CScriptedActorWorld world;
    CPlayerCharacter a(5);
    S_RES_2_75 reply{};
    reply.status = 0;
    reply.mask = (1u << 2) | (1u << 12) | (1u << 13) | (1u << 14);
    std::strcpy(reply.nameFirst.text, "Ann");
    reply.nameFirst.length = 3;
    std::strcpy(reply.nameSecond.text, "Lee");
    reply.nameSecond.length = 3;
    reply.relation = 3;
    reply.value13 = 2;
    reply.value14 = 1;
    int32_t changed = 0;
    a.ApplyCharacterDetails(reply, changed);
    EXPECT_TRUE(a.HasName(L"AnnLee"));
    EXPECT_EQ(a.m_nRelation, 3);
    EXPECT_EQ(a.m_nVariant, 2);
    EXPECT_EQ(a.m_nSecondVariant, 1);
    EXPECT_FALSE(a.AreDetailsLoaded());
}

TEST(Actor, SetIndexLeaveAndRemoveFromView)
{
    CScriptedActorWorld world;
    CCharacterKind3 a(static_cast<int32_t>(0xC0000005));
    a.m_Tracker.SetMask(0, 4);
    a.SetIndex(17);
    EXPECT_EQ(a.m_nIndex, 17);
    EXPECT_EQ(world.sent.size(), 1u);   // both top bits: the first request goes at once

    int32_t done = 5;
    a.RemoveFromView(done);
    EXPECT_EQ(done, 1);   // a non-player character always leaves the lists

    int32_t del = 0;
    a.Leave(del);
    EXPECT_EQ(del, 1);
    EXPECT_EQ(a.m_nIndex, 0);
    EXPECT_EQ(a.m_Tracker.GetState(0), CActorDetailTracker::GROUP_WANTED);

    // A party member stays when it leaves.
    CPlayerCharacter member(9);
    member.SetPartyMembership(2);
    member.Leave(del);
    EXPECT_EQ(del, 0);
}

TEST(Actor, NamesAndDistances)
{
    EXPECT_FALSE(WideEquals(L"ab", L"abc"));
    EXPECT_TRUE(WideEquals(L"", L""));
    CScriptedActorWorld world;
    CPlayerCharacter a(1), b(2);
    b.m_vPosition = {3.0f, 12.0f, 4.0f, 1.0f};
    EXPECT_FLOAT_EQ(a.DistanceTo(b), 13.0f);
    EXPECT_FLOAT_EQ(a.HorizontalDistanceTo(b), 5.0f);
    a.Update(0.1f, b);
    EXPECT_FLOAT_EQ(a.m_fReferenceDistance, 13.0f);
    EXPECT_TRUE(CompareActorDistance(&b, &a));
    EXPECT_FALSE(CompareActorDistance(&a, &b));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
