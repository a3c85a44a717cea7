// Shader files made by the writer: loading, the version patch, the key matching of the six
// parameter sets, the pass index, and refusal of every table that does not lie in the image.
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "Support/TestInputs.h"
#include "tools/DataWriters/Shaders/ShaderFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace qel2;
using tools::S_SHADER_WRITER_DESC;

namespace {

// A heap of our own for the loaded files, so every test can check that nothing stays behind.
class ShaderFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The heap works inside this megabyte, so the vector gets its final size before Init and
        // is not resized afterwards.
        m_Buffer.resize(1u << 20);
        ASSERT_TRUE(m_Heap.Init(m_Buffer.data(), static_cast<uint32_t>(m_Buffer.size()), 4, 4, 16));
        // Taken after Init, so that anything the heap uses for itself belongs to the baseline and
        // not to a test.
        m_nStartUsed = m_Heap.GetUsedSize();
    }
    // Fails a test that forgets a Release, and equally a refused load that leaves part of its
    // memory allocated.
    void TearDown() override { EXPECT_EQ(m_Heap.GetUsedSize(), m_nStartUsed); }

    // Returns a file on which the caller owns one reference, or null if either the stream or the
    // loader refuses the bytes. The stream ends with this call, and several tests pass a temporary
    // vector, so a loaded file must not depend on the input bytes any longer.
    CShaderFile* Load(const std::vector<uint8_t>& bytes)
    {
        CByteArrayInputStream stream;
        if (!stream.Open(bytes.data(), 0, static_cast<uint32_t>(bytes.size())))
            return nullptr;
        return CShaderFile::Load(&stream, &m_Heap);
    }

    // Declared before the heap, so it is destroyed after it and the heap never outlives its
    // memory.
    std::vector<uint8_t> m_Buffer;
    CMemoryAllocator m_Heap;
    uint32_t m_nStartUsed = 0;
};

// The smallest program: a version word followed directly by the end word.
const std::vector<uint32_t> kTinyVertexProgram = {0xFFFE0200, 0x0000FFFF};
// The comment word carries its length of 1 in the upper half, so a reader has to step over
// 0x12345678 to reach the end word.
const std::vector<uint32_t> kTinyPixelProgram = {0xFFFF0200, 0x0001FFFE, 0x12345678, 0x0000FFFF}; // with a one-word comment

// Two lighting entries, one pass each, two sampler tables (the second shared by no one).
S_SHADER_WRITER_DESC TwoEntryFile()
{
    // Base description for most tests here. The tests patch single fields of the written bytes or
    // change single members, so several expected values below depend on these numbers.
    S_SHADER_WRITER_DESC d;
    d.nVertexProfile = 16;
    d.nPixelProfile = 0x10010;
    // The value a version "0010" file gets in its sampler tables. It differs from the tables' own
    // 0 and 5, so a patched table can be recognised.
    d.nExtraStages = 3;
    d.lightingSets = {{}, {}};
    // One differing word keeps the two lighting entries apart.
    d.lightingSets[1][8] = 1;
    // Each pass names a vertex program, a pixel program and a sampler table; -1 stands for no
    // program. The second pass has no pixel program and uses the second table.
    d.passes = {{0, 0, 0}, {0, -1, 1}};
    // The first table has its own extra-stage value 0 and one record, the second has 5 and no
    // records.
    d.samplerTables = {{0, {{128, 0, 0, 0}}}, {5, {}}};
    d.vertexPrograms = {kTinyVertexProgram};
    d.pixelPrograms = {kTinyPixelProgram};
    d.accessories = {{"TexAnimationColor0", 2, {}}};
    return d;
}

} // namespace

// Worked through for "abc": 97 * 27 + 98 = 2717, and 2717 * 27 + 99 = 73458. The byte 0xFF counts
// as -1 and wraps to 0xFFFFFFFF, whereas an unsigned reading would give 255. The writer's own hash
// has to agree, because the names it stores are compared by the loader's hash.
TEST(ShaderNameHash, MultipliesBy27AndAddsSignedBytes)
{
    EXPECT_EQ(ShaderNameHash("abc"), 73458u);
    EXPECT_EQ(ShaderNameHash(""), 0u);
    EXPECT_EQ(ShaderNameHash("\xff"), 0xFFFFFFFFu);
    EXPECT_EQ(tools::ShaderFileNameHash("abc"), 73458u);
}

