/*
 * Turns menu codes into window changes, message boxes, service calls and events. A code arrives
 * through HandleMessage, or the panel raises it itself, at once with HandleNow or queued with
 * Post, and RunCode carries it out. A typical step shows a wait box and fires an event; a later
 * result code closes the box and opens the next window, or an error box whose follow-up is another
 * menu code. The child pointers reached through Slot record which windows are open, so they must
 * be cleared whenever a window goes away.
 */
#include "Client/UI/Windows/MainMenu/MainMenuPanel.h"

#include "Client/Data/TextTables.h"
#include "Client/Base/EventBus.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Windows/MainMenu/MainMenuBanner.h"
#include "Client/UI/Windows/MainMenu/MainMenuServices.h"
#include "Client/UI/Windows/SystemMenu/SystemMenuWindow.h"
#include "Shared/UString/UStringConvert.h"

#include <windows.h>

#include <cstring>
#include <new>

namespace {

constexpr int kErrorLayer = 5;
constexpr int kDefaultLayer = -1;
constexpr int kNoFollowUp = -1;
constexpr int32_t kStartPanelExitCommand = 0x5003F;
constexpr int32_t kCharacterSelectRefresh = 0x5003B;

// Word 6 is where HandleNow and Post put their result argument; the cast keeps it as a signed
// 32-bit number.
int32_t ResultOf(const S_TASK_MESSAGE& msg)
{
    return static_cast<int32_t>(msg.anParam[6]);
}

// Every result-text path formats into the shared UI text buffer.
const wchar_t* Format(const wchar_t* format, int32_t value)
{
    // The caller gets the shared buffer itself, so the next call replaces the text.
    FormatText(g_awcUIText, format, value);
    return g_awcUIText;
}

} // namespace

CMainMenuPanel::CMainMenuPanel(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
    AddStyle(UI_STYLE_ROOT | UI_STYLE_MODAL_HOST);
}

CMainMenuPanel::~CMainMenuPanel() = default;

void CMainMenuPanel::Build()
{
    IMainMenuServices& services = GetMainMenuServices();
    services.LoadUITextureList(true);
    services.RefreshDisplayModes();
    SetSize(CUIPoint(1.0f, 1.0f, CUIPoint::UNIT_SCREEN));

    CSystemMenuWindow* pMenu = new (std::nothrow) CSystemMenuWindow();
    if (pMenu == nullptr)
        return;
    AddChild(pMenu);
    pMenu->Build();
    pMenu->Show();

    // This runs while m_pBanner is still null, which is why CloseAll has to test the banner
    // pointer.
    HandleNow(MENU_SHOW_START);
    m_pBanner = new (std::nothrow) CMainMenuBanner();
    if (m_pBanner != nullptr) {
        AddChild(m_pBanner);
        m_pBanner->Build();
        // The banner starts hidden because OpenWithBanner only places, shows and labels a hidden
        // one.
        m_pBanner->Hide();
    }
}

void CMainMenuPanel::OnDestroy()
{
    CloseUniqueMessage();
    CUIWindow::OnDestroy();
}

void CMainMenuPanel::Draw()
{
    // Only the overlay skin is painted here. The screen size is read on each draw, so the picture
    // follows a change of resolution without a rebuild.
    const S_UI_FRAME_SKIN& skin = GetOverlaySkin();
    if (!skin.IsValid())
        return;
    const IUIServices& s = GetUIServices();
    g_UIRenderer.DrawFrameSkin(0, 0, s.GetScreenWidth(), s.GetScreenHeight(), skin, 0.0f, CColor32(255, 255, 255, 255));
}

CUIWindow* CMainMenuPanel::GetChildWindow(int32_t windowId) const
{
    // Slot is not const because it hands out a writable reference. An id without a slot, such as
    // MENU_WINDOW_BANNER, gives null.
    return const_cast<CMainMenuPanel*>(this)->Slot(windowId);
}

int CMainMenuPanel::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // The range test relies on the menu codes being contiguous, with MENU_SHOW_START first and
    // MENU_ERROR last. A new code outside these ends would go to the base class instead.
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId >= MENU_SHOW_START && msg.nSubId <= MENU_ERROR)
        return RunCode(msg);
    return CUIWindow::HandleMessage(msg);
}

// ---------------------------------------------------------------- steps

