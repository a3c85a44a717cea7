/*
 * Serves the clan windows from plain public fields, so a test changes what a window sees by
 * assigning to a field and refreshing the window. GetMember hands out entries by index, while the
 * four member checks all end in Check, which decides from inClan, rank and the id asked about. The
 * name pointers lead into strings held by this object and stay valid only while the name or the
 * member list is left alone. SampleMembers gives the tests their common starting list.
 */
#pragma once
// A clan the clan windows' tests fill by hand: name, mark, rank, members and the checks.
#include "Client/UI/Windows/Clan/ClanControllerSource.h"

#include <string>
#include <vector>

namespace clantest {

constexpr int32_t kOwnId = 0x01000100;

struct S_MEMBER
{
    int32_t id;
    std::wstring name;
    int32_t value;
    int32_t byteValue;
    int32_t rank;
    int32_t status;
};

class CFakeClanSource : public IClanControllerSource {
public:
    bool HasClan() const override { return inClan; }
    int32_t GetRank() const override { return rank; }
    const wchar_t* GetClanName() const override { return name.c_str(); }
    int32_t GetClanMark() const override { return mark; }
    int32_t GetMemberLimit() const override { return 50; }
    int32_t GetPageValueA() const override { return 120; }
    int32_t GetPageValueB() const override { return 7; }
    const wchar_t* GetInfoName() const override { return L"Welda"; }
    const wchar_t* GetNoticeText() const override { return L"Saltmarsh"; }
    int32_t GetCreationCost() const override { return cost; }
    // Rights 24 and 25 alone are granted, and only to rank 1 in a clan; rank 2 gets false for
    // both.
    bool HasRight(int32_t right) const override { return inClan && rank == 1 && (right == 24 || right == 25); }
    int GetMemberCount() const override { return static_cast<int>(members.size()); }
    bool GetMember(int index, S_CLAN_MEMBER_VIEW& view) const override
    {
        if (index < 0 || index >= GetMemberCount())
            return false;
        const S_MEMBER& m = members[static_cast<size_t>(index)];
        view.nId = m.id;
        view.pName = m.name.c_str();
        view.nValue = m.value;
        view.nByteValue = m.byteValue;
        view.nRank = m.rank;
        view.nStatus = m.status;
        return true;
    }
    int32_t CheckPromote(int32_t id) const override { return Check(id, 1041); }
    int32_t CheckDemote(int32_t id) const override { return Check(id, 1045); }
    int32_t CheckChangeLeader(int32_t id) const override { return Check(id, 1037); }
    int32_t CheckKick(int32_t id) const override { return Check(id, 1050); }
    int32_t CheckLeave() const override { return inClan ? 1 : kNoClan; }
    int32_t CheckListRoom() const override { return inClan ? 1 : kNoClan; }
    int32_t GetOwnPlayerId() const override { return kOwnId; }
    const wchar_t* GetOwnName() const override { return L"Runa"; }

    // The head may act on every member but itself.
    int32_t Check(int32_t id, int32_t refusal) const
    {
        if (!inClan)
            return kNoClan;
        // With rank 1, CheckKick for Corin (0x01000201) gives 1, for the own id 0x01000100 it
        // gives 1050.
        return rank == 1 && id != kOwnId ? 1 : refusal;
    }

    bool inClan = true;
    int32_t rank = 1;
    int32_t mark = 3;
    int32_t cost = 25000;
    std::wstring name = L"Harbourwatch";
    std::vector<S_MEMBER> members;
};

// Runa (own, head), two online members, one offline and one more online.
inline std::vector<S_MEMBER> SampleMembers()
{
    // Aldo and Mirren share byteValue 21 and three members share rank 3, so the sort tests have
    // ties to work with. Yara alone has status 1.
    return {{kOwnId, L"Runa", 40, 12, 1, 2},
            {0x01000201, L"Corin", 25, 30, 3, 2},
            {0x01000202, L"Yara", 33, 5, 2, 1},
            {0x01000203, L"Aldo", 18, 21, 3, 2},
            {0x01000204, L"Mirren", 52, 21, 3, 2}};
}

} // namespace clantest
