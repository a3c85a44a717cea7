/*
 * Builds the world list's rows from web authentication entries and decides which worlds may be
 * entered. BuildWorldRow turns state, flags, date rating and the account flag into a kind, a
 * status and a style once, and AddEntry stores the result, so GetCell does no more than look it
 * up. IsSelectable judges anew from the stored entry and not from the colour, so the two sets of
 * rules have to be changed together.
 */
#include "Client/UI/Windows/PreGame/WorldListSource.h"

#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Windows/PreGame/PreGameParts.h"
#include "Shared/UString/UStringConvert.h"

#include <cwchar>

namespace {

constexpr wchar_t kNoDate[] = L"--.--.--";
constexpr int kStatusOpen = 12;
constexpr int kStatusPast = 13;
constexpr int kStatusClosed = 14;
constexpr int kStatusNone = 15;
constexpr int kKindTextA = 109;
constexpr int kKindTextB = 110;
constexpr int kKindTextClear = 111;
constexpr int kKindTextS = 116;
constexpr size_t kIdCodeUnits = 9;

void Copy(wchar_t (&out)[S_WORLD_LIST_ROW::kTextUnits], const wchar_t* text)
{
    // wcsncpy writes no terminator when the text fills the space, hence the next line; longer
    // texts are cut to 127 units.
    std::wcsncpy(out, text, S_WORLD_LIST_ROW::kTextUnits - 1);
    out[S_WORLD_LIST_ROW::kTextUnits - 1] = 0;
}

// One line of the rating table: the kind is the same with and without the account flag F, while
// status, style and date depend on it.
struct S_RATING_ROW {
    int32_t nKind;
    int32_t nStatus;
    int32_t nStyle;
    bool bDateWithoutF; // the date text without F, else "--.--.--"
    int32_t nStatusWithF;
    int32_t nStyleWithF;
};

// By the date rating R, for state 0 without B.
constexpr S_RATING_ROW kRatingRows[6] = {
    {0, 0, 1, true, 0, 1}, {1, 1, 2, true, 1, 1}, {2, 2, 2, true, 2, 1},
    {3, 3, 3, true, 0, 1}, {4, 4, 1, false, 4, 1}, {7, 7, 4, false, 7, 4},
};

} // namespace

bool IsWorldFlagA(uint32_t flags)
{
    return (flags & kWorldFlagA) != 0 && (flags & kWorldFlagClear) == 0;
}

bool IsWorldFlagB(uint32_t flags)
{
    return (flags & kWorldFlagB) != 0 && (flags & kWorldFlagClear) == 0;
}

S_WORLD_LIST_ROW BuildWorldRow(const S_WEB_WORLD_VIEW& entry, bool accountFlag, IPreGameSource& source)
{
    S_WORLD_LIST_ROW row;
    row.Entry = entry;
    wchar_t dateText[S_WORLD_LIST_ROW::kTextUnits] = {};
    FormatText(dateText, L"%d/%d/%d", entry.nYear, entry.nMonth, entry.nDay);
    const bool a = IsWorldFlagA(entry.uFlags);
    const bool b = IsWorldFlagB(entry.uFlags);
    const bool f = accountFlag;
    const wchar_t* date = dateText;
    // A nonzero state overrides the rating and B: 1 gives kind and status 6, 2 gives 7, both grey.
    // Other nonzero values keep the row's defaults of 0, 0 and white, unless F and A together turn
    // it grey.
    if (entry.nState != 0) {
        if (entry.nState == 1 || entry.nState == 2) {
            row.nKind = row.nStatus = entry.nState == 1 ? 6 : 7;
            row.nStyle = 4;
        }
        if (f && a)
            row.nStyle = 4;
    } else if (b) {
        date = kNoDate;
        row.nStyle = (!f || a) ? 4 : 1;
    } else if (entry.nRating >= 0 && entry.nRating <= 5) {
        // Rating 3 without F gives kind 3, status 3, red and the real date; with F the kind stays
        // 3, but the row turns to status 0, white and no date.
        const S_RATING_ROW& r = kRatingRows[entry.nRating];
        row.nKind = r.nKind;
        row.nStatus = f ? r.nStatusWithF : r.nStatus;
        row.nStyle = f ? r.nStyleWithF : r.nStyle;
        if (f || !r.bDateWithoutF)
            date = kNoDate;
        if (f && a)
            row.nStyle = 4;
    }

    // The code buffer is zeroed and its last unit kept as the terminator, so a code the
    // converter leaves unfinished still ends within the buffer.
    wchar_t code[kIdCodeUnits] = {};
    source.FormatIdCode(entry.uId, code);
    code[kIdCodeUnits - 1] = 0;
    // Without a code the name, kind and date columns stay empty, though the row is still listed
    // with the status and style set above.
    if (code[0] == 0)
        return row;
    if (entry.Name.empty()) {
        Copy(row.awcName, code);
    } else {
        wchar_t name[S_WORLD_LIST_ROW::kTextUnits] = {};
        Utf8ToUtf16(name, S_WORLD_LIST_ROW::kTextUnits, entry.Name.c_str(), -1);
        name[S_WORLD_LIST_ROW::kTextUnits - 1] = 0;
        FormatText(row.awcName, L"%s(%s)", static_cast<const wchar_t*>(code), static_cast<const wchar_t*>(name));
    }
    Copy(row.awcDate, date);
    const uint32_t flags = entry.uFlags;
    int kindText = 0;
    // The first match wins: a code starting with S hides the flags, and A hides B. Flags
    // 0x48000000, B with bit 30, give the same text as bit 30 alone.
    if (code[0] == L'S')
        kindText = kKindTextS;
    else if (a)
        kindText = kKindTextA;
    else if (flags & kWorldFlagB)
        kindText = (flags & kWorldFlagClear) ? kKindTextClear : kKindTextB;
    else if (flags & kWorldFlagClear)
        kindText = kKindTextClear;
    if (kindText != 0)
        Copy(row.awcKind, pregame::Text2(kindText));
    return row;
}

