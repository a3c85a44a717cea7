/*
 * Runs a UI window's life: it sets defaults, shows and hides, carries out window commands, resizes
 * by the edges and draws the frame with its highlight. Requests to open or close are turned into
 * messages to the window itself, so buttons, keys and code share one path through HandleMessage,
 * which changes the state and fires numbered notifications. An edge drag spans several OnMouse
 * calls: the press stores the edges, start size and press point, moves compute a new size from
 * them, and the release snaps and clears them. Size changes made here stretch the children by the
 * same whole-pixel difference before the new size is set.
 */
#include "Client/UI/UIWindow.h"

#include "Client/Data/TextTables.h"
#include "Client/Base/GameClock.h"
#include "Client/UI/Controls/UIAlphaPulse.h"
#include "Client/UI/UIElementLocal.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"

#include <cstdlib>

CUIWindow::CUIWindow(int32_t classCode, int32_t id) : CUIElement(classCode, id)
{
    InitDefaults();
}

CUIWindow::~CUIWindow() = default;

// Zero minimum and maximum sizes mean "not set"; the first edge resize fills them in. The 1 by 1
// step makes snapping a no-op. The title and button pointers are not reset here, they have
// initialisers in the class. The style is assigned outright, so style bits added before this call
// are lost and a derived window must add its own afterwards.
void CUIWindow::InitDefaults()
{
    m_RestoreSize = CUIPoint();
    m_RestorePos = CUIPoint();
    m_TitlePos = CUIPoint(6, 6);
    m_nOptions = UI_WINDOW_BRING_TO_FRONT | UI_WINDOW_FOCUS_ON_SHOW;
    m_nWindowState = 0;
    m_nResizeEdges = 0;
    m_MaxSize = CUIPoint();
    m_MinSize = CUIPoint();
    m_ResizeStartSize = CUIPoint();
    m_ResizePress = CUIPoint();
    m_SizeStep = CUIPoint(1, 1);
    m_HeaderImage1 = g_EmptyUIImage;
    m_HeaderImage2 = g_EmptyUIImage;
    m_HeaderOffset1 = CUIPoint(12, 2);
    m_HeaderOffset2 = CUIPoint(5, 3);
    m_pszHelp = nullptr;
    m_fHighlightLeft = 0.0f;
    m_nHighlightHold = 0;
    SetStateBits(UI_STATE_HIDDEN, true);
    SetTypeCode(36);
    m_uStyle = UI_STYLE_TOP_LEVEL | UI_STYLE_MOUSE_TARGET;
}

void CUIWindow::OnDestroy()
{
    // The base goes first because it takes the children down; the pointers kept here do not own
    // them. Message handling and layout test these pointers for null, so clearing them lets a late
    // resize or command pass over the vanished controls.
    CUIElement::OnDestroy();
    // The title label and the title-bar buttons are children: they go with the tree.
    m_pTitle = nullptr;
    for (CUITextButton*& button : m_apTitleButtons)
        button = nullptr;
}

void CUIWindow::UpdateState()
{
    CUIElement::UpdateState();
}

void CUIWindow::SetWindowOptions(int32_t options)
{
    // Options are only added, so a bit left out of the argument stays set. With the default 0x50,
    // passing 0x1 gives 0x51 and creates the close button. The low four bits are the title-button
    // slots, hence the mask 0xF.
    m_nOptions |= options;
    if (options & 0xF)
        UpdateTitleButtons();
}

void CUIWindow::SetHeaderImages(const S_UI_IMAGE& image1, const CUIPoint& offset1, const S_UI_IMAGE& image2,
                                const CUIPoint& offset2)
{
    m_HeaderImage1 = image1;
    m_HeaderOffset1 = offset1;
    m_HeaderImage2 = image2;
    m_HeaderOffset2 = offset2;
}

void CUIWindow::SetHeaderImage(const S_UI_IMAGE& image1)
{
    // Replaces the second image and both offsets too, so values from an earlier SetHeaderImages
    // call do not survive.
    SetHeaderImages(image1, CUIPoint(12, 2), g_UIImageTable.GetImage(90), CUIPoint(5, 3));
}

