// Parameter blocks on the real device: rows bound to a program assembled by ShaderBuild, sent
// through its D3DX constant table and read back from the device's constant registers.
#include "DeviceFixture.h"

#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Shaders/ParamBlock.h"
#include "Client/3D_Engine/Shaders/ShaderConstMap.h"
#include "Support/ShaderFiles.h"

#include <cstring>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace qel2;
using test3d::DeviceTest;

namespace {

// The order must match kRows, because a value here is used as the row's index there. It is also
// the row's bit in the dirty and bound masks (ROW_V tests bit 4). ROW_COUNT stays last: it is the
// row count in kDesc and the default capacity of a handle map.
enum : int32_t { ROW_ARR, ROW_F, ROW_F2, ROW_F3, ROW_V, ROW_M, ROW_MA, ROW_I, ROW_IA, ROW_B, ROW_BA, ROW_MISSING, ROW_COUNT };

// The last field is the number of elements: 16 for tArr, 2 for tMA, 3 for tIA and tBA, and 0 for a
// row with a single value. A row added here needs its enumerator at the same place above.
const S_PARAM_ROW_DESC kRows[] = {
    {"tArr", kParamStageVertex, PARAM_FLOAT4, 16}, {"tF", kParamStageVertex, PARAM_FLOAT, 0},
    {"tF2", kParamStageVertex, PARAM_FLOAT2, 0},   {"tF3", kParamStageVertex, PARAM_FLOAT3, 0},
    {"tV", kParamStageVertex, PARAM_FLOAT4, 0},    {"tM", kParamStageVertex, PARAM_MATRIX, 0},
    {"tMA", kParamStageVertex, PARAM_MATRIX, 2},   {"tI", kParamStageVertex, PARAM_INT, 0},
    {"tIA", kParamStageVertex, PARAM_INT, 3},      {"tB", kParamStageVertex, PARAM_BOOL, 0},
    {"tBA", kParamStageVertex, PARAM_BOOL, 3},     {"tMissing", kParamStageVertex, PARAM_FLOAT4, 0},
};
const S_PARAM_BLOCK_DESC kDesc = {nullptr, 0, ROW_COUNT, kRows};

// Gives each test a block with every row declared, a program and a map between the two. Programs
// and maps made through the helpers are recorded here and released in TearDown, so a test must not
// release them itself.
class ParamBlockTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // checked here before m_pDevice is used.
        if (HasFatalFailure())
            return;
        m_pBlock = CParamBlock::Create(&m_pDevice->GetPool(), &kDesc);
        ASSERT_NE(m_pBlock, nullptr);
        // These rows point at caller memory instead of holding a value. The block keeps the
        // pointer, so the arrays are fixture members that stay in place until the block is
        // released in TearDown.
        ASSERT_TRUE(m_pBlock->SetArray(ROW_ARR, m_afArr, sizeof(m_afArr)));
        ASSERT_TRUE(m_pBlock->SetArray(ROW_M, m_afMatrix, sizeof(m_afMatrix)));
        ASSERT_TRUE(m_pBlock->SetArray(ROW_MA, m_afMatrixArray, sizeof(m_afMatrixArray)));
        m_pVS = MakeProgram("BlockVS");
        ASSERT_NE(m_pVS, nullptr);
        // Comes after the block is created, since MakeMap fills the map through m_pBlock.
        m_pMap = MakeMap(m_pVS);
    }

    void TearDown() override
    {
        // Takes the current program off the device before the loop below releases it.
        m_pDevice->SetVertexShader(nullptr);
        // Maps go before programs, because each map was created for a program and still hands it
        // out through GetProgram. They return to the pool they were created from.
        for (CShaderConstMap* map : m_Maps)
            map->Destroy(&m_pDevice->GetPool());
        for (CDX9HLVertexShader* vs : m_Programs)
            vs->Release();
        if (m_pBlock) {
            // Release returns the remaining reference count, so zero shows that no map or other
            // object still holds the block.
            EXPECT_EQ(m_pBlock->Release(), 0);
        }
        DeviceTest::TearDown();
    }

    // Returns null when the built shader cannot be loaded or the device refuses it, so callers
    // assert on the result. Only a created program enters m_Programs, which keeps nulls out of the
    // release loop.
    CDX9HLVertexShader* MakeProgram(const char* name)
    {
        std::vector<uint32_t> code = testing_support::LoadBuiltShader(name);
        if (code.empty())
            return nullptr;
        CDX9HLVertexShader* vs = m_pDevice->CreateVertexShader(reinterpret_cast<const DWORD*>(code.data()));
        if (vs)
            m_Programs.push_back(vs);
        return vs;
    }

    CShaderConstMap* MakeMap(CDX9HLVertexShader* vs, uint32_t capacity = ROW_COUNT)
    {
        CShaderConstMap* map = CShaderConstMap::Create(capacity, vs, &m_pDevice->GetPool());
        // An EXPECT rather than an ASSERT, because gtest's fatal assertions need a function
        // returning void. A null map is therefore still returned to the caller.
        EXPECT_NE(map, nullptr);
        if (map) {
            m_Maps.push_back(map);
            // Offers all rows from position 0, so a row's position in the map equals its
            // enumerator. The result is dropped here; the test with the small map checks it.
            m_pBlock->FillVertexHandles(map, 0, ~uint64_t(0));
        }
        return map;
    }

    // Binds, makes the program current and sends what is dirty and bound.
    void BindAndSend(CShaderConstMap* map, bool force = false)
    {
        // Binding comes before Send because it sets the bound bits and may mark rows dirty, and
        // Send reads both masks.
        m_pBlock->BindVertexMap(map, 0, force);
        // The program is taken from the map itself, so the handles just bound and the current
        // program belong together.
        m_pDevice->SetVertexShader(static_cast<CDX9HLVertexShader*>(map->GetProgram()));
        Send();
    }

    // Sends the intersection of both masks, then clears every dirty bit, including those of rows
    // that are not bound. Such a row goes out later only if something marks it again.
    void Send()
    {
        m_pBlock->SendRows(m_pDevice, m_pBlock->GetDirtyMask() & m_pBlock->GetBoundMask());
        m_pBlock->SetDirtyMask(0);
    }

    std::vector<float> ReadF(UINT reg, UINT count)
    {
        // The fill value makes a failed read visible, as zeros could pass for real constants. A
        // register takes four floats, so register reg + i starts at index 4 * i.
        std::vector<float> v(4 * count, -999.0f);
        // Reads from the device beneath the counting wrapper, so the check sees what arrived there
        // and not what the block believes it sent.
        m_pCounting->Real()->GetVertexShaderConstantF(reg, v.data(), count);
        return v;
    }

    float m_afArr[16][4] = {};
    float m_afMatrix[16] = {};
    float m_afMatrixArray[2][16] = {};
    CParamBlock* m_pBlock = nullptr;
    CDX9HLVertexShader* m_pVS = nullptr;
    CShaderConstMap* m_pMap = nullptr;
    std::vector<CShaderConstMap*> m_Maps;
    std::vector<CDX9HLVertexShader*> m_Programs;
};

} // namespace

