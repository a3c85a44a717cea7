/*
 * Builds the item tooltip's child controls once and then lays them out anew for each record shown.
 * Create has to run first; its children start hidden, and the fill methods set, measure and place
 * those they need. Most fill methods share a running cursor passed by reference: x and y say where
 * the next control goes, w collects the widest extent so far, and x is back at the left margin
 * after each finished block. The caller can then size the frame from w and y. Children that could
 * not be made stay null, so the code tests them before use.
 */
#include "Client/UI/Windows/Tooltip/ItemTooltipWindow.h"

#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/Tooltip/ItemTooltipContext.h"
#include "Client/UI/Windows/Tooltip/ItemTooltipLocal.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <string>

using namespace itemtip;

namespace {

// The restriction texts of list 119 by the item's restriction code 2..7.
int RestrictionString(int32_t code)
{
    // The result is an index into list 119, not a text id: code 3 gives entry 6. Entry 5 is absent
    // here because the flag line uses it. Zero means no restriction, and FillHeader then hides the
    // label.
    switch (code) {
    case 2: return 2;
    case 3: return 6;
    case 4: return 4;
    case 5: return 3;
    case 6: return 7;
    case 7: return 8;
    default: return 0;
    }
}

constexpr int kRestrictionList = 119;
constexpr int kFlagString = 5;
constexpr int kCategoryFormat = 542;
constexpr int kSectionCaption = 116;
constexpr int kSectionCaptionAlt = 1275;
constexpr int kSectionNameFormat = 564;
constexpr int kSkillLevelList = 1179;
constexpr int kDifferentMark = 1329;
constexpr int kDescriptionCaption = 118;
constexpr int kPercentPositive = 1276;
constexpr int kPercentOther = 1278;
constexpr int kSeparatorText = 539;

} // namespace

// The vectors get their full length here, so the index checks against the constants also protect
// access before Create has run; until then the requirement pointers are null.
CItemTooltipWindow::CItemTooltipWindow()
    : m_Requirements(kRequirementLines, nullptr), m_StatRows(kStatRows), m_Sections(kSections)
{
}

CItemTooltipWindow::~CItemTooltipWindow() = default;

int CItemTooltipWindow::GetMode()
{
    // Read from the user options on every call, so a changed option counts from the next call on.
    return g_UserOptions.OptionBytes[kTooltipModeOption];
}

CUIElement* CItemTooltipWindow::GetFrame()
{
    return m_pFrame;
}

CUIElement* CItemTooltipWindow::GetTitleLabel()
{
    return m_pTitle;
}

CUILabel* CItemTooltipWindow::GetRequirementLabel(int i) const
{
    // Null has two meanings for the caller: an index out of range, or a label that was not made.
    return i >= 0 && i < kRequirementLines ? m_Requirements[static_cast<size_t>(i)] : nullptr;
}

// A text id of 0 leaves the label without text for a later fill. The result is null when memory
// runs out, and the parent then gets no child.
CUILabel* CItemTooltipWindow::MakeLabel(CUIElement& parent, int textId, CColor32 colour, float textSize)
{
    auto* label = new (std::nothrow) CUILabel();
    if (label == nullptr)
        return nullptr;
    label->SetTextSize(textSize);
    if (textId != 0)
        label->SetText(Text3(textId));
    label->SetTextColour(colour);
    label->RemoveStyle(UI_STYLE_MOUSE_TARGET);
    parent.AddChild(label);
    return label;
}

CUITextView* CItemTooltipWindow::MakeView()
{
    auto* view = new (std::nothrow) CUITextView();
    if (view == nullptr)
        return nullptr;
    // The view is not yet a child at this point, so no parent knows of it and it has to be
    // destroyed here before giving up.
    if (!view->CreateScrollBar(0, 0)) {
        view->Destroy();
        return nullptr;
    }
    view->SetFontSize(m_fFontSize);
    view->SetMargins(CUIPoint(0.0f, 0.0f));
    view->SetClientWidth(kViewClientWidth);
    // FillSection and FillDescription move y on by the view's height, so the view has to follow
    // the height of its text.
    view->SetAutoHeight(true, -1, 1);
    view->SetTextColour(kWhite);
    view->RemoveStyle(UI_STYLE_MOUSE_TARGET);
    AddChild(view);
    return view;
}

