/*
 * Builds a small confirmation panel once and rewrites its contents for a given command. Build
 * stacks the controls from top to bottom with a running y and leaves the panel hidden; Fill stores
 * the command in the button's binding, then chooses the text and one row of costs. Build has to
 * come first, but Fill checks each control for null, so one that could not be made is simply
 * passed over.
 */
#include "Client/UI/Windows/PlayerStatus/RequestConfirmPanel.h"

#include "Client/Base/TaskAddresses.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusController.h"

#include <new>

namespace {
// Marks a cost without an amount; Fill tests for a value below 0, so a cost of 0 would still be
// written as a number.
constexpr int32_t kNoCost = -1;
// The cost rows; a row is picked by the request and the choice state.
constexpr int32_t kCostRows[5][CRequestConfirmPanel::kLabelCount] = {
    {30, 10, 10, kNoCost},
    {kNoCost, kNoCost, kNoCost, kNoCost},
    {75, 10, 10, kNoCost},
    {300, 50, 50, 50},
    {kNoCost, kNoCost, kNoCost, kNoCost},
};
constexpr int kFirstRequestText = 810;   // request 3113
constexpr int kSecondRequestText = 809;  // request 3114
constexpr int kNoCostText = 954;
constexpr int kFirstCostText = 815;
constexpr int kOtherCostText = 816;
constexpr float kPanelWidth = 240.0f;
constexpr float kPanelMargin = 8.0f;
constexpr float kPanelViewHeight = 40.0f;
constexpr float kPanelLineHeight = 18.0f;
} // namespace

CRequestConfirmPanel::CRequestConfirmPanel() : CUIWindow(kTaskHudConfirmPanel) {}

int CRequestConfirmPanel::Build()
{
    float y = kPanelMargin;
    m_pTextView = new (std::nothrow) CUITextView();
    if (m_pTextView != nullptr) {
        AddChild(m_pTextView);
        m_pTextView->SetPosition(CUIPoint(kPanelMargin, y));
        m_pTextView->SetSize(CUIPoint(kPanelWidth - 2.0f * kPanelMargin, kPanelViewHeight));
        m_pTextView->Show();
    }
    // The view's space is kept even when the view is missing, so the labels start at 8 + 40 + 4 =
    // 52, while a label that fails gives up its line to the next one.
    y += kPanelViewHeight + 4.0f;
    for (CUILabel*& label : m_apLabels) {
        label = new (std::nothrow) CUILabel();
        if (label == nullptr)
            continue;
        AddChild(label);
        label->SetPosition(CUIPoint(kPanelMargin, y));
        label->Show();
        y += kPanelLineHeight;
    }
    m_pConfirm = new (std::nothrow) CUITextButton();
    if (m_pConfirm != nullptr) {
        AddChild(m_pConfirm);
        m_pConfirm->SetPosition(CUIPoint(kPanelMargin, y + 4.0f));
        m_pConfirm->SetSize(CUIPoint(70.0f, 22.0f));
        // The controller runs the command that the fill leaves in value 2 of this entry.
        const int32_t self[9] = {GetClassCode(), GetId()};
        m_pConfirm->SetNotifyBinding(kConfirmEntry, MakeBindingId(CPlayerStatusController::kId, 6), self);
        m_pConfirm->Show();
        y += 30.0f;
    }
    // With every control made, y runs from 52 to 124 after the labels and to 154 after the button,
    // so the panel is 162 high.
    SetSize(CUIPoint(kPanelWidth, y + kPanelMargin));
    Hide();
    return 1;
}

void CRequestConfirmPanel::Fill(int32_t command, bool stateFlag, bool choiceFlag2)
{
    if (m_pConfirm != nullptr)
        m_pConfirm->SetNotifyBindingArg(kConfirmEntry, 0, command);
    int row = 0;
    int text = 0;
    if (command == CPlayerStatusController::CMD_REQUEST_3113) {
        text = kFirstRequestText;
        row = stateFlag ? 0 : 2;
    } else if (command == CPlayerStatusController::CMD_REQUEST_3114) {
        text = kSecondRequestText;
        // A clear choiceFlag2 alone selects row 3 with the costs 300, 50, 50 and 50; once it is
        // set, stateFlag picks row 1 or row 4, and both hold no costs.
        row = !choiceFlag2 ? 3 : (stateFlag ? 1 : 4);
    }
    if (text != 0 && m_pTextView != nullptr)
        m_pTextView->SetText(GetText3(text));
    for (int i = 0; i < kLabelCount; ++i) {
        if (m_apLabels[i] == nullptr)
            continue;
        const int32_t value = kCostRows[row][i];
        wchar_t label[64];
        if (value < 0)
            FormatText(label, GetText3(kNoCostText));
        else
            FormatText(label, GetText3(i == 0 ? kFirstCostText : kOtherCostText), value);
        m_apLabels[i]->SetText(label);
    }
}
