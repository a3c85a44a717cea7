/*
 * Previews what one item record, the modifier, would change on another, the target. Create makes
 * the controls once; Fill rewrites them for each pair of records and does nothing unless all of
 * them exist, so its helpers use the pointers unchecked. With both records it runs FillPairLines,
 * FillRows and FillSections, the last two passing on a running bottom edge, and Finish fits frame,
 * buttons and window to it. Without a modifier only the header shows and the buttons are disabled.
 * The window is reused, so a fill also has to hide what it does not show.
 */
#include "Client/UI/Windows/Tooltip/ItemPreviewWindow.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/Tooltip/ItemTooltipContext.h"
#include "Client/UI/Windows/Tooltip/ItemTooltipLocal.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include <initializer_list>
#include <new>
#include <string>

using namespace itemtip;

namespace {

constexpr int kWindowSkin = 160;
constexpr float kFontSize = 14.0f;
constexpr int32_t kNoOwnerText = 120;
// The equipment kinds' images follow this UI image id.
constexpr int64_t kKindImageBase = 264;
constexpr uint32_t kEffectTableId = 0x4C99D785u;
constexpr float kLeftX[3] = {23.0f, 88.0f, 100.0f};    // caption, separator, value
constexpr float kRightX[3] = {221.0f, 286.0f, 298.0f};
constexpr float kSectionNameX = 57.0f;
constexpr float kSectionViewX = 23.0f;
constexpr float kButtonWidth = 96.0f;
constexpr float kButtonHeight = 20.0f;

// Creates a control without the mouse-target style and adds it to the parent. A failed allocation
// gives null, which Create carries on with and IsComplete reports at the end.
template <class T>
T* Make(CUIElement& parent)
{
    T* control = new (std::nothrow) T();
    if (control != nullptr) {
        control->RemoveStyle(UI_STYLE_MOUSE_TARGET);
        parent.AddChild(control);
    }
    return control;
}

// Text id 0 makes a label that stays blank until Fill gives it text; any other id sets a caption,
// fitted at once.
CUILabel* MakeLabel(CUIElement& parent, int textId, CColor32 colour, float x, float y)
{
    CUILabel* label = Make<CUILabel>(parent);
    if (label == nullptr)
        return nullptr;
    label->SetTextSize(kFontSize);
    label->SetTextColour(colour);
    if (textId != 0) {
        label->SetText(Text3(textId));
        label->FitToText();
    }
    label->SetPosition(CUIPoint(x, y));
    return label;
}

// Sets text and colour and then fits the label. The fit has to come after the text, since the
// layout places the next label by this one's width. The label must not be null.
void SetLabel(CUILabel* label, const wchar_t* text, CColor32 colour)
{
    label->SetText(text != nullptr ? text : L"");
    label->SetTextColour(colour);
    label->FitToText();
}

} // namespace

CItemPreviewWindow::CItemPreviewWindow(int32_t classCode, int32_t id)
    : CUIWindow(classCode, id), m_Rows(kStatRows), m_Sections(kSections)
{
}

CItemPreviewWindow::~CItemPreviewWindow() = default;

