/*
 * Turns a page's row table into labels, separators and option controls and drives those controls
 * as a group. Build creates everything from the table; Bind, Commit and ResetControls then walk
 * the controls in row order. Button clicks and control changes come back through HandleMessage,
 * which answers a reset itself and hands the other page commands to the parent window. m_Labels
 * and m_Controls are filled row by row, so one index names the same row in both. The page needs
 * its parent before Build, or its controls join no tab order.
 */
#include "Client/UI/Windows/Options/OptionPage.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Windows/MainMenu/MainMenuServices.h"
#include "Client/UI/Windows/Options/OptionControls.h"
#include "Client/UI/Windows/Options/OptionTables.h"

#include <new>

namespace {

constexpr uint32_t kLabelColour = 0xFFFFDB83u;
constexpr uint32_t kWarningColour = 0xFFFF6C6Cu;
constexpr int kSeparatorImage = 90;
constexpr int kResetText = 245;

// D must be the descriptor's real type, since the cast from void* cannot be checked; Build chooses
// it by nKind. The control keeps a reference to the descriptor, which therefore has to outlive it.
// When Create fails the control is already a child of the page, so it is destroyed rather than
// merely dropped.
template <class T, class D>
IOptionControl* MakeControl(CUIElement* pPage, const void* pDesc, float x, float y)
{
    T* pControl = new (std::nothrow) T(*static_cast<const D*>(pDesc));
    if (pControl == nullptr)
        return nullptr;
    pPage->AddChild(pControl);
    pControl->SetPosition(CUIPoint(x, y));
    if (!pControl->Create()) {
        pControl->Destroy();
        return nullptr;
    }
    pControl->Show();
    return pControl;
}

} // namespace

COptionPage::COptionPage(int page)
    : CUIWindow(kTaskFirstOptionPage.nClassCode, kTaskFirstOptionPage.nId + page), m_nPage(page)
{
}

COptionPage::~COptionPage() = default;

CUITextButton* COptionPage::AddButton(const wchar_t* caption, float x, float y, int32_t command)
{
    CUITextButton* pButton = new (std::nothrow) CUITextButton();
    if (pButton == nullptr)
        return nullptr;
    AddChild(pButton);
    pButton->SetCaption(caption);
    // The caption gets 24 units of room and the button is at least 96 wide: a text of 60 gives 84,
    // raised to 96, and one of 100 gives 124.
    const float width = g_UIFont.GetTextWidth(CUITextButton::kCaptionTextSize, caption != nullptr ? caption : L"") + 24.0f;
    pButton->SetSize(CUIPoint(width < 96.0f ? 96.0f : width, 24.0f));
    pButton->SetPosition(CUIPoint(x, y));
    pButton->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, command);
    pButton->Show();
    return pButton;
}

