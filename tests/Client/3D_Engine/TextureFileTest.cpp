/*
 * Builds GT1G texture files in memory with the data writer, loads them through the device and
 * compares the locked texture memory with the writer's level bytes. The steps that need no device
 * (shrinking the level count, reading the header, planning the load) are tested on their own
 * first. The device tests then run the whole load for flat, cube and volume textures, with dropped
 * levels, extra records and damaged files that must leave nothing behind. One test goes through a
 * data folder on disk. The last tests check the writer's own encoder and what it refuses, since
 * the other results rest on it.
 */
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/Data/FileDataManager.h"
#include "DeviceFixture.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"

#include <cstring>
#include <filesystem>

namespace CALYXO_TEST_FILE {

using namespace qel2;
using test3d::DeviceTest;
using tools::S_GT1G_TEXTURE;
using tools::S_RGBA;

namespace {

// Red follows x, green follows y and blue mixes both, so rows or columns that land in the wrong
// place show up. The casts wrap at 256, and salt shifts red so that images of one size can be told
// apart.
std::vector<S_RGBA> Gradient(uint32_t w, uint32_t h, uint8_t salt = 0)
{
    std::vector<S_RGBA> px(w * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            px[y * w + x] = {static_cast<uint8_t>(x * 7 + salt), static_cast<uint8_t>(y * 5), static_cast<uint8_t>(x ^ y),
                             static_cast<uint8_t>(255 - x)};
    return px;
}

// Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
// that returns one. A failed write is reported here, and the test goes on with whatever bytes
// there are.
std::vector<uint8_t> FileOf(const std::vector<S_GT1G_TEXTURE>& textures, int version = 400)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(tools::WriteGt1gFile(textures, version, bytes, error)) << error;
    return bytes;
}

// Sizes are given as powers of two: wl 4, hl 3 and 5 levels make a 16 x 8 texture that goes down
// to 1 x 1.
S_GT1G_TEXTURE Texture2D(int format, uint32_t wl, uint32_t hl, uint32_t levels)
{
    S_GT1G_TEXTURE t;
    std::string error;
    EXPECT_TRUE(tools::MakeGt1gTexture2D(format, Gradient(1u << wl, 1u << hl), wl, hl, levels, t, error)) << error;
    return t;
}

// Bytes of one level as the texture holds them, rows packed at the file's row length.
std::vector<uint8_t> LevelBytes(IDirect3DTexture9* tex, uint32_t level, uint32_t rowBytes, uint32_t rows)
{
    std::vector<uint8_t> out;
    D3DLOCKED_RECT lr;
    // A failed lock gives an empty vector, which the callers that check the size report as a
    // mismatch.
    if (FAILED(tex->LockRect(level, &lr, nullptr, D3DLOCK_READONLY)))
        return out;
    for (uint32_t r = 0; r < rows; ++r) {
        // Direct3D may pad its rows, so the step is Pitch while only rowBytes are copied.
        const uint8_t* row = static_cast<const uint8_t*>(lr.pBits) + r * lr.Pitch;
        out.insert(out.end(), row, row + rowBytes);
    }
    tex->UnlockRect(level);
    return out;
}

// The defaults change nothing: no level is dropped, and 15 is the largest exponent a 4-bit size
// field can hold, so the limit never applies. The caller owns the context that is returned.
CDX9TexContext* Load(CDX9GraphicsDevice* d, const std::vector<uint8_t>& bytes, uint32_t drop = 0, uint32_t maxExp = 15)
{
    CByteArrayInputStream s;
    s.Open(bytes.data(), 0, static_cast<uint32_t>(bytes.size()));
    return d->LoadTextureFile(&s, drop, maxExp);
}

// Packs the first descriptor word: type in bits 0 to 3, levels from 4, format from 8 (fixed at 1),
// then the exponents of width, height and depth from 16, 20 and 24. Word0(0, 11, 10, 9) gives
// 0x009A01B0.
uint32_t Word0(uint32_t type, uint32_t levels, uint32_t wl, uint32_t hl, uint32_t dl = 0)
{
    return type | (levels << 4) | (1u << 8) | (wl << 16) | (hl << 20) | (dl << 24);
}

} // namespace

TEST(TextureLevels, ReductionFollowsTheLevelDropAndTheSizeLimit)
{
    // The level drop is applied first and the size limit after it, and one level always remains.
    // In the fourth case exponent 11 would have to lose three levels to meet limit 8, but with
    // three levels only two can go, so it stays at 9.
    struct Case {
        uint32_t word0, drop, maxExp;
        uint32_t removed, levels, wl, hl;
    } cases[] = {
        {Word0(0, 11, 10, 9), 1, 10, 1, 10, 9, 8},  // 1024 x 512, one level dropped
        {Word0(0, 12, 11, 11), 0, 10, 1, 11, 10, 10}, // 2048 x 2048 limited to 1024
        {Word0(0, 1, 11, 11), 2, 10, 0, 1, 11, 11},  // a single level gives nothing up
        {Word0(0, 3, 11, 11), 0, 8, 2, 1, 9, 9},     // not enough levels for the limit
        {Word0(0, 4, 3, 0), 2, 10, 2, 2, 1, 0},      // exponents stop at 0
        {Word0(0, 9, 8, 8), 0, 10, 0, 9, 8, 8},      // nothing to do
    };
    for (const Case& c : cases) {
        // Sets the top four bits, which the function has no business with, to see that they come
        // back unchanged.
        uint32_t w = c.word0 | (2u << 28);
        EXPECT_EQ(CDX9GraphicsDevice::ReduceTextureLevels(&w, c.drop, c.maxExp), c.removed) << std::hex << c.word0;
        EXPECT_EQ((w >> 4) & 0xF, c.levels);
        EXPECT_EQ((w >> 16) & 0xF, c.wl);
        EXPECT_EQ((w >> 20) & 0xF, c.hl);
        EXPECT_EQ(w >> 28, 2u); // other fields are kept
        EXPECT_EQ((w >> 8) & 0xFF, 1u);
    }
}

TEST(TextureFileHeader, RefusesBadMagicUnknownVersionAndShortHeaders)
{
    // Twenty bytes: magic, version digits, file size, header size 20 and a texture count of 1. The
    // file size is left at 0, and the header reader accepts that.
    std::vector<uint8_t> good = {'G', 'T', '1', 'G', '0', '3', '0', '0', 0, 0, 0, 0, 20, 0, 0, 0, 1, 0, 0, 0};
    S_TEXTURE_FILE_HEADER h;
    CByteArrayInputStream s;
    s.Open(good.data(), 0, 20);
    ASSERT_TRUE(CDX9GraphicsDevice::ReadTextureFileHeader(&s, &h));
    EXPECT_EQ(h.nVersion, 300u);
    EXPECT_EQ(h.nTextureCount, 1u);
    EXPECT_EQ(h.nExtraSize, 0u);

    std::vector<uint8_t> badMagic = good, oldVersion = good;
    badMagic[3] = 'X';
    // Byte 5 is the hundreds digit, so this turns "0300" into "0100".
    oldVersion[5] = '1';
    for (const auto& bytes : {badMagic, oldVersion}) {
        s.Open(bytes.data(), 0, 20);
        EXPECT_FALSE(CDX9GraphicsDevice::ReadTextureFileHeader(&s, &h));
    }
    // The same good bytes, but with one fewer offered to the reader.
    s.Open(good.data(), 0, 19);
    EXPECT_FALSE(CDX9GraphicsDevice::ReadTextureFileHeader(&s, &h));
    // A "0500" header needs its two further words.
    std::vector<uint8_t> v5 = good;
    v5[5] = '5';
    // The version asks for a 28-byte header and the stream ends after 20.
    s.Open(v5.data(), 0, 20);
    EXPECT_FALSE(CDX9GraphicsDevice::ReadTextureFileHeader(&s, &h));
}

TEST(TexturePlan, FileBytesAndDeviceLimitsDecideBeforeAnythingIsCreated)
{
    const S_TEXTURE_SIZE_LIMITS limits = {2048, 2048, 256};
    // So many bytes that in the cases using it only the device limits, the type, the level count
    // or the format can refuse the texture.
    constexpr uint64_t kPlenty = 1ull << 40;
    // Format 1 takes 4 bytes a texel, so 8 x 8 needs 256. The cube needs (256 + 64 + 16) * 4 =
    // 1344 bytes a face and 8064 for six. A dropped level still lies in the file: the 4096 texture
    // counts 67108864 bytes for it plus 16777216 for the 2048 level it keeps.
    struct Case {
        const char* name;
        uint32_t word0, drop;
        uint64_t bytesLeft;
        bool loads;
        uint32_t width, levels;
        uint64_t fileBytes;
    } cases[] = {
        {"8 x 8, all bytes there", Word0(0, 1, 3, 3), 0, 256, true, 8, 1, 256},
        {"8 x 8, one byte short", Word0(0, 1, 3, 3), 0, 255, false, 0, 0, 0},
        {"cube of 3 levels, all six faces there", Word0(1, 3, 4, 4), 0, 8064, true, 16, 3, 8064},
        {"cube of 3 levels, one byte short", Word0(1, 3, 4, 4), 0, 8063, false, 0, 0, 0},
        {"cube of 32768 from a 150-byte file", Word0(1, 1, 15, 15), 0, 130, false, 0, 0, 0},
        {"4096 wide beyond the device", Word0(0, 1, 12, 12), 0, kPlenty, false, 0, 0, 0},
        {"4096 wide with a level dropped", Word0(0, 2, 12, 12), 1, kPlenty, true, 2048, 1, 67108864 + 16777216},
        {"volume 512 deep beyond the device", Word0(2, 1, 4, 4, 9), 0, kPlenty, false, 0, 0, 0},
        {"volume 16 x 16 x 16", Word0(2, 1, 4, 4, 4), 0, 4096, true, 16, 1, 4096},
        {"unknown type", Word0(3, 1, 3, 3), 0, kPlenty, false, 0, 0, 0},
        {"no levels", Word0(0, 0, 3, 3), 0, kPlenty, false, 0, 0, 0},
        {"depth format", (Word0(0, 1, 3, 3) & ~0xFF00u) | (FORMAT_D24S8 << 8), 0, kPlenty, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        S_TEXTURE_FILE_PLAN plan = {};
        EXPECT_EQ(CDX9GraphicsDevice::PlanTextureFromFile(c.word0, c.drop, 15, limits, c.bytesLeft, &plan), c.loads)
            << c.name;
        // After a refusal the plan's fields carry no promise, so they are not looked at.
        if (!c.loads)
            continue;
        EXPECT_EQ(plan.nWidth, c.width) << c.name;
        EXPECT_EQ(plan.nLevels, c.levels) << c.name;
        EXPECT_EQ(plan.nFileBytes, c.fileBytes) << c.name;
    }
}

TEST_F(DeviceTest, FilesShortOfTheirLevelDataCreateNoTexture)
{
    // A 150-byte file whose one descriptor asks for a cube of 32768 texels a side.
    std::vector<uint8_t> giantCube = {'G', 'T', '1', 'G', '0', '4', '0', '0', 150, 0, 0, 0, 20, 0, 0, 0, 1, 0, 0, 0,
                                      28, 0, 0, 0};
    const uint32_t word0 = Word0(1, 1, 15, 15);
    // Adds the descriptor word low byte first, as the file stores it.
    for (int i = 0; i < 4; ++i)
        giantCube.push_back(static_cast<uint8_t>(word0 >> (8 * i)));
    // Brings the file to the 150 bytes its own size field states, so the missing level data is the
    // only reason to refuse it.
    giantCube.resize(150, 0);
    // A good file cut one byte short of its last level.
    const std::vector<uint8_t> good = FileOf({Texture2D(tools::GT1G_A8R8G8B8, 4, 4, 3)});
    const std::vector<uint8_t> cut(good.begin(), good.end() - 1);

    // Other tests here load textures 2048 texels wide, so a device with a lower limit would fail
    // them for a different reason.
    EXPECT_GE(m_pDevice->GetTextureSizeLimits().nMaxWidth, 2048u);
    for (const std::vector<uint8_t>* bytes : std::vector<const std::vector<uint8_t>*>{&giantCube, &cut}) {
        m_pCounting->ResetCounts();
        EXPECT_EQ(Load(m_pDevice, *bytes), nullptr);
        // The refusal has to come before Direct3D is asked for memory; otherwise a tiny file could
        // make it reserve a huge cube.
        EXPECT_EQ(m_pCounting->Calls("CreateTexture"), 0);
        EXPECT_EQ(m_pCounting->Calls("CreateCubeTexture"), 0);
        EXPECT_EQ(m_pCounting->Calls("CreateVolumeTexture"), 0);
    }
    // The whole file loads.
    CDX9TexContext* c = Load(m_pDevice, good);
    // Shows that the one missing byte was the reason for the refusal above.
    ASSERT_NE(c, nullptr);
    c->Release();
}

TEST_F(DeviceTest, TwoDimensionalTextureRoundTripsEveryLevel)
{
    const S_GT1G_TEXTURE t = Texture2D(tools::GT1G_A8R8G8B8, 4, 3, 5);
    CDX9TexContext* c = Load(m_pDevice, FileOf({t}));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->GetTextureCount(), 1u);
    const S_DX9_TEX_ENTRY* e = c->GetEntry(0);
    EXPECT_EQ(e->nWidth, 16);
    EXPECT_EQ(e->nHeight, 8);
    EXPECT_EQ(e->GetLevels(), 5);
    EXPECT_EQ(e->GetFormat(), FORMAT_A8R8G8B8);
    EXPECT_EQ(e->nMipFilter, 2);
    auto* tex = static_cast<IDirect3DTexture9*>(e->pTexture);
    // Runs through the file's level data, where the levels follow each other from the largest down
    // without gaps: 512, 128, 32, 8 and 4 bytes here.
    size_t at = 0;
    for (uint32_t level = 0; level < 5; ++level) {
        // The shorter side reaches zero first: 8 >> 4 is 0 at the last level, so both sides are
        // held at 1.
        const uint32_t w = std::max(16u >> level, 1u), h = std::max(8u >> level, 1u);
        const std::vector<uint8_t> got = LevelBytes(tex, level, w * 4, h);
        ASSERT_EQ(got.size(), size_t(w) * h * 4);
        EXPECT_EQ(std::memcmp(got.data(), t.levelData.data() + at, got.size()), 0) << "level " << level;
        at += got.size();
    }
    c->Release();
}

TEST_F(DeviceTest, EveryWritableFormatLoads)
{
    const int formats[] = {tools::GT1G_A8B8G8R8, tools::GT1G_A8R8G8B8, tools::GT1G_X8R8G8B8, tools::GT1G_DXT1,
                           tools::GT1G_DXT3,     tools::GT1G_DXT5,     tools::GT1G_A8,       tools::GT1G_R5G6B5,
                           tools::GT1G_A1R5G5B5, tools::GT1G_A4R4G4B4, tools::GT1G_G16R16,
                           tools::GT1G_R32F,     tools::GT1G_A16B16G16R16F, tools::GT1G_A32B32G32R32F};
    for (int f : formats) {
        // 8 x 8 with four levels: the last two are narrower than one block for DXT formats.
        const S_GT1G_TEXTURE t = Texture2D(f, 3, 3, 4);
        CDX9TexContext* c = Load(m_pDevice, FileOf({t}));
        ASSERT_NE(c, nullptr) << "format " << f;
        auto* tex = static_cast<IDirect3DTexture9*>(c->GetEntry(0)->pTexture);
        const bool block = f == tools::GT1G_DXT1 || f == tools::GT1G_DXT3 || f == tools::GT1G_DXT5;
        const uint32_t bits = tools::Gt1gBitsPerPixel(f);
        // Block formats store 4 x 4 texels at a time, so a row of an 8-wide level is two blocks of
        // 16 texels: 2 * 16 * bits / 8, or 16 bytes for DXT1 at 4 bits. Eight texel rows then
        // become two block rows.
        const uint32_t rowBytes = block ? 8 * bits / 2 : 8 * bits / 8;
        const uint32_t rows = block ? 2 : 8;
        const std::vector<uint8_t> got = LevelBytes(tex, 0, rowBytes, rows);
        ASSERT_EQ(got.size(), size_t(rowBytes) * rows);
        // Only the largest level is compared; for the smaller ones it is enough that the load
        // succeeds.
        EXPECT_EQ(std::memcmp(got.data(), t.levelData.data(), got.size()), 0) << "format " << f;
        c->Release();
    }
}

TEST_F(DeviceTest, LevelDropSkipsTheLargestLevelInTheFile)
{
    // 1024 x 512 A8 with 11 levels, drop 1, limit 1024: 512 x 256 with 10 levels.
    const S_GT1G_TEXTURE t = Texture2D(tools::GT1G_A8, 10, 9, 11);
    CDX9TexContext* c = Load(m_pDevice, FileOf({t}), 1, 10);
    ASSERT_NE(c, nullptr);
    const S_DX9_TEX_ENTRY* e = c->GetEntry(0);
    EXPECT_EQ(e->nWidth, 512);
    EXPECT_EQ(e->nHeight, 256);
    EXPECT_EQ(e->GetLevels(), 10);
    EXPECT_EQ(e->nDroppedLevels, 0); // cleared once the levels are skipped
    auto* tex = static_cast<IDirect3DTexture9*>(e->pTexture);
    EXPECT_EQ(tex->GetLevelCount(), 10u);
    const std::vector<uint8_t> got = LevelBytes(tex, 0, 512, 256);
    // The texture's first level must be the file's second one, which starts after 1024 * 512 bytes
    // because A8 takes one byte a texel.
    EXPECT_EQ(std::memcmp(got.data(), t.levelData.data() + 1024 * 512, got.size()), 0);
    c->Release();
}

TEST_F(DeviceTest, SingleLevelTextureIsNeitherDroppedNorLimited)
{
    const S_GT1G_TEXTURE t = Texture2D(tools::GT1G_A8, 11, 4, 1);
    // Asks for two dropped levels and a limit of 1024, but with one level there is nothing to
    // remove, so the full width of 2048 stays.
    CDX9TexContext* c = Load(m_pDevice, FileOf({t}), 2, 10);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetEntry(0)->nWidth, 2048);
    EXPECT_EQ(c->GetEntry(0)->nMipFilter, 0);
    c->Release();
}

