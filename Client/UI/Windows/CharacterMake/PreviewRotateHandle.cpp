/*
 * Turns a horizontal drag into a rotation of the preview. A left press captures the mouse, hides
 * the cursor and stores the press point; moves rotate by the distance from that point, and
 * releasing the button or losing the capture ends the drag.
 */
#include "Client/UI/Windows/CharacterMake/PreviewRotateHandle.h"

#include "Client/UI/Draw/UICursor.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeSource.h"

namespace {
constexpr int kCursorShapeQuery = 10;
} // namespace

CPreviewRotateHandle::CPreviewRotateHandle()
{
    RemoveStyle(UI_STYLE_TAB_STOP);
    AddStyle(UI_STYLE_MOUSE_TARGET);
}

int CPreviewRotateHandle::GetAnchorPoint(int nKind, CUIPoint* pOut, CUIElement** ppBlocking)
{
    if (nKind == kCursorShapeQuery)
        return kCursorShape;
    return CUIControl::GetAnchorPoint(nKind, pOut, ppBlocking);
}

int CPreviewRotateHandle::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    switch (ev.uKind) {
    case uiinput::KIND_LEFT_DOWN:
        SetCapture(this);
        g_UICursor.Show(false);
        m_bDragging = true;
        m_nPressX = ev.mouse.nX;
        m_nPressY = ev.mouse.nY;
        return 1;
    case uiinput::KIND_MOVE: {
        if (!m_bDragging || GetCapture() != this)
            return 1;
        const int32_t dx = ev.mouse.nX - m_nPressX;
        if (dx != 0)
            GetCharacterMakeSource().RotatePreview(static_cast<float>(dx) * kRadiansPerPixel);
        // Putting the cursor back makes dx the distance since the last move, not since the press:
        // two moves of 5 pixels rotate by 5 pixels' worth each.
        g_UIInput.SetCursorWarp(m_nPressX, m_nPressY);
        return 1;
    }
    case uiinput::KIND_LEFT_UP:
        if (m_bDragging)
            EndDrag();
        return 1;
    default:
        return CUIControl::OnMouse(ev, local, nFlag);
    }
}

int CPreviewRotateHandle::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == UI_EVENT_CAPTURE_LOST && m_bDragging) {
        EndDrag();
        return 1;
    }
    return CUIControl::HandleMessage(msg);
}

void CPreviewRotateHandle::EndDrag()
{
    // Cleared before the release, so a capture-lost message caused by it finds no drag and does
    // not come back here.
    m_bDragging = false;
    if (GetCapture() == this)
        ReleaseMouse();
    g_UICursor.Show(true);
}