TEST_F(ShaderFileTest, VersionZeroOneOneZeroLoadsUnpatchedAndZeroZeroOneZeroPatchesEverySamplerTable)
{
    tools::S_SHADER_WRITER_LAYOUT layout;
    S_SHADER_WRITER_DESC d = TwoEntryFile();
    std::vector<uint8_t> bytes = tools::WriteShaderFile(d, &layout);
    CShaderFile* f = Load(bytes);
    ASSERT_NE(f, nullptr);
    // The one reference belongs to the caller, so the single Release at the end gives back all the
    // memory.
    EXPECT_EQ(f->GetRefCount(), 1);
    // The first argument picks the lighting entry. The tables still hold what the description gave
    // them, 0 and 5, and not the 3 of the header.
    EXPECT_EQ(f->GetSamplerTable(f->GetPassEntry(0, 0, 0, 0, 0, 0, 0))->nExtraStages, 0);
    EXPECT_EQ(f->GetSamplerTable(f->GetPassEntry(1, 0, 0, 0, 0, 0, 0))->nExtraStages, 5);
    const char* name = nullptr;
    const S_SHADER_ACCESSORY_ENTRY* a = f->GetAccessoryEntry(0, &name);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(name, "TexAnimationColor0");
    EXPECT_EQ(a->nNameHash, ShaderNameHash("TexAnimationColor0"));
    EXPECT_EQ(a->nFlags, 2);
    f->Release();

    // Only the version changes, so the different values below come from the patch alone.
    d.version = {'0', '0', '1', '0'};
    f = Load(tools::WriteShaderFile(d));
    ASSERT_NE(f, nullptr);
    // Both tables now read 3; the patch replaces the value a table had, whether it was 0 or 5.
    EXPECT_EQ(f->GetSamplerTable(f->GetPassEntry(0, 0, 0, 0, 0, 0, 0))->nExtraStages, 3);
    EXPECT_EQ(f->GetSamplerTable(f->GetPassEntry(1, 0, 0, 0, 0, 0, 0))->nExtraStages, 3);
    f->Release();

    // No lighting entries: nothing is patched.
    d.lightingSets.clear();
    // A set without entries counts as one in the number of passes, so a single pass is enough.
    d.passes = {{0, 0, 0}};
    f = Load(tools::WriteShaderFile(d));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetSamplerTable(f->GetPassEntry(0, 0, 0, 0, 0, 0, 0))->nExtraStages, 0);
    f->Release();
}

TEST_F(ShaderFileTest, HeaderChecksAcceptTheVersionRangeAndRefuseTheRest)
{
    // Each edit changes one thing in a fresh copy: the magic at byte 0, the four version digits at
    // bytes 4 to 7, the total size at byte 8, or the length of the data. In the "short body" case
    // the header still names the full size, so a single missing byte has to be noticed.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> edit;
        bool loads;
    } cases[] = {
        {"as written", [](std::vector<uint8_t>&) {}, true},
        {"version 1010 reads inside the range", [](std::vector<uint8_t>& b) { b[4] = '1'; b[5] = '0'; b[6] = '1'; b[7] = '0'; }, true},
        {"version 0111", [](std::vector<uint8_t>& b) { b[7] = '1'; }, false},
        {"version 0009", [](std::vector<uint8_t>& b) { b[4] = '0'; b[5] = '0'; b[6] = '0'; b[7] = '9'; }, false},
        {"magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, false},
        {"total size 176", [](std::vector<uint8_t>& b) { tools::PatchShaderFileU32(b, 8, 176); }, false},
        {"total size past the stream", [](std::vector<uint8_t>& b) { tools::PatchShaderFileU32(b, 8, 0x7FFFFFF0); }, false},
        {"short header", [](std::vector<uint8_t>& b) { b.resize(100); }, false},
        {"short body", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }, false},
    };
    const std::vector<uint8_t> good = tools::WriteShaderFile(TwoEntryFile());
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        c.edit(b);
        CShaderFile* f = Load(b);
        EXPECT_EQ(f != nullptr, c.loads) << c.what;
        // An accepted file holds heap memory until it is released, and TearDown would report it.
        if (f)
            f->Release();
    }
}

