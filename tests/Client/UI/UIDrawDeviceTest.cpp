// The UI drawn through the real device under Wine: a frame skin, images, digits, Latin and
// Japanese text and the drawn cursor in one small frame, kept as a BMP beside the test program.
#include "Client/Base/GameClock.h"
#include "Client/UI/Draw/UICursor.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/UITextureCache.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/UIManagerServices.h"
#include "Support/SmallDevice.h"
#include "UISampleSheetSupport.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"
#include "tools/DataWriters/UISampleAtlas.h"
#include "tools/DataWriters/Tables/UITableWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace uitest;

namespace {

constexpr uint32_t kWidth = 256;
constexpr uint32_t kHeight = 128;
constexpr uint32_t kClear = 0xFF303030; // grey: the same whichever byte order the clear takes

struct S_RGB {
    int r, g, b;
};

class UIDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(m_Gpu.Open(2000, why)) << why;
        m_pDevice = m_Gpu.Device();
        m_pDevice->SetDefaultRenderStates();

        // The benchmark's own UI sheet and tables, served from memory.
        ASSERT_NO_FATAL_FAILURE(uitest::LoadSampleUISheet(m_Files, true));
    }

    void TearDown() override
    {
        g_UICursor.Release();
        g_UIRenderer.ReleaseCaches();
        g_UITextureCache.SetFileDataManager(nullptr);
        g_UIImageTable.Clear();
        m_Gpu.Close();
        m_pDevice = nullptr;
    }

    std::vector<uint32_t> ReadBackBuffer()
    {
        std::vector<uint32_t> pixels;
        IDirect3DDevice9* dev = m_pDevice->GetD3DDevice();
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        if (FAILED(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
            return pixels;
        if (SUCCEEDED(dev->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
            SUCCEEDED(dev->GetRenderTargetData(back, copy))) {
            D3DLOCKED_RECT lr;
            if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
                pixels.resize(kWidth * kHeight);
                for (uint32_t y = 0; y < kHeight; ++y)
                    for (uint32_t x = 0; x < kWidth; ++x)
                        pixels[y * kWidth + x] =
                            *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4) &
                            0xFFFFFF;
                copy->UnlockRect();
            }
        }
        if (copy)
            copy->Release();
        back->Release();
        return pixels;
    }

    // Saves the frame as a 24-bit BMP beside the test program and returns its path.
    static std::wstring SaveBmp(const std::vector<uint32_t>& px, const wchar_t* name)
    {
        const std::wstring path = testing_support::ProgramFolder() + name;
        const uint32_t rowBytes = kWidth * 3;
        const uint32_t dataBytes = rowBytes * kHeight;
        BITMAPFILEHEADER fh = {};
        BITMAPINFOHEADER ih = {};
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof(fh) + sizeof(ih);
        fh.bfSize = fh.bfOffBits + dataBytes;
        ih.biSize = sizeof(ih);
        ih.biWidth = kWidth;
        ih.biHeight = kHeight; // bottom-up
        ih.biPlanes = 1;
        ih.biBitCount = 24;
        ih.biSizeImage = dataBytes;
        FILE* f = _wfopen(path.c_str(), L"wb");
        if (!f)
            return L"";
        fwrite(&fh, sizeof(fh), 1, f);
        fwrite(&ih, sizeof(ih), 1, f);
        for (uint32_t y = kHeight; y-- > 0;)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const uint32_t p = px[y * kWidth + x];
                const uint8_t bgr[3] = {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)};
                fwrite(bgr, 3, 1, f);
            }
        fclose(f);
        return path;
    }

    static S_RGB At(const std::vector<uint32_t>& px, int x, int y)
    {
        const uint32_t p = px[size_t(y) * kWidth + size_t(x)];
        return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }

    // Lit pixels of a glyph's cell in its atlas texture, as a bit pattern (advance x height).
    static std::vector<uint8_t> GlyphPattern(wchar_t ch, int style, int* lit)
    {
        std::vector<uint8_t> pattern;
        *lit = 0;
        S_UI_GLYPH g;
        float advance = 0.0f, size = 16.0f;
        if (!g_UIFont.GetGlyph(&g, ch, &advance, &size, style) || !g.pTexture)
            return pattern;
        IDirect3DTexture9* tex = g.pTexture->GetTexture2D();
        D3DLOCKED_RECT lr;
        if (FAILED(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY)))
            return pattern;
        const int x0 = int(g.fU0 * 512.0f + 0.5f), y0 = int(g.fV0 * 512.0f + 0.5f);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const uint32_t p = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) +
                                                                      (y0 + y) * lr.Pitch + (x0 + x) * 4);
                const bool on = (p >> 24) != 0 && (p & 0xFF) > 96;
                pattern.push_back(on ? 1 : 0);
                *lit += on ? 1 : 0;
            }
        tex->UnlockRect(0);
        return pattern;
    }

    testing_support::SmallDevice m_Gpu{L"Calyxo test", kWidth, kHeight};
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr; // m_Gpu's device while it is open
    CMemoryFiles m_Files;
};

} // namespace

