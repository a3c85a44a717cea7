/*
 * Fills the screen with an opening page whose blinking prompt gives way to a preset chooser at the
 * first mouse release or key press. Build creates the children and makes this window the option
 * window's listener, and OnDestroy withdraws it again. UpdateState calls Layout on every update,
 * and Layout moves the parts only after the screen size has changed. The mouse and key handlers
 * share DismissSplash as the one way from prompt to chooser. Commands reach HandleMessage, which
 * hides or shows the parts and, on a confirmed exit, disables the world before it opens the exit
 * window.
 */
#include "Client/App/Benchmark/BenchmarkStartWindow.h"

#include "Client/App/Benchmark/BenchmarkExitWindow.h"
#include "Client/App/Benchmark/BenchmarkReport.h"
#include "Client/App/Benchmark/PresetChooserWindow.h"
#include "Client/Base/RootTask.h"
#include "Client/Sound/ISoundManager.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/Windows/SystemMenu/SystemMenuWindow.h"

#include <new>

namespace {

enum : int {
    IMAGE_LOGO = 1821,
    IMAGE_LOGO_MARK = 2139,
    IMAGE_PROMPT = 1822,
    IMAGE_PROMPT_OVERLAY = 1823,
    IMAGE_BOTTOM = 1824,
};
constexpr float kPromptBlinkSeconds = 1.0f;
// The mouse inputs that dismiss the prompt: left and right button releases.
constexpr uint8_t kDismissMouseKinds[2] = {uiinput::KIND_LEFT_UP, uiinput::KIND_RIGHT_UP};

// Looked up anew on each call, so no pointer is kept that could outlive the option window. The
// result is null when the registered object is not a UI element.
CUIElement* FindOptionWindow()
{
    return dynamic_cast<CUIElement*>(g_RootTask.FindRegistered(kTaskDisplayOptions));
}

// Gives null, with nothing added to the parent, when the allocation fails; callers therefore test
// the member before each use.
template <typename T> T* AddNew(CUIElement* parent)
{
    T* child = new (std::nothrow) T();
    if (child != nullptr)
        parent->AddChild(child);
    return child;
}

// These read the picture's own size, not the element's, so the scaling in Layout does not
// compound: a picture 400 wide is laid out at 300 each time, not at 300 and then 225.
float ImageWidth(const CUIImage* image) { return static_cast<float>(image->GetImage().nWidth); }
float ImageHeight(const CUIImage* image) { return static_cast<float>(image->GetImage().nHeight); }

} // namespace

CBenchmarkStartWindow::CBenchmarkStartWindow() : CUIWindow(kTaskBenchmarkStart) {}

void CBenchmarkStartWindow::Build()
{
    m_pLogo = AddNew<CUIImage>(this);
    if (m_pLogo != nullptr)
        m_pLogo->SetImageById(IMAGE_LOGO);
    m_pMark = AddNew<CUIImage>(this);
    if (m_pMark != nullptr)
        m_pMark->SetImageById(IMAGE_LOGO_MARK);
    m_pSplash = AddNew<CUIImageButton>(this);
    if (m_pSplash != nullptr) {
        m_pSplash->SetIconById(IMAGE_PROMPT);
        const S_UI_IMAGE& overlay = g_UIImageTable.GetImage(IMAGE_PROMPT_OVERLAY);
        m_pSplash->SetOverlayImage(overlay, CUIPoint(float(overlay.nWidth), float(overlay.nHeight)), CUIPoint());
        m_pSplash->StartBlink(kPromptBlinkSeconds, CColor32(0, 0, 0, 255), CColor32(0, 0, 0, 0));
    }
    m_pBottom = AddNew<CUIImage>(this);
    if (m_pBottom != nullptr)
        m_pBottom->SetImageById(IMAGE_BOTTOM);
    m_pChooser = AddNew<CPresetChooserWindow>(this);
    if (m_pChooser != nullptr) {
        // Built while the prompt is still up: this gives the chooser the size Layout centres it by
        // and applies the opening preset. It stays hidden until DismissSplash shows it.
        m_pChooser->Build();
        m_pChooser->Hide();
    }
    // The option window hides this screen's parts while it is open.
    if (CUIElement* options = FindOptionWindow()) {
        // Notifications 7 and 8 arrive in HandleMessage as the hide and show commands, because
        // this window becomes the listener below.
        options->SetNotifyCommand(7, START_CMD_HIDE_PARTS);
        options->SetNotifyCommand(8, START_CMD_SHOW_PARTS);
        options->SetListener(this);
    }
    // Layout gives up while any part is missing, so it comes after the last child has been
    // created.
    Layout();
    SetSize(CUIPoint(1.0f, 1.0f, CUIPoint::UNIT_SCREEN));
    ReportBenchmarkRect("start-screen", this);
}