TEST_F(ShaderFileTest, EveryTableOutsideTheImageIsRefusedWithoutACrash)
{
    // The writer reports where it put each table, so the cases aim at fields by their offsets and
    // stay correct if the writer arranges the file differently.
    tools::S_SHADER_WRITER_LAYOUT l;
    const std::vector<uint8_t> good = tools::WriteShaderFile(TwoEntryFile(), &l);
    const uint32_t size = l.nTotalSize;
    struct Case {
        const char* what;
        uint32_t offset;
        // Some counts are large enough to wrap in 32 bits: a pass count of 0x40000000 times eight
        // bytes per pass entry is 2^33, which a 32-bit product would turn into 0 and let through.
        // Others are just past the limit, such as vertex program index 1 where the file has one
        // program.
        uint32_t value;
        // Set for 16-bit fields. A pass entry keeps its vertex index at +0 and its pixel index at
        // +2, so a 32-bit write to the first would overwrite the second too and test two faults at
        // once.
        bool half;
    } cases[] = {
        {"lighting table past the end", tools::kShaderHeaderSetOffsetAt, size - 40, false},
        {"lighting count past the end", tools::kShaderHeaderSetCountAt, 0x10000000, false},
        {"constant sets past the end", tools::kShaderHeaderConstSetCountAt, 0xFFFFFFFF, false},
        {"pass product beyond the file", tools::kShaderHeaderSetCountAt + 20, 0xFFFFFFFF, false},
        {"pass count beyond the file", tools::kShaderHeaderPassCountAt, 0x40000000, false},
        {"pass table past the end", tools::kShaderHeaderPassTableAt, size - 8, false},
        {"vertex program index past the count", l.nPassTableOffset, 1, true},
        {"pixel program index past the count", l.nPassTableOffset + 2, 7, true},
        {"sampler table past the end", l.nPassTableOffset + 4, size, false},
        {"sampler records past the end", l.samplerTableOffsets[0], 0xFFFF, true},
        {"vertex program table past the end", tools::kShaderHeaderVertexCountAt, 0x1000000, false},
        {"program code outside the image", l.nVertexTableOffset, size + 4, false},
        {"program code running off the image", l.vertexCodeOffsets[0] + 4, 0x7FFFFFFE, false},
        {"pixel code of the wrong kind", l.pixelCodeOffsets[0], 0xFFFE0200, false},
        {"accessory table past the end", tools::kShaderHeaderAccessoryCountAt, 0x40000000, false},
        {"accessory entry past the end", l.nAccessoryTableOffset, size, false},
        {"accessory records past the end", l.accessoryOffsets[0] + 8, 0x20000000, false},
        {"accessory name without a terminator", size - 4, 0x41414141, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        if (c.half)
            tools::PatchShaderFileU16(b, c.offset, static_cast<uint16_t>(c.value));
        else
            tools::PatchShaderFileU32(b, c.offset, c.value);
        CShaderFile* f = Load(b);
        EXPECT_EQ(f, nullptr) << c.what;
        // Releases a file that was accepted against expectation, so that one failure does not also
        // show up as a leak in TearDown.
        if (f)
            f->Release();
    }
}

// A version "0010" file gets the extra-stage value written at +2 of every pass's sampler table
// after the checks. A table laid over other data would have that write change what the checks
// passed: each such file loads as version "0110" (nothing written) and is refused as "0010".
TEST_F(ShaderFileTest, AnExtraStageWriteOntoOtherDataIsRefused)
{
    S_SHADER_WRITER_DESC d = TwoEntryFile();
    // Replaces the two-word program, because one of the cases needs an instruction whose length
    // can be overwritten.
    d.vertexPrograms = {{0xFFFE0200, 0x02000001, 0x800F0000, 0x90E40000, 0x0000FFFF}}; // mov r0, v0
    tools::S_SHADER_WRITER_LAYOUT l;
    const std::vector<uint8_t> good = tools::WriteShaderFile(d, &l);
    // Skips the first eight-byte pass entry, then goes to the sampler table offset at +4 of the
    // second.
    const uint32_t secondPassTable = l.nPassTableOffset + 8 + 4;
    struct Case {
        const char* what;
        // The written value is 3. In the high half of a record count it gives 0x30000 records of
        // eight bytes, which is 1.5 MB. On the instruction word 0x02000001 it leaves 0x00030001,
        // whose length bits are 0 where they were 2. As the first pass's pixel index it exceeds
        // the single program in the file.
        uint32_t table; // where the second pass's sampler table is moved; the write lands at +2
    } cases[] = {
        {"the high half of an accessory entry's record count (its name would lie 1.5 MB on)",
         l.accessoryOffsets[0] + 8},
        {"the header's pass count (pass entries past the table)", tools::kShaderHeaderPassCountAt},
        {"the first pass entry's pixel program index (past the program count)", l.nPassTableOffset},
        {"a program's instruction length (the device would read its registers as instructions)",
         l.vertexCodeOffsets[0] + 4},
        {"the records of the first pass's sampler table", l.samplerTableOffsets[0] + 8},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        tools::PatchShaderFileU32(b, secondPassTable, c.table);
        // Loading as "0110" first shows that the moved table passes every other check, so the
        // refusal after the version change can only come from the write.
        CShaderFile* f = Load(b);
        EXPECT_NE(f, nullptr) << "version 0110, " << c.what;
        if (f)
            f->Release();
        b[tools::kShaderHeaderVersionAt + 1] = '0'; // "0110" -> "0010"
        f = Load(b);
        EXPECT_EQ(f, nullptr) << "version 0010, " << c.what;
        if (f)
            f->Release();
    }
    // The same file with its tables apart loads as "0010" and gets the value written.
    std::vector<uint8_t> b = good;
    // Starts again from the unmoved file, to show that the version change alone does not cause a
    // refusal.
    b[tools::kShaderHeaderVersionAt + 1] = '0';
    CShaderFile* f = Load(b);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetSamplerTable(f->GetPassEntry(1, 0, 0, 0, 0, 0, 0))->nExtraStages, 3);
    f->Release();
}

