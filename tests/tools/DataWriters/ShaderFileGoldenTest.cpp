// Golden image of a shader file ("LHSK"): one entry in every parameter set, one constant set,
// one pass with one sampler table, a two-token vertex program and one accessory entry.
#include "GoldenImage.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "tools/DataWriters/Shaders/ShaderFileWriter.h"

#include <cstring>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kShaderFile = Cat({
    {'L', 'H', 'S', 'K'},         // 0   magic
    {'0', '1', '1', '0'},         // 4   version
    {0x6C, 0x01, 0x00, 0x00},     // 8   total size 364
    Bytes(40, 0),                 // 12  not read
    {0x10, 0x00, 0x00, 0x00},     // 52  vertex profile 16 (vs_2_0)
    {0x00, 0x00, 0x00, 0x00},     // 56  pixel profile 0
    {0x01, 0x00, 0x00, 0x00},     // 60  P = 1
    {0x00, 0x04, 0x04, 0x00},     // 64  control rows 10 and 18
    {0x01, 0x00, 0x00, 0x00},     // 68  and row 32
    {0x01, 0x00, 0x00, 0x00},     // 72  N0 = 1
    {0x01, 0x00, 0x00, 0x00},     // 76  N1 = 1
    {0x01, 0x00, 0x00, 0x00},     // 80  N2 = 1
    {0x01, 0x00, 0x00, 0x00},     // 84  N3 = 1
    {0x01, 0x00, 0x00, 0x00},     // 88  N4 = 1
    {0x01, 0x00, 0x00, 0x00},     // 92  N5 = 1
    {0x01, 0x00, 0x00, 0x00},     // 96  NC = 1
    {0x04, 0x00, 0x00, 0x00},     // 100 S = 4
    {0x01, 0x00, 0x00, 0x00},     // 104 one vertex program
    {0x00, 0x00, 0x00, 0x00},     // 108 no pixel program
    {0x01, 0x00, 0x00, 0x00},     // 112 one accessory
    {0x00, 0x00, 0x00, 0x00},     // 116 extra stages 0 (read in "0010" files), 118 not read
    {0xB0, 0x00, 0x00, 0x00},     // 120 lighting sets at 176
    {0xE0, 0x00, 0x00, 0x00},     // 124 set 1 at 224
    {0xE4, 0x00, 0x00, 0x00},     // 128 skinning sets at 228
    {0xF4, 0x00, 0x00, 0x00},     // 132 material sets at 244
    {0xFC, 0x00, 0x00, 0x00},     // 136 texture-stage sets at 252
    {0x24, 0x01, 0x00, 0x00},     // 140 set 5 at 292
    {0x28, 0x01, 0x00, 0x00},     // 144 constant sets at 296
    {0x2C, 0x01, 0x00, 0x00},     // 148 pass table at 300
    {0x40, 0x01, 0x00, 0x00},     // 152 vertex program table at 320
    {0x00, 0x00, 0x00, 0x00},     // 156 no pixel program table
    {0x50, 0x01, 0x00, 0x00},     // 160 accessory offsets at 336
    Bytes(12, 0),                 // 164 not read
    // 176 lighting entry: flags 0x100, counts 1 2 3 4, main kind 1, fog mode 2, variant 0,
    // shadow mode 1, shadow values 5 and 6, spare 7
    {0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
     0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00},
    {0x21, 0x00, 0x00, 0x00},     // 224 set 1 value 0x21
    {0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,   // 228 skinning: flags 1, weights 2,
     0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00},  //     bones 3, influences 4
    {0x0F, 0x00, 0x00, 0x00, 0x21, 0x43, 0x00, 0x00},  // 244 material: flags 0x0F, mask 0x4321
    {0x20, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,   // 252 stages: flags 0x20, 2 stages,
     0x04, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0x03, 0x00},  //     stage 0 (4, 2), stage 1 (-1, 3)
    Bytes(24, 0),                                      //     stages 2-7 (0, 0)
    {0x01, 0xFE, 0x03, 0x00},     // 292 set 5: 1, -2, 3, fourth byte not read
    {0xAA, 0xBB, 0xCC, 0xDD},     // 296 constant set 0
    {0x00, 0x00, 0xFF, 0xFF, 0x34, 0x01, 0x00, 0x00},  // 300 pass: vertex 0, pixel -1, samplers at 308
    {0x01, 0x00, 0x02, 0x00},     // 308 sampler table: 1 record, 2 extra stages
    {0x80, 0x00, 0x03, 0x00, 0x41, 0x00, 0x10, 0x00},  // 312 record: slots 128 and 3, stage 0x41, coordinate 0x10
    {0x48, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 320 vertex program 0: code at 328, second word 0
    {0x00, 0x02, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00},  // 328 code: vs_2_0, end
    {0x04, 0x00, 0x00, 0x00},     // 336 accessory 0 at 4 from this table
    {0x9D, 0x0A, 0x00, 0x00},     // 340 name hash of "ab" = 2717
    {0x02, 0x00, 0x00, 0x00},     // 344 flags 2 (required), 3 bytes not read
    {0x01, 0x00, 0x00, 0x00},     // 348 one 8-byte record
    {1, 2, 3, 4, 5, 6, 7, 8},     // 352 record
    {'a', 'b', 0x00, 0x00},       // 360 name, terminator, padding
});

