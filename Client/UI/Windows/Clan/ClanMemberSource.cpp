/*
 * Turns the clan's member entries into sorted list rows and ready-made cell texts. Refresh
 * collects the entry indexes to show, SortIn orders them, and MakeCells then writes the texts that
 * GetCell hands out. The rows hold indexes rather than copies, so sorting and text building read
 * the members again through Member, and changed member data appears after the next Refresh or
 * Sort.
 */
#include "Client/UI/Windows/Clan/ClanMemberSource.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Windows/Clan/ClanControllerSource.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kOnline = 2;
constexpr int32_t kRankText1 = 635;

// Every clan window sorts with the same direction bits.
uint8_t s_nDirectionBits = 0;

// Tests for a negative index before asking the source; the view may be used only when this returns
// true.
bool Member(int32_t index, S_CLAN_MEMBER_VIEW& view)
{
    return index >= 0 && GetClanControllerSource().GetMember(index, view);
}

// Names compare unit by unit as unsigned 16-bit values; -1, 0 or 1.
int CompareNames(const wchar_t* a, const wchar_t* b)
{
    a = a ? a : L"";
    b = b ? b : L"";
    // A name that is the start of another sorts first: "Ab" against "Abc" meets 0 against 'c' and
    // gives -1.
    for (;; ++a, ++b) {
        const uint16_t ua = static_cast<uint16_t>(*a);
        const uint16_t ub = static_cast<uint16_t>(*b);
        if (ua != ub)
            return ua < ub ? -1 : 1;
        if (ua == 0)
            return 0;
    }
}

int Compare(int32_t key, const S_CLAN_MEMBER_VIEW& a, const S_CLAN_MEMBER_VIEW& b)
{
    // Comparing instead of subtracting avoids overflow when the two values are far apart.
    auto order = [](int32_t x, int32_t y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (key) {
    case CClanMemberSource::KEY_NAME: return CompareNames(a.pName, b.pName);
    case CClanMemberSource::KEY_VALUE_B: return order(a.nByteValue, b.nByteValue);
    case CClanMemberSource::KEY_RANK: return order(a.nRank & 0xFF, b.nRank & 0xFF);
    case CClanMemberSource::KEY_VALUE_A: return order(a.nValue, b.nValue);
    default: return 0;
    }
}

} // namespace

uint8_t CClanMemberSource::GetDirectionBits()
{
    return s_nDirectionBits;
}

void CClanMemberSource::SetDirectionBits(uint8_t bits)
{
    s_nDirectionBits = bits;
}

int32_t CClanMemberSource::GetMemberIndex(int32_t row) const
{
    return row >= 0 && row < static_cast<int32_t>(m_Shown.size()) ? m_Shown[static_cast<size_t>(row)] : -1;
}

void CClanMemberSource::Clear()
{
    m_Shown.clear();
    m_Cells.clear();
}

// Row numbers from before this call no longer name the same members, so users of a selected row
// must look it up again.
void CClanMemberSource::Refresh()
{
    Clear();
    const IClanControllerSource& source = GetClanControllerSource();
    if (source.HasClan()) {
        for (int i = 0; i < source.GetMemberCount(); ++i) {
            S_CLAN_MEMBER_VIEW view;
            if (Member(i, view) && (m_nShowAll != 0 || view.nStatus == kOnline))
                m_Shown.push_back(i);
        }
    }
    // The list keeps the order it shows: the direction last used for the key is the opposite of
    // its bit, which every sort reverses. Only a header click reverses the order.
    const int32_t key = std::clamp<int32_t>(m_nSortKey, 0, KEY_COUNT - 1);
    // Example for key 0: a click with bit 0 clear sorts descending and sets the bit; a refresh
    // then sees it set and sorts descending again.
    SortIn(key, ((s_nDirectionBits >> key) & 1) == 0);
}

void CClanMemberSource::Sort(int32_t key)
{
    if (key < 0 || key >= KEY_COUNT)
        return;
    // The bit is read before it is flipped, since Refresh derives the displayed direction from the
    // flipped value.
    SortIn(key, ((s_nDirectionBits >> key) & 1) != 0);
    s_nDirectionBits = static_cast<uint8_t>(s_nDirectionBits ^ (1u << key));
    m_nSortKey = key;
}

void CClanMemberSource::SortIn(int32_t key, bool ascending)
{
    // A stable sort keeps members with equal keys in their previous order, so sorting by name and
    // then by rank leaves names ordered within a rank.
    std::stable_sort(m_Shown.begin(), m_Shown.end(), [key, ascending](int32_t ia, int32_t ib) {
        S_CLAN_MEMBER_VIEW a, b;
        // A pair with a missing entry is never in order.
        if (!Member(ia, a) || !Member(ib, b))
            return false;
        const int c = Compare(key, a, b);
        return ascending ? c < 0 : c > 0;
    });
    MakeCells();
}

void CClanMemberSource::MakeCells()
{
    // Cells lie row after row, so row 2, column 3 is at 2 * 4 + 3 = 11. A member that can't be
    // read keeps four empty texts.
    m_Cells.assign(m_Shown.size() * KEY_COUNT, std::wstring());
    for (size_t row = 0; row < m_Shown.size(); ++row) {
        S_CLAN_MEMBER_VIEW view;
        if (!Member(m_Shown[row], view))
            continue;
        std::wstring* cells = &m_Cells[row * KEY_COUNT];
        cells[KEY_NAME] = view.pName ? view.pName : L"";
        cells[KEY_VALUE_B] = std::to_wstring(view.nByteValue);
        const int32_t rank = view.nRank & 0xFF;
        const wchar_t* rankText = rank >= 1 && rank <= 3 ? GetText3(kRankText1 + rank - 1) : nullptr;
        cells[KEY_RANK] = rankText ? rankText : L"";
        cells[KEY_VALUE_A] = std::to_wstring(view.nValue);
    }
}

intptr_t CClanMemberSource::GetCell(int32_t row, int32_t column, int32_t* pStyle)
{
    if (pStyle != nullptr)
        *pStyle = 0;
    if (row < 0 || row >= GetCount() || column < 0 || column >= KEY_COUNT ||
        m_Cells.size() != m_Shown.size() * KEY_COUNT)
        return 0;
    // The pointer leads into m_Cells and is valid until the next Clear, Refresh or Sort rebuilds
    // the texts.
    return reinterpret_cast<intptr_t>(m_Cells[static_cast<size_t>(row) * KEY_COUNT + column].c_str());
}
