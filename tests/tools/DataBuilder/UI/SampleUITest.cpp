// The sample data's UI files read back through the data folder: image list, frame skins, texture
// list, cursor entry and the UI sheet's texture file; the match's pictures and the entry
// tracker's banners with their words.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Data/FileDataManager.h"
#include "Client/UI/Draw/UICursor.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UITextureCache.h"
#include "Client/UI/Windows/Popups/SkillInfoCard.h"
#include "Support/SmallDevice.h"
#include "tools/DataBuilder/UI/SampleUI.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/UISampleAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

class CRecordingSource : public IUITextureSource {
public:
    std::vector<uint32_t> loaded;
    bool LoadTexture(uint32_t id, S_UI_TEXTURE_RECORD& out) override
    {
        loaded.push_back(id);
        out.nWidth = out.nHeight = 1024;
        return true;
    }
    void ReleaseTexture(S_UI_TEXTURE_RECORD& r) override { r = S_UI_TEXTURE_RECORD(); }
};

class SampleUITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_Root = std::filesystem::path(temp) / (L"calyxo_ui_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
        tools::CDataFolderWriter writer(m_Root.string());
        tools::AddSampleUI(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
    }
    void TearDown() override
    {
        g_UIImageTable.Clear();
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
};

} // namespace

TEST_F(SampleUITest, TablesNameTheSkinsAndImagesTheWindowsUse)
{
    ASSERT_TRUE(g_UIImageTable.Load(&m_Files));
    for (int skin : {20, 23, 73, 74, 75, 76, 77, 83, 100, 101, 103, 104, 119, 120, 127, 128, 129, 160, 164, 165, 166, 171,
                     190, 191, 192, 194, 228, 243}) {
        const S_UI_FRAME_SKIN& s = g_UIImageTable.GetFrameSkin(skin);
        EXPECT_TRUE(s.IsValid()) << skin;
        EXPECT_EQ(s.nLeft, 8) << skin;
        EXPECT_EQ(s.nTop, 8) << skin;
    }
    EXPECT_EQ(g_UIImageTable.GetFrameSkin(90).anPieces[0], -1); // the separator: centre only
    // The check boxes' empty and marked 14 x 14 boxes, centre pieces only.
    for (int skin : {69, 71}) {
        const S_UI_FRAME_SKIN& s = g_UIImageTable.GetFrameSkin(skin);
        EXPECT_TRUE(s.IsValid()) << skin;
        EXPECT_EQ(s.anPieces[0], -1) << skin;
        EXPECT_EQ(g_UIImageTable.GetImage(s.anPieces[4]).nWidth, 14) << skin;
    }
    EXPECT_NE(g_UIImageTable.GetFrameSkin(69).anPieces[4], g_UIImageTable.GetFrameSkin(71).anPieces[4]);
    // The lists', slots', combo box's and candidate list's frames.
    for (int skin : {14, 15, 46, 47, 48, 49, 50, 51, 52, 53, 80, 81, 82, 84, 85, 102, 111, 112, 114, 123, 124, 125})
        EXPECT_TRUE(g_UIImageTable.GetFrameSkin(skin).IsValid()) << skin;
    // The gauges' track and fills, the key-bind field's looks, the slider's arrows and thumb.
    for (int skin : {113, 115, 154, 155, 157})
        EXPECT_TRUE(g_UIImageTable.GetFrameSkin(skin).IsValid()) << skin;
    for (int id = 1035; id <= 1040; ++id)
        EXPECT_EQ(g_UIImageTable.GetImage(id).nWidth, 15) << id;
    EXPECT_EQ(g_UIImageTable.GetImage(1034).nWidth, 14);
    for (int id = 415; id <= 417; ++id)
        EXPECT_EQ(g_UIImageTable.GetImage(id).nWidth, 40) << id;
    // The server prompts: title bar, list hover and selection, item slots and the slot centre.
    for (int skin : {78, 79, 86, 144, 145})
        EXPECT_TRUE(g_UIImageTable.GetFrameSkin(skin).IsValid()) << skin;
    EXPECT_EQ(g_UIImageTable.GetImage(1855).nWidth, 40);
    for (int id = 368; id <= 377; ++id) {
        EXPECT_EQ(g_UIImageTable.GetImage(id).nWidth, 16) << id;
        EXPECT_EQ(g_UIImageTable.GetImage(id).nTextureId, 0x03000000) << id;
    }
    for (int id : {176, 182, 192, 198, 1869, 1752, 1753, 1778, 1790, 1821, 1822, 1823, 1824, 1837, 1841, 2122, 2127, 2130,
                   2131, 2132, 2133, 2134, 2138, 2139})
        EXPECT_GT(g_UIImageTable.GetImage(id).nWidth, 0) << id;
    EXPECT_EQ(g_UIImageTable.GetImage(2130).nWidth, 150);
    EXPECT_EQ(g_UIImageTable.GetImage(2130).nHeight, 86);
    // The pre-game windows: the login, server and world list headers, the separator, the
    // screens' strips and their title plate.
    for (int id : {348, 349, 350, 90, 1564, 1565, 1566, 1567, 1568, 1569, 1802})
        EXPECT_GT(g_UIImageTable.GetImage(id).nWidth, 0) << id;
    EXPECT_TRUE(g_UIImageTable.GetFrameSkin(90).IsValid());
    // The macro bar's icons 0 to 3.
    for (int id = 1158; id <= 1161; ++id)
        EXPECT_EQ(g_UIImageTable.GetImage(id).nWidth, 40) << id;
}

