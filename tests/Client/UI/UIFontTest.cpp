// The glyph cache of the atlas font with a fake rasteriser: slot order, size and style keys,
// least-recently-used eviction and measuring.
#include "Client/UI/Draw/UIFont.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Glyphs are 7 pixels wide and size-1 high; 'W' is too large for a cell. Atlas textures are
// stand-in addresses that are never dereferenced.
class CFakeFont : public CUIFont {
public:
    int nRasterised = 0;
    int nMeasured = 0;
    int nAtlases = 0;
    std::vector<int> rasterCells; // column + 25 * row of each rasterisation, atlas * 625 added
    char atlasStorage[CUIFont::kAtlasCount] = {};

    ~CFakeFont() override { Release(); }

protected:
    bool CreateRasterDC() override { return true; }
    void ReleaseRasterDC() override {}
    qel2::CDX9Texture* CreateAtlasTexture() override
    {
        return reinterpret_cast<qel2::CDX9Texture*>(&atlasStorage[nAtlases++ % kAtlasCount]);
    }
    void ReleaseAtlasTexture(qel2::CDX9Texture*) override {}
    bool RasterizeGlyph(wchar_t ch, uint8_t sizeKey, float* advance, float* height, int, qel2::CDX9Texture* texture,
                        int column, int row) override
    {
        ++nRasterised;
        rasterCells.push_back(column + 25 * row +
                              625 * int(reinterpret_cast<char*>(texture) - atlasStorage));
        if (ch == L'W')
            return false;
        *advance = 7.0f;
        *height = float(sizeKey - 1);
        return true;
    }
    bool MeasureGlyphGdi(int* width, int* height, float size, wchar_t, int) override
    {
        ++nMeasured;
        *width = 9;
        *height = int(size);
        return true;
    }
};

bool Draw(CFakeFont& font, wchar_t ch, float size = 14.0f, int style = 0, S_UI_GLYPH* out = nullptr)
{
    S_UI_GLYPH g;
    float advance = 0.0f, h = size;
    const bool ok = font.GetGlyph(&g, ch, &advance, &h, style);
    if (out)
        *out = g;
    return ok;
}

} // namespace

TEST(UIFontCache, AFreshFontFillsTheLastCellOfTheLastAtlasFirst)
{
    CFakeFont font;
    ASSERT_TRUE(font.Init());
    S_UI_GLYPH g;
    float advance = 0.0f, size = 14.0f;
    ASSERT_TRUE(font.GetGlyph(&g, L'A', &advance, &size, 0));
    EXPECT_EQ(g.nSlot, 2499);
    EXPECT_EQ(font.rasterCells.at(0), 24 + 25 * 24); // row 24, column 24 ...
    EXPECT_EQ(g.pTexture, font.GetAtlas(3));         // ... of atlas texture 3, the only one made
    EXPECT_EQ(font.nAtlases, 1);
    EXPECT_EQ(advance, 7.0f);
    EXPECT_EQ(size, 13.0f);
    EXPECT_FLOAT_EQ(g.fU0, 480.0f / 512.0f);
    EXPECT_FLOAT_EQ(g.fU1, 487.0f / 512.0f);
    EXPECT_FLOAT_EQ(g.fV1, 493.0f / 512.0f);
}

TEST(UIFontCache, SizesShareGlyphsByTheirIntegerPart)
{
    CFakeFont font;
    ASSERT_TRUE(font.Init());
    ASSERT_TRUE(Draw(font, L'A', 14.0f));
    ASSERT_TRUE(Draw(font, L'A', 14.7f));
    EXPECT_EQ(font.nRasterised, 1);
    ASSERT_TRUE(Draw(font, L'A', 15.0f));
    EXPECT_EQ(font.nRasterised, 2);
    ASSERT_TRUE(Draw(font, L'A', 14.0f, 1)); // another style: another slot
    EXPECT_EQ(font.nRasterised, 3);
    EXPECT_EQ(font.GetCachedCount(), 3u);
}

