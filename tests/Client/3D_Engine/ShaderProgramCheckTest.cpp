// The check a compiled program passes before the device or D3DX reads it: a sound program is
// measured to its end token; broken opcodes, lengths, registers and constant tables are refused.
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "Support/ShaderFiles.h"
#include "Support/TestWindow.h"
#include "tools/DataWriters/Shaders/ShaderAssembler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Assembles tiny vertex programs in memory, damages copies of them, and asks
// qel2::MeasureProgramTokens for the verdict: the token count through the end token for a sound
// program, 0 for a refused one. The first test looks at the verdict alone; the second also passes
// flags and matches the reason text, so an edit must trip the intended rule. The edits use token
// and byte positions, which is why the vs_2_0 program's size is asserted first. The last test runs
// the check over the built shader files.
const char* const kSource = R"(// One relative constant read.
//@ cArr float4[8] c0
vs_2_0
dcl_position v0
mova a0.x, v0.x
mov oPos, c[a0.x + 1]
)";

// The length goes over in bytes, four per token. Without flags or a reason pointer a caller learns
// just the count or 0.
uint32_t Measure(const std::vector<uint32_t>& code, bool pixel = false)
{
    return qel2::MeasureProgramTokens(reinterpret_cast<const uint8_t*>(code.data()), 4 * uint64_t(code.size()), pixel);
}

// Offsets are in bytes, as in the constant table, and need not fall on a token boundary;
// byteOffset + 4 must stay within the program.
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
    // 0xFFFE in the low half marks a comment token, and bits 16 to 30 hold how many tokens follow
    // it.
    ASSERT_EQ(code[1] & 0xFFFF, 0xFFFEu);
    // Tokens: version, the constant-table comment, then dcl (3), mova (3), mov with its
    // address register (4) and the end token.
    const size_t first = 2 + ((code[1] >> 16) & 0x7FFF);
    // 3 + 3 + 4 + 1 = 11, which puts the mova at first + 3, the mov at first + 6 and its
    // parameters at first + 7 to first + 9, where the edits below reach.
    ASSERT_EQ(code.size(), first + 11);
    const size_t ctab = 12; // byte offset of the table, behind the comment token and its tag
    // The table header takes 28 bytes and the first constant record follows it; byte 12 of that
    // record holds the offset of its type description, counted from the start of the table.
    const uint32_t typeAt = Get32(code, ctab + 28 + 12);

    EXPECT_EQ(Measure(code), code.size());
    EXPECT_EQ(Measure(code, true), 0u) << "a vertex program is no pixel program";

    // For example, 1u << 24 added to the mov token raises its length field from 3 to 4, so the
    // instruction would swallow the end token; clearing bit 31 of first + 4 makes the mova's
    // destination look like an instruction token.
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
             // The start of the creator string is reused as the 8-byte member record, so the table
             // needs no extra room and the comment length stays right.
             const uint32_t creatorAt = Get32(c, ctab + 4);
             // A valid string offset, so that the refusal comes from the type loop and not from
             // the name.
             Put32(c, ctab + creatorAt, Get32(c, ctab + 24)); // member name: the target string
             Put32(c, ctab + creatorAt + 4, typeAt);           // member type: the type itself
             Put32(c, ctab + typeAt + 8, 1u << 16);            // one element, one member
             // Closes the loop: the member list now leads back to this same type, so a walk
             // without a depth limit would not end.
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

namespace {

// A vertex program with a constant definition in the given shader model: version,
// constant-table comment, then def (6 tokens), dcl (3) and mul (4) in the assembler's order, end.
// In shader model 1 the instructions carry no lengths.
std::string DefSource(const char* version)
{
    // The version needs a line of its own, hence the line breaks around it. The mul reads c1 and
    // not the defined c0.
    return std::string("// One defined and one named constant.\n//@ cScale float4 c1\n") + version +
           "\ndef c0, 1, 0.5, 0, 0\ndcl_position v0\nmul oPos, v0, c1\n";
}

std::vector<uint32_t> Assemble(const char* source)
{
    std::vector<uint32_t> code;
    std::string error;
    // EXPECT and not ASSERT, because an ASSERT macro cannot return from a function with a result;
    // the caller must check for an empty program.
    EXPECT_TRUE(tools::AssembleShaderSource(source, code, error)) << error;
    return code;
}

using qel2::kProgramNeedsConstantTable;

// The token after the constant-table comment.
size_t FirstInstruction(const std::vector<uint32_t>& code) { return 2 + ((code[1] >> 16) & 0x7FFF); }

// The first instruction token of an opcode after the constant table (the assembler puts the
// declarations first), or 0.
size_t FindInstruction(const std::vector<uint32_t>& code, uint32_t op)
{
    // Steps token by token, since shader model 1 gives no lengths to jump by. Parameters are
    // skipped by their set bit 31. The def's float values lack that bit, but 1, 0.5 and 0 have a
    // zero low half, so they could match opcode 0 alone.
    for (size_t i = FirstInstruction(code); i < code.size(); ++i)
        if (!(code[i] & 0x80000000u) && (code[i] & 0xFFFF) == op)
            return i;
    // The search starts at index 2 or later, so 0 cannot be a real hit.
    return 0;
}

} // namespace

