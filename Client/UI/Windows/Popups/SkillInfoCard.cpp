/*
 * Builds a skill card once and refills it for each skill shown. Build creates the header and five
 * content panels, all hidden; a fill writes the header and one panel, and PlacePanel then reveals
 * that panel, hides the other four and sizes the card. Show picks the fill by the user's detail
 * option, while ShowSkillDetails picks the panel by the skill's category, passive flag and id. The
 * controls keep their contents between fills, so each fill must set or hide whatever an earlier
 * skill could have left in its panel. Layout runs from top to bottom, and a later position is read
 * from the controls placed before it.
 */
#include "Client/UI/Windows/Popups/SkillInfoCard.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/TextTables.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/Windows/Popups/PopupGameSource.h"
#include "Client/UI/Windows/Popups/PopupTextView.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr float kPanelWidth = 250.0f;
constexpr float kRowStep = 18.0f;     // text size + 4
constexpr float kSecondColumn = 138.0f;
constexpr float kIconSize = 16.0f;
// Tables of the full fill: the category names, and the two tables of panel C's value.
constexpr uint32_t kCategoryNameTableId = 0x9E766DBEu;
constexpr uint32_t kPanelCKeyTableId = 0x3BF21986u;
constexpr uint32_t kPanelCNameTableId = 0x6D4459D5u;
// Columns of the skill's main row that the card reads besides the category (3) and the
// passive flag (5): the target kind byte (6) and the seven level bytes of the icon row (10..16).
constexpr int kKindColumn = 6;
constexpr int kIconBytesColumn = 10;

// The edge is in the parent's coordinates, so a child's edge needs its panel's position added
// before it is compared with the card. A null element counts as 0 and drops out of a maximum.
float Bottom(const CUIElement* e)
{
    return e != nullptr ? e->GetPosition().GetPixelY() + e->GetSize().GetPixelY() : 0.0f;
}

float Right(const CUIElement* e)
{
    return e != nullptr ? e->GetPosition().GetPixelX() + e->GetSize().GetPixelX() : 0.0f;
}

// FindRow gets only a pointer and cannot tell how many values key holds, so the table's key column
// count is compared with keyCount first. A missing table or another key shape gives an empty row
// reference, which callers test with IsValid.
CTableRowRef RowOf(uint32_t tableId, const int32_t* key, uint32_t keyCount)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    return table != nullptr && table->GetKeyColumnCount() == keyCount ? table->FindRow(key) : CTableRowRef();
}

bool InRange(int32_t v, int32_t lo, int32_t hi)
{
    return v >= lo && v <= hi;
}

} // namespace

CSkillInfoCard::CSkillInfoCard() = default;

// The three category ranges map onto one unbroken run of images: 1..6 give 247..252, 51..57 give
// 253..259 and 101..105 give 260..264. The fallback 247 is also the image of category 1, so
// FillHeader hides the icon for categories outside the ranges.
int32_t CSkillInfoCard::GetCategoryIcon(int32_t category)
{
    if (InRange(category, 1, 6))
        return 246 + category;
    if (InRange(category, 51, 57))
        return 202 + category;
    if (InRange(category, 101, 105))
        return 159 + category;
    return 247;
}

CUILabel* CSkillInfoCard::GetRequirementCaption(int panel) const
{
    return panel >= 0 && panel < 5 ? m_aPanels[panel].pRequirementCaption : nullptr;
}

CUILabel* CSkillInfoCard::GetRequirementLabel(int panel) const
{
    return panel >= 0 && panel < 5 ? m_aPanels[panel].pRequirement : nullptr;
}

CUITextView* CSkillInfoCard::GetDescription(int panel) const
{
    return panel >= 0 && panel < 5 ? m_aPanels[panel].pDescription : nullptr;
}

// ---------------------------------------------------------------- build

CUILabel* CSkillInfoCard::AddCaption(CUIElement* parent, int textId, float x, float y, uint32_t colour)
{
    auto* label = new (std::nothrow) CUILabel();
    if (label == nullptr)
        return nullptr;
    parent->AddChild(label);
    label->SetTextSize(GetTextSize());
    label->SetPosition(CUIPoint(x, y));
    // Text id 0 makes an empty label that a fill writes later. The text size and text are set
    // before FitToText, because neighbours are placed by the width it leaves.
    if (textId != 0)
        label->SetText(GetText3(textId));
    label->SetTextColour(CColor32::FromArgb(colour));
    label->FitToText();
    return label;
}