void CBenchmarkStartWindow::OnDestroy()
{
    // The option window can outlive this one, so it must not keep a pointer to it. The comparison
    // leaves a listener that someone else has set since in place.
    if (CUIElement* options = FindOptionWindow())
        if (options->GetListener() == this)
            options->SetListener(nullptr);
    CUIWindow::OnDestroy();
}

void CBenchmarkStartWindow::Layout()
{
    if (m_pLogo == nullptr || m_pMark == nullptr || m_pSplash == nullptr || m_pBottom == nullptr ||
        m_pChooser == nullptr)
        return;
    const int w = g_UIRenderer.GetScreenWidth();
    const int h = g_UIRenderer.GetScreenHeight();
    // The stored size starts as 0 by 0, so the first real screen size gets through.
    if (w == m_nLaidOutWidth && h == m_nLaidOutHeight)
        return;
    m_nLaidOutWidth = w;
    m_nLaidOutHeight = h;
    const float sw = static_cast<float>(w), sh = static_cast<float>(h);
    // One short side is enough: 800x600 and 1280x600 are both small, 1024x768 is not.
    const bool small = h < 601 || w < 801;
    const float scale = small ? 0.75f : 1.0f;
    const float logoW = ImageWidth(m_pLogo) * scale, logoH = ImageHeight(m_pLogo) * scale;
    const float logoX = (sw - logoW) / 2.0f;
    // On a screen 768 high the logo starts at 108 pixels, at 1024 high at 144.
    const float logoY = small ? 58.0f : 0.140625f * sh;
    m_pLogo->SetPosition(CUIPoint(logoX, logoY));
    m_pLogo->SetSize(CUIPoint(logoW, logoH));
    // The mark sits at a fixed place on the logo. The small offsets are roughly three quarters of
    // the large ones, like the scale, so a change to one pair needs a change to the other.
    m_pMark->SetPosition(CUIPoint(logoX + (small ? 290.0f : 385.0f), logoY + (small ? 175.0f : 236.0f)));
    m_pMark->SetSize(CUIPoint(ImageWidth(m_pMark) * scale, ImageHeight(m_pMark) * scale));

    const float bottomW = m_pBottom->GetSize().GetPixelX();
    const float bottomTop = sh - 90.0f;
    m_pBottom->SetPosition(CUIPoint((sw - bottomW) / 2.0f, bottomTop));

    const float logoBottom = logoY + logoH;
    const CUIPoint& splashSize = m_pSplash->GetSize();
    const CUIPoint& chooserSize = m_pChooser->GetSize();
    const float splashX = (sw - splashSize.GetPixelX()) / 2.0f;
    const float chooserX = (sw - chooserSize.GetPixelX()) / 2.0f;
    if (small) {
        m_pSplash->SetPosition(CUIPoint(splashX, logoBottom + 80.0f));
        m_pChooser->SetPosition(CUIPoint(chooserX, logoBottom + 6.0f));
    } else {
        // Centres the part between the logo and the bottom picture. With the logo ending at 400 on
        // a screen 768 high, the gap is 678 - 400 = 278, and a chooser 160 high starts at 400 + 59
        // = 459.
        const float gap = bottomTop - logoBottom;
        m_pSplash->SetPosition(CUIPoint(splashX, logoBottom + (gap - splashSize.GetPixelY()) / 2.0f));
        m_pChooser->SetPosition(CUIPoint(chooserX, logoBottom + (gap - chooserSize.GetPixelY()) / 2.0f));
    }
    // Moving the chooser makes the button rectangles reported earlier out of date, which matters
    // only while it is showing.
    if (!m_pChooser->IsOwnHidden())
        m_pChooser->ReportButtons();
}

void CBenchmarkStartWindow::Show()
{
    CUIWindow::Show();
    SetFocus(this, true);
}