TEST_F(SampleUITest, TextureListLoadsTheUISheet)
{
    CUITextureCache cache;
    CRecordingSource source;
    cache.SetSource(&source);
    ASSERT_TRUE(g_UIImageTable.Load(&m_Files));
    ASSERT_TRUE(g_UIImageTable.LoadTextureList(&m_Files, false, L"C:\\game\\", cache));
    ASSERT_EQ(source.loaded.size(), 1u);
    EXPECT_EQ(source.loaded[0], 0x03000000u);
    ASSERT_EQ(g_UIImageTable.GetTexturePaths().size(), 1u);
    EXPECT_EQ(g_UIImageTable.GetTexturePaths()[0], L"C:\\game\\Data\\UI\\uisheet.gt1");
    EXPECT_GT(g_UIImageTable.GetImage(368).fU1, g_UIImageTable.GetImage(368).fU0);
    cache.ReleaseAll();
}

TEST_F(SampleUITest, SheetIsATextureFileAndCursorsAreEightShapes)
{
    CSizedInputStream* sheet = m_Files.Open(0x03000000);
    ASSERT_NE(sheet, nullptr);
    qel2::S_TEXTURE_FILE_HEADER header = {};
    EXPECT_TRUE(qel2::CDX9GraphicsDevice::ReadTextureFileHeader(sheet, &header));
    EXPECT_EQ(header.nTextureCount, 1u);
    m_Files.Close(sheet);

    CSizedInputStream* cursors = m_Files.Open(UI_FILE_CURSORS);
    ASSERT_NE(cursors, nullptr);
    std::vector<uint8_t> bytes(cursors->GetSize());
    ASSERT_EQ(cursors->Read(bytes.data(), 0, uint32_t(bytes.size())), bytes.size());
    m_Files.Close(cursors);
    std::vector<POINT> hot;
    ASSERT_TRUE(CUICursor::ParseHeader(bytes.data(), uint32_t(bytes.size()), hot));
    ASSERT_EQ(hot.size(), 8u);
    EXPECT_EQ(hot[1].x, 1);
    EXPECT_EQ(hot[6].x, 15);
    EXPECT_EQ(hot[6].y, 15);
}

// The score is drawn digit by digit, each advancing two pixels less than its image is wide: every
// figure must fill its cell across the middle, or "621" reads as "62 1".
TEST(SampleUISheet, DigitFiguresAreWideAndCentredInTheirCells)
{
    tools::S_UI_SAMPLE_SHEET sheet;
    tools::BuildUISampleSheet(sheet);
    const int N = int(tools::S_UI_SAMPLE_SHEET::kSize);
    for (int d = 0; d <= 9; ++d) {
        const auto& image = sheet.images[size_t(368 + d)];
        ASSERT_GE(image.nWidth, 14) << d;
        ASSERT_GE(image.nHeight, 18) << d;
        int left = N, right = -1, top = N, bottom = -1;
        for (int y = 0; y < image.nHeight; ++y)
            for (int x = 0; x < image.nWidth; ++x)
                if (sheet.pixels[size_t(image.y + y) * size_t(N) + size_t(image.x + x)].a > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left) << d;
        EXPECT_GE(right - left + 1, image.nWidth / 2) << d;
        EXPECT_GE(bottom - top + 1, image.nHeight * 3 / 4) << d;
        // Centred: the ink's middle within two pixels of the cell's.
        EXPECT_LE(std::abs((left + right + 1) - image.nWidth), 4) << d;
    }
}