TEST_F(UIDeviceTest, DrawsSkinImagesDigitsTextAndCursorIntoTheFrame)
{
    const S_UI_FRAME_SKIN& window = g_UIImageTable.GetFrameSkin(119);
    ASSERT_TRUE(window.IsValid());
    ASSERT_EQ(window.nLeft, 8);
    ASSERT_NE(g_UITextureCache.FindById(0x03000000), nullptr);

    g_UICursor.Configure(&m_Files, false, nullptr); // drawn cursor, screen = client coordinates
    ASSERT_TRUE(g_UICursor.Load(200));
    ASSERT_EQ(g_UICursor.GetImageCount(), 8);
    EXPECT_TRUE(g_UICursor.IsDrawn());
    g_UICursor.SetShape(1, 1, nullptr);
    g_UICursor.SetPosition(231, 95);

    ASSERT_TRUE(m_pDevice->BeginScene(63, kClear, 1.0f, 0));
    ASSERT_TRUE(g_UIRenderer.Begin());
    g_UIRenderer.DrawFrameSkin(4, 4, 248, 120, window, 0.0f, CColor32(255, 255, 255, 255));
    g_UIRenderer.DrawImage(g_UIImageTable.GetImage(2135 + 3), 190.0f, 12.0f, 0.0f, CColor32(255, 255, 255, 255));
    g_UIRenderer.DrawFrameSkin(16, 84, 90, 30, g_UIImageTable.GetFrameSkin(190), 0.0f, CColor32(255, 255, 255, 255));
    g_UIRenderer.DrawDigits(L"12a3", CColor32(255, 255, 255, 255), 20.0f, 14.0f, 0.0f, 1.0f);
    g_UIRenderer.DrawText(L"Score 2026", CColor32(255, 255, 255, 255), 20.0f, 40.0f, 16.0f, 1);
    g_UIRenderer.DrawText(L"\x65e5\x672c\x8a9e\x30c6\x30ad\x30b9\x30c8", CColor32(255, 219, 131, 255), 20.0f, 60.0f,
                          16.0f, 0);
    g_UIRenderer.PushClipRect(120, 90, 20, 20);
    g_UIRenderer.FillRect(110, 80, 60, 40, CColor32(255, 0, 0, 255)); // only the clip's 20 x 20 shows
    g_UIRenderer.PopClipRect();
    g_UIRenderer.End();
    g_UICursor.Update();
    m_pDevice->EndScene();
    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_EQ(px.size(), size_t(kWidth * kHeight));
    const std::wstring path = SaveBmp(px, L"ui_draw_frame.bmp");
    ASSERT_FALSE(path.empty());
    std::printf("UI frame saved to %ls\n", path.c_str());

    auto Near = [](S_RGB c, int r, int g, int b, int tol = 12) {
        return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
    };
    // Outside the frame: the clear colour.
    EXPECT_TRUE(Near(At(px, 1, 1), 0x30, 0x30, 0x30));
    // The window skin's gold border on the left edge, its dark blue inside.
    EXPECT_TRUE(Near(At(px, 4, 60), 214, 178, 92)) << At(px, 4, 60).r;
    const S_RGB inside = At(px, 150, 30);
    EXPECT_LT(inside.r, 50);
    EXPECT_GT(inside.b, inside.r + 10);
    // Digits 1, 2, 3 (16 wide, advancing 14): the top bar of the 2 is white, the letter takes no room.
    EXPECT_TRUE(Near(At(px, 34 + 8, 14 + 3), 255, 255, 255)) << At(px, 42, 17).r;
    EXPECT_TRUE(Near(At(px, 48 + 8, 14 + 3), 255, 255, 255));
    // The rating image: white at its top left inside.
    EXPECT_TRUE(Near(At(px, 192, 13), 255, 255, 255, 30));
    // The clip: red inside 120..140 x 90..110, nothing of it outside.
    EXPECT_TRUE(Near(At(px, 125, 95), 255, 0, 0));
    EXPECT_FALSE(Near(At(px, 115, 95), 255, 0, 0, 60));
    EXPECT_FALSE(Near(At(px, 145, 100), 255, 0, 0, 60));
    // The drawn cursor: the arrow's white inside just below its hot spot.
    EXPECT_TRUE(Near(At(px, 231 + 1, 95 + 10), 255, 255, 255)) << At(px, 232, 105).r;
    // Text: bright pixels in the Latin line and warm ones in the Japanese line.
    int latin = 0, japanese = 0;
    for (int y = 40; y < 60; ++y)
        for (int x = 20; x < 140; ++x)
            latin += At(px, x, y).r > 200 && At(px, x, y).b > 200;
    for (int y = 60; y < 80; ++y)
        for (int x = 20; x < 140; ++x)
            japanese += At(px, x, y).r > 200 && At(px, x, y).b < 180 && At(px, x, y).g > 150;
    EXPECT_GT(latin, 40);
    EXPECT_GT(japanese, 60);
}

