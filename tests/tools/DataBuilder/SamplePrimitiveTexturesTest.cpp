// The sample texture set of the effect primitives read back through the data folder onto a
// device: twelve 32 x 32 textures, the default (11) a glow that is opaque over its middle.
#include "Client/3D_Engine/DX9GraphicsDevice.h"
#include "Client/3D_Engine/DX9Texture.h"
#include "Client/Data/FileDataManager.h"
#include "Support/SmallDevice.h"
#include "tools/DataBuilder/SamplePrimitiveTextures.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Reads one texel's alpha from the top mip level through a read-only lock: 0 to 255, or -1 when
// the lock fails, which no check for 0 or 255 takes for a match.
int AlphaAt(qel2::S_DX9_TEX_ENTRY* entry, int x, int y)
{
    auto* tex = static_cast<IDirect3DTexture9*>(entry->pTexture);
    D3DLOCKED_RECT lr;
    if (FAILED(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY)))
        return -1;
    // The pitch counts bytes, so a quarter of it is the step between rows in 4-byte texels.
    const uint32_t texel = static_cast<const uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x];
    tex->UnlockRect(0);
    // Alpha is the top byte of an A8R8G8B8 texel: 0xFF102030 gives 255.
    return int(texel >> 24);
}

TEST(SamplePrimitiveTextures, TheSetHoldsTwelveTexturesWithTheGlowAsTheDefault)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path root =
        std::filesystem::path(temp) / (L"calyxo_primitive_textures_" + std::to_wstring(GetCurrentProcessId()));
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    {
        // The writer's scope ends before the file manager opens the same folder.
        tools::CDataFolderWriter writer(root.string());
        tools::AddSamplePrimitiveTextures(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
    }
    CFileDataManager files;
    ASSERT_TRUE(files.OpenIndexTables(root.wstring()));
    testing_support::SmallDevice gpu;
    std::string why;
    ASSERT_TRUE(gpu.Open(16, why)) << why;
    CSizedInputStream* stream = files.Open(tools::kPrimitiveTextureSetId);
    ASSERT_NE(stream, nullptr);
    qel2::CDX9TexContext* set = gpu.Device()->LoadTextureFile(stream, 0, 12);
    files.Close(stream);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(uint32_t(tools::kPrimitiveTextureCount), set->GetTextureCount());
    // The default is fetched by its literal index 11 below, which needs at least twelve entries
    // whatever the constant says.
    ASSERT_GE(set->GetTextureCount(), 12u);
    for (uint32_t i = 0; i < set->GetTextureCount(); ++i) {
        EXPECT_EQ(32, set->GetEntry(i)->nWidth) << i;
        EXPECT_EQ(32, set->GetEntry(i)->nHeight) << i;
    }
    qel2::S_DX9_TEX_ENTRY* glow = set->GetEntry(11);
    EXPECT_EQ(255, AlphaAt(glow, 16, 16));
    // Four texels off the middle the alpha is still full, so the glow has a flat opaque core and
    // not just a peak; the corner below has faded to nothing.
    EXPECT_EQ(255, AlphaAt(glow, 20, 16));
    EXPECT_EQ(0, AlphaAt(glow, 0, 0));
    qel2::S_DX9_TEX_ENTRY* ring = set->GetEntry(tools::kPrimitiveTextureRing);
    // Eleven texels right of the middle, at x = 27, lies on the ring's line, while its middle
    // stays clear.
    EXPECT_GT(AlphaAt(ring, 16 + 11, 16), 200);
    EXPECT_EQ(0, AlphaAt(ring, 16, 16));
    qel2::S_DX9_TEX_ENTRY* band = set->GetEntry(tools::kPrimitiveTextureBand);
    // The band fades down the texture, from row 0 to row 31.
    EXPECT_GT(AlphaAt(band, 16, 0), AlphaAt(band, 16, 31));
    set->Release();
    gpu.Close();
    std::filesystem::remove_all(root, ec);
}

} // namespace