CWorldListSource::CWorldListSource()
{
    m_Rows.reserve(10);
}

void CWorldListSource::AddEntry(const S_WEB_WORLD_VIEW& entry, bool accountFlag, IPreGameSource& source)
{
    m_Rows.push_back(BuildWorldRow(entry, accountFlag, source));
}

const S_WORLD_LIST_ROW* CWorldListSource::GetRow(int32_t row) const
{
    if (row < 0 || row >= static_cast<int32_t>(m_Rows.size()))
        return nullptr;
    return &m_Rows[static_cast<size_t>(row)];
}

bool CWorldListSource::IsSelectable(const S_WORLD_LIST_ROW& row, bool accountFlag)
{
    const S_WEB_WORLD_VIEW& e = row.Entry;
    if (e.nState != 0)
        return false;
    const bool a = IsWorldFlagA(e.uFlags);
    const bool b = IsWorldFlagB(e.uFlags);
    // F reverses the two flags: with it A is refused and B allowed, without it B is refused and A
    // is left to the rating. A past world, rating 3, opens only with F, and rating 5 only with F
    // and B.
    if (accountFlag) {
        if (a)
            return false;
        if (b || e.nRating == 3)
            return true;
    } else if (b) {
        return false;
    }
    return e.nRating == 0 || e.nRating == 1 || e.nRating == 2 || e.nRating == 4;
}

bool CWorldListSource::IsSelectable(int32_t row, bool accountFlag) const
{
    const S_WORLD_LIST_ROW* r = GetRow(row);
    return r != nullptr && IsSelectable(*r, accountFlag);
}

const wchar_t* CWorldListSource::StatusText(int32_t status)
{
    switch (status) {
    case 3: return pregame::Text2(kStatusPast);
    case 6: return pregame::Text2(kStatusClosed);
    case 7: return pregame::Text2(kStatusNone);
    // Statuses 0, 1, 2, 4 and 5 share one text; a value outside 0 to 7 gives an empty string, not
    // null.
    default: return status >= 0 && status <= 7 ? pregame::Text2(kStatusOpen) : L"";
    }
}

intptr_t CWorldListSource::GetCell(int32_t row, int32_t column, int32_t* pStyle)
{
    const S_WORLD_LIST_ROW* r = GetRow(row);
    if (r == nullptr)
        return 0;
    if (pStyle != nullptr)
        *pStyle = r->nStyle;
    switch (column) {
    // These three texts lie inside the row itself, so the pointers go stale when the rows are
    // cleared or the vector reallocates.
    case 0: return reinterpret_cast<intptr_t>(r->awcName);
    case 1: return reinterpret_cast<intptr_t>(r->awcKind);
    case 2: return reinterpret_cast<intptr_t>(r->awcDate);
    case 3: return reinterpret_cast<intptr_t>(StatusText(r->nStatus));
    default: return 0;
    }
}

int32_t CWorldListSource::GetEntryId(int32_t row)
{
    const S_WORLD_LIST_ROW* r = GetRow(row);
    return r != nullptr ? static_cast<int32_t>(r->Entry.uId) : 0;
}
