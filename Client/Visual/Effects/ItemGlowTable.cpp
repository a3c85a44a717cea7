/*
 * Loads the item-glow file into one kept image and indexes its records by item id. The index
 * points into the image instead of copying records, so the image must not change while the index
 * is in use.
 */
#include "Client/Visual/Effects/ItemGlowTable.h"

#include <cstring>

#include "Client/Visual/Effects/EffectDataTables.h"

bool CItemGlowTable::Load(IFileDataManager* files)
{
    Reset();
    std::vector<uint8_t> image;
    if (!files || !ReadWholeEffectFile(*files, kItemGlowFileId, image))
        return false;
    return LoadImage(image.data(), image.size());
}

bool CItemGlowTable::LoadImage(const uint8_t* data, size_t size)
{
    Reset();
    if (!data || size < 4)
        return false;
    m_Image.assign(data, data + size);
    uint32_t count;
    std::memcpy(&count, m_Image.data(), sizeof(count));
    // The count is bounded by the records the file holds.
    const size_t held = (size - 4) / sizeof(S_ITEM_GLOW);
    // A 50-byte file holds (50 - 4) / 20 = 2 whole records, so a count of 5 is cut to 2.
    const size_t n = count < held ? count : held;
    for (size_t i = 0; i < n; ++i) {
        const auto* record = reinterpret_cast<const S_ITEM_GLOW*>(m_Image.data() + 4 + i * sizeof(S_ITEM_GLOW));
        m_Records.emplace(record->nItemId, record);
    }
    return true;
}

const S_ITEM_GLOW* CItemGlowTable::Find(uint32_t itemId) const
{
    const auto it = m_Records.find(itemId);
    return it == m_Records.end() ? nullptr : it->second;
}

void CItemGlowTable::Reset()
{
    // The index goes first, since its pointers lead into the image.
    m_Records.clear();
    m_Image.clear();
    m_Image.shrink_to_fit();
}