bool CItemPreviewWindow::Create()
{
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kWindowSkin));
    SetSize(CUIPoint(kWidth, 200.0f));
    // The stat frame first, so that it is drawn behind the rest.
    m_pStatFrame = Make<CUIControl>(*this);
    if (m_pStatFrame != nullptr) {
        m_pStatFrame->SetPosition(CUIPoint(0.0f, 0.0f));
        m_pStatFrame->SetSize(CUIPoint(kWidth, 120.0f));
    }
    m_pIcon = Make<CUIImageButton>(*this);
    if (m_pIcon != nullptr)
        m_pIcon->SetPosition(CUIPoint(14.0f, 14.0f));
    m_pSubtitle = MakeLabel(*this, 0, kGreen, 52.0f, 10.0f);
    m_pName = MakeLabel(*this, 0, kWhite, 52.0f, 28.0f);
    m_pAttachedName = MakeLabel(*this, 0, kWhite, 52.0f, 46.0f);
    m_pPair34Caption = MakeLabel(*this, 110, kCyan, 14.0f, 64.0f);
    m_pPair34Separator = MakeLabel(*this, 539, kCyan, 80.0f, 64.0f);
    m_pPair34Value = MakeLabel(*this, 0, kBlue, 94.0f, 64.0f);
    m_pPair34Increment = MakeLabel(*this, 0, kBlue, 94.0f, 64.0f);
    m_pPair36Caption = MakeLabel(*this, 111, kCyan, 180.0f, 64.0f);
    m_pPair36Separator = MakeLabel(*this, 539, kCyan, 250.0f, 64.0f);
    m_pPair36Current = MakeLabel(*this, 0, kWhite, 264.0f, 64.0f);
    m_pPair36Maximum = MakeLabel(*this, 0, kWhite, 264.0f, 64.0f);
    m_pPair36Difference = MakeLabel(*this, 0, kWhite, 264.0f, 64.0f);
    m_pTrailingCaption = MakeLabel(*this, 115, kCyan, 14.0f, 80.0f);
    m_pFirstButton = Make<CUITextButton>(*this);
    m_pSecondButton = Make<CUITextButton>(*this);
    // The buttons read OK and Cancel (text table 1, entries 0 and 1); what they do is the
    // controller's.
    const wchar_t* captions[2] = {GetText1(0), GetText1(1)};
    CUITextButton* buttons[2] = {m_pFirstButton, m_pSecondButton};
    for (int i = 0; i < 2; ++i) {
        if (buttons[i] == nullptr)
            continue;
        // Make took the mouse style off; a button needs it back to be clicked.
        buttons[i]->AddStyle(UI_STYLE_MOUSE_TARGET);
        buttons[i]->SetCaption(captions[i] != nullptr ? captions[i] : L"");
        buttons[i]->SetSize(CUIPoint(kButtonWidth, kButtonHeight));
        // Centres the pair with a gap of 8: the first button starts 100 left of the middle, the
        // second 4 right of it. The 0 for y is replaced by Finish.
        buttons[i]->SetPosition(CUIPoint(kWidth / 2.0f - kButtonWidth - 4.0f + float(i) * (kButtonWidth + 8.0f), 0.0f));
        buttons[i]->SetDisabled(true);
    }
    for (S_ROW& row : m_Rows) {
        row.pCaption = MakeLabel(*this, 0, kCyan, 0.0f, 0.0f);
        row.pSeparator = MakeLabel(*this, 539, kCyan, 0.0f, 0.0f);
        row.pValue = MakeLabel(*this, 0, kWhite, 0.0f, 0.0f);
        row.pDifference = MakeLabel(*this, 0, kWhite, 0.0f, 0.0f);
    }
    for (S_SECTION& section : m_Sections) {
        section.pCaption = MakeLabel(*this, 116, kCyan, 8.0f, 0.0f);
        section.pName = MakeLabel(*this, 0, kWhite, kSectionNameX, 0.0f);
        section.pView = Make<CUITextView>(*this);
        if (section.pView != nullptr) {
            section.pView->SetFontSize(kFontSize);
            section.pView->SetMargins(CUIPoint(0.0f, 0.0f));
            // Leaves 23 on both sides, so the text has kWidth less 46.
            section.pView->SetClientWidth(static_cast<int>(kWidth - 2.0f * kSectionViewX));
            // FillSections reads the view's height after setting the text, so the view has to grow
            // with its lines.
            section.pView->SetAutoHeight(true, -1, 1);
        }
    }
    HideDetails();
    return IsComplete();
}

// Checks the controls that the filling methods dereference. A control added to Create has to be
// added here too, or a failed allocation would reach Fill unnoticed.
bool CItemPreviewWindow::IsComplete() const
{
    for (const CUIElement* e : std::initializer_list<const CUIElement*>{
             m_pIcon, m_pSubtitle, m_pName, m_pAttachedName, m_pStatFrame, m_pPair34Caption, m_pPair34Separator,
             m_pPair34Value, m_pPair34Increment, m_pPair36Caption, m_pPair36Separator, m_pPair36Current,
             m_pPair36Maximum, m_pPair36Difference, m_pTrailingCaption, m_pFirstButton, m_pSecondButton})
        if (e == nullptr)
            return false;
    for (const S_ROW& row : m_Rows)
        if (row.pCaption == nullptr || row.pSeparator == nullptr || row.pValue == nullptr || row.pDifference == nullptr)
            return false;
    for (const S_SECTION& s : m_Sections)
        if (s.pCaption == nullptr || s.pName == nullptr || s.pView == nullptr)
            return false;
    return true;
}

