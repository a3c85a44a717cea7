#include "tools/DataBuilder/SampleUI.h"

#include "tools/DataBuilder/SampleMapPicture.h"

#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"
#include "tools/DataWriters/UISampleAtlas.h"
#include "tools/DataWriters/Tables/UITableWriter.h"

#include <cstdio>

namespace tools {

namespace {

// The match's full-screen pictures 1860..1864 (two results, the draw, the timeout and the start)
// are shown whole by the screen overlay, so each is a texture of its own: 0x03000010 + n.
constexpr int kMatchPictureFirst = 1860;
constexpr int kMatchPictureCount = 5;
constexpr std::uint32_t kMatchPictureTexture = 0x03000010;
constexpr std::uint32_t kMatchPictureLog2W = 8, kMatchPictureLog2H = 6;

// A banner: a coloured field with a light frame and bars that differ from picture to picture.
bool AddMatchPictures(CDataFolderWriter& writer, S_UI_SAMPLE_SHEET& sheet, std::string& error)
{
    const S_RGBA fields[kMatchPictureCount] = {
        {40, 150, 60, 230}, {160, 40, 40, 230}, {120, 120, 120, 230}, {60, 60, 150, 230}, {200, 150, 30, 230}};
    const std::uint32_t w = 1u << kMatchPictureLog2W, h = 1u << kMatchPictureLog2H;
    for (int n = 0; n < kMatchPictureCount; ++n) {
        std::vector<S_RGBA> pixels(size_t(w) * h, fields[n]);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const bool frame = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
                const bool bar = y >= 24 && y < 40 && x >= 32 && x < w - 32 && (x / 16) % (n + 2) == 0;
                if (frame || bar)
                    pixels[size_t(y) * w + x] = S_RGBA{250, 245, 220, 255};
            }
        S_GT1G_TEXTURE texture;
        if (!MakeGt1gTexture2D(GT1G_A8R8G8B8, pixels, kMatchPictureLog2W, kMatchPictureLog2H, 1, texture, error))
            return false;
        texture.nAddressU = texture.nAddressV = 1;
        std::vector<std::uint8_t> file;
        if (!WriteGt1gFile({texture}, 400, file, error) || !writer.AddFile(kMatchPictureTexture + n, file)) {
            error = error.empty() ? "cannot add a match picture" : error;
            return false;
        }
        sheet.images[size_t(kMatchPictureFirst + n)] = {0, std::uint16_t((kMatchPictureTexture + n) & 0xFFFF), 0, 0,
                                                        std::uint16_t(w), std::uint16_t(h)};
    }
    return true;
}

bool AddAll(CDataFolderWriter& writer, std::string& error)
{
    S_UI_SAMPLE_SHEET sheet;
    BuildUISampleSheet(sheet);
    if (!AddMatchPictures(writer, sheet, error) || !AddSampleMapPicture(writer, sheet, error))
        return false;
    S_GT1G_TEXTURE texture;
    if (!MakeGt1gTexture2D(GT1G_A8R8G8B8, sheet.pixels, S_UI_SAMPLE_SHEET::kSizeLog2, S_UI_SAMPLE_SHEET::kSizeLog2, 1, texture, error))
        return false;
    texture.nAddressU = texture.nAddressV = 1; // clamp
    texture.nMagFilter = texture.nMinFilter = 0; // point: pieces sit edge to edge on the sheet
    texture.nMipFilter = 0;
    std::vector<std::uint8_t> file;
    if (!WriteGt1gFile({texture}, 400, file, error))
        return false;
    const struct {
        std::uint32_t id;
        std::vector<std::uint8_t> bytes;
    } files[] = {
        {0x03000000, file},
        {0x03030001, BuildUIImageList(sheet.images)},
        {0x03030002, BuildUIFrameSkins(sheet.skins)},
        {0x03030003, BuildUITextureList({{0, 0, "Data\\UI\\uisheet.gt1"}})},
        {0x03020001, BuildUICursorEntry(sheet.cursors)},
    };
    for (const auto& f : files)
        if (!writer.AddFile(f.id, f.bytes)) {
            char text[64];
            std::snprintf(text, sizeof(text), "cannot add UI file %08X", f.id);
            error = text;
            return false;
        }
    return true;
}

} // namespace

void AddSampleUI(CDataFolderWriter& writer)
{
    std::string error;
    if (!AddAll(writer, error))
        std::fprintf(stderr, "sample UI: %s\n", error.c_str());
}

} // namespace tools
