// Golden image of a plain program file (the shader table's pair programs): a vs_2_0 token stream
// with its constant table in a comment behind the version token and one instruction.
#include "GoldenImage.h"

#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "tools/DataWriters/Shaders/ShaderConstantTable.h"

#include <d3dx9shader.h>

#include <cstring>
#include <string>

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

Bytes Text(const char* s)
{
    return Bytes(s, s + std::strlen(s) + 1);
}

const Bytes kProgram = Cat({
    {0x00, 0x02, 0xFE, 0xFF},     // 0   version token vs_2_0
    {0xFE, 0xFF, 0x1A, 0x00},     // 4   comment of 26 tokens
    {'C', 'T', 'A', 'B'},         // 8   constant table tag; the table's offsets count from 12
    {0x1C, 0x00, 0x00, 0x00},     // 12  +0  header size 28
    {0x45, 0x00, 0x00, 0x00},     // 16  +4  creator string at +69
    {0x00, 0x02, 0xFE, 0xFF},     // 20  +8  version
    {0x01, 0x00, 0x00, 0x00},     // 24  +12 one constant
    {0x1C, 0x00, 0x00, 0x00},     // 28  +16 constant records at +28
    {0x00, 0x00, 0x00, 0x00},     // 32  +20 flags
    {0x5B, 0x00, 0x00, 0x00},     // 36  +24 target string at +91
    {0x40, 0x00, 0x00, 0x00},     // 40  +28 constant 0: name at +64
    {0x02, 0x00, 0x00, 0x00},     // 44  +32 register set 2 (float4), register 0
    {0x01, 0x00, 0x00, 0x00},     // 48  +36 one register, reserved
    {0x30, 0x00, 0x00, 0x00},     // 52  +40 type record at +48
    {0x00, 0x00, 0x00, 0x00},     // 56  +44 no default value
    {0x01, 0x00, 0x03, 0x00},     // 60  +48 class 1 (vector), type 3 (float)
    {0x01, 0x00, 0x04, 0x00},     // 64  +52 one row, four columns
    {0x01, 0x00, 0x00, 0x00},     // 68  +56 one element, no members
    {0x00, 0x00, 0x00, 0x00},     // 72  +60 no member records
    Text("cPos"),                 // 76  +64 constant name
    Text("Calyxo shader builder"), // 81 +69 creator
    Text("vs_2_0"),               // 103 +91 target
    {0x00, 0x00},                 // 110 padding to the comment's end
    {0x01, 0x00, 0x00, 0x02},     // 112 mov, two parameter tokens
    {0x00, 0x00, 0x0F, 0xC0},     // 116 destination oPos, mask xyzw
    {0x00, 0x00, 0xE4, 0xA0},     // 120 source c0, swizzle xyzw
    {0xFF, 0xFF, 0x00, 0x00},     // 124 end token
});

} // namespace

TEST(ShaderProgramGolden, WriterMatchesTheHandWrittenImageAndTheReadersTakeIt)
{
    std::vector<uint32_t> block, code;
    std::string error;
    tools::S_SHADER_CONSTANT_DECL decl;
    decl.name = "cPos";
    decl.type = "float4";
    ASSERT_TRUE(tools::BuildConstantTableBlock({decl}, 0xFFFE0200u, block, error)) << error;
    ASSERT_TRUE(tools::InsertConstantTable({0xFFFE0200u, 0x02000001u, 0xC00F0000u, 0xA0E40000u, 0x0000FFFFu}, block,
                                           code, error))
        << error;
    Bytes written(code.size() * 4);
    std::memcpy(written.data(), code.data(), written.size());
    EXPECT_TRUE(SameBytes(kProgram, written));

    // The program check measures it to its end token; D3DX finds the constant where it lies.
    EXPECT_EQ(qel2::MeasureProgramTokens(kProgram.data(), kProgram.size(), false), kProgram.size() / 4);
    std::vector<uint32_t> tokens(kProgram.size() / 4);
    std::memcpy(tokens.data(), kProgram.data(), kProgram.size());
    ID3DXConstantTable* table = nullptr;
    ASSERT_EQ(D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(tokens.data()), &table), S_OK);
    D3DXHANDLE handle = table->GetConstantByName(nullptr, "cPos");
    ASSERT_NE(handle, nullptr);
    D3DXCONSTANT_DESC desc = {};
    UINT count = 1;
    ASSERT_EQ(table->GetConstantDesc(handle, &desc, &count), S_OK);
    EXPECT_EQ(desc.RegisterSet, D3DXRS_FLOAT4);
    EXPECT_EQ(desc.RegisterIndex, 0u);
    EXPECT_EQ(desc.RegisterCount, 1u);
    EXPECT_EQ(desc.Columns, 4u);
    table->Release();
}

}  // namespace CALYXO_TEST_FILE