void CItemPreviewWindow::HideDetails()
{
    for (CUIElement* e : std::initializer_list<CUIElement*>{
             m_pPair34Caption, m_pPair34Separator, m_pPair34Value, m_pPair34Increment, m_pPair36Caption,
             m_pPair36Separator, m_pPair36Current, m_pPair36Maximum, m_pPair36Difference, m_pTrailingCaption})
        HideOne(e);
    for (S_ROW& row : m_Rows)
        for (CUIElement* e : std::initializer_list<CUIElement*>{row.pCaption, row.pSeparator, row.pValue, row.pDifference})
            HideOne(e);
    for (S_SECTION& s : m_Sections)
        for (CUIElement* e : std::initializer_list<CUIElement*>{s.pCaption, s.pName, s.pView})
            HideOne(e);
}

// Sets the frame's height and hangs the rest below it: buttons 8 under the frame, window edge 43
// under it, which leaves 15 below the 20 high buttons. As the frame starts at 0, a height of 159
// puts the buttons at 167 and makes the window 202 high.
void CItemPreviewWindow::Finish(float frameHeight)
{
    m_pStatFrame->SetSize(CUIPoint(Width(m_pStatFrame), frameHeight));
    const float bottom = Top(m_pStatFrame) + Height(m_pStatFrame);
    for (CUITextButton* b : {m_pFirstButton, m_pSecondButton})
        b->SetPosition(CUIPoint(Left(b), bottom + 8.0f));
    SetSize(CUIPoint(Width(this), bottom + 43.0f));
}

// Fills the lines for value pairs 34 and 36. Labels that follow one another are placed at the
// right edge of the one before, so that one must be fitted by SetLabel first.
void CItemPreviewWindow::FillPairLines(const ITooltipItemRecord* modifier, const ITooltipItemRecord* target)
{
    m_pPair34Caption->Show();
    m_pPair34Separator->Show();
    SetLabel(m_pPair34Value, Format(543, target->GetPairValue(34, 0), target->GetPairValue(34, 1)), kBlue);
    m_pPair34Value->Show();
    // The increment is a fixed 1 and does not depend on the modifier.
    SetLabel(m_pPair34Increment, Format(1128, 1), kBlue);
    PlaceAndShow(m_pPair34Increment, Left(m_pPair34Value) + Width(m_pPair34Value), Top(m_pPair34Value));

    m_pPair36Caption->Show();
    m_pPair36Separator->Show();
    // White is set on each fill, since the tint below would otherwise stay from the modifier shown
    // before.
    SetLabel(m_pPair36Current, Format(544, target->GetPairValue(36, 0)), kWhite);
    m_pPair36Current->Show();
    SetLabel(m_pPair36Maximum, Format(545, target->GetPairValue(36, 1)), kWhite);
    PlaceAndShow(m_pPair36Maximum, Left(m_pPair36Current) + Width(m_pPair36Current), Top(m_pPair36Current));
    const int32_t m = modifier != nullptr ? modifier->GetPairValue(36, 1) : 0;
    if (m != 0) {
        // A gain of 5 shows in orange with text 1128, a loss of 5 in blue with text 1127; current
        // and maximum take the same colour.
        const CColor32 colour = m > 0 ? kOrange : kBlue;
        SetLabel(m_pPair36Difference, Format(m > 0 ? 1128 : 1127, m), colour);
        m_pPair36Current->SetTextColour(colour);
        m_pPair36Maximum->SetTextColour(colour);
        PlaceAndShow(m_pPair36Difference, Left(m_pPair36Maximum) + Width(m_pPair36Maximum), Top(m_pPair36Maximum));
    } else {
        m_pPair36Difference->Hide();
    }
    m_pTrailingCaption->Show();
}

