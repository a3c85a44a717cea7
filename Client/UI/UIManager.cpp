/*
 * Runs the window at the root of the UI tree: it builds the shared top-level pieces, opens and
 * closes the main menu on command messages, holds the state of a drag and forwards texts to the
 * help balloon. BuildUI creates the pieces and keeps pointers to them, and the other methods test
 * those pointers before use. OnDestroy resets them and empties the tree, which lets BuildUI run
 * again. Drawing and cursor tests work on the layer lists that the element tree collects.
 */
#include "Client/UI/UIManager.h"

#include "Client/Data/TextTables.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIController.h"
#include "Client/UI/UIElementLocal.h"
#include "Client/UI/Dialogs/UIHelpBalloon.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/UIManagerLinks.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/UIServices.h"

#include <windows.h>

#include <new>
#include <string>

CUIManager g_UIManager;

namespace {
// The manager whose BuildUI ran last. It is not owned here.
CUIManager* s_pBuilt = nullptr;

constexpr int kReplayStopText = 444;
constexpr int kReplayStopFallbackText = 163;
constexpr uint8_t kMessageBoxLayer = 5;
constexpr uint8_t kDragIconLayer = 10;
} // namespace

CUIManager::CUIManager() : CUIWindow(kTaskUIManager)
{
    // The control-id map is left as static initialisation made it: controls built before this
    // object keep their ids.
    AddStyle(UI_STYLE_NO_ACTIVATE | UI_STYLE_ROOT);
    SetFlags(TASK_FLAG_KEPT);
    SetPriority(1008);
}

CUIManager::~CUIManager()
{
    // An older manager being destroyed must not clear the entry of a newer one that has been built
    // since.
    if (s_pBuilt == this)
        s_pBuilt = nullptr;
}

CUIManager& CUIManager::GetBuilt()
{
    // Before any BuildUI the global manager stands in, so callers always get an object.
    return s_pBuilt != nullptr ? *s_pBuilt : g_UIManager;
}

CUIInput& CUIManager::GetInput() const
{
    return m_pInput != nullptr ? *m_pInput : g_UIInput;
}

// ---------------------------------------------------------------- build

void CUIManager::BuildUI()
{
    s_pBuilt = this;
    // A second build (a new game set-up) starts from an empty tree.
    if (GetChildCount() > 0)
        OnDestroy();
    m_pBalloon = new (std::nothrow) CUIHelpBalloon();
    // The balloon is optional: if its allocation fails, the build goes on without it.
    if (m_pBalloon != nullptr) {
        AddChild(m_pBalloon);
        m_pBalloon->Create();
    }

    m_pOverlay = new (std::nothrow) CUIImage();
    // Without the overlay the build ends here, so the info popup, controller hub, drag icon and
    // popup host are not set up.
    if (m_pOverlay == nullptr)
        return;
    AddChild(m_pOverlay);
    m_pOverlay->SetPosition(CUIPoint(0.0f, 0.0f));
    m_pOverlay->SetImageById(kOverlayImage);
    m_pOverlay->SetSize(CUIPoint(1.0f, 1.0f, CUIPoint::UNIT_SCREEN));
    m_pOverlay->Hide();

    IUIManagerLinks& links = GetUIManagerLinks();
    m_pInfoPopup = links.CreateInfoPopup();
    if (m_pInfoPopup != nullptr) {
        AddChild(m_pInfoPopup);
        m_pInfoPopup->Show();
        links.ResetInfoPopup(m_pInfoPopup);
    }

    m_KeyListeners.clear();

    // The hub is a global object, not one allocated for this tree. It may still hang under an
    // earlier parent, so it is detached before being added.
    m_pHub = &g_UIControllerManager;
    if (m_pHub->GetParent() != nullptr)
        m_pHub->Detach();
    AddChild(m_pHub);
    m_pHub->RegisterControllers();

    m_pDragIcon = new (std::nothrow) CUIImageButton();
    if (m_pDragIcon != nullptr) {
        AddChild(m_pDragIcon);
        // GetDrawLayer caps this at the top layer if there are fewer layers than that.
        m_pDragIcon->SetDrawLayer(kDragIconLayer);
    }

    g_UIPopupHost.Build(this);
}