bool CItemTooltipWindow::CreateSection(S_SECTION& section)
{
    section.pCaption = MakeLabel(*this, kSectionCaption, kCyan, m_fFontSize);
    section.pName = MakeLabel(*this, 0, kWhite, m_fFontSize);
    section.pView = MakeView();
    // The view alone decides the result. A missing caption or name label is tolerated, because
    // FillSection tests each of them before use.
    return section.pView != nullptr;
}

// Returns 0 when the frame or the description view cannot be made, otherwise 1. Other children may
// be missing even after a 1, which is why the fill methods keep testing for null. The font size is
// stored before the first MakeView call, which reads it from the member.
int CItemTooltipWindow::Create(const wchar_t* title, int windowId, float fontSize)
{
    RemoveStyle(UI_STYLE_MOUSE_TARGET);
    m_fFontSize = fontSize;
    m_pFrame = new (std::nothrow) CUIWindow(kTaskClassPanel, windowId);
    if (m_pFrame == nullptr)
        return 0;
    // The frame skin a window draws is its overlay skin.
    m_pFrame->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kFrameSkin));
    m_pFrame->AddStyle(UI_STYLE_NO_ACTIVATE);
    m_pFrame->RemoveStyle(UI_STYLE_MOUSE_TARGET);
    m_pFrame->SetPosition(CUIPoint(0.0f, 0.0f));
    AddChild(m_pFrame);
    m_pFrame->Show();

    m_pTitle = MakeLabel(*this, 0, kLightBlue, CUILabel::kDefaultTextSize);
    if (m_pTitle != nullptr) {
        m_pTitle->SetText(title != nullptr ? title : L"");
        // The negative y puts the title above the window's own top edge, outside the area the fill
        // methods lay out.
        m_pTitle->SetPosition(CUIPoint(8.0f, -16.0f));
    }
    m_pSubtitle = MakeLabel(*this, 0, kGreen, fontSize);
    m_pName = MakeLabel(*this, 0, kWhite, fontSize);
    m_pCategory = MakeLabel(*this, 0, kWhite, fontSize);
    m_pIcon = new (std::nothrow) CUIImageButton();
    if (m_pIcon != nullptr) {
        m_pIcon->SetSize(CUIPoint(30.0f, 28.0f));
        m_pIcon->SetPosition(CUIPoint(8.0f, 10.0f));
        m_pIcon->RemoveStyle(UI_STYLE_MOUSE_TARGET);
        AddChild(m_pIcon);
    }
    m_pRestriction = MakeLabel(*this, 0, kBlue, fontSize);
    m_pFlag = MakeLabel(*this, 0, kBlue, fontSize);

    // The detail labels are children of this panel, not of the window, so their positions count
    // from the panel's corner and HideAll deals with the panel alone.
    m_Detail.pPanel = new (std::nothrow) CUIControl();
    if (m_Detail.pPanel != nullptr) {
        m_Detail.pPanel->RemoveStyle(UI_STYLE_MOUSE_TARGET);
        AddChild(m_Detail.pPanel);
        CUIElement& panel = *m_Detail.pPanel;
        m_Detail.pAttachedCaption = MakeLabel(panel, 1444, kCyan, fontSize);
        m_Detail.pAttachedSeparator = MakeLabel(panel, kSeparatorText, kCyan, fontSize);
        m_Detail.pAttachedValue = MakeLabel(panel, 0, kWhite, fontSize);
        for (CUILabel* l : {m_Detail.pAttachedCaption, m_Detail.pAttachedSeparator, m_Detail.pAttachedValue})
            if (l != nullptr)
                l->SetMaxChars(8);
        m_Detail.pPair34Caption = MakeLabel(panel, 110, kCyan, fontSize);
        m_Detail.pPair34Separator = MakeLabel(panel, kSeparatorText, kCyan, fontSize);
        m_Detail.pPair34Value = MakeLabel(panel, 0, kWhite, fontSize);
        m_Detail.pPair36Caption = MakeLabel(panel, 111, kCyan, fontSize);
        m_Detail.pPair36Separator = MakeLabel(panel, kSeparatorText, kCyan, fontSize);
        m_Detail.pPair36Current = MakeLabel(panel, 0, kWhite, fontSize);
        m_Detail.pPair36Maximum = MakeLabel(panel, 0, kWhite, fontSize);
        m_Detail.pColumn6Caption = MakeLabel(panel, 113, kCyan, fontSize);
        m_Detail.pColumn6Separator = MakeLabel(panel, kSeparatorText, kCyan, fontSize);
        auto* number = new (std::nothrow) CUINumberLabel();
        if (number != nullptr) {
            number->SetTextSize(fontSize);
            number->SetTextColour(kWhite);
            number->RemoveStyle(UI_STYLE_MOUSE_TARGET);
            panel.AddChild(number);
        }
        m_Detail.pColumn6Value = number;
    }
    m_pRequirementCaption = MakeLabel(*this, 114, kCyan, fontSize);
    for (CUILabel*& l : m_Requirements)
        l = MakeLabel(*this, 0, kWhite, fontSize);
    m_pHand = MakeLabel(*this, 0, kWhite, fontSize);
    m_pSkillKindCaption = MakeLabel(*this, 117, kCyan, fontSize);
    m_pSkillKindValue = MakeLabel(*this, 0, kWhite, fontSize);
    m_pStatCaption = MakeLabel(*this, 115, kCyan, fontSize);
    for (S_STAT_ROW& row : m_StatRows) {
        row.pCaption = MakeLabel(*this, 0, kLightBlue, fontSize);
        row.pSeparator = MakeLabel(*this, kSeparatorText, kLightBlue, fontSize);
        auto* value = new (std::nothrow) CUINumberLabel();
        if (value != nullptr) {
            value->SetTextSize(fontSize);
            value->SetTextColour(kWhite);
            value->RemoveStyle(UI_STYLE_MOUSE_TARGET);
            AddChild(value);
        }
        row.pValue = value;
        row.pDifference = MakeLabel(*this, 0, kWhite, fontSize);
    }
    for (S_SECTION& section : m_Sections)
        CreateSection(section);
    m_pDescriptionCaption = MakeLabel(*this, kDescriptionCaption, kCyan, fontSize);
    m_pDescriptionView = MakeView();
    if (m_pDescriptionView == nullptr)
        return 0;
    // The controls are hidden last, when all of them exist, so a new window shows no empty
    // captions before its first fill.
    HideAll();
    return 1;
}