// Lays the nonzero stats out in two columns and returns the bottom edge of the last row shown. A
// zero stat takes no place: if only stats 0, 2 and 3 have values, they go left, right, and left on
// the next line.
float CItemPreviewWindow::FillRows(const ITooltipItemRecord* modifier, const ITooltipItemRecord* target)
{
    // The running bottom starts at the stat area's top, so that with no row shown the sections
    // still come below the header lines.
    float bottom = kStatTop;
    float cursorY = kStatTop;
    bool rightColumn = false;
    for (int r = 0; r < kStatRows; ++r) {
        S_ROW& row = m_Rows[static_cast<size_t>(r)];
        // Rows beyond the stat count are hidden; the test also keeps them from reading past
        // kItemStats.
        const bool isStat = r < kItemStatCount;
        const int32_t v = isStat ? target->GetColumn(kItemStats[r].nColumn) : 0;
        if (!isStat || v == 0) {
            for (CUIElement* e : std::initializer_list<CUIElement*>{row.pCaption, row.pSeparator, row.pValue, row.pDifference})
                e->Hide();
            continue;
        }
        const S_ITEM_STAT& stat = kItemStats[r];
        SetLabel(row.pCaption, Text3(stat.nCaptionText), kCyan);
        row.pSeparator->FitToText();
        // A pair shows v and v plus the second column, so 10 and 5 read as 10 and 15.
        const wchar_t* valueText = stat.eKind == STAT_PAIR
                                       ? Format(549, v, v + target->GetColumn(kPairSecondColumn))
                                       : FormatStatValue(stat, v);
        SetLabel(row.pValue, valueText, kWhite);
        // The modifier's column is a percentage of the target's value, 100 meaning no change; a
        // missing modifier counts as 100.
        const int32_t p = modifier != nullptr ? modifier->GetColumn(stat.nColumn) : 100;
        const wchar_t* difference = nullptr;
        CColor32 colour = kWhite;
        if (p != 100) {
            if (stat.eKind == STAT_TENTHS) {
                // The value is in tenths: p = 120 and v = 15 give 0.2 * 15 / 10 = 0.3. A change
                // smaller than 0.1 gets no difference text, as with p = 105 and v = 10, which give
                // 0.05.
                const double d = (p / 100.0 - 1.0) * v / 10.0;
                if (d <= -0.1)
                    difference = Format(1125, d);
                else if (d >= 0.1)
                    difference = Format(1126, d);
                colour = d < 0.0 ? kBlue : kOrange;
            } else {
                // Integer arithmetic in 64 bits: the quotient cut toward zero, no overflow.
                const int64_t d64 = (static_cast<int64_t>(p) - 100) * v / 100;
                const int32_t d = static_cast<int32_t>(d64);
                if (d < 0)
                    difference = Format(1127, d);
                else if (d > 0)
                    difference = Format(1128, d);
                colour = d < 0 ? kBlue : kOrange;
            }
        }
        if (difference != nullptr) {
            SetLabel(row.pDifference, difference, colour);
            row.pValue->SetTextColour(colour);
        }
        const float* xs = rightColumn ? kRightX : kLeftX;
        PlaceAndShow(row.pCaption, xs[0], cursorY);
        PlaceAndShow(row.pSeparator, xs[1], cursorY);
        PlaceAndShow(row.pValue, xs[2], cursorY);
        if (difference != nullptr)
            PlaceAndShow(row.pDifference, xs[2] + Width(row.pValue) + 5.0f, cursorY);
        else
            row.pDifference->Hide();
        bottom = Top(row.pCaption) + Height(row.pCaption);
        // The line advances only after its right half is filled, by the caption's height plus 3.
        if (rightColumn)
            cursorY += Height(row.pCaption) + 3.0f;
        rightColumn = !rightColumn;
    }
    return bottom;
}

