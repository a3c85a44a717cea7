// The item window's bodies per tooltip mode, its stat rows and its detail panel.
#include "Client/UI/Windows/Tooltip/ItemTooltipWindow.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/Tooltip/ItemTooltipContext.h"
#include "Client/UI/Windows/Tooltip/ItemTooltipLocal.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace itemtip;

namespace {

// The caption and format constants are text ids handed to Text3 or Format, while the float
// constants are x positions in pixels. They live apart from the code that uses them so that every
// stat row, equipment or percent, lines up on the same three columns.
constexpr int kEquipmentStatCaption = 115;
constexpr int kPercentStatCaption = 1274;
constexpr int kPair36Caption = 111;
constexpr int kPercentColumn36Format = 1277;
constexpr float kRowCaptionX = 22.0f;
constexpr float kRowSeparatorX = 78.0f;
constexpr float kRowValueX = 92.0f;
constexpr int kFirstEquipmentKind = 1;
constexpr int kLastEquipmentKind = 11;
constexpr int kEquipmentKindImageBase = 264;

// Blue below, orange above, white when equal.
CColor32 CompareColour(int32_t v, int32_t o)
{
    // The first argument belongs to the item being shown and the second to the item it is compared
    // with, so 12 against 15 gives blue and 15 against 12 gives orange. Swapping the arguments
    // would invert the colours.
    if (v < o)
        return kBlue;
    if (v > o)
        return kOrange;
    return kWhite;
}

} // namespace

// ---- Stat rows ---------------------------------------------------------------------------------

void CItemTooltipWindow::PlaceStatRows(int shown, int captionText, float& y)
{
    // With no row to show, y stays where it was, so the next block closes up instead of leaving an
    // empty caption line.
    if (shown == 0) {
        HideOne(m_pStatCaption);
        return;
    }
    if (m_pStatCaption != nullptr) {
        m_pStatCaption->SetText(Text3(captionText));
        m_pStatCaption->FitToText();
        PlaceAndShow(m_pStatCaption, kMargin, y);
    }
    // The caption's line is reserved even when its label is missing. At font size 14 a line takes
    // 18, so three rows move y by 18 + 54 = 72 in total.
    y += m_fFontSize + 4.0f;
    for (int i = 0; i < shown; ++i) {
        S_STAT_ROW& row = m_StatRows[static_cast<size_t>(i)];
        const float rowY = y + static_cast<float>(i) * (m_fFontSize + 4.0f);
        PlaceAndShow(row.pCaption, kRowCaptionX, rowY);
        PlaceAndShow(row.pSeparator, kRowSeparatorX, rowY);
        PlaceAndShow(row.pValue, kRowValueX, rowY);
        // The difference label is only positioned here, not shown, because the caller has already
        // decided whether it is visible. It starts where the value ends, so the value must have
        // been fitted to its text before this runs.
        if (row.pDifference != nullptr && row.pValue != nullptr) {
            row.pDifference->SetPosition(CUIPoint(kRowValueX + Width(row.pValue), rowY));
        }
    }
    y += static_cast<float>(shown) * (m_fFontSize + 4.0f);
}