CUINumberLabel* CSkillInfoCard::AddValue(CUIElement* parent, float x, float y)
{
    auto* value = new (std::nothrow) CUINumberLabel();
    if (value == nullptr)
        return nullptr;
    // The value has no number and no fitted width yet; FillA sets both.
    parent->AddChild(value);
    value->SetTextSize(GetTextSize());
    value->SetPosition(CUIPoint(x, y));
    value->SetTextColour(CColor32::FromArgb(kWhite));
    return value;
}

CUITextView* CSkillInfoCard::AddDescription(CUIElement* parent, float y)
{
    CUITextView* view = AddPopupTextView(*parent, 15, 0);
    if (view == nullptr)
        return nullptr;
    view->SetPosition(CUIPoint(0, y));
    // The height is fixed at 60 however long the text is, so the controls placed under the
    // description at build time stay clear of it.
    view->SetSize(CUIPoint(kPanelWidth, 60));
    view->SetMargins(CUIPoint(14, 0));
    view->SetText(GetText3(278));
    return view;
}

bool CSkillInfoCard::AddRequirement(S_PANEL& panel, float y)
{
    // Both labels start at x 0. FillRequirement moves the second one behind the caption once the
    // caption's text is known.
    panel.pRequirementCaption = AddCaption(panel.pPanel, 275, 0, y, kYellow);
    panel.pRequirement = AddCaption(panel.pPanel, 0, 0, y, kWhite);
    return panel.pRequirementCaption != nullptr && panel.pRequirement != nullptr;
}

float CSkillInfoCard::RequirementTopA() const
{
    // 4 pixels below the icon row: below its icons, their small labels (5 pixels lower than the
    // icons) and the level caption.
    float bottom = Bottom(m_apIcons[0]);
    for (int i = 0; i < kIconCount; ++i)
        bottom = std::max({bottom, Bottom(m_apIcons[i]), Bottom(m_apIconLabels[i])});
    return std::max(bottom, Bottom(m_pLevelCaption)) + 4;
}

int CSkillInfoCard::BuildPanelA(float top)
{
    // The captions come first because each value is placed at the right edge of its fitted
    // caption. Any control that cannot be made ends the build with 0.
    S_PANEL& a = m_aPanels[0];
    CUIControl* p = a.pPanel;
    p->SetPosition(CUIPoint(0, top));
    CUILabel* c991 = AddCaption(p, 991, 0, 0, kYellow);
    CUILabel* c271 = AddCaption(p, 271, kSecondColumn, 0, kYellow);
    CUILabel* c272 = AddCaption(p, 272, 0, kRowStep, kYellow);
    CUILabel* c273 = AddCaption(p, 273, kSecondColumn, kRowStep, kYellow);
    if (c991 == nullptr || c271 == nullptr || c272 == nullptr || c273 == nullptr)
        return 0;
    m_apValuesA[0] = AddValue(p, Right(c991), 0);
    m_pKindA = AddCaption(p, 0, Right(c271), 0, kWhite);
    m_apValuesA[1] = AddValue(p, Right(c272), kRowStep);
    m_apValuesA[2] = AddValue(p, Right(c273), kRowStep);
    if (m_apValuesA[0] == nullptr || m_pKindA == nullptr || m_apValuesA[1] == nullptr || m_apValuesA[2] == nullptr)
        return 0;
    // FillA passes this value in tenths divided by 10, so a table value of 15 shows as 1.5.
    m_apValuesA[1]->AddFormatFlags(UI_NUMBER_ONE_DECIMAL);
    if (AddCaption(p, 274, 0, 2 * kRowStep, kYellow) == nullptr)
        return 0;
    a.pDescription = AddDescription(p, 3 * kRowStep);
    if (a.pDescription == nullptr)
        return 0;
    // The description starts at 3 * 18 = 54 and is 60 high, so this caption stands at 54 + 60 + 4
    // = 118.
    m_pIconCaption = AddCaption(p, 992, 0, Bottom(a.pDescription) + 4, kYellow);
    if (m_pIconCaption == nullptr)
        return 0;
    const float iconY = Bottom(m_pIconCaption) + 2;
    // A first placement for empty labels; fill A places the row again by the labels' widths.
    float x = 0;
    for (int i = 0; i < kIconCount; ++i) {
        auto* icon = new (std::nothrow) CUIImageButton();
        if (icon == nullptr)
            return 0;
        p->AddChild(icon);
        icon->SetPosition(CUIPoint(x, iconY));
        icon->SetIconById(276 + i, kIconSize, kIconSize);
        icon->SetSize(CUIPoint(kIconSize, kIconSize));
        m_apIcons[i] = icon;
        CUILabel* label = AddCaption(p, 0, x + kIconSize, iconY + 5, kWhite);
        if (label == nullptr)
            return 0;
        label->SetTextSize(12.0f);
        m_apIconLabels[i] = label;
        // The step is 16 + 6 + 12 = 34, which puts the icons at 0, 34, 68 and so on up to 204 for
        // the seventh; the level caption below starts at that same 204.
        x += kIconSize + 6 + 12;
    }
    // The seventh place holds the caption that names the highest level instead of an icon.
    m_pLevelCaption = AddCaption(p, 1323, Right(m_apIcons[kIconCount - 1]) - kIconSize, iconY + 2, kWhite);
    if (m_pLevelCaption == nullptr)
        return 0;
    m_pLevelCaption->Hide();
    // This must follow the icons, their labels and the level caption, since RequirementTopA
    // measures all of them.
    if (!AddRequirement(a, RequirementTopA()))
        return 0;
    p->SetSize(CUIPoint(kPanelWidth, Bottom(a.pRequirement)));
    return 1;
}

