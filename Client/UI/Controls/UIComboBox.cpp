#include "Client/UI/Controls/UIComboBox.h"

#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Lists/UITextList.h"

#include <algorithm>
#include <new>

CUIComboBox::CUIComboBox(int32_t mode) : m_nMode(mode) {}

bool CUIComboBox::Create(int32_t /*n*/)
{
    SetTypeCode(UI_CONTROL_COMBO_BOX);
    AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET);
    const CUIImageTable& t = g_UIImageTable;
    if (m_pButton == nullptr) {
        m_pButton = new (std::nothrow) CUITextButton();
        if (m_pButton == nullptr)
            return false;
        AddChild(m_pButton);
        m_pButton->SetSize(CUIPoint(60, 24));
        m_pButton->SetPosition(CUIPoint(0, 0));
        m_pButton->SetCaption(L"");
        m_pButton->SetStateSkins(t.GetFrameSkin(111), t.GetFrameSkin(111), t.GetFrameSkin(114), t.GetFrameSkin(111));
        m_pButton->SetFrameSkin(t.GetFrameSkin(112));
        m_pButton->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, kButtonClick);
        m_pButton->SetNotifyCommand(UI_BUTTON_NOTIFY_FOCUS, kButtonFocus);
        m_pButton->SetListener(this);
        m_pButton->Show();
    }
    if (m_pList == nullptr) {
        auto* list = new (std::nothrow) CUITextList();
        if (list == nullptr)
            return false;
        AddChild(list);
        if (!list->Create()) {
            RemoveChild(list);
            list->Destroy();
            return false;
        }
        m_pList = list;
        list->SetFrameSkin(t.GetFrameSkin(102));
        list->SetOverlaySkin(t.GetFrameSkin(102));
        list->SetControlStateBits(UI_LIST_BACKGROUND, true);
        list->SetMargins(4, 4, 6, 8);
        list->SetTextColour(CColor32::FromArgb(0xFF080808u));
        list->SetTextStyle(1);
        list->SetRowHeight(22);
        list->SetRowGap(0);
        list->SetRowInsetLeft(4);
        list->SetRowInsetRight(14);
        list->SetTextColumnX(4);
        list->SetUpArrowSkin(t.GetFrameSkin(51), 0);
        list->SetUpArrowSkin(t.GetFrameSkin(52), 2);
        list->SetUpArrowSkin(t.GetFrameSkin(53), 1);
        list->SetDownArrowSkin(t.GetFrameSkin(48), 0);
        list->SetDownArrowSkin(t.GetFrameSkin(49), 2);
        list->SetDownArrowSkin(t.GetFrameSkin(50), 1);
        list->SetTrackSkins(t.GetFrameSkin(46), t.GetFrameSkin(47), 0);
        list->AttachScrollBar(false);
        list->SetSize(CUIPoint(m_pButton->GetSize().GetPixelX(), 10.0f * 22.0f + 4.0f + 8.0f));
        m_nVisibleRows = 10;
        list->AddStyle(UI_STYLE_MOUSE_TARGET);
        list->SetControlStateBits(UI_LIST_NOTIFY_SELECTION, true);
        list->SetListener(this);
        list->SetNotifyCommand(2, kListEnter);
        list->SetNotifyCommand(6, kListCancel);
        list->SetNotifyCommand(5, kListFocusLost);
        list->Hide();
    }
    m_nIndexAtOpening = -1;
    return true;
}

void CUIComboBox::OnDestroy()
{
    m_pButton = nullptr;  // children: they go with the tree
    m_pList = nullptr;
    CUIControl::OnDestroy();
}

const wchar_t* CUIComboBox::GetCaption() const
{
    return m_pButton != nullptr ? m_pButton->GetCaptionText() : L"";
}

void CUIComboBox::FitListRows()
{
    if (m_pList == nullptr)
        return;
    const int32_t rows = std::min(m_nVisibleRows, m_pList->GetItemCount());
    const float height = float(rows) * m_pList->GetPitch() + m_pList->GetMarginTop() + m_pList->GetMarginBottom();
    m_pList->SetSize(CUIPoint(m_pList->GetSize().GetPixelX(), height));
}

int CUIComboBox::AddItem(const wchar_t* text, int32_t entryId)
{
    if (text == nullptr || m_pList == nullptr)
        return 0;
    const int32_t count = m_pList->GetItemCount();
    m_pList->AddRow(entryId < -99 ? count : entryId, text);
    if (count + 1 <= m_nVisibleRows)
        FitListRows();
    if (m_pList->GetItemCount() == 1) {
        SelectIndex(0, 0);
        FireNotify(kNotifyChoice);
    }
    return 1;
}

void CUIComboBox::Clear()
{
    if (m_pList != nullptr)
        m_pList->Clear();
    SelectIndex(-1, 0);
}

bool CUIComboBox::SelectIndex(int32_t index, int32_t notifyList)
{
    if (m_pList != nullptr && index >= 0 && index < m_pList->GetItemCount()) {
        if (m_pButton != nullptr)
            m_pButton->SetCaption(m_pList->GetRowText(index));
        m_pList->SelectAndScroll(index, true, notifyList != 0);
        return true;
    }
    if (m_pButton != nullptr)
        m_pButton->SetCaption(L"");
    return false;
}

void CUIComboBox::Select(int32_t index)
{
    if (SelectIndex(index, 0))
        FireNotify(kNotifyChoice);
}

int32_t CUIComboBox::GetSelectedIndex() const
{
    return m_pList == nullptr || m_pList->GetItemCount() == 0 ? -1 : m_pList->GetSelectedRow();
}