TEST_F(ParamBlockTest, EveryRowKindReachesItsRegistersByType)
{
    float v4[4] = {1, 2, 3, 4};
    // Every row gets values of its own, so a row that lands in another row's registers fails the
    // comparison.
    m_pBlock->SetFloat(ROW_F, 5);
    m_pBlock->SetFloat2(ROW_F2, 6, 7);
    m_pBlock->SetFloat3(ROW_F3, 8, 9, 10);
    m_pBlock->SetVector(ROW_V, v4);
    float m[16], ma[32];
    // The values encode their index: tM runs from 100 to 115 and tMA from 200 to 231, so a float
    // read back tells which element it was.
    for (int i = 0; i < 16; ++i)
        m[i] = 100.0f + i;
    for (int i = 0; i < 32; ++i)
        ma[i] = 200.0f + i;
    m_pBlock->SetMatrix(ROW_M, m);
    m_pBlock->SetMatrixArray(ROW_MA, 0, 2, ma);
    m_pBlock->SetInt(ROW_I, 42);
    const int32_t ia[3] = {3, 4, 5};
    m_pBlock->SetValueArray(ROW_IA, 0, 3, ia);
    m_pBlock->SetInt(ROW_B, 1);
    const int32_t ba[3] = {1, 0, 1};
    m_pBlock->SetValueArray(ROW_BA, 0, 3, ba);
    BindAndSend(m_pMap);

    EXPECT_EQ(ReadF(8, 1)[0], 5.0f);
    EXPECT_EQ(ReadF(9, 1)[1], 7.0f);
    EXPECT_EQ(ReadF(10, 1)[2], 10.0f);
    EXPECT_EQ(ReadF(11, 1), std::vector<float>(v4, v4 + 4));
    // Row-major matrices: one register per row.
    std::vector<float> rm = ReadF(12, 4);
    // tM starts at c12. Index 5 is register c13, component y, which is row 1, column 1 of the
    // matrix and holds 100 + 5.
    EXPECT_EQ(rm[0], 100.0f);
    EXPECT_EQ(rm[5], 105.0f);
    std::vector<float> rma = ReadF(16, 8);
    EXPECT_EQ(rma[0], 200.0f);
    // Index 16 is the first float of the second matrix. It lies four registers after c16, in c20,
    // and holds 200 + 16.
    EXPECT_EQ(rma[16], 216.0f);
    // An integer register has four components, so four registers fill 16 ints. Each int element
    // takes a whole register and uses its first component: tI is at index 0 and the elements of
    // tIA at 4, 8 and 12.
    int ints[16] = {};
    m_pCounting->Real()->GetVertexShaderConstantI(0, ints, 4);
    EXPECT_EQ(ints[0], 42);
    EXPECT_EQ(ints[4], 3);
    EXPECT_EQ(ints[8], 4);
    EXPECT_EQ(ints[12], 5);
    // Boolean registers hold one BOOL each, unlike the integer ones: tB is b0 and the three
    // elements of tBA follow in b1 to b3.
    BOOL bools[4] = {};
    m_pCounting->Real()->GetVertexShaderConstantB(0, bools, 4);
    EXPECT_TRUE(bools[0]);
    EXPECT_TRUE(bools[1]);
    EXPECT_FALSE(bools[2]);
    EXPECT_TRUE(bools[3]);
}