int CSkillInfoCard::BuildPanelB(float top)
{
    S_PANEL& b = m_aPanels[1];
    b.pPanel->SetPosition(CUIPoint(0, top));
    if (AddCaption(b.pPanel, 274, 0, 0, kYellow) == nullptr)
        return 0;
    b.pDescription = AddDescription(b.pPanel, kRowStep);
    // The description runs from 18 to 78, so the requirement line starts at 80.
    if (b.pDescription == nullptr || !AddRequirement(b, Bottom(b.pDescription) + 2))
        return 0;
    b.pPanel->SetSize(CUIPoint(kPanelWidth, Bottom(b.pRequirement)));
    return 1;
}

int CSkillInfoCard::BuildPanelC(float top)
{
    S_PANEL& c = m_aPanels[2];
    c.pPanel->SetPosition(CUIPoint(0, top));
    CUILabel* caption = AddCaption(c.pPanel, 994, 0, 0, kYellow);
    if (caption == nullptr)
        return 0;
    // The value starts empty and hugs the fitted caption; FillC writes it or hides it.
    m_pValueC = AddCaption(c.pPanel, 0, Right(caption), 0, kWhite);
    if (m_pValueC == nullptr || AddCaption(c.pPanel, 274, 0, kRowStep, kYellow) == nullptr)
        return 0;
    c.pDescription = AddDescription(c.pPanel, 2 * kRowStep);
    if (c.pDescription == nullptr || !AddRequirement(c, Bottom(c.pDescription) + 2))
        return 0;
    c.pPanel->SetSize(CUIPoint(kPanelWidth, Bottom(c.pRequirement)));
    return 1;
}

int CSkillInfoCard::BuildPanelD(float top)
{
    // This panel gets no requirement labels, so its two requirement pointers stay null and
    // FillRequirement must not be called for it.
    S_PANEL& d = m_aPanels[3];
    d.pPanel->SetPosition(CUIPoint(0, top));
    if (AddCaption(d.pPanel, 274, 0, 0, kYellow) == nullptr)
        return 0;
    d.pDescription = AddDescription(d.pPanel, kRowStep);
    if (d.pDescription == nullptr)
        return 0;
    d.pPanel->SetSize(CUIPoint(kPanelWidth, Bottom(d.pDescription)));
    return 1;
}

