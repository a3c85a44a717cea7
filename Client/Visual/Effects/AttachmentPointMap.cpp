/*
 * Loads lists of bone offsets from a binary image and finds the list that fits an actor's model
 * and a point set. BuildKey packs the actor's traits into the same 32-bit key the image uses,
 * GetPoints turns it into a list, and the position methods carry an entry through its bone's
 * matrix. Lookups that fail share m_Fallback, which only Load fills, so callers have to be ready
 * for an empty list until then.
 */
#include "Client/Visual/Effects/AttachmentPointMap.h"

#include <cstring>
#include <new>

#include "Client/Visual/Effects/EffectActors.h"
#include "Client/Visual/Effects/EffectDataTables.h"

namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kBlockHeaderSize = 8;

// Copied bytewise because p need not be aligned; the bytes are taken in the machine's own order.
uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Object actors by kind: classes 100 to 106.
bool ObjectClass(int32_t kind, uint32_t& cls)
{
    static const struct {
        int32_t nKind;
        uint32_t nClass;
    } kClasses[] = {{13, 100}, {14, 101}, {4, 102}, {9, 103}, {6, 104}, {10, 105}, {7, 106}};
    for (const auto& c : kClasses) {
        if (c.nKind == kind) {
            cls = c.nClass;
            return true;
        }
    }
    return false;
}

} // namespace

IEffectActors& CAttachmentPointMap::Actors() const
{
    return m_pActors ? *m_pActors : GetGameEffectActors();
}

bool CAttachmentPointMap::Load(IFileDataManager* files)
{
    std::vector<uint8_t> image;
    const bool read = files && ReadWholeEffectFile(*files, kAttachmentPointFileId, image);
    const bool parsed = read && Parse(image.data(), image.size());
    // Emptied first, so that repeated loads do not pile up zero points. If the allocation fails
    // the list stays empty.
    m_Fallback.clear();
    S_ATTACH_POINT* zero = new (std::nothrow) S_ATTACH_POINT{0, 0.0f, 0.0f, 0.0f};
    if (zero)
        m_Fallback.emplace_back(zero);
    return parsed;
}

bool CAttachmentPointMap::Parse(const uint8_t* data, size_t size)
{
    // The size is tested before the bytes are compared, so a short image is never read past its
    // end.
    if (!data || size < 4 || std::memcmp(data, " MBM", 4) != 0)
        return false;
    if (size < 8 || std::memcmp(data + 4, "0100", 4) != 0)
        return false;
    if (size < kHeaderSize)
        return false;
    const uint32_t keyCount = ReadU32(data + 8);
    size_t offset = kHeaderSize;
    for (uint32_t k = 0; k < keyCount; ++k) {
        // The offset cannot pass size: it starts at 12 after the header test and each block is
        // checked to fit before it is added, so this subtraction does not wrap.
        const size_t remaining = size - offset;
        if (remaining < 4)
            return false;
        const uint32_t key = ReadU32(data + offset);
        if (remaining < kBlockHeaderSize)
            return false;
        const uint32_t count = ReadU32(data + offset + 4);
        // A key that occurs twice keeps its last list. The list is emptied before the count is
        // tested, so a block cut short leaves its key in the map with an empty list.
        PointList& list = m_Lists[key];
        list.clear();
        // Compared as a count, not as 16 x n bytes, which would wrap for large counts.
        if (count > (remaining - kBlockHeaderSize) / sizeof(S_ATTACH_POINT))
            return false;
        const uint8_t* record = data + offset + kBlockHeaderSize;
        list.reserve(count);
        for (uint32_t i = 0; i < count; ++i, record += sizeof(S_ATTACH_POINT)) {
            S_ATTACH_POINT* point = new (std::nothrow) S_ATTACH_POINT;
            if (!point)
                return false;
            std::memcpy(point, record, sizeof(S_ATTACH_POINT));
            list.emplace_back(point);
        }
        // A block of 3 points takes 8 + 48 = 56 bytes.
        offset += kBlockHeaderSize + size_t(count) * sizeof(S_ATTACH_POINT);
    }
    return true;
}

void CAttachmentPointMap::Clear()
{
    m_Lists.clear();
}