TEST_F(ParamBlockTest, SettingAFloatTwiceWithTheSameValueLeavesItCleanAfterTheFirstSend)
{
    EXPECT_TRUE(m_pBlock->SetFloat(ROW_F, 2.5f));
    BindAndSend(m_pMap);
    EXPECT_EQ(ReadF(8, 1)[0], 2.5f);
    // The setter returns whether the stored value changed. Here it did not, so the row stays
    // clean.
    EXPECT_FALSE(m_pBlock->SetFloat(ROW_F, 2.5f));
    EXPECT_EQ(m_pBlock->GetDirtyMask(), 0u);
    // Clears the calls made by the first send, so the zero below counts the second send alone.
    m_pCounting->ResetCounts();
    Send();
    EXPECT_EQ(m_pCounting->Calls("SetVertexShaderConstantF"), 0);
}

TEST_F(ParamBlockTest, ASixteenElementArrayBoundToEightElementsSendsEight)
{
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 4; ++k)
            m_afArr[i][k] = float(i);
    m_pBlock->SetFloat(ROW_F, 5.0f);
    m_pBlock->MarkRange(ROW_ARR, 0, 16);
    BindAndSend(m_pMap);
    // The row declares 16 elements but the program only eight, in c0 to c7. The ninth element
    // would be 8.0 in c8, where tF puts 5.0.
    EXPECT_EQ(m_pBlock->GetRow(ROW_ARR)->nBoundVertex, 8u);
    std::vector<float> r = ReadF(0, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r[4 * i], float(i));
    // The register after the eight holds the float row, not the array's ninth element.
    EXPECT_EQ(ReadF(8, 1)[0], 5.0f);
}

