// The procedural surface images of the sample world: each tiles without a seam and comes out the
// same on every call, and the world and model textures made from them read back onto a device with
// every mip level down to 4 x 4.
#include "tools/DataBuilder/World/SampleMaterials.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/World/SampleTextures.h"

#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Data/FileDataManager.h"
#include "Support/SmallDevice.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using tools::ESampleMaterial;

const ESampleMaterial kMaterials[] = {
    ESampleMaterial::Grass,     ESampleMaterial::Dirt,        ESampleMaterial::Rock,    ESampleMaterial::Sand,
    ESampleMaterial::Bark,      ESampleMaterial::Leaves,      ESampleMaterial::Plaster, ESampleMaterial::Wood,
    ESampleMaterial::RoofTiles, ESampleMaterial::Cloth,       ESampleMaterial::Leather, ESampleMaterial::Metal,
    ESampleMaterial::Skin,      ESampleMaterial::Water,       ESampleMaterial::StoneWall, ESampleMaterial::Path,
    ESampleMaterial::Foliage,   ESampleMaterial::PaintedSign, ESampleMaterial::Glass,
};

int Difference(const tools::S_RGBA& a, const tools::S_RGBA& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
}

// The mean difference between column x and the next (wrapping), and the same for rows.
double ColumnStep(const std::vector<tools::S_RGBA>& px, std::uint32_t size, std::uint32_t x)
{
    double sum = 0.0;
    for (std::uint32_t y = 0; y < size; ++y)
        sum += Difference(px[y * size + x], px[y * size + (x + 1) % size]);
    return sum / size;
}

double RowStep(const std::vector<tools::S_RGBA>& px, std::uint32_t size, std::uint32_t y)
{
    double sum = 0.0;
    for (std::uint32_t x = 0; x < size; ++x)
        sum += Difference(px[y * size + x], px[((y + 1) % size) * size + x]);
    return sum / size;
}

TEST(SampleMaterials, EveryImageTilesWithoutASeamAndIsTheSameOnEveryCall)
{
    constexpr std::uint32_t kSize = 128;
    for (ESampleMaterial material : kMaterials) {
        SCOPED_TRACE(int(material));
        const std::vector<tools::S_RGBA> px = tools::SampleMaterialImage(material, kSize);
        ASSERT_EQ(px.size(), std::size_t(kSize) * kSize);
        // Across the wrap the image changes no more than between neighbours inside it: the
        // largest inside step (with a little room, as a pattern's edges may fall exactly on the
        // wrap) bounds the step from the last column to the first. A pattern that does not wrap
        // steps there far more than anywhere inside.
        double insideColumns = 0.0, insideRows = 0.0;
        for (std::uint32_t i = 0; i + 1 < kSize; ++i) {
            insideColumns = std::max(insideColumns, ColumnStep(px, kSize, i));
            insideRows = std::max(insideRows, RowStep(px, kSize, i));
        }
        EXPECT_LE(ColumnStep(px, kSize, kSize - 1), insideColumns * 1.1 + 4.0);
        EXPECT_LE(RowStep(px, kSize, kSize - 1), insideRows * 1.1 + 4.0);
        // Not flat: some texels differ clearly from the first.
        int differing = 0;
        for (const tools::S_RGBA& c : px)
            differing += Difference(c, px[0]) > 24;
        EXPECT_GT(differing, int(kSize));
        const std::vector<tools::S_RGBA> again = tools::SampleMaterialImage(material, kSize);
        int same = 0;
        for (std::size_t i = 0; i < px.size(); ++i)
            same += Difference(px[i], again[i]) == 0;
        EXPECT_EQ(same, int(px.size()));
    }
}

TEST(SampleMaterials, NormalImagesPointOutOfTheSurface)
{
    for (ESampleMaterial material : kMaterials) {
        SCOPED_TRACE(int(material));
        const std::vector<tools::S_RGBA> px = tools::SampleMaterialNormalImage(material, 64);
        ASSERT_EQ(px.size(), 64u * 64u);
        for (const tools::S_RGBA& n : px)
            ASSERT_GT(n.b, 128); // z of the normal above zero
    }
}