// A robustness runner input: the second pass's sampler table lies on the high half of an
// accessory entry's record count, so the write would put the entry's name far past the file.
TEST_F(ShaderFileTest, RecordedInputWhoseExtraStageWriteMovesAnAccessoryNameIsRefused)
{
    const std::vector<uint8_t> bytes = testing_support::ReadTestInput("runner-shader-515172.bin");
    // A missing or shortened input would be refused too and let the test pass for the wrong
    // reason, so the size is checked first.
    ASSERT_EQ(bytes.size(), 444u);
    CShaderFile* f = Load(bytes);
    EXPECT_EQ(f, nullptr);
    if (f)
        f->Release();
}

TEST_F(ShaderFileTest, ASetWithoutEntriesAnswersMinusOneAndNotExact)
{
    S_SHADER_WRITER_DESC d;
    // One pass with neither program, which is a valid file and the least the writer needs here.
    d.passes = {{-1, -1, 0}};
    d.samplerTables = {{}};
    CShaderFile* f = Load(tools::WriteShaderFile(d));
    ASSERT_NE(f, nullptr);
    // Starts as true, so the false below must have been written by the call.
    bool exact = true;
    EXPECT_EQ(f->FindParamSet0(S_SHADER_LIGHTING_SET{}, &exact), -1);
    EXPECT_FALSE(exact);
    exact = true;
    EXPECT_EQ(f->FindParamSet1(0, &exact), -1);
    EXPECT_FALSE(exact);
    EXPECT_EQ(f->FindParamSet2(S_SHADER_SKINNING_SET{}, &exact), -1);
    EXPECT_EQ(f->FindParamSet3(S_SHADER_MATERIAL_SET{}, &exact), -1);
    EXPECT_EQ(f->FindParamSet4(S_SHADER_STAGE_SET{}, &exact), -1);
    const int8_t k5[3] = {};
    // The exact pointer may be null. The flag then stays as FindParamSet4 left it, and that is
    // what the next line checks.
    EXPECT_EQ(f->FindParamSet5(k5, nullptr), -1);
    EXPECT_FALSE(exact);
    f->Release();
}

