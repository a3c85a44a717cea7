#pragma once
// Category 132: the raid notices: invitations and offers to this player, answers to the ones it
// sent, and the raid it belongs to (its whole state, members joining, leaving and moving, group
// leaders, locations, gauges and the groups' formations). A position byte is group * 5 + slot.
#include "Client/Net/Messages/Category131.h"
#include "Client/Net/Messages/RecordCodec.h"

constexpr int kRaidListCapacity = 25;
constexpr int kRaidFormationCapacity = 5;

// One member of notice 132/24.
struct S_RAID_MEMBER_ENTRY
{
    uint8_t position;
    int32_t memberId;
    int32_t location;
    int32_t value1;     // the level shown in the grid
    S_UTF8<33> name;
    template <class V>
    void Fields(V& v)
    {
        v.U8(position); v.I32(memberId); v.I32(location); v.I32(value1); v.Text(name);
    }
};

// One member of notice 132/29: its position and the values of S_PARTY_STATUS_ENTRY.
struct S_RAID_STATUS_ENTRY
{
    uint8_t position;
    S_PARTY_STATUS_ENTRY status;
    template <class V>
    void Fields(V& v)
    {
        v.U8(position);
        status.Fields(v);
    }
};

template <uint8_t I>
struct S_NTF_132_HEAD : S_NOTICE_BASE<132, I>
{
    template <class V> void Fields(V&) {}
};

struct S_NTF_132_1 : S_NTF_132_HEAD<1> {};    // the own party became a raid
struct S_NTF_132_2 : S_NTF_132_HEAD<2> {};    // the own group left the raid
struct S_NTF_132_23 : S_NTF_132_HEAD<23> {};
struct S_NTF_132_25 : S_NTF_132_HEAD<25> {};  // the raid was dissolved
struct S_NTF_132_42 : S_NTF_132_HEAD<42> {};

// Notices with one id.
template <uint8_t I>
struct S_NTF_132_ID : S_NOTICE_BASE<132, I>
{
    int32_t actorId;
    template <class V> void Fields(V& v) { v.I32(actorId); }
};

struct S_NTF_132_3 : S_NTF_132_ID<3> {};    // an inviter in view
struct S_NTF_132_9 : S_NTF_132_ID<9> {};
struct S_NTF_132_10 : S_NTF_132_ID<10> {};
struct S_NTF_132_22 : S_NTF_132_ID<22> {};  // its word is a value, not an id

// An inviter known by name.
struct S_NTF_132_4 : S_NOTICE_BASE<132, 4>
{
    int32_t actorId;
    S_UTF8<33> name;
    template <class V> void Fields(V& v) { v.I32(actorId); v.Text(name); }
};

// An invitation this player sent ended: the member, a code and the reserved position.
struct S_NTF_132_5 : S_NOTICE_BASE<132, 5>
{
    int32_t memberId;
    uint8_t code;
    uint8_t position;
    template <class V> void Fields(V& v) { v.I32(memberId); v.U8(code); v.U8(position); }
};

// An id and a byte: a code (6, 12), a position (16 to 20) or a group (43, with a formation key).
template <uint8_t I>
struct S_NTF_132_ID_BYTE : S_NOTICE_BASE<132, I>
{
    int32_t actorId;
    uint8_t value;
    template <class V> void Fields(V& v) { v.I32(actorId); v.U8(value); }
};

struct S_NTF_132_6 : S_NTF_132_ID_BYTE<6> {};
struct S_NTF_132_12 : S_NTF_132_ID_BYTE<12> {};
struct S_NTF_132_16 : S_NTF_132_ID_BYTE<16> {};   // a member was removed
struct S_NTF_132_17 : S_NTF_132_ID_BYTE<17> {};   // a group left
struct S_NTF_132_18 : S_NTF_132_ID_BYTE<18> {};   // a new group leader
struct S_NTF_132_19 : S_NTF_132_ID_BYTE<19> {};   // a member left
struct S_NTF_132_20 : S_NTF_132_ID_BYTE<20> {};   // a group was removed
struct S_NTF_132_43 : S_NTF_132_ID_BYTE<43> {};   // a group's formation key and group

// An offer: its sender, name and two values.
struct S_NTF_132_7 : S_NOTICE_BASE<132, 7>
{
    int32_t actorId;
    S_UTF8<33> name;
    int32_t value1;
    int32_t value2;
    template <class V> void Fields(V& v) { v.I32(actorId); v.Text(name); v.I32(value1); v.I32(value2); }
};

// Two values and a name.
struct S_NTF_132_14 : S_NOTICE_BASE<132, 14>
{
    int32_t value1;
    int32_t value2;
    S_UTF8<33> name;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(value2); v.Text(name); }
};

// Members joined from a first position on.
struct S_NTF_132_15 : S_NOTICE_BASE<132, 15>
{
    uint8_t firstPosition;
    int32_t count;
    S_PARTY_MEMBER_ENTRY entries[kRaidListCapacity];
    template <class V>
    void Fields(V& v)
    {
        v.U8(firstPosition);
        v.Group(count, entries, [](auto& f, S_PARTY_MEMBER_ENTRY& e) { e.Fields(f); });
    }
};

// A member moved: its id, the target's occupant (0 when empty), the two positions.
struct S_NTF_132_21 : S_NOTICE_BASE<132, 21>
{
    int32_t memberId;
    int32_t otherId;
    uint8_t position;
    uint8_t targetPosition;
    template <class V> void Fields(V& v) { v.I32(memberId); v.I32(otherId); v.U8(position); v.U8(targetPosition); }
};

// The whole raid: the raid leader's position, the members and the five groups' formation keys.
struct S_NTF_132_24 : S_NOTICE_BASE<132, 24>
{
    uint8_t leaderPosition;
    int32_t count;
    S_RAID_MEMBER_ENTRY entries[kRaidListCapacity];
    S_I32_ARRAY<kRaidFormationCapacity> formations;
    template <class V>
    void Fields(V& v)
    {
        v.U8(leaderPosition);
        v.Group(count, entries, [](auto& f, S_RAID_MEMBER_ENTRY& e) { e.Fields(f); });
        v.Array32(formations);
    }
};

// A member's new location code.
struct S_NTF_132_26 : S_NOTICE_BASE<132, 26>
{
    int32_t actorId;
    int32_t location;
    template <class V> void Fields(V& v) { v.I32(actorId); v.I32(location); }
};

// The members' levels, gauges and classes by position.
struct S_NTF_132_29 : S_NOTICE_BASE<132, 29>
{
    int32_t count;
    S_RAID_STATUS_ENTRY entries[kRaidListCapacity];
    template <class V>
    void Fields(V& v)
    {
        v.Group(count, entries, [](auto& f, S_RAID_STATUS_ENTRY& e) { e.Fields(f); });
    }
};

struct S_NTF_132_41 : S_NOTICE_BASE<132, 41>
{
    int16_t value1;
    template <class V> void Fields(V& v) { v.I16(value1); }
};

// A group's formation was cleared.
struct S_NTF_132_44 : S_NOTICE_BASE<132, 44>
{
    uint8_t group;
    template <class V> void Fields(V& v) { v.U8(group); }
};
