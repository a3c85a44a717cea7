#pragma once
// The simulated objects of one model instance: a cloth sheet per cloth record and a ponytail per
// ponytail record of the model's cloth data. Every operation applies to each object in turn,
// cloth sheets first in record order, then ponytails; entries whose object could not be built
// stay null and are skipped.
//
// The set is one block from the caller's allocator: the work-buffer user record, the counts, the
// two pointer arrays and the instance, then the arrays themselves (each rounded up to 16 bytes).
#include <cstdint>

#include "Client/3D_Engine/Cloth/ClothWorkBuffer.h"

namespace qel2 {

class CClothBaseObject;
class CClothObject;
class CModelData;
class CModelInstance;
class CPonytailObject;
class IMemoryAllocator;
class IModelAttachment;

class CClothSet {
public:
    // Null, without allocating, when the instance's model has neither cloth nor ponytail records
    // or when the block cannot be allocated. The objects read node matrices through source.
    static CClothSet* Create(CModelInstance* instance, IModelAttachment* source, IMemoryAllocator* allocator,
                             uint32_t extraBindingCapacity);
    // Bytes of the block for the given counts.
    static uint32_t BlockSize(uint32_t cloths, uint32_t ponytails);

    // One frame: every object not masked out for the instance's current mesh group is stepped;
    // each stepped ponytail's segment matrices then replace the instance's node matrices of
    // their nodes (segment x anchor).
    void Step(float dt);
    // Every object re-places itself from the model on its next step.
    void ResetAll();
    void SetAccelerationLimitEnabled(bool on);
    // The limits are kept squared.
    void SetAccelerationLimits(float linear, float angular);
    // Off pauses every object (it then only follows its anchor); on ends the pause.
    void SetActive(bool on);
    // Hands every object the model data of the instance's parent (or null without one).
    void BindModel();
    // The same with the parent's model data given, for owners that link instances themselves.
    void BindParentModel(CModelData* parent);
    void UnbindModel();
    // Releases the objects and the work-buffer user, then the block goes back to its allocator.
    void Destroy();

    // The instance whose group and node matrices the set uses (an owner that swaps the drawn
    // instance, as for levels of detail, points the set at the new one).
    CModelInstance* GetInstance() const { return m_pInstance; }
    void SetInstance(CModelInstance* instance) { m_pInstance = instance; }
    uint32_t GetClothCount() const { return m_nCloths; }
    uint32_t GetPonytailCount() const { return m_nPonytails; }
    CClothObject* GetCloth(uint32_t index) const { return index < m_nCloths ? m_ppCloths[index] : nullptr; }
    CPonytailObject* GetPonytail(uint32_t index) const
    {
        return index < m_nPonytails ? m_ppPonytails[index] : nullptr;
    }
    S_CLOTH_WORK_USER* GetWorkUser() { return &m_User; }

private:
    CClothSet() = default;
    ~CClothSet() = default;
    template <class F> void ForEach(F&& f);
    void ReleaseObjects();
    void WritePonytailMatrices(const CPonytailObject& ponytail);

    S_CLOTH_WORK_USER m_User;
    uint32_t m_nCloths = 0;
    uint32_t m_nPonytails = 0;
    CClothObject** m_ppCloths = nullptr;
    CPonytailObject** m_ppPonytails = nullptr;
    CModelInstance* m_pInstance = nullptr;
};

}  // namespace qel2
