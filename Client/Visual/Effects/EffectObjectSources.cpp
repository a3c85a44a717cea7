// The program's engine access for the effect-command task (through the graphics task), its
// model lookups for effect instances and the actors the effect families read.
#include "Client/3D_Engine/Effect/EffectSystem.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/Models/EffectModel.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Visual/Effects/EffectGraphics.h"
#include "Client/Visual/Effects/EffectInstance.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Client/Visual/Effects/EffectActors.h"

namespace {

// Effect data is the resource manager's type 3.
constexpr int kResourceTypeEffectData = 3;

// Holds no state: each call asks the graphics task again, so an effect system made or lost between
// calls is noticed.
class CGameEffectGraphics : public IEffectGraphics {
public:
    bool HasEffectSystem() override { return g_GraphicsTask.GetEffectSystem() != nullptr; }
    bool AcquireTextureSet(uint32_t fileId, CResourceRef& out) override
    {
        // Success is read from the reference itself: an empty one after the call means that the
        // texture set could not be had.
        g_GraphicsTask.GetResourceManager().Acquire(kResourceTypeTexture, fileId, out, 0);
        return !out.IsEmpty();
    }
    // Needs the effect data first and builds the object from it and the caller's textures. If the
    // data cannot be had, it returns false with out untouched.
    bool MakeEffectObject(uint32_t fileId, const CResourceRef& textures, S_GRAPHICS_EFFECT_OBJECT& out) override
    {
        CResourceRef data;
        g_GraphicsTask.GetResourceManager().Acquire(kResourceTypeEffectData, fileId, data, 0);
        if (data.IsEmpty())
            return false;
        return g_GraphicsTask.CreateEffectObject(out, data, textures);
    }
    bool CreateDrawBuffer(qel2::CDX9EffectDisplayList*& out) override
    {
        qel2::CEffectSystem* system = g_GraphicsTask.GetEffectSystem();
        // Without an effect system the caller's pointer is set to null, so no earlier buffer
        // pointer survives a failed call.
        out = system ? system->CreateDisplayList(61440, 1, nullptr, nullptr, 0) : nullptr;
        return out != nullptr;
    }
    bool AcquireSceneContext(int32_t key, CResourceRef& out) override
    {
        return g_GraphicsTask.GetContextCache().Acquire(key, out);
    }
    void SetEffectSystemCamera(CGameCamera& camera) override
    {
        // The assignment goes through the CCamera base, so whatever CGameCamera adds to it is not
        // carried over. Without an effect system the call does nothing.
        if (qel2::CEffectSystem* system = g_GraphicsTask.GetEffectSystem())
            system->GetCamera() = static_cast<qel2::CCamera&>(camera);
    }
};

// What instances follow on an actor model: its body's pose, the nodes of its current level; it is
// ready once the body has its engine model and this frame's node matrices.
void DescribeTarget(CActorModel& model, S_EFFECT_ATTACH_TARGET& out)
{
    CDeferredAttachment& body = model.GetBody();
    // The pose is asked for only once the model exists. Until then the source is null and the bone
    // count 0, which also forces bReady to false below.
    out.pSource = body.HasModel() ? body.GetPoseInstance() : nullptr;
    out.nBoneCount = body.HasModel() ? static_cast<int32_t>(body.GetLevelNodeCount(body.GetLevel())) : 0;
    out.nActorId = model.GetActorId();
    out.bReady = out.pSource != nullptr && body.HasNodeMatrices();
}

// The return value tells only whether the model exists. One that is still loading gives true with
// bReady false, so callers must test both; on false, out is left as it was.
class CGameEffectAttachments : public IEffectAttachments {
public:
    bool FindActorModel(int32_t actorId, S_EFFECT_ATTACH_TARGET& out) override
    {
        CActorModel* model = g_ActorTask.FindActorModel(actorId);
        if (!model)
            return false;
        DescribeTarget(*model, out);
        return true;
    }
    bool FindEffectModel(int32_t key, S_EFFECT_ATTACH_TARGET& out) override
    {
        CEffectModel* model = g_EffectModelRegistry.Find(key);
        if (!model)
            return false;
        CDeferredAttachment& body = model->GetBody();
        out.pSource = body.GetPoseInstance();
        out.nBoneCount = static_cast<int32_t>(body.GetLevelNodeCount(body.GetLevel()));
        // Written explicitly because the caller's structure may still carry the id of an actor it
        // followed before.
        out.nActorId = 0;
        // Followed once it has its model and this frame's node matrices.
        out.bReady = out.pSource != nullptr && body.HasNodeMatrices();
        return true;
    }
};

// Hands the effect families copies of actor and model values instead of pointers, so what they
// hold stays readable after the actor is gone, but must be fetched again to be current.
class CGameEffectActors : public IEffectActors {
public:
    int32_t OwnPlayerId() override { return static_cast<int32_t>(GetActorWorld().OwnPlayerId()); }
    bool FindActor(int32_t id, S_EFFECT_ACTOR& out) override
    {
        CActor* actor = GetActorWorld().FindWorldActor(id);
        if (!actor)
            return false;
        // Resetting first gives the fields skipped below their defaults, both for an actor that is
        // no character and for one without a model look.
        out = S_EFFECT_ACTOR();
        out.nId = actor->GetId();
        out.nKind = actor->GetKind();
        // Id 0 never counts as the own player, even while OwnPlayerId itself returns 0.
        out.nOwnPlayer = out.nId != 0 && out.nId == OwnPlayerId() ? 1 : 0;
        if (const CCharacter* character = AsCharacter(actor)) {
            out.nSexCode = character->GetEffectiveSex();
            out.nEquipSlot0 = character->GetEffectiveEquipId(0);
            out.nEquipSlot4 = character->GetEffectiveEquipId(4);
            out.nCharacter = 1;
            out.nStateWord = character->m_nStateWord;
        }
        const CActorModel* model = actor->GetModel();
        const CActorLook* look = model ? model->GetLook() : nullptr;
        // A model without a look leaves nHasModel at its default, just as a missing model does.
        if (look) {
            out.nHasModel = 1;
            out.nModelType = look->GetModelType();
            out.nTemplate = look->GetTemplate();
        }
        out.vPosition = actor->m_vPosition;
        out.nHeading = actor->m_nHeading;
        return true;
    }
    // Searches the actor task's models, whereas FindActor searches the actor world, so the two can
    // differ for the same id. A model still loading is found too, with nLoaded 0.
    bool FindModel(int32_t id, S_EFFECT_ACTOR_MODEL& out) override
    {
        CActorModel* model = g_ActorTask.FindActorModel(id);
        if (!model)
            return false;
        out = S_EFFECT_ACTOR_MODEL();
        DescribeTarget(*model, out.target);
        out.nLoaded = model->HasModelData() ? 1 : 0;
        out.nInView = model->m_nVisible != 0 ? 1 : 0;
        const CActorLook* look = model->GetLook();
        out.nLeftHandShown = look ? look->IsLeftHandShown() : 0;
        out.nRightHandShown = look ? look->IsRightHandShown() : 0;
        // The value -1 marks a model without a look, so that it is not mistaken for model type 0.
        out.nModelType = look ? look->GetModelType() : -1;
        out.vPosition = model->m_vPosition;
        model->GetReferencePoint(out.vReferencePoint);
        out.fMinY = model->m_aBounds[0].y;
        out.fMaxY = model->m_aBounds[1].y;
        // The body is converted to CModelAttachment before it becomes an integer, as the base part
        // may lie at another address than the whole object. Code that turns the number back into a
        // pointer must use that same type.
        out.nModelObject = reinterpret_cast<uintptr_t>(static_cast<CModelAttachment*>(&model->GetBody()));
        return true;
    }
    // Gives a copy of one bone's matrix, and leaves out untouched when it returns false.
    bool GetBoneMatrix(int32_t id, int32_t bone, S_MATRIX44& out) override
    {
        const CActorModel* model = g_ActorTask.FindActorModel(id);
        if (!model || bone < 0 || !model->HasModelData())
            return false;
        const CDeferredAttachment& body = model->GetBody();
        // The limit is the node count of the level in use, so a bone valid at one level can be
        // refused at another. With 30 nodes, bone 29 passes and bone 30 does not.
        if (static_cast<uint32_t>(bone) >= body.GetLevelNodeCount(body.GetLevel()))
            return false;
        const S_MATRIX44* m = model->GetBoneMatrix(bone);
        if (!m)
            return false;
        out = *m;
        return true;
    }
    void StartHitShake(int32_t id, float strength, int32_t mode, float duration, float period) override
    {
        // An id without a model is passed over silently; the shake is not kept for a model that
        // appears later.
        if (CActorModel* model = g_ActorTask.FindActorModel(id))
            model->StartHitShake(strength, mode, duration, period);
    }
};

} // namespace

// The object is made on the first call, so code running during static initialisation can use it
// too. Callers share this one instance and must not delete it.
IEffectActors& GetGameEffectActors()
{
    static CGameEffectActors s_Actors;
    return s_Actors;
}

IEffectGraphics& GetGameEffectGraphics()
{
    static CGameEffectGraphics s_Graphics;
    return s_Graphics;
}

IEffectAttachments& GetGameEffectAttachments()
{
    static CGameEffectAttachments s_Attachments;
    return s_Attachments;
}