TEST_F(DeviceTest, CubeTextureDropSkipsSixFacesOfTheLargestLevel)
{
    std::vector<S_RGBA> faces[6];
    // The salt gives each face its own red values, so faces loaded in the wrong order are noticed.
    for (int f = 0; f < 6; ++f)
        faces[f] = Gradient(8, 8, static_cast<uint8_t>(f * 40));
    S_GT1G_TEXTURE t;
    std::string error;
    ASSERT_TRUE(tools::MakeGt1gCubeTexture(tools::GT1G_A8R8G8B8, faces, 3, 3, t, error)) << error;
    CDX9TexContext* c = Load(m_pDevice, FileOf({t}), 1, 10);
    ASSERT_NE(c, nullptr);
    const S_DX9_TEX_ENTRY* e = c->GetEntry(0);
    EXPECT_EQ(e->GetType(), TEXTURE_CUBE);
    // For a cube the depth field holds the number of faces.
    EXPECT_EQ(e->nDepth, 6);
    EXPECT_EQ(e->nWidth, 4);
    auto* cube = static_cast<IDirect3DCubeTexture9*>(e->pTexture);
    // The file keeps the six faces of one level together, so dropping a level means skipping all
    // six: 6 * 256 = 1536 bytes. Skipping one face's worth would load the wrong images.
    const size_t level0 = 6 * 8 * 8 * 4;
    for (int f = 0; f < 6; ++f) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        // A 4 x 4 face takes 64 bytes, so face 2 starts at 1536 + 128 = 1664.
        const uint8_t* expected = t.levelData.data() + level0 + f * 4 * 4 * 4;
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(lr.pBits) + row * lr.Pitch, expected + row * 16, 16), 0)
                << "face " << f << " row " << row;
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 0);
    }
    c->Release();
}