void CMainMenuPanel::HandleNow(int32_t code, TaskPayloadWord word0, TaskPayloadWord result)
{
    // The message goes straight to HandleMessage, so the nested code has finished before the
    // caller's next statement runs.
    S_TASK_MESSAGE msg(GetClassCode(), GetId(), TASK_KIND_DATA, code, word0);
    msg.anParam[6] = result;
    HandleMessage(msg);
}

void CMainMenuPanel::Post(int32_t code, TaskPayloadWord word0, TaskPayloadWord result, uint8_t delay)
{
    // Unlike HandleNow, this queues the message, so the code now running completes first.
    S_TASK_MESSAGE msg(GetClassCode(), GetId(), TASK_KIND_DATA, code, word0);
    msg.anParam[6] = result;
    msg.nDelay = delay;
    PostTaskMessage(msg);
}

// Returns the pointer by reference so that Open can fill it and the closing methods can clear it.
CUIWindow*& CMainMenuPanel::Slot(int32_t windowId)
{
    switch (windowId) {
    case MENU_WINDOW_START: return m_pStartScreen;
    case MENU_WINDOW_NOTICE: return m_pNotice;
    case MENU_WINDOW_LOGIN: return m_pLogin;
    case MENU_WINDOW_40008: return m_pWindow40008;
    case MENU_WINDOW_WORLD_LIST: return m_pWorldList;
    case MENU_WINDOW_SERVER_LIST: return m_pServerList;
    case MENU_WINDOW_CHARACTER_SELECT: return m_pCharacterSelect;
    case MENU_WINDOW_CHARACTER_MAKE: return m_pCharacterMake;
    default:
        // An unknown id gets a spare pointer, reset on each lookup so that a value written through
        // it never shows up in a later one.
        m_pNone = nullptr;
        return m_pNone;
    }
}

void CMainMenuPanel::CloseWindow(int32_t windowId)
{
    CUIWindow*& slot = Slot(windowId);
    if (slot == nullptr)
        return;
    CUIWindow* pWindow = slot;
    // The slot is emptied before Close, so a code that reaches the panel during the call no longer
    // finds this window.
    slot = nullptr;
    pWindow->Close();
}

// Hides and destroys the window directly instead of going through its Close; used for the start
// screen and the server list.
void CMainMenuPanel::DestroyWindow(int32_t windowId)
{
    CUIWindow*& slot = Slot(windowId);
    if (slot == nullptr)
        return;
    CUIWindow* pWindow = slot;
    slot = nullptr;
    pWindow->Hide();
    pWindow->Destroy();
}

// Can run with nothing open, since both helpers return on an empty slot. It leaves the wait box
// alone; codes that want it gone call CloseUniqueMessage themselves.
void CMainMenuPanel::CloseAll()
{
    DestroyWindow(MENU_WINDOW_START);
    CloseWindow(MENU_WINDOW_NOTICE);
    CloseWindow(MENU_WINDOW_LOGIN);
    CloseWindow(MENU_WINDOW_WORLD_LIST);
    CloseWindow(MENU_WINDOW_40008);
    DestroyWindow(MENU_WINDOW_SERVER_LIST);
    CloseWindow(MENU_WINDOW_CHARACTER_SELECT);
    CloseWindow(MENU_WINDOW_CHARACTER_MAKE);
    if (m_pBanner != nullptr && m_pBanner->IsVisible())
        m_pBanner->Hide();
}

void CMainMenuPanel::Open(int32_t windowId, TaskPayloadWord argument)
{
    // These three screens drop the menu background by going back to the default skin. The other
    // windows keep whatever skin is set.
    if (windowId == MENU_WINDOW_START || windowId == MENU_WINDOW_CHARACTER_SELECT ||
        windowId == MENU_WINDOW_CHARACTER_MAKE)
        SetOverlaySkin(GetDefaultFrameSkin());
    IMainMenuServices& services = GetMainMenuServices();
    CUIWindow* pWindow = services.CreateMenuWindow(windowId);
    if (pWindow == nullptr)
        return;
    AddChild(pWindow);
    // A window that fails to build is destroyed before its slot is written, so the slot stays
    // empty and MENU_SHOW_LOGIN, for example, finds nothing to show.
    if (!services.BuildMenuWindow(pWindow, windowId, argument)) {
        pWindow->Destroy();
        return;
    }
    // The slot is overwritten without a look at its old value, so callers run CloseAll first.
    Slot(windowId) = pWindow;
    pWindow->Show();
}

