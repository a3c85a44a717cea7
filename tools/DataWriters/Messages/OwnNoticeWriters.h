#pragma once
// World notices about the own character as they travel on the wire: its mode (129/35), its
// growing values and code bytes (129/57), the sub-area it entered (129/67) and the end of its
// mode (129/74).
#include <array>
#include <cstdint>
#include <string>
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

// Notice 129/1: a session code.
std::vector<uint8_t> WriteSessionCodeNotice(int32_t code);

// Notice 129/48: the mask, then each field whose bit is set, in the wire order of the stat
// notice: value words, stat words (stat[1]..stat[14]), value12, stat3 and stat5, then the
// bonuses (bonus0 and bonus1 as int32, bonus[2]..bonus[13] as int16); with bit 22 and withTail
// the pair stat11, bonus9 ends the record.
struct OwnStats {
    uint32_t mask = 0;
    int32_t value1 = 0, value3 = 0, value4 = 0, value5 = 0, value6 = 0, value12 = 0;
    std::array<int16_t, 15> stat{};
    int32_t bonus0 = 0, bonus1 = 0;
    std::array<int16_t, 14> bonus{};
    bool withTail = true;
};
std::vector<uint8_t> WriteOwnStatsNotice(const OwnStats& stats);

// Notice 129/58: an inspected character with its texts and equipment entries; each entry's
// value30 and the closing sex byte are written only when asked for.
struct InspectEntry {
    int32_t slot = 0, count = 0, itemId = 0;
    std::array<int32_t, 26> values{};
    std::string name;
    bool withValue30 = true;
    int32_t value30 = 0;
};
struct InspectNotice {
    int32_t actorId = 0, value2 = 0, value3 = 0;
    uint8_t look3 = 0, look4 = 0, value42 = 0, valueB = 0, valueC = 0;
    std::string text1, text2, text3;
    std::vector<InspectEntry> entries;
    bool withSex = true;
    uint8_t sex = 0;
};
std::vector<uint8_t> WriteInspectNotice(const InspectNotice& notice);

// Notice 129/59: the point marker's value and position (thousandths), value3 unused.
std::vector<uint8_t> WritePointMarkerNotice(int32_t markerValue, int32_t x, int32_t value3, int32_t z);

// Notice 129/76: the own appearance. Bit 0: value1..value3 and the kind, then the kind's group
// (kinds 1 and 4: lookA, bytes[0], lookC, lookD; kind 2: lookA, bytes[0..8], lookC, lookD; kind
// 3: bytes[0..9] and the counted equipment ids); bit 2 the two name parts; bit 3 value8; bits 4
// to 7 one int32 each; bit 9 value9.
struct OwnAppearance {
    uint32_t mask = 0;
    int16_t value1 = 0, value2 = 0, value3 = 0;
    uint8_t kind = 0;
    int16_t lookA = 0, lookC = 0, lookD = 0;
    std::array<uint8_t, 10> bytes{};
    std::vector<int16_t> equipment;
    std::string nameFirst, nameSecond;
    uint8_t value8 = 0;
    std::array<int32_t, 4> bitValues{};
    int32_t value9 = 0;
};
std::vector<uint8_t> WriteOwnAppearanceNotice(const OwnAppearance& appearance);

// Notice 129/67: no fields.
std::vector<uint8_t> WriteSubAreaNotice();

// Notice 129/74 without its value group (flag 0): the actor whose mode ended.
std::vector<uint8_t> WriteModeEndNotice(int32_t actorId);

} // namespace tools
