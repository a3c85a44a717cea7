// The shader build step: declared constants end up in the compiled code's constant table, where
// D3DX finds each by name with its register and size.
#include "Support/ShaderFiles.h"
#include "tools/DataWriters/Shaders/ShaderConstantTable.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// One row of the table check. The register set and index together name the first register, and
// count is how many registers the constant occupies from there on.
struct ExpectedConstant {
    const char* shader;
    const char* name;
    D3DXREGISTER_SET set;
    UINT index;
    UINT count;
    D3DXPARAMETER_CLASS cls;
};

// The SmokeTint rows follow on without a gap: the matrix fills c0 to c3, the tint c4 and the
// three-element array c5 to c7. A sampler's index counts in its own register set, so g_Tex0 at 0
// is s0 and not c0.
const ExpectedConstant kExpected[] = {
    {"SmokeTint", "g_matW2C", D3DXRS_FLOAT4, 0, 4, D3DXPC_MATRIX_ROWS},
    {"SmokeTint", "g_vTint", D3DXRS_FLOAT4, 4, 1, D3DXPC_VECTOR},
    {"SmokeTint", "g_afData", D3DXRS_FLOAT4, 5, 3, D3DXPC_VECTOR},
    {"SmokeModulate", "g_vColor", D3DXRS_FLOAT4, 2, 1, D3DXPC_VECTOR},
    {"SmokeModulate", "g_Tex0", D3DXRS_SAMPLER, 0, 1, D3DXPC_OBJECT},
};

} // namespace

TEST(ShaderBuild, ConstantTableNamesEveryDeclaredConstantWithRegisterAndSize)
{
    for (const ExpectedConstant& e : kExpected) {
        // The rows share the same assertion lines, so the trace tells which constant failed. A
        // failed ASSERT leaves the whole test, and the rows after it are then not checked.
        SCOPED_TRACE(std::string(e.shader) + "." + e.name);
        std::vector<uint32_t> code = testing_support::LoadBuiltShader(e.shader);
        ASSERT_FALSE(code.empty()) << "shader was not built";
        ID3DXConstantTable* table = nullptr;
        ASSERT_EQ(D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(code.data()), &table), D3D_OK);
        D3DXHANDLE h = table->GetConstantByName(nullptr, e.name);
        ASSERT_NE(h, nullptr);
        D3DXCONSTANT_DESC desc;
        // In and out value: the number of descriptions there is room for going in, the number
        // filled in coming out.
        UINT n = 1;
        ASSERT_EQ(table->GetConstantDesc(h, &desc, &n), D3D_OK);
        // The name belongs to the table's own storage, so it must be compared before the table is
        // released.
        EXPECT_STREQ(desc.Name, e.name);
        EXPECT_EQ(desc.RegisterSet, e.set);
        EXPECT_EQ(desc.RegisterIndex, e.index);
        EXPECT_EQ(desc.RegisterCount, e.count);
        EXPECT_EQ(desc.Class, e.cls);
        EXPECT_EQ(table->GetConstantByName(nullptr, "g_NotDeclared"), nullptr);
        table->Release();
    }
}

TEST(ShaderBuild, ConstantTableSitsBeforeTheFirstInstruction)
{
    std::vector<uint32_t> code = testing_support::LoadBuiltShader("SmokeTint");
    ASSERT_GE(code.size(), 3u);
    EXPECT_EQ(code[0], 0xFFFE0200u); // vs_2_0
    // The low half marks a comment token. The high half is the comment's length in words, which
    // varies with the table, so it is masked off.
    EXPECT_EQ(code[1] & 0xFFFFu, 0xFFFEu);
    EXPECT_EQ(code[2], 0x42415443u); // 'CTAB'
    EXPECT_EQ(code.back(), 0x0000FFFFu);
}

TEST(ShaderBuild, RejectsBadDeclarations)
{
    struct Case {
        const char* line;
        const char* errorPart;
    } cases[] = {
        {"//@ g_x float5 c0", "unknown type"},
        {"//@ g_x float4 s0", "does not suit"},
        {"//@ g_x float4[0] c0", "array length"},
        {"//@ g_x float4", "expected"},
        {"//@ g_x sampler2D sX", "bad register"},
        // A program's own constant inside a declared array or matrix would override one of its
        // registers.
        {"//@ g_w float4[13] c13\ndef c20, 0.5, 0.5, 0, 0", "lies inside g_w"},
        {"//@ g_m float4x4 c4\ndef c7, 1, 0, 0, 0", "lies inside g_m"},
        {"//@ g_n int4 i1\ndefi i1, 1, 0, 0, 0", "lies inside g_n"},
    };
    // Declarations and error text start fresh for each case, so a message left by an earlier one
    // cannot satisfy the search. In the overlap cases, g_w covers c13 to c25 and so holds c20,
    // while g_m covers c4 to c7 and is hit on its last register.
    for (const Case& c : cases) {
        std::vector<tools::S_SHADER_CONSTANT_DECL> decls;
        std::string error;
        EXPECT_FALSE(tools::ParseShaderConstantDecls(c.line, decls, error)) << c.line;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.line << " -> " << error;
    }
}