bool CUIWindow::SendSelf(int32_t command, int32_t argument)
{
    // The message is handled directly, not queued: the command has taken effect when this returns.
    // HandleMessage is virtual, so a derived window's override sees the command first.
    S_TASK_MESSAGE msg(GetClassCode(), GetId(), TASK_KIND_DATA, command, argument);
    return HandleMessage(msg) != 0;
}

void CUIWindow::RequestShow()
{
    // Goes through the command rather than calling Show, so overrides of HandleMessage take part
    // and the opening sound plays; a direct Show is silent.
    SendSelf(UI_CMD_OPEN);
}

void CUIWindow::RequestClose()
{
    SendSelf(UI_CMD_CLOSE);
}

void CUIWindow::Show()
{
    CUIElement::Show();
    // Focus is taken only by an enabled top-level window that has something in its tab order.
    if (IsTopLevelWindow() && (m_nOptions & UI_WINDOW_FOCUS_ON_SHOW) && !IsDisabled() && GetTabCount() > 0)
        FocusWindow(this);
    FireNotify(7);
    if (!(m_uStyle & UI_STYLE_NO_ACTIVATE) && (m_nOptions & UI_WINDOW_BRING_TO_FRONT))
        RaiseToTop();
    // A fade-in starts from fully transparent; without this the window would appear at its last
    // opacity.
    if (m_uFadeFlags & UI_FADE_OPACITY)
        m_fOpacity = 0.0f;
}

void CUIWindow::Hide()
{
    CUIElement::Hide();
    FireNotify(8);
    if (m_uFadeFlags & UI_FADE_HIDE_FROM_FULL)
        m_fOpacity = 1.0f;
    // The balloon is identified by the text pointer it was shown with, so SetHelpText on a window
    // whose balloon is open changes what is hidden here.
    if (m_pszHelp)
        GetUIServices().HideHelpBalloon(m_pszHelp);
}

int CUIWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // A result of 1 means the message was consumed. Kinds other than data, and unknown data
    // commands, go to the element.
    if (msg.nKind != TASK_KIND_DATA)
        return CUIElement::HandleMessage(msg);
    const bool closeOption = (m_nOptions & UI_WINDOW_CLOSE_BUTTON) != 0;
    switch (msg.nSubId) {
    case UI_EVENT_RESIZED:
        // The buttons are placed from the right edge, so a new width moves them. The title label
        // takes the full window width and keeps its height, then the element handles the event as
        // well.
        LayoutTitleButtons();
        if (m_pTitle != nullptr)
            m_pTitle->SetSize(CUIPoint(GetSize().GetPixelX(), m_pTitle->GetSize().GetPixelY()));
        return CUIElement::HandleMessage(msg);
    case UI_EVENT_ACTIVATED:
    case 0x10019:
        return 1;
    case UI_EVENT_ESCAPE:
        // Escape closes a window only if it has the close option and its style does not ask for a
        // notification instead; otherwise listeners get 13 and decide. OnMouse applies the same
        // rule to a right press.
        if (!(m_uStyle & UI_STYLE_ESCAPE_NOTIFIES) && closeOption)
            RequestClose();
        else
            FireNotify(13);
        return 1;
    case UI_EVENT_WINDOW_ESCAPE:
        FireNotify(13);
        return 1;
    case UI_EVENT_SYSTEM_MESSAGE: {
        // The text id's kind 1 is a system message of kind 3, kind 2 one of kind 4; the sound
        // plays in every case.
        const int textId = static_cast<int>(msg.anParam[0]);
        const int kind = GetIndexedKind(textId);
        if (kind == 1 || kind == 2)
            GetUIServices().ShowSystemMessage(GetIndexedText(textId), kind + 2);
        PlayUISound(UI_SOUND_ERROR, false);
        return 1;
    }
    // Collapse, restore, pin and unpin go through their toggle buttons: an unchecked button is
    // checked (cleared), which sends the command again, and the second pass changes the state.
    // A window without the button ignores the command.
    case UI_CMD_COLLAPSE: {
        CUITextButton* button = m_apTitleButtons[TITLE_COLLAPSE];
        if ((m_nWindowState & UI_WINDOW_COLLAPSED) || button == nullptr)
            return 1;
        // From a key or controller the button is still unchecked: SetChecked(true) sends the
        // command back here, and that nested call, finding it checked, sets the state. A click on
        // the button has already checked it, so it goes straight to the second part. The state
        // test above stops a repeat.
        if (!button->IsChecked()) {
            button->SetChecked(true);
            return 1;
        }
        m_nWindowState |= UI_WINDOW_COLLAPSED;
        FireNotify(11);
        return 1;
    }
    case UI_CMD_RESTORE: {
        CUITextButton* button = m_apTitleButtons[TITLE_COLLAPSE];
        if (!(m_nWindowState & UI_WINDOW_COLLAPSED) || button == nullptr)
            return 1;
        if (button->IsChecked()) {
            button->SetChecked(false);
            return 1;
        }
        // Clears the collapsed bit itself and fires 12, so nothing is left to do here.
        RestoreFromCollapse();
        return 1;
    }
    case UI_CMD_PIN: {
        CUITextButton* button = m_apTitleButtons[TITLE_PIN];
        if ((m_nWindowState & UI_WINDOW_PINNED) || button == nullptr)
            return 1;
        if (!button->IsChecked()) {
            button->SetChecked(true);
            return 1;
        }
        // A pinned window ignores input, so it gives up activation before the block is set.
        if (GetActiveWindow() == this)
            DeactivateWindow();
        // Listeners run before the pinned bit is set and still read the window as unpinned.
        // Collapse does the reverse and fires 11 after its bit is set. Unpin likewise fires 10
        // while the bit is still there.
        FireNotify(9);
        m_nWindowState |= UI_WINDOW_PINNED;
        // Every descendant ignores input, except the close and pin buttons.
        SetStateBits(UI_STATE_INPUT_BLOCKED, true);
        return 1;
    }
    case UI_CMD_UNPIN: {
        CUITextButton* button = m_apTitleButtons[TITLE_PIN];
        if (!(m_nWindowState & UI_WINDOW_PINNED) || button == nullptr)
            return 1;
        if (button->IsChecked()) {
            button->SetChecked(false);
            return 1;
        }
        FireNotify(10);
        m_nWindowState &= ~UI_WINDOW_PINNED;
        SetStateBits(UI_STATE_INPUT_BLOCKED, false);
        return 1;
    }
    // Accepted without effect, so these commands do not reach the element's handler.
    case 0x30003:
    case 0x30004:
    case 0x30005:
        return 1;
    case UI_CMD_CLOSE:
        // Closing hides the window and leaves it in the tree, so the same object can be opened
        // again.
        Hide();
        PlayUISound(UI_SOUND_WINDOW_CLOSE, true);
        return 1;
    case UI_CMD_OPEN:
        Show();
        PlayUISound(UI_SOUND_WINDOW_OPEN, true);
        return 1;
    case UI_CMD_HELP:
        if (m_pszHelp) {
            // Anchored at the help button, or at the window without one.
            const CUIElement* anchor = m_apTitleButtons[TITLE_HELP];
            if (anchor == nullptr)
                anchor = this;
            const CUIPoint pos = anchor->GetScreenPosition();
            const CUIPoint& size = anchor->GetSize();
            GetUIServices().ShowHelpBalloon(m_pszHelp, pos.x, pos.y, size.GetPixelX(), size.GetPixelY());
        }
        return 1;
    default:
        return CUIElement::HandleMessage(msg);
    }
}

