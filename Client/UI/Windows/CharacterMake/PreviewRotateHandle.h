#pragma once
// The invisible drag area of the make panel that turns the make actor: a press captures the mouse
// and hides the pointer, every move turns the actor by the horizontal distance (0.01 rad a pixel)
// and puts the pointer back, and the release or the loss of the capture ends the drag.
#include "Client/UI/UIControl.h"

#include <cstdint>

class CPreviewRotateHandle : public CUIControl {
public:
    static constexpr int kCursorShape = 15;
    static constexpr float kRadiansPerPixel = 0.01f;

    CPreviewRotateHandle();

    void Draw() override {}
    int GetAnchorPoint(int nKind, CUIPoint* pOut, CUIElement** ppBlocking = nullptr) override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    bool IsDragging() const { return m_bDragging; }

private:
    void EndDrag();

    bool m_bDragging = false;
    int32_t m_nPressX = 0;
    int32_t m_nPressY = 0;
};
