#pragma once
// Writers of the effect data tables: effect definitions (0x05020008), effect sets (0x05020005),
// effect groups (0x05020007), the "VECP" effect categories (0x0502000B), the " MBM"
// attachment-point map (0x05020006) and the item glows (0x05020002). Every field goes at
// the offset the format gives; counts are written as given so that tests can promise more
// records than a file holds.
#include "tools/DataWriters/DataFileWriters.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Definition record, 28 bytes: id at 0, an unread word at 4, the colour 0xAARRGGBB at 8 (blue,
// green, red, alpha bytes), the effect file index (16 bits) at 12, an unread half word at 14,
// the draw-list selector at 16, the priority at 20, the essential flag at 24.
struct S_EFFECT_DEFINITION_DESC {
    std::uint32_t nId = 0;
    std::uint32_t nUnread4 = 0;
    std::uint32_t nColour = 0xFFFFFFFFu;
    std::uint16_t nFileIndex = 0;
    std::uint16_t nUnread14 = 0;
    std::int32_t nDrawList = 1;
    std::uint32_t nPriority = 0;
    std::int32_t nEssential = 0;
};
// The uint32 record count at 0 (the record count unless given), the records from 4.
Bytes BuildEffectDefinitionTable(const std::vector<S_EFFECT_DEFINITION_DESC>& records, std::int64_t count = -1);

// Effect set record, 48 bytes: id 0, sound 4, definition 8, distance 12, continuous 16, start
// time 20, end time 24, volume (float) 28, unread 32, minimum distance 36, maximum distance 40,
// weather mask byte 44, three unread bytes.
struct S_EFFECT_SET_DESC {
    std::uint32_t nId = 0;
    std::uint32_t nSound = 0;
    std::uint32_t nDefinition = 0;
    std::uint32_t nDistance = 0;
    std::int32_t nContinuous = 0;
    std::int32_t nStartTime = 0;
    std::int32_t nEndTime = 0;
    float fVolume = 1.0f;
    std::uint32_t nUnread32 = 0;
    std::uint32_t nMinDistance = 0;
    std::uint32_t nMaxDistance = 0;
    std::uint8_t nWeatherMask = 0;
};
Bytes BuildEffectSetTable(const std::vector<S_EFFECT_SET_DESC>& records, std::int64_t count = -1);

// Group record, 12 bytes: group key 0, definition 4, attachment point set 8.
struct S_EFFECT_GROUP_DESC {
    std::uint32_t nKey = 0;
    std::uint32_t nDefinition = 0;
    std::uint32_t nPointSet = 0;
};
Bytes BuildEffectGroupTable(const std::vector<S_EFFECT_GROUP_DESC>& records, std::int64_t count = -1);

// "VECP": magic at 0, version at 4, int32 count at 8, 12-byte records from 12 (counter index,
// priority offset, limit).
struct S_EFFECT_CATEGORY_DESC {
    std::int32_t nIndex = 0;
    std::int32_t nPriorityOffset = 0;
    std::int32_t nLimit = 300;
};
Bytes BuildEffectCategoryTable(const std::vector<S_EFFECT_CATEGORY_DESC>& records, const std::string& version = "0100",
                               std::int64_t count = -1);

// " MBM": magic " MBM" at 0, version at 4, the uint32 key count at 8 (the block count unless
// given), key blocks from 12: key at 0, uint32 entry count at 4 (the point count unless given),
// 16-byte points from 8 (int32 bone, float x, y, z).
struct S_ATTACH_POINT_DESC {
    std::int32_t nBone = 0;
    float fX = 0.0f;
    float fY = 0.0f;
    float fZ = 0.0f;
};
struct S_ATTACH_BLOCK_DESC {
    std::uint32_t nKey = 0;
    std::vector<S_ATTACH_POINT_DESC> points;
    std::int64_t nCount = -1;
};
// The key of a model number, an attachment class and a point set.
constexpr std::uint32_t AttachKey(std::uint32_t model, std::uint32_t cls, std::uint32_t pointSet)
{
    return (model & 0xFFFFu) << 16 | (cls & 0xFFu) << 8 | (pointSet & 0xFFu);
}
Bytes BuildAttachmentPointMap(const std::vector<S_ATTACH_BLOCK_DESC>& blocks, std::int64_t count = -1,
                              const std::string& version = "0100");

// Item glows: the uint32 record count at 0, 20-byte records from 4 (item id, right-hand offset,
// right-hand size, left-hand offset, left-hand size).
struct S_ITEM_GLOW_DESC {
    std::uint32_t nItemId = 0;
    std::uint32_t nRightOffset = 0;
    std::uint32_t nRightSize = 0;
    std::uint32_t nLeftOffset = 0;
    std::uint32_t nLeftSize = 0;
};
Bytes BuildItemGlowTable(const std::vector<S_ITEM_GLOW_DESC>& records, std::int64_t count = -1);

} // namespace tools
