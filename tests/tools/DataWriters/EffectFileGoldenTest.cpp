// Golden image of the smallest useful effect file: one container with one particle element
// whose particle-system image is 12 bytes; read back by the effect-data loader.
#include "GoldenImage.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "tools/DataWriters/Effects/EffectFileWriter.h"

#include <cstring>
#include <vector>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

#define F_0 0x00, 0x00, 0x00, 0x00
#define F_1 0x00, 0x00, 0x80, 0x3F
#define F_2 0x00, 0x00, 0x00, 0x40
#define F_M1 0x00, 0x00, 0x80, 0xBF
#define F_HALF 0x00, 0x00, 0x00, 0x3F
#define W(n) n, 0x00, 0x00, 0x00
#define IDENTITY F_1, F_0, F_0, F_0, F_0, F_1, F_0, F_0, F_0, F_0, F_1, F_0, F_0, F_0, F_0, F_1

const Bytes kEffectFile = {
    'X', 'F', '1', 'G',       // 0   magic
    '5', '1', '0', '0',       // 4   version
    W(200),                   // 8   file size
    W(1),                     // 12  one container
    W(20),                    // 16  container 0 at 20
    F_1, F_0, F_0, F_0,       // 20  container matrix: identity with translation (0, 2, 0)
    F_0, F_1, F_0, F_0,
    F_0, F_0, F_1, F_0,
    F_0, F_2, F_0, F_1,
    F_0,                      // 84  time 0
    F_HALF,                   // 88  start delay 0.5
    F_M1,                     // 92  duration -1 (until no element lives)
    W(1),                     // 96  flags: enabled
    W(1),                     // 100 one element
    W(1),                     // 104 element kind 1 (particles)
    IDENTITY,                 // 108 element matrix
    F_0,                      // 172 time
    F_0,                      // 176 start delay
    F_2,                      // 180 duration 2
    W(3),                     // 184 flags: enabled, running
    W(12),                    // 188 particle-system image size 12
    0x01, 0x02, 0x03, 0x04,   // 192 opaque image payload
    0x05, 0x06, 0x07, 0x08,   // 196
};

tools::S_XF1G_FILE GoldenFile()
{
    tools::S_XF1G_FILE f;
    f.version = "5100";
    tools::S_XF1G_CONTAINER c;
    c.afMatrix[13] = 2.0f;
    c.fStartDelay = 0.5f;
    tools::S_XF1G_ELEMENT e;
    e.fDuration = 2.0f;
    e.nFlags = 3;
    e.body = tools::OpaqueParticleImage({1, 2, 3, 4, 5, 6, 7, 8});
    c.elements.push_back(e);
    f.containers.push_back(c);
    return f;
}

// The file layer's golden carries an opaque particle-system image: the load checks only that
// the element's record holds its size word and fits, as it did before images were checked whole.
uint32_t SizeWordOnly(const uint8_t* record, uint32_t left)
{
    if (left < qel2::kElementHeaderSize + 4)
        return 0;
    uint32_t size;
    std::memcpy(&size, record + qel2::kElementHeaderSize, 4);
    return size >= 4 && size <= left - qel2::kElementHeaderSize ? qel2::kElementHeaderSize + size : 0;
}

} // namespace

TEST(EffectFileGolden, WriterReproducesTheHandMadeImage)
{
    EXPECT_TRUE(SameBytes(kEffectFile, tools::WriteXf1gFile(GoldenFile())));
}

TEST(EffectFileGolden, LoaderReadsTheHandMadeImageInPlace)
{
    std::vector<uint8_t> buffer(1 << 16);
    qel2::CMemoryAllocator pool;
    ASSERT_TRUE(pool.Init(buffer.data(), static_cast<uint32_t>(buffer.size()), 4, 4, 16));
    qel2::CByteArrayInputStream stream;
    ASSERT_TRUE(stream.Open(kEffectFile.data(), 0, static_cast<uint32_t>(kEffectFile.size())));
    qel2::SetEffectElementValidator(qel2::kElementKindParticles, SizeWordOnly);
    qel2::CEffectData* data = qel2::LoadEffectData(&stream, &pool);
    qel2::SetEffectElementValidator(qel2::kElementKindParticles, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetRefCount(), 1);
    EXPECT_EQ(data->GetContainerCount(), 1u);
    EXPECT_EQ(data->GetSize(), 200u);
    EXPECT_EQ(data->GetContainerOffset(0), 20u);
    const uint8_t* image = data->GetData();
    float translationY = 0;
    std::memcpy(&translationY, image + 20 + 52, 4);
    EXPECT_EQ(translationY, 2.0f);
    uint32_t imageSize = 0;
    std::memcpy(&imageSize, image + 188, 4);
    EXPECT_EQ(imageSize, 12u);
    EXPECT_EQ(0, std::memcmp(image, kEffectFile.data(), kEffectFile.size()));
    data->Release();
    EXPECT_EQ(pool.CountAllocations(), 0);
}

}  // namespace CALYXO_TEST_FILE
#undef F_0
#undef F_1
#undef F_2
#undef F_M1
#undef F_HALF
#undef W
#undef IDENTITY