TEST_F(DeviceTest, VolumeTextureLoadsItsSlices)
{
    S_GT1G_TEXTURE t;
    // Filled in by hand, with sizes as powers of two: 4 x 4 with two slices makes the 32 bytes
    // added below.
    t.nType = 2;
    t.nFormat = tools::GT1G_A8;
    t.nWidthLog2 = 2;
    t.nHeightLog2 = 2;
    t.nDepthLog2 = 1;
    t.nLevels = 1;
    for (int i = 0; i < 4 * 4 * 2; ++i)
        t.levelData.push_back(static_cast<uint8_t>(i * 3));
    CDX9TexContext* c = Load(m_pDevice, FileOf({t}));
    ASSERT_NE(c, nullptr);
    const S_DX9_TEX_ENTRY* e = c->GetEntry(0);
    EXPECT_EQ(e->GetType(), TEXTURE_VOLUME);
    EXPECT_EQ(e->nDepth, 2);
    auto* vol = static_cast<IDirect3DVolumeTexture9*>(e->pTexture);
    D3DLOCKED_BOX lb;
    ASSERT_EQ(vol->LockBox(0, &lb, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Looks at slice 1, row 3, column 2. In the packed file that is byte 16 + 12 + 2 = 30, with
    // the value 90; in the locked box the same texel is reached through the two pitches, which may
    // be wider.
    EXPECT_EQ(static_cast<uint8_t*>(lb.pBits)[lb.SlicePitch + lb.RowPitch * 3 + 2], static_cast<uint8_t>((16 + 12 + 2) * 3));
    vol->UnlockBox(0);
    c->Release();
}

TEST_F(DeviceTest, ExtraRecordsAreLinkedAndTheirLastFlagsWritten)
{
    S_GT1G_TEXTURE a = Texture2D(tools::GT1G_A8, 2, 2, 1);
    S_GT1G_TEXTURE b = Texture2D(tools::GT1G_A8, 2, 2, 1);
    // Each record takes a 4-byte head and 4 bytes a word, so these are 8 and 12 bytes long, and
    // the one of b takes 4. Version 500 is needed because the writer refuses extra records for
    // 400.
    a.extra = {{1, 2, {0xAAAA}}, {3, 4, {1, 2}}};
    b.extra = {{5, 6, {}}};
    const std::vector<uint8_t> bytes = FileOf({a, b}, 500);
    CDX9TexContext* c = Load(m_pDevice, bytes);
    ASSERT_NE(c, nullptr);
    uint8_t* block = c->GetList()->GetExtraArea();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(c->GetList()->GetExtraSize(), 8u + 12u + 4u);
    // The entry points into the list's shared block and owns nothing itself, so the pointer is
    // good only while the context lives.
    EXPECT_EQ(c->GetEntry(0)->pExtra, block);
    EXPECT_EQ(block[3], 0);     // first record of a: not the last
    EXPECT_EQ(block[8 + 3], 1); // second record of a: the last
    // The records of b follow those of a directly, at 8 + 12 = 20.
    EXPECT_EQ(c->GetEntry(1)->pExtra, block + 20);
    EXPECT_EQ(block[20], 5);
    EXPECT_EQ(block[23], 1);
    c->Release();
}

TEST_F(DeviceTest, Version5FileWithAnEmptyExtraBlockLoadsLikeOlderOnes)
{
    const S_GT1G_TEXTURE t = Texture2D(tools::GT1G_A8R8G8B8, 2, 2, 1);
    CDX9TexContext* c = Load(m_pDevice, FileOf({t}, 500));
    // An empty block must not count as damage; the entry just gets a null pointer.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetList()->GetExtraSize(), 0u);
    EXPECT_EQ(c->GetEntry(0)->pExtra, nullptr);
    c->Release();
}

TEST_F(DeviceTest, DamagedFilesAreRefusedAndLeaveNothingBehind)
{
    // Counted before anything is loaded, so the last check covers all the damaged files together.
    const int32_t before = m_pDevice->GetPool().CountAllocations();
    const S_GT1G_TEXTURE t = Texture2D(tools::GT1G_A8R8G8B8, 3, 3, 2);
    const std::vector<uint8_t> good = FileOf({t, t});

    std::vector<std::vector<uint8_t>> bad;
    bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1)); // level data cut short
    bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 30)); // offset table cut short
    std::vector<uint8_t> hugeCount = good;
    // The count sits at byte 16, low byte first, so these three bytes make it 0x00FFFFFF, far more
    // offsets than the file has room for.
    hugeCount[16] = 0xFF;
    hugeCount[17] = 0xFF;
    hugeCount[18] = 0xFF;
    bad.push_back(hugeCount);
    std::vector<uint8_t> badType = good;
    // With two textures the offset table takes 8 bytes after the 20-byte header, so the first
    // descriptor starts at 28. Its upper four bits, part of the level count, are kept.
    badType[28] = (badType[28] & 0xF0) | 5; // descriptor type 5
    bad.push_back(badType);
    // Extra records that run past their block.
    S_GT1G_TEXTURE withExtra = t;
    withExtra.extra = {{1, 1, {7, 7}}};
    std::vector<uint8_t> overrun = FileOf({withExtra}, 500);
    // The 28-byte header and one offset come first, and the third byte of the record is its word
    // count. 200 words would be 800 bytes in a block of 12.
    overrun[28 + 4 + 2] = 200; // the record claims 200 words
    bad.push_back(overrun);
    std::vector<uint8_t> bigExtra = FileOf({withExtra}, 500);
    // Byte 27 is the top byte of the extra block's size, so 12 becomes 0x7F00000C.
    bigExtra[27] = 0x7F; // an extra block of 2 GB
    bad.push_back(bigExtra);

    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_EQ(Load(m_pDevice, bad[i]), nullptr) << "case " << i;
    EXPECT_EQ(m_pDevice->GetPool().CountAllocations(), before);
}