int CSkillInfoCard::Build()
{
    m_pIcon = new (std::nothrow) CUIImageButton();
    if (m_pIcon == nullptr)
        return 0;
    AddChild(m_pIcon);
    m_pIcon->SetPosition(CUIPoint(8, 10));
    m_pIcon->SetSize(CUIPoint(40, 40));
    m_pIcon->SetIconById(247, 40, 40);
    // These positions are only a start: FillHeader moves both labels according to whether the icon
    // is visible, and Compact moves the name into the icon's place.
    m_pCategory = AddCaption(this, 0, 50, 10, kGreen);
    m_pName = AddCaption(this, 0, 50, 28, kWhite);
    if (m_pCategory == nullptr || m_pName == nullptr)
        return 0;
    // All five containers must exist before the BuildPanel calls, which add their children to
    // them. They start hidden so that nothing shows until PlacePanel chooses one.
    for (S_PANEL& panel : m_aPanels) {
        panel.pPanel = new (std::nothrow) CUIControl();
        if (panel.pPanel == nullptr)
            return 0;
        AddChild(panel.pPanel);
        panel.pPanel->RemoveStyle(UI_STYLE_MOUSE_TARGET);
        panel.pPanel->SetSize(CUIPoint(kPanelWidth, 0));
        panel.pPanel->Hide();
    }
    const float top = Bottom(m_pName) + 4;
    if (BuildPanelA(top) == 0 || BuildPanelB(top) == 0 || BuildPanelC(top) == 0 || BuildPanelD(top) == 0)
        return 0;
    // The fifth panel has no children to measure, so its height is given here and PlacePanel reads
    // it back.
    m_aPanels[4].pPanel->SetSize(CUIPoint(kPanelWidth, kHeight));
    return 1;
}

// ---------------------------------------------------------------- fills

int CSkillInfoCard::Show(const CSkillRecord* record, uint8_t level)
{
    // Hiding comes before every check, so a null record, an unhandled option value or a failed
    // fill leaves the card hidden instead of showing the previous skill.
    if (!IsOwnHidden())
        Hide();
    if (record == nullptr)
        return 0;
    int shown = 0;
    switch (g_UserOptions.OptionBytes[kDetailOption]) {
    case 1:
        FillHeader(*record, level != 0 ? level : 1);
        Compact(4);
        shown = 1;
        break;
    case 2: {
        std::wstring description;
        record->GetDescriptionText(description);
        // With no description there is nothing for this mode to show; the card was hidden above
        // and stays so.
        if (description.empty())
            return 0;
        FillHeader(*record, level != 0 ? level : 1);
        m_aPanels[3].pDescription->SetText(description.c_str());
        Compact(3);
        const CUIControl* panel = m_aPanels[3].pPanel;
        // PlacePanel has already sized the card to the panel's visible children. This repeats the
        // height with 10 pixels of space under the description: a description at 18 that is 60
        // high gives the panel's top plus 88.
        SetSize(CUIPoint(kWidth, panel->GetPosition().GetPixelY() + Bottom(m_aPanels[3].pDescription) + 10));
        shown = 1;
        break;
    }
    case 3: shown = ShowSkillDetails(record, level); break;
    default: return 0;
    }
    // The qualified call runs the CUIPanel version directly and cannot come back to an override.
    // It is reached only after the fill has set texts, positions and size.
    if (shown != 0 && IsOwnHidden())
        CUIPanel::Show();
    return shown;
}

// Reduces the header to the name, moved to the icon's position. It runs after FillHeader, which
// makes the labels visible and places them again, and PlacePanel comes last because it puts the
// panel under the name's new bottom edge.
void CSkillInfoCard::Compact(int panel)
{
    m_pIcon->Hide();
    m_pCategory->Hide();
    m_pName->Show();
    m_pName->SetPosition(m_pIcon->GetPosition());
    PlacePanel(panel);
}

