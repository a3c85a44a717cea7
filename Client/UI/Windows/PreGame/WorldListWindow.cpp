/*
 * Lists the worlds of the web authentication and lets the player enter one, go back to the login
 * or exit. Each Show fills the list again, and when there are no worlds a message box offers the
 * ways out instead. OK runs Choose, which sends kChosen at once, asks first or explains a refusal;
 * kChosen then posts the selected id to the panel. The boxes are given this window's own commands,
 * so HandleMessage is where these paths meet.
 */
#include "Client/UI/Windows/PreGame/WorldListWindow.h"

#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"
#include "Client/UI/Windows/PreGame/PreGameParts.h"
#include "Client/UI/Windows/PreGame/WorldListSource.h"

#include <new>

namespace {

constexpr int kHeaderImage = 350;
constexpr int kNearDateQuestion = 17;
constexpr int kPastText = 18;
constexpr int kClosedText = 20;
constexpr int kRefusedBText = 112;
constexpr int kRefusedAText = 113;
constexpr int kEmptyText = 59;
constexpr int kWebExitCaption = 11;
constexpr int kWebExitQuestion = 16;
constexpr int kBackCaption = 229;
constexpr uint8_t kBoxLayer = 255;
constexpr int32_t kNoCommand = -1;
constexpr int kListEnterSlot = 2;

} // namespace

CWorldListWindow::CWorldListWindow() : CUIWindow(kTaskMenuWorldList) {}

CWorldListWindow::~CWorldListWindow()
{
    // Frees the rows when OnDestroy did not; otherwise the pointer is already null.
    delete m_pSource;
}

bool CWorldListWindow::Build()
{
    using namespace pregame;
    DressWindow(this, kHeaderImage);
    const float captionX[4] = {28.0f, 252.0f, 419.0f, 504.0f};
    const int captionText[4] = {8, 114, 9, 10};
    for (int i = 0; i < 4; ++i)
        if (AddCaption(this, Text2(captionText[i]), captionX[i], 40.0f, 14.0f, kCaptionColour) == nullptr)
            return false;
    m_pSource = new (std::nothrow) CWorldListSource();
    if (m_pSource == nullptr)
        return false;
    const float xs[4] = {14.0f, 238.0f, 405.0f, 490.0f};
    const float widths[4] = {224.0f, 167.0f, 85.0f, 82.0f};
    m_pList = AddList(this, m_pSource, 14.0f, 58.0f, 606.0f, 132.0f, 4, xs, widths);
    if (m_pList == nullptr)
        return false;
    // Lets the list itself raise the OK command, so a choice does not need the button.
    m_pList->SetNotifyCommand(kListEnterSlot, kOk);
    m_pWebExit = AddButton(this, Text2(kWebExitCaption), 18.0f, 194.0f, 180.0f, 24.0f, kWebExit);
    m_pOk = AddButton(this, Text1(0), 421.0f, 194.0f, 96.0f, 24.0f, kOk);
    m_pCancel = AddButton(this, Text1(1), 521.0f, 194.0f, 96.0f, 24.0f, UI_EVENT_ESCAPE);
    SetSize(CUIPoint(634.0f, 230.0f));
    CentreOnScreen(this);
    return true;
}

int CWorldListWindow::Fill()
{
    IPreGameSource& source = GetPreGameSource();
    const int count = source.GetWorldCount();
    // Returning 0 also covers a window whose list or source was not built; Show takes it as the
    // sign for the empty box.
    if (m_pList == nullptr || m_pSource == nullptr || count <= 0)
        return 0;
    // Every Show fills again: the rows of an earlier fill go first, so no world is listed twice.
    m_pSource->Clear();
    const bool accountFlag = source.IsAccountFlagSet();
    for (int i = 0; i < count; ++i) {
        S_WEB_WORLD_VIEW entry;
        if (source.GetWorld(i, entry))
            m_pSource->AddEntry(entry, accountFlag, source);
    }
    const int32_t rows = m_pSource->GetCount();
    // Worlds stay in the source's order, and the last one starts selected.
    if (rows > 0)
        m_pList->SelectAndScroll(rows - 1, true, true);
    return 1;
}

void CWorldListWindow::Show()
{
    CUIWindow::Show();
    // kEmpty goes through HandleMessage, which opens the box offering exit or back.
    if (Fill() == 0)
        SendSelf(kEmpty);
    PrintRects();
}