void CUIWindow::FitToScreen()
{
    const CUIPoint size = GetSize();
    IUIServices& s = GetUIServices();
    float w = size.GetPixelX(), h = size.GetPixelY();
    const float sw = float(s.GetScreenWidth()), sh = float(s.GetScreenHeight());
    // Sizes are only cut, never enlarged: 1200 by 700 on a 1024 by 768 screen becomes 1024 by 700,
    // with dx = -176 and dy = 0. An excess below one pixel truncates to 0 and is left alone.
    w = w < sw ? w : sw;
    h = h < sh ? h : sh;
    const int dx = int(w - size.GetPixelX()), dy = int(h - size.GetPixelY());
    if (dx == 0 && dy == 0)
        return;
    StretchChildren(dx, dy);
    SetSize(CUIPoint(w, h));
}

void CUIWindow::SnapSizeToStep()
{
    const int sx = int(m_SizeStep.GetPixelX()), sy = int(m_SizeStep.GetPixelY());
    // A zero or negative step turns snapping off on both axes and keeps the remainders below from
    // dividing by zero.
    if (sx <= 0 || sy <= 0)
        return;
    const CUIPoint size = GetSize();
    int w = int(size.GetPixelX()), h = int(size.GetPixelY());
    const int mw = int(m_MinSize.GetPixelX()), mh = int(m_MinSize.GetPixelY());
    const int dxAbs = std::abs(w - mw), dyAbs = std::abs(h - mh);
    // Steps are counted from the minimum size and partial ones dropped. With minimum 100, step 20
    // and width 157, the distance is 57, the remainder 17, so the width becomes 100 + 2 * 20 = 140
    // and dx is -17.
    if (dxAbs % sx)
        w = mw + (dxAbs / sx) * sx;
    if (dyAbs % sy)
        h = mh + (dyAbs / sy) * sy;
    const int dx = w - int(size.GetPixelX()), dy = h - int(size.GetPixelY());
    if (dx == 0 && dy == 0)
        return;
    StretchChildren(dx, dy);
    SetSize(CUIPoint(float(w), float(h)));
}

