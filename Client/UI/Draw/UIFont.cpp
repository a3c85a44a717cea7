/*
 * Caches characters drawn by GDI in cells of atlas textures and hands out their texture
 * coordinates and sizes. Each slot is tied to one atlas cell; a table indexed by character finds
 * cached glyphs, and a circular recency list tells which slot to reuse next. GetGlyph drives the
 * path: FindGlyph looks the character up, and on a miss RasterizeGlyph fills the least recent cell
 * and AssignSlot records it. Init has to run before glyphs are asked for. The width functions use
 * cached sizes where they exist and otherwise measure with GDI, without taking a slot.
 */
#include "Client/UI/Draw/UIFont.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/UI/Draw/UICursor.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

CUIFont g_UIFont;

namespace {

struct S_FONT_STYLE {
    const char* pszDisplayName;
    const char* pszFace;
    uint32_t uFlags;
};

// The style number is the index into this table, so the order matters. The outline flag does not
// affect rasterizing here; IsOutlineStyle reports it.
const S_FONT_STYLE kStyles[CUIFont::kStyleCount] = {
    {"MS Gothic Outlined", "MS Gothic", UI_FONT_OUTLINE},
    {"MS Gothic Normal", "MS Gothic", 0},
    {"MS Mincho Normal", "MS Mincho", UI_FONT_OUTLINE},
    {"Monotype Corsiva Normal", "Monotype Corsiva", UI_FONT_BOLD},
};

// Drops the fraction and keeps 8 bits, so 12.0 and 12.9 share key 12. Sizes are expected below
// 256, as 260 would share key 4.
uint8_t SizeKey(float size)
{
    return static_cast<uint8_t>(static_cast<int>(size));
}

} // namespace

CUIFont::CUIFont() : m_apAtlas{}, m_bReady(false), m_hDC(nullptr), m_hOldBitmap(nullptr), m_hDib(nullptr),
                     m_pDibBits(nullptr), m_nDibBytes(0)
{
}

// Textures and GDI objects are not freed here, so Release has to be called before the object goes
// away.
CUIFont::~CUIFont()
{
    // The derived class's overrides are gone here; only plain memory is left to free.
    m_Slots.clear();
    m_Hash.clear();
}

bool CUIFont::IsOutlineStyle(int style)
{
    return style >= 0 && style < kStyleCount && (kStyles[style].uFlags & UI_FONT_OUTLINE) != 0;
}

const char* CUIFont::GetStyleFace(int style)
{
    return (style >= 0 && style < kStyleCount) ? kStyles[style].pszFace : nullptr;
}

// Clears the handles without releasing them, so that the Release inside Reset finds nothing to
// free. It is meant for the first start; an object already in use is restarted with Reset.
bool CUIFont::Init()
{
    for (auto& a : m_apAtlas)
        a = nullptr;
    m_hDC = m_hOldBitmap = m_hDib = nullptr;
    m_pDibBits = nullptr;
    m_nDibBytes = 0;
    return Reset();
}

// Empties the cache and builds it again, which makes pointers from GetSlot invalid. The result
// tells whether the GDI drawing context could be made.
bool CUIFont::Reset()
{
    Release();
    // Entry 0 is the list's sentinel, so slot s lives at index s + 1. The list links point into
    // this vector, which therefore must not be resized while it is in use.
    m_Slots.assign(kSlotCount + 1, S_UI_GLYPH{});
    // Recency list in slot order: sentinel, slot 0, ..., slot 2499.
    for (int i = 0; i <= kSlotCount; ++i) {
        S_UI_GLYPH& g = m_Slots[i];
        g.pNext = &m_Slots[(i + 1) % (kSlotCount + 1)];
        // Adding kSlotCount is a step back by one around the ring: the sentinel's pPrev becomes
        // the last slot, which is thus the first to be filled.
        g.pPrev = &m_Slots[(i + kSlotCount) % (kSlotCount + 1)];
        g.pTexture = nullptr;
        g.nSlot = static_cast<uint16_t>(i == 0 ? kNoSlot : i - 1);
        // 0xFFFF marks a slot that holds no character yet, so AssignSlot has no old table entry to
        // remove.
        g.nChar = 0xFFFF;
    }
    // One bucket for each 16-bit value, so a character cast to uint16_t is always a valid index.
    m_Hash.assign(65536, std::vector<S_UI_GLYPH_NODE>());
    m_bReady = true;
    return CreateRasterDC();
}