// Needs a level of 1 or more, since the level selects the format texts; callers turn 0 into 1
// first. Passive skills show their plain names and do not use the level.
void CSkillInfoCard::FillHeader(const CSkillRecord& record, int level)
{
    const CTableRowRef& main = record.GetMainRow();
    const int32_t category = main.GetInt(3);
    const bool passive = main.GetFlag(5);
    const int32_t icon = GetCategoryIcon(category);
    m_pIcon->SetIconById(icon, 40, 40);
    // These are the same three ranges as in GetCategoryIcon; a range added there must be added
    // here too, or its icon stays hidden.
    m_pIcon->SetVisible(InRange(category, 1, 6) || InRange(category, 51, 57) || InRange(category, 101, 105));
    wchar_t text[256];
    const int32_t key[1] = {static_cast<int32_t>(record.m_nSkillId)};
    const std::wstring categoryName = RowOf(kSkillTextTableId, key, 1).GetText(3);
    if (passive)
        FormatText(text, L"%s", categoryName.c_str());
    else
        FormatText(text, GetText3(1180 + level - 1), categoryName.c_str());
    m_pCategory->SetText(text);
    m_pCategory->FitToText();
    m_pCategory->Show();
    // Reads the visibility that was set just above. With the icon at 8 and 40 wide the labels
    // start at 8 + 40 + 2 = 50; without it they move left to 8.
    const float x = m_pIcon->IsOwnHidden() ? m_pIcon->GetPosition().GetPixelX() : Right(m_pIcon) + 2;
    m_pCategory->SetPosition(CUIPoint(x, m_pIcon->GetPosition().GetPixelY()));
    const std::wstring name = record.m_TextRow.GetText(0);
    if (passive)
        FormatText(text, L"%s", name.c_str());
    else
        FormatText(text, GetText3(1179 + level - 1), name.c_str());
    m_pName->SetText(text);
    m_pName->FitToText();
    m_pName->Show();
    // The category must be fitted and placed before this, because the name hangs 2 pixels under
    // its bottom edge.
    m_pName->SetPosition(CUIPoint(x, Bottom(m_pCategory) + 2));
}

void CSkillInfoCard::FillDescription(S_PANEL& panel, const CSkillRecord& record, int emptyText)
{
    std::wstring description;
    record.GetDescriptionText(description);
    // An empty description is replaced by the given text, so the view never keeps the previous
    // skill's words.
    panel.pDescription->SetText(description.empty() ? GetText3(emptyText) : description.c_str());
}

void CSkillInfoCard::FillRequirement(S_PANEL& panel, const CSkillRecord& record, int level)
{
    // The level row names the category (column 8) and the level it asks for (column 7).
    const CTableRowRef row = record.GetLevelRowOrBase(static_cast<uint8_t>(level));
    const int32_t category = row.GetByteCol8();
    const int32_t required = row.GetByteCol7();
    const int32_t key[1] = {category};
    const CTableRowRef nameRow = RowOf(kCategoryNameTableId, key, 1);
    wchar_t text[256];
    uint32_t colour = kWhite;
    uint8_t own = 0;
    // Three cases: the category has no name row, the player's own value for it is known, or it is
    // not. Only the known case compares: an own value of 3 against a required 5 turns the line
    // red, while 5 against 5 stays white.
    if (!nameRow.IsValid()) {
        FormatText(text, GetText3(519));
    } else if (GetPopupGameSource().GetOwnCodeByte(category, own)) {
        FormatText(text, GetText3(537), nameRow.GetText(0).c_str(), required);
        colour = own < required ? kRed : kWhite;
    } else {
        FormatText(text, GetText3(538));
    }
    // A format that yields no text hides the caption and the line together. PlacePanel skips
    // hidden children, so the card then takes no room for them.
    const bool empty = text[0] == 0;
    panel.pRequirementCaption->SetVisible(!empty);
    panel.pRequirement->SetVisible(!empty);
    if (empty)
        return;
    panel.pRequirementCaption->SetText(GetText3(level != 0 ? 275 : 1018));
    panel.pRequirementCaption->FitToText();
    // Panel A has its icon row under the description: the line goes below that row.
    const float y = &panel == &m_aPanels[0] ? RequirementTopA() : Bottom(panel.pDescription) + 2;
    panel.pRequirementCaption->SetPosition(CUIPoint(0, y));
    panel.pRequirement->SetText(text);
    panel.pRequirement->SetTextColour(CColor32::FromArgb(colour));
    panel.pRequirement->FitToText();
    // The line starts 14 pixels after the caption, so the caption's text has to be fitted before
    // this.
    panel.pRequirement->SetPosition(CUIPoint(Right(panel.pRequirementCaption) + 14, y));
}