TEST(ShaderBuild, OwnConstantsBesideTheDeclaredOnesAreAccepted)
{
    std::vector<tools::S_SHADER_CONSTANT_DECL> decls;
    std::string error;
    // The program's own constants sit right at the edges: g_w ends at c25 and g_f takes c26, so
    // c12 and c27 are the nearest free registers. The c20 in the comment would lie inside g_w if
    // it were read as a definition.
    EXPECT_TRUE(tools::ParseShaderConstantDecls(
        "//@ g_w float4[13] c13\n//@ g_f float2 c26\ndef c27, 0.5, 0.5, 0, 0\ndef c12, 1, 1, 1, 1\n"
        "defi i0, 1, 0, 0, 0\n// def c20 in a comment\n",
        decls, error))
        << error;
    // Only the two declared constants are listed; the program's own definitions add no entry.
    EXPECT_EQ(2u, decls.size());
}

TEST(ShaderBuild, InsertRefusesCodeWithoutVersionOrEndToken)
{
    std::vector<uint32_t> block = {0x42415443u}, out;
    std::string error;
    // The first input has an end token but no shader version word, the second a version but no end
    // token.
    EXPECT_FALSE(tools::InsertConstantTable({0x12345678u, 0x0000FFFFu}, block, out, error));
    EXPECT_FALSE(tools::InsertConstantTable({0xFFFE0200u, 0x00000001u}, block, out, error));
    EXPECT_TRUE(tools::InsertConstantTable({0xFFFF0200u, 0x0000FFFFu}, block, out, error));
    // The block goes in directly after the version word, behind a comment token whose high half is
    // the block's length: one word gives 0x0001FFFE.
    EXPECT_EQ(out, (std::vector<uint32_t>{0xFFFF0200u, 0x0001FFFEu, 0x42415443u, 0x0000FFFFu}));
}

TEST(ShaderBuild, PackedManifestCarriesItsHeaderValuesTablesAndPrograms)
{
    const std::vector<uint8_t> file = testing_support::LoadBuiltShaderFile("StateShader");
    ASSERT_GE(file.size(), 176u);
    // Builds a little-endian word from single bytes, so an offset needs no alignment. It does no
    // bounds check; the size assertion above covers the fixed header offsets.
    auto u32 = [&](size_t at) {
        return uint32_t(file[at]) | (uint32_t(file[at + 1]) << 8) | (uint32_t(file[at + 2]) << 16) |
               (uint32_t(file[at + 3]) << 24);
    };
    EXPECT_EQ(u32(0), 0x4B53484Cu);         // "LHSK"
    EXPECT_EQ(u32(4), 0x30313130u);         // "0110"
    EXPECT_EQ(u32(8), file.size());
    EXPECT_EQ(u32(52), 16u);
    EXPECT_EQ(u32(56), 0x10010u);
    EXPECT_EQ(u32(60), 1u);
    EXPECT_EQ(u32(64), 0x3C4048Fu);
    EXPECT_EQ(u32(72), 2u);                 // two lighting entries
    EXPECT_EQ(u32(104), 1u);
    EXPECT_EQ(u32(108), 1u);
    // The second lighting entry asks for shadow mode 1 under the shadow rule.
    EXPECT_EQ(u32(u32(120) + 48), 0x100u);
    // The word at 120 is the file offset of the lighting entries. They are 48 bytes apart, so this
    // reads the field 32 bytes into the second one.
    EXPECT_EQ(u32(u32(120) + 48 + 32), 1u);
    // The vertex program's constant table names the int row in the integer registers.
    const uint32_t code = u32(u32(152));
    ID3DXConstantTable* table = nullptr;
    // The code is reached in two steps: the header word at 152 leads to a record, whose first word
    // is the byte offset of the code from the start of the file.
    ASSERT_EQ(D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(file.data() + code), &table), D3D_OK);
    D3DXCONSTANT_DESC desc;
    UINT n = 1;
    ASSERT_EQ(table->GetConstantDesc(table->GetConstantByName(nullptr, "nDirLit"), &desc, &n), D3D_OK);
    EXPECT_EQ(desc.RegisterSet, D3DXRS_INT4);
    EXPECT_EQ(desc.Class, D3DXPC_SCALAR);
    ASSERT_EQ(table->GetConstantDesc(table->GetConstantByName(nullptr, "mW2S"), &desc, &n), D3D_OK);
    EXPECT_EQ(desc.Elements, 2u);
    // Two matrices of four registers each make eight.
    EXPECT_EQ(desc.RegisterCount, 8u);
    ASSERT_EQ(table->GetConstantDesc(table->GetConstantByName(nullptr, "bSkin"), &desc, &n), D3D_OK);
    EXPECT_EQ(desc.RegisterSet, D3DXRS_BOOL);
    EXPECT_EQ(desc.Elements, 2u);
    table->Release();
}

}  // namespace CALYXO_TEST_FILE