// Texture pointers in glyphs handed out earlier must not be used after this.
void CUIFont::Release()
{
    m_Hash.clear();
    m_Hash.shrink_to_fit();
    for (auto& a : m_apAtlas) {
        if (a)
            ReleaseAtlasTexture(a);
        a = nullptr;
    }
    m_Slots.clear();
    m_Slots.shrink_to_fit();
    m_bReady = false;
    ReleaseRasterDC();
}

const S_UI_GLYPH* CUIFont::GetSlot(int s) const
{
    if (s < 0 || s >= kSlotCount || m_Slots.empty())
        return nullptr;
    return &m_Slots[s + 1];
}

uint16_t CUIFont::GetLeastRecentSlot() const
{
    if (m_Slots.empty())
        return kNoSlot;
    return m_Slots[0].pPrev->nSlot;
}

size_t CUIFont::GetCachedCount() const
{
    size_t n = 0;
    for (const auto& b : m_Hash)
        n += b.size();
    return n;
}

// On a hit, size changes from the requested size to the cached glyph height, and advance receives
// its width; on a miss both stay as they were. The recency order is not touched.
uint16_t CUIFont::FindGlyph(wchar_t ch, int style, float* advance, float* size) const
{
    if (m_Hash.empty())
        return kNoSlot;
    const uint8_t key = SizeKey(*size);
    // A bucket can hold the same character in several sizes and styles.
    for (const S_UI_GLYPH_NODE& n : m_Hash[static_cast<uint16_t>(ch)])
        if (n.nSizeKey == key && n.nStyle == style) {
            *advance = n.nAdvance;
            *size = n.nHeight;
            return n.nSlot;
        }
    return kNoSlot;
}

// Moves the slot to the front of the recency list, right behind the sentinel.
void CUIFont::TouchSlot(S_UI_GLYPH* slot)
{
    if (!slot || m_Slots.empty())
        return;
    slot->pPrev->pNext = slot->pNext;
    slot->pNext->pPrev = slot->pPrev;
    S_UI_GLYPH* head = &m_Slots[0];
    // Read only after the unlinking above: if the slot was already first, the sentinel's pNext now
    // names the second slot and not the slot itself.
    slot->pNext = head->pNext;
    slot->pPrev = head;
    head->pNext->pPrev = slot;
    head->pNext = slot;
}

// Takes over the least recent slot, the same one whose cell GetGlyph has just filled, so the list
// must not change between the two. The slot stays at the tail until TouchSlot moves it.
S_UI_GLYPH* CUIFont::AssignSlot(wchar_t ch, qel2::CDX9Texture* texture, int style, uint8_t sizeKey, int cellX,
                                int cellY, uint8_t advance, uint8_t height)
{
    if (m_Slots.empty())
        return nullptr;
    S_UI_GLYPH* slot = m_Slots[0].pPrev;
    if (slot == &m_Slots[0])
        return nullptr;
    // The previous character's entry has to go, or FindGlyph would still return this slot for it
    // and the wrong glyph would be drawn.
    if (slot->nChar != 0xFFFF) {
        std::vector<S_UI_GLYPH_NODE>& bucket = m_Hash[slot->nChar];
        bool found = false;
        for (size_t i = 0; i < bucket.size(); ++i)
            if (bucket[i].nSlot == slot->nSlot) {
                bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(i));
                found = true;
                break;
            }
        if (!found)
            return nullptr;
    }
    slot->pTexture = texture;
    slot->nChar = static_cast<uint16_t>(ch);
    // Atlas textures are always kAtlasSize square.
    slot->fU0 = float(cellX) / kAtlasSize;
    // The coordinates span the glyph and not the whole cell: cellX 64 with an advance of 12 covers
    // pixels 64 to 76.
    slot->fU1 = float(cellX + advance) / kAtlasSize;
    slot->fV0 = float(cellY) / kAtlasSize;
    slot->fV1 = float(cellY + height) / kAtlasSize;
    m_Hash[static_cast<uint16_t>(ch)].push_back({advance, sizeKey, height, style, slot->nSlot});
    return slot;
}