bool CSkillInfoCard::FillA(const CSkillRecord& record, int level, bool special)
{
    const CTableRowRef row = record.GetLevelRowOrBase(static_cast<uint8_t>(level));
    // Returns before any control is touched, so the caller must treat false as nothing filled and
    // must not place the panel.
    if (!row.IsValid())
        return false;
    FillHeader(record, level);
    const CTableRowRef& main = record.GetMainRow();
    int32_t first = row.GetInt(0);
    int32_t rate = 100;
    // The rate is a percentage and the division drops the fraction: 33 at a rate of 90 gives 2970
    // / 100 = 29. When the source has no rate, the table value is shown as it is.
    if (GetPopupGameSource().GetOwnSkillRate(rate))
        first = first * rate / 100;
    m_apValuesA[0]->SetValue(first);
    const int32_t category = main.GetInt(3);
    // The kind byte is an offset from text 109, so a byte of 2 shows text 111. For categories
    // outside 1..5 the label is emptied, which also removes the previous skill's kind.
    m_pKindA->SetText(InRange(category, 1, 5) ? GetText3(109 + main.GetByte(kKindColumn)) : L"");
    m_pKindA->FitToText();
    m_apValuesA[1]->SetFloatValue(static_cast<float>(row.GetInt(1)) / 10.0f);
    m_apValuesA[2]->SetValue(row.GetInt(2));
    // BuildPanelA fills slots 0 to 2, so the null check is what lets this loop run over the whole
    // array.
    for (CUINumberLabel* value : m_apValuesA)
        if (value != nullptr)
            value->FitToText();
    S_PANEL& a = m_aPanels[0];
    FillDescription(a, record, special ? 385 : 278);
    for (int i = 0; i < kIconCount - 1; ++i) {
        const uint8_t byte = main.GetByte(kIconBytesColumn + i);
        // An icon is greyed when its byte is below the level shown: a byte of 3 is enabled at
        // level 3 and disabled at level 4.
        m_apIcons[i]->SetDisabled(byte < level);
        m_apIcons[i]->Show();
        wchar_t text[16];
        FormatText(text, L"%d", static_cast<int32_t>(byte));
        m_apIconLabels[i]->SetText(text);
        m_apIconLabels[i]->FitToText();
    }
    // The seventh byte is not shown as an icon with a number; it only decides whether the level
    // caption appears in that place.
    m_apIcons[kIconCount - 1]->Hide();
    m_apIconLabels[kIconCount - 1]->Hide();
    // The row follows its labels as filled: each label right after its icon and 5 pixels lower,
    // the next icon 6 pixels after the label; the level caption takes the seventh place.
    const float iconY = m_apIcons[0]->GetPosition().GetPixelY();
    // Goes from left to right, because each icon starts where the fitted label before it ends.
    // With a first label 10 wide, icon 0 spans 0 to 16, its label ends at 26 and icon 1 starts at
    // 32.
    float x = 0;
    for (int i = 0; i < kIconCount - 1; ++i) {
        m_apIcons[i]->SetPosition(CUIPoint(x, iconY));
        m_apIconLabels[i]->SetPosition(CUIPoint(Right(m_apIcons[i]), iconY + 5));
        x = Right(m_apIconLabels[i]) + 6;
    }
    m_pLevelCaption->SetPosition(CUIPoint(x, iconY + 2));
    // The byte comes from column 10 + 7 - 1 = 16, and the caption shows when it is at least the
    // level.
    m_pLevelCaption->SetVisible(main.GetByte(kIconBytesColumn + kIconCount - 1) >= level);
    // The special fill hides the requirement pair explicitly, since an earlier fill of this panel
    // may have left it visible. The normal fill runs after the icon row is placed, because the
    // line stands under that row.
    if (special) {
        a.pRequirementCaption->Hide();
        a.pRequirement->Hide();
    } else {
        FillRequirement(a, record, level);
    }
    return true;
}