TEST_F(DeviceTest, GeneratedTextureLoadsThroughTheDataFolderWithDropAndLimit)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps two test runs at the same time out of each other's folder.
    const std::filesystem::path root = std::filesystem::path(temp) / (L"calyxo_tex_" + std::to_wstring(GetCurrentProcessId()));
    std::error_code ec;
    // Clears what an earlier run with the same id may have left. With an error_code the call
    // reports a failure instead of throwing, and a missing folder is no failure.
    std::filesystem::remove_all(root, ec);
    {
        // The inner scope ends the writer's life before the folder is opened for reading.
        tools::CDataFolderWriter writer(root.string());
        // A world texture of 256 x 256 DXT1 with nine levels, as the sample data has.
        ASSERT_TRUE(writer.AddFile(0x02030000, FileOf({Texture2D(tools::GT1G_DXT1, 8, 8, 9)})));
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
    }
    CFileDataManager files;
    ASSERT_TRUE(files.OpenIndexTables(root.wstring()));
    CSizedInputStream* stream = files.Open(0x02030000);
    ASSERT_NE(stream, nullptr);
    CDX9TexContext* c = m_pDevice->LoadTextureFile(stream, 1, 6);
    // Closed before the check on c, so a failed load does not leave the stream open.
    files.Close(stream);
    ASSERT_NE(c, nullptr);
    // Drop one level (128), then the limit of 2^6 removes one more: 64 x 64 with 7 levels.
    EXPECT_EQ(c->GetEntry(0)->nWidth, 64);
    EXPECT_EQ(c->GetEntry(0)->GetLevels(), 7);
    EXPECT_EQ(c->GetEntry(0)->GetFormat(), FORMAT_DXT1);
    c->Release();
    std::filesystem::remove_all(root, ec);
}

