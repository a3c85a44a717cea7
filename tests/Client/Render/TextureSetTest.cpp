// Binding a texture set's textures on a real device, including numbers outside the set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Resources/TextureSet.h"
#include "Support/TestWindow.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

// GetTexture adds a reference to the texture it returns. It is dropped at once, so the result
// serves only for comparing pointers and is null when the stage is empty.
IDirect3DBaseTexture9* BoundTexture(qel2::CDX9GraphicsDevice& device, DWORD stage)
{
    IDirect3DBaseTexture9* bound = nullptr;
    device.GetD3DDevice()->GetTexture(stage, &bound);
    if (bound)
        bound->Release();
    return bound;
}

TEST(TextureSet, BindsTheNumberedTextureAndTextureZeroForNumbersOutsideTheSet)
{
    // The options are global to the process, so they are put back at the end for the tests that
    // follow.
    S_USER_OPTIONS saved = g_UserOptions;
    g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
    testing_support::TestWindow window{64, 48, L"Calyxo texture set test"};
    ASSERT_EQ(0, g_GraphicsTask.Create({window.Handle(), 0, 64, 48, 1}));
    qel2::CDX9GraphicsDevice& device = *g_GraphicsTask.GetDevice();

    std::vector<tools::S_GT1G_TEXTURE> textures(2);
    std::string error;
    for (int i = 0; i < 2; ++i) {
        // The red value differs, 0 for the first texture and 200 for the second, so the two are
        // distinct images.
        const std::vector<tools::S_RGBA> pixels(4, tools::S_RGBA{uint8_t(i * 200), 10, 20, 255});
        ASSERT_TRUE(tools::MakeGt1gTexture2D(tools::GT1G_A8R8G8B8, pixels, 1, 1, 1, textures[i], error)) << error;
    }
    std::vector<uint8_t> file;
    ASSERT_TRUE(tools::WriteGt1gFile(textures, 500, file, error)) << error;
    qel2::CByteArrayInputStream stream;
    ASSERT_TRUE(stream.Open(file.data(), 0, static_cast<uint32_t>(file.size())));
    {
        // The inner scope destroys the set, and with it the reference to the loaded textures,
        // before the graphics task shuts down.
        CTextureSet set;
        set.GetRef().Attach(nullptr, 0, device.LoadTextureFile(&stream, 0, 10));
        // With two textures, 2 is the first number outside the set.
        ASSERT_EQ(2u, set.GetCount());
        auto* loaded = set.GetRef().As<qel2::CDX9TexContext>();
        const struct {
            uint32_t nIndex;
            uint32_t nExpected;
        } cases[] = {{1, 1}, {0, 0}, {2, 0}, {0xFFFFFFFFu, 0}};
        for (const auto& c : cases) {
            // Clears the stage before each bind. Three of the cases expect texture 0, so a texture
            // left from the case before could otherwise pass for a fresh bind.
            device.SetTexContext(3, nullptr);
            EXPECT_EQ(D3D_OK, set.Bind(device, 3, c.nIndex)) << c.nIndex;
            EXPECT_EQ(loaded->GetEntry(c.nExpected)->pTexture, BoundTexture(device, 3)) << c.nIndex;
        }
        // Takes the texture off the stage while the set that holds it still exists.
        device.SetTexContext(3, nullptr);
    }
    // An empty set unbinds the stage.
    CTextureSet empty;
    EXPECT_EQ(D3D_OK, empty.Bind(device, 3, 0));
    EXPECT_EQ(nullptr, BoundTexture(device, 3));
    g_GraphicsTask.Shutdown();
    g_UserOptions = saved;
}

} // namespace

}  // namespace CALYXO_TEST_FILE
