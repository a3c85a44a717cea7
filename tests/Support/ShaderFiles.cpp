/*
 * Loads shader files from the shaders folder under the program's folder, either as 32-bit tokens
 * or as raw bytes. A file that cannot be opened yields no characters, hence an empty vector.
 */
#include "ShaderFiles.h"
#include "TestWindow.h"

#include <fstream>
#include <iterator>

namespace testing_support {

std::vector<uint32_t> LoadBuiltShader(const std::string& name)
{
    std::wstring path = ProgramFolder() + L"shaders\\" + std::wstring(name.begin(), name.end()) + L".bin";
    std::ifstream in(path.c_str(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only whole tokens are kept: a 10-byte file gives 2 tokens, and its last 2 bytes are dropped.
    std::vector<uint32_t> tokens(bytes.size() / 4);
    if (!tokens.empty())
        std::copy(bytes.begin(), bytes.begin() + tokens.size() * 4, reinterpret_cast<char*>(tokens.data()));
    return tokens;
}

} // namespace testing_support

namespace testing_support {

std::vector<uint8_t> LoadBuiltShaderFile(const std::string& name)
{
    std::wstring path = ProgramFolder() + L"shaders\\" + std::wstring(name.begin(), name.end()) + L".lhsk";
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace testing_support
