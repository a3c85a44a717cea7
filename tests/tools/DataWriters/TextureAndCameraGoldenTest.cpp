// Golden images of a texture file (read through a real Direct3D 9 device) and of a camera
// settings file.
#include "GoldenImage.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Data/Formats/CameraSettingSet.h"
#include "Support/SmallDevice.h"
#include "tools/DataWriters/World/CameraSettingsWriter.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"

#include <cstring>
#include <memory>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

// ---- Texture file, version "0500": one 2D A8R8G8B8 texture of 2 x 1 with two levels and one
// extra record.

namespace {

const Bytes kTextureFile = {
    'G', 'T', '1', 'G',           // 0  magic
    '0', '5', '0', '0',           // 4  version
    0x3C, 0x00, 0x00, 0x00,       // 8  file size 60 (not read)
    0x1C, 0x00, 0x00, 0x00,       // 12 header size 28
    0x01, 0x00, 0x00, 0x00,       // 16 texture count 1
    0x00, 0x00, 0x00, 0x00,       // 20 unused
    0x08, 0x00, 0x00, 0x00,       // 24 extra block of 8 bytes
    0x28, 0x00, 0x00, 0x00,       // 28 texture 0 at 40 (not read)
    0x03, 0x04,                   // 32 extra record: bytes 0 and 1
    0x01,                         // 34 one word follows
    0x00,                         // 35 last flag (the loader sets it)
    0x04, 0x03, 0x02, 0x01,       // 36 word 0x01020304
    0x20, 0x01, 0x01, 0x10,       // 40 word 0: type 0 (2D), 2 levels, format 1, log2 width 1, log2 height 0,
                                  //    log2 depth 0, 1 extra record
    0x21, 0x10, 0x21, 0x03,       // 44 word 1: address U 1, V 2, magnification 1, minification 1, mip 2,
                                  //    anisotropy 3
    0x33, 0x22, 0x11, 0x80,       // 48 level 0 (2 x 1): pixel 0x80112233
    0x66, 0x55, 0x44, 0xFF,       // 52 pixel 0xFF445566
    0x99, 0x88, 0x77, 0x40,       // 56 level 1 (1 x 1): pixel 0x40778899
};

tools::S_GT1G_TEXTURE GoldenTexture()
{
    tools::S_GT1G_TEXTURE t;
    t.nType = 0;
    t.nFormat = tools::GT1G_A8R8G8B8;
    t.nWidthLog2 = 1;
    t.nHeightLog2 = 0;
    t.nLevels = 2;
    t.nAddressU = 1;
    t.nAddressV = 2;
    t.nMagFilter = 1;
    t.nMinFilter = 1;
    t.nMipFilter = 2;
    t.nAnisotropy = 3;
    t.levelData = {0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0xFF, 0x99, 0x88, 0x77, 0x40};
    t.extra.push_back({3, 4, {0x01020304u}});
    return t;
}

// A device on a small window of its own, for reading textures.
class TextureDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(m_Device.Open(16, why)) << why;
        m_pDevice = m_Device.Device();
    }

    void TearDown() override
    {
        m_Device.Close();
    }

    testing_support::SmallDevice m_Device;
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr;
};

Bytes LevelBytes(IDirect3DTexture9* texture, uint32_t level, uint32_t rowBytes)
{
    Bytes out;
    D3DLOCKED_RECT lr;
    if (FAILED(texture->LockRect(level, &lr, nullptr, D3DLOCK_READONLY)))
        return out;
    const uint8_t* row = static_cast<const uint8_t*>(lr.pBits);
    out.assign(row, row + rowBytes);
    texture->UnlockRect(level);
    return out;
}

} // namespace

TEST(TextureFileGolden, WriterLaysOutHeaderExtraBlockDescriptorAndLevelsAsTheHandMadeImage)
{
    Bytes built;
    std::string error;
    ASSERT_TRUE(tools::WriteGt1gFile({GoldenTexture()}, 500, built, error)) << error;
    EXPECT_TRUE(SameBytes(kTextureFile, built));
}

TEST(TextureFileGolden, HeaderReaderTakesVersionSizesAndCountFromTheHandMadeImage)
{
    qel2::CByteArrayInputStream stream;
    stream.Open(kTextureFile.data(), 0, uint32_t(kTextureFile.size()));
    qel2::S_TEXTURE_FILE_HEADER header = {};
    ASSERT_TRUE(qel2::CDX9GraphicsDevice::ReadTextureFileHeader(&stream, &header));
    EXPECT_EQ(header.nVersion, 500u);
    EXPECT_EQ(header.nHeaderSize, 28u);
    EXPECT_EQ(header.nTextureCount, 1u);
    EXPECT_EQ(header.nExtraSize, 8u);
}