// ---------------------------------------------------------------- drawing

int CUIManager::DrawTree()
{
    // The tree is drawn first so that the screenshot mark lies over it.
    CUIElement::DrawTree();
    if (GetUIManagerLinks().IsScreenshotPending() && g_UIRenderer.Begin()) {
        const S_UI_IMAGE& mark = g_UIImageTable.GetImage(kShotMarkImage);
        CColor32 white;
        white.SetWhite();
        const IUIServices& s = GetUIServices();
        // The mark is placed from the lower right corner: on a 1024 by 768 screen its position is
        // (398, 740).
        g_UIRenderer.DrawImage(mark, float(s.GetScreenWidth() - 626), float(s.GetScreenHeight() - 28), 0.0f, white);
        g_UIRenderer.End();
    }
    return 1;
}

// ---------------------------------------------------------------- destruction

void CUIManager::OnDestroy()
{
    // These pointers are only dropped here; the objects are destroyed as children by the loop
    // below.
    m_pMainMenu = nullptr;
    m_pHudRoot = nullptr;
    m_pBalloon = nullptr;
    m_pDragIcon = nullptr;
    m_pOverlay = nullptr;
    // The info popup and the hub are taken out of the tree before Destroy, so the loop below does
    // not meet them a second time.
    if (m_pInfoPopup != nullptr) {
        if (HasChild(m_pInfoPopup))
            RemoveChild(m_pInfoPopup);
        m_pInfoPopup->Destroy();
        m_pInfoPopup = nullptr;
    }
    if (m_pHub != nullptr) {
        if (HasChild(m_pHub))
            RemoveChild(m_pHub);
        m_pHub->Destroy();
        m_pHub = nullptr;
    }
    g_UIPopupHost.Forget();
    // The list shrinks, so index 0 is taken every time. The child is removed only if Destroy left
    // it in the list, and either way the loop moves on.
    while (GetChildCount() > 0) {
        CTaskNode* pChild = GetChildAt(0);
        pChild->Destroy();
        if (HasChild(pChild))
            RemoveChild(pChild);
    }
    m_KeyListeners.clear();
    CUIWindow::OnDestroy();
}

// ---------------------------------------------------------------- commands

int CUIManager::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // The range test relies on the command ids lying between these two. An id inside the range
    // without its own case is still answered with 1 and does not reach CUIWindow.
    if (msg.nKind != TASK_KIND_DATA || msg.nSubId < UI_CMD_OPEN_MAIN_MENU || msg.nSubId > UI_CMD_MENU_CONFIRMED)
        return CUIWindow::HandleMessage(msg);
    switch (msg.nSubId) {
    case UI_CMD_OPEN_MAIN_MENU:
        OpenMainMenu();
        break;
    case UI_CMD_CLOSE_MAIN_MENU:
        CloseMainMenu();
        break;
    case UI_CMD_DESTROY_MAIN_MENU:
        if (m_pMainMenu != nullptr) {
            // The member is cleared before Destroy, so code that runs during the destruction finds
            // no menu to use.
            CUIWindow* pPanel = m_pMainMenu;
            m_pMainMenu = nullptr;
            pPanel->Destroy();
        }
        break;
    case UI_CMD_DESTROY_MESSAGE_WINDOW:
        if (m_pMessageWindow != nullptr) {
            CUIWindow* pWindow = m_pMessageWindow;
            m_pMessageWindow = nullptr;
            pWindow->Destroy();
        }
        break;
    case UI_CMD_MENU_CONFIRMED:
        // This is the command that ShowReplayStopMessage gives to its message box. Confirming
        // lifts the lock on the menu, also for menus opened later.
        m_nKeepMenuDisabled = 0;
        if (m_pMainMenu != nullptr && m_pMainMenu->GetDisableReason() != 0)
            m_pMainMenu->SetDisabled(false);
        PostTaskMessage(S_TASK_MESSAGE(kTaskRoot, TASK_KIND_DATA, 0));
        break;
    default:
        break;
    }
    return 1;
}

