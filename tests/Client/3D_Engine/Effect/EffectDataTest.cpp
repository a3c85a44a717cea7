// Loading "XF1G" effect files made by the writer: accepted versions, the header-only file, short
// streams, and every refusal of the image check, with the pool as it was after each failure.
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "tools/DataWriters/Effects/EffectFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Bytes = std::vector<uint8_t>;

// A stream over bytes that does not know how many are left, so the loader meets the short read.
class CBlindStream : public qel2::IInputStream {
public:
    explicit CBlindStream(const Bytes& b) { m_Inner.Open(b.data(), 0, static_cast<uint32_t>(b.size())); }
    int ReadByte(uint8_t* out) override { return m_Inner.ReadByte(out); }
    uint32_t Read(void* dest, uint32_t offset, uint32_t length) override { return m_Inner.Read(dest, offset, length); }

private:
    // Held as a member and not inherited from, so whatever this stream knows about its remaining
    // length does not show through CBlindStream.
    qel2::CByteArrayInputStream m_Inner;
};

// Overwrites four bytes of an image. The position is not checked, so at + 4 must lie within the
// bytes, and memcpy lets it be unaligned.
void PutU32(Bytes& b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// Gives container 0 two elements and container 1 none. The broken-image test uses fixed offsets
// into this layout, so a change here means working out those offsets again.
tools::S_XF1G_FILE TwoContainers()
{
    tools::S_XF1G_FILE f;
    tools::S_XF1G_CONTAINER c;
    tools::S_XF1G_ELEMENT e;
    // The smallest image the particle-system check takes: a 72-byte header with empty lists.
    e.body = tools::OpaqueParticleImage(std::vector<uint8_t>(68, 0));
    c.elements.push_back(e);
    c.elements.push_back(e);
    f.containers.push_back(c);
    // The same variable is used for both containers. push_back has already copied it, so container
    // 0 keeps its two elements.
    c.elements.clear();
    f.containers.push_back(c);
    return f;
}

class EffectDataLoad : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Pool.Init(m_Buffer.data(), static_cast<uint32_t>(m_Buffer.size()), 4, 4, 16)); }
    // Clearing the installed check brings back the normal one for kind 1. It is done here so that
    // it also happens when an ASSERT ends a test early.
    void TearDown() override { qel2::SetEffectElementValidator(1, nullptr); }

    qel2::CEffectData* Load(const Bytes& b)
    {
        qel2::CByteArrayInputStream s;
        s.Open(b.data(), 0, static_cast<uint32_t>(b.size()));
        return qel2::LoadEffectData(&s, &m_Pool);
    }
    // A refused file leaves the pool as it was.
    void ExpectRefused(const Bytes& b, const std::string& what)
    {
        // The largest free block is compared as well as the allocation count: a pool that freed
        // its blocks without joining them again would show no allocations but a smaller block.
        const uint32_t free = m_Pool.GetLargestFreeBlock();
        EXPECT_EQ(Load(b), nullptr) << what;
        // The second load uses a stream that hides its length, so the refusal cannot rest on
        // knowing in advance that the file is too short.
        CBlindStream blind(b);
        EXPECT_EQ(qel2::LoadEffectData(&blind, &m_Pool), nullptr) << what << " (stream without a length)";
        EXPECT_EQ(m_Pool.CountAllocations(), 0) << what;
        EXPECT_EQ(m_Pool.GetLargestFreeBlock(), free) << what;
    }

    std::vector<uint8_t> m_Buffer = std::vector<uint8_t>(1 << 16);
    qel2::CMemoryAllocator m_Pool;
};

TEST_F(EffectDataLoad, OnlyVersions4100And5100AreAccepted)
{
    // The last version holds zero bytes, which is why the text is assigned with an explicit length
    // of 4; a plain assignment would stop after "41". Its label in a failure message is cut there
    // too.
    const struct {
        const char* version;
        bool accepted;
    } cases[] = {{"4100", true}, {"5100", true}, {"4000", false}, {"5000", false}, {"6100", false}, {"41\0\0", false}};
    for (const auto& c : cases) {
        tools::S_XF1G_FILE f = TwoContainers();
        f.version.assign(c.version, 4);
        const Bytes b = tools::WriteXf1gFile(f);
        if (!c.accepted) {
            ExpectRefused(b, c.version);
            continue;
        }
        qel2::CEffectData* data = Load(b);
        ASSERT_NE(data, nullptr) << c.version;
        EXPECT_EQ(data->GetContainerCount(), 2u);
        // The loaded image equals the file byte for byte, so loading has not rewritten offsets
        // into pointers.
        EXPECT_EQ(0, std::memcmp(data->GetData(), b.data(), b.size()));
        data->Release();
        EXPECT_EQ(m_Pool.CountAllocations(), 0);
    }
}

