/*
 * Paints a small top-down map in memory, stores it as a texture file and registers it as one UI
 * image. World positions of the lake, hill and village go through one mapping to pixels, then each
 * pixel takes its colour from circle tests around them. The sheet entry is written last, so a
 * failure leaves the sheet unchanged.
 */
#include "tools/DataBuilder/World/SampleMapPicture.h"

#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/UI/SampleMapTables.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"

namespace tools {

namespace {

constexpr std::uint32_t kMapPictureTexture = 0x03000020;
constexpr std::uint32_t kMapPictureLog2 = 7;

// The pixel of a world point on the picture: x to the right, z upwards (row 0 is the top).
void ToPixel(float x, float z, float size, float& px, float& py)
{
    px = (x - kSampleFieldMapOriginX) / kSampleFieldMapSize * size;
    // The flip puts the lowest z at the bottom: at the z origin py equals size (128), one map size
    // further it is 0.
    py = size - (z - kSampleFieldMapOriginZ) / kSampleFieldMapSize * size;
}

bool Within(float px, float py, float cx, float cy, float radius)
{
    return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius;
}

} // namespace

bool AddSampleMapPicture(CDataFolderWriter& writer, S_UI_SAMPLE_SHEET& sheet, std::string& error)
{
    const std::uint32_t size = 1u << kMapPictureLog2;
    const float fsize = static_cast<float>(size);
    float lakeX, lakeY, hillX, hillY, villageX, villageY;
    ToPixel(kSampleLakeX, kSampleLakeZ, fsize, lakeX, lakeY);
    ToPixel(kSampleHillX, kSampleHillZ, fsize, hillX, hillY);
    ToPixel(kSampleVillageX, kSampleVillageZ, fsize, villageX, villageY);
    // Scaled like the positions, so the village follows the map size; the hill and lake radii
    // below are fixed in pixels.
    const float villageRadius = kSampleVillageRadius / kSampleFieldMapSize * fsize;
    std::vector<S_RGBA> pixels(size_t(size) * size);
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            S_RGBA c{86, 132, 70, 255};
            // Later tests overwrite earlier ones: lake over hill, village over both, and the frame
            // over everything.
            if (Within(px, py, hillX, hillY, 14.0f))
                c = S_RGBA{64, 104, 52, 255};
            if (Within(px, py, lakeX, lakeY, 12.0f))
                c = S_RGBA{52, 92, 150, 255};
            if (Within(px, py, villageX, villageY, villageRadius))
                c = S_RGBA{150, 120, 84, 255};
            // A frame two pixels wide: columns and rows 0, 1, 126 and 127.
            if (x < 2 || y < 2 || x >= size - 2 || y >= size - 2)
                c = S_RGBA{40, 36, 30, 255};
            pixels[size_t(y) * size + x] = c;
        }
    S_GT1G_TEXTURE texture;
    if (!MakeGt1gTexture2D(GT1G_A8R8G8B8, pixels, kMapPictureLog2, kMapPictureLog2, 1, texture, error))
        return false;
    texture.nAddressU = texture.nAddressV = 1;
    std::vector<std::uint8_t> file;
    if (!WriteGt1gFile({texture}, 400, file, error) || !writer.AddFile(kMapPictureTexture, file)) {
        // AddFile is not handed the error string, so its failure needs this fallback text.
        error = error.empty() ? "cannot add the map picture" : error;
        return false;
    }
    sheet.images[size_t(kSampleFieldMapImage)] = {0, std::uint16_t(kMapPictureTexture & 0xFFFF), 0, 0,
                                                  std::uint16_t(size), std::uint16_t(size)};
    return true;
}

} // namespace tools
