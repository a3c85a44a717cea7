/*
 * Builds the ignore list with its three buttons and keeps their enabled state in step with the
 * list's contents. Build creates the controls; Refresh recopies the rows into the member source
 * that the list view reads, and EnableControls and SetBusy switch the controls. The full check
 * asks the game's source directly, while the empty check looks at the panel's own rows, so Refresh
 * has to run after the ignore list changes.
 */
#include "Client/UI/Windows/Ignore/IgnoreListPanel.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Lists/UIListView.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kAddText = 798;   // text table 3: "Add"; buttons B and C carry no caption here
constexpr int kListSkin = 126;
constexpr int kSelectionSkin = 115;
constexpr float kWidth = 220.0f;
constexpr float kListHeight = 200.0f;
constexpr float kRowHeight = 18.0f;

bool IsFull()
{
    return GetIgnoreControllerSource().GetCount() >= IIgnoreControllerSource::kCapacity;
}

// Null is accepted because the controls are missing until Build has made them and again after
// OnDestroy.
void SetOff(CUIElement* control, bool disabled)
{
    if (control != nullptr)
        control->SetDisabled(disabled);
}

} // namespace

CIgnoreListPanel::CIgnoreListPanel(int32_t classCode, int32_t id) : CUIWindow(classCode, id), m_pSource(&m_OwnSource)
{
}

CIgnoreListPanel::~CIgnoreListPanel()
{
    // The list keeps a plain pointer to the member source.
    if (m_pList != nullptr)
        m_pList->SetDataSource(nullptr);
}

void CIgnoreListPanel::OnDestroy()
{
    // The row source is taken back while the list pointer is still held; the cleared pointers then
    // make the destructor and later calls skip the controls.
    if (m_pList != nullptr)
        m_pList->SetDataSource(nullptr);
    m_pList = nullptr;
    m_pAddButton = m_pButtonB = m_pButtonC = nullptr;
    CUIWindow::OnDestroy();
}

bool CIgnoreListPanel::Build()
{
    const CUIImageTable& table = g_UIImageTable;
    SetSize(CUIPoint(kWidth, kListHeight + 34.0f));

    auto* list = new (std::nothrow) CUIListView();
    if (list == nullptr)
        return false;
    AddChild(list);
    if (!list->Create())
        return false;
    // Set only once Create has succeeded, so the null checks elsewhere treat a half-made list as
    // absent.
    m_pList = list;
    list->AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET);
    list->SetControlStateBits(UI_LIST_BACKGROUND, true);
    list->SetFrameSkin(table.GetFrameSkin(kListSkin));
    list->SetSelectionFrame(table.GetFrameSkin(kSelectionSkin));
    list->SetMargins(4.0f, 4.0f, 4.0f, 4.0f);
    list->SetRowHeight(kRowHeight);
    list->SetDataSource(m_pSource);
    const float xs[1] = {0.0f};
    const float ws[1] = {kWidth - 30.0f};
    list->SetColumns(1, xs, ws, 4.0f);
    list->SetPosition(CUIPoint(0.0f, 0.0f));
    list->SetSize(CUIPoint(kWidth, kListHeight));
    list->Show();

    CUITextButton** buttons[3] = {&m_pAddButton, &m_pButtonB, &m_pButtonC};
    for (int i = 0; i < 3; ++i) {
        auto* button = new (std::nothrow) CUITextButton();
        if (button == nullptr)
            return false;
        AddChild(button);
        *buttons[i] = button;
        button->SetCaption(i == 0 ? GetText3(kAddText) : L"");
        button->SetSize(CUIPoint(68.0f, 22.0f));
        // The buttons start at x = 4, 76 and 148; the last one ends at 216, inside the panel's
        // 220.
        button->SetPosition(CUIPoint(4.0f * float(i + 1) + 68.0f * float(i), kListHeight + 8.0f));
        button->Show();
    }
    return true;
}

int CIgnoreListPanel::EnableControls(int flag)
{
    if (flag == 0)
        return 1;
    SetOff(m_pList, false);
    SetOff(m_pAddButton, IsFull());
    const bool noRows = m_pList == nullptr || m_pList->GetItemCount() == 0;
    SetOff(m_pButtonB, noRows);
    SetOff(m_pButtonC, noRows);
    return 1;
}

void CIgnoreListPanel::SetBusy(int busy)
{
    if (busy == 0) {
        EnableControls(1);
        return;
    }
    for (CUIElement* control : {static_cast<CUIElement*>(m_pList), static_cast<CUIElement*>(m_pAddButton),
                                static_cast<CUIElement*>(m_pButtonB), static_cast<CUIElement*>(m_pButtonC)})
        SetOff(control, true);
}

void CIgnoreListPanel::Refresh(int inputOpen)
{
    if (m_pSource == nullptr)
        return;
    m_pSource->Rebuild();
    if (inputOpen == 0) {
        // While the input is open SetBusy has disabled the buttons, and setting them here would
        // enable them again behind it.
        SetOff(m_pAddButton, IsFull());
        const bool empty = m_pSource->GetCount() == 0;
        SetOff(m_pButtonB, empty);
        SetOff(m_pButtonC, empty);
    }
    KeepSelectionInRange();
}

// When rows vanish, the selection moves to the last one left: row 5 selected with 5 rows left
// becomes row 4. A selection of -1 passes the first test and stays, and an empty list is left as
// it is.
void CIgnoreListPanel::KeepSelectionInRange()
{
    if (m_pList == nullptr)
        return;
    const int32_t selected = m_pList->GetSelectedRow();
    const int32_t count = m_pList->GetItemCount();
    if (selected < count || count == 0)
        return;
    const int32_t row = std::max(0, std::min(selected, count - 1));
    m_pList->SetSelection(row, 0, false);
    m_pList->EnsureVisible(true);
}
