#pragma once
// The records of the category-31 location list as they travel. Integers are big-endian; an id
// array is a count byte and an int32 per id; a text is a count byte and its UTF-8 bytes (an empty
// text the single byte 0). Comments give each field's offset from the record's first byte.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// 31/1: the head alone.
std::vector<uint8_t> WriteLocationCodesRequest(uint16_t serial);
// 31/2: value1 +4 (int32), value2 +8 (int16), value3 +10 (int16), b1..b5 +12..+16.
struct LocationFilter {
    int32_t value1 = 0;
    int16_t value2 = 0;
    int16_t value3 = 0;
    uint8_t b[5] = {};
};
std::vector<uint8_t> WriteLocationFetchRequest(uint16_t serial, const LocationFilter& filter);
// 31/3: kind +4 (byte), the code array from +5.
std::vector<uint8_t> WriteLocationBatchRequest(uint16_t serial, uint8_t kind, const std::vector<int32_t>& codes);
// 31/4: kind +4 (byte), entry id +5 (int32).
std::vector<uint8_t> WriteLocationDetailRequest(uint16_t serial, uint8_t kind, int32_t entryId);

// 31/1: the code array from +6 (status 1 only).
std::vector<uint8_t> WriteLocationCodesReply(uint16_t serial, int16_t status, const std::vector<int32_t>& codes);
// 31/2: the code array from +6, then the kind byte (status 1 only).
std::vector<uint8_t> WriteLocationFetchReply(uint16_t serial, int16_t status, const std::vector<int32_t>& codes,
                                             uint8_t kind);
// One record of 31/3: e1, e2, e3 (int32), e4 (int16), six bytes, two texts.
struct LocationEntry {
    int32_t e1 = 0;
    int32_t e2 = 0;
    int32_t e3 = 0;
    int16_t e4 = 0;
    uint8_t c[6] = {};
    std::string name1;
    std::string name2;
};
// 31/3: value +6 (int32), count +10 (int32), then the entries (status 1 only).
std::vector<uint8_t> WriteLocationRecordsReply(uint16_t serial, int16_t status, int32_t value,
                                               const std::vector<LocationEntry>& entries);
// 31/4: name from +6, then the text (status 1 only).
std::vector<uint8_t> WriteLocationDetailReply(uint16_t serial, int16_t status, const std::string& name,
                                              const std::string& text);

} // namespace tools