// Walks the stat table and packs the stats worth showing into the row labels from the top, so a
// row index says nothing about which stat it holds. Two comparisons run side by side: `other` only
// affects the value's colour, `base` only the difference text.
void CItemTooltipWindow::FillEquipmentStats(const ITooltipItemRecord* record, const ITooltipItemRecord* other,
                                            const ITooltipItemRecord* base, float& y)
{
    HideStatRows();
    if (record == nullptr)
        return;
    int shown = 0;
    for (const S_ITEM_STAT& stat : kItemStats) {
        const int32_t v = record->GetColumn(stat.nColumn);
        // SHOWN_POSITIVE stats drop negative values as well as zero; the rest appear for any
        // non-zero value.
        const bool show = stat.eShown == SHOWN_POSITIVE ? v > 0 : v != 0;
        // Stats beyond kStatRows are skipped, which keeps the index below inside m_StatRows.
        if (!show || shown >= kStatRows)
            continue;
        S_STAT_ROW& row = m_StatRows[static_cast<size_t>(shown++)];
        const int32_t o = other != nullptr ? other->GetColumn(stat.nColumn) : 0;
        // Without a base the value is compared with itself, so the difference comes out as zero
        // and its label is collapsed.
        const int32_t b = base != nullptr ? base->GetColumn(stat.nColumn) : v;
        if (row.pCaption != nullptr) {
            row.pCaption->SetText(Text3(stat.nCaptionText));
            row.pCaption->SetTextColour(kLightBlue);
            row.pCaption->FitToText();
        }
        if (row.pSeparator != nullptr)
            row.pSeparator->FitToText();
        if (row.pValue != nullptr) {
            if (stat.eKind == STAT_PAIR) {
                // A pair row shows the column's value and that value plus the second column: 10
                // and 5 appear as 10 and 15. The second colour therefore compares the two sums,
                // not the second columns alone.
                const int32_t w = record->GetColumn(kPairSecondColumn);
                CColor32 first = kWhite, second = kWhite;
                if (other != nullptr) {
                    first = CompareColour(v, o);
                    second = CompareColour(v + w, o + other->GetColumn(kPairSecondColumn));
                }
                row.pValue->AddFormatFlags(UI_NUMBER_PAIR_B);
                row.pValue->SetValue(v);
                row.pValue->SetSecondValue(v + w);
                row.pValue->SetColours(first, second, kWhite);
            } else {
                // The row may have held a pair for the previous item, so pair mode has to be
                // switched off before a plain text is set.
                row.pValue->SetPairMode(false);
                row.pValue->SetText(FormatStatValue(stat, v));
                CColor32 colour = kWhite;
                // A compared value of 0 counts as nothing to compare with, so 5 against 0 stays
                // white rather than orange. Only then does the sign rule apply, turning a value
                // that is not positive blue on the rows IsSignRow accepts.
                if (other != nullptr && o != 0)
                    colour = CompareColour(v, o);
                else if (IsSignRow(stat) && (stat.eKind == STAT_TENTHS ? !(v / 10.0 > 0.0) : v < 1))
                    colour = kBlue;
                row.pValue->SetTextColour(colour);
            }
            row.pValue->FitToText();
        }
        if (row.pDifference != nullptr) {
            if (v == b) {
                Collapse(row.pDifference);
            } else if (stat.eKind == STAT_TENTHS) {
                // Tenths are stored as integers and divided before subtracting: 25 against a base
                // of 20 gives 0.5 and uses text 1126, while 20 against 25 gives -0.5 and uses text
                // 1125.
                const double d = v / 10.0 - b / 10.0;
                row.pDifference->SetText(Format(d > 0.0 ? 1126 : 1125, d));
            } else {
                const int32_t d = v - b;
                row.pDifference->SetText(Format(d > 0 ? 1128 : 1127, d));
            }
            // Equal values were collapsed above and must not be shown again, so this step is
            // limited to real differences.
            if (v != b) {
                row.pDifference->SetTextColour(kWhite);
                row.pDifference->FitToText();
                row.pDifference->Show();
            }
        }
    }
    PlaceStatRows(shown, kEquipmentStatCaption, y);
}