TEST_F(ParamBlockTest, RebindingTheSameProgramMarksNothingAndAMovedRowIsMarkedOverAllBoundElements)
{
    const float v4[4] = {1, 2, 3, 4};
    m_pBlock->SetVector(ROW_V, v4);
    m_pBlock->SetFloat(ROW_F, 3);
    m_pBlock->MarkRange(ROW_ARR, 0, 16);
    BindAndSend(m_pMap);
    // The mask must be empty here, or bits left from the setters would be mistaken for marks made
    // by the binding below.
    ASSERT_EQ(m_pBlock->GetDirtyMask(), 0u);

    m_pBlock->BindVertexMap(m_pMap, 0, false);
    EXPECT_EQ(m_pBlock->GetDirtyMask(), 0u);

    CDX9HLVertexShader* moved = MakeProgram("BlockVSMoved");
    ASSERT_NE(moved, nullptr);
    CShaderConstMap* movedMap = MakeMap(moved);
    // Binding compares each row's new register with the one it had, so only rows that moved become
    // dirty.
    m_pBlock->BindVertexMap(movedMap, 0, false);
    const uint64_t dirty = m_pBlock->GetDirtyMask();
    EXPECT_TRUE(dirty & (uint64_t(1) << ROW_V)) << "tV moved from c11 to c20";
    EXPECT_FALSE(dirty & (uint64_t(1) << ROW_F)) << "tF stays at c8";
    // tArr keeps c0 but binds 4 elements now: nothing new to send.
    EXPECT_FALSE(dirty & (uint64_t(1) << ROW_ARR));
    // Those four elements are c0 to c3, which already went out with the eight of the first
    // program.
    EXPECT_EQ(m_pBlock->GetRow(ROW_ARR)->nBoundVertex, 4u);
    // Rows the moved program does not declare lose their handles and their bound bits.
    EXPECT_FALSE(m_pBlock->GetBoundMask() & (uint64_t(1) << ROW_M));

    m_pDevice->SetVertexShader(moved);
    // No setter ran since the first send. The value reaches c20 only because the binding marked
    // tV.
    Send();
    EXPECT_EQ(ReadF(20, 1), std::vector<float>(v4, v4 + 4));

    // Forcing marks every row with a value.
    m_pBlock->BindVertexMap(movedMap, 0, true);
    // tF is the telling row, since the unforced binding of this map left it clean.
    EXPECT_TRUE(m_pBlock->GetDirtyMask() & (uint64_t(1) << ROW_F));
}

TEST_F(ParamBlockTest, ARowTheProgramDoesNotDeclareStaysUnboundAndOnlyAFullMapFails)
{
    // The row keeps its position in the map but gets a null handle there, and binding leaves its
    // bit clear.
    EXPECT_EQ(m_pMap->GetHandle(ROW_MISSING), nullptr);
    m_pBlock->BindVertexMap(m_pMap, 0, false);
    EXPECT_FALSE(m_pBlock->GetBoundMask() & (uint64_t(1) << ROW_MISSING));
    EXPECT_TRUE(m_pBlock->GetBoundMask() & (uint64_t(1) << ROW_V));

    // Built directly instead of through MakeMap, which drops the result of the fill. Three
    // positions take tArr, tF and tF2; the other rows find no room.
    CShaderConstMap* small = CShaderConstMap::Create(3, m_pVS, &m_pDevice->GetPool());
    ASSERT_NE(small, nullptr);
    // Recorded at once, so TearDown destroys it even if a later check fails.
    m_Maps.push_back(small);
    EXPECT_FALSE(m_pBlock->FillVertexHandles(small, 0, ~uint64_t(0)));
    // Positions at or past the map's capacity bind nothing.
    m_pBlock->BindVertexMap(small, 0, false);
    EXPECT_TRUE(m_pBlock->GetBoundMask() & (uint64_t(1) << ROW_F2));
    EXPECT_FALSE(m_pBlock->GetBoundMask() & (uint64_t(1) << ROW_V));
    // With a start position of 3 the first row already lies at the map's capacity. No row binds,
    // and the bits of the previous binding are cleared too.
    m_pBlock->BindVertexMap(small, 3, false);
    EXPECT_EQ(m_pBlock->GetBoundMask(), 0u);
}