// Places the skill and the effect section below the given edge and returns the new one. A section
// without data is hidden and leaves the edge alone, so the effect moves up when there is no skill.
float CItemPreviewWindow::FillSections(const ITooltipItemRecord* modifier, const ITooltipItemRecord* target,
                                       float bottom)
{
    // Section 0: the target's skill.
    S_SECTION& skill = m_Sections[0];
    const CSkillRecord* record = GetItemTooltipContext().FindSkill(static_cast<uint32_t>(target->GetColumn(7)));
    if (record != nullptr) {
        std::wstring name;
        record->GetNameText(name);
        std::wstring description;
        record->GetDescriptionText(description);
        SetLabel(skill.pCaption, Text3(116), kCyan);
        SetLabel(skill.pName, name.c_str(), kWhite);
        skill.pView->SetTextColour(kWhite);
        skill.pView->SetText(description.c_str());
        PlaceAndShow(skill.pCaption, 8.0f, bottom + 4.0f);
        PlaceAndShow(skill.pName, kSectionNameX, bottom + 4.0f);
        // With bottom 100 and a name 14 high, caption and name stand at 104 and the view at 122.
        PlaceAndShow(skill.pView, kSectionViewX, bottom + 4.0f + Height(skill.pName) + 4.0f);
        bottom = Top(skill.pView) + Height(skill.pView);
    } else {
        skill.pCaption->Hide();
        skill.pName->Hide();
        skill.pView->Hide();
    }
    // Section 1: the modifier's effect when it links one, else the target's.
    S_SECTION& effect = m_Sections[1];
    // A nonzero column 37 in the modifier wins even if its row is not found; the section is then
    // hidden and does not fall back to the target's effect.
    const bool fromModifier = modifier != nullptr && modifier->GetColumn(37) != 0;
    const ITooltipItemRecord* source = fromModifier ? modifier : target;
    const CTableRowRef row = FindRow(kEffectTableId, source->GetColumn(37));
    if (row.IsValid()) {
        const std::wstring name = row.GetText(0);
        const std::wstring format = row.GetText(1);
        const CColor32 caption = fromModifier ? kOrange : kCyan;
        const CColor32 text = fromModifier ? kOrange : kWhite;
        SetLabel(effect.pCaption, Text3(116), caption);
        SetLabel(effect.pName, name.c_str(), text);
        effect.pView->SetTextColour(text);
        // The four values come from the record that supplied the effect id, so text and numbers
        // belong together.
        effect.pView->SetText(FormatWith(format.c_str(), source->GetColumn(38), source->GetColumn(39),
                                         source->GetColumn(40), source->GetColumn(41)));
        PlaceAndShow(effect.pCaption, 8.0f, bottom + 4.0f);
        PlaceAndShow(effect.pName, kSectionNameX, bottom + 4.0f);
        PlaceAndShow(effect.pView, kSectionViewX, bottom + 4.0f + Height(effect.pName) + 4.0f);
        bottom = Top(effect.pView) + Height(effect.pView);
    } else {
        effect.pCaption->Hide();
        effect.pName->Hide();
        effect.pView->Hide();
    }
    return bottom;
}

void CItemPreviewWindow::Fill(int both, const ITooltipItemRecord* modifier, const ITooltipItemRecord* target)
{
    if (!IsComplete() || target == nullptr)
        return;
    // Header: the target's equipment-kind image and texts. A kind whose image lies past the
    // image table shows the empty image; one so large that the sum overflows is such a kind.
    const int64_t icon = static_cast<int64_t>(target->GetDetailColumn(1)) + kKindImageBase;
    // A detail column of 5 shows image 269.
    m_pIcon->SetIconById(icon <= INT32_MAX ? static_cast<int>(icon) : -1);
    // The label's own colour is passed back in, because SetLabel sets one each time.
    SetLabel(m_pSubtitle, target->GetText(ITooltipItemRecord::TEXT_SUBTITLE), m_pSubtitle->GetTextColour());
    SetLabel(m_pName, target->GetText(ITooltipItemRecord::TEXT_NAME), m_pName->GetTextColour());
    const wchar_t* attached = target->GetText(ITooltipItemRecord::TEXT_ATTACHED_NAME);
    SetLabel(m_pAttachedName, attached != nullptr && attached[0] != 0 ? attached : Text3(kNoOwnerText),
             m_pAttachedName->GetTextColour());

    if (both == 0 || modifier == nullptr) {
        HideDetails();
        m_pFirstButton->SetDisabled(true);
        m_pSecondButton->SetDisabled(true);
        // The header-only window ends just below where the hidden pair line starts: 64 + 9 makes
        // the frame 73 high and the window 116.
        Finish(Top(m_pPair34Value) + 9.0f);
        return;
    }
    FillPairLines(modifier, target);
    float bottom = FillRows(modifier, target);
    bottom = FillSections(modifier, target, bottom);
    m_pFirstButton->SetDisabled(false);
    m_pSecondButton->SetDisabled(false);
    Finish(bottom + 9.0f);
}