int32_t CUIComboBox::GetSelectedEntryId() const
{
    return m_pList == nullptr || m_pList->GetItemCount() == 0 ? -1 : m_pList->GetSelectedEntryId();
}

void CUIComboBox::SetVisibleRows(int32_t n)
{
    m_nVisibleRows = n;
    FitListRows();
}

void CUIComboBox::SetSize(const CUIPoint& size)
{
    CUIControl::SetSize(size);
    if (m_pButton != nullptr) {
        m_pButton->SetSize(size);
        m_pButton->SetCaptionSize(size);
    }
    if (m_pList != nullptr)
        m_pList->SetSize(CUIPoint(size.GetPixelX(), m_pList->GetSize().GetPixelY()));
}

CUIElement* CUIComboBox::GetFocusTarget()
{
    return m_pButton != nullptr ? static_cast<CUIElement*>(m_pButton) : this;
}

int CUIComboBox::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    if (m_pList != nullptr)
        m_pList->OnKeyInput(ev);
    return CUIElement::OnKeyInput(ev);
}

int CUIComboBox::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    return m_pList != nullptr ? m_pList->OnMouse(ev, local, nFlag) : 0;
}

bool CUIComboBox::IsOpen() const
{
    return m_pList != nullptr && m_pList->IsVisible();
}

void CUIComboBox::ReleaseListFocus()
{
    if (m_pList != nullptr && GetFocus() == m_pList)
        KillFocus();
    if (m_pButton != nullptr)
        SetFocus(m_pButton, false);
}

void CUIComboBox::Open()
{
    if (m_pList == nullptr || m_pButton == nullptr)
        return;
    m_pList->SetPosition(CUIPoint(0, m_pButton->GetSize().GetPixelY()));
    const float bottom = m_pList->GetScreenPosition().GetPixelY() + m_pList->GetSize().GetPixelY();
    if (bottom > float(GetUIServices().GetScreenHeight()))
        m_pList->SetPosition(CUIPoint(0, -m_pList->GetSize().GetPixelY()));
    m_nIndexAtOpening = m_pList->GetSelectedRow();
    m_pList->Show();
    m_pList->RaiseToTop();
    GetUIServices().RecordWindow(m_pList);
    SetFocus(m_pList, false);
}

void CUIComboBox::Cancel(bool bReleaseFocus)
{
    if (m_nIndexAtOpening >= 0)
        SelectIndex(m_nIndexAtOpening, 0);
    if (bReleaseFocus)
        ReleaseListFocus();
    if (m_pList != nullptr)
        m_pList->Hide();
}

int CUIComboBox::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIControl::HandleMessage(msg);
    switch (msg.nSubId) {
    case kButtonClick:
        if (IsOpen()) {
            m_pList->Hide();
            SelectIndex(m_nIndexAtOpening, 0);
            if (GetFocus() == m_pList)
                KillFocus();
            SetFocus(m_pButton, false);
            FireNotify(kNotifyChoice);
            m_nReopenGuard = 0;
        } else if (m_nReopenGuard) {
            m_nReopenGuard = 0;
        } else if (m_pList != nullptr && m_pList->GetItemCount() > 0) {
            Open();
        }
        return 1;
    case kButtonFocus:
        m_nReopenGuard = m_pList != nullptr && static_cast<int32_t>(msg.anParam[0]) == m_pList->GetId() ? 1 : 0;
        return 1;
    case UI_LIST_EVENT_SELECTION: {
        const int32_t row = static_cast<int32_t>(msg.anParam[0]);
        const int32_t previous = static_cast<int32_t>(msg.anParam[1]);
        const int32_t value = static_cast<int32_t>(msg.anParam[2]);
        if (row != previous)
            SelectIndex(row, value);
        if (value != 0 && IsOpen()) {
            m_nIndexAtOpening = -1;
            m_pList->Hide();
            ReleaseListFocus();
            FireNotify(kNotifyChoice);
        }
        return 1;
    }
    case kListEnter:
        if (m_pList != nullptr)
            SelectIndex(m_pList->GetSelectedRow(), 0);
        m_nIndexAtOpening = -1;
        if (IsOpen())
            m_pList->Hide();
        ReleaseListFocus();
        FireNotify(kNotifyChoice);
        return 1;
    case kListCancel:
    case UI_EVENT_ESCAPE:
        Cancel(true);
        return 1;
    case kListFocusLost:
        Cancel(false);
        return 1;
    case UI_EVENT_ENTER:
        if (IsOpen()) {
            m_nIndexAtOpening = -1;
            m_pList->Hide();
            ReleaseListFocus();
        }
        return 1;
    case UI_EVENT_FOCUS_LOST:
        if (IsOpen()) {
            m_pList->Hide();
            if (m_nIndexAtOpening >= 0)
                SelectIndex(m_nIndexAtOpening, 0);
        }
        return CUIControl::HandleMessage(msg);
    case UI_EVENT_FOCUS_MOVE:
        if (CUIElement* parent = GetParent()) {
            S_TASK_MESSAGE move(parent->GetClassCode(), parent->GetId(), TASK_KIND_DATA, UI_EVENT_FOCUS_MOVE,
                                reinterpret_cast<TaskPayloadWord>(this));
            parent->HandleMessage(move);
        }
        return 1;
    case UI_EVENT_TAKE_FOCUS:
        if (m_pButton != nullptr)
            SetFocus(m_pButton, true);
        return 1;
    default:
        return CUIControl::HandleMessage(msg);
    }
}