TEST_F(ShaderFileTest, LightingMatchPrefersTheExactEntryWithTheLeastSoftCost)
{
    // With an all-zero key the entries cost hard 5, soft 2 and soft 1. Any hard cost rules out an
    // exact match, so entry 2 wins among the other two.
    S_SHADER_WRITER_DESC d;
    std::array<uint32_t, 12> inexact = {}, soft2 = {}, soft1 = {};
    inexact[8] = 5;             // shadow mode differs without the shadow rule: hard 5
    soft2[0] = 1;               // a feature bit the key lacks (soft 1), and one more directional light allowed
    soft2[1] = 1;               // by bit 0 (soft 1)
    soft1[6] = 1;               // a fog mode where the key asks none: soft 1
    d.lightingSets = {inexact, soft2, soft1};
    d.passes.assign(3, {-1, -1, 0});
    d.samplerTables = {{}};
    CShaderFile* f = Load(tools::WriteShaderFile(d));
    ASSERT_NE(f, nullptr);
    bool exact = false;
    EXPECT_EQ(f->FindParamSet0(S_SHADER_LIGHTING_SET{}, &exact), 2);
    EXPECT_TRUE(exact);
    // Without exact entries the smallest hard cost wins.
    S_SHADER_LIGHTING_SET key = {};
    // Adds 4096 of hard cost everywhere: 4096 + 5 = 4101 for entry 0 and 4096 for entries 1 and 2.
    // Entry 1 is chosen although entry 2 has the lower soft cost, so soft cost does not break a
    // tie between inexact entries.
    key.aWord[5] = 1; // main light: every entry costs 4096 more
    EXPECT_EQ(f->FindParamSet0(key, &exact), 1) << "hard 4101, 4096, 4096: the first of the cheapest";
    EXPECT_FALSE(exact);
    f->Release();
}

TEST_F(ShaderFileTest, SkinningCostsOfMissingInfluences)
{
    // Key: 2 influences. An entry with 0 costs 0x1000000, one with 1 costs 0x10000 plus what
    // the weight difference adds (|E1 - K1| without bit 0).
    struct Case {
        // Traced against the fixed 0x1000000 of entry 0: weights 0xFEFFFF lose bit 0 and cost
        // 0xFEFFFE + 0x10000 = 0xFFFFFE, so entry 1 is just cheaper. 0xFF0000 gives exactly
        // 0x1000000, a tie that the earlier entry wins, and 0xFF0001 gives the same because bit 0
        // is ignored.
        uint32_t weightsOfSecond;
        int32_t expected;
    } cases[] = {{0, 1}, {0xFEFFFF, 1}, {0xFF0000, 0}, {0xFF0001, 0}};
    for (const Case& c : cases) {
        S_SHADER_WRITER_DESC d;
        d.skinningSets = {{0, 0, 0, 0}, {0, c.weightsOfSecond, 0, 1}};
        d.passes.assign(2, {-1, -1, 0});
        d.samplerTables = {{}};
        CShaderFile* f = Load(tools::WriteShaderFile(d));
        ASSERT_NE(f, nullptr);
        S_SHADER_SKINNING_SET key = {0, 0, 0, 2};
        bool exact = true;
        EXPECT_EQ(f->FindParamSet2(key, &exact), c.expected) << std::hex << c.weightsOfSecond;
        EXPECT_FALSE(exact);
        f->Release();
    }
}