void CWorldListWindow::PrintRects() const
{
    PrintMenuRect("world-web-exit", m_pWebExit);
    PrintMenuRect("world-ok", m_pOk);
    PrintMenuRect("world-cancel", m_pCancel);
    if (m_pList == nullptr || m_pSource == nullptr)
        return;
    pregame::PrintRowRects("world-row", m_pList, m_pSource->GetCount());
}

void CWorldListWindow::OnDestroy()
{
    // The list must drop its pointer before the source it reads from is deleted.
    if (m_pList != nullptr)
        m_pList->SetDataSource(nullptr);
    m_pList = nullptr;
    delete m_pSource;
    m_pSource = nullptr;
    CUIWindow::OnDestroy();
}

void CWorldListWindow::Choose()
{
    if (m_pList == nullptr || m_pSource == nullptr)
        return;
    const int32_t selected = m_pList->GetSelectedRow();
    const S_WORLD_LIST_ROW* row = m_pSource->GetRow(selected);
    if (row == nullptr)
        return;
    // The flag is read afresh here, while the row's colours come from its value at the last fill.
    const bool accountFlag = GetPreGameSource().IsAccountFlagSet();
    const int32_t kind = row->nKind;
    if (CWorldListSource::IsSelectable(*row, accountFlag)) {
        // Kinds 1 and 2 are dates from today to three days ahead. Without the account flag the
        // player is asked first, and the box is given kChosen as its command; with the flag, a
        // world dated today goes straight to kChosen.
        if (kind < 1 || kind > 2 || accountFlag)
            SendSelf(kChosen);
        else
            ShowMessageBox(pregame::Text2(kNearDateQuestion), kChosen, kBoxLayer);
        return;
    }
    // The order decides the reason shown: a past world refused for flag A under the account flag
    // still gets the past text. A refused row that fits no case, such as state 3 without flags,
    // brings no box.
    int text = 0;
    if (kind == 3)
        text = kPastText;
    else if (kind == 6 || kind == 7)
        text = kClosedText;
    else if (IsWorldFlagA(row->Entry.uFlags))
        text = kRefusedAText;
    else if (IsWorldFlagB(row->Entry.uFlags))
        text = kRefusedBText;
    if (text != 0)
        ShowMessageBox(pregame::Text2(text), kNoCommand, kBoxLayer);
}

int CWorldListWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIWindow::HandleMessage(msg);
    switch (msg.nSubId) {
    case kOk:
        Choose();
        return 1;
    case kChosen: {
        // kChosen carries no id, so it is taken from the selection at this moment; Choose has
        // already judged the row, and it is not judged again here.
        const int32_t id = pregame::SelectedEntryId(m_pList, m_pSource);
        pregame::PostToMenu(kSelectWorldCommand, static_cast<TaskPayloadWord>(static_cast<uint32_t>(id)));
        return 1;
    }
    case kEmpty: {
        const wchar_t* texts[2] = {pregame::Text2(kWebExitCaption), pregame::Text1(kBackCaption)};
        // With nothing to choose, the first button exits without a further question and the second
        // acts like Cancel.
        const int32_t commands[2] = {kWebExitConfirmed, UI_EVENT_ESCAPE};
        OpenMessageBoxEx(nullptr, pregame::Text2(kEmptyText), 2, texts, 2, commands);
        return 1;
    }
    case kWebExit: {
        const wchar_t* texts[2] = {pregame::Text1(2), pregame::Text1(3)};
        // Only the first answer leads on to the exit; the second is given kNoCommand.
        const int32_t commands[2] = {kWebExitConfirmed, kNoCommand};
        OpenMessageBoxEx(nullptr, pregame::Text2(kWebExitQuestion), 2, texts, 2, commands);
        return 1;
    }
    case kWebExitConfirmed:
        // Handed to the panel directly, while the other commands are posted and reach it on the
        // next pass, after this handler has returned.
        pregame::HandToMenu(this, kExitCommand, kExitAction);
        return 1;
    case UI_EVENT_ESCAPE:
        pregame::PostToMenu(kLoginAgainCommand);
        return 1;
    default:
        return CUIWindow::HandleMessage(msg);
    }
}
