/*
 * Acts as the hub of the server prompts: it turns prompt events into a window and the player's
 * answer into a request. Init subscribes the events as commands to this task, and HandleMessage
 * reads the record from the source and opens either a message box or a content window. Buttons and
 * content windows send their answers back to the same handler, which sends the request and closes
 * the prompt, and the replies arrive there as well. At most one prompt is current, held in
 * m_pPrompt, so both ways of opening one first close the old.
 */
#include "Client/UI/Windows/InfoPopup/InfoPopupWindow.h"

#include "Client/Data/TextTables.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/RequestBlock.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupContent.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupSource.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupText.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"

#include <new>
#include <string>
#include <vector>

namespace {

struct S_SUBSCRIPTION {
    S_EVENT_ID event;
    int32_t nCommand;
};

// Each command here needs its case in HandleMessage; those that open a content window also need
// one in ContentKind.
constexpr S_SUBSCRIPTION kSubscriptions[] = {
    {kEventPromptMessage, 0x40008}, {kEventPromptChoices, 0x40009},     {kEventPromptDialog1, 0x4000A},
    {kEventPromptDialog2, 0x4000B}, {kEventPromptDialog3, 0x4000C},     {kEventPromptDialog4, 0x4000D},
    {kEventPromptClose, 0x40022},   {kEventPromptWideMessage, 0x4000E}, {kEventPromptDialog5, 0x4000F},
    {kEventPromptDialog6, 0x40010},
};

constexpr int kOkText = 272;
constexpr int kSoundShow = 104;
constexpr int kSoundClose = 108;
constexpr int32_t kPromptClosed = 0x5004C;

// Content command -> kind 1..6.
int ContentKind(int32_t command)
{
    switch (command) {
    case 0x4000A: return 1;
    case 0x4000B: return 2;
    case 0x4000C: return 3;
    case 0x4000D: return 4;
    case 0x4000F: return 5;
    case 0x40010: return 6;
    default: return 0;
    }
}

} // namespace

CInfoPopupWindow::CInfoPopupWindow() : CUIWindow(kTaskInfoPopup)
{
    SetFlags(TASK_FLAG_KEPT);
    SetDrawLayer(6);
    AddStyle(UI_STYLE_ROOT | UI_STYLE_MODAL_HOST);
}

CInfoPopupWindow::~CInfoPopupWindow() = default;

void CInfoPopupWindow::Init()
{
    m_nCounter = 0;
    for (const S_SUBSCRIPTION& s : kSubscriptions)
        g_EventBus.Subscribe(s.event, S_TASK_MESSAGE(kTaskInfoPopup, TASK_KIND_DATA, s.nCommand), 1);
}

void CInfoPopupWindow::HideCurrent()
{
    ClosePrompt(false);
}

void CInfoPopupWindow::OnDestroy()
{
    // Forgotten before the children go, so the pointer never refers to a destroyed prompt.
    m_pPrompt = nullptr;
    DestroyChildren(1);
    CUIWindow::OnDestroy();
}

int32_t CInfoPopupWindow::NextId(int32_t base)
{
    // The counter runs from 0 to 11 and then wraps. Callers use the eight bases 10 to 17, so a
    // step of 8 keeps ids of different kinds apart: base 12 with counter 1 gives 20, and base 17
    // with counter 11 gives 105. A new prompt therefore does not share its id with the one just
    // closed.
    m_nCounter = static_cast<uint8_t>(m_nCounter >= 11 ? 0 : m_nCounter + 1);
    return int32_t(m_nCounter) * 8 + base;
}

void CInfoPopupWindow::ClosePrompt(bool sound)
{
    // Without a current prompt there is neither a sound nor a notice, so repeated closing is
    // harmless.
    if (m_pPrompt == nullptr)
        return;
    m_pPrompt->Close();
    if (sound)
        PlayUISound(kSoundClose, true);
    m_pPrompt = nullptr;
    S_TASK_MESSAGE notice(kTaskHudTargetPanel, TASK_KIND_DATA, kPromptClosed);
    SendTaskMessage(notice);
}