TEST_F(ParamBlockTest, ArraySettersRefuseRangesPastTheRowsElements)
{
    // Holds 17 vectors, enough for each range asked for below, so a refusal comes from the row's
    // size and not from a short source.
    const float values[17 * 4] = {};
    // Element 15 is the last of 16, so 15 + 1 just fits while 15 + 2 does not. Source and target
    // are both zero, yet the result is true: here it means accepted, not changed.
    EXPECT_TRUE(m_pBlock->SetVectorArray(ROW_ARR, 15, 1, values));
    EXPECT_FALSE(m_pBlock->SetVectorArray(ROW_ARR, 15, 2, values));
    // In 32 bits 0xFFFFFFFF + 2 wraps round to 1, so a plain test of start plus count against 16
    // would let this range through.
    EXPECT_FALSE(m_pBlock->SetVectorArray(ROW_ARR, 0xFFFFFFFFu, 2, values));
    EXPECT_FALSE(m_pBlock->SetMatrixArray(ROW_MA, 1, 2, values));
    const int32_t ints[5] = {};
    EXPECT_FALSE(m_pBlock->SetValueArray(ROW_IA, 2, 2, ints));
    EXPECT_FALSE(m_pBlock->SetValueArray(ROW_IA, 0, 5, ints));
    // A row holding its own value takes no caller memory; a single float4 takes none either.
    EXPECT_FALSE(m_pBlock->SetArray(ROW_IA, m_afArr, 16));
    EXPECT_FALSE(m_pBlock->SetArray(ROW_V, m_afArr, 16));
    // Scalar setters never overwrite a row that points at caller memory.
    EXPECT_FALSE(m_pBlock->SetVector(ROW_ARR, values));
    // The refused setter must leave the pointer alone, or the row would lose its array.
    EXPECT_EQ(m_pBlock->GetRow(ROW_ARR)->value.ext.pMemory, static_cast<void*>(m_afArr));
}

TEST_F(ParamBlockTest, SetValueArrayWithUnchangedValuesMarksNothing)
{
    const int32_t first[3] = {7, 8, 9};
    ASSERT_TRUE(m_pBlock->SetValueArray(ROW_IA, 0, 3, first));
    m_pBlock->SetDirtyMask(0);
    // Starts at element 1, so the values are compared with 8 and 9, not with 7.
    const int32_t same[2] = {8, 9};
    EXPECT_FALSE(m_pBlock->SetValueArray(ROW_IA, 1, 2, same));
    EXPECT_EQ(m_pBlock->GetDirtyMask(), 0u);
    const int32_t changed[2] = {8, 10};
    EXPECT_TRUE(m_pBlock->SetValueArray(ROW_IA, 1, 2, changed));
    // One differing element, 9 becoming 10, marks the row as a whole and no other row.
    EXPECT_EQ(m_pBlock->GetDirtyMask(), uint64_t(1) << ROW_IA);
}

