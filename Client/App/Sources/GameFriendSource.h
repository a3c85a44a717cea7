#pragma once
// What the friend controller and the friend window read of the game state: the own player's
// friend list, the own name and the selected target.
#include "Client/UI/Windows/Friend/FriendListSource.h"

class CGameFriendSource : public IFriendListSource {
public:
    bool IsAddBlocked() override;
    S_FRIEND_VIEW GetNoticeFriend() override;
    void GetNoticeShortName(wchar_t* out, int capacity) override;
    int32_t GetNoticeValue() override;
    bool FindFriend(int32_t id, S_FRIEND_VIEW& out) override;
    int GetTotal() override;
    void GetGroupName(int group, wchar_t* out) override;
    int GetGroupCount(int group) override;
    bool GetGroupEntry(int group, int index, S_FRIEND_VIEW& out) override;
    bool GetMapName(int32_t map, wchar_t* out, int capacity) override;
    bool GetOwnName(wchar_t* out, int capacity) override;
    bool GetSelectedTarget(S_FRIEND_TARGET& out) override;
};

// Installs the source for the friend controller and windows (and removes it again).
void InstallGameFriendSource();
void RemoveGameFriendSource();
