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

// The entry tracker's banners: 2074 when an errand is announced, 1857 when one is finished; each
// a texture of its own as the match's pictures are.
constexpr int kAnnouncedBanner = 2074;
constexpr int kFinishedBanner = 1857;
constexpr std::uint32_t kBannerTexture = 0x03000015;

// A banner: a coloured field with a light frame and bars that differ with `bars`.
bool AddPicture(CDataFolderWriter& writer, S_UI_SAMPLE_SHEET& sheet, int imageId, std::uint32_t textureId, S_RGBA field,
                int bars, std::string& error)
{
    const std::uint32_t w = 1u << kMatchPictureLog2W, h = 1u << kMatchPictureLog2H;
    std::vector<S_RGBA> pixels(size_t(w) * h, field);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const bool frame = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
            const bool bar = y >= 24 && y < 40 && x >= 32 && x < w - 32 && (x / 16) % bars == 0;
            if (frame || bar)
                pixels[size_t(y) * w + x] = S_RGBA{250, 245, 220, 255};
        }
    S_GT1G_TEXTURE texture;
    if (!MakeGt1gTexture2D(GT1G_A8R8G8B8, pixels, kMatchPictureLog2W, kMatchPictureLog2H, 1, texture, error))
        return false;
    texture.nAddressU = texture.nAddressV = 1;
    std::vector<std::uint8_t> file;
    if (!WriteGt1gFile({texture}, 400, file, error) || !writer.AddFile(textureId, file)) {
        error = error.empty() ? "cannot add a full-screen picture" : error;
        return false;
    }
    sheet.images[size_t(imageId)] = {0, std::uint16_t(textureId & 0xFFFF), 0, 0, std::uint16_t(w), std::uint16_t(h)};
    return true;
}

bool AddMatchPictures(CDataFolderWriter& writer, S_UI_SAMPLE_SHEET& sheet, std::string& error)
{
    const S_RGBA fields[kMatchPictureCount] = {
        {40, 150, 60, 230}, {160, 40, 40, 230}, {120, 120, 120, 230}, {60, 60, 150, 230}, {200, 150, 30, 230}};
    for (int n = 0; n < kMatchPictureCount; ++n)
        if (!AddPicture(writer, sheet, kMatchPictureFirst + n, kMatchPictureTexture + n, fields[n], n + 2, error))
            return false;
    return AddPicture(writer, sheet, kAnnouncedBanner, kBannerTexture, S_RGBA{30, 110, 170, 230}, 3, error) &&
           AddPicture(writer, sheet, kFinishedBanner, kBannerTexture + 1, S_RGBA{170, 120, 30, 230}, 5, error);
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