// Takes the wanted size in size and gives back the glyph's height there, so a caller must set it
// again before the next character.
bool CUIFont::GetGlyph(S_UI_GLYPH* out, wchar_t ch, float* advance, float* size, int style)
{
    if (!out || !advance || !size || !m_bReady || m_Slots.empty())
        return false;
    const uint16_t hit = FindGlyph(ch, style, advance, size);
    if (hit != kNoSlot) {
        S_UI_GLYPH* slot = &m_Slots[hit + 1];
        TouchSlot(slot);
        *out = *slot;
        return true;
    }
    const S_UI_GLYPH* tail = m_Slots[0].pPrev;
    if (tail == &m_Slots[0])
        return false;
    // The slot number alone fixes the place: slot kCellsPerAtlas + 1 is the second cell of atlas
    // 1.
    const int s = tail->nSlot;
    const int atlas = s / kCellsPerAtlas;
    if (atlas >= kAtlasCount)
        return false;
    // An atlas is created when its first cell is needed and then kept until Release.
    if (!m_apAtlas[atlas]) {
        m_apAtlas[atlas] = CreateAtlasTexture();
        if (!m_apAtlas[atlas])
            return false;
    }
    const int cell = s % kCellsPerAtlas;
    const int row = cell / kCellsPerRow;
    const int column = cell % kCellsPerRow;
    // Taken before RasterizeGlyph replaces size with the measured height; otherwise a later lookup
    // by the requested size would miss.
    const uint8_t key = SizeKey(*size);
    // A character larger than a cell keeps what the caller passed: it draws as an empty quad.
    RasterizeGlyph(ch, key, advance, size, style, m_apAtlas[atlas], column, row);
    S_UI_GLYPH* slot = AssignSlot(ch, m_apAtlas[atlas], style, key, column * kCellSize, row * kCellSize,
                                  static_cast<uint8_t>(static_cast<int>(*advance)),
                                  static_cast<uint8_t>(static_cast<int>(*size)));
    if (!slot)
        return false;
    // Without this the new glyph would remain the least recent and be overwritten by the next
    // miss.
    TouchSlot(slot);
    *out = *slot;
    return true;
}

int CUIFont::GetGlyphWidth(float size, wchar_t ch, int style)
{
    if (ch == 0 || ch == L'\n')
        return 0;
    float advance = 0.0f, height = size;
    if (FindGlyph(ch, style, &advance, &height) != kNoSlot)
        return static_cast<int>(advance);
    int w = 0, h = 0;
    return MeasureGlyphGdi(&w, &h, size, ch, style) ? w : 0;
}

// Adds up whole-pixel widths of at most n characters, stopping at the end of the text, which must
// be terminated.
float CUIFont::GetTextWidthN(float size, const wchar_t* text, int n, int style)
{
    if (!text || n < 1)
        return 0.0f;
    const int length = static_cast<int>(std::wcslen(text));
    if (n > length)
        n = length;
    int total = 0;
    for (int i = 0; i < n; ++i) {
        // Set anew for each character because FindGlyph overwrites height on a hit.
        float advance = 0.0f, height = size;
        if (FindGlyph(text[i], style, &advance, &height) != kNoSlot) {
            total += static_cast<int>(advance);
            continue;
        }
        int w = 0, h = 0;
        if (MeasureGlyphGdi(&w, &h, size, text[i], style))
            total += w;
    }
    return float(total);
}

float CUIFont::GetTextWidth(float size, const wchar_t* text, int style)
{
    return GetTextWidthN(size, text, text ? static_cast<int>(std::wcslen(text)) : 0, style);
}

// ---- GDI and device side ---------------------------------------------------------------------

void* CUIFont::CreateStyleFont(int style, int height)
{
    // The caller must delete the returned font. A positive height asks GDI for the full cell
    // height, not just that of the characters.
    if (style < 0 || style >= kStyleCount)
        return nullptr;
    const S_FONT_STYLE& s = kStyles[style];
    // Shift-JIS character set: GDI maps a missing face to an installed font that has it.
    return CreateFontA(height, 0, 0, 0, (s.uFlags & UI_FONT_BOLD) ? FW_BOLD : FW_NORMAL,
                       (s.uFlags & UI_FONT_ITALIC) ? TRUE : FALSE, (s.uFlags & UI_FONT_UNDERLINE) ? TRUE : FALSE, FALSE,
                       SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, s.pszFace);
}

bool CUIFont::CreateRasterDC()
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!dc)
        return false;
    SetMapMode(dc, MM_TEXT);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kCellSize;
    bi.bmiHeader.biHeight = -kCellSize; // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib)
            DeleteObject(dib);
        DeleteDC(dc);
        return false;
    }
    // The original bitmap is kept because it must be selected back before the DIB can be deleted.
    m_hOldBitmap = SelectObject(dc, dib);
    SetBkMode(dc, OPAQUE);
    // White on black makes any non-zero pixel part of the glyph, which RasterizeGlyph turns into
    // alpha.
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    // The members are set only once everything has succeeded, so a non-null m_hDC means the bitmap
    // is there too.
    m_hDC = dc;
    m_hDib = dib;
    m_pDibBits = static_cast<uint32_t*>(bits);
    m_nDibBytes = kCellSize * kCellSize * 4;
    return true;
}

