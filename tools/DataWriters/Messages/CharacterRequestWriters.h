#pragma once
// The character requests of category 2 as they travel on the wire: request 2/2 (a new character)
// with its fields in wire order after the 4-byte request header.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct NewCharacterRequest {
    uint16_t serial = 0;
    std::string nameFirst, nameSecond, text3;
    int32_t sex = 0;
    int16_t lookWord = 0, value23 = 0;
    uint8_t look3 = 0, look4 = 0;
    uint8_t equip9Id = 0, equip9Value = 0, equip8Value = 0, equip8Id = 0;
    uint8_t look5 = 0, look6 = 0;
    uint8_t equip10Value = 0, bodyType = 0, look7 = 0, option = 0;
};
std::vector<uint8_t> WriteNewCharacterRequest(const NewCharacterRequest& r);

} // namespace tools