// Does nothing unless a replay abort was requested. Otherwise it shows a message box and disables
// the main menu until UI_CMD_MENU_CONFIRMED arrives.
void CUIManager::ShowReplayStopMessage()
{
    if (!IsReplayAbortRequested())
        return;
    const wchar_t* format = GetText3(kReplayStopText);
    // A missing or empty text falls back to the second id, and if that is missing too the box
    // shows an empty string.
    if (format == nullptr || *format == 0)
        format = GetText3(kReplayStopFallbackText);
    wchar_t text[1024];
    FormatText(text, format != nullptr ? format : L"");
    ShowMessageBox(text, UI_CMD_MENU_CONFIRMED, kMessageBoxLayer);
    if (m_pMainMenu != nullptr)
        m_pMainMenu->SetDisabled(true);
}

void CUIManager::OpenMainMenu()
{
    if (m_pInfoPopup != nullptr)
        GetUIManagerLinks().HideInfoPopupPrompt(m_pInfoPopup);
    if (m_pOverlay != nullptr && m_pOverlay->IsVisible())
        m_pOverlay->Hide();

    // An existing panel is reused. The replay message appears only when the panel was hidden,
    // while the refresh is sent in both cases.
    if (m_pMainMenu != nullptr) {
        if (m_pMainMenu->IsOwnHidden()) {
            m_pMainMenu->Show();
            ShowReplayStopMessage();
        }
        m_pMainMenu->HandleMessage(
            S_TASK_MESSAGE(m_pMainMenu->GetClassCode(), m_pMainMenu->GetId(), TASK_KIND_DATA, UI_MENU_CMD_REFRESH));
        return;
    }

    IUIManagerLinks& links = GetUIManagerLinks();
    CUIWindow* pPanel = links.CreateMainMenuPanel();
    if (pPanel == nullptr)
        return;
    // Stored before the calls below, because ShowReplayStopMessage disables the menu through this
    // member.
    m_pMainMenu = pPanel;
    AddChild(pPanel);
    links.BuildMainMenuPanel(pPanel);
    pPanel->Show();
    ShowReplayStopMessage();
    // Applied after Show, so a lock that has not been confirmed yet carries over to the new panel.
    if (m_nKeepMenuDisabled)
        pPanel->SetDisabled(true);
}

void CUIManager::CloseMainMenu()
{
    if (m_pMainMenu != nullptr) {
        // The system menu is told to go before the main menu closes. The info popup is hidden
        // further down even if no main menu was open.
        S_TASK_MESSAGE destroy(kTaskSystemMenu, TASK_KIND_DESTROY, 0);
        SendTaskMessage(destroy);
        CUIWindow* pPanel = m_pMainMenu;
        m_pMainMenu = nullptr;
        pPanel->Close();
    }
    if (m_pInfoPopup != nullptr)
        m_pInfoPopup->Hide();
}

// ---------------------------------------------------------------- drag and drop

int CUIManager::SetDrag(const S_UI_IMAGE& image, int32_t kind, int32_t value, int32_t count, int32_t sourceClassCode,
                        int32_t sourceId)
{
    // Without an icon no drag can start or end: the stored state stays as it was and the result is
    // 0.
    if (m_pDragIcon == nullptr)
        return 0;
    CUIMode& mode = CUIMode::Get();
    // A negative texture id ends the drag. The source is notified only if a kind was stored, and
    // from the old fields, which are overwritten further down.
    if (image.nTextureId < 0) {
        if (m_nDragKind != 0) {
            S_TASK_MESSAGE ended(m_nDragSourceClassCode, m_nDragSourceId, TASK_KIND_DATA, UI_EVENT_DRAG_ENDED);
            SendTaskMessage(ended);
        }
        m_pDragIcon->ClearIcon();
        m_pDragIcon->Hide();
        m_nDragging = 0;
        mode.SetDragWord(0);
        mode.Clear(UI_MODE_DRAG);
    } else {
        mode.Set(UI_MODE_DRAG, true);
        // The icon wears the frame and count mode of the dragged kind; a count below 1 shows
        // no number.
        m_pDragIcon->SetFrameKind(kind);
        m_pDragIcon->SetIcon(image);
        m_pDragIcon->SetSize(CUIPoint(float(image.nWidth), float(image.nHeight)));
        m_pDragIcon->SetCount(count < 1 ? -1 : count);
        m_pDragIcon->Show();
        m_nDragging = 1;
    }
    // Runs on both paths, so ending a drag also replaces the stored source, kind, value and count
    // with the arguments.
    m_nDragValue = value;
    m_nDragSourceClassCode = sourceClassCode;
    m_nDragCount = count;
    m_nDragSourceId = sourceId;
    m_nDragKind = kind;
    return kind;
}

