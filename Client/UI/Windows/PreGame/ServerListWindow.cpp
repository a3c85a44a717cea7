/*
 * Shows the servers of the chosen world and reports the player's choice to the main-menu panel.
 * Build makes the controls and the row source, then Fill reads the servers, sorts them and selects
 * the last row. Selection events switch the OK button, and OK and Cancel both end as commands
 * posted to the panel, which acts on them later. The list reads from a source this window owns, so
 * the two must be parted before the source is deleted.
 */
#include "Client/UI/Windows/PreGame/ServerListWindow.h"

#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"
#include "Client/UI/Windows/PreGame/PreGameParts.h"
#include "Client/UI/Windows/PreGame/PreGameSource.h"
#include "Client/UI/Windows/PreGame/ServerListSource.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {
constexpr int kHeaderImage = 349;
constexpr int kListEnterSlot = 2;
} // namespace

CServerListWindow::CServerListWindow() : CUIWindow(kTaskMenuServerList) {}

CServerListWindow::~CServerListWindow()
{
    // A window deleted without OnDestroy still frees its rows here; after OnDestroy the pointer is
    // null and this does nothing.
    delete m_pSource;
}

bool CServerListWindow::Build()
{
    using namespace pregame;
    DressWindow(this, kHeaderImage);
    if (AddCaption(this, Text2(21), 26.0f, 40.0f, 14.0f, kCaptionColour) == nullptr ||
        AddCaption(this, Text2(22), 320.0f, 40.0f, 14.0f, kCaptionColour) == nullptr)
        return false;
    m_pSource = new (std::nothrow) CServerListSource();
    if (m_pSource == nullptr)
        return false;
    const float xs[2] = {14.0f, 308.0f};
    const float widths[2] = {294.0f, 64.0f};
    m_pList = AddList(this, m_pSource, 14.0f, 58.0f, 406.0f, 252.0f, 2, xs, widths);
    if (m_pList == nullptr)
        return false;
    m_pList->SetControlStateBits(UI_LIST_NOTIFY_SELECTION, true);
    // The list can raise kOk itself, without the button.
    m_pList->SetNotifyCommand(kListEnterSlot, kOk);
    m_pOk = AddButton(this, Text1(0), 119.0f, 314.0f, 96.0f, 24.0f, kOk);
    m_pCancel = AddButton(this, Text1(1), 219.0f, 314.0f, 96.0f, 24.0f, UI_EVENT_ESCAPE);
    if (m_pOk == nullptr || m_pCancel == nullptr)
        return false;
    // Comes after the OK button is made, so a selection event raised while filling finds it.
    Fill();
    SetSize(CUIPoint(434.0f, 350.0f));
    CentreOnScreen(this);
    return true;
}

void CServerListWindow::Fill()
{
    if (m_pList == nullptr || m_pSource == nullptr)
        return;
    IPreGameSource& source = GetPreGameSource();
    std::vector<S_SERVER_VIEW> servers;
    const int count = source.GetServerCount();
    for (int i = 0; i < count; ++i) {
        S_SERVER_VIEW server;
        if (source.GetServer(i, server))
            servers.push_back(std::move(server));
    }
    // Rows follow the ids, not the source's order; servers with equal ids keep the order they came
    // in.
    std::stable_sort(servers.begin(), servers.end(),
                     [](const S_SERVER_VIEW& a, const S_SERVER_VIEW& b) { return a.nId < b.nId; });
    for (const S_SERVER_VIEW& server : servers)
        m_pSource->AddRow(server.nId, server.Name.c_str(), CServerListSource::LoadStateOf(server));
    // The last listed row, which is the highest id even when a server was left out.
    const int32_t rows = m_pSource->GetCount();
    if (rows > 0)
        m_pList->SelectAndScroll(rows - 1, true, true);
}

void CServerListWindow::OnDestroy()
{
    // The list still points at the source, so it lets go first; deleting first would leave it with
    // a pointer to freed rows.
    if (m_pList != nullptr)
        m_pList->SetDataSource(nullptr);
    m_pList = nullptr;
    delete m_pSource;
    m_pSource = nullptr;
    CUIWindow::OnDestroy();
}

void CServerListWindow::Show()
{
    CUIWindow::Show();
    PrintRects();
}

void CServerListWindow::PrintRects() const
{
    PrintMenuRect("server-ok", m_pOk);
    PrintMenuRect("server-cancel", m_pCancel);
    if (m_pList == nullptr || m_pSource == nullptr)
        return;
    pregame::PrintRowRects("server-row", m_pList, m_pSource->GetCount());
}

int32_t CServerListWindow::SelectedState() const
{
    if (m_pList == nullptr || m_pSource == nullptr)
        return CServerListSource::kNoRowState;
    return m_pSource->GetRowState(m_pList->GetSelectedRow());
}

int CServerListWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIWindow::HandleMessage(msg);
    switch (msg.nSubId) {
    case UI_LIST_EVENT_SELECTION:
        if (m_pOk != nullptr)
            m_pOk->SetDisabled(!CServerListSource::IsOpen(SelectedState()));
        return 1;
    case kOk: {
        // Checked again here because the list sends kOk on its own, past the button's disabled
        // state.
        if (!CServerListSource::IsOpen(SelectedState()))
            return 1;
        const int32_t id = pregame::SelectedEntryId(m_pList, m_pSource);
        // Going through uint32_t keeps a negative id from being sign-extended if the payload word
        // is wider than 32 bits.
        pregame::PostToMenu(kChooseCommand, static_cast<TaskPayloadWord>(static_cast<uint32_t>(id)));
        return 1;
    }
    case UI_EVENT_ESCAPE:
        pregame::PostToMenu(kBackCommand);
        return 1;
    default:
        return CUIWindow::HandleMessage(msg);
    }
}