// Uses the same rows and stat table as the equipment stats, but reads each column as a percentage
// around 100 and shows only the distance from it. No other item takes part, so no difference is
// displayed.
void CItemTooltipWindow::FillPercentStats(const ITooltipItemRecord* record, float& y)
{
    HideStatRows();
    if (record == nullptr)
        return;
    int shown = 0;
    for (const S_ITEM_STAT& stat : kItemStats) {
        // A column of 115 becomes 15 and is shown, while 100 means no change and is dropped.
        // Values under 100 are dropped too, except in column 29, where 80 is shown as -20.
        const int32_t p = record->GetColumn(stat.nColumn) - 100;
        const bool show = stat.nColumn == 29 ? p != 0 : p > 0;
        if (!show || shown >= kStatRows)
            continue;
        FillPercentRow(shown++, static_cast<float>(p), stat.nCaptionText, 0);
    }
    // Column 36 is not a percentage around 100, so it is handled outside the loop with its raw
    // value and its own format. It takes the next free row and is left out when the rows are used
    // up.
    const int32_t column36 = record->GetColumn(36);
    if (column36 > 0 && shown < kStatRows) {
        S_STAT_ROW& row = m_StatRows[static_cast<size_t>(shown++)];
        if (row.pCaption != nullptr) {
            row.pCaption->SetText(Text3(kPair36Caption));
            row.pCaption->SetTextColour(kLightBlue);
            row.pCaption->FitToText();
        }
        if (row.pSeparator != nullptr)
            row.pSeparator->FitToText();
        if (row.pValue != nullptr) {
            row.pValue->SetPairMode(false);
            row.pValue->SetText(Format(kPercentColumn36Format, column36));
            row.pValue->SetTextColour(kOrange);
            row.pValue->FitToText();
        }
        // A row reused from an equipment item may still carry a difference, which has no meaning
        // here.
        Collapse(row.pDifference);
    }
    PlaceStatRows(shown, kPercentStatCaption, y);
}

// ---- Detail panel ------------------------------------------------------------------------------

bool CItemTooltipWindow::FillAttachedName(const ITooltipItemRecord* record)
{
    const wchar_t* name = record->GetText(ITooltipItemRecord::TEXT_ATTACHED_NAME);
    const bool has = name != nullptr && name[0] != 0;
    S_DETAIL_PANEL& d = m_Detail;
    if (!has) {
        HideOne(d.pAttachedCaption);
        HideOne(d.pAttachedSeparator);
        // The value is collapsed rather than merely hidden because both detailed panels read its
        // height right afterwards to place their next line, whether or not there is a name.
        Collapse(d.pAttachedValue);
        return false;
    }
    PlaceAndShow(d.pAttachedCaption, 8.0f, 0.0f);
    PlaceAndShow(d.pAttachedSeparator, 64.0f, 0.0f);
    if (d.pAttachedValue != nullptr) {
        d.pAttachedValue->SetText(name);
        d.pAttachedValue->FitToText();
        PlaceAndShow(d.pAttachedValue, 78.0f, 0.0f);
    }
    return true;
}

// Places the group relative to (x, y), since the detailed panel puts it at the left edge and the
// equipment panel puts it at x 138, beside the pair-34 value.
void CItemTooltipWindow::FillColumn6(const ITooltipItemRecord* record, float x, float y)
{
    S_DETAIL_PANEL& d = m_Detail;
    PlaceAndShow(d.pColumn6Caption, x, y);
    PlaceAndShow(d.pColumn6Separator, x + 56.0f, y);
    if (d.pColumn6Value != nullptr) {
        d.pColumn6Value->SetPairMode(false);
        // The column is reinterpreted as unsigned, so a value with the top bit set prints as a
        // large number instead of a negative one.
        d.pColumn6Value->SetUnsignedValue(static_cast<uint32_t>(record->GetColumn(6)));
        d.pColumn6Value->FitToText();
        PlaceAndShow(d.pColumn6Value, x + 70.0f, y);
    }
}

// Only sets texts, colour and size; the calling panel places the labels afterwards, because the
// maximum's position depends on the fitted width of the current value.
void CItemTooltipWindow::FillPair36(const ITooltipItemRecord* record, bool detailed)
{
    S_DETAIL_PANEL& d = m_Detail;
    const int32_t current = record->GetPairValue(36, 0);
    const int32_t maximum = record->GetPairValue(36, 1);
    if (d.pPair36Current == nullptr || d.pPair36Maximum == nullptr)
        return;
    // A negative maximum selects fixed texts that take no numbers, and the threshold is not
    // applied.
    if (maximum < 0) {
        d.pPair36Current->SetText(Format(546));
        d.pPair36Current->SetTextColour(kWhite);
        d.pPair36Maximum->SetText(Format(547));
    } else {
        d.pPair36Current->SetText(Format(544, current));
        d.pPair36Maximum->SetText(Format(545, maximum));
        // The detailed rule needs more than 30 percent, rounded up: with a maximum of 45 the limit
        // is 14, so 14 is blue and 15 is white. The basic rule ignores the maximum and turns blue
        // at 9 or less.
        const bool fine = detailed ? std::ceil(maximum * 0.3) < current : current > 9;
        d.pPair36Current->SetTextColour(fine ? kWhite : kBlue);
    }
    d.pPair36Current->FitToText();
    d.pPair36Maximum->FitToText();
}