void CItemTooltipWindow::Draw()
{
    // This is the window's own overlay skin, separate from the one Create gives to m_pFrame;
    // without a valid one nothing is drawn here.
    const S_UI_FRAME_SKIN& skin = GetOverlaySkin();
    if (skin.IsValid())
        DrawFrameSkin(skin, CUIPoint(0.0f, 0.0f), GetSize(), CColor32(255, 255, 255, 255));
}

float CItemTooltipWindow::GetTitleHeight()
{
    if (m_pTitle == nullptr)
        return 0.0f;
    // The title is refitted before it is measured, so the call also changes the label's size. It
    // does not show the title.
    m_pTitle->FitToText();
    return Height(m_pTitle);
}

// Resizes the frame child alone; the size of this window is left as it was.
void CItemTooltipWindow::SetFrameSize(float w, float h)
{
    if (m_pFrame != nullptr)
        m_pFrame->SetSize(CUIPoint(w, h));
}

void CItemTooltipWindow::HideStatRows()
{
    HideOne(m_pStatCaption);
    // Rows are collapsed to zero size and not just hidden, so code that adds up their sizes gets
    // nothing for an unused row. FitToText in FillPercentRow gives them a size again.
    for (S_STAT_ROW& row : m_StatRows) {
        Collapse(row.pCaption);
        Collapse(row.pSeparator);
        Collapse(row.pValue);
        Collapse(row.pDifference);
    }
}

// Unlike the stat rows, these controls keep their old size while hidden. FillSection therefore
// refits the labels and sets the view's text before it measures them.
void CItemTooltipWindow::HideSections()
{
    for (S_SECTION& section : m_Sections) {
        HideOne(section.pCaption);
        HideOne(section.pName);
        HideOne(section.pView);
    }
}

void CItemTooltipWindow::HideAll()
{
    // The list type is spelled out because the members have different pointer types, from which a
    // plain braced list could not be deduced. The frame is not in the list and keeps its state and
    // size.
    for (CUIElement* e : std::initializer_list<CUIElement*>{
             m_pTitle, m_pSubtitle, m_pName, m_pCategory, m_pIcon, m_pRestriction, m_pFlag, m_Detail.pPanel,
             m_pRequirementCaption, m_pHand, m_pSkillKindCaption, m_pSkillKindValue, m_pDescriptionCaption,
             m_pDescriptionView})
        HideOne(e);
    for (CUILabel* l : m_Requirements)
        Collapse(l);
    HideStatRows();
    HideSections();
}