int CUIWindow::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    S_UI_GLOBALS& g = g_UIGlobals;
    const bool pinned = (m_nWindowState & UI_WINDOW_PINNED) != 0;
    const bool resizable = (m_uStyle & (UI_STYLE_STRETCH_X | UI_STYLE_STRETCH_Y)) != 0;
    switch (ev.uKind) {
    case uiinput::KIND_LEFT_DOWN:
        if ((m_uStyle & UI_STYLE_DRAGGABLE) && !pinned) {
            // A press starts a move by default; finding an edge below turns it into a resize.
            g.pDragged = this;
            g.dragStart = CUIPoint(local.GetPixelX(), local.GetPixelY());
            if (resizable) {
                const int part = HitPart(local);
                // Hit parts from 16 up are the border, with the edges in the low bits. Part 21
                // gives bits 5 = 1 + 4, top and left, so edges becomes 0x2 | 0x10 = 0x12, a corner
                // resize. Part 16 or lower gives no edge and stays a move.
                const int bits = part >= 16 ? part - 16 : 0;
                int edges = 0;
                if (bits & 1)
                    edges |= UI_EDGE_TOP;
                else if (bits & 2)
                    edges |= UI_EDGE_BOTTOM;
                if (bits & 4)
                    edges |= UI_EDGE_LEFT;
                else if (bits & 8)
                    edges |= UI_EDGE_RIGHT;
                m_nResizeEdges = edges;
                if (edges) {
                    // Capture marks the resize as running, since the move case checks for it, and
                    // clearing pDragged keeps the window from being dragged at the same time. The
                    // stretch groups are built once per resize.
                    SetCapture(this);
                    g.pDragged = nullptr;
                    m_ResizeStartSize = GetSize();
                    m_ResizePress = CUIPoint(local.GetPixelX(), local.GetPixelY());
                    BuildStretchGroups();
                }
            }
        }
        FireNotify(1);
        break;
    case uiinput::KIND_MOVE:
    case uiinput::KIND_POSITION:
        if (g.pCapture == this && resizable && m_nResizeEdges) {
            IUIServices& s = GetUIServices();
            // With no minimum set, the size at the first resize becomes the minimum, and with no
            // maximum the screen size does. Both values stay afterwards, and RestoreFromCollapse
            // also reads the maximum.
            if (m_MinSize.GetPixelX() == 0.0f && m_MinSize.GetPixelY() == 0.0f)
                m_MinSize = GetSize();
            if (m_MaxSize.GetPixelX() == 0.0f && m_MaxSize.GetPixelY() == 0.0f)
                m_MaxSize = CUIPoint(float(s.GetScreenWidth()), float(s.GetScreenHeight()));
            const CUIPoint size = GetSize();
            const CUIPoint screen = GetScreenPosition();
            float w = size.GetPixelX(), h = size.GetPixelY();
            const float px = local.GetPixelX(), py = local.GetPixelY();
            // A top or left edge moves with the pointer; the opposite edge stays.
            if (m_nResizeEdges & UI_EDGE_LEFT) {
                // The window moves along with this edge and local coordinates move with it, so the
                // change is taken from the current size. Pressed at x = 2 with the pointer now at
                // -8, delta is -10: the window grows by 10 and moves left by 10, which puts the
                // pointer back at 2. The delta is cut so the edge stops at the screen's left side.
                float delta = px - m_ResizePress.GetPixelX();
                if (screen.x + delta < 0.0f)
                    delta = -screen.x;
                w = size.GetPixelX() - delta;
            } else if (m_nResizeEdges & UI_EDGE_RIGHT) {
                // The window's origin stays put here, so the width follows from the size at the
                // press: start 200, pressed at 198, pointer at 228 gives 230. Fractions cut off in
                // one move are not lost, as the next move starts again from the press. The right
                // border stops at the screen's edge.
                w = m_ResizeStartSize.GetPixelX() + (px - m_ResizePress.GetPixelX());
                if (screen.x + w > float(s.GetScreenWidth()))
                    w = float(s.GetScreenWidth()) - screen.x;
            }
            if (m_nResizeEdges & UI_EDGE_TOP) {
                float delta = py - m_ResizePress.GetPixelY();
                if (screen.y + delta < 0.0f)
                    delta = -screen.y;
                h = size.GetPixelY() - delta;
            } else if (m_nResizeEdges & UI_EDGE_BOTTOM) {
                h = m_ResizeStartSize.GetPixelY() + (py - m_ResizePress.GetPixelY());
                if (screen.y + h > float(s.GetScreenHeight()))
                    h = float(s.GetScreenHeight()) - screen.y;
            }
            // Clamps are skipped when the size already lies beyond the bound.
            if (w < m_MinSize.GetPixelX() && size.GetPixelX() >= m_MinSize.GetPixelX())
                w = m_MinSize.GetPixelX();
            if (w > m_MaxSize.GetPixelX() && size.GetPixelX() <= m_MaxSize.GetPixelX())
                w = m_MaxSize.GetPixelX();
            if (h < m_MinSize.GetPixelY() && size.GetPixelY() >= m_MinSize.GetPixelY())
                h = m_MinSize.GetPixelY();
            if (h > m_MaxSize.GetPixelY() && size.GetPixelY() <= m_MaxSize.GetPixelY())
                h = m_MaxSize.GetPixelY();
            // Children, size and position all use the same truncated difference; mixing in the
            // fractional size would make the opposite edge drift.
            const int dx = int(w - size.GetPixelX()), dy = int(h - size.GetPixelY());
            if (dx != 0 || dy != 0) {
                StretchChildren(dx, dy);
                SetSize(CUIPoint(size.GetPixelX() + dx, size.GetPixelY() + dy));
                const float mx = (m_nResizeEdges & UI_EDGE_LEFT) ? float(-dx) : 0.0f;
                const float my = (m_nResizeEdges & UI_EDGE_TOP) ? float(-dy) : 0.0f;
                if (mx != 0.0f || my != 0.0f)
                    MoveBy(CUIPoint(mx, my));
            }
        }
        break;
    case uiinput::KIND_LEFT_UP:
        // 3 is fired only if the press began on this window too, ahead of the plain release
        // notification 2.
        if (g.pPressed == this)
            FireNotify(3);
        if (resizable) {
            m_nResizeEdges = 0;
            if (g.pCapture == this) {
                m_ResizeStartSize = CUIPoint();
                ReleaseMouse();
            }
            // Snapping comes after the edges are cleared and before the stretch groups are
            // dropped, since it may stretch the children once more. It runs on any left release
            // over a resizable window, not just after a resize.
            SnapSizeToStep();
            ClearStretchGroups();
        }
        FireNotify(2);
        break;
    case uiinput::KIND_RIGHT_DOWN:
        // A listener for 4 replaces the default meaning of a right press, which is to close or to
        // report 13.
        if (HasNotify(4))
            FireNotify(4);
        else if (!(m_uStyle & UI_STYLE_ESCAPE_NOTIFIES) && (m_nOptions & UI_WINDOW_CLOSE_BUTTON))
            RequestClose();
        else
            FireNotify(13);
        break;
    case uiinput::KIND_RIGHT_UP:
        if (g.pRightPressed == this)
            FireNotify(6);
        FireNotify(5);
        break;
    default:
        break;
    }
    return CUIElement::OnMouse(ev, local, nFlag);
}