TEST_F(ShaderFileTest, SetsOneToFiveFindExactAndNearestEntries)
{
    S_SHADER_WRITER_DESC d;
    d.set1 = {0x10, 0x21, 0x1000000};
    d.skinningSets = {{0, 1, 0, 1}, {0, 2, 4, 1}};
    d.materialSets = {{0, 0x1111}, {0x1, 0x1102}, {0, 0x2222}};
    tools::S_SHADER_WRITER_STAGE_SET one, two;
    one.nStageCount = 1;
    two.nStageCount = 2;
    two.ops[1] = {4, 2};
    d.stageSets = {one, two};
    d.set5 = {{0, 0, 0}, {1, -2, 3}};
    // One pass for each combination: 3 set-1, 2 skinning, 3 material, 2 stage and 2 set-5 entries
    // make 72. The empty lighting set counts as one.
    d.passes.assign(3 * 2 * 3 * 2 * 2, {-1, -1, 0});
    d.samplerTables = {{}};
    CShaderFile* f = Load(tools::WriteShaderFile(d));
    ASSERT_NE(f, nullptr);
    bool exact = false;
    EXPECT_EQ(f->FindParamSet1(0x21, &exact), 1);
    EXPECT_TRUE(exact);
    // The mask leaves 0x11 of the key. XOR with entry 0 (0x10) gives 1 and with entry 1 (0x21)
    // gives 0x30, so entry 0 is nearest.
    EXPECT_EQ(f->FindParamSet1(0x1000011, &exact), 0) << "masked with 0xF1FF1, nearest by XOR";
    EXPECT_FALSE(exact);

    EXPECT_EQ(f->FindParamSet2(S_SHADER_SKINNING_SET{0, 2, 4, 1}, &exact), 1);
    EXPECT_TRUE(exact);
    EXPECT_EQ(f->FindParamSet2(S_SHADER_SKINNING_SET{0, 1, 0, 1}, &exact), 0);
    EXPECT_TRUE(exact);

    EXPECT_EQ(f->FindParamSet3(S_SHADER_MATERIAL_SET{0, 0x2222}, &exact), 2);
    EXPECT_TRUE(exact);
    // Entry 1 relaxes nibble 0: key 0x1100 differs from 0x1102 only there, and its bits clear.
    EXPECT_EQ(f->FindParamSet3(S_SHADER_MATERIAL_SET{0, 0x1100}, &exact), 1);
    EXPECT_TRUE(exact);

    S_SHADER_STAGE_SET k4 = {};
    k4.nStageCount = 2;
    k4.aOps[1] = {4, 2};
    EXPECT_EQ(f->FindParamSet4(k4, &exact), 1);
    EXPECT_TRUE(exact);
    // The second operation pair differs by one from entry 1. That entry remains the best choice
    // but is no longer exact.
    k4.aOps[1] = {4, 3};
    EXPECT_EQ(f->FindParamSet4(k4, &exact), 1);
    EXPECT_FALSE(exact) << "cost 16 is not below 16";
    k4.nStageCount = 200; // stage counts past eight read no further pairs
    EXPECT_EQ(f->FindParamSet4(k4, &exact), 1);

    const int8_t k5[3] = {1, -2, 3};
    EXPECT_EQ(f->FindParamSet5(k5, &exact), 1);
    EXPECT_TRUE(exact);
    // Differs from entry 0 in the last value only and from entry 1 in all three.
    const int8_t near0[3] = {0, 0, 9};
    EXPECT_EQ(f->FindParamSet5(near0, &exact), 0);
    EXPECT_FALSE(exact);

    // The pass index runs over N0' x N1' x ... x NC' x P.
    EXPECT_EQ(f->GetPassIndex(0, 2, 1, 2, 1, 1, 0, 0), uint64_t((((2 * 2 + 1) * 3 + 2) * 2 + 1) * 2 + 1));
    // The index above works out to 71, the last of the 72 passes, so this entry must still be
    // found.
    EXPECT_NE(f->GetPassEntry(0, 2, 1, 2, 1, 1, 0), nullptr);
    // Set 1 has three entries, so index 3 is one too many and the answer is null.
    EXPECT_EQ(f->GetPassEntry(0, 3, 0, 0, 0, 0, 0), nullptr);
    f->Release();
}

