// Golden images of the UI's archive entries: image list, frame skins, texture list and cursor
// images.
#include "GoldenImage.h"

#include "Client/Data/Formats/UITableScrambler.h"
#include "Client/UI/Draw/UICursor.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UITextureCache.h"
#include "tools/DataWriters/Tables/UITableWriter.h"

#include <memory>
#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

// Image 0: group 1, index 2, the rectangle (3, 4) of 5 x 6 pixels. Bytes 4.. are then scrambled.
const Bytes kImageListPlain = {
    0x01, 0x00, 0x00, 0x00,       // 0  count 1 (not scrambled)
    0x01, 0x00,                   // 4  group 1
    0x02, 0x00,                   // 6  index 2
    0x03, 0x00, 0x04, 0x00,       // 8  rectangle word 1: x 3 (low half), y 4 (high half)
    0x05, 0x00, 0x06, 0x00,       // 12 rectangle word 2: width 5, height 6
};

// One skin whose top-left and bottom-right pieces are image 0; the rest are absent (-1).
const Bytes kFrameSkinsPlain = {
    0x01, 0x00, 0x00, 0x00,       // 0  count 1 (not scrambled)
    0x00, 0x00, 0x00, 0x00,       // 4  piece 0, top-left: image 0
    0xFF, 0xFF, 0xFF, 0xFF,       // 8  piece 1, top: none
    0xFF, 0xFF, 0xFF, 0xFF,       // 12 piece 2, top-right: none
    0xFF, 0xFF, 0xFF, 0xFF,       // 16 piece 3, left: none
    0xFF, 0xFF, 0xFF, 0xFF,       // 20 piece 4, centre: none
    0xFF, 0xFF, 0xFF, 0xFF,       // 24 piece 5, right: none
    0xFF, 0xFF, 0xFF, 0xFF,       // 28 piece 6, bottom-left: none
    0xFF, 0xFF, 0xFF, 0xFF,       // 32 piece 7, bottom: none
    0x00, 0x00, 0x00, 0x00,       // 36 piece 8, bottom-right: image 0
};

// One texture, group 0 index 1, file "a.tex". Entries and names are scrambled as two runs.
const Bytes kTextureListPlain = {
    0x01, 0x00, 0x00, 0x00,       // 0  count 1 (not scrambled)
    0x05, 0x00,                   // 4  name length 5
    0x00, 0x00,                   // 6  group 0
    0x01, 0x00,                   // 8  index 1
    'a', '.', 't', 'e', 'x',      // 10 the names, back to back, no terminator
};

Bytes Scrambled(Bytes bytes, size_t from, size_t to)
{
    ScrambleUITable(bytes.data() + from, to - from);
    return bytes;
}

Bytes StoredImageList() { return Scrambled(kImageListPlain, 4, kImageListPlain.size()); }
Bytes StoredFrameSkins() { return Scrambled(kFrameSkinsPlain, 4, kFrameSkinsPlain.size()); }
Bytes StoredTextureList() { return Scrambled(Scrambled(kTextureListPlain, 4, 10), 10, kTextureListPlain.size()); }

class CListingTextureSource : public IUITextureSource {
public:
    std::vector<uint32_t> loaded;
    bool LoadTexture(uint32_t resourceId, S_UI_TEXTURE_RECORD& out) override
    {
        loaded.push_back(resourceId);
        out.nWidth = 64;
        out.nHeight = 32;
        return true;
    }
    void ReleaseTexture(S_UI_TEXTURE_RECORD& record) override { record = S_UI_TEXTURE_RECORD(); }
};

struct UITableGolden : ::testing::Test {
    void SetUp() override { g_UIImageTable.Clear(); }
    void TearDown() override { g_UIImageTable.Clear(); }
};

} // namespace

TEST_F(UITableGolden, WritersLayOutTheThreeTablesAsTheHandMadeImages)
{
    EXPECT_TRUE(SameBytes(StoredImageList(), tools::BuildUIImageList({{1, 2, 3, 4, 5, 6}})));
    EXPECT_TRUE(SameBytes(StoredFrameSkins(), tools::BuildUIFrameSkins({{0, -1, -1, -1, -1, -1, -1, -1, 0}})));
    EXPECT_TRUE(SameBytes(StoredTextureList(), tools::BuildUITextureList({{0, 1, "a.tex"}})));
}

