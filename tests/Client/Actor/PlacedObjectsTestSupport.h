#pragma once
// A geometry entry built in memory and a placed-object side that records what the object
// holders ask of it, for the object holder and object actor tests.
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "Client/Actor/PlacedObjects.h"
#include "Client/Data/Formats/OgfEntry.h"


// A geometry entry: element counts per group 1..7 laid out one group after the other, the
// shape table T[i] = 10 + i, element values 100 x group + slot.
inline std::vector<uint8_t> GeometryEntry(const std::vector<int32_t>& counts)
{
    int32_t total = 0;
    for (int32_t c : counts)
        total += c;
    // The size follows the sum of the counts, so {2, 0, 1} reserves three elements. The zero fill
    // supplies each byte that is not written below.
    std::vector<uint8_t> bytes(kOgfElementOffset + kOgfElementSize * total, 0);
    auto put = [&](size_t offset, int32_t v) { std::memcpy(&bytes[offset], &v, 4); };
    for (int i = 0; i < 8; ++i)
        put(kOgfShapeTableOffset + 4 * i, 10 + i);
    int32_t first = 0;
    for (int g = 1; g <= 7; ++g) {
        // A group past the end of the list gets count 0 but still a first index: {2, 0, 1} gives
        // firsts 0, 2, 2, 3, 3, 3, 3.
        const int32_t count = g <= static_cast<int>(counts.size()) ? counts[g - 1] : 0;
        put(kOgfGroupCountOffset + 4 * (g - 1), count);
        put(kOgfGroupFirstOffset + 4 * (g - 1), first);
        for (int32_t e = 0; e < count; ++e) {
            const size_t at = kOgfElementOffset + kOgfElementSize * (first + e);
            // Word 0 holds 500 + g, so the slots begin at word 1. Slot 7 ends at byte 32, where
            // the matrix starts.
            put(at, 500 + g);
            for (int s = 1; s <= 7; ++s)
                put(at + 4 * s, 100 * g + s);
            const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            std::memcpy(&bytes[at + 32], identity, sizeof(identity));
        }
        first += count;
    }
    return bytes;
}

class CFakePlacedObjects : public IPlacedObjects {
public:
    CFakePlacedObjects() { m_pPrevious = SetPlacedObjects(this); }
    ~CFakePlacedObjects() override { SetPlacedObjects(m_pPrevious); }
    bool HasGeometryResource() const override { return resource; }
    const uint8_t* FindGeometryEntry(uint16_t, size_t& size) const override
    {
        size = entry.size();
        return entry.empty() ? nullptr : entry.data();
    }
    // Handle 0 (none left) once zeroHandleAt handles were given.
    int32_t NextObjectId() override
    {
        // The count runs only while the limit is on. With zeroHandleAt 2, two calls get real
        // handles and the third gets 0.
        if (zeroHandleAt >= 0 && given++ >= zeroHandleAt)
            return 0;
        return nextHandle++;
    }
    bool CreatePlacedObject(int32_t handle, int32_t typeId, const float*) override
    {
        // A refused creation is not recorded, so placed stays at failAfter entries and later calls
        // fail too.
        if (failAfter >= 0 && static_cast<int32_t>(placed.size()) >= failAfter)
            return false;
        placed.push_back({handle, typeId});
        return true;
    }
    void SetPlacedObjectAlpha(int32_t handle, int32_t percent, int32_t fade) override
    {
        alphas.push_back({handle, percent, fade});
    }
    void SetPlacedObjectState(int32_t handle, int32_t value) override { states.push_back({handle, value}); }
    void ReleasePlacedObject(int32_t handle, int32_t fade) override { released.push_back({handle, fade}); }
    bool AddCollisionObject(int32_t, int32_t shape, float, float, float, float) override
    {
        shapes.push_back(shape);
        return true;
    }
    bool RemoveCollisionObject(int32_t) override
    {
        ++removals;
        return true;
    }
    void MoveCollisionObject(int32_t id, float x, float y, float z, float angle) override
    {
        moves.push_back({static_cast<float>(id), x, y, z, angle});
    }

    std::vector<uint8_t> entry;
    int32_t nextHandle = 1;
    // A negative value switches this limit off, as it does for zeroHandleAt.
    int32_t failAfter = -1;
    int32_t zeroHandleAt = -1;
    int32_t given = 0;
    bool resource = true;
    std::vector<std::pair<int32_t, int32_t>> placed;
    std::vector<std::array<int32_t, 3>> alphas;
    std::vector<std::pair<int32_t, int32_t>> states;
    std::vector<std::pair<int32_t, int32_t>> released;
    std::vector<int32_t> shapes;
    int removals = 0;
    std::vector<std::array<float, 5>> moves;   // id, x, y, z, angle

private:
    IPlacedObjects* m_pPrevious = nullptr;
};

