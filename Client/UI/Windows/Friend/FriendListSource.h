#pragma once
// What the friend controller and the friend window read of the game: the own player's friend list
// (groups, entries, the entry the last notice concerned, the outgoing request's state), the own
// player's name and the selected target. The program installs its source at game set-up; the
// default knows no friend, no player and no target.
#include <cstdint>

// A friend as the window shows it: value A is the location code, value B the status value and
// value C the level byte.
struct S_FRIEND_VIEW {
    static constexpr int kNameUnits = 25;
    wchar_t szName[kNameUnits] = {};
    int32_t nId = 0;
    int32_t nLocation = 0;
    int32_t nStatus = 0;
    int32_t nOnline = 0;
    int32_t nLevel = 0;
    int32_t nGroup = 0;
};

// The first selected target as the controller checks it.
struct S_FRIEND_TARGET {
    static constexpr int kNameUnits = 25;
    wchar_t szName[kNameUnits] = {};
    int32_t nId = 0;
    int32_t bKind3 = 0;   // a non-player character of kind 3
};

class IFriendListSource {
public:
    static constexpr int kGroupCount = 5;
    static constexpr int kGroupNameUnits = 9;

    virtual ~IFriendListSource() = default;

    // An outgoing friend request is under way: no friend can be added meanwhile.
    virtual bool IsAddBlocked() { return false; }
    // The entry the last notice or reply concerned.
    virtual S_FRIEND_VIEW GetNoticeFriend() { return S_FRIEND_VIEW(); }
    // The name of the player last asked (at most 8 characters shown) and the answer byte of its
    // refusal, read as a signed byte (-2: refused by the other client itself).
    virtual void GetNoticeShortName(wchar_t* out, int capacity)
    {
        if (out && capacity > 0)
            out[0] = 0;
    }
    virtual int32_t GetNoticeValue() { return 0; }
    // False when no friend has this id.
    virtual bool FindFriend(int32_t /*id*/, S_FRIEND_VIEW& /*out*/) { return false; }
    virtual int GetTotal() { return 0; }
    // The group's name (terminated, at most 8 units) into out[kGroupNameUnits].
    virtual void GetGroupName(int /*group*/, wchar_t* out)
    {
        if (out)
            out[0] = 0;
    }
    virtual int GetGroupCount(int /*group*/) { return 0; }
    virtual bool GetGroupEntry(int /*group*/, int /*index*/, S_FRIEND_VIEW& /*out*/) { return false; }
    // The name of a map (text column 0 of its row in the map table, keyed by the map number);
    // false when the table has no row for it.
    virtual bool GetMapName(int32_t /*map*/, wchar_t* /*out*/, int /*capacity*/) { return false; }
    // False without an own player.
    virtual bool GetOwnName(wchar_t* /*out*/, int /*capacity*/) { return false; }
    // False without a selected target character.
    virtual bool GetSelectedTarget(S_FRIEND_TARGET& /*out*/) { return false; }
};

// The source in force; never null.
IFriendListSource& GetFriendListSource();
// Installs the source (null restores the default); returns the previous one.
IFriendListSource* SetFriendListSource(IFriendListSource* pSource);