void CUIWindow::Draw()
{
    const CColor32 white(255, 255, 255, 255);
    if (m_OverlaySkin.IsValid()) {
        // The element's helpers apply its opacity.
        DrawFrameSkin(m_OverlaySkin, CUIPoint(0, 0), GetSize(), white);
        // The second image is drawn first, so the first lies on top where they overlap.
        DrawImageAtOwnSize(m_HeaderImage2, m_HeaderOffset2, white);
        DrawImageAtOwnSize(m_HeaderImage1, m_HeaderOffset1, white);
    }
    // A highlight replaces the active window's glow for that frame, even in the call where it runs
    // out.
    if (m_fHighlightLeft > 0.0f || m_nHighlightHold) {
        DrawHighlight();
        return;
    }
    if (GetActiveWindow() == this)
        DrawGlow();
}

void CUIWindow::DrawHighlight()
{
    // Time runs down only when the window is drawn, so a hidden window keeps its remaining
    // highlight. A held highlight is drawn whatever time is left.
    m_fHighlightLeft -= g_afFrameDelta[0];
    if ((m_fHighlightLeft > 0.0f && m_BackgroundSkin.IsValid()) || m_nHighlightHold) {
        g_UIRenderer.SetBlendAdditive();
        const CUIPoint pos = GetScreenPosition();
        const CUIPoint size = GetSize();
        // Pulse times effective alpha, rounded to nearest; it is clamped below because a value
        // outside 0 to 255 would wrap in the byte cast.
        const int alpha = static_cast<int>(g_UIHighlightPulse.GetCurrent() * GetEffectiveAlpha() + 0.5f);
        // The frame reaches 2 pixels beyond the window on each side: a 200 by 80 window at (100,
        // 50) gets a 204 by 84 frame at (98, 48).
        g_UIRenderer.DrawFrameSkin(UIRound(pos.x - 2.0f), UIRound(pos.y - 2.0f), UIRound(size.GetPixelX() + 4.0f),
                                   UIRound(size.GetPixelY() + 4.0f), m_BackgroundSkin, 0.0f,
                                   // Bytes 0, 64, 255 of an ARGB word's low three: red 255, green 64, blue 0.
                                   CColor32(255, 64, 0, static_cast<uint8_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha))));
        // The blend mode belongs to the shared renderer; left additive, it would affect whatever
        // is drawn next.
        g_UIRenderer.SetBlendNormal();
        // While held, the countdown would otherwise sink further below zero every frame.
        if (m_fHighlightLeft < 0.0f)
            m_fHighlightLeft = 0.0f;
        return;
    }
    m_fHighlightLeft = 0.0f;
}