// ---------------------------------------------------------------------------------------------
// The writer's block encoder

namespace {

S_RGBA Decode565(uint16_t v)
{
    // Copies the top bits of each channel into its empty low bits, so full strength becomes
    // exactly 255: for red, (31 << 3) | (31 >> 2) = 248 + 7.
    const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
            static_cast<uint8_t>((b << 3) | (b >> 2)), 255};
}

// Colour of texel i of a four-colour block.
S_RGBA DecodeTexel(const uint8_t* block, int i)
{
    const uint16_t c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
    const uint16_t c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
    // Two bits for each texel, starting at the lowest, so texel 5 is in bits 10 and 11. The last
    // byte is widened to unsigned first because a shift by 24 could reach the sign bit of an int.
    const uint32_t idx = block[4] | (block[5] << 8) | (block[6] << 16) | (static_cast<uint32_t>(block[7]) << 24);
    const S_RGBA e0 = Decode565(c0), e1 = Decode565(c1);
    // Reads the block in DXT1's four-colour form, which applies when c0 is greater than c1. Codes
    // 2 and 3 are the mixes one third and two thirds of the way from e0 to e1.
    switch ((idx >> (2 * i)) & 3) {
    case 0:
        return e0;
    case 1:
        return e1;
    case 2:
        return {static_cast<uint8_t>((2 * e0.r + e1.r) / 3), static_cast<uint8_t>((2 * e0.g + e1.g) / 3),
                static_cast<uint8_t>((2 * e0.b + e1.b) / 3), 255};
    default:
        return {static_cast<uint8_t>((e0.r + 2 * e1.r) / 3), static_cast<uint8_t>((e0.g + 2 * e1.g) / 3),
                static_cast<uint8_t>((e0.b + 2 * e1.b) / 3), 255};
    }
}

} // namespace