TEST_F(UIDeviceTest, TextViewDrawsColourMarkupAndFallsBackToTheTextColourPastThePalette)
{
    CUITextView* view = new CUITextView();
    view->SetPosition(CUIPoint(8.0f, 8.0f));
    view->SetClientWidth(230);
    view->SetClientHeightLines(4);
    view->SetFontSize(16.0f);
    view->SetTextColour(CColor32(0, 255, 0, 255));
    // Line 1 in palette colour 1 (red), line 2 with index 99, past the palette: the text colour
    // (green, which is neither the palette's first entry, white, nor red).
    const std::wstring esc(1, UI_TEXT_ESC);
    const std::wstring text = esc + L"h01MMMMMMMM" + esc + L"e\n" + esc + L"h99MMMMMMMM";
    view->SetText(text.c_str());

    ASSERT_TRUE(m_pDevice->BeginScene(63, kClear, 1.0f, 0));
    ASSERT_TRUE(g_UIRenderer.Begin());
    view->Draw();
    g_UIRenderer.End();
    m_pDevice->EndScene();
    view->Destroy();
    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_EQ(px.size(), size_t(kWidth * kHeight));
    const std::wstring path = SaveBmp(px, L"ui_text_view_colours.bmp");
    std::printf("text view frame saved to %ls\n", path.c_str());

    // Red glyph pixels all lie in rows above the green ones: the first line is red, the second
    // in the text colour, and no glyph pixel is white.
    int red = 0, green = 0, white = 0, lowestRed = -1, highestGreen = int(kHeight);
    for (int y = 0; y < int(kHeight); ++y)
        for (int x = 0; x < int(kWidth); ++x) {
            const S_RGB c = At(px, x, y);
            if (c.r > 200 && c.g < 80 && c.b < 80) {
                ++red;
                lowestRed = y;
            } else if (c.r < 80 && c.g > 200 && c.b < 80) {
                ++green;
                highestGreen = std::min(highestGreen, y);
            } else if (c.r > 200 && c.g > 200 && c.b > 200) {
                ++white;
            }
        }
    EXPECT_GT(red, 40);
    EXPECT_GT(green, 40);
    EXPECT_EQ(white, 0);
    EXPECT_LT(lowestRed, highestGreen);
}

TEST_F(UIDeviceTest, JapaneseGlyphsAreRealGlyphsNotBoxes)
{
    int litA = 0, litB = 0, litC = 0, litMissing = 0;
    const std::vector<uint8_t> a = GlyphPattern(L'\x65e5', 1, &litA); // sun
    const std::vector<uint8_t> b = GlyphPattern(L'\x8a9e', 1, &litB); // word
    const std::vector<uint8_t> c = GlyphPattern(L'\x30c6', 1, &litC); // katakana te
    const std::vector<uint8_t> missing = GlyphPattern(L'\xE000', 1, &litMissing); // private use: no glyph
    ASSERT_EQ(a.size(), 400u);
    ASSERT_EQ(b.size(), 400u);
    EXPECT_GT(litA, 20);
    EXPECT_GT(litB, 30);
    EXPECT_GT(litC, 8);
    // A font without these characters draws the same box (or nothing) for each of them.
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
    EXPECT_NE(a, missing);
    EXPECT_NE(b, missing);
    // The complex character has more strokes than the simple one.
    EXPECT_GT(litB, litA);
}

