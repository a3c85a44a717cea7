#pragma once
// The character data replies of category 2 as they travel on the wire: the own character's full
// data (2/4), the own state value (2/5), the character list (2/7) and the skill slot pages (2/34).
// Each writes its fields in wire order after the reply header.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct OwnPlayerInfo {
    uint16_t serial = 0;
    int32_t value1 = 0, value2 = 0;
    std::array<int32_t, 4> gauges{};
    int32_t clanId = 0, worldStamp = 0, x = 0, y = 0, z = 0;
    int32_t money = 0, moveSpeed = 0, stateWord = 0, value15 = 0, value16 = 0;
    std::vector<int32_t> codeValues, list5, list4;
    int16_t shapeWord = 0, bodyWord = 0, titleWord = 0;
    std::array<int16_t, 3> levelWords{};
    std::vector<int16_t> conditionIds, conditionValues;
    uint8_t sex = 0, look3 = 0, look4 = 0;
    std::array<uint8_t, 7> lookBytes{};
    uint8_t bodyType = 0, levelByte = 0, showFlagA = 0, direction = 0, showFlagB = 0, clanMark = 0, clanRank = 0;
    std::vector<uint8_t> codeBytes, conditionBytes, bytes47, block25;
    std::vector<int16_t> list;   // an int32 count, then the values
    uint8_t value50 = 0;
    std::string nameFirst, nameSecond, text53, text11, text41, ownText, clanName, titleText;
    std::vector<uint8_t> bytes59;
    bool hasOwnIndex = true;
    int16_t ownIndex = 0;
};
std::vector<uint8_t> WriteOwnPlayerInfoReply(const OwnPlayerInfo& r);

std::vector<uint8_t> WriteOwnStateValueReply(uint16_t serial, int16_t value);

struct CharacterListEntry {
    int32_t characterId = 0, detailValue = 0, locationCode = 0;
    std::array<int32_t, 8> equipment{};
    int32_t value = 0;
    int16_t shapeWord = 0, bodyWord = 0;
    std::array<uint8_t, 9> lookBytes{};
    uint8_t slot = 0;
    std::string nameFirst, nameSecond, text3;
};
std::vector<uint8_t> WriteCharacterListReply(uint16_t serial, const std::vector<CharacterListEntry>& entries);

struct SkillSlotsReply {
    uint16_t serial = 0;
    int32_t page = 0;
    std::array<std::vector<int32_t>, 8> pageSkills;
    std::array<std::vector<uint8_t>, 8> pageLevels;
    std::vector<int32_t> slotValues;
    struct Mark {
        int32_t skillId, value2, value3;
        uint8_t level;
    };
    std::vector<Mark> marks;
    bool hasTail = false;
    std::vector<uint8_t> bytes7, bytes5;
};
std::vector<uint8_t> WriteSkillSlotsReply(const SkillSlotsReply& r);

} // namespace tools