bool COptionPage::Build()
{
    const S_OPTION_ROW* rows = GetOptionPageRows(m_nPage);
    const int count = GetOptionRowCount(m_nPage);
    CUIElement* pWindow = CUIElement::GetParent();
    for (int i = 0; i < count; ++i) {
        const S_OPTION_ROW& row = rows[i];
        // Rows are 36 apart: row 0 sits at 18 and row 8 at 306, above the buttons at 338.
        const float y = 18.0f + 36.0f * float(i);
        CUILabel* pLabel = new (std::nothrow) CUILabel();
        if (pLabel == nullptr)
            return false;
        AddChild(pLabel);
        m_Labels.push_back(pLabel);
        pLabel->SetPosition(CUIPoint(10.0f, y));
        pLabel->SetSize(CUIPoint(252.0f, 14.0f));
        pLabel->SetText(row.nLabel >= 0 ? GetListText1(kOptionLabelList, row.nLabel) : L"");
        pLabel->FitToText();
        if (row.nHelp >= 0)
            pLabel->SetTooltipText(GetText1(row.nHelp));
        // A mouse target, so that the pointer resting on the label shows its help text.
        pLabel->AddStyle(UI_STYLE_MOUSE_TARGET);
        pLabel->SetTextColour(CColor32::FromArgb(kLabelColour));
        pLabel->Show();
        // A following row with a negative label belongs to the same block, so the line waits for
        // the block's last row: on page 1 it is left out under row 5 and drawn under row 6. The
        // last-row test comes first and keeps rows[i + 1] inside the table.
        if (i == count - 1 || rows[i + 1].nLabel >= 0) {
            CUIImage* pSeparator = new (std::nothrow) CUIImage();
            if (pSeparator == nullptr)
                return false;
            AddChild(pSeparator);
            pSeparator->SetImageById(kSeparatorImage, 646.0f, 2.0f);
            pSeparator->SetPosition(CUIPoint(8.0f, y + 14.0f + 8.0f));
            pSeparator->Show();
        }
        IOptionControl* pControl = nullptr;
        switch (row.nKind) {
        case OPTION_SLIDER:
            pControl = MakeControl<COptionSlider, S_OPTION_SLIDER>(this, row.pDescriptor, 271.0f, y - 2.0f);
            break;
        case OPTION_CHOICE:
            pControl = MakeControl<COptionRadioGroup, S_OPTION_CHOICE>(this, row.pDescriptor, 271.0f, y);
            break;
        case OPTION_CHECKS:
            pControl = MakeControl<COptionCheckGroup, S_OPTION_CHECKS>(this, row.pDescriptor, 266.0f, y - 5.0f);
            break;
        case OPTION_COMBO:
            pControl = MakeControl<COptionComboBox, S_OPTION_COMBO>(this, row.pDescriptor, 276.0f, y - 6.0f);
            break;
        default:
            break;
        }
        // An unknown kind ends the build as well, so m_Controls never holds null and the loops
        // over it need no test.
        if (pControl == nullptr)
            return false;
        m_Controls.push_back(pControl);
        if (pWindow != nullptr) {
            if (row.nKind == OPTION_CHECKS) {
                COptionCheckGroup* pGroup = static_cast<COptionCheckGroup*>(pControl);
                for (int b = 0; b < pGroup->GetBoxCount(); ++b)
                    pWindow->AddToTabOrder(pGroup->GetBox(b));
            } else {
                pWindow->AddToTabOrder(pControl->GetElement());
            }
        }
    }
    if (AddButton(GetText1(kResetText), 8.0f, 338.0f, OPTPAGE_RESET) == nullptr)
        return false;
    if (m_nPage == 2) {
        if (!GetMainMenuServices().HasAccount())
            if (CUILabel* pNote = AddLabel(GetText3(1379), 138.0f, 341.0f, UI_TAB_INDEX_NONE, 0))
                pNote->SetTextColour(CColor32::FromArgb(kWarningColour));
        // Placed level with the page's last row: with 8 rows, 18 + 252 - 5 = 265.
        AddButton(GetText1(413), 540.0f, 18.0f + 36.0f * float(count - 1) - 5.0f, OPTPAGE_LIST);
    }
    if (m_nPage == 0) {
        if (CUILabel* pNote = AddLabel(GetText1(416), 135.0f, 341.0f, UI_TAB_INDEX_NONE, 0))
            pNote->SetTextColour(CColor32::FromArgb(kLabelColour));
        AddButton(GetText1(417), 238.0f, 338.0f, OPTPAGE_PRESET1);
        AddButton(GetText1(418), 380.0f, 338.0f, OPTPAGE_PRESET2);
        AddButton(GetText1(419), 522.0f, 338.0f, OPTPAGE_PRESET3);
    }
    SetSize(CUIPoint(kWidth, kHeight));
    UpdateRowStates();
    return true;
}

void COptionPage::Bind()
{
    for (IOptionControl* p : m_Controls)
        p->BindValue();
    UpdateRowStates();
}

void COptionPage::Commit()
{
    for (IOptionControl* p : m_Controls)
        p->CommitValue();
}

void COptionPage::ResetControls()
{
    for (IOptionControl* p : m_Controls)
        p->ResetValue();
    UpdateRowStates();
}

void COptionPage::UpdateRowStates()
{
    // Row 0 showing 1 disables row 2, and row 1 showing 0 disables row 3, so the order of page 0's
    // table matters here. The size test covers a page whose Build stopped early.
    if (m_nPage != 0 || m_Controls.size() < 4)
        return;
    m_Controls[2]->GetElement()->SetDisabled(m_Controls[0]->GetShownValue() == 1);
    m_Controls[3]->GetElement()->SetDisabled(m_Controls[1]->GetShownValue() == 0);
}

IOptionControl* COptionPage::FindControl(const void* descriptor) const
{
    // Compares addresses, not contents: a copy of a descriptor with equal fields is not found.
    for (IOptionControl* p : m_Controls)
        if (p->GetDescriptor() == descriptor)
            return p;
    return nullptr;
}

IOptionControl* COptionPage::GetRowControl(int row) const
{
    return (row >= 0 && row < static_cast<int>(m_Controls.size())) ? m_Controls[static_cast<size_t>(row)] : nullptr;
}

CUILabel* COptionPage::GetRowLabel(int row) const
{
    return (row >= 0 && row < static_cast<int>(m_Labels.size())) ? m_Labels[static_cast<size_t>(row)] : nullptr;
}

int COptionPage::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        switch (msg.nSubId) {
        case OPTPAGE_RESET:
            ResetControls();
            return 1;
        case OPTCMD_CHANGED:
        case OPTPAGE_LIST:
        case OPTPAGE_PRESET1:
        case OPTPAGE_PRESET2:
        case OPTPAGE_PRESET3: {
            int result = 1;
            // The window acts first, since its handler may change values, and the row states are
            // then taken from what the controls show. Without a parent the command counts as
            // handled.
            if (CUIElement* pWindow = CUIElement::GetParent())
                result = pWindow->HandleMessage(msg);
            UpdateRowStates();
            return result;
        }
        default:
            break;
        }
    }
    return CUIWindow::HandleMessage(msg);
}