TEST_F(UIDeviceTest, HardwareCursorIsHandedToTheDeviceOnlyWhenItsImageChanges)
{
    g_UICursor.Configure(&m_Files, true, nullptr);
    ASSERT_TRUE(g_UICursor.Load(200));
    ASSERT_EQ(g_UICursor.GetImageCount(), 8);
    EXPECT_FALSE(g_UICursor.IsDrawn());
    ASSERT_NE(g_UICursor.GetImage(0)->pSurface, nullptr);
    EXPECT_EQ(g_UICursor.SetShape(1, 1, nullptr), 0);
    g_UICursor.Update();
    EXPECT_EQ(g_UICursor.GetLastImage(), 1);
    // A shape past the images shows image 0.
    EXPECT_EQ(g_UICursor.SetShape(40, 1, nullptr), 1);
    EXPECT_EQ(g_UICursor.GetShape(), 0);
    g_UICursor.Update();
    EXPECT_EQ(g_UICursor.GetLastImage(), 0);
}

TEST_F(UIDeviceTest, CursorEntryWithTooManyImagesIsRefused)
{
    std::vector<uint8_t>& entry = m_Files.files[UI_FILE_CURSORS];
    entry[4] = 9; // nine images claimed, eight stored
    g_UICursor.Configure(&m_Files, false, nullptr);
    EXPECT_FALSE(g_UICursor.Load(200));
    EXPECT_EQ(g_UICursor.GetImageCount(), 0);
    EXPECT_EQ(g_UICursor.SetShape(1, 1, nullptr), -1);
    entry[4] = 0xFF;
    entry[7] = 0x7F; // a count that would overflow a 32-bit product
    EXPECT_FALSE(g_UICursor.Load(200));
}

namespace {

class CFakeCursorContext : public IUICursorContext {
public:
    int mode = 0, selector = 0, hit = 1;
    uint32_t now = 1000;
    int GetUIMode() const override { return mode; }
    int GetTargetSelectorState() const override { return selector; }
    int HitTestCursor(int, int) const override { return hit; }
    uint32_t GetTimeMs() const override { return now; }
};

} // namespace

TEST_F(UIDeviceTest, CursorShapeFollowsTheUIModeAndWhatTheMouseIsOver)
{
    CFakeCursorContext ctx;
    g_UICursor.Configure(&m_Files, true, &ctx);
    ASSERT_TRUE(g_UICursor.Load(200));
    g_UICursor.SetShape(1, 1, nullptr);
    struct Step {
        int mode, selector, hit, shape;
    } steps[] = {
        {1, 2, 1, 6}, {1, 3, 1, 7}, {1, 0, 1, 7}, // selector states other than 2 and 3 keep the shape
        {4, 0, 1, 6}, {2, 0, 1, 1}, {6, 0, 1, 6}, {5, 0, 1, 1}, {7, 0, 3, 1}, // mode 7 keeps it
        {0, 0, 3, 3}, {0, 0, 2, 2}, {0, 0, 17, 2}, // hit results above 16 keep it
    };
    for (const Step& s : steps) {
        ctx.mode = s.mode;
        ctx.selector = s.selector;
        ctx.hit = s.hit;
        g_UICursor.UpdateShape();
        EXPECT_EQ(g_UICursor.GetShape(), s.shape) << s.mode << "/" << s.selector << "/" << s.hit;
    }
    // Enabling again picks the shape for the mouse position at once.
    g_UICursor.SetEnabled(false);
    ctx.hit = 3;
    g_UICursor.SetEnabled(true);
    EXPECT_EQ(g_UICursor.GetShape(), 3);
}