// Basic equipment body: the pair-36 line alone, on the panel's first line.
void CItemTooltipWindow::FillDetailPanelBasic(const ITooltipItemRecord* record, float& w, float& y)
{
    S_DETAIL_PANEL& d = m_Detail;
    if (d.pPanel == nullptr)
        return;
    // The panel's labels are shared by all three panel layouts, so those this layout does not use
    // are hidden explicitly.
    for (CUIElement* e : std::initializer_list<CUIElement*>{
             d.pAttachedCaption, d.pAttachedSeparator, d.pAttachedValue, d.pPair34Caption, d.pPair34Separator,
             d.pPair34Value, d.pColumn6Caption, d.pColumn6Separator, d.pColumn6Value})
        HideOne(e);
    FillPair36(record, false);
    PlaceAndShow(d.pPair36Caption, 8.0f, 0.0f);
    PlaceAndShow(d.pPair36Separator, 64.0f, 0.0f);
    PlaceAndShow(d.pPair36Current, 78.0f, 0.0f);
    if (d.pPair36Current != nullptr)
        PlaceAndShow(d.pPair36Maximum, 78.0f + Width(d.pPair36Current), 0.0f);
    d.pPanel->SetPosition(CUIPoint(0.0f, y));
    d.pPanel->Show();
    // The panel takes the running width as it stands on entry, and only then is w widened by the
    // panel plus the margin. Reversing the two steps would make the panel wider than intended.
    d.pPanel->SetSize(CUIPoint(w, m_fFontSize + 4.0f));
    w = std::max(w, kMargin + Width(d.pPanel));
    y += m_fFontSize + 4.0f;
}

// Detailed body: the attached name and, below it, the column-6 group.
void CItemTooltipWindow::FillDetailPanelDetailed(const ITooltipItemRecord* record, float& w, float& y)
{
    S_DETAIL_PANEL& d = m_Detail;
    if (d.pPanel == nullptr)
        return;
    for (CUIElement* e : std::initializer_list<CUIElement*>{d.pPair34Caption, d.pPair34Separator, d.pPair34Value,
                                                            d.pPair36Caption, d.pPair36Separator, d.pPair36Current,
                                                            d.pPair36Maximum})
        HideOne(e);
    FillAttachedName(record);
    // Measured after FillAttachedName, so it reflects the name just set or the collapsed label.
    // With heights of 14 the column-6 line sits at 18, the panel is 32 high and y moves by 36.
    const float attachedHeight = d.pAttachedValue != nullptr ? Height(d.pAttachedValue) : 0.0f;
    const float lineY = attachedHeight + 4.0f;
    FillColumn6(record, 8.0f, lineY);
    const float captionHeight = d.pColumn6Caption != nullptr ? Height(d.pColumn6Caption) : m_fFontSize;
    const float height = attachedHeight + captionHeight + 4.0f;
    d.pPanel->SetPosition(CUIPoint(0.0f, y));
    d.pPanel->Show();
    d.pPanel->SetSize(CUIPoint(w, height));
    w = std::max(w, kMargin + Width(d.pPanel));
    y += height + 4.0f;
}