// The UI manager hides the hub whenever it closes the main menu, which every world entry asks
// for; a prompt the server puts up later must still reach the screen, so the hub shows itself
// before it shows a prompt. It is shown first so that the prompt's own Show finds a visible
// parent and takes its modal block and layout.
void CInfoPopupWindow::ShowHost()
{
    if (IsOwnHidden())
        Show();
}

void CInfoPopupWindow::ShowContent(int kind)
{
    // The old prompt goes first, even if the new one then cannot be built.
    ClosePrompt(false);
    IInfoPopupSource& source = GetInfoPopupSource();
    CInfoPopupContent* pWindow = source.CreateContent(kind, NextId(11 + kind));
    if (pWindow == nullptr)
        return;
    // Filled while still outside the hub, so a window that fails, such as an item pick without
    // items, is destroyed without ever being shown or recorded.
    if (!pWindow->Fill(source)) {
        pWindow->Destroy();
        return;
    }
    if (pWindow->IsVisible())
        return;
    ShowHost();
    AddChild(pWindow);
    m_pPrompt = pWindow;
    pWindow->Show();
    pWindow->PrintRects();
    PlayUISound(kSoundShow, true);
}

void CInfoPopupWindow::ShowMessagePrompt(const wchar_t* text, const wchar_t* choices, bool wide)
{
    ClosePrompt(false);
    // The record's strings are copied before they are cut, so the record stays as it came.
    const std::wstring prompt = CopyPromptText(text);
    std::vector<std::wstring> pieces;
    S_UI_MESSAGE_BOX_DESC desc;
    int32_t id;
    // Null and empty differ: null means a plain message with one OK button answering 0x40011,
    // while any string, even an empty one, makes a choice prompt answering 0x40012.
    if (choices != nullptr) {
        pieces = SplitChoices(choices, kMaxChoices);
        id = NextId(11);
    } else {
        pieces.push_back(GetText1(kOkText));
        id = NextId(10);
    }
    const wchar_t* captions[kMaxChoices] = {};
    // The captions point into the strings of pieces, so pieces must not change from here until the
    // box has been made from desc.
    for (size_t i = 0; i < pieces.size(); ++i)
        captions[i] = pieces[i].c_str();
    desc.Init(this, nullptr, prompt.c_str(), static_cast<int>(pieces.size()), captions);
    for (size_t i = 0; i < pieces.size(); ++i)
        desc.SetButtonCommand(static_cast<int>(i), this, choices != nullptr ? 0x40012 : 0x40011);
    CUIMessageBox* pBox = new (std::nothrow) CUIMessageBox(kTaskClassUI, id, desc);
    if (pBox == nullptr)
        return;
    ShowHost();
    AddChild(pBox);
    pBox->AddStyle(UI_STYLE_SCREEN_POS);
    pBox->BuildForShow(false, wide);
    if (!pBox->IsBuilt()) {
        pBox->Destroy();
        return;
    }
    // Recorded only once the box is built, so ClosePrompt never meets one that failed.
    m_pPrompt = pBox;
    pBox->Show();
    for (int i = 0; i < pBox->GetButtonCount(); ++i)
        PrintMenuRect("info-prompt-button", i, pBox->GetButton(i));
    PlayUISound(kSoundShow, true);
}

// The block holds one parameter (the value, or the address of the answer text); a request
// without a block carries 0 in its place.
void CInfoPopupWindow::Request(int32_t request, const CRequestBlock& block, int32_t reply, bool withBlock)
{
    // The message refers to the caller's block, which is a temporary in HandleMessage and ends
    // with the calling statement. The reply argument is the command under which the answer comes
    // back to this window.
    S_TASK_MESSAGE msg(kTaskRequestRouter, TASK_KIND_DATA, request, kTaskInfoPopup.nClassCode, kTaskInfoPopup.nId,
                       reply, 1, withBlock ? RequestBlockWord(&block) : 0, 0, 0);
    SendTaskMessage(msg);
}

int CInfoPopupWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIWindow::HandleMessage(msg);
    IInfoPopupSource& source = GetInfoPopupSource();
    const TaskPayloadWord w0 = msg.anParam[0];
    switch (msg.nSubId) {
    case 0x40008:
        ShowMessagePrompt(source.GetPromptText(), nullptr, false);
        return 1;
    case 0x40009: {
        const wchar_t* choices = source.GetChoiceString();
        // An absent choice string becomes an empty one, so the prompt keeps its choice form with a
        // single blank button instead of turning into a plain message.
        ShowMessagePrompt(source.GetPromptText(), choices != nullptr ? choices : L"", false);
        return 1;
    }
    case 0x4000E:
        ShowMessagePrompt(source.GetPromptText(), nullptr, true);
        return 1;
    case 0x4000A:
    case 0x4000B:
    case 0x4000C:
    case 0x4000D:
    case 0x4000F:
    case 0x40010:
        ShowContent(ContentKind(msg.nSubId));
        return 1;
    case 0x40011:
        ClosePrompt(false);
        source.AdvanceNoticeQueue();
        return 1;
    case 0x4001B:
        source.AdvanceNoticeQueue();
        ClosePrompt(false);
        return 1;
    case 0x40022:
        ClosePrompt(false);
        return 1;
    case 0x40012:
        // Choices are counted from 0 here and from 1 in the request, so the first one sends 1.
        Request(0x3C0B, CRequestBlock().AddWord(static_cast<int32_t>(w0 + 1)), 0x40024);
        ClosePrompt(false);
        return 1;
    case 0x40013:
        Request(0x3C08, CRequestBlock().AddWord(static_cast<int32_t>(w0 + 1)), 0x40025);
        ClosePrompt(false);
        return 1;
    case 0x40015:
        // Word 0 is an address and not a number, so the request is sent while the prompt is still
        // open.
        Request(0x3C09, CRequestBlock().AddAddress(reinterpret_cast<const wchar_t*>(w0)), 0x40026);
        ClosePrompt(false);
        return 1;
    case 0x40017:
        // An entered value goes out unchanged, unlike the indexes, which are raised by 1.
        Request(0x3C0A, CRequestBlock().AddWord(static_cast<int32_t>(w0)), 0x40027);
        ClosePrompt(false);
        return 1;
    case 0x40018:
        Request(0x3C26, CRequestBlock().AddWord(static_cast<int32_t>(w0 + 1)), 0x40028);
        ClosePrompt(false);
        return 1;
    case 0x40020:
        // A pick without a selection arrives as -1 and is sent as 0.
        Request(0x3C2A, CRequestBlock().AddWord(static_cast<int32_t>(w0 + 1)), 0x40029);
        ClosePrompt(false);
        return 1;
    case 0x40021:
        // A cancel counts only while the notice queue is active; otherwise it is consumed and the
        // prompt stays.
        if (!source.IsNoticeQueueActive())
            return 1;
        ClosePrompt(true);
        // Taking the pending answer also clears it, so it is read only once the cancel is
        // accepted.
        Request(0x3C0E, CRequestBlock().AddWord(static_cast<int32_t>(source.TakePendingAnswer())), 0x4002A);
        return 1;
    case 0x40023:
        // Sends no parameter and leaves the prompt open.
        Request(0x3C27, CRequestBlock(), 0x4002B, false);
        return 1;
    default:
        // These are the reply commands given to Request above. Word 6 holds the result: 1 passes
        // silently, and any other value selects the error text and its kind.
        if (msg.nSubId >= 0x40024 && msg.nSubId <= 0x4002B) {
            const int32_t result = static_cast<int32_t>(msg.anParam[6]);
            if (result != 1)
                ShowError(GetIndexedText(result), GetIndexedKind(result), false);
            return 1;
        }
        return CUIWindow::HandleMessage(msg);
    }
}