void CMainMenuPanel::OpenWithBanner(int32_t windowId, int32_t bannerText)
{
    Open(windowId, 0);
    // A banner that is already showing keeps its old text. The callers' CloseAll hides it
    // beforehand, which lets the new text through.
    if (m_pBanner == nullptr || !m_pBanner->IsOwnHidden())
        return;
    // The position is recomputed for the login window only; the world and server lists reuse it.
    if (windowId == MENU_WINDOW_LOGIN)
        m_pBanner->Place();
    m_pBanner->Show();
    m_pBanner->SetText(bannerText);
}

void CMainMenuPanel::WaitBox()
{
    ShowUniqueMessage(GetText2(52));
}

void CMainMenuPanel::ErrorBox(const wchar_t* text, int32_t followUp, int layer)
{
    // A negative layer such as kDefaultLayer is passed on as 255, while kErrorLayer stays 5. The
    // follow-up is a menu code, or kNoFollowUp.
    ShowMessageBox(text, followUp, layer < 0 ? 255 : static_cast<uint8_t>(layer));
}

void CMainMenuPanel::Preview(int32_t kind, int32_t sub, TaskPayloadWord word0, bool post)
{
    S_TASK_MESSAGE msg(kTaskCharacterPreview, kind, sub, word0);
    if (post)
        PostTaskMessage(msg);
    else
        SendTaskMessage(msg);
}

void CMainMenuPanel::SetBackground(bool on)
{
    if (!on) {
        SetOverlaySkin(GetDefaultFrameSkin());
        return;
    }
    S_UI_FRAME_SKIN skin;
    skin.Reset();
    // The argument of RandomInt is the highest offset, so 0 leaves only image 1750. With 1, the
    // default formula could also pick 1751, which is the banner's picture.
    skin.SetPiece(4, kBackgroundImage + GetMainMenuServices().RandomInt(0), 0);
    skin.UpdateBorders();
    SetOverlaySkin(skin);
}

// The login buffers are cut at whole characters by the converter and always terminated; input
// that does not fit is refused rather than cut, and both buffers are wiped once handed over.
void CMainMenuPanel::Login(const S_TASK_MESSAGE& msg)
{
    WaitBox();
    // Words 0 and 1 carry pointers to the two strings, so the strings must stay alive until this
    // message has been handled.
    const wchar_t* account = reinterpret_cast<const wchar_t*>(msg.anParam[0]);
    const wchar_t* password = reinterpret_cast<const wchar_t*>(msg.anParam[1]);
    // The first pass has no output buffer and only measures the UTF-8 length. A null string counts
    // as -1 and is refused below, as is a length of 34 or more; 33 still fits with its terminator.
    const int accountBytes = account != nullptr ? Utf16ToUtf8(nullptr, 0, account, -1) : -1;
    const int passwordBytes = password != nullptr ? Utf16ToUtf8(nullptr, 0, password, -1) : -1;
    if (accountBytes < 0 || passwordBytes < 0 || accountBytes >= kAccountBytes || passwordBytes >= kAccountBytes) {
        CloseUniqueMessage();
        // The local refusal shows the same text as login result 92004, and its follow-up shows the
        // existing login window again.
        ErrorBox(Format(GetText2(61), 92004), MENU_SHOW_LOGIN, kErrorLayer);
        return;
    }
    char accountUtf8[kAccountBytes] = {};
    char passwordUtf8[kAccountBytes] = {};
    Utf16ToUtf8(accountUtf8, kAccountBytes, account, -1);
    Utf16ToUtf8(passwordUtf8, kAccountBytes, password, -1);
    GetMainMenuServices().SetAccount(accountUtf8, passwordUtf8);
    // SecureZeroMemory is used because the compiler may drop a plain memset on arrays that are
    // about to go out of scope.
    SecureZeroMemory(accountUtf8, sizeof(accountUtf8));
    SecureZeroMemory(passwordUtf8, sizeof(passwordUtf8));
    // Fired after SetAccount, so that a listener finds the account already stored.
    g_EventBus.Fire(kEventLoginAccount, 0);
}

// ---------------------------------------------------------------- the command table