tools::S_SHADER_WRITER_DESC GoldenDesc()
{
    tools::S_SHADER_WRITER_DESC d;
    d.nVertexProfile = 16;
    d.nPixelProfile = 0;
    d.nPassCount = 1;
    d.nRowMask = (uint64_t(1) << 32) | (1u << 18) | (1u << 10);
    d.lightingSets = {{0x100, 1, 2, 3, 4, 1, 2, 0, 1, 5, 6, 7}};
    d.set1 = {0x21};
    d.skinningSets = {{1, 2, 3, 4}};
    d.materialSets = {{0x0F, 0x4321}};
    tools::S_SHADER_WRITER_STAGE_SET s;
    s.nFlags = 0x20;
    s.nStageCount = 2;
    s.ops[0] = {4, 2};
    s.ops[1] = {-1, 3};
    d.stageSets = {s};
    d.set5 = {{1, -2, 3}};
    d.nConstSetSize = 4;
    d.constSets = {{0xAA, 0xBB, 0xCC, 0xDD}};
    d.passes = {{0, -1, 0}};
    d.samplerTables = {{2, {{128, 3, 0x41, 0x10}}}};
    d.vertexPrograms = {{0xFFFE0200, 0x0000FFFF}};
    d.accessories = {{"ab", 2, {1, 2, 3, 4, 5, 6, 7, 8}}};
    return d;
}

template <class T> T Read(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

} // namespace

TEST(ShaderFileGolden, WriterProducesTheImageByteForByte)
{
    EXPECT_TRUE(SameBytes(kShaderFile, tools::WriteShaderFile(GoldenDesc())));
}