// Lays out up to three lines: subtitle, name with category, and restriction with flag. With x at 8
// and a name 100 wide, the category starts at 8 + 100 + 14 = 122; if it is 40 wide, w becomes at
// least 162. A null record leaves everything untouched.
void CItemTooltipWindow::FillHeader(const ITooltipItemRecord* record, float& w, float& x, float& y)
{
    if (record == nullptr)
        return;
    if (m_pSubtitle != nullptr) {
        // Holds 96 units and the terminator; CopyCut drops the rest of a longer text and turns
        // null into an empty one.
        wchar_t subtitle[97];
        CopyCut(subtitle, 97, record->GetText(ITooltipItemRecord::TEXT_SUBTITLE));
        m_pSubtitle->SetText(subtitle);
        m_pSubtitle->FitToText();
        PlaceAndShow(m_pSubtitle, x, y);
        w = std::max(w, Width(m_pSubtitle));
        y += Height(m_pSubtitle) + 2.0f;
    }
    float nameHeight = 0.0f;
    if (m_pName != nullptr) {
        wchar_t name[33];
        CopyCut(name, 33, record->GetText(ITooltipItemRecord::TEXT_NAME));
        m_pName->SetText(name);
        m_pName->FitToText();
        PlaceAndShow(m_pName, m_pSubtitle != nullptr ? Left(m_pSubtitle) : x, y);
        w = std::max(w, Width(m_pName));
        x += Width(m_pName) + 14.0f;
        nameHeight = Height(m_pName);
    }
    if (m_pCategory != nullptr) {
        wchar_t category[33];
        CopyCut(category, 33, record->GetText(ITooltipItemRecord::TEXT_CATEGORY_NAME));
        m_pCategory->SetText(Format(kCategoryFormat, static_cast<const wchar_t*>(category)));
        m_pCategory->FitToText();
        PlaceAndShow(m_pCategory, x, y);
        w = std::max(w, x + Width(m_pCategory));
    }
    x = kMargin;
    // Name and category share this line and the name's height stands for both, so without a name
    // label only the gap of 4 is added.
    y += nameHeight + 4.0f;

    bool lineShown = false;
    const int restriction = RestrictionString(record->GetColumn(4));
    if (m_pRestriction != nullptr) {
        if (restriction != 0) {
            m_pRestriction->SetText(ListText3(kRestrictionList, restriction));
            m_pRestriction->FitToText();
            PlaceAndShow(m_pRestriction, x, y);
            w = std::max(w, Width(m_pRestriction));
            x += Width(m_pRestriction) + 14.0f;
            lineShown = true;
        } else {
            m_pRestriction->Hide();
        }
    }
    // When a restriction is shown, x has already moved past it and the flag follows on the same
    // line; otherwise the flag starts at the margin.
    if (m_pFlag != nullptr) {
        if (record->GetFlagWord() != 0) {
            m_pFlag->SetText(ListText3(kRestrictionList, kFlagString));
            m_pFlag->FitToText();
            PlaceAndShow(m_pFlag, x, y);
            w = std::max(w, x + Width(m_pFlag));
            lineShown = true;
        } else {
            m_pFlag->Hide();
        }
    }
    x = kMargin;
    // With neither text shown, y stays put and the next block closes up to the name line.
    if (lineShown)
        y += (m_pRestriction != nullptr ? Height(m_pRestriction) : m_fFontSize) + 4.0f;
}

