// The check a compiled program passes before the device or D3DX reads it: a sound program is
// measured to its end token; broken opcodes, lengths, registers and constant tables are refused.
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "tools/DataWriters/Shaders/ShaderAssembler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const char* const kSource = R"(// One relative constant read.
//@ cArr float4[8] c0
vs_2_0
dcl_position v0
mova a0.x, v0.x
mov oPos, c[a0.x + 1]
)";

uint32_t Measure(const std::vector<uint32_t>& code, bool pixel = false)
{
    return qel2::MeasureProgramTokens(reinterpret_cast<const uint8_t*>(code.data()), 4 * uint64_t(code.size()), pixel);
}

void Put32(std::vector<uint32_t>& code, size_t byteOffset, uint32_t value)
{
    std::memcpy(reinterpret_cast<uint8_t*>(code.data()) + byteOffset, &value, 4);
}
uint32_t Get32(const std::vector<uint32_t>& code, size_t byteOffset)
{
    uint32_t v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(code.data()) + byteOffset, 4);
    return v;
}

} // namespace

TEST(ShaderProgramCheck, RefusesBrokenInstructionsAndConstantTables)
{
    std::vector<uint32_t> code;
    std::string error;
    ASSERT_TRUE(tools::AssembleShaderSource(kSource, code, error)) << error;
    ASSERT_EQ(code[1] & 0xFFFF, 0xFFFEu);
    // Tokens: version, the constant-table comment, then dcl (3), mova (3), mov with its
    // address register (4) and the end token.
    const size_t first = 2 + ((code[1] >> 16) & 0x7FFF);
    ASSERT_EQ(code.size(), first + 11);
    const size_t ctab = 12; // byte offset of the table, behind the comment token and its tag
    const uint32_t typeAt = Get32(code, ctab + 28 + 12);

    EXPECT_EQ(Measure(code), code.size());
    EXPECT_EQ(Measure(code, true), 0u) << "a vertex program is no pixel program";

    const struct {
        const char* name;
        std::function<void(std::vector<uint32_t>&)> edit;
    } cases[] = {
        {"end token missing", [](std::vector<uint32_t>& c) { c.pop_back(); }},
        {"unknown opcode", [&](std::vector<uint32_t>& c) { c[first + 3] = (c[first + 3] & ~0xFFFFu) | 50; }},
        {"length one token too long", [&](std::vector<uint32_t>& c) { c[first + 6] += 1u << 24; }},
        {"constant register past the file", [&](std::vector<uint32_t>& c) { c[first + 8] = (c[first + 8] & ~0x7FFu) | 300; }},
        {"register type unknown", [&](std::vector<uint32_t>& c) { c[first + 7] |= 0x1800u; }},
        {"parameter without its marker bit", [&](std::vector<uint32_t>& c) { c[first + 4] &= 0x7FFFFFFFu; }},
        {"constant name outside the table", [&](std::vector<uint32_t>& c) { Put32(c, ctab + 28, 0xFFFF); }},
        {"constant records past the table", [&](std::vector<uint32_t>& c) { Put32(c, ctab + 12, 0x10000); }},
        {"structure member of its own type",
         [&](std::vector<uint32_t>& c) {
             const uint32_t creatorAt = Get32(c, ctab + 4);
             Put32(c, ctab + creatorAt, Get32(c, ctab + 24)); // member name: the target string
             Put32(c, ctab + creatorAt + 4, typeAt);           // member type: the type itself
             Put32(c, ctab + typeAt + 8, 1u << 16);            // one element, one member
             Put32(c, ctab + typeAt + 12, creatorAt);
         }},
        {"huge array", [&](std::vector<uint32_t>& c) { Put32(c, ctab + typeAt + 8, 0xFFFF); }},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> broken = code;
        c.edit(broken);
        EXPECT_EQ(Measure(broken), 0u) << c.name;
    }
}
