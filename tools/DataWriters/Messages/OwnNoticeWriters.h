#pragma once
// World notices about the own character as they travel on the wire: its mode (129/35), its
// growing values and code bytes (129/57), the sub-area it entered (129/67) and the end of its
// mode (129/74).
#include <cstdint>
#include <vector>

namespace tools {

// Notice 129/35: the amount, the mode (1..5) and the value byte.
std::vector<uint8_t> WriteOwnModeNotice(int32_t amount, uint8_t mode, uint8_t value);

// Notice 129/57: the mask, then each field whose bit is set, in wire order (bit 2 value23, bit 3
// value24, bit 4 value25, bit 0 value40, bit 1 value42, bit 5 value57, bit 6 code and its value).
struct OwnValues {
    uint32_t mask = 0;
    int16_t value23 = 0, value24 = 0, value25 = 0;
    uint8_t value40 = 0, value42 = 0, value57 = 0;
    uint8_t code = 0, codeValue = 0;
};
std::vector<uint8_t> WriteOwnValuesNotice(const OwnValues& values);

// Notice 129/67: no fields.
std::vector<uint8_t> WriteSubAreaNotice();

// Notice 129/74 without its value group (flag 0): the actor whose mode ended.
std::vector<uint8_t> WriteModeEndNotice(int32_t actorId);

} // namespace tools
