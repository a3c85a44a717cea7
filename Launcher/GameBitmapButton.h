#pragma once
// Bitmap buttons whose bitmaps come from the skin DLL, and the launcher's hover buttons.
#include "Platform/MFC/Afx.h"

// Loads bitmap id from the skin DLL (or the program when none is loaded) into the object,
// replacing what it held; true when loaded.
bool LoadSkinBitmap(CBitmap& bitmap, UINT id);

class CGameBitmapButton : public CBitmapButton {
    DECLARE_DYNAMIC(CGameBitmapButton)
public:
    // As CBitmapButton::LoadBitmaps, from the skin DLL: the normal bitmap is required (FALSE at
    // once), a missing pressed or focus bitmap makes the result FALSE, a missing disabled one
    // returns FALSE at once. Id 0 asks for no bitmap.
    BOOL LoadBitmaps(UINT nNormal, UINT nSelected = 0, UINT nFocus = 0, UINT nDisabled = 0);
};

// A button that lights up (shows its focus bitmap) while the pointer is over its hot rectangle:
// the client rectangle less 11 pixels on the right and 9 at the bottom. Outside it the button
// lets the pointer through to the window below.
class CLauncherButton : public CGameBitmapButton {
public:
    static constexpr int kRightStrip = 11;
    static constexpr int kBottomStrip = 9;
    CRect GetHotRect() const;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg LRESULT OnNcHitTest(CPoint point);

    DECLARE_MESSAGE_MAP()
};
