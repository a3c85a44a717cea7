#pragma once
// Assembles Direct3D 9 shader assembly with D3DX and inserts the constant table that the
// source's "//@" lines declare, giving code whose constants can be found by name.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// False with a message when a declaration is bad or the assembler refuses the source.
bool AssembleShaderSource(const std::string& source, std::vector<uint32_t>& code, std::string& error);

} // namespace tools