TEST_F(UITableGolden, ReaderTakesImagesSkinsAndTexturesFromTheHandMadeImages)
{
    Bytes images = StoredImageList();
    ASSERT_TRUE(g_UIImageTable.ParseImageList(images.data(), uint32_t(images.size())));
    const S_UI_IMAGE& image = g_UIImageTable.GetImage(0);
    EXPECT_EQ(image.x, 3);
    EXPECT_EQ(image.y, 4);
    EXPECT_EQ(image.nWidth, 5);
    EXPECT_EQ(image.nHeight, 6);
    EXPECT_EQ(image.nTextureId, 0x03010002);
    EXPECT_EQ(g_UIImageTable.GetImage(1).nTextureId, -1);

    Bytes skins = StoredFrameSkins();
    ASSERT_TRUE(g_UIImageTable.ParseFrameSkins(skins.data(), uint32_t(skins.size())));
    ASSERT_EQ(g_UIImageTable.GetFrameSkinCount(), 1);
    const S_UI_FRAME_SKIN& skin = g_UIImageTable.GetFrameSkin(0);
    EXPECT_TRUE(skin.IsValid());
    EXPECT_EQ(skin.anPieces[0], 0);
    for (int piece = 1; piece < 8; ++piece)
        EXPECT_EQ(skin.anPieces[piece], -1) << "piece " << piece;
    EXPECT_EQ(skin.anPieces[8], 0);
    EXPECT_EQ(skin.nTop, 6);    // image 0 is 6 high
    EXPECT_EQ(skin.nBottom, 6);
    EXPECT_EQ(skin.nLeft, 5);   // and 5 wide
    EXPECT_EQ(skin.nRight, 5);

    CUITextureCache cache;
    CListingTextureSource source;
    cache.SetSource(&source);
    Bytes textures = StoredTextureList();
    ASSERT_TRUE(g_UIImageTable.ParseTextureList(textures.data(), uint32_t(textures.size()), false, L"C:\\game\\", cache));
    EXPECT_EQ(source.loaded, std::vector<uint32_t>{0x03000001u});
    ASSERT_EQ(g_UIImageTable.GetTexturePaths().size(), 1u);
    EXPECT_EQ(g_UIImageTable.GetTexturePaths()[0], L"C:\\game\\a.tex");
    cache.ReleaseAll();
}

// ---- Cursor images: one image with its hot spot at (3, 4).

namespace {

const Bytes kCursorHeader = {
    0x00, 0x00, 0x00, 0x00,       // 0  unused
    0x01, 0x00, 0x00, 0x00,       // 4  count 1
    0x03, 0x00,                   // 8  image 0: hot spot x 3
    0x04, 0x00,                   // 10 hot spot y 4
};

// Pixel i of the image (row i / 32, column i % 32) is the A8R8G8B8 word 0xFF000000 | i.
uint32_t CursorPixel(uint32_t i) { return 0xFF000000u | i; }

Bytes CursorEntry()
{
    Bytes bytes = kCursorHeader;    // the pixels follow from 12 = 8 + 4 x count
    for (uint32_t i = 0; i < 32 * 32; ++i) {
        const uint32_t p = CursorPixel(i);
        bytes.insert(bytes.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)});
    }
    return bytes;
}

} // namespace

TEST(CursorGolden, WriterAndReaderAgreeWithTheHandMadeImage)
{
    auto cursor = std::make_unique<tools::S_UI_CURSOR_ENTRY>();
    cursor->nHotX = 3;
    cursor->nHotY = 4;
    for (uint32_t i = 0; i < 32 * 32; ++i)
        cursor->anPixels[i] = CursorPixel(i);
    const Bytes entry = CursorEntry();
    ASSERT_EQ(entry.size(), 12u + CUICursor::kImageBytes);
    EXPECT_TRUE(SameBytes(entry, tools::BuildUICursorEntry({*cursor})));

    std::vector<POINT> hotSpots;
    ASSERT_TRUE(CUICursor::ParseHeader(entry.data(), uint32_t(entry.size()), hotSpots));
    ASSERT_EQ(hotSpots.size(), 1u);
    EXPECT_EQ(hotSpots[0].x, 3);
    EXPECT_EQ(hotSpots[0].y, 4);
    // One pixel byte short: the image does not fit the entry.
    EXPECT_FALSE(CUICursor::ParseHeader(entry.data(), uint32_t(entry.size() - 1), hotSpots));
}

}  // namespace CALYXO_TEST_FILE
