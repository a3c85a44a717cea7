/*
 * Puts together a list panel and a small name input and opens or closes them as the caller asks.
 * ShowInput switches the input and marks the list panel busy to match; ShowList switches the list
 * and then closes the input through ShowInput. Refresh passes the input's visibility on, so that
 * the buttons stay disabled while a name is being entered. Before Build these calls find no panels
 * and do nothing.
 */
#include "Client/UI/Windows/Ignore/IgnoreWindow.h"

#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/Ignore/IgnoreControllerSource.h"
#include "Client/UI/Windows/Ignore/IgnoreListPanel.h"

#include <new>

namespace {

constexpr int kOverlaySkin = 129;
constexpr int kFrameSkin = 130;
// Sub-window ids: the window's own id plus one of these, above every window id.
constexpr int32_t kListPanelBit = 0x100000;
constexpr int32_t kInputPanelBit = 0x200000;

} // namespace

CIgnoreWindow::CIgnoreWindow(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
    SetTypeCode(kTypeCode);
}

bool CIgnoreWindow::Build()
{
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kOverlaySkin));
    SetFrameSkin(g_UIImageTable.GetFrameSkin(kFrameSkin));
    SetSize(CUIPoint(236.0f, 252.0f));
    const int32_t id = GetId();

    m_pListPanel = new (std::nothrow) CIgnoreListPanel(GetClassCode(), id | kListPanelBit);
    if (m_pListPanel == nullptr)
        return false;
    AddChild(m_pListPanel);
    if (!m_pListPanel->Build())
        return false;
    m_pListPanel->SetPosition(CUIPoint(8.0f, 10.0f));
    m_pListPanel->Show();

    m_pInputPanel = new (std::nothrow) CUIWindow(GetClassCode(), id | kInputPanelBit);
    if (m_pInputPanel == nullptr)
        return false;
    AddChild(m_pInputPanel);
    m_pInputPanel->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kOverlaySkin));
    m_pInputPanel->SetSize(CUIPoint(180.0f, 40.0f));
    m_pNameField = new (std::nothrow) CUIEditBox();
    // A missing name field does not fail the build as a missing panel does, so GetNameField can
    // answer null even after Build returned true.
    if (m_pNameField != nullptr) {
        m_pInputPanel->AddChild(m_pNameField);
        m_pNameField->Create(S_IGNORE_VIEW::kNameUnits - 4);
        m_pNameField->SetPosition(CUIPoint(10.0f, 10.0f));
        m_pNameField->SetSize(CUIPoint(160.0f, 20.0f));
        m_pNameField->Show();
    }
    m_pInputPanel->Hide();
    return true;
}

void CIgnoreWindow::CentreOn(CUIElement& moved, const CUIElement& on)
{
    const CUIPoint& at = on.GetPosition();
    const CUIPoint& size = on.GetSize();
    const CUIPoint& own = moved.GetSize();
    // The list panel is 220 x 234 at (8, 10) and the input 180 x 40, which gives x = 8 + 110 - 90
    // = 28 and y = 10 + 117 - 20 = 107. Both positions must count from the same origin.
    moved.SetPosition(CUIPoint(at.GetPixelX() + size.GetPixelX() / 2.0f - own.GetPixelX() / 2.0f,
                               at.GetPixelY() + size.GetPixelY() / 2.0f - own.GetPixelY() / 2.0f));
}

bool CIgnoreWindow::GetSelectedEntry(S_IGNORE_VIEW& out) const
{
    if (m_pListPanel == nullptr || m_pListPanel->GetList() == nullptr)
        return false;
    // The id is looked up in the game's current list, not in the panel's copied rows, so an entry
    // removed since the last refresh answers false.
    return GetIgnoreControllerSource().FindEntry(m_pListPanel->GetList()->GetSelectedEntryId(), out);
}

void CIgnoreWindow::ShowInput(int show)
{
    if (m_pInputPanel == nullptr || m_pListPanel == nullptr)
        return;
    if (show != 0) {
        // Only a hidden input is centred; a repeated show leaves an open one where it is.
        if (m_pInputPanel->IsHidden()) {
            m_pInputPanel->RequestShow();
            CentreOn(*m_pInputPanel, *m_pListPanel);
            m_pInputPanel->Layout();
        }
    } else if (m_pInputPanel->IsVisible()) {
        m_pInputPanel->RequestClose();
    }
    // Runs even when the visibility did not change, so the controls are brought in line on each
    // call.
    m_pListPanel->SetBusy(show);
}

void CIgnoreWindow::ShowList(int show)
{
    if (m_pListPanel == nullptr)
        return;
    if (show != 0) {
        if (m_pListPanel->IsHidden()) {
            m_pListPanel->EnableControls(1);
            m_pListPanel->RequestShow();
        }
    } else if (m_pListPanel->IsVisible()) {
        m_pListPanel->RequestClose();
    }
    ShowInput(0);
}

void CIgnoreWindow::Refresh()
{
    if (m_pListPanel == nullptr || m_pInputPanel == nullptr)
        return;
    m_pListPanel->Refresh(m_pInputPanel->IsVisible() ? 1 : 0);
}
