#pragma once
// Builds the constant-table comment block ("CTAB") that compiled Direct3D 9 shader code carries,
// so that constants can be looked up by name at run time, and inserts it into assembled code.
// The assembler we have emits code without this block; shader sources therefore declare their
// constants in lines of the form
//     //@ <name> <type>[<elements>] <register>
// e.g. "//@ g_matW2C float4x4 c0", "//@ g_afData float4[8] c8", "//@ g_Tex0 sampler2D s0".
// Matrices are declared row-major: SetMatrix puts row k of the matrix into register k, so a
// program transforms a row vector by weighting the rows (mul/mad), not with m4x4.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct S_SHADER_CONSTANT_DECL {
    std::string name;
    std::string type;        // float, float2..4, float4x4, float4x3, float3x4, int, int4, bool, sampler2D, sampler3D, samplerCUBE
    uint16_t elements = 1;   // array length (1 for a single value)
    char registerSet = 'c';  // 'c' float4, 'i' int4, 'b' bool, 's' sampler
    uint16_t registerIndex = 0;
};

// Parses every "//@" declaration in a shader source. Returns false and sets error on a bad line.
bool ParseShaderConstantDecls(const std::string& source, std::vector<S_SHADER_CONSTANT_DECL>& out,
                              std::string& error);

// Fails when a register the source defines itself ("def", "defi", "defb") lies inside a declared
// constant: the definition would override the value the engine sets there. Called by the parser.
bool CheckDefinedConstants(const std::string& source, const std::vector<S_SHADER_CONSTANT_DECL>& decls,
                           std::string& error);

// Number of registers a declaration occupies.
uint16_t ShaderConstantRegisterCount(const S_SHADER_CONSTANT_DECL& decl);

// The comment block's payload (starting with the 'CTAB' four-character code), padded to whole
// 32-bit words. versionToken is the shader's first token (e.g. 0xFFFE0200 for vs_2_0).
bool BuildConstantTableBlock(const std::vector<S_SHADER_CONSTANT_DECL>& decls, uint32_t versionToken,
                             std::vector<uint32_t>& out, std::string& error);

// Inserts the block as a comment token right after the version token of the code. D3DX only
// searches comments before the end token, so appending would not be found.
bool InsertConstantTable(const std::vector<uint32_t>& code, const std::vector<uint32_t>& block,
                         std::vector<uint32_t>& out, std::string& error);

} // namespace tools