int CUIManager::CancelDrag()
{
    // The zeros leave no kind or source behind, so ending again sends no second notice.
    return SetDrag(g_EmptyUIImage, 0, 0, 0, 0, 0);
}

S_UI_DRAG_INFO CUIManager::GetDragInfo() const
{
    return S_UI_DRAG_INFO{m_pDragIcon, m_nDragKind, m_nDragValue, m_nDragCount, m_nDragSourceClassCode, m_nDragSourceId};
}

// ---------------------------------------------------------------- messages and balloon

int CUIManager::ShowSystemMessage(const wchar_t* text, int kind)
{
    // No message window is attached, so nothing is displayed; the line goes to the debug output.
    std::wstring line = L"system message (kind " + std::to_wstring(kind) + L"): ";
    line += text != nullptr ? text : L"";
    line += L"\n";
    // Sent as UTF-8 through the narrow call: Wine's debug channel shows only that one, and
    // Windows debuggers show both alike.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes > 0) {
        std::string narrow(static_cast<size_t>(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, &narrow[0], bytes, nullptr, nullptr);
        OutputDebugStringA(narrow.c_str());
    }
    return 0;
}

void CUIManager::ShowBalloon(int32_t textId, const CUIPoint& pos, const CUIPoint& size)
{
    if (m_pBalloon != nullptr)
        m_pBalloon->ShowText(textId, pos, size);
}

void CUIManager::ShowBalloonText(const wchar_t* text, const CUIPoint& pos, const CUIPoint& size)
{
    if (m_pBalloon != nullptr)
        m_pBalloon->ShowOwnText(text, pos, size);
}

void CUIManager::HideBalloonFor(int32_t textId)
{
    // Hides the balloon only while it shows this very text, so a late request cannot close one
    // that has moved on to another. An id of 0 never hides it.
    if (m_pBalloon != nullptr && m_pBalloon->IsVisible() && m_pBalloon->GetShownTextId() == textId && textId != 0)
        m_pBalloon->Hide();
}

void CUIManager::HideBalloonForText(const wchar_t* text)
{
    if (m_pBalloon != nullptr && m_pBalloon->IsVisible() && m_pBalloon->IsShowingText(text))
        m_pBalloon->Hide();
}

// ---------------------------------------------------------------- cursor

CUIPoint CUIManager::GetCursorClientPos() const
{
    POINT p{0, 0};
    ::GetCursorPos(&p);
    // Without a main window the position stays in screen coordinates.
    if (HWND hWnd = static_cast<HWND>(GetUIServices().GetMainWindowHandle()))
        ::ScreenToClient(hWnd, &p);
    return CUIPoint(float(p.x), float(p.y));
}

int CUIManager::HitTestCursor(int x, int y)
{
    S_UI_GLOBALS& g = g_UIGlobals;
    const CUIPoint screen{float(x), float(y)};
    // A held element answers for the cursor even when the cursor has left it. The dragged one
    // comes first, then the pressed one, then the one under the right button.
    CUIElement* pHeld = g.pDragged != nullptr ? g.pDragged : (g.pPressed != nullptr ? g.pPressed : g.pRightPressed);
    if (pHeld != nullptr) {
        // The local point goes in through the same argument that GetAnchorPoint uses for output;
        // here only the return value matters.
        CUIPoint local = pHeld->ConvertPoint(screen, nullptr);
        return pHeld->GetAnchorPoint(10, &local);
    }
    // Lists of its own, so that a cursor test never disturbs a walk over the shared ones.
    LayerLists layers;
    CollectLayers(layers);
    if (CUIElement* pHit = HitTestLayers(layers, screen, false)) {
        CUIPoint local = pHit->ConvertPoint(screen, nullptr);
        return pHit->GetAnchorPoint(10, &local);
    }
    // The answer when no element is held and none lies under the cursor.
    return 1;
}

void CUIManager::OnFocusLost()
{
    CUIElement::ReleaseMouse();
}
