#pragma once
// The friend window's group renaming panel: one name field per friend group, and the renames the
// fields come to against the groups' current names.
#include "Client/UI/UIWindow.h"

#include <vector>

class CUIEditBox;

// A rename: the group, its current name and the new one (8 units and a terminator each); the
// record is 40 bytes with the new name from byte 22.
struct S_FRIEND_GROUP_RENAME_ENTRY {
    int32_t nGroup;
    wchar_t szOldName[9];
    wchar_t szNewName[9];
};
static_assert(sizeof(S_FRIEND_GROUP_RENAME_ENTRY) == 40, "a rename record is 40 bytes");

class CFriendGroupEditPanel : public CUIWindow {
public:
    static constexpr int kFieldCount = 5;

    CFriendGroupEditPanel(int32_t classCode, int32_t id);

    bool Build();
    // The renames of the fields whose text differs from their group's name; empty (after error
    // text 862) when two fields hold the same text.
    const std::vector<S_FRIEND_GROUP_RENAME_ENTRY>& CollectRenames();

    CUIEditBox* GetField(int i) const { return i >= 0 && i < kFieldCount ? m_apFields[i] : nullptr; }
    const std::vector<S_FRIEND_GROUP_RENAME_ENTRY>& GetRenames() const { return m_Renames; }

private:
    std::vector<S_FRIEND_GROUP_RENAME_ENTRY> m_Renames;
    CUIEditBox* m_apFields[kFieldCount] = {};
};
