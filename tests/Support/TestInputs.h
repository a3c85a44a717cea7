#pragma once
// Inputs that once broke a reader, kept in tests/Bench/Robustness/Cases (the robustness runner
// starts from them too): the build gives every test program the folder's path as
// CALYXO_TEST_INPUTS.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

// The bytes of the kept input <name>, or an empty vector when it cannot be read.
inline std::vector<uint8_t> ReadTestInput(const std::string& name)
{
#ifdef CALYXO_TEST_INPUTS
    std::ifstream in(std::string(CALYXO_TEST_INPUTS) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
#else
    (void)name;
    return {};
#endif
}

} // namespace testing_support