TEST(SampleMaterials, KeptImagesAreTheImagesOfTheirMaterialSizeAndKind)
{
    for (ESampleMaterial material : {ESampleMaterial::Grass, ESampleMaterial::Glass}) {
        for (std::uint32_t size : {16u, 32u}) {
            SCOPED_TRACE(int(material) * 100 + int(size));
            // Asked in both orders, so that an image kept under the wrong key shows.
            const std::vector<tools::S_RGBA>& normals = tools::KeptSampleMaterialNormalImage(material, size);
            const std::vector<tools::S_RGBA>& colours = tools::KeptSampleMaterialImage(material, size);
            const std::vector<tools::S_RGBA> freshColours = tools::SampleMaterialImage(material, size);
            const std::vector<tools::S_RGBA> freshNormals = tools::SampleMaterialNormalImage(material, size);
            ASSERT_EQ(freshColours.size(), colours.size());
            ASSERT_EQ(freshNormals.size(), normals.size());
            for (std::size_t i = 0; i < colours.size(); ++i) {
                ASSERT_EQ(0, Difference(freshColours[i], colours[i])) << i;
                ASSERT_EQ(0, Difference(freshNormals[i], normals[i])) << i;
            }
            EXPECT_EQ(&colours, &tools::KeptSampleMaterialImage(material, size)); // made once
        }
    }
}

// The world textures and the model textures of the sample folder, with their sizes.
struct S_TEXTURE_CASE {
    std::uint32_t nId;
    std::uint32_t nSize;
};

const S_TEXTURE_CASE kTextures[] = {
    {0x02030000, 512}, // ground
    {0x02030001, 256}, // path layer
    {tools::kSampleBodyTextureId, 256},
    {tools::kSampleObjectPieceTextureId, 256},
    {tools::kSampleObjectOpenPieceTextureId, 256},
    {0x02030002, 256}, // tree
    {0x02030003, 256}, // rock
    {0x02030004, 256}, // wall
    {0x02030005, 256}, // painted mark
    {0x02030006, 256}, // glass
    {0x02030007, 256}, // water
    {0x02030008, 256}, // hill ring
    {0x0102025D, 64},  // a marker
    {0x0102004C, 64},  // the ground marker
};

TEST(SampleMaterials, WorldAndModelTexturesLoadWithEveryLevelDownToFourTexels)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path root =
        std::filesystem::path(temp) / (L"calyxo_material_textures_" + std::to_wstring(GetCurrentProcessId()));
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    {
        tools::CDataFolderWriter writer(root.string());
        tools::AddSampleTextures(writer);
        tools::AddSampleModels(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
    }
    CFileDataManager files;
    ASSERT_TRUE(files.OpenIndexTables(root.wstring()));
    testing_support::SmallDevice gpu;
    std::string why;
    ASSERT_TRUE(gpu.Open(16, why)) << why;
    for (const S_TEXTURE_CASE& c : kTextures) {
        SCOPED_TRACE(c.nId);
        CSizedInputStream* stream = files.Open(c.nId);
        ASSERT_NE(stream, nullptr);
        qel2::CDX9TexContext* set = gpu.Device()->LoadTextureFile(stream, 0, 12);
        files.Close(stream);
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->GetTextureCount(), 1u);
        const qel2::S_DX9_TEX_ENTRY* entry = set->GetEntry(0);
        EXPECT_EQ(entry->nWidth, c.nSize);
        EXPECT_EQ(entry->nHeight, c.nSize);
        auto* texture = static_cast<IDirect3DTexture9*>(entry->pTexture);
        ASSERT_NE(texture, nullptr);
        const DWORD levels = texture->GetLevelCount();
        ASSERT_GE(levels, 1u);
        D3DSURFACE_DESC last = {};
        ASSERT_EQ(texture->GetLevelDesc(levels - 1, &last), D3D_OK);
        EXPECT_EQ(last.Width, 4u);
        EXPECT_EQ(last.Height, 4u);
        // Compressed, as every device the benchmark runs on takes DXT formats.
        D3DSURFACE_DESC top = {};
        ASSERT_EQ(texture->GetLevelDesc(0, &top), D3D_OK);
        EXPECT_TRUE(top.Format == D3DFMT_DXT1 || top.Format == D3DFMT_DXT5) << top.Format;
        set->Release();
    }
    gpu.Close();
    std::filesystem::remove_all(root, ec);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