// Adds one section at the cursor: the caption and name on one line, the description view below.
// With x at 8, a caption 50 wide and a name 90 wide, w becomes at least 148. An empty name skips
// its line and also the indent, so the description then starts at the x passed in. An empty
// description adds nothing to y.
void CItemTooltipWindow::FillSection(const wchar_t* name, const wchar_t* description, int index, float& w, float& x,
                                     float& y, int captionFlag, const ITooltipItemRecord* record)
{
    if (index < 0 || index >= kSections)
        return;
    S_SECTION& section = m_Sections[static_cast<size_t>(index)];
    if (name != nullptr && name[0] != 0) {
        if (section.pCaption != nullptr) {
            section.pCaption->SetText(Text3(captionFlag != 0 ? kSectionCaptionAlt : kSectionCaption));
            section.pCaption->FitToText();
            PlaceAndShow(section.pCaption, x, y);
            x += Width(section.pCaption);
        }
        if (section.pName != nullptr) {
            // Format clears the shared scratch buffer before it reads its arguments, so name must
            // not point into that buffer.
            section.pName->SetText(Format(kSectionNameFormat, name));
            section.pName->FitToText();
            PlaceAndShow(section.pName, x, y);
            w = std::max(w, x + Width(section.pName));
            y += Height(section.pName) + 4.0f;
        }
        x = kIndent;
    }
    if (description != nullptr && description[0] != 0 && section.pView != nullptr) {
        // The record decides how the description is read: with one it is a format filled from
        // columns 38 to 41, without one it is shown exactly as it stands.
        if (record != nullptr) {
            // Data-file formats get exactly four integers; a field beyond them prints the
            // formatter's mark instead of reading past the arguments.
            section.pView->SetText(FormatWith(description, record->GetColumn(38), record->GetColumn(39),
                                              record->GetColumn(40), record->GetColumn(41)));
        } else {
            section.pView->SetText(description);
        }
        PlaceAndShow(section.pView, x, y);
        y += Height(section.pView) + 4.0f;
        w = std::max(w, x + static_cast<float>(section.pView->GetClientWidth()));
    }
    x = kMargin;
}

// The short form: names alone, as the null descriptions keep FillSection from showing the views.
// Section 0 is the skill from column 7, section 1 the effect row keyed by column 37. Both are
// hidden first, so nothing remains from an earlier item that had them.
void CItemTooltipWindow::FillSectionsBasic(const ITooltipItemRecord* record, float& w, float& x, float& y)
{
    if (record == nullptr)
        return;
    HideSections();
    const IItemTooltipContext& context = GetItemTooltipContext();
    if (const CSkillRecord* skill = context.FindSkill(static_cast<uint32_t>(record->GetColumn(7)))) {
        wchar_t name[kSectionNameUnits];
        // The copy happens in the same statement because a temporary string behind c_str would end
        // with it. An invalid main row gives an empty name, and the section stays hidden.
        CopyCut(name, kSectionNameUnits, skill->GetMainRow().IsValid() ? skill->GetMainRow().GetText(0).c_str() : L"");
        FillSection(name, nullptr, 0, w, x, y, 0, nullptr);
    }
    const CTableRowRef effect = FindRow(kEffectTableId, record->GetColumn(37));
    if (effect.IsValid()) {
        const std::wstring name = effect.GetText(0);
        FillSection(name.c_str(), nullptr, 1, w, x, y, 0, nullptr);
    }
}

// The long form, with the skill level and both descriptions. Given a second record, it adds a mark
// to the name of a skill or effect that differs between the two; a null one means no comparison.
void CItemTooltipWindow::FillSectionsDetailed(const ITooltipItemRecord* record, const ITooltipItemRecord* other,
                                              float& w, float& x, float& y, int captionFlag)
{
    if (record == nullptr)
        return;
    HideSections();
    const IItemTooltipContext& context = GetItemTooltipContext();
    const uint32_t skillId = static_cast<uint32_t>(record->GetColumn(7));
    if (const CSkillRecord* skill = context.FindSkill(skillId)) {
        const CTableRowRef& main = skill->GetMainRow();
        const std::wstring skillName = main.IsValid() ? main.GetText(0) : std::wstring();
        const std::wstring description = main.IsValid() ? main.GetText(1) : std::wstring();
        // Only the low byte is the level, and 0 counts as 1 so that the list index below cannot
        // become negative. A column value of 0x0103 gives level 3 and list entry 2.
        int level = record->GetColumn(8) & 0xFF;
        if (level == 0)
            level = 1;
        // The name is built in 48 units; a level format or mark that would overflow is cut.
        wchar_t name[kSectionNameUnits];
        // FormatWith returns the shared scratch buffer, which FillSection overwrites, so the
        // result is copied out first.
        CopyCut(name, kSectionNameUnits, FormatWith(ListText3(kSkillLevelList, level - 1), skillName.c_str()));
        if (other != nullptr && static_cast<uint32_t>(other->GetColumn(7)) != skillId) {
            const size_t used = std::wcslen(name);
            // The mark gets whatever room is left. After 40 units of name, 8 remain, enough for 7
            // units of mark and the terminator. CopyCut above leaves at most 47 units in use, so
            // there is always room for the terminator.
            CopyCut(name + used, kSectionNameUnits - used, Text3(kDifferentMark));
        }
        // The null record makes the skill's description appear unformatted, unlike the effect's
        // below.
        FillSection(name, description.c_str(), 0, w, x, y, captionFlag, nullptr);
    }
    const CTableRowRef effect = FindRow(kEffectTableId, record->GetColumn(37));
    if (effect.IsValid()) {
        const std::wstring rowName = effect.GetText(0);
        const std::wstring rowText = effect.GetText(1);
        if (other == nullptr || other->GetColumn(37) == record->GetColumn(37)) {
            FillSection(rowName.c_str(), rowText.c_str(), 1, w, x, y, captionFlag, record);
        } else {
            std::wstring name = rowName + Text3(kDifferentMark);
            // A marked effect name is not cut but dropped as a whole: 45 units plus a mark of 5
            // reach the limit and leave the section without its name line, while 49 in total still
            // show.
            if (name.size() >= 50)
                name.clear();
            FillSection(name.c_str(), rowText.c_str(), 1, w, x, y, captionFlag, record);
        }
    }
}

