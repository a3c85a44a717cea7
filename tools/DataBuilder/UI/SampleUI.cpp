#include "tools/DataBuilder/UI/SampleUI.h"

#include "tools/DataBuilder/World/SampleMapPicture.h"

#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"
#include "tools/DataWriters/UISampleAtlas.h"
#include "tools/DataWriters/UISampleLettering.h"
#include "tools/DataWriters/Tables/UITableWriter.h"

#include <cstdio>

namespace tools {

namespace {

// The match's full-screen pictures 1860..1864 (the win, the loss, the draw, the timeout and the
// start) are shown whole by the screen overlay, so each is a texture of its own: 0x03000010 + n.
// The entry tracker's banners, 2074 when an errand is announced and 1857 when one is finished,
// follow as textures 0x03000015 and 0x03000016.
constexpr std::uint32_t kPictureLog2W = 8, kPictureLog2H = 6;

struct S_BANNER {
    int imageId;
    std::uint32_t textureId;
    S_RGBA field;
    const char* words;
};

const S_BANNER kBanners[] = {
    {1860, 0x03000010, {40, 150, 60, 230}, "Victory"},
    {1861, 0x03000011, {160, 40, 40, 230}, "Defeat"},
    {1862, 0x03000012, {120, 120, 120, 230}, "Draw"},
    {1863, 0x03000013, {60, 60, 150, 230}, "Time up"},
    {1864, 0x03000014, {200, 150, 30, 230}, "Match start"},
    {2074, 0x03000015, {30, 110, 170, 230}, "New errand"},
    {1857, 0x03000016, {170, 120, 30, 230}, "Errand done"},
};

// A banner: a coloured field with a light frame and its words in the middle, light letters with
// a dark rim and shadow so that they read over the world behind the half-transparent field. One
// cap height for every banner, chosen so that the longest words fit inside the frame.
bool AddPicture(CDataFolderWriter& writer, S_UI_SAMPLE_SHEET& sheet, const S_BANNER& banner, std::string& error)
{
    const std::uint32_t w = 1u << kPictureLog2W, h = 1u << kPictureLog2H;
    std::vector<S_RGBA> pixels(size_t(w) * h, banner.field);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            if (x < 4 || y < 4 || x >= w - 4 || y >= h - 4)
                pixels[size_t(y) * w + x] = S_RGBA{250, 245, 220, 255};
    S_LETTERING_STYLE style;
    style.fHeight = 24.0f;
    style.fStroke = 3.0f;
    style.top = {255, 255, 255, 255};
    style.bottom = {255, 238, 180, 255};
    style.fOutline = 1.0f;
    style.outline = {20, 16, 10, 255};
    style.fShadow = 2.0f;
    const float textW = LetteringWidth(banner.words, style);
    const float textH = style.fHeight + 2.0f * style.fOutline + style.fShadow;
    DrawLettering(pixels, int(w), int(h), 4, 4, int(w) - 8, int(h) - 8, (float(w) - textW) * 0.5f,
                  (float(h) - textH) * 0.5f, banner.words, style);

    S_GT1G_TEXTURE texture;
    if (!MakeGt1gTexture2D(GT1G_A8R8G8B8, pixels, kPictureLog2W, kPictureLog2H, 1, texture, error))
        return false;
    texture.nAddressU = texture.nAddressV = 1;
    std::vector<std::uint8_t> file;
    if (!WriteGt1gFile({texture}, 400, file, error) || !writer.AddFile(banner.textureId, file)) {
        error = error.empty() ? "cannot add a full-screen picture" : error;
        return false;
    }
    sheet.images[size_t(banner.imageId)] = {
        0, std::uint16_t(banner.textureId & 0xFFFF), 0, 0, std::uint16_t(w), std::uint16_t(h)};
    return true;
}

bool AddMatchPictures(CDataFolderWriter& writer, S_UI_SAMPLE_SHEET& sheet, std::string& error)
{
    for (const S_BANNER& banner : kBanners)
        if (!AddPicture(writer, sheet, banner, error))
            return false;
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
