#pragma once
// Golden images: byte arrays written out by hand, one comment per field, that the writers must
// reproduce byte for byte and that the program's readers must read back field by field.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <vector>

namespace golden {

using Bytes = std::vector<uint8_t>;

// Equal images, or a failure naming the first offset at which they differ.
inline ::testing::AssertionResult SameBytes(const Bytes& expected, const Bytes& actual)
{
    const size_t n = expected.size() < actual.size() ? expected.size() : actual.size();
    for (size_t i = 0; i < n; ++i) {
        if (expected[i] != actual[i]) {
            std::ostringstream s;
            s << "first difference at offset " << i << " (0x" << std::hex << i << "): expected 0x" << std::setw(2)
              << std::setfill('0') << int(expected[i]) << ", got 0x" << std::setw(2) << int(actual[i]);
            return ::testing::AssertionFailure() << s.str();
        }
    }
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "sizes differ: expected " << expected.size() << ", got "
                                             << actual.size();
    return ::testing::AssertionSuccess();
}

} // namespace golden
