// The sample effect texture set read back through the data folder onto a device: four 32 x 32
// textures in the order the sample effects name them, each with a shape of its own.
#include "Client/3D_Engine/DX9GraphicsDevice.h"
#include "Client/3D_Engine/DX9Texture.h"
#include "Client/Data/FileDataManager.h"
#include "Support/SmallDevice.h"
#include "tools/DataBuilder/SampleEffectTextures.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Alpha of texel (x, y) of a 32 x 32 A8R8G8B8 texture.
int AlphaAt(qel2::S_DX9_TEX_ENTRY* entry, int x, int y)
{
    auto* tex = static_cast<IDirect3DTexture9*>(entry->pTexture);
    D3DLOCKED_RECT lr;
    // Real alphas run from 0 to 255, so -1 keeps a failed lock from passing as a transparent texel
    // in the checks for 0.
    if (FAILED(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY)))
        return -1;
    // Pitch is the row length in bytes and may exceed 32 * 4, so the row step comes from it and
    // not from the width. With a pitch of 128, texel (16, 16) is at index 16 * 32 + 16 = 528.
    const uint32_t texel = static_cast<const uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x];
    tex->UnlockRect(0);
    return int(texel >> 24);
}

TEST(SampleEffectTextures, TheSetHoldsTheFourShapesTheSampleEffectsName)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path root =
        std::filesystem::path(temp) / (L"calyxo_effect_textures_" + std::to_wstring(GetCurrentProcessId()));
    std::error_code ec;
    // Clears what an earlier run with the same process id may have left; with the error code
    // overload a failure here doesn't throw.
    std::filesystem::remove_all(root, ec);
    {
        // The block destroys the writer before the folder is opened for reading.
        tools::CDataFolderWriter writer(root.string());
        tools::AddSampleEffectTextures(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
    }
    CFileDataManager files;
    ASSERT_TRUE(files.OpenIndexTables(root.wstring()));
    testing_support::SmallDevice gpu;
    std::string why;
    ASSERT_TRUE(gpu.Open(16, why)) << why;

    CSizedInputStream* stream = files.Open(tools::kEffectTextureSetId);
    ASSERT_NE(stream, nullptr);
    qel2::CDX9TexContext* set = gpu.Device()->LoadTextureFile(stream, 0, 12);
    // Closed ahead of the check on the set, so that a failed load doesn't leave the stream open.
    files.Close(stream);
    ASSERT_NE(set, nullptr);
    // Fatal on a mismatch, since the entries are fetched by index below.
    ASSERT_EQ(set->GetTextureCount(), uint32_t(tools::kEffectTextureCount));
    for (uint32_t i = 0; i < set->GetTextureCount(); ++i) {
        EXPECT_EQ(set->GetEntry(i)->nWidth, 32) << i;
        EXPECT_EQ(set->GetEntry(i)->nHeight, 32) << i;
    }
    qel2::S_DX9_TEX_ENTRY* dot = set->GetEntry(tools::kEffectTextureSoftDot);
    EXPECT_GT(AlphaAt(dot, 16, 16), 200);
    EXPECT_EQ(AlphaAt(dot, 0, 0), 0);
    qel2::S_DX9_TEX_ENTRY* spark = set->GetEntry(tools::kEffectTextureSpark);
    EXPECT_GT(AlphaAt(spark, 8, 16), 60);    // on a ray
    EXPECT_EQ(AlphaAt(spark, 4, 4), 0);      // between the rays
    qel2::S_DX9_TEX_ENTRY* smoke = set->GetEntry(tools::kEffectTextureSmokeSheet);
    // The sheet is two by two frames of 16 x 16 texels, each probed at its middle: frame 3 gives x
    // = 8 + 16 * 1 = 24 and y = 8 + 16 * 1 = 24.
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_GT(AlphaAt(smoke, 8 + 16 * (frame % 2), 8 + 16 * (frame / 2)), 100) << frame;
    // The four frames meet here, so a clear texel shows that the puffs don't run into each other.
    EXPECT_EQ(AlphaAt(smoke, 16, 16), 0);
    qel2::S_DX9_TEX_ENTRY* ribbon = set->GetEntry(tools::kEffectTextureRibbon);
    EXPECT_GT(AlphaAt(ribbon, 0, 16), AlphaAt(ribbon, 24, 16));
    // The set goes before the device that made its textures is closed.
    set->Release();
    gpu.Close();
    std::filesystem::remove_all(root, ec);
}

} // namespace