// The order matters: GDI does not delete a bitmap that is still selected into a device context.
void CUIFont::ReleaseRasterDC()
{
    if (m_hDC) {
        if (m_hOldBitmap)
            SelectObject(static_cast<HDC>(m_hDC), m_hOldBitmap);
        DeleteDC(static_cast<HDC>(m_hDC));
    }
    if (m_hDib)
        DeleteObject(m_hDib);
    m_hDC = m_hOldBitmap = m_hDib = nullptr;
    m_pDibBits = nullptr;
    m_nDibBytes = 0;
}

qel2::CDX9Texture* CUIFont::CreateAtlasTexture()
{
    return CUICursor::CreateTexture(kAtlasSize, kAtlasSize);
}

void CUIFont::ReleaseAtlasTexture(qel2::CDX9Texture* texture)
{
    if (texture)
        texture->Release();
}

// Creates and deletes a font on each call, which makes a cached width much cheaper.
bool CUIFont::MeasureGlyphGdi(int* width, int* height, float size, wchar_t ch, int style)
{
    *width = *height = 0;
    if (!m_hDC)
        return false;
    HFONT font = static_cast<HFONT>(CreateStyleFont(style, static_cast<int>(size)));
    if (!font)
        return false;
    HDC dc = static_cast<HDC>(m_hDC);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent = {};
    const BOOL ok = GetTextExtentPoint32W(dc, &ch, 1, &extent);
    SelectObject(dc, old);
    DeleteObject(font);
    *width = extent.cx;
    *height = extent.cy;
    return ok != FALSE;
}

bool CUIFont::RasterizeGlyph(wchar_t ch, uint8_t sizeKey, float* advance, float* height, int style,
                             qel2::CDX9Texture* texture, int column, int row)
{
    if (!m_hDC || !m_pDibBits || !texture || !texture->GetTexture2D())
        return false;
    HFONT font = static_cast<HFONT>(CreateStyleFont(style, sizeKey));
    if (!font)
        return false;
    HDC dc = static_cast<HDC>(m_hDC);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent = {};
    GetTextExtentPoint32W(dc, &ch, 1, &extent);
    // A glyph that does not fit its cell would spill into its neighbours; advance and height are
    // left unchanged.
    if (extent.cx > kCellSize || extent.cy > kCellSize || extent.cx < 0 || extent.cy < 0) {
        SelectObject(dc, old);
        DeleteObject(font);
        return false;
    }
    *advance = float(extent.cx);
    *height = float(extent.cy);
    // GDI may batch its calls, so it is flushed before the bitmap memory is touched directly, and
    // again after drawing before the pixels are read.
    GdiFlush();
    std::memset(m_pDibBits, 0, m_nDibBytes);
    RECT r = {0, 0, extent.cx, extent.cy};
    // DT_NOPREFIX keeps an ampersand from being taken as an underline prefix.
    DrawTextW(dc, &ch, 1, &r, DT_CENTER | DT_NOPREFIX);
    GdiFlush();

    RECT cell = {column * kCellSize, row * kCellSize, column * kCellSize + kCellSize, row * kCellSize + kCellSize};
    D3DLOCKED_RECT lr = {};
    // Only this cell is locked, so pBits points to its top left corner and the rows count from 0.
    if (SUCCEEDED(texture->GetTexture2D()->LockRect(0, &lr, &cell, 0))) {
        for (int y = 0; y < kCellSize; ++y) {
            uint32_t* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch);
            // The full cell width is cleared, also below the glyph, so nothing remains of the
            // character that was here before.
            std::memset(dst, 0, kCellSize * 4);
            if (y >= extent.cy)
                continue;
            const uint32_t* src = m_pDibBits + y * kCellSize;
            for (int x = 0; x < extent.cx; ++x) {
                // The top byte from GDI is dropped and alpha set from the colour: 0x808080 becomes
                // 0xFF808080, while black becomes fully transparent.
                const uint32_t p = src[x] & 0xFFFFFF;
                dst[x] = p ? (p | 0xFF000000u) : 0;
            }
        }
        texture->GetTexture2D()->UnlockRect(0);
    }
    // The font must be deselected before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    return true;
}
