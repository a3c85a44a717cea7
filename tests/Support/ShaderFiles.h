#pragma once
// Reads a shader assembled at build time from the test program's shaders folder.
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Returns the compiled tokens of bin/shaders/<name>.bin, or an empty vector when missing.
std::vector<uint32_t> LoadBuiltShader(const std::string& name);

} // namespace testing_support

namespace testing_support {

// Returns the bytes of bin/shaders/<name>.lhsk (a shader file packed from a manifest), or an
// empty vector when missing.
std::vector<uint8_t> LoadBuiltShaderFile(const std::string& name);

} // namespace testing_support