TEST(UIFontCache, TheLeastRecentlyUsedGlyphGivesUpItsCell)
{
    CFakeFont font;
    ASSERT_TRUE(font.Init());
    // Fill all 2500 slots: characters 0x4E00.. at size 14.
    for (int i = 0; i < CUIFont::kSlotCount; ++i)
        ASSERT_TRUE(Draw(font, wchar_t(0x4E00 + i)));
    EXPECT_EQ(font.nAtlases, 4);
    EXPECT_EQ(font.GetCachedCount(), 2500u);
    // Use the first glyph again: the second one is now the least recently used.
    ASSERT_TRUE(Draw(font, wchar_t(0x4E00)));
    EXPECT_EQ(font.nRasterised, 2500);
    S_UI_GLYPH second;
    float a = 0, s = 14;
    ASSERT_EQ(font.FindGlyph(wchar_t(0x4E01), 0, &a, &s), 2498);
    // Glyph 2501 takes that slot; the second glyph is gone from the cache.
    ASSERT_TRUE(Draw(font, L'Z', 14.0f, 0, &second));
    EXPECT_EQ(second.nSlot, 2498);
    EXPECT_EQ(font.FindGlyph(wchar_t(0x4E01), 0, &a, &s), CUIFont::kNoSlot);
    EXPECT_EQ(font.GetCachedCount(), 2500u);
    // Drawing it again rasterises it into the slot of the then least recently used glyph.
    const uint16_t next = font.GetLeastRecentSlot();
    EXPECT_EQ(next, 2497);
    S_UI_GLYPH again;
    ASSERT_TRUE(Draw(font, wchar_t(0x4E01), 14.0f, 0, &again));
    EXPECT_EQ(font.nRasterised, 2502);
    EXPECT_EQ(again.nSlot, next);
    EXPECT_EQ(font.FindGlyph(wchar_t(0x4E02), 0, &a, &s), CUIFont::kNoSlot);
}

TEST(UIFontCache, AGlyphLargerThanACellKeepsTheCallersSizes)
{
    CFakeFont font;
    ASSERT_TRUE(font.Init());
    S_UI_GLYPH g;
    float advance = 0.0f, size = 14.0f;
    ASSERT_TRUE(font.GetGlyph(&g, L'W', &advance, &size, 0));
    EXPECT_EQ(advance, 0.0f); // takes no room
    EXPECT_EQ(size, 14.0f);
    EXPECT_EQ(font.GetCachedCount(), 1u);
}

TEST(UIFontMeasure, WidthsComeFromTheCacheOrFromGdi)
{
    CFakeFont font;
    ASSERT_TRUE(font.Init());
    EXPECT_EQ(font.GetGlyphWidth(14.0f, L'\n', 0), 0);
    EXPECT_EQ(font.GetGlyphWidth(14.0f, 0, 0), 0);
    EXPECT_EQ(font.nMeasured, 0);
    EXPECT_EQ(font.GetGlyphWidth(14.0f, L'A', 0), 9); // not cached: GDI
    ASSERT_TRUE(Draw(font, L'A'));
    EXPECT_EQ(font.GetGlyphWidth(14.0f, L'A', 0), 7); // cached advance
    const uint16_t lru = font.GetLeastRecentSlot();
    // Text width: cached A (7) + GDI for B and the line feed (9 each); count cut to the length.
    EXPECT_EQ(font.GetTextWidthN(14.0f, L"AB\n", 10), 25.0f);
    EXPECT_EQ(font.GetTextWidthN(14.0f, L"AB", 0), 0.0f);
    EXPECT_EQ(font.GetTextWidth(14.0f, nullptr), 0.0f);
    EXPECT_EQ(font.GetLeastRecentSlot(), lru); // measuring never rasterises or reorders
    EXPECT_EQ(font.nRasterised, 1);
    EXPECT_EQ(font.GetLineHeight(14.7f, 0), 14);
    EXPECT_EQ(font.GetHalfCharWidth(15.0f, 0), 7);
}

TEST(UIFontStyles, OutlineStylesAreZeroAndTwo)
{
    EXPECT_TRUE(CUIFont::IsOutlineStyle(0));
    EXPECT_FALSE(CUIFont::IsOutlineStyle(1));
    EXPECT_TRUE(CUIFont::IsOutlineStyle(2));
    EXPECT_FALSE(CUIFont::IsOutlineStyle(3));
    EXPECT_FALSE(CUIFont::IsOutlineStyle(4));
}

}  // namespace CALYXO_TEST_FILE