// Each rule with a program that breaks only it: the reason names what was refused.
TEST(ShaderProgramCheck, EachRuleRefusesTheProgramThatBreaksItAndSaysWhy)
{
    const std::vector<uint32_t> code = Assemble(DefSource("vs_2_0").c_str());
    const std::vector<uint32_t> modelOne = Assemble(DefSource("vs_1_1").c_str());
    ASSERT_FALSE(code.empty());
    ASSERT_FALSE(modelOne.empty());
    ASSERT_EQ(code.size(), FirstInstruction(code) + 14);
    const size_t def = FindInstruction(code, 81), dcl = FindInstruction(code, 31);
    const size_t defOne = FindInstruction(modelOne, 81);
    ASSERT_NE(def, 0u);
    ASSERT_NE(dcl, 0u);
    ASSERT_NE(defOne, 0u);

    // The 0xFFFE cases plant the comment marker inside ordinary data, where a scan token by token
    // would take it for a comment. Flipping bit 24 of token 2 turns the tag CTAB into CTAC: the
    // comment stays well formed, so the flag decides whether it is refused. The last two cases
    // repeat or drop the mul's final parameter before the end token.
    const struct {
        const char* name;
        const std::vector<uint32_t>* program;
        std::function<void(std::vector<uint32_t>&)> edit;
        uint32_t flags;
        const char* reason; // null: accepted
    } cases[] = {
        {"sound", &code, [](std::vector<uint32_t>&) {}, kProgramNeedsConstantTable, nullptr},
        {"sound, shader model 1", &modelOne, [](std::vector<uint32_t>&) {}, kProgramNeedsConstantTable, nullptr},
        {"version 2.255", &code, [](std::vector<uint32_t>& c) { c[0] = 0xFFFE02FF; }, 0, "shader model"},
        {"version 1.255", &code, [](std::vector<uint32_t>& c) { c[0] = 0xFFFE01FF; }, 0, "shader model"},
        {"version 3.1", &code, [](std::vector<uint32_t>& c) { c[0] = 0xFFFE0301; }, 0, "shader model"},
        {"version 4.0", &code, [](std::vector<uint32_t>& c) { c[0] = 0xFFFE0400; }, 0, "shader model"},
        {"vertex version 1.4 (pixel only)", &modelOne, [](std::vector<uint32_t>& c) { c[0] = 0xFFFE0104; }, 0,
         "shader model"},
        {"defined value with 0xFFFE in its low half", &code,
         [&](std::vector<uint32_t>& c) { c[def + 3] = 0x3F80FFFEu; }, 0, "0xFFFE"},
        {"declaration usage token with 0xFFFE in its low half", &code,
         [&](std::vector<uint32_t>& c) { c[dcl + 1] = 0x8000FFFEu; }, 0, "0xFFFE"},
        {"shader model 1 defined value with 0xFFFE in its low half", &modelOne,
         [&](std::vector<uint32_t>& c) { c[defOne + 2] = 0x0000FFFEu; }, 0, "0xFFFE"},
        {"constant table renamed, table asked for", &code, [](std::vector<uint32_t>& c) { c[2] ^= 0x01000000u; },
         kProgramNeedsConstantTable, "no constant table"},
        {"constant table renamed, none asked for", &code, [](std::vector<uint32_t>& c) { c[2] ^= 0x01000000u; }, 0,
         nullptr},
        {"shader model 1 instruction with one parameter too many", &modelOne,
         [&](std::vector<uint32_t>& c) { c.insert(c.end() - 1, c[c.size() - 2]); }, 0, "instruction"},
        {"shader model 1 instruction cut by the end token", &modelOne,
         [&](std::vector<uint32_t>& c) { c.erase(c.end() - 2); }, 0, "register"},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> program = *c.program;
        c.edit(program);
        const char* reason = nullptr;
        const uint32_t tokens = qel2::MeasureProgramTokens(reinterpret_cast<const uint8_t*>(program.data()),
                                                           4 * uint64_t(program.size()), false, c.flags, &reason);
        if (!c.reason) {
            EXPECT_EQ(tokens, program.size()) << c.name << ": " << (reason ? reason : "");
            EXPECT_EQ(reason, nullptr) << c.name;
            continue;
        }
        EXPECT_EQ(tokens, 0u) << c.name;
        // This has to be an ASSERT: the next line builds a std::string from reason, which is
        // undefined for null.
        ASSERT_NE(reason, nullptr) << c.name;
        EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
}

// Every program assembled for the build, in all shader models it uses, passes the check whole.
TEST(ShaderProgramCheck, EveryProgramAssembledForTheBuildMeasuresToItsEndToken)
{
    const std::filesystem::path folder = std::filesystem::path(testing_support::ProgramFolder()) / L"shaders";
    int programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != L".bin")
            continue;
        const std::vector<uint32_t> code = testing_support::LoadBuiltShader(entry.path().stem().string());
        ASSERT_GE(code.size(), 2u) << entry.path().string();
        const bool pixel = (code[0] >> 16) == 0xFFFFu;
        const char* reason = nullptr;
        EXPECT_EQ(qel2::MeasureProgramTokens(reinterpret_cast<const uint8_t*>(code.data()), 4 * uint64_t(code.size()),
                                             pixel, kProgramNeedsConstantTable, &reason),
                  code.size())
            << entry.path().string() << ": " << (reason ? reason : "");
        ++programs;
    }
    // Keeps the test from passing on an empty folder, where the loop would check nothing.
    EXPECT_GT(programs, 20);
}

}  // namespace CALYXO_TEST_FILE
