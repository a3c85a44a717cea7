// Draws the launcher's skin bitmaps into a folder: the 440 x 480 background (a gradient, the
// program's name and a frame) and, for each of the three buttons, its normal, pressed and hover
// images of 228 x 30. The build links them into the resource-only Tessaly.dll.
// Usage: SkinBuild <output folder>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include "tools/DataWriters/Models/BmpWriter.h"

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 480;
constexpr int kButtonWidth = 228;
constexpr int kButtonHeight = 30;
// The face of a button leaves an 11-pixel strip on the right and a 9-pixel strip at the
// bottom, where only its shadow lies (the pointer there does not light it up).
constexpr int kFaceWidth = kButtonWidth - 11;
// The face is 217 x 21 inside the 228 x 30 image.
constexpr int kFaceHeight = kButtonHeight - 9;
// (440 - 228) / 2, which centres the button image on the background.
constexpr int kButtonX = 106;

// A 32-bit top-down drawing surface.
class CCanvas {
public:
    CCanvas(int width, int height) : m_nWidth(width), m_nHeight(height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height makes the bitmap top-down, so row y starts at m_pBits + y * m_nWidth;
        // 32-bit rows need no padding.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_hDC = CreateCompatibleDC(nullptr);
        // If this fails, m_pBits stays null, which is what IsValid tests.
        m_hBitmap = CreateDIBSection(m_hDC, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_pBits), nullptr, 0);
        m_hOld = SelectObject(m_hDC, m_hBitmap);
    }
    ~CCanvas()
    {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(m_hDC, m_hOld);
        DeleteObject(m_hBitmap);
        DeleteDC(m_hDC);
    }
    bool IsValid() const { return m_pBits != nullptr; }
    HDC DC() const { return m_hDC; }
    uint32_t Get(int x, int y) const
    {
        // GDI may batch its drawing, so it is flushed before the bits are touched directly. The
        // mask drops the unused top byte. Neither Get nor Set checks its coordinates.
        GdiFlush();
        return m_pBits[y * m_nWidth + x] & 0xFFFFFF;
    }
    void Set(int x, int y, uint32_t rgb)
    {
        GdiFlush();
        m_pBits[y * m_nWidth + x] = rgb;
    }
    void Fill(int x, int y, int w, int h, uint32_t rgb)
    {
        // Clips to the canvas: x = -3 with w = 10 fills columns 0 to 6.
        for (int j = std::max(0, y); j < std::min(m_nHeight, y + h); ++j)
            for (int i = std::max(0, x); i < std::min(m_nWidth, x + w); ++i)
                Set(i, j, rgb);
    }
    void Text(const wchar_t* text, int x, int y, int w, int h, int size, int weight, uint32_t rgb)
    {
        // A negative height asks for the character height rather than the cell height. Without
        // antialiasing, no blended shades appear at the edges of the letters.
        HFONT font = CreateFontW(-size, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma");
        HGDIOBJ old = SelectObject(m_hDC, font);
        SetBkMode(m_hDC, TRANSPARENT);
        // GDI colours are 0x00BBGGRR.
        SetTextColor(m_hDC, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        RECT rc = {x, y, x + w, y + h};
        // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand as
        // a plain character.
        DrawTextW(m_hDC, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        GdiFlush();
        // The font must be out of the device context before it is deleted.
        SelectObject(m_hDC, old);
        DeleteObject(font);
    }
    std::vector<uint32_t> Pixels() const
    {
        GdiFlush();
        std::vector<uint32_t> out(static_cast<size_t>(m_nWidth) * m_nHeight);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = m_pBits[i] & 0xFFFFFF;
        return out;
    }

private:
    int m_nWidth;
    int m_nHeight;
    HDC m_hDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
    // Points into memory owned by m_hBitmap and is valid only as long as that bitmap.
    uint32_t* m_pBits = nullptr;
};

uint32_t Rgb(int r, int g, int b)
{
    // Clamping stops an overflowing channel from spilling into its neighbour, which Scale relies
    // on when it adds brightness.
    auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

// Scales each channel, then adds: (146, 52, 52) at 70 percent gives (102, 36, 36), and at 100
// percent plus 80 gives (226, 132, 132).
uint32_t Scale(uint32_t rgb, int percent, int add)
{
    return Rgb(static_cast<int>((rgb >> 16) & 0xFF) * percent / 100 + add,
               static_cast<int>((rgb >> 8) & 0xFF) * percent / 100 + add, static_cast<int>(rgb & 0xFF) * percent / 100 + add);
}

void DrawBackground(CCanvas& c)
{
    // A vertical gradient from deep blue to teal.
    for (int y = 0; y < kHeight; ++y) {
        // Dividing by kHeight - 1 makes t run from 0 to exactly 255, so the colour goes from (16,
        // 28, 64) in the top row to (47, 113, 149) in the bottom one.
        const int t = y * 255 / (kHeight - 1);
        c.Fill(0, y, kWidth, 1, Rgb(16 + t / 8, 28 + t / 3, 64 + t / 3));
    }
    // A double frame.
    const uint32_t gold = Rgb(214, 182, 110);
    // Each line is 2 pixels thick, so the frames cover pixels 6-7 and 11-12 with a gap of three
    // between them.
    for (int inset : {6, 11}) {
        c.Fill(inset, inset, kWidth - 2 * inset, 2, gold);
        c.Fill(inset, kHeight - inset - 2, kWidth - 2 * inset, 2, gold);
        c.Fill(inset, inset, 2, kHeight - 2 * inset, gold);
        c.Fill(kWidth - inset - 2, inset, 2, kHeight - 2 * inset, gold);
    }
    c.Text(L"Sorvanti Dizizo", 20, 70, kWidth - 40, 60, 40, FW_BOLD, Rgb(255, 255, 255));
    c.Text(L"BENCHMARK", 20, 130, kWidth - 40, 40, 26, FW_NORMAL, gold);
    c.Fill(80, 185, kWidth - 160, 1, gold);
}

// One button image: the background under it, a shadow in the strips, the face and its label.
void DrawButton(const CCanvas& background, int y, uint32_t face, const wchar_t* label, bool pressed, CCanvas& out)
{
    // Repaints every pixel, so one canvas can serve all three states in turn without traces of the
    // last. The background must be finished by then.
    for (int j = 0; j < kButtonHeight; ++j)
        for (int i = 0; i < kButtonWidth; ++i)
            out.Set(i, j, background.Get(kButtonX + i, y + j));
    // A pressed face moves 2 pixels right and down and loses its shadow, so it looks pushed in.
    const int shift = pressed ? 2 : 0;
    if (!pressed) {
        // Darkens the background to 45 percent in a face-sized area offset by 5. The face is drawn
        // over it afterwards, leaving columns 217 to 221 and rows 21 to 25 visible.
        for (int j = 5; j < kFaceHeight + 5; ++j)
            for (int i = 5; i < kFaceWidth + 5; ++i)
                out.Set(i, j, Scale(out.Get(i, j), 45, 0));
    }
    // A lighter rectangle first, then the face one pixel smaller on each side, which leaves a
    // one-pixel rim.
    out.Fill(shift, shift, kFaceWidth, kFaceHeight, Scale(face, 100, 60));
    out.Fill(shift + 1, shift + 1, kFaceWidth - 2, kFaceHeight - 2, face);
    out.Text(label, shift, shift, kFaceWidth, kFaceHeight, 14, FW_BOLD, Rgb(255, 255, 255));
}

// w and h must be the canvas's own size, because Pixels returns all its pixels without their
// dimensions.
bool Save(const std::wstring& folder, int id, const CCanvas& c, int w, int h)
{
    const std::wstring path = folder + L"\\skin" + std::to_wstring(id) + L".bmp";
    return bmp::SaveBmp24(path, static_cast<uint32_t>(w), static_cast<uint32_t>(h), c.Pixels());
}

struct S_BUTTON_SKIN {
    int y;
    int normalId, pressedId, hoverId;
    uint32_t face;
    const wchar_t* label;
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: SkinBuild <output folder>\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    CCanvas background(kWidth, kHeight);
    if (!background.IsValid())
        return 1;
    DrawBackground(background);
    bool ok = Save(folder, 130, background, kWidth, kHeight);

    // The rows are 36 pixels apart, which leaves 6 between the 30-pixel images. The ids are
    // normal, pressed, hover and do not always ascend.
    const S_BUTTON_SKIN buttons[] = {
        {280, 134, 135, 136, Rgb(46, 128, 78), L"START"},
        {316, 144, 145, 143, Rgb(44, 86, 156), L"OFFICIAL SITE"},
        {352, 140, 141, 142, Rgb(146, 52, 52), L"EXIT"},
    };
    for (const S_BUTTON_SKIN& b : buttons) {
        CCanvas image(kButtonWidth, kButtonHeight);
        if (!image.IsValid())
            return 1;
        DrawButton(background, b.y, b.face, b.label, false, image);
        // Save stands before && so that it still runs after an earlier failure; the other images
        // get written and the exit code still reports the error.
        ok = Save(folder, b.normalId, image, kButtonWidth, kButtonHeight) && ok;
        DrawButton(background, b.y, Scale(b.face, 70, 0), b.label, true, image);
        ok = Save(folder, b.pressedId, image, kButtonWidth, kButtonHeight) && ok;
        // Hover: clearly brighter.
        DrawButton(background, b.y, Scale(b.face, 100, 80), b.label, false, image);
        ok = Save(folder, b.hoverId, image, kButtonWidth, kButtonHeight) && ok;
    }
    return ok ? 0 : 1;
}