// Detailed equipment body: attached name, pair-34 line with the column-6 group, pair-36 line.
void CItemTooltipWindow::FillDetailPanelEquipment(const ITooltipItemRecord* record, float& w, float& y)
{
    S_DETAIL_PANEL& d = m_Detail;
    if (d.pPanel == nullptr)
        return;
    // No label needs hiding first, because this layout uses every group in the panel;
    // FillAttachedName deals with its own labels when there is no name.
    FillAttachedName(record);
    const float pair34Y = (d.pAttachedValue != nullptr ? Top(d.pAttachedValue) + Height(d.pAttachedValue) : 0.0f) + 4.0f;
    PlaceAndShow(d.pPair34Caption, 8.0f, pair34Y);
    PlaceAndShow(d.pPair34Separator, 64.0f, pair34Y);
    if (d.pPair34Value != nullptr) {
        d.pPair34Value->SetText(Format(543, record->GetPairValue(34, 0), record->GetPairValue(34, 1)));
        d.pPair34Value->FitToText();
        PlaceAndShow(d.pPair34Value, 78.0f, pair34Y);
    }
    FillColumn6(record, 138.0f, pair34Y);
    const float pair36Y = pair34Y + m_fFontSize + 4.0f;
    FillPair36(record, true);
    PlaceAndShow(d.pPair36Caption, 8.0f, pair36Y);
    PlaceAndShow(d.pPair36Separator, 64.0f, pair36Y);
    PlaceAndShow(d.pPair36Current, 78.0f, pair36Y);
    if (d.pPair36Current != nullptr)
        PlaceAndShow(d.pPair36Maximum, 78.0f + Width(d.pPair36Current), pair36Y);
    // The height already includes the gap below the last line, so y advances by exactly this much.
    // With font size 14 and a name 14 high, the lines start at 0, 18 and 36 and the panel is 54
    // high.
    const float height = pair36Y + m_fFontSize + 4.0f;
    d.pPanel->SetPosition(CUIPoint(0.0f, y));
    d.pPanel->Show();
    d.pPanel->SetSize(CUIPoint(w, height));
    w = std::max(w, kMargin + Width(d.pPanel));
    y += height;
}

// ---- Other lines -------------------------------------------------------------------------------

void CItemTooltipWindow::FillSkillKind(const ITooltipItemRecord* record, float& y)
{
    // Both labels are hidden up front so that each early return leaves the line empty and y
    // unchanged.
    HideOne(m_pSkillKindCaption);
    HideOne(m_pSkillKindValue);
    if (record->GetColumn(3) == 0)
        return;
    const CSkillRecord* skill = GetItemTooltipContext().FindSkill(static_cast<uint32_t>(record->GetColumn(7)));
    if (skill == nullptr)
        return;
    float x = kMargin;
    if (m_pSkillKindCaption != nullptr) {
        m_pSkillKindCaption->FitToText();
        PlaceAndShow(m_pSkillKindCaption, x, y);
        x += Width(m_pSkillKindCaption);
    }
    // An invalid main row gives kind 0, which is outside 1 to 5: the caption then stands alone,
    // yet its line is still counted in y.
    const int kind = skill->GetMainRow().IsValid() ? skill->GetMainRow().GetByte(6) : 0;
    float height = m_pSkillKindCaption != nullptr ? Height(m_pSkillKindCaption) : m_fFontSize;
    if (m_pSkillKindValue != nullptr && kind >= 1 && kind <= 5) {
        m_pSkillKindValue->SetText(ListText3(109, kind));
        m_pSkillKindValue->FitToText();
        PlaceAndShow(m_pSkillKindValue, x, y);
        height = Height(m_pSkillKindValue);
    }
    y += height + 4.0f;
}