void CSkillInfoCard::FillC(const CSkillRecord& record, int level)
{
    FillHeader(record, level);
    // The lookup takes two steps: the skill's category and id find a row, and column 2 of that row
    // is the key into the name table.
    const int32_t key[2] = {record.GetMainRow().GetInt(3), static_cast<int32_t>(record.m_nSkillId)};
    const CTableRowRef keyRow = RowOf(kPanelCKeyTableId, key, 2);
    const int32_t nameKey[1] = {keyRow.GetInt(2)};
    const CTableRowRef nameRow = keyRow.IsValid() ? RowOf(kPanelCNameTableId, nameKey, 1) : CTableRowRef();
    // If either lookup fails the value is hidden, so the name found for an earlier skill does not
    // remain.
    m_pValueC->SetVisible(nameRow.IsValid());
    if (nameRow.IsValid()) {
        m_pValueC->SetText(nameRow.GetText(0).c_str());
        m_pValueC->FitToText();
    }
    FillDescription(m_aPanels[2], record, 278);
    FillRequirement(m_aPanels[2], record, level);
}

int CSkillInfoCard::ShowSkillDetails(const CSkillRecord* record, uint8_t levelArgument)
{
    // Cleared first, so that after a failed fill GetShownPanel reports -1 and not the panel of the
    // skill before.
    m_nShownPanel = -1;
    if (record == nullptr)
        return 0;
    // Level 0 reads as level 1 everywhere but in the requirement caption.
    const int level = levelArgument != 0 ? levelArgument : 1;
    const CTableRowRef& main = record->GetMainRow();
    const int32_t category = main.GetInt(3);
    int panel = -1;
    // The order of the tests decides where ranges overlap. Categories 1..6 use panel A even when
    // the passive flag is set, and a passive skill takes panel B even when its id lies in
    // 10001..11000. Skills in that id range are filled as level 1 whatever level was asked for,
    // without a requirement line.
    if (InRange(category, 1, 6)) {
        if (FillA(*record, level, false))
            panel = 0;
    } else if (main.GetFlag(5)) {
        FillHeader(*record, level);
        FillDescription(m_aPanels[1], *record, 278);
        FillRequirement(m_aPanels[1], *record, level);
        panel = 1;
    } else if (InRange(static_cast<int32_t>(record->m_nSkillId), 10001, 11000)) {
        if (FillA(*record, 1, true))
            panel = 0;
    } else if (InRange(category, 51, 57)) {
        FillC(*record, level);
        panel = 2;
    } else if (InRange(category, 101, 105)) {
        if (FillA(*record, level, false))
            panel = 0;
    }
    // No branch matched, or FillA found no level row. The panels keep their earlier visibility and
    // the card its size, so the caller has to go by the 0.
    if (panel < 0)
        return 0;
    // The requirement caption tells level 0 apart.
    if (levelArgument == 0 && m_aPanels[panel].pRequirementCaption != nullptr)
        m_aPanels[panel].pRequirementCaption->SetText(GetText3(1018));
    PlacePanel(panel);
    return 1;
}

// Makes one panel visible and fits the card to it. It must run after the header and the panel are
// filled, because it reads the name's bottom edge and each child's final position and visibility.
// The index must be 0..4.
void CSkillInfoCard::PlacePanel(int index)
{
    m_nShownPanel = index;
    for (int i = 0; i < 5; ++i)
        m_aPanels[i].pPanel->SetVisible(i == index);
    CUIControl* panel = m_aPanels[index].pPanel;
    panel->SetPosition(CUIPoint(m_pIcon->GetPosition().GetPixelX(), Bottom(m_pName)));
    float height = 0.0f;
    // Takes the lowest bottom edge among the visible direct children; hidden ones, such as an
    // unused requirement line, add no height.
    for (int i = 0; i < panel->GetChildCount(); ++i)
        if (auto* child = dynamic_cast<CUIElement*>(panel->GetChildAt(i)))
            if (!child->IsOwnHidden())
                height = std::max(height, Bottom(child));
    // The fifth panel has no children, so the loop leaves 0 and the size given in Build is used
    // instead.
    if (index == 4)
        height = panel->GetSize().GetPixelY();
    // The children's edges count from the panel's top, so the panel's own offset in the card is
    // added.
    SetSize(CUIPoint(kWidth, panel->GetPosition().GetPixelY() + height));
}
