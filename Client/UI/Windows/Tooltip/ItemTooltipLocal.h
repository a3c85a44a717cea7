#pragma once
// The small helpers the item and skill windows share: text-table texts, the shared scratch buffer,
// colours, placing and hiding children, and the stat-row vocabulary of the item table.
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIElement.h"

#include <cstddef>
#include <cstdint>

namespace itemtip {

inline const CColor32 kLightBlue{131, 219, 255, 255};
inline const CColor32 kGreen{0, 255, 0, 255};
inline const CColor32 kBlue{0, 0, 255, 255};
inline const CColor32 kCyan{0, 255, 255, 255};
inline const CColor32 kOrange{255, 140, 86, 255};
inline const CColor32 kWhite{255, 255, 255, 255};

inline const wchar_t* Text3(int id)
{
    const wchar_t* text = GetText3(id);
    return text != nullptr ? text : L"";
}

inline const wchar_t* ListText3(int list, int k)
{
    const wchar_t* text = GetListText3(list, k);
    return text != nullptr ? text : L"";
}

// Formats text `textId` of table 3 into the shared scratch buffer, cleared first.
template <class... A>
const wchar_t* Format(int textId, const A&... args)
{
    g_awcUIText[0] = L'\0';
    FormatText(g_awcUIText, Text3(textId), args...);
    return g_awcUIText;
}

template <class... A>
const wchar_t* FormatWith(const wchar_t* format, const A&... args)
{
    g_awcUIText[0] = L'\0';
    FormatText(g_awcUIText, format != nullptr ? format : L"", args...);
    return g_awcUIText;
}

// The row of a registry table by its single key; none without the table.
inline CTableRowRef FindRow(uint32_t tableId, int32_t key)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    if (table == nullptr)
        return CTableRowRef();
    const int32_t keys[1] = {key};
    return table->FindRow(keys);
}

inline float Width(const CUIElement* e) { return e->GetSize().GetPixelX(); }
inline float Height(const CUIElement* e) { return e->GetSize().GetPixelY(); }
inline float Left(const CUIElement* e) { return e->GetPosition().GetPixelX(); }
inline float Top(const CUIElement* e) { return e->GetPosition().GetPixelY(); }

inline void PlaceAndShow(CUIElement* e, float x, float y)
{
    if (e == nullptr)
        return;
    e->SetPosition(CUIPoint(x, y));
    e->Show();
}

inline void HideOne(CUIElement* e)
{
    if (e != nullptr)
        e->Hide();
}

// Hidden and sized (0, 0): a line a body leaves empty takes no room.
inline void Collapse(CUIElement* e)
{
    if (e == nullptr)
        return;
    e->SetSize(CUIPoint(0.0f, 0.0f));
    e->Hide();
}

// How a stat row reads its column and which texts it formats with.
enum EStatKind : int32_t {
    STAT_PAIR,       // the first row: column and the next column as v and v + w
    STAT_INTEGER,
    STAT_TENTHS,     // column / 10 as a double
};
enum EStatShown : int32_t { SHOWN_NON_ZERO, SHOWN_POSITIVE };

struct S_ITEM_STAT {
    int32_t nCaptionText;
    int32_t nColumn;
    EStatKind eKind;
    EStatShown eShown;
    int32_t nText;          // the value text; for sign rows the text of a positive value
    int32_t nNegativeText;  // sign rows: the text of a value that is not positive; 0 otherwise
};

// The item table's stat rows in display order; also the order of the percent rows.
constexpr int kItemStatCount = 14;
constexpr S_ITEM_STAT kItemStats[kItemStatCount] = {
    {125, 19, STAT_PAIR, SHOWN_NON_ZERO, 0, 0},
    {124, 18, STAT_TENTHS, SHOWN_NON_ZERO, 548, 0},
    {127, 23, STAT_INTEGER, SHOWN_NON_ZERO, 551, 552},
    {130, 24, STAT_TENTHS, SHOWN_NON_ZERO, 557, 558},
    {126, 21, STAT_INTEGER, SHOWN_NON_ZERO, 550, 0},
    {129, 26, STAT_INTEGER, SHOWN_NON_ZERO, 555, 556},
    {128, 25, STAT_INTEGER, SHOWN_NON_ZERO, 553, 554},
    {1124, 27, STAT_INTEGER, SHOWN_NON_ZERO, 1133, 0},
    {687, 28, STAT_TENTHS, SHOWN_NON_ZERO, 688, 689},
    {265, 22, STAT_INTEGER, SHOWN_NON_ZERO, 561, 0},
    {264, 29, STAT_TENTHS, SHOWN_NON_ZERO, 559, 560},
    {131, 30, STAT_INTEGER, SHOWN_POSITIVE, 562, 0},
    {132, 31, STAT_INTEGER, SHOWN_POSITIVE, 563, 0},
    {1164, 17, STAT_INTEGER, SHOWN_POSITIVE, 1165, 0},
};
constexpr int kPairSecondColumn = 20;

inline bool IsSignRow(const S_ITEM_STAT& s) { return s.nNegativeText != 0; }

// The value text of a stat row for the value v (the first row takes v and v + w itself).
inline const wchar_t* FormatStatValue(const S_ITEM_STAT& s, int32_t v)
{
    if (s.eKind == STAT_TENTHS) {
        const double value = v / 10.0;
        return Format(IsSignRow(s) && !(value > 0.0) ? s.nNegativeText : s.nText, value);
    }
    return Format(IsSignRow(s) && v < 1 ? s.nNegativeText : s.nText, v);
}

// Copies text into a buffer of `units` UTF-16 units, cut to fit and always terminated.
inline void CopyCut(wchar_t* out, size_t units, const wchar_t* text)
{
    size_t n = 0;
    if (text != nullptr)
        while (n + 1 < units && text[n] != 0) {
            out[n] = text[n];
            ++n;
        }
    out[n] = L'\0';
}

} // namespace itemtip