// Turns the class-set row named by column 33 into one line of text. It borrows the requirement
// caption and the hand label, which works because the detailed body that calls it never calls
// FillRequirements or FillHand.
void CItemTooltipWindow::FillClassList(const ITooltipItemRecord* record, float& y)
{
    // Codes in collection order: columns 0, 1, 2, (3, 5, 7, 8), 4, 6, 9.
    struct S_CODE_COLUMNS {
        int anColumns[4];
        int nCode;
    };
    static constexpr S_CODE_COLUMNS kCodes[] = {
        {{0, -1, -1, -1}, 0}, {{1, -1, -1, -1}, 1}, {{2, -1, -1, -1}, 6}, {{3, 5, 7, 8}, 2},
        {{4, -1, -1, -1}, 3}, {{6, -1, -1, -1}, 4}, {{9, -1, -1, -1}, 5},
    };
    static constexpr int kCodeText[7] = {1267, 1269, 1268, 1415, 1416, 1417, 1270};
    const CTableRowRef row = FindRow(kClassSetTableId, record->GetColumn(33));
    int codes[7];
    int count = 0;
    if (row.IsValid())
        for (const S_CODE_COLUMNS& c : kCodes)
            for (int column : c.anColumns)
                if (column >= 0 && row.GetInt(column) != 0) {
                    // One non-zero column is enough for a group, and the break leaves only the
                    // column loop, so each group adds at most one code and the array of seven
                    // cannot overflow.
                    codes[count++] = c.nCode;
                    break;
                }
    std::wstring text;
    if (count == 7) {
        // When all seven groups are present a single collective text replaces the list.
        text = std::wstring(Text3(1418)) + Text3(1272);
    } else {
        for (int i = 0; i < count; ++i) {
            text += Text3(kCodeText[codes[i]]);
            // Text 1271 separates entries and 1272 ends the list. With columns 0 and 5 set, the
            // codes are 0 and 2 and the line is built from texts 1267, 1271, 1268, 1272.
            text += Text3(i + 1 < count ? 1271 : 1272);
        }
    }
    if (count > 0 && m_pRequirementCaption != nullptr) {
        m_pRequirementCaption->SetText(Text3(1273));
        m_pRequirementCaption->FitToText();
        PlaceAndShow(m_pRequirementCaption, kMargin, y);
        y += m_fFontSize + 4.0f;
    } else {
        HideOne(m_pRequirementCaption);
    }
    if (m_pHand != nullptr) {
        m_pHand->SetText(text.c_str());
        m_pHand->SetTextColour(kWhite);
        m_pHand->FitToText();
        PlaceAndShow(m_pHand, kIndent, y);
    }
    // The line is counted even when no code was found, in which case the label holds an empty text
    // and the caption is hidden.
    y += m_fFontSize + 4.0f;
}

