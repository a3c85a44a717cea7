#pragma once
// The glyph atlas font: UTF-16 characters are rasterised with GDI on first use into 20 x 20
// cells of up to four 512 x 512 atlas textures and cached by (character, integer size, style);
// when all 2500 cells are taken the least recently used glyph gives its cell to the new one.
// The same object measures text, from cached glyphs or through GDI.
#include <cstdint>
#include <vector>

namespace qel2 {
class CDX9Texture;
} // namespace qel2

// A glyph slot, also the glyph record handed to callers.
struct S_UI_GLYPH {
    S_UI_GLYPH* pNext;
    S_UI_GLYPH* pPrev;
    qel2::CDX9Texture* pTexture; // null while free
    float fU0, fU1, fV0, fV1;
    uint16_t nSlot;
    uint16_t nChar; // 0xFFFF while free
};

struct S_UI_GLYPH_NODE {
    uint8_t nAdvance;
    uint8_t nSizeKey;
    uint8_t nHeight;
    int32_t nStyle;
    uint16_t nSlot;
};

enum EUIFontStyleFlag : uint32_t {
    UI_FONT_ITALIC = 0x1,
    UI_FONT_UNDERLINE = 0x2,
    UI_FONT_BOLD = 0x4,
    UI_FONT_OUTLINE = 0x10,
};

class CUIFont {
public:
    static constexpr int kCellsPerRow = 25;
    static constexpr int kRowsPerAtlas = 25;
    static constexpr int kCellsPerAtlas = 625;
    static constexpr int kAtlasCount = 4;
    static constexpr int kSlotCount = 2500;
    static constexpr int kCellSize = 20;
    static constexpr int kAtlasSize = 512;
    static constexpr int kStyleCount = 4;
    static constexpr uint16_t kNoSlot = 0xFFFF;

    CUIFont();
    virtual ~CUIFont();
    CUIFont(const CUIFont&) = delete;
    CUIFont& operator=(const CUIFont&) = delete;

    bool Init();
    bool Reset();
    void Release();
    void Shutdown() { Release(); }

    static bool IsOutlineStyle(int style);
    static const char* GetStyleFace(int style);

    // advance and size: in, what the caller assumes; out, the glyph's advance and height.
    bool GetGlyph(S_UI_GLYPH* out, wchar_t ch, float* advance, float* size, int style);
    uint16_t FindGlyph(wchar_t ch, int style, float* advance, float* size) const;
    void TouchSlot(S_UI_GLYPH* slot);
    S_UI_GLYPH* AssignSlot(wchar_t ch, qel2::CDX9Texture* texture, int style, uint8_t sizeKey, int cellX, int cellY,
                           uint8_t advance, uint8_t height);

    int GetGlyphWidth(float size, wchar_t ch, int style);
    float GetTextWidthN(float size, const wchar_t* text, int n, int style = 0);
    float GetTextWidth(float size, const wchar_t* text, int style = 0);
    int GetLineHeight(float size, int /*style*/) const { return static_cast<int>(size); }
    int GetHalfCharWidth(float size, int /*style*/) const { return static_cast<int>(size * 0.5f); }

    // Inspection (tests and diagnostics).
    qel2::CDX9Texture* GetAtlas(int i) const { return (i >= 0 && i < kAtlasCount) ? m_apAtlas[i] : nullptr; }
    const S_UI_GLYPH* GetSlot(int s) const;
    // Slot index at the tail of the recency list (the next one taken); kNoSlot when none.
    uint16_t GetLeastRecentSlot() const;
    size_t GetCachedCount() const;

protected:
    // The platform side, replaceable for tests.
    virtual bool CreateRasterDC();
    virtual void ReleaseRasterDC();
    virtual qel2::CDX9Texture* CreateAtlasTexture();
    virtual void ReleaseAtlasTexture(qel2::CDX9Texture* texture);
    // Draws the character into its cell; false (advance and height untouched) when it is larger
    // than a cell.
    virtual bool RasterizeGlyph(wchar_t ch, uint8_t sizeKey, float* advance, float* height, int style,
                                qel2::CDX9Texture* texture, int column, int row);
    // Extent of the one character at the integer font size; false when it cannot be measured.
    virtual bool MeasureGlyphGdi(int* width, int* height, float size, wchar_t ch, int style);

private:
    void* CreateStyleFont(int style, int height);

    qel2::CDX9Texture* m_apAtlas[kAtlasCount];
    std::vector<S_UI_GLYPH> m_Slots; // [0] is the sentinel, slot s lives at [s + 1]
    std::vector<std::vector<S_UI_GLYPH_NODE>> m_Hash; // 65536 buckets; order of insertion kept
    bool m_bReady;

    // GDI rasteriser.
    void* m_hDC;
    void* m_hOldBitmap;
    void* m_hDib;
    uint32_t* m_pDibBits;
    uint32_t m_nDibBytes;
};

extern CUIFont g_UIFont;
