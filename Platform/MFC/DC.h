#pragma once
// A small device-context wrapper, enough for the paint and background handlers of windows.
#include "Platform/MFC/Geometry.h"

class CWnd;
class CGdiObject;

class CDC {
public:
    CDC() = default;
    explicit CDC(HDC hDC) : m_hDC(hDC), m_hAttribDC(hDC) {}
    // A device context the object created (CreateCompatibleDC) is deleted with it.
    virtual ~CDC()
    {
        if (m_bOwned && m_hDC)
            ::DeleteDC(m_hDC);
    }
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL Attach(HDC hDC) { m_hDC = m_hAttribDC = hDC; return hDC != nullptr; }
    HDC Detach() { HDC h = m_hDC; m_hDC = m_hAttribDC = nullptr; m_bOwned = false; return h; }

    // A memory device context compatible with pDC (the screen when null).
    BOOL CreateCompatibleDC(CDC* pDC)
    {
        HDC h = ::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr);
        if (!h)
            return FALSE;
        Attach(h);
        m_bOwned = true;
        return TRUE;
    }
    BOOL DeleteDC()
    {
        if (!m_hDC)
            return FALSE;
        BOOL ok = ::DeleteDC(Detach());
        return ok;
    }
    HGDIOBJ SelectObject(CGdiObject* pObject);

    void FillSolidRect(LPCRECT rc, COLORREF color)
    {
        COLORREF old = ::SetBkColor(m_hDC, color);
        ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rc, nullptr, 0, nullptr);
        ::SetBkColor(m_hDC, old);
    }
    void FillRect(LPCRECT rc, HBRUSH brush) { ::FillRect(m_hDC, rc, brush); }
    int GetClipBox(LPRECT rc) const { return ::GetClipBox(m_hDC, rc); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    BOOL TextOut(int x, int y, LPCTSTR text, int n) { return ::TextOut(m_hDC, x, y, text, n); }
    HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop)
    {
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
    }

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;

private:
    bool m_bOwned = false;
};

// Paint device context for WM_PAINT handlers: BeginPaint in the constructor, EndPaint after.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps = {};

protected:
    HWND m_hWnd = nullptr;
};

// Client-area device context: GetDC in the constructor, ReleaseDC after.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd = nullptr;
};