TEST_F(ShaderFileTest, TruncatedAndMutatedFilesLoadSafelyOrNotAtAll)
{
    const std::vector<uint8_t> good = tools::WriteShaderFile(TwoEntryFile());
    // Tries every possible length short of the full file. Each one must be refused, since the
    // header still names the full size or is itself incomplete.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        CShaderFile* f = Load(cut);
        EXPECT_EQ(f, nullptr) << n;
        if (f)
            f->Release();
    }
    // A fixed seed makes every run produce the same mutations, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        // Drops the low eight bits, because the low bits of a generator of this form repeat after
        // very short cycles.
        return seed >> 8;
    };
    int accepted = 0;
    for (int c = 0; c < 3000; ++c) {
        std::vector<uint8_t> b = good;
        const int flips = 1 + static_cast<int>(next() % 4);
        for (int k = 0; k < flips; ++k) {
            const uint32_t at = next() % b.size();
            // Half of the edits replace the whole byte and half flip a single bit. The single
            // flips stay close to the valid file and so have a better chance of getting past the
            // checks.
            b[at] = (next() & 1) ? static_cast<uint8_t>(next()) : static_cast<uint8_t>(b[at] ^ (1u << (next() % 8)));
        }
        CShaderFile* f = Load(b);
        // Refusal is a valid outcome for a mutated file. Only an accepted one has to show that it
        // can be used.
        if (!f)
            continue;
        ++accepted;
        // Everything a shader asks of an accepted file stays inside it.
        S_SHADER_LIGHTING_SET k0 = {};
        // Keys get values beyond the usual ones as well, since the lookups have to cope with any
        // key. Their results are not compared here; what counts is that they read within the file.
        for (uint32_t& w : k0.aWord)
            w = next() % 9;
        f->FindParamSet0(k0, nullptr);
        f->FindParamSet1(next(), nullptr);
        f->FindParamSet2(S_SHADER_SKINNING_SET{next() % 64, next() % 5, next() % 70, next() % 5}, nullptr);
        f->FindParamSet3(S_SHADER_MATERIAL_SET{next(), next()}, nullptr);
        S_SHADER_STAGE_SET k4 = {};
        // Reaches 11, past the eight operation pairs a lookup may read.
        k4.nStageCount = next() % 12;
        f->FindParamSet4(k4, nullptr);
        const int8_t k5[3] = {int8_t(next()), int8_t(next()), int8_t(next())};
        f->FindParamSet5(k5, nullptr);
        // Index 2 is past the two lighting entries of the unmodified file, so the null answer is
        // used too; the loop below then does not run.
        for (uint32_t i0 = 0; i0 < 3; ++i0) {
            const S_SHADER_PASS_ENTRY* pass = f->GetPassEntry(i0, 0, 0, 0, 0, 0, 0);
            for (uint32_t p = 0; pass && p < f->GetPassCount(); ++p) {
                const S_SHADER_SAMPLER_TABLE* t = f->GetSamplerTable(pass + p);
                // Volatile keeps the compiler from dropping the record reads, which are the point
                // of this loop.
                volatile int16_t sink = 0;
                for (uint32_t r = 0; r < t->nCount; ++r)
                    sink = static_cast<int16_t>(sink + f->GetSamplerRecords(t)[r].nSlotA);
            }
        }
        for (uint32_t i = 0; i < f->GetAccessoryCount(); ++i) {
            const char* name = nullptr;
            ASSERT_NE(f->GetAccessoryEntry(i, &name), nullptr);
            // Walks the name up to its terminator, so a name running out of the file would be read
            // past its end here.
            volatile size_t len = std::strlen(name);
            (void)len;
        }
        f->Release();
    }
    // Without an accepted file none of the checks inside the loop would have run, and the test
    // would prove nothing about them.
    EXPECT_GT(accepted, 0);
}

}  // namespace CALYXO_TEST_FILE
