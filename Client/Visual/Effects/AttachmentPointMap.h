#pragma once
// The attachment-point map " MBM" (0x05020006): for an actor and a point set, the bones of the
// actor's model that effects follow and the offsets on those bones. Keys are built from the
// actor's model (model number, attachment class, point set); a lookup that finds nothing
// answers the fallback list, which holds one zero point (bone 0, no offset) from the first load
// on and nothing before it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Client/Base/VectorMath.h"

class IEffectActors;
class IFileDataManager;
struct S_EFFECT_ACTOR_MODEL;

constexpr uint32_t kAttachmentPointFileId = 0x05020006u;

#pragma pack(push, 1)
struct S_ATTACH_POINT {
    int32_t nBone; // +0  bone index of the actor's model
    float fX;      // +4  offset in the bone's space
    float fY;      // +8
    float fZ;      // +12
};
static_assert(sizeof(S_ATTACH_POINT) == 16, "attachment points are 16 bytes");
#pragma pack(pop)

class CAttachmentPointMap {
public:
    using PointList = std::vector<std::unique_ptr<S_ATTACH_POINT>>;

    // Reads the file whole and parses it, then gives the fallback list its one zero point
    // whatever happened; true only when opening, reading and parsing succeeded. Keys read again
    // replace their lists; the map is not emptied first.
    bool Load(IFileDataManager* files);
    // Parses a file image into the map; keys parsed before a failure stay.
    bool Parse(const uint8_t* data, size_t size);
    // Frees every list and empties the map; the fallback list stays as it is.
    void Clear();

    // Never null: the key's list, or the fallback list for point set 0, an actor without a key
    // or a key that is not in the map.
    const PointList& GetPoints(int32_t actorId, int32_t pointSet) const;
    // Both flags cleared; false when the list is empty; else each flag set when an entry names
    // that hand's bone (player characters of model type 0 only) and true.
    bool GetHandUse(int32_t actorId, int32_t pointSet, int32_t& left, int32_t& right) const;
    // The key of an actor and a point set; false when none can be built.
    bool BuildKey(int32_t actorId, int32_t pointSet, uint32_t& key) const;

    // The entry's offset through its bone's world matrix; the model's reference point when the
    // model has no such bone.
    S_VECTOR4 GetAttachmentPointPosition(const S_ATTACH_POINT& entry, const S_EFFECT_ACTOR_MODEL& model) const;
    // False for an empty list; else the first entry through its bone's matrix, or without that
    // bone the model's position raised by 100 (w = 1).
    bool GetFirstAttachmentPoint(S_VECTOR4& out, const S_EFFECT_ACTOR_MODEL& model, int32_t actorId,
                                 int32_t pointSet) const;

    size_t GetKeyCount() const { return m_Lists.size(); }
    // The list stored under a key; null when the key is not in the map.
    const PointList* FindKey(uint32_t key) const
    {
        const auto it = m_Lists.find(key);
        return it == m_Lists.end() ? nullptr : &it->second;
    }
    // The actors the keys are built from (the program's by default).
    void SetActors(IEffectActors* actors) { m_pActors = actors; }

private:
    IEffectActors& Actors() const;

    std::map<uint32_t, PointList> m_Lists;
    PointList m_Fallback;
    IEffectActors* m_pActors = nullptr;
};