TEST(ParamBlockLookup, FindRowWithAStaleHintStillFindsTheRowByName)
{
    static const S_PARAM_ROW_DESC oldRows[] = {{"a", 1, PARAM_FLOAT, 0}, {"b", 1, PARAM_FLOAT, 0}};
    static const S_PARAM_ROW_DESC newRows[] = {{"c", 1, PARAM_FLOAT, 0}, {"d", 1, PARAM_FLOAT, 0}};
    static const S_PARAM_BLOCK_DESC oldNode = {nullptr, 0, 2, oldRows};
    // Extends oldNode: its own rows start at 2, so over the chain a, b, c and d have the indices 0
    // to 3.
    static const S_PARAM_BLOCK_DESC newNode = {&oldNode, 2, 2, newRows};
    alignas(16) static uint8_t memory[4096];
    // Init builds the block inside the given buffer, so the size has to be checked first.
    ASSERT_LE(CParamBlock::SizeFor(4), sizeof(memory));
    CParamBlock* b = CParamBlock::Init(memory, &newNode);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetRowCount(), 4u);
    // A result holds the row's index in the low eight bits and its position within its own node
    // above them. Row d has index 3 and position 1, giving 259; row c has index 2 and position 0,
    // giving 2.
    EXPECT_EQ(b->FindRowByName("d"), (1 << 8) | 3);
    EXPECT_EQ(b->FindRowByName("a"), 0);
    EXPECT_EQ(b->FindRowByName("zz"), -1);
    struct Case {
        int32_t hint;
        const char* name;
        int32_t expected;
    } cases[] = {
        {(1 << 8) | 3, "d", (1 << 8) | 3}, // exact hint
        {(1 << 8) | 0, "d", (1 << 8) | 3}, // stale index, right local position
        {(1 << 8) | 0, "b", (1 << 8) | 1}, // local position 1 in the older node
        {(0 << 8) | 2, "b", (1 << 8) | 1}, // wrong everything: found by name
        {-1, "c", 2},
        {(5 << 8) | 60, "a", 0},
    };
    // Whatever the hint, the result is the full, current pair for the name. A hint can only
    // shorten the search, so one kept from another layout, or -1 for none, does no harm.
    for (const Case& c : cases)
        EXPECT_EQ(b->FindRow(c.hint, c.name), c.expected) << c.name << " hint " << c.hint;
}

TEST(ParamBlockLookup, SelectingRowsThreeAndFortyOfAMaskedBlockNumbersThemZeroAndOne)
{
    static S_PARAM_ROW_DESC rows[48];
    for (auto& r : rows)
        r = {"r", kParamStageVertex, PARAM_FLOAT, 0};
    // The only row used by both stages, so the two numberings can be told apart.
    rows[40].nStages = kParamStageVertex | kParamStagePixel;
    static const S_PARAM_BLOCK_DESC desc = {nullptr, 0, 48, rows};
    alignas(16) static uint8_t memory[8192];
    ASSERT_LE(CParamBlock::SizeFor(48, true), sizeof(memory));
    CParamBlock* b = CParamBlock::InitMasked(memory, &desc);
    ASSERT_NE(b, nullptr);
    // A masked block starts with no row selected, so nothing is numbered before SelectRows.
    EXPECT_EQ(b->GetVertexRowCount(), 0u);
    b->SelectRows((uint64_t(1) << 3) | (uint64_t(1) << 40));
    // Selected rows are numbered without gaps, in row order and separately for each stage. Rows 3
    // and 40 become vertex 0 and 1, while row 40 is pixel 0 and row 3, which has no pixel stage,
    // gets -1.
    EXPECT_EQ(b->GetRow(3)->nVertexIndex, 0);
    EXPECT_EQ(b->GetRow(40)->nVertexIndex, 1);
    EXPECT_EQ(b->GetRow(40)->nPixelIndex, 0);
    EXPECT_EQ(b->GetRow(3)->nPixelIndex, -1);
    EXPECT_EQ(b->GetVertexRowCount(), 2u);
    EXPECT_EQ(b->GetPixelRowCount(), 1u);
    // No map has been bound, so there is no register yet.
    EXPECT_EQ(b->GetRow(40)->nVertexRegister, CParamBlock::kUnknownRegister);
    // Bits of rows the block lacks are ignored.
    b->SelectRows(~uint64_t(0));
    EXPECT_EQ(b->GetSelection()->nCount, 48u);
    EXPECT_EQ(b->GetSelection()->nMask, (uint64_t(1) << 48) - 1);
}

}  // namespace CALYXO_TEST_FILE
