// Golden image of the bitmap files the skin builder writes: 2 x 2 pixels, 24 bits, each row
// padded to 4 bytes; read back by Windows itself.
#include "GoldenImage.h"

#include "tools/DataWriters/Models/BmpWriter.h"

#include <filesystem>

#include <windows.h>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

// Top row: red, green; bottom row: blue, white.
const std::vector<uint32_t> kPixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

const Bytes kBmp = {
    'B', 'M',                   // 0  signature
    0x46, 0x00, 0x00, 0x00,     // 2  file size 70
    0x00, 0x00,                 // 6  reserved
    0x00, 0x00,                 // 8  reserved
    0x36, 0x00, 0x00, 0x00,     // 10 pixels at 54
    0x28, 0x00, 0x00, 0x00,     // 14 information header size 40
    0x02, 0x00, 0x00, 0x00,     // 18 width 2
    0x02, 0x00, 0x00, 0x00,     // 22 height 2 (bottom-up)
    0x01, 0x00,                 // 26 planes 1
    0x18, 0x00,                 // 28 24 bits per pixel
    0x00, 0x00, 0x00, 0x00,     // 30 no compression
    0x10, 0x00, 0x00, 0x00,     // 34 pixel bytes 16
    0x13, 0x0B, 0x00, 0x00,     // 38 2835 pixels per metre
    0x13, 0x0B, 0x00, 0x00,     // 42 2835 pixels per metre
    0x00, 0x00, 0x00, 0x00,     // 46 colours used
    0x00, 0x00, 0x00, 0x00,     // 50 important colours
    0xFF, 0x00, 0x00,           // 54 bottom row: blue (B, G, R)
    0xFF, 0xFF, 0xFF,           // 57 white
    0x00, 0x00,                 // 60 row padding
    0x00, 0x00, 0xFF,           // 62 top row: red
    0x00, 0xFF, 0x00,           // 65 green
    0x00, 0x00,                 // 68 row padding
};

} // namespace

TEST(BmpGolden, WriterMatchesTheHandMadeImageAndWindowsReadsItBack)
{
    EXPECT_TRUE(SameBytes(kBmp, bmp::WriteBmp24(2, 2, kPixels)));

    const std::wstring path = (std::filesystem::temp_directory_path() / L"calyxo-golden.bmp").wstring();
    ASSERT_TRUE(bmp::SaveBmp24(path, 2, 2, kPixels));
    HBITMAP loaded = static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_NE(loaded, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, loaded);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(loaded);
    DeleteFileW(path.c_str());
}

TEST(BmpGolden, SizesThatDoNotFitGiveNoImage)
{
    EXPECT_TRUE(bmp::WriteBmp24(0, 2, {}).empty());
    EXPECT_TRUE(bmp::WriteBmp24(2, 2, {1, 2, 3}).empty());
    EXPECT_TRUE(bmp::WriteBmp24(40000, 1, std::vector<uint32_t>(40000)).empty());
}

}  // namespace CALYXO_TEST_FILE