void CBenchmarkStartWindow::Hide()
{
    ReleaseMouse();
    CUIWindow::Hide();
}

// Polling here is how a new resolution, such as one set by a preset, gets noticed; no message
// announces it to this window.
void CBenchmarkStartWindow::UpdateState()
{
    CUIWindow::UpdateState();
    Layout();
}

bool CBenchmarkStartWindow::DismissSplash()
{
    // The prompt's own hidden flag records whether the swap has happened, so a second call changes
    // nothing and its input goes on to the base window.
    if (m_pSplash == nullptr || m_pSplash->IsOwnHidden())
        return false;
    m_pSplash->Hide();
    // With the prompt gone the window itself stops taking clicks and tab stops, and the chooser's
    // buttons take over.
    RemoveStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET);
    if (m_pChooser != nullptr) {
        m_pChooser->Show();
        m_pChooser->ReportButtons();
    }
    return true;
}

int CBenchmarkStartWindow::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    const bool dismisses = ev.uKind == kDismissMouseKinds[0] || ev.uKind == kDismissMouseKinds[1];
    // DismissSplash stands last because it acts as well as tests: an input that is already handled
    // must not swap the prompt.
    if (dismisses && !(ev.uFlags & uiinput::FLAG_HANDLED) && DismissSplash()) {
        ev.uFlags |= uiinput::FLAG_HANDLED;
        return 1;
    }
    return CUIWindow::OnMouse(ev, local, nFlag);
}

int CBenchmarkStartWindow::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    // A key that is held down counts only once, by its first press.
    const bool press = CUIInput::IsKeyEvent(ev.uKind) && CUIInput::IsFirstPress(ev) &&
                       !(ev.uFlags & uiinput::FLAG_HANDLED);
    if (press && DismissSplash()) {
        ev.uFlags |= uiinput::FLAG_HANDLED;
        return 1;
    }
    return CUIWindow::OnKeyInput(ev);
}

int CBenchmarkStartWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIWindow::HandleMessage(msg);
    switch (msg.nSubId) {
    case START_CMD_EXIT_CONFIRMED: {
        S_TASK_MESSAGE worldOff(kTaskGraphics, TASK_KIND_DISABLE, 0);
        SendTaskMessage(worldOff);
        // Called directly, so the parts are already hidden when the exit window opens.
        HandleMessage(S_TASK_MESSAGE(kTaskBenchmarkStart, TASK_KIND_DATA, START_CMD_HIDE_PARTS));
        OpenExitWindow();
        return 1;
    }
    case START_CMD_HIDE_PARTS:
        // The casts give the list one element type, which the differing pointer types could not do
        // by themselves.
        for (CUIElement* part : {static_cast<CUIElement*>(m_pLogo), static_cast<CUIElement*>(m_pBottom),
                                 static_cast<CUIElement*>(m_pChooser)})
            if (part != nullptr)
                part->Hide();
        return 1;
    case START_CMD_SHOW_PARTS:
        for (CUIElement* part : {static_cast<CUIElement*>(m_pLogo), static_cast<CUIElement*>(m_pBottom),
                                 static_cast<CUIElement*>(m_pChooser)})
            if (part != nullptr)
                part->Show();
        Layout();
        // Layout reports the buttons only when the size has changed, so they are reported here as
        // well.
        if (m_pChooser != nullptr)
            m_pChooser->ReportButtons();
        return 1;
    default:
        return CUIWindow::HandleMessage(msg);
    }
}

void CBenchmarkStartWindow::OpenExitWindow()
{
    GetSoundManager().StopAll();
    // A repeated call stops the sounds again but keeps the exit window that already exists.
    if (m_pExit != nullptr)
        return;
    m_pExit = new (std::nothrow) CBenchmarkExitWindow();
    if (m_pExit == nullptr)
        return;
    AddChild(m_pExit);
    m_pExit->Build();
    m_pExit->Show();
    // The exit screen is the program's last: the system menu, drawn above the start screen's
    // windows, closes and opens no more over it, as the exit screen keeps every key.
    S_TASK_MESSAGE closeMenu(kTaskSystemMenu, TASK_KIND_DATA, SYSMENU_HIDE);
    SendTaskMessage(closeMenu);
    m_pExit->SetStateWordBits(UI_WORD_CONSUMES_KEYS, true);
    SetFocus(m_pExit, true);
}