TEST_F(TextureDevice, LoaderBuildsTheTextureOfTheHandMadeImage)
{
    qel2::CByteArrayInputStream stream;
    stream.Open(kTextureFile.data(), 0, uint32_t(kTextureFile.size()));
    qel2::CDX9TexContext* context = m_pDevice->LoadTextureFile(&stream, 0, 15);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->GetTextureCount(), 1u);
    const qel2::S_DX9_TEX_ENTRY* entry = context->GetEntry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetType(), 0);
    EXPECT_EQ(entry->GetFormat(), tools::GT1G_A8R8G8B8);
    EXPECT_EQ(entry->GetLevels(), 2);
    EXPECT_EQ(entry->nWidth, 2);
    EXPECT_EQ(entry->nHeight, 1);
    EXPECT_EQ(entry->nDepth, 1);
    EXPECT_EQ(entry->nAddressUV, 0x21);  // U 1, V 2
    EXPECT_EQ(entry->nFilter, 0x11);     // magnification 1, minification 1
    EXPECT_EQ(entry->nMipFilter, 2);
    EXPECT_EQ(entry->nMaxAnisotropy, 3);
    EXPECT_EQ(entry->nDroppedLevels, 0);
    ASSERT_NE(entry->pExtra, nullptr);
    const uint8_t extra[8] = {0x03, 0x04, 0x01, 0x01, 0x04, 0x03, 0x02, 0x01}; // last flag set
    EXPECT_EQ(std::memcmp(entry->pExtra, extra, 8), 0);
    ASSERT_NE(entry->pTexture, nullptr);
    IDirect3DTexture9* texture = static_cast<IDirect3DTexture9*>(entry->pTexture);
    EXPECT_EQ(texture->GetLevelCount(), 2u);
    EXPECT_TRUE(SameBytes(Bytes(kTextureFile.begin() + 48, kTextureFile.begin() + 56), LevelBytes(texture, 0, 8)));
    EXPECT_TRUE(SameBytes(Bytes(kTextureFile.begin() + 56, kTextureFile.end()), LevelBytes(texture, 1, 4)));
    context->Release();
}

// ---- Camera settings: one record, id 3.

namespace {

const Bytes kCameraSettings = {
    'C', 'S', 'F', ' ',           // 0  magic
    '0', '1', '0', '0',           // 4  version
    0x01, 0x00, 0x00, 0x00,       // 8  count 1
    0x03, 0x00, 0x00, 0x00,       // 12 record 0 +0: id 3
    0x00, 0x00, 0x7A, 0x44,       // 16 +4: far clip 1000
    0x00, 0x00, 0x48, 0x42,       // 20 +8: near clip 50
    0x00, 0x00, 0x0C, 0x42,       // 24 +12: field of view 35 degrees
    0x00, 0x00, 0x80, 0x3F,       // 28 +16: distance factor 1
    0x00, 0x00, 0x00, 0xBF,       // 32 +20: minimum pitch -0.5
    0x00, 0x00, 0xA0, 0x3F,       // 36 +24: maximum pitch 1.25
    0x00, 0x00, 0x20, 0x41,       // 40 +28: minimum distance 10
    0x00, 0x00, 0xC8, 0x44,       // 44 +32: maximum distance 1600
};

} // namespace

TEST(CameraSettingsGolden, WriterAndReaderAgreeWithTheHandMadeImage)
{
    S_CAMERA_SETTING setting = MakeDefaultCameraSetting();
    setting.nId = 3;
    setting.fFarClip = 1000.0f;
    setting.fMinPitch = -0.5f;
    setting.fMaxPitch = 1.25f;
    EXPECT_TRUE(SameBytes(kCameraSettings, tools::WriteCameraSettings({setting})));

    CCameraSettingSet set;
    ASSERT_EQ(set.Load(kCameraSettings.data(), int32_t(kCameraSettings.size())), 1);
    const S_CAMERA_SETTING* record = set.Find(3);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->nId, 3);
    EXPECT_EQ(record->fFarClip, 1000.0f);
    EXPECT_EQ(record->fNearClip, 50.0f);
    EXPECT_EQ(record->fFovDegrees, 35.0f);
    EXPECT_EQ(record->fDistanceFactor, 1.0f);
    EXPECT_EQ(record->fMinPitch, -0.5f);
    EXPECT_EQ(record->fMaxPitch, 1.25f);
    EXPECT_EQ(record->fMinDistance, 10.0f);
    EXPECT_EQ(record->fMaxDistance, 1600.0f);
    EXPECT_EQ(set.Find(0), nullptr);
}

}  // namespace CALYXO_TEST_FILE