TEST(TextureWriter, BlockEncoderKeepsColoursCloseAndSizesFollowTheFormat)
{
    std::vector<S_RGBA> px(16);
    // The two left columns are opaque red and the two right ones blue with alpha 40, so one block
    // holds two distant colours and two alpha values.
    for (int i = 0; i < 16; ++i)
        px[i] = (i % 4 < 2) ? S_RGBA{255, 0, 0, 255} : S_RGBA{0, 0, 255, 40};
    const std::vector<uint8_t> dxt1 = tools::EncodeGt1gImage(tools::GT1G_DXT1, px, 4, 4);
    ASSERT_EQ(dxt1.size(), 8u);
    for (int i = 0; i < 16; ++i) {
        const S_RGBA c = DecodeTexel(dxt1.data(), i);
        // A tolerance of 8 allows for what is lost when a channel is cut to 5 bits.
        EXPECT_NEAR(c.r, px[i].r, 8) << i;
        EXPECT_NEAR(c.b, px[i].b, 8) << i;
    }
    const std::vector<uint8_t> dxt3 = tools::EncodeGt1gImage(tools::GT1G_DXT3, px, 4, 4);
    ASSERT_EQ(dxt3.size(), 16u);
    EXPECT_EQ(dxt3[0], 0xFF); // texels 0 and 1: alpha 15, 15
    EXPECT_EQ(dxt3[1], 0x22); // texels 2 and 3: alpha 40 >> 4
    const std::vector<uint8_t> dxt5 = tools::EncodeGt1gImage(tools::GT1G_DXT5, px, 4, 4);
    ASSERT_EQ(dxt5.size(), 16u);
    // A DXT5 block begins with its two alpha end points, here the largest and the smallest alpha
    // of the texels.
    EXPECT_EQ(dxt5[0], 255);
    EXPECT_EQ(dxt5[1], 40);
    // Stored sizes: 256 x 256 DXT1 takes 32768 bytes; a 2 x 2 DXT1 level keeps 2 bytes.
    EXPECT_EQ(tools::Gt1gImageBytes(tools::GT1G_DXT1, 256, 256), 32768u);
    // The size is plain width * height * bits, 2 * 2 * 4 / 8 = 2, and is not rounded up to a whole
    // 8-byte block. A loader has to allow for this at the smallest levels.
    EXPECT_EQ(tools::Gt1gImageBytes(tools::GT1G_DXT1, 2, 2), 2u);
    EXPECT_EQ(tools::Gt1gImageBytes(tools::GT1G_R5G6B5, 4, 2), 16u);
    const std::vector<uint8_t> r565 = tools::EncodeGt1gImage(tools::GT1G_R5G6B5, px, 4, 4);
    EXPECT_EQ(r565[0] | (r565[1] << 8), 0xF800);
    // Half floats: 1.0 is 0x3C00, 0.0 is 0; texel 2 is blue with alpha 40 / 255.
    const std::vector<uint8_t> half = tools::EncodeGt1gImage(tools::GT1G_A16B16G16R16F, px, 4, 4);
    ASSERT_EQ(half.size(), 16u * 8u);
    EXPECT_EQ(half[0] | (half[1] << 8), 0x3C00);
    EXPECT_EQ(half[2] | (half[3] << 8), 0);
    // A texel takes 8 bytes in the order red, green, blue, alpha, so texel 2 starts at 16 with its
    // blue at 16 + 4.
    EXPECT_EQ(half[16 + 4] | (half[16 + 5] << 8), 0x3C00);
    // 40 / 255 is about 1.255 * 2^-3: the exponent part is 0x3000 and the fraction 0.255 * 1024
    // gives 0x105. The tolerance of 1 leaves the rounding direction open.
    EXPECT_NEAR(half[16 + 6] | (half[16 + 7] << 8), 0x3105, 1); // about 0.157
}