TEST_F(SampleUITest, SheetHoldsThePopupWindowsIcons)
{
    ASSERT_TRUE(g_UIImageTable.Load(&m_Files));
    // Class and appearance badges of the character popup, drawn at 30 x 28.
    for (int id = 240; id <= 246; ++id)
        EXPECT_EQ(g_UIImageTable.GetImage(id).nWidth, 30) << id;
    for (int id = 1555; id <= 1562; ++id)
        EXPECT_EQ(g_UIImageTable.GetImage(id).nHeight, 28) << id;
    // The table-entry popup's value icons and the icon of skill icon code 1.
    for (int id : {429, 502, 1168})
        EXPECT_EQ(g_UIImageTable.GetImage(id).nWidth, 40) << id;
}

TEST_F(SampleUITest, SheetHoldsTheSampleSkillsIcons)
{
    ASSERT_TRUE(g_UIImageTable.Load(&m_Files));
    // The skill card's header icon of the slash's category 2 and the guard's category 52, and
    // the skill icons of skills 1001 and 1002, all 40 x 40.
    for (int id : {CSkillInfoCard::GetCategoryIcon(2), CSkillInfoCard::GetCategoryIcon(52), GetIconImageC(1001),
                   GetIconImageC(1002)}) {
        EXPECT_EQ(g_UIImageTable.GetImage(id).nWidth, 40) << id;
        EXPECT_EQ(g_UIImageTable.GetImage(id).nHeight, 40) << id;
    }
}

// The match's pictures and the entry tracker's banners carry their words: light capitals with a
// dark rim in the middle of the picture. The letters are counted as the runs of columns that
// hold light ink inside the frame: a picture without words, or with words of another length, fails.
TEST_F(SampleUITest, MatchPicturesAndBannersShowTheirWordsInTheirMiddle)
{
    testing_support::SmallDevice gpu;
    std::string why;
    ASSERT_TRUE(gpu.Open(16, why)) << why;
    ASSERT_TRUE(g_UIImageTable.Load(&m_Files));
    const struct {
        int image;
        uint32_t texture;
        const char* words;
    } cases[] = {
        {1860, 0x03000010, "Victory"},     {1861, 0x03000011, "Defeat"},      {1862, 0x03000012, "Draw"},
        {1863, 0x03000013, "Time up"},     {1864, 0x03000014, "Match start"}, {2074, 0x03000015, "New errand"},
        {1857, 0x03000016, "Errand done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(g_UIImageTable.GetImage(c.image).nTextureId, int32_t(c.texture));
        EXPECT_EQ(g_UIImageTable.GetImage(c.image).nWidth, 256);
        CSizedInputStream* stream = m_Files.Open(c.texture);
        ASSERT_NE(stream, nullptr);
        qel2::CDX9TexContext* set = gpu.Device()->LoadTextureFile(stream, 0, 12);
        m_Files.Close(stream);
        ASSERT_NE(set, nullptr);
        qel2::S_DX9_TEX_ENTRY* entry = set->GetEntry(0);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->nWidth, 256);
        ASSERT_EQ(entry->nHeight, 64);
        auto* tex = static_cast<IDirect3DTexture9*>(entry->pTexture);
        D3DLOCKED_RECT lr;
        ASSERT_TRUE(SUCCEEDED(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY)));
        const int w = 256, h = 64, frame = 5;
        std::vector<bool> lightColumn(size_t(w), false);
        int dark = 0, top = h, bottom = -1;
        for (int y = frame; y < h - frame; ++y)
            for (int x = frame; x < w - frame; ++x) {
                const uint32_t t = static_cast<const uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x];
                const int r = int(t >> 16 & 0xFF), g = int(t >> 8 & 0xFF), b = int(t & 0xFF);
                if (r + g + b > 600) {
                    lightColumn[size_t(x)] = true;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
                if (r + g + b < 120)
                    ++dark;
            }
        tex->UnlockRect(0);
        set->Release();
        int letters = 0, left = w, right = -1;
        for (int x = 0; x < w; ++x)
            if (lightColumn[size_t(x)]) {
                letters += x == 0 || !lightColumn[size_t(x - 1)];
                left = std::min(left, x);
                right = std::max(right, x);
            }
        const int expected = int(std::strlen(c.words)) - int(std::count(c.words, c.words + std::strlen(c.words), ' '));
        EXPECT_EQ(letters, expected);
        EXPECT_GT(dark, 100) << "the letters have no dark rim";
        ASSERT_GE(right, left);
        EXPECT_LE(std::abs((left + right + 1) - w), 6) << left << ".." << right;
        EXPECT_LE(std::abs((top + bottom + 1) - h), 6) << top << ".." << bottom;
        EXPECT_GE(bottom - top + 1, 20) << "capitals this tall read on the screen";
    }
}

}  // namespace CALYXO_TEST_FILE