int CMainMenuPanel::RunCode(const S_TASK_MESSAGE& msg)
{
    IMainMenuServices& services = GetMainMenuServices();
    const int32_t result = ResultOf(msg);
    const TaskPayloadWord word0 = msg.anParam[0];
    switch (msg.nSubId) {
    case MENU_SHOW_START:
        CloseUniqueMessage();
        services.ClearAccountState();
        CloseAll();
        Open(MENU_WINDOW_START, 0);
        break;
    case MENU_CLOSE_START:
        DestroyWindow(MENU_WINDOW_START);
        break;
    case MENU_START:
        services.ClearKeepAliveRing();
        PostTaskMessage(S_TASK_MESSAGE(kTaskRoot, TASK_KIND_STATE, 2));
        g_EventBus.Fire(kEventLoginConnect, 0);
        DestroyWindow(MENU_WINDOW_START);
        // Opening the start screen reset the skin, so the background has to be set again for the
        // windows that follow.
        HandleNow(MENU_SET_BACKGROUND);
        WaitBox();
        break;
    case MENU_RESET:
        CloseUniqueMessage();
        PostTaskMessage(S_TASK_MESSAGE(kTaskRoot, TASK_KIND_STATE, 1));
        break;
    case MENU_LOGIN_RESULT: {
        CloseUniqueMessage();
        if (result == 1) {
            // The notice opened from here gets argument 1, while the one opened from
            // MENU_WEB_RESULT gets 0.
            if (services.HasWebReplyText())
                HandleNow(MENU_OPEN_NOTICE, 1);
            else
                HandleNow(MENU_OPEN_LOGIN);
            break;
        }
        // The two ranges are mapped as listed, not by offset: 92001 has a text of its own.
        const wchar_t* text;
        if (result == 92001)
            text = GetText2(60);
        else if (result == 91007 || result == 92004)
            text = Format(GetText2(61), result);
        else if (result == 91008 || result == 92005)
            text = Format(GetText2(62), result);
        else
            text = Format(GetText1(163), result);
        ErrorBox(text, MENU_EXIT, kErrorLayer);
        break;
    }
    case MENU_OPEN_NOTICE:
        CloseAll();
        Open(MENU_WINDOW_NOTICE, word0);
        break;
    case MENU_CLOSE_NOTICE:
        CloseWindow(MENU_WINDOW_NOTICE);
        break;
    case MENU_OPEN_LOGIN:
        CloseAll();
        OpenWithBanner(MENU_WINDOW_LOGIN, 69);
        break;
    case MENU_CLOSE_LOGIN:
        CloseWindow(MENU_WINDOW_LOGIN);
        break;
    case MENU_LOGIN:
        Login(msg);
        break;
    case MENU_RETRY_LOGIN:
        CloseUniqueMessage();
        HandleNow(MENU_OPEN_LOGIN);
        break;
    case MENU_WEB_RESULT:
        if (result == 1) {
            // Pending notices come first, then the web entries, and the world list is the fallback
            // when both lists are empty.
            if (!services.IsNoticeListEmpty()) {
                CloseUniqueMessage();
                HandleNow(MENU_OPEN_NOTICE, 0);
            } else if (!services.IsWebEntryListEmpty()) {
                // The wait box is left up on this path because MENU_PROCEED_WAIT keeps one that is
                // already showing.
                HandleNow(MENU_PROCEED);
            } else {
                CloseUniqueMessage();
                HandleNow(MENU_OPEN_WORLD_LIST);
            }
            break;
        }
        CloseUniqueMessage();
        if (result == 93009) {
            ErrorBox(GetText2(67), MENU_SHOW_LOGIN, kErrorLayer);
        } else {
            FormatText(g_awcUIText, GetText2(66), result, services.GetLastWebStatus());
            ErrorBox(g_awcUIText, MENU_SHOW_LOGIN, kErrorLayer);
        }
        break;
    case MENU_SHOW_LOGIN:
        if (m_pLogin != nullptr)
            m_pLogin->Show();
        break;
    case MENU_PROCEED:
        CloseAll();
        // The event is fired from a second, queued code, after the windows have been closed in
        // this one.
        Post(MENU_PROCEED_WAIT);
        break;
    case MENU_PROCEED_WAIT:
        CloseAll();
        if (!IsUniqueMessageShown())
            WaitBox();
        g_EventBus.Fire(kEventLoginProceed, 0);
        break;
    case MENU_OPEN_40008:
        CloseUniqueMessage();
        CloseAll();
        Open(MENU_WINDOW_40008, 0);
        break;
    case MENU_CONFIRM_40008: {
        CloseAll();
        S_TASK_MESSAGE next(GetClassCode(), GetId(), TASK_KIND_DATA, MENU_CONFIRM_40008_WAIT);
        if (IsUniqueMessageShown()) {
            CloseUniqueMessage();
            // When a box had to be closed first, the next step gets a delay of 2, and
            // MENU_CONFIRM_40008_WAIT then puts up a new wait box.
            next.nDelay = 2;
        }
        PostTaskMessage(next);
        // This is the one code that is also passed on to the base class, whose result is returned
        // instead of 1.
        return CUIWindow::HandleMessage(msg);
    }
    case MENU_CONFIRM_40008_WAIT:
        CloseAll();
        if (!IsUniqueMessageShown())
            WaitBox();
        g_EventBus.Fire(kEventAgreementAccepted, 0);
        break;
    case MENU_CANCEL_40008:
        CloseAll();
        Post(MENU_RESET);
        break;
    case MENU_SECURE_ERROR:
    case MENU_SECURE_ERROR_LIST: {
        CloseUniqueMessage();
        int textId = 100;
        // Results 98003 to 98008 map by offset to texts 101 to 106: 98005 gives 101 + 2 = 103. Any
        // other result, such as 98009, uses text 100.
        if (result >= 98003 && result <= 98008)
            textId = 101 + (result - 98003);
        ErrorBox(Format(GetText2(textId), result),
                 msg.nSubId == MENU_SECURE_ERROR ? MENU_OPEN_40008 : MENU_OPEN_WORLD_LIST, kErrorLayer);
        break;
    }
    case MENU_OPEN_WORLD_LIST:
        CloseUniqueMessage();
        CloseAll();
        OpenWithBanner(MENU_WINDOW_WORLD_LIST, 70);
        break;
    case MENU_CLOSE_WORLD_LIST:
        CloseWindow(MENU_WINDOW_WORLD_LIST);
        break;
    case MENU_SELECT_WORLD:
        WaitBox();
        // The choice is stored before the event, so that a listener can read it. MENU_ENTER keeps
        // the same order for the server.
        services.SelectWorld(word0);
        g_EventBus.Fire(kEventWorldChosen, 0);
        break;
    case MENU_BACK_SERVER_LIST:
        // Going back replays a successful web result, so the choice between notice, proceeding and
        // world list is made again from the lists already held.
        Post(MENU_WEB_RESULT, 0, 1);
        CloseUniqueMessage();
        break;
    case MENU_LIST_RESULT:
        CloseUniqueMessage();
        if (result == 1)
            HandleNow(MENU_OPEN_SERVER_LIST);
        else
            ErrorBox(GetText2(53), MENU_OPEN_WORLD_LIST, kErrorLayer);
        break;
    case MENU_OPEN_SERVER_LIST:
        CloseAll();
        OpenWithBanner(MENU_WINDOW_SERVER_LIST, 71);
        break;
    case MENU_CLOSE_SERVER_LIST:
        DestroyWindow(MENU_WINDOW_SERVER_LIST);
        break;
    case MENU_ENTER:
        WaitBox();
        services.SetChosenServer(word0);
        g_EventBus.Fire(kEventServerChosen, 0);
        break;
    case MENU_LIST_OK:
        // Queues a successful list result, which leads to MENU_OPEN_SERVER_LIST.
        Post(MENU_LIST_RESULT, 1, 1);
        CloseUniqueMessage();
        break;
    case MENU_ENTER_RESULT:
        CloseUniqueMessage();
        // On success the panel stays disabled until MENU_OPEN_CHARACTER_SELECT enables it again.
        if (result == 1)
            SetDisabled(true);
        else
            ErrorBox(result == 94003 ? GetText2(57) : Format(GetText1(163), result), MENU_OPEN_SERVER_LIST,
                     kErrorLayer);
        break;
    case MENU_OPEN_CHARACTER_SELECT:
        SetDisabled(false);
        CloseAll();
        Open(MENU_WINDOW_CHARACTER_SELECT, 0);
        break;
    case MENU_CLOSE_CHARACTER_SELECT:
        CloseWindow(MENU_WINDOW_CHARACTER_SELECT);
        break;
    case MENU_DELETE_CHARACTER:
        ShowUniqueMessage(nullptr);
        // The deletion is sent directly with word 0 of this message; the other Preview calls are
        // queued.
        Preview(TASK_KIND_DATA, 2, word0, false);
        break;
    case MENU_DELETE_RESULT:
        CloseUniqueMessage();
        if (result == 1) {
            // The selection window may have been closed before the result arrives, so the refresh
            // is skipped when its slot is empty.
            if (m_pCharacterSelect != nullptr)
                m_pCharacterSelect->HandleMessage(
                    S_TASK_MESSAGE(kTaskMenuCharacterSelect, TASK_KIND_DATA, kCharacterSelectRefresh));
        } else {
            // Result 637 takes its text from the indexed table. Without a follow-up code, the open
            // window stays as it is.
            ErrorBox(result == 637 ? GetIndexedText(637) : GetText2(54), kNoFollowUp, kErrorLayer);
        }
        break;
    case MENU_SELECT_CHARACTER:
        ShowUniqueMessage(nullptr);
        Preview(TASK_KIND_DATA, 4, 0, true);
        break;
    case MENU_CHARACTER_MADE:
        Post(MENU_LIST_RESULT, 1, 1);
        // The character windows reset the skin when they opened, so the background is restored
        // before the queued list result opens the server list.
        HandleNow(MENU_SET_BACKGROUND);
        CloseUniqueMessage();
        break;
    case MENU_SELECT_RESULT:
        CloseUniqueMessage();
        if (result == 1)
            SetDisabled(true);
        else
            ErrorBox(GetText2(55), MENU_OPEN_CHARACTER_SELECT, kErrorLayer);
        break;
    case MENU_PREVIEW_BACK:
        Preview(TASK_KIND_STATE, 17, 0, true);
        break;
    case MENU_OPEN_MAKE:
        CloseAll();
        Open(MENU_WINDOW_CHARACTER_MAKE, word0);
        break;
    case MENU_CLOSE_MAKE:
        CloseWindow(MENU_WINDOW_CHARACTER_MAKE);
        break;
    case MENU_PREVIEW_CREATE:
        ShowUniqueMessage(nullptr);
        Preview(TASK_KIND_DATA, 13, 0, true);
        break;
    case MENU_PREVIEW_LEAVE:
        CloseUniqueMessage();
        Preview(TASK_KIND_STATE, 33, 0, true);
        break;
    case MENU_CREATE_RESULT:
        CloseUniqueMessage();
        if (result == 1) {
            // Success queues the same state message as MENU_PREVIEW_LEAVE. The creation window is
            // only disabled here; MENU_CLOSE_MAKE or a CloseAll removes it.
            Preview(TASK_KIND_STATE, 33, 0, true);
            if (m_pCharacterMake != nullptr)
                m_pCharacterMake->SetDisabled(true);
        } else if (result == 601) {
            // Results 601, 605 and 606 use the default layer, whereas unlisted failures go to
            // kErrorLayer with their number in the text.
            ErrorBox(GetText2(48), kNoFollowUp, kDefaultLayer);
        } else if (result == 605) {
            ErrorBox(GetText1(270), kNoFollowUp, kDefaultLayer);
        } else if (result == 606) {
            ErrorBox(GetText1(271), kNoFollowUp, kDefaultLayer);
        } else {
            std::memset(g_awcUIText, 0, sizeof(g_awcUIText));
            ErrorBox(Format(GetText2(56), result), kNoFollowUp, kErrorLayer);
        }
        break;
    case MENU_SET_BACKGROUND:
        SetBackground(true);
        break;
    case MENU_CLEAR_BACKGROUND:
        SetBackground(false);
        break;
    case MENU_EXIT: {
        // The exit action is stored first, then the menu returns to its start state, and the exit
        // command goes out last.
        services.SetExitAction(static_cast<int32_t>(word0));
        HandleNow(MENU_SHOW_START);
        HandleNow(MENU_CLEAR_BACKGROUND);
        S_TASK_MESSAGE close(kTaskPresetChooser, TASK_KIND_DATA, kStartPanelExitCommand);
        SendTaskMessage(close);
        break;
    }
    case MENU_ERROR:
        CloseUniqueMessage();
        // The error number comes in word 0 here, not in word 6 as with the result codes.
        ErrorBox(Format(GetText1(163), static_cast<int32_t>(word0)), MENU_SHOW_START, kErrorLayer);
        break;
    default:
        break;
    }
    return 1;
}
