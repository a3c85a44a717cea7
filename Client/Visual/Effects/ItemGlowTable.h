#pragma once
// The item-glow table (0x05020002): for an item id, where and how large the glow of the item
// held in the right hand and, when its left-hand size is not 0, in the left hand is. The file is
// read whole and kept; the first record of an item id wins.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class IFileDataManager;

constexpr uint32_t kItemGlowFileId = 0x05020002u;

#pragma pack(push, 1)
struct S_ITEM_GLOW {
    uint32_t nItemId;      // +0
    uint32_t nRightOffset; // +4  the four values are turned into floats when used
    uint32_t nRightSize;   // +8
    uint32_t nLeftOffset;  // +12
    uint32_t nLeftSize;    // +16 0: the item glows on the right hand only
};
static_assert(sizeof(S_ITEM_GLOW) == 20, "item-glow records are 20 bytes");
#pragma pack(pop)

class CItemGlowTable {
public:
    // A file that cannot be opened leaves the table empty, a short read inserts nothing; no
    // record past the end of the file is read. True when records were read.
    bool Load(IFileDataManager* files);
    bool LoadImage(const uint8_t* data, size_t size);
    // Null when the item has no record.
    const S_ITEM_GLOW* Find(uint32_t itemId) const;
    void Reset();
    size_t GetCount() const { return m_Records.size(); }

private:
    std::vector<uint8_t> m_Image;
    std::map<uint32_t, const S_ITEM_GLOW*> m_Records;
};