TEST(TextureWriter, RefusesWhatTheFormatCannotHold)
{
    std::vector<uint8_t> out;
    std::string error;
    S_GT1G_TEXTURE t;
    EXPECT_FALSE(tools::MakeGt1gTexture2D(5, Gradient(4, 4), 2, 2, 1, t, error)); // D24S8 is not writable
    // Eight texels are handed over where exponents 2 and 2 call for sixteen.
    EXPECT_FALSE(tools::MakeGt1gTexture2D(tools::GT1G_A8, Gradient(4, 2), 2, 2, 1, t, error));
    ASSERT_TRUE(tools::MakeGt1gTexture2D(tools::GT1G_A8, Gradient(4, 4), 2, 2, 1, t, error));
    t.extra = {{1, 1, {}}};
    // Version 400 has no place for extra records, so the writer refuses rather than dropping them.
    // The next line fails on the version number, and 500 takes the same texture.
    EXPECT_FALSE(tools::WriteGt1gFile({t}, 400, out, error));
    EXPECT_FALSE(tools::WriteGt1gFile({t}, 100, out, error));
    EXPECT_TRUE(tools::WriteGt1gFile({t}, 500, out, error));
    // Header: magic, version, file size, header size, count, then the extra block size.
    EXPECT_EQ(std::memcmp(out.data(), "GT1G0500", 8), 0);
    // Compares the low two bytes of the size field, which are enough for a file this small.
    EXPECT_EQ(out[8] | (out[9] << 8), static_cast<int>(out.size()));
    // The header grows from 20 to 28 bytes because version 500 adds two words.
    EXPECT_EQ(out[12], 28);
    // One record without words is just its 4-byte head.
    EXPECT_EQ(out[24], 4);
}

}  // namespace CALYXO_TEST_FILE
