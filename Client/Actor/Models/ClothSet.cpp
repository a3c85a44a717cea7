/*
 * Wraps the engine's cloth set for one model attachment and hands out such wrappers through a
 * replaceable factory. CreateClothSet makes a wrapper and lets Build create the engine set; the
 * wrapper reaches the caller only if that worked, so its other methods use m_pSet without a check.
 * The engine set reads node matrices through a pose source that asks the attachment for its posing
 * instance on each call. Link changes come in through Refresh and Unbind, and Step moves the
 * simulation on.
 */
#include "Client/Actor/Models/ClothSet.h"

#include "Client/3D_Engine/Cloth/ClothObject.h"
#include "Client/3D_Engine/Cloth/ClothSet.h"
#include "Client/3D_Engine/Cloth/PonytailObject.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/Actor/Models/ModelAttachment.h"

namespace {

// Steps per second at which a cloth sheet gets the cheaper warm-up and a ponytail drops to 60.
constexpr float kLoweredRate = 240.0f;
constexpr float kLoweredPonytailRate = 60.0f;
constexpr float kLoweredWarmUpTime = 2.0f;
constexpr float kLoweredWarmUpStep = 0.1f;

// Node matrices of whatever instance poses the attachment's current level; the cloth objects
// keep this source for their life while the level may change under them.
class CPoseSource : public qel2::IModelAttachment {
public:
    explicit CPoseSource(CModelAttachment& owner) : m_Owner(owner) {}
    S_MATRIX44* GetNodeMatrix(int32_t node, S_MATRIX44* out) override
    {
        // Asked anew at each call, since a level change can swap the posing instance and a pointer
        // kept from an earlier call would belong to the old level.
        qel2::CModelInstance* pose = m_Owner.GetPoseInstance();
        // Without a posing instance the result is null and out is left as it was.
        return pose ? pose->GetNodeMatrix(node, out) : nullptr;
    }
    S_MATRIX44* GetNodeInverseMatrix(int32_t node, S_MATRIX44* out) override
    {
        qel2::CModelInstance* pose = m_Owner.GetPoseInstance();
        return pose ? pose->GetNodeInverseMatrix(node, out) : nullptr;
    }
    S_MATRIX44* TransformByNode(int32_t node, S_MATRIX44* out, const S_MATRIX44& local) override
    {
        qel2::CModelInstance* pose = m_Owner.GetPoseInstance();
        return pose ? pose->TransformByNode(node, out, local) : nullptr;
    }
    S_MATRIX44* GetNodeRestMatrix(int32_t node, S_MATRIX44* out) override
    {
        qel2::CModelInstance* pose = m_Owner.GetPoseInstance();
        return pose ? pose->GetNodeRestMatrix(node, out) : nullptr;
    }
    const S_MATRIX44* FindNodeMatrix(int32_t node) override
    {
        qel2::CModelInstance* pose = m_Owner.GetPoseInstance();
        return pose ? pose->FindNodeMatrix(node) : nullptr;
    }

private:
    CModelAttachment& m_Owner;
};

// The engine's cloth set of one attachment.
class CAttachmentClothSet : public IClothSet {
public:
    explicit CAttachmentClothSet(CModelAttachment& owner) : m_Owner(owner), m_Source(owner) {}
    ~CAttachmentClothSet() override
    {
        // This runs before m_Source is destroyed, so the engine set never outlives the matrix
        // source it was given. m_pSet is still null here when Build failed.
        if (m_pSet)
            m_pSet->Destroy();
    }
    bool Build(qel2::IMemoryAllocator* allocator)
    {
        m_pSet = qel2::CClothSet::Create(m_Owner.GetPoseInstance(), &m_Source, allocator, 0);
        // The attachment may already be linked when its cloth is made, so the parent's model is
        // bound now and not only at the next link.
        if (m_pSet)
            Refresh();
        return m_pSet != nullptr;
    }

    void Enable(bool on) override { m_pSet->SetActive(on); }
    void ResetToRest() override { m_pSet->ResetAll(); }
    void Step(float seconds) override
    {
        qel2::CModelInstance* pose = m_Owner.GetPoseInstance();
        // A step without a pose or node matrices is dropped; its seconds are not made up later.
        if (!pose || !m_Owner.HasNodeMatrices())
            return;
        // The level may have changed since the last step, so the set gets the current instance
        // before it simulates.
        m_pSet->SetInstance(pose);
        m_pSet->Step(seconds);
    }
    void Refresh() override
    {
        CModelAttachment* parent = m_Owner.GetParentLink();
        m_pSet->BindParentModel(parent ? parent->GetModelData() : nullptr);
    }
    void Unbind() override { m_pSet->UnbindModel(); }
    void FlagObjects(int32_t flag) override { m_pSet->SetAccelerationLimitEnabled(flag != 0); }
    void SetLimits(float a, float b) override { m_pSet->SetAccelerationLimits(a, b); }
    void LowerRates() override
    {
        for (uint32_t i = 0; i < m_pSet->GetClothCount(); ++i) {
            qel2::CClothObject* cloth = m_pSet->GetCloth(i);
            if (cloth && cloth->GetStepsPerSecond() == kLoweredRate)
                cloth->SetWarmUp(kLoweredWarmUpTime, kLoweredWarmUpStep);
        }
        // A ponytail lowered to 60 no longer matches 240, so a second call leaves it alone; a
        // cloth sheet still matches and just gets the same warm-up values again.
        for (uint32_t i = 0; i < m_pSet->GetPonytailCount(); ++i) {
            qel2::CPonytailObject* ponytail = m_pSet->GetPonytail(i);
            if (ponytail && ponytail->GetStepRate() == kLoweredRate) {
                ponytail->SetStepRate(kLoweredPonytailRate);
                ponytail->SetWarmUp(kLoweredWarmUpTime, kLoweredWarmUpStep);
            }
        }
    }

    qel2::CClothSet* GetEngineSet() const override { return m_pSet; }

private:
    CModelAttachment& m_Owner;
    CPoseSource m_Source;
    qel2::CClothSet* m_pSet = nullptr;
};

IClothSetFactory s_DefaultFactory;
IClothSetFactory* s_pFactory = nullptr;

} // namespace

IClothSet* IClothSetFactory::CreateClothSet(CModelAttachment* owner, qel2::CSceneContext*)
{
    qel2::CDX9System* system = qel2::CDX9System::GetInstance();
    if (!owner || !system || !owner->GetPoseInstance())
        return nullptr;
    CAttachmentClothSet* set = new CAttachmentClothSet(*owner);
    if (!set->Build(&system->GetMainHeap())) {
        delete set;
        return nullptr;
    }
    return set;
}

IClothSetFactory& GetClothSetFactory()
{
    return s_pFactory ? *s_pFactory : s_DefaultFactory;
}

IClothSetFactory* SetClothSetFactory(IClothSetFactory* factory)
{
    IClothSetFactory* previous = s_pFactory;
    // Only the pointer is kept: the caller still owns the factory and must keep it alive while it
    // is installed.
    s_pFactory = factory;
    return previous;
}
