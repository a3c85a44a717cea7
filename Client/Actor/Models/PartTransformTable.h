#pragma once
// The per-part transform overrides of a model: 128 entries, each naming the model part an extra
// matrix applies to (-1: the entry is free; a free entry holds the identity), and a flag that
// stays 1 while any entry is in use.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

struct S_PART_TRANSFORM {
    int32_t nPart = -1;
    S_MATRIX44 mMatrix;
};

class CPartTransformTable {
public:
    static constexpr int32_t kEntries = 128;

    CPartTransformTable();

    // A part of 0 or more puts the rotation (radians) about that axis into entry index; a
    // negative part frees the entry. An index outside 0..127 is ignored.
    void SetRotationX(int32_t index, float angle, int32_t part);
    void SetRotationY(int32_t index, float angle, int32_t part);
    void SetRotationZ(int32_t index, float angle, int32_t part);
    // As the rotations, with the identity rotation and the translation row (x, y, z, 1).
    void SetTranslation(int32_t index, float x, float y, float z, int32_t part);
    // The highest index in use, setting the any-set flag to 1; -1 with the flag 0 when none is.
    int32_t FindLastUsed();

    int32_t IsAnySet() const { return m_nAnySet; }
    // Entry 0..127; null outside.
    const S_PART_TRANSFORM* GetEntry(int32_t index) const
    {
        return index >= 0 && index < kEntries ? &m_aEntries[index] : nullptr;
    }

private:
    void Set(int32_t index, const S_MATRIX44& matrix, int32_t part);

    int32_t m_nAnySet = 0;
    S_PART_TRANSFORM m_aEntries[kEntries];
};
