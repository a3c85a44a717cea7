#pragma once
// The effect point table (data file 0x05020004): 32-byte records {group, index, effect
// definition id, bone index, offset x, y, z (integers in the file, floats once loaded), skip
// flag}, grouped by the key (group << 8) | index in file order.
#include "Client/Data/Files/InputStream.h"

#include <cstdint>
#include <map>
#include <vector>

class IFileDataManager;

constexpr uint32_t kEffectPointFileId = 0x05020004u;
constexpr uint32_t kEffectPointRecordSize = 32;

struct S_EFFECT_POINT {
    int32_t nGroup;        // 0
    int32_t nIndex;        // 4
    int32_t nEffectId;     // 8
    int32_t nBone;         // 12
    float afOffset[3];     // 16 (signed integers in the file)
    int32_t nSkip;         // 28 not 0: no effect
};
static_assert(sizeof(S_EFFECT_POINT) == 32, "effect point record");

class CEffectPointTable {
public:
    // Reads the file whole: false when it cannot be opened, its count claims more records than
    // the file holds, or a read comes up short (the table is then empty).
    bool Load(IFileDataManager& files);
    bool Load(qel2::IInputStream& stream);
    // The records of (group, index) in file order; an empty list when the key is absent.
    const std::vector<S_EFFECT_POINT>& Find(int32_t group, int32_t index) const;
    void Clear();
    size_t GetKeyCount() const { return m_Points.size(); }

private:
    std::map<int32_t, std::vector<S_EFFECT_POINT>> m_Points;
};