TEST_F(UIDeviceTest, AnimatedCursorAdvancesByItsDelayTable)
{
    CFakeCursorContext ctx;
    g_UICursor.Configure(&m_Files, true, &ctx);
    ASSERT_TRUE(g_UICursor.Load(200));
    static const int32_t delays[3] = {100, 50, 0};
    g_UICursor.SetShape(4, 3, delays);
    g_UICursor.Update();
    EXPECT_EQ(g_UICursor.GetFrame(), 0);
    ctx.now += 99;
    g_UICursor.Update();
    EXPECT_EQ(g_UICursor.GetFrame(), 0);
    ctx.now += 1;
    g_UICursor.Update();
    EXPECT_EQ(g_UICursor.GetFrame(), 1);
    EXPECT_EQ(g_UICursor.GetLastImage(), 5);
    ctx.now += 50;
    g_UICursor.Update();
    EXPECT_EQ(g_UICursor.GetFrame(), 2);
    ctx.now += 100000; // a zero delay stops the animation
    g_UICursor.Update();
    EXPECT_EQ(g_UICursor.GetFrame(), 2);
}

// The UI's own cursor context times the frames by the application's clock sample: the system clock
// running on moves nothing, the sample moving on does.
TEST_F(UIDeviceTest, AnimatedCursorCountsTheApplicationsClockSample)
{
    CUIManager manager;
    CUIManagerServices services{manager};
    g_UICursor.Configure(&m_Files, true, &services);
    ASSERT_TRUE(g_UICursor.Load(200));
    const uint32_t saved = GetAppTimeMs();
    // A sample far from the system's tick count.
    uint32_t now = GetTickCount() + 0x40000000u;
    SetAppTimeMs(now);
    static const int32_t delays[3] = {100, 50, 0};
    g_UICursor.SetShape(4, 3, delays);
    const struct Step {
        uint32_t advanceMs;   // of the application's sample
        DWORD sleepMs;        // of the system clock
        int frame;
    } steps[] = {
        {0, 150, 0}, {99, 0, 0}, {1, 0, 1}, {49, 60, 1}, {1, 0, 2},
    };
    for (const Step& s : steps) {
        Sleep(s.sleepMs);
        now += s.advanceMs;
        SetAppTimeMs(now);
        g_UICursor.Update();
        EXPECT_EQ(g_UICursor.GetFrame(), s.frame) << s.advanceMs << "/" << s.sleepMs;
    }
    SetAppTimeMs(saved);
}

TEST_F(UIDeviceTest, TextDrawsOneQuadPerGlyphAndNineWithAnOutline)
{
    CDrawRecorder recorder;
    IUIDrawRecorder* previous = g_UIRenderer.SetRecorder(&recorder);
    EXPECT_EQ(g_UIRenderer.DrawText(L"ab", 10, CColor32(255, 255, 255, 255), 0.0f, 0.0f, 14.0f, 1), 2);
    EXPECT_EQ(recorder.quads.size(), 2u); // a count past the end draws the string only
    recorder.quads.clear();
    g_UIRenderer.DrawText(L"ab", CColor32(255, 255, 255, 128), 0.0f, 0.0f, 14.0f, 0);
    ASSERT_EQ(recorder.quads.size(), 18u);
    EXPECT_EQ(recorder.quads[0].aColours[0].r, 0x20); // the dark outline first, with the text's alpha
    EXPECT_EQ(recorder.quads[0].aColours[0].a, 128);
    EXPECT_EQ(recorder.quads[8].aColours[0].r, 255);
    // Glyph quads start one pixel in and advance by the glyph's width.
    recorder.quads.clear();
    g_UIRenderer.DrawText(L"ii", CColor32(255, 255, 255, 255), 10.0f, 20.0f, 14.0f, 1);
    ASSERT_EQ(recorder.quads.size(), 2u);
    EXPECT_EQ(recorder.quads[0].fLeft, 11.0f);
    EXPECT_EQ(recorder.quads[0].fTop, 21.0f);
    EXPECT_EQ(recorder.quads[1].fLeft, recorder.quads[0].fRight);
    // Centred in a box: the text's own width decides the start.
    recorder.quads.clear();
    const int width = int(g_UIFont.GetTextWidth(14.0f, L"ii"));
    g_UIRenderer.DrawTextAligned(L"ii", -1, CColor32(255, 255, 255, 255), 14.0f, 4 | 8, 0, 0, 100, 40);
    ASSERT_EQ(recorder.quads.size(), 18u); // style 0
    EXPECT_EQ(recorder.quads[8].fLeft, float(int((100 - width) * 0.5f) + 1));
    EXPECT_EQ(recorder.quads[8].fTop, float(int((40 - 14) * 0.5f) + 1));
    g_UIRenderer.SetRecorder(previous);
}

}  // namespace CALYXO_TEST_FILE
