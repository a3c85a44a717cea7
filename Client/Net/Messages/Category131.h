#pragma once
// Category 131: the party notices: invitations to this player, answers to the invitations this
// player sent, and the party it belongs to (formed, joined, left, removed, new leader, a member's
// location and the members' gauges).
#include "Client/Net/Messages/RecordCodec.h"

constexpr int kPartyListCapacity = 5;

// One member of notice 131/5 (and the body of 131/7).
struct S_PARTY_MEMBER_ENTRY
{
    int32_t memberId;   // the member's player character
    int32_t value1;     // the level shown in the party panel
    int32_t value2;     // the member's location code
    int32_t value3;     // first gauge, current
    int32_t value4;     // second gauge, current
    int32_t value5;     // first gauge, maximum
    int32_t value6;     // second gauge, maximum
    int32_t value7;     // class code (0..6; a larger one is ignored by the character)
    S_UTF8<33> name;
    template <class V>
    void Fields(V& v)
    {
        v.I32(memberId); v.I32(value1); v.I32(value2); v.I32(value3);
        v.I32(value4); v.I32(value5); v.I32(value6); v.I32(value7);
        v.Text(name);
    }
};

// One member of notice 131/12: the values of S_PARTY_MEMBER_ENTRY without location and name.
struct S_PARTY_STATUS_ENTRY
{
    int32_t memberId;
    int32_t value1;
    int32_t value3;
    int32_t value4;
    int32_t value5;
    int32_t value6;
    int32_t value7;
    template <class V>
    void Fields(V& v)
    {
        v.I32(memberId); v.I32(value1); v.I32(value3); v.I32(value4);
        v.I32(value5); v.I32(value6); v.I32(value7);
    }
};

// Notices with one id: the inviter (1), or the member who left (8), leads (9) or was removed (10).
template <uint8_t I>
struct S_NTF_131_ID : S_NOTICE_BASE<131, I>
{
    int32_t actorId;
    template <class V> void Fields(V& v) { v.I32(actorId); }
};

struct S_NTF_131_1 : S_NTF_131_ID<1> {};
struct S_NTF_131_8 : S_NTF_131_ID<8> {};
struct S_NTF_131_9 : S_NTF_131_ID<9> {};
struct S_NTF_131_10 : S_NTF_131_ID<10> {};

// An inviter known by name.
struct S_NTF_131_2 : S_NOTICE_BASE<131, 2>
{
    int32_t actorId;
    S_UTF8<33> name;
    template <class V> void Fields(V& v) { v.I32(actorId); v.Text(name); }
};

// An id and a reason code: an invitation this player sent was refused (3), or one to this player
// was withdrawn (4).
template <uint8_t I>
struct S_NTF_131_ID_CODE : S_NOTICE_BASE<131, I>
{
    int32_t actorId;
    uint8_t code;
    template <class V> void Fields(V& v) { v.I32(actorId); v.U8(code); }
};

struct S_NTF_131_3 : S_NTF_131_ID_CODE<3> {};
struct S_NTF_131_4 : S_NTF_131_ID_CODE<4> {};

// The party was formed: its members in slot order.
struct S_NTF_131_5 : S_NOTICE_BASE<131, 5>
{
    int32_t count;
    S_PARTY_MEMBER_ENTRY entries[kPartyListCapacity];
    template <class V>
    void Fields(V& v)
    {
        v.Group(count, entries, [](auto& f, S_PARTY_MEMBER_ENTRY& e) { e.Fields(f); });
    }
};

// The party was dissolved.
struct S_NTF_131_6 : S_NOTICE_BASE<131, 6>
{
    template <class V> void Fields(V&) {}
};

// A member joined at a slot (0..4).
struct S_NTF_131_7 : S_NOTICE_BASE<131, 7>
{
    int32_t slot;
    S_PARTY_MEMBER_ENTRY member;
    template <class V> void Fields(V& v) { v.I32(slot); member.Fields(v); }
};

// A member's new location code.
struct S_NTF_131_11 : S_NOTICE_BASE<131, 11>
{
    int32_t actorId;
    int32_t location;
    template <class V> void Fields(V& v) { v.I32(actorId); v.I32(location); }
};

// The members' levels, gauges and classes.
struct S_NTF_131_12 : S_NOTICE_BASE<131, 12>
{
    int32_t count;
    S_PARTY_STATUS_ENTRY entries[kPartyListCapacity];
    template <class V>
    void Fields(V& v)
    {
        v.Group(count, entries, [](auto& f, S_PARTY_STATUS_ENTRY& e) { e.Fields(f); });
    }
};