bool CAttachmentPointMap::BuildKey(int32_t actorId, int32_t pointSet, uint32_t& key) const
{
    if (pointSet == 0)
        return false;
    S_EFFECT_ACTOR actor;
    if (!Actors().FindActor(actorId, actor))
        return false;
    uint32_t cls = 0;
    uint32_t number = 0;
    // For a negative id the mask ignores bit 30 and asks that bits 28 and 29 are not both clear:
    // 0xA0000001 counts as an object, 0x80000001 and 0xC0000001 do not and are keyed by their
    // model.
    const bool objectActor =
        actor.nKind != 3 && actor.nId < 0 && (static_cast<uint32_t>(actor.nId) & 0xB0000000u) != 0x80000000u;
    if (objectActor) {
        if (!ObjectClass(actor.nKind, cls))
            return false;
    } else {
        if (!actor.nHasModel)
            return false;
        if (actor.nModelType == 3) {
            cls = 1;
            // For model type 3 the number is the template only when the actor's kind is 3; other
            // kinds use the value of nEquipSlot4.
            number = actor.nKind == 3 ? static_cast<uint32_t>(actor.nTemplate) : actor.nEquipSlot4;
        } else if (actor.nModelType == 2) {
            cls = 3;
            number = static_cast<uint32_t>(actor.nTemplate);
        } else if (actor.nModelType == 0) {
            // The number stays 0 here, so actors of this model type share their lists by sex code
            // alone.
            cls = actor.nSexCode == 1 ? 98 : 99;
        } else {
            cls = 2;
            number = static_cast<uint32_t>(actor.nTemplate);
        }
    }
    // Number 0x0123, class 3 and point set 5 give 0x01230305. Only the low 16 bits of the number
    // and the low 8 of the point set take part, so point sets 5 and 261 share a key.
    key = (number & 0xFFFFu) << 16 | cls << 8 | (static_cast<uint32_t>(pointSet) & 0xFFu);
    return true;
}

const CAttachmentPointMap::PointList& CAttachmentPointMap::GetPoints(int32_t actorId, int32_t pointSet) const
{
    // The answer is a reference into this object, so it must not be held across Load, Parse or
    // Clear.
    uint32_t key = 0;
    if (!BuildKey(actorId, pointSet, key))
        return m_Fallback;
    const auto it = m_Lists.find(key);
    return it == m_Lists.end() ? m_Fallback : it->second;
}

bool CAttachmentPointMap::GetHandUse(int32_t actorId, int32_t pointSet, int32_t& left, int32_t& right) const
{
    left = 0;
    right = 0;
    const PointList& points = GetPoints(actorId, pointSet);
    if (points.empty())
        return false;
    S_EFFECT_ACTOR actor;
    if (!Actors().FindActor(actorId, actor) || (actor.nKind != 1 && actor.nKind != 2) || !actor.nHasModel ||
        actor.nModelType != 0)
        return true;
    int32_t leftBone = -1;
    int32_t rightBone = -1;
    if (actor.nSexCode == 1) {
        // Bone 38 is the right hand for sex code 1 but the left hand for sex code 2, so the code
        // has to be known before any bone is compared.
        leftBone = 36;
        rightBone = 38;
    } else if (actor.nSexCode == 2) {
        leftBone = 38;
        rightBone = 40;
    } else {
        return true;
    }
    // The walk does not stop at a match, since one list may name both hands. The fallback's bone 0
    // sets neither flag.
    for (const auto& point : points) {
        if (point->nBone == leftBone)
            left = 1;
        if (point->nBone == rightBone)
            right = 1;
    }
    return true;
}

S_VECTOR4 CAttachmentPointMap::GetAttachmentPointPosition(const S_ATTACH_POINT& entry,
                                                          const S_EFFECT_ACTOR_MODEL& model) const
{
    S_MATRIX44 bone;
    if (!Actors().GetBoneMatrix(model.target.nActorId, entry.nBone, bone))
        return model.vReferencePoint;
    S_VECTOR4 out;
    // With w = 1 the bone's translation applies to the offset as well as its rotation.
    Vec4Transform(&out, bone, {entry.fX, entry.fY, entry.fZ, 1.0f});
    return out;
}

bool CAttachmentPointMap::GetFirstAttachmentPoint(S_VECTOR4& out, const S_EFFECT_ACTOR_MODEL& model,
                                                  int32_t actorId, int32_t pointSet) const
{
    const PointList& points = GetPoints(actorId, pointSet);
    if (points.empty())
        return false;
    // The list is chosen by actorId but the bone is read from the model's own actor, so both
    // should name the same actor, as they do in CBeamEffect::UpdatePoints.
    const S_ATTACH_POINT& first = *points.front();
    S_MATRIX44 bone;
    if (Actors().GetBoneMatrix(model.target.nActorId, first.nBone, bone)) {
        Vec4Transform(&out, bone, {first.fX, first.fY, first.fZ, 1.0f});
    } else {
        out = {model.vPosition.x, model.vPosition.y + 100.0f, model.vPosition.z, 1.0f};
    }
    return true;
}