void CItemTooltipWindow::FillRequirements(const ITooltipItemRecord* record, float& x, float& y)
{
    const IItemTooltipContext& context = GetItemTooltipContext();
    // The character's values are read only when there is one; without it every requirement stays
    // white.
    const bool own = context.HasOwnCharacter();
    bool filled[kRequirementLines] = {};
    auto fill = [&](int i, const wchar_t* text, bool unmet) {
        CUILabel* label = m_Requirements[static_cast<size_t>(i)];
        // The entry is marked before the null check, so a missing label still keeps its cell in
        // the layout.
        filled[i] = true;
        if (label == nullptr)
            return;
        label->SetText(text);
        label->SetTextColour(own && unmet ? kBlue : kWhite);
        label->FitToText();
    };
    const int32_t sex = record->GetColumn(9);
    // Values outside 0 to 2 add no entry. A 0 does count as filled, so it keeps its cell and makes
    // the caption appear.
    if (sex >= 0 && sex <= 2)
        fill(0, sex == 0 ? L"" : ListText3(121, sex), own && context.GetOwnSex() != sex);
    const int32_t classCode = record->GetColumn(12);
    // Codes outside 1 to 7 fall back to list entry 0 for the text, but the comparison still uses
    // the raw code.
    if (classCode != 0)
        fill(1, ListText3(122, classCode >= 1 && classCode <= 7 ? classCode : 0),
             own && context.GetOwnClass() != classCode);
    const int32_t level = record->GetColumn(10);
    if (level != 0)
        fill(2, Format(123, level), own && context.GetOwnLevel() < level);
    const int32_t proficiency = record->GetColumn(11);
    if (proficiency != 0) {
        // The name is found in two steps: the equipment kind selects a row holding a code, and the
        // code selects the row with the name. If the name row is missing, text 572 is used without
        // a number.
        const CTableRowRef kindRow = FindRow(kKindCodeTableId, record->GetDetailColumn(1));
        const int32_t code = kindRow.IsValid() ? kindRow.GetInt(0) : 0;
        const CTableRowRef nameRow = FindRow(kCodeNameTableId, code);
        const wchar_t* text;
        std::wstring codeName;
        if (nameRow.IsValid()) {
            codeName = nameRow.GetText(0);
            text = Format(573, codeName.c_str(), proficiency);
        } else {
            text = Format(572);
        }
        // Code 0 counts as unmet without asking the context, although the colour still depends on
        // there being a character.
        const bool unmet = code == 0 || (own && context.GetOwnCodeByte(static_cast<uint8_t>(code)) < proficiency);
        fill(3, text, unmet);
    }
    const bool any = filled[0] || filled[1] || filled[2] || filled[3];
    if (any && m_pRequirementCaption != nullptr) {
        m_pRequirementCaption->SetText(Text3(114));
        m_pRequirementCaption->FitToText();
        PlaceAndShow(m_pRequirementCaption, x, y);
    } else {
        HideOne(m_pRequirementCaption);
    }
    if (any)
        y += m_fFontSize + 4.0f;
    // Two columns: entries 0 and 2 at x 22, 1 and 3 at x 152, each going down from the same y.
    float columnY[2] = {y, y};
    for (int i = 0; i < kRequirementLines; ++i) {
        CUILabel* label = m_Requirements[static_cast<size_t>(i)];
        if (!filled[i]) {
            // Unfilled entries do not advance their column, so later ones move up. With only
            // entries 1 and 2 filled, both land on the first line, on opposite sides.
            Collapse(label);
            continue;
        }
        const int column = i % 2;
        PlaceAndShow(label, column == 0 ? kIndent : 152.0f, columnY[column]);
        columnY[column] += m_fFontSize + 4.0f;
    }
    // Continues below the longer column; with no entry filled, y is unchanged.
    y = std::max(columnY[0], columnY[1]);
    x = kMargin;
}

void CItemTooltipWindow::FillHand(const ITooltipItemRecord* record, float& y)
{
    if (m_pHand == nullptr)
        return;
    int text = 0;
    switch (record->GetDetailColumn(1)) {
    case 1: case 3: text = 174; break;
    case 2: case 4: text = 173; break;
    case 5: case 6: text = 172; break;
    default: break;
    }
    // Other equipment kinds have no hand text; the label is hidden and takes up no line.
    if (text == 0) {
        m_pHand->Hide();
        return;
    }
    m_pHand->SetText(Text3(text));
    m_pHand->SetTextColour(kWhite);
    m_pHand->FitToText();
    PlaceAndShow(m_pHand, kIndent, y);
    y += m_fFontSize + 4.0f;
}

float CItemTooltipWindow::PlaceIcon(const ITooltipItemRecord* record)
{
    const int32_t kind = record->GetDetailColumn(1);
    if (m_pIcon == nullptr)
        return kMargin;
    // Kinds outside 1..11 have no image; the icon is hidden rather than left from the last item.
    if (kind < kFirstEquipmentKind || kind > kLastEquipmentKind) {
        m_pIcon->Hide();
        return kMargin;
    }
    // The image id is the kind plus 264, so kinds 1 to 11 map to 265 to 275.
    m_pIcon->SetIconById(kind + kEquipmentKindImageBase);
    PlaceAndShow(m_pIcon, 8.0f, 10.0f);
    // The header starts just right of the icon: an icon 32 wide gives 8 + 32 + 2 = 42.
    return kMargin + Width(m_pIcon) + 2.0f;
}

// ---- Bodies ------------------------------------------------------------------------------------

void CItemTooltipWindow::BuildBody(const ITooltipItemRecord* record)
{
    // An option value outside 1 to 3 builds nothing and leaves the window as it was.
    switch (GetMode()) {
    case 1: BuildNameOnly(record); break;
    case 2: BuildBasicBody(record); break;
    case 3: BuildDetailedBody(record); break;
    default: break;
    }
}

