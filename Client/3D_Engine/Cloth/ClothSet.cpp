/*
 * Builds, steps and tears down the simulated cloth sheets and ponytails of one model instance.
 * Create lays out the set and its two pointer arrays in one block, readies the work-buffer user
 * and then builds an object per record, so an array index is also a record index. Step advances
 * the objects not masked out for the instance's current group and writes the ponytail results into
 * its node matrices. The other operations fan out to the non-null entries, and Destroy releases
 * the objects, then the user, then the block.
 */
#include "Client/3D_Engine/Cloth/ClothSet.h"

#include <new>

#include "Client/3D_Engine/Cloth/ClothMath.h"
#include "Client/3D_Engine/Cloth/ClothObject.h"
#include "Client/3D_Engine/Cloth/PonytailObject.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"

namespace qel2 {

namespace {

// Adding 15 and clearing the low four bits gives the next multiple of 16: 0 stays 0, 16 stays 16
// and 17 becomes 32.
uint32_t RoundUp16(uint32_t bytes)
{
    return (bytes + 15u) & ~15u;
}

uint32_t HeadBytes()
{
    return RoundUp16(uint32_t(sizeof(CClothSet)));
}

// True when some item of the group draws cloth record i.
bool GroupDrawsCloth(const CModelData* model, const S_MODEL_GROUP* group, uint32_t record)
{
    for (uint32_t k = 0, n = group->nItems0 + group->nItems1; k < n; ++k) {
        const S_MODEL_ITEM* item = model->GetItem(group, k);
        if (item && item->nWord4 == 1 && item->nWord5 == record)
            return true;
    }
    return false;
}

}  // namespace

// With 8-byte pointers, 3 cloths and 1 ponytail take 32 bytes (24 rounded up) and 16 bytes (8
// rounded up) after the head. Create must place the arrays with the same rounding.
uint32_t CClothSet::BlockSize(uint32_t cloths, uint32_t ponytails)
{
    return HeadBytes() + RoundUp16(cloths * uint32_t(sizeof(void*))) + RoundUp16(ponytails * uint32_t(sizeof(void*)));
}

CClothSet* CClothSet::Create(CModelInstance* instance, IModelAttachment* source, IMemoryAllocator* allocator,
                             uint32_t extraBindingCapacity)
{
    CModelData* model = instance ? instance->GetModelData() : nullptr;
    if (!model || !allocator)
        return nullptr;
    const uint32_t cloths = model->GetClothCount(), ponytails = model->GetPonytailCount();
    if (cloths == 0 && ponytails == 0)
        return nullptr;
    // The model reader bounds the record counts; the guard keeps the size arithmetic in range.
    if (cloths > 0xFFFFu || ponytails > 0xFFFFu)
        return nullptr;
    void* block = allocator->AllocAligned(BlockSize(cloths, ponytails), 16);
    if (!block)
        return nullptr;
    CClothSet* set = new (block) CClothSet();
    uint8_t* bytes = static_cast<uint8_t*>(block);
    set->m_ppCloths = reinterpret_cast<CClothObject**>(bytes + HeadBytes());
    set->m_ppPonytails =
        reinterpret_cast<CPonytailObject**>(bytes + HeadBytes() + RoundUp16(cloths * uint32_t(sizeof(void*))));
    set->m_pInstance = instance;
    InitClothWorkUser(&set->m_User);
    SetClothWorkAllocator(&set->m_User, allocator);

    CModelData* parent = instance->GetLinkedModelData();
    const uint32_t list0 = model->GetGroupCount(0);
    for (uint32_t i = 0; i < cloths; ++i) {
        CClothObject* object =
            CClothObject::Create(&set->m_User, model->GetCloth(i), model, source, parent, extraBindingCapacity);
        // A failed object is stored as null and still counted, which keeps later records at their
        // own index; one bad record does not fail the set.
        set->m_ppCloths[i] = object;
        ++set->m_nCloths;
        if (!object)
            continue;
        object->AddRef();
        // A set bit means the object is skipped while that group is current. With three groups of
        // which only group 1 draws this record, the mask is binary 101.
        uint32_t mask = 0;
        for (uint32_t g = 0; g < list0; ++g) {
            const S_MODEL_GROUP* group = model->GetGroup(0, g);
            if (!group || !GroupDrawsCloth(model, group, i))
                mask |= 1u << (g & 31);
        }
        object->AddGroupMask(mask);
    }
    for (uint32_t i = 0; i < ponytails; ++i) {
        CPonytailObject* object =
            CPonytailObject::Create(&set->m_User, model->GetPonytail(i), model, source, parent, extraBindingCapacity);
        set->m_ppPonytails[i] = object;
        ++set->m_nPonytails;
        if (object)
            object->AddRef();
    }
    return set;
}

template <class F> void CClothSet::ForEach(F&& f)
{
    for (uint32_t i = 0; i < m_nCloths; ++i)
        if (m_ppCloths[i])
            f(*m_ppCloths[i]);
    for (uint32_t i = 0; i < m_nPonytails; ++i)
        if (m_ppPonytails[i])
            f(*m_ppPonytails[i]);
}

void CClothSet::Step(float dt)
{
    // The group index must be folded with & 31 just as in Create, or the bit would not match the
    // masks. Without an instance, group 0 is assumed.
    const uint32_t bit = 1u << ((m_pInstance ? m_pInstance->GetGroupIndex() : 0u) & 31);
    for (uint32_t i = 0; i < m_nCloths; ++i) {
        CClothObject* object = m_ppCloths[i];
        if (object && !(object->GetGroupMask() & bit))
            object->Step(dt);
    }
    for (uint32_t i = 0; i < m_nPonytails; ++i) {
        CPonytailObject* object = m_ppPonytails[i];
        if (!object || (object->GetGroupMask() & bit))
            continue;
        object->Step(dt);
        // Comes after the step because it reads the segment and anchor matrices the step leaves
        // behind. A masked ponytail leaves the node matrices as they are.
        WritePonytailMatrices(*object);
    }
}

void CClothSet::WritePonytailMatrices(const CPonytailObject& ponytail)
{
    if (!m_pInstance)
        return;
    S_MATRIX44* matrices = m_pInstance->GetNodeMatrices();
    const uint32_t rows = m_pInstance->GetNodeCount();
    const S_PONYTAIL_SEGMENT* segments = ponytail.GetSegments();
    for (uint32_t k = 0, n = ponytail.GetSegmentCount(); matrices && k < n; ++k) {
        if (segments[k].node < 0)
            continue;
        // Rows past the instance's matrices (a skeleton other than the rest one) are not written.
        const int32_t r = m_pInstance->MapIndex(uint32_t(segments[k].node));
        if (r >= 0 && uint32_t(r) < rows)
            MatrixProduct(&matrices[r], segments[k].matrix, ponytail.GetAnchorMatrix());
    }
}

void CClothSet::ResetAll()
{
    ForEach([](CClothBaseObject& o) { o.SetFlags(CClothBaseObject::kFlagResetRequested); });
}

void CClothSet::SetAccelerationLimitEnabled(bool on)
{
    ForEach([on](CClothBaseObject& o) {
        if (on)
            o.SetFlags(CClothBaseObject::kFlagAccelerationLimit);
        else
            o.ClearFlags(CClothBaseObject::kFlagAccelerationLimit);
    });
}

void CClothSet::SetAccelerationLimits(float linear, float angular)
{
    ForEach([linear, angular](CClothBaseObject& o) { o.SetAccelerationLimits(linear, angular); });
}

void CClothSet::SetActive(bool on)
{
    ForEach([on](CClothBaseObject& o) { o.SetActive(on); });
}

void CClothSet::BindModel()
{
    // Reads the link at the moment of the call, so it has to be repeated when the instance is
    // linked elsewhere.
    BindParentModel(m_pInstance ? m_pInstance->GetLinkedModelData() : nullptr);
}

void CClothSet::BindParentModel(CModelData* parent)
{
    ForEach([parent](CClothBaseObject& o) { o.BindModel(parent); });
}

void CClothSet::UnbindModel()
{
    BindParentModel(nullptr);
}

void CClothSet::ReleaseObjects()
{
    for (uint32_t i = m_nCloths; i-- > 0;) {
        if (m_ppCloths[i])
            m_ppCloths[i]->Release();
        m_ppCloths[i] = nullptr;
    }
    for (uint32_t i = m_nPonytails; i-- > 0;) {
        if (m_ppPonytails[i])
            m_ppPonytails[i]->Release();
        m_ppPonytails[i] = nullptr;
    }
    // With the counts at zero a second call does nothing and the getters return null for every
    // index.
    m_nCloths = 0;
    m_nPonytails = 0;
}

void CClothSet::Destroy()
{
    ReleaseObjects();
    // Copied out first: the member lives inside the block, so it can't be read once the destructor
    // has run. The objects go before the user because they were created against it.
    IMemoryAllocator* allocator = m_User.allocator;
    ReleaseClothWorkUser(&m_User);
    this->~CClothSet();
    allocator->Free(this);
}

}  // namespace qel2