TEST(ShaderFileGolden, ReaderReadsEveryFieldBack)
{
    std::vector<uint8_t> heapBuffer(1u << 16);
    qel2::CMemoryAllocator heap;
    ASSERT_TRUE(heap.Init(heapBuffer.data(), static_cast<uint32_t>(heapBuffer.size()), 4, 4, 16));
    qel2::CByteArrayInputStream stream;
    ASSERT_TRUE(stream.Open(kShaderFile.data(), 0, static_cast<uint32_t>(kShaderFile.size())));
    qel2::CShaderFile* f = qel2::CShaderFile::Load(&stream, &heap);
    ASSERT_NE(f, nullptr);
    const qel2::S_SHADER_FILE_HEADER& h = f->GetHeader();
    EXPECT_EQ(h.nMagic, qel2::kShaderFileMagic);
    EXPECT_EQ(h.nVersion, 0x30313130u);
    EXPECT_EQ(f->GetSize(), 364u);
    EXPECT_EQ(h.nVertexProfile, 16u);
    EXPECT_EQ(h.nPixelProfile, 0u);
    EXPECT_EQ(f->GetPassCount(), 1u);
    EXPECT_EQ(f->GetRowMask(), (uint64_t(1) << 32) | (1u << 18) | (1u << 10));
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(f->GetSetCount(k), 1u) << k;
    EXPECT_EQ(f->GetConstSetCount(), 1u);
    EXPECT_EQ(f->GetConstSetSize(), 4u);
    EXPECT_EQ(f->GetVertexProgramCount(), 1u);
    EXPECT_EQ(f->GetPixelProgramCount(), 0u);
    EXPECT_EQ(f->GetAccessoryCount(), 1u);

    const auto lighting = Read<qel2::S_SHADER_LIGHTING_SET>(f->GetSetEntry(0, 0));
    const uint32_t words[12] = {0x100, 1, 2, 3, 4, 1, 2, 0, 1, 5, 6, 7};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(lighting.aWord[i], words[i]) << i;
    EXPECT_EQ(Read<uint32_t>(f->GetSetEntry(1, 0)), 0x21u);
    const auto skin = Read<qel2::S_SHADER_SKINNING_SET>(f->GetSetEntry(2, 0));
    EXPECT_EQ(skin.nFlags, 1u);
    EXPECT_EQ(skin.nWeights, 2u);
    EXPECT_EQ(skin.nBones, 3u);
    EXPECT_EQ(skin.nInfluences, 4u);
    const auto material = Read<qel2::S_SHADER_MATERIAL_SET>(f->GetSetEntry(3, 0));
    EXPECT_EQ(material.nFlags, 0x0Fu);
    EXPECT_EQ(material.nValue, 0x4321u);
    const auto stages = Read<qel2::S_SHADER_STAGE_SET>(f->GetSetEntry(4, 0));
    EXPECT_EQ(stages.nFlags, 0x20u);
    EXPECT_EQ(stages.nStageCount, 2u);
    EXPECT_EQ(stages.aOps[0].nColour, 4);
    EXPECT_EQ(stages.aOps[0].nAlpha, 2);
    EXPECT_EQ(stages.aOps[1].nColour, -1);
    EXPECT_EQ(stages.aOps[1].nAlpha, 3);
    EXPECT_EQ(stages.aOps[7].nAlpha, 0);
    const uint8_t* set5 = f->GetSetEntry(5, 0);
    EXPECT_EQ(int8_t(set5[0]), 1);
    EXPECT_EQ(int8_t(set5[1]), -2);
    EXPECT_EQ(int8_t(set5[2]), 3);
    EXPECT_EQ(Read<uint32_t>(f->GetConstSet(0)), 0xDDCCBBAAu);

    const qel2::S_SHADER_PASS_ENTRY* pass = f->GetPassEntry(0, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->nVertexProgram, 0);
    EXPECT_EQ(pass->nPixelProgram, -1);
    EXPECT_EQ(pass->nSamplerTable, 308u);
    const qel2::S_SHADER_SAMPLER_TABLE* table = f->GetSamplerTable(pass);
    EXPECT_EQ(table->nCount, 1);
    EXPECT_EQ(table->nExtraStages, 2);
    const qel2::S_SHADER_SAMPLER_RECORD& r = f->GetSamplerRecords(table)[0];
    EXPECT_EQ(r.nSlotA, 128);
    EXPECT_EQ(r.nSlotB, 3);
    EXPECT_EQ(r.nRelativeStage, 0x41);
    EXPECT_EQ(r.nCoordSlot, 0x10);
    const uint32_t* code = f->GetVertexProgramCode(0);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code[0], 0xFFFE0200u);
    EXPECT_EQ(code[1], 0x0000FFFFu);
    EXPECT_EQ(f->GetPixelProgramCode(0), nullptr);

    const char* name = nullptr;
    const qel2::S_SHADER_ACCESSORY_ENTRY* a = f->GetAccessoryEntry(0, &name);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->nNameHash, 2717u);
    EXPECT_EQ(a->nFlags, 2);
    EXPECT_EQ(a->nRecords, 1u);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(a + 1)[7], 8);
    EXPECT_STREQ(name, "ab");
    f->Release();
    EXPECT_EQ(heap.CountAllocations(), 0);
}

}  // namespace CALYXO_TEST_FILE