void CItemTooltipWindow::FillDescription(const wchar_t* text, float& w, float& x, float& y)
{
    // Hidden before the empty test, so an item without a description does not keep the previous
    // one's.
    HideOne(m_pDescriptionCaption);
    HideOne(m_pDescriptionView);
    if (text == nullptr || text[0] == 0)
        return;
    if (m_pDescriptionCaption != nullptr) {
        m_pDescriptionCaption->FitToText();
        PlaceAndShow(m_pDescriptionCaption, x, y);
        y += Height(m_pDescriptionCaption) + 4.0f;
    }
    x = kIndent;
    if (m_pDescriptionView != nullptr) {
        // Shows at most 120 units of the text; the last place is the terminator's.
        wchar_t description[121];
        CopyCut(description, 121, text);
        m_pDescriptionView->SetText(description);
        PlaceAndShow(m_pDescriptionView, x, y);
        y += Height(m_pDescriptionView) + 4.0f;
        w = std::max(w, x + static_cast<float>(m_pDescriptionView->GetClientWidth()));
    }
    x = kMargin;
}

// Sets texts, colours and sizes but no positions, and does not show the caption, separator or
// value; that is left to the caller. A value of 12.5 takes text 1276 in orange, while 0 and
// negative values take text 1278 in blue.
void CItemTooltipWindow::FillPercentRow(int index, float value, int captionText, int showDifference)
{
    if (index < 0 || index >= kStatRows)
        return;
    S_STAT_ROW& row = m_StatRows[static_cast<size_t>(index)];
    if (row.pCaption != nullptr) {
        row.pCaption->SetText(Text3(captionText));
        row.pCaption->SetTextColour(kLightBlue);
        row.pCaption->FitToText();
    }
    if (row.pSeparator != nullptr)
        row.pSeparator->FitToText();
    if (row.pValue != nullptr) {
        // Switched off before the text is set, so that a pair mode left on by an earlier use does
        // not carry over.
        row.pValue->SetPairMode(false);
        if (value > 0.0f) {
            row.pValue->SetText(Format(kPercentPositive, value));
            row.pValue->SetTextColour(kOrange);
        } else {
            row.pValue->SetText(Format(kPercentOther, value));
            row.pValue->SetTextColour(kBlue);
        }
        row.pValue->FitToText();
    }
    if (row.pDifference != nullptr) {
        // The difference label is only shown or collapsed here; its text and place are not
        // touched.
        if (showDifference != 0)
            row.pDifference->Show();
        else
            Collapse(row.pDifference);
    }
}

void CItemTooltipWindow::BuildNameOnly(const ITooltipItemRecord* record)
{
    if (record == nullptr)
        return;
    g_awcUIText[0] = L'\0';
    const wchar_t* name = record->GetText(ITooltipItemRecord::TEXT_NAME);
    // A name that does not fit the scratch buffer with its terminator is left out entirely, not
    // cut; the buffer then stays empty, as it does for null.
    if (name != nullptr && std::wcslen(name) + 1 <= static_cast<size_t>(kScratchUnits))
        CopyCut(g_awcUIText, kScratchUnits, name);
    HideAll();
    if (m_pName == nullptr)
        return;
    m_pName->SetText(g_awcUIText);
    m_pName->FitToText();
    PlaceAndShow(m_pName, kMargin, kMargin);
    // The frame is the name plus 16 each way: a name of 100 by 12 gives 116 by 28. FitToText has
    // to come first, as the size is read from the label.
    SetFrameSize(Width(m_pName) + 16.0f, Height(m_pName) + 16.0f);
}