void CItemTooltipWindow::BuildEquipmentBody(const ITooltipItemRecord* record, const ITooltipItemRecord* other,
                                            const ITooltipItemRecord* base)
{
    switch (GetMode()) {
    case 1: BuildNameOnly(record); break;
    case 2: BuildBasicEquipmentBody(record, other, base); break;
    case 3: BuildDetailedEquipmentBody(record, other, base); break;
    default: break;
    }
}

void CItemTooltipWindow::BuildBasicBody(const ITooltipItemRecord* record)
{
    if (record == nullptr)
        return;
    float w = 0.0f, x = kMargin, y = kMargin;
    // The labels are reused from item to item, so everything is hidden before the fillers show
    // what this item needs. A null record returns earlier and leaves the previous content
    // untouched.
    HideAll();
    FillHeader(record, w, x, y);
    FillSectionsBasic(record, w, x, y);
    SetFrameSize(kBodyWidth, y + 4.0f);
}

void CItemTooltipWindow::BuildDetailedBody(const ITooltipItemRecord* record)
{
    if (record == nullptr)
        return;
    float w = 0.0f, x = kMargin, y = kMargin;
    HideAll();
    FillHeader(record, w, x, y);
    FillSkillKind(record, y);
    // A zero column 33 skips three blocks at once: the panel, the class list and the percent
    // stats. The same flag is passed on to the sections as their caption flag.
    const bool classSet = record->GetColumn(33) != 0;
    if (classSet) {
        FillDetailPanelDetailed(record, w, y);
        FillClassList(record, y);
        FillPercentStats(record, y);
    }
    FillSectionsDetailed(record, nullptr, w, x, y, classSet ? 1 : 0);
    FillDescription(record->GetText(ITooltipItemRecord::TEXT_DESCRIPTION), w, x, y);
    SetFrameSize(kBodyWidth, y + 4.0f);
}

void CItemTooltipWindow::BuildBasicEquipmentBody(const ITooltipItemRecord* record, const ITooltipItemRecord* other,
                                                 const ITooltipItemRecord* base)
{
    BuildEquipment(record, other, base, false);
}

void CItemTooltipWindow::BuildDetailedEquipmentBody(const ITooltipItemRecord* record, const ITooltipItemRecord* other,
                                                    const ITooltipItemRecord* base)
{
    BuildEquipment(record, other, base, true);
}

// The two equipment bodies differ in their detail panel and in the requirement and hand lines.
void CItemTooltipWindow::BuildEquipment(const ITooltipItemRecord* record, const ITooltipItemRecord* other,
                                        const ITooltipItemRecord* base, bool detailed)
{
    // The base is required here, although FillEquipmentStats alone would accept null; `other` may
    // be null, which only removes the comparison colours.
    if (record == nullptr || base == nullptr)
        return;
    HideAll();
    // PlaceIcon must come after HideAll, as it decides anew whether the icon is visible, and
    // before the header, which starts at the x it returns.
    float w = 0.0f, x = PlaceIcon(record), y = kMargin;
    FillHeader(record, w, x, y);
    // Only the header sits beside the icon; the lines below go back to the left margin.
    x = kMargin;
    if (detailed) {
        FillDetailPanelEquipment(record, w, y);
        FillRequirements(record, x, y);
        FillHand(record, y);
    } else {
        FillDetailPanelBasic(record, w, y);
    }
    FillEquipmentStats(record, other, base, y);
    // The sections receive the base as their second record, not the compared item that colours the
    // stat rows.
    FillSectionsDetailed(record, base, w, x, y, 0);
    FillDescription(record->GetText(ITooltipItemRecord::TEXT_DESCRIPTION), w, x, y);
    // The frame always takes the fixed body width; only its height follows the content, through
    // the final y.
    SetFrameSize(kBodyWidth, y + 4.0f);
}