TEST_F(EffectDataLoad, AHeaderOnlyFileLoadsWithNoContainers)
{
    const Bytes b = tools::WriteXf1gFile(tools::S_XF1G_FILE());
    // The header is four words: magic, version, size at 8 and container count at 12. The offset
    // table would begin at 16.
    ASSERT_EQ(b.size(), 16u);
    qel2::CEffectData* data = Load(b);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetContainerCount(), 0u);
    // An index past the count gives 0, which cannot be a real container offset because it lies
    // inside the header.
    EXPECT_EQ(data->GetContainerOffset(0), 0u);
    data->Release();
    EXPECT_EQ(m_Pool.CountAllocations(), 0);
}

TEST_F(EffectDataLoad, ShortStreamsAndBrokenImagesAreRefusedWithNothingKept)
{
    const Bytes good = tools::WriteXf1gFile(TwoContainers());
    // Container 0 at 24 holds two elements of 4 + 80 + 72 bytes from 108; container 1 at 420.
    ASSERT_EQ(good.size(), 504u);
    // Each case damages one thing in a fresh copy. The container offsets are the words at 16 and
    // 20, so an offset of 20 points into the table, which ends at 24. A container record takes 84
    // bytes with its element count at 80, so an offset of 504 - 83 leaves it one byte short. The
    // word at 108 + 4 + 80 is the size of the first particle image: 68 fits within the file but
    // not the 72 bytes present.
    const std::vector<std::pair<std::string, std::function<void(Bytes&)>>> cases = {
        {"a header cut short", [](Bytes& b) { b.resize(12); }},
        {"a wrong magic", [](Bytes& b) { b[0] = 'Y'; }},
        {"a stream that ends before the size", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"a size below the header", [](Bytes& b) { PutU32(b, 8, 15); }},
        {"a size of 0xFFFFFFFF", [](Bytes& b) { PutU32(b, 8, 0xFFFFFFFFu); }},
        {"a container table past the image", [](Bytes& b) { PutU32(b, 12, 0x40000000u); }},
        {"a container inside the table", [](Bytes& b) { PutU32(b, 16, 20); }},
        {"a container record past the image", [](Bytes& b) { PutU32(b, 20, 504 - 83); }},
        {"a negative element count", [](Bytes& b) { PutU32(b, 24 + 80, 0xFFFFFFFFu); }},
        {"more elements than the image holds", [](Bytes& b) { PutU32(b, 24 + 80, 3); }},
        {"an element of an unknown kind", [](Bytes& b) { PutU32(b, 108, 2); }},
        {"a particle image smaller than its size word", [](Bytes& b) { PutU32(b, 108 + 4 + 80, 3); }},
        {"a particle image past the image", [](Bytes& b) { PutU32(b, 108 + 4 + 80, 1000); }},
        {"a particle image whose size word disagrees with its element",
         [](Bytes& b) { PutU32(b, 108 + 4 + 80, 68); }},
    };
    for (const auto& c : cases) {
        Bytes b = good;
        c.second(b);
        ExpectRefused(b, c.first);
    }
}

uint32_t RefuseEverything(const uint8_t*, uint32_t)
{
    return 0;
}

// Answers with one byte more than there is. The loader has to compare a check's result with the
// bytes left, or it would step past the image.
uint32_t ClaimTooMuch(const uint8_t*, uint32_t left)
{
    return left + 1;
}

TEST_F(EffectDataLoad, AnInstalledKindCheckDecidesItsElements)
{
    const Bytes good = tools::WriteXf1gFile(TwoContainers());
    // The image is valid, so the refusal shows that an installed check takes the place of the
    // normal one for kind 1.
    qel2::SetEffectElementValidator(1, RefuseEverything);
    ExpectRefused(good, "a kind check that refuses");
    qel2::SetEffectElementValidator(1, ClaimTooMuch);
    ExpectRefused(good, "a kind check that claims more than the image");
    // Without an installed check the same bytes load again, so neither refusal was caused by the
    // image.
    qel2::SetEffectElementValidator(1, nullptr);
    qel2::CEffectData* data = Load(good);
    ASSERT_NE(data, nullptr);
    data->Release();
}

TEST_F(EffectDataLoad, AFullPoolRefusesTheFile)
{
    // 320 bytes are enough to set up the pool but not to hold the 504-byte image. The file is
    // valid, so the refusal comes from the lack of memory, and nothing may stay allocated
    // afterwards.
    std::vector<uint8_t> small(320);
    qel2::CMemoryAllocator pool;
    ASSERT_TRUE(pool.Init(small.data(), static_cast<uint32_t>(small.size()), 4, 4, 4));
    const Bytes b = tools::WriteXf1gFile(TwoContainers());
    qel2::CByteArrayInputStream s;
    s.Open(b.data(), 0, static_cast<uint32_t>(b.size()));
    EXPECT_EQ(qel2::LoadEffectData(&s, &pool), nullptr);
    EXPECT_EQ(pool.CountAllocations(), 0);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
