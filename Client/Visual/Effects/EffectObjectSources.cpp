// The program's engine access for the effect-command task (through the graphics task) and its
// model lookups for effect instances.
#include "Client/3D_Engine/Effect/EffectSystem.h"
#include "Client/Actor/Models/EffectModel.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Visual/Effects/EffectGraphics.h"
#include "Client/Visual/Effects/EffectInstance.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Shared/StandIn/StandIn.h"

namespace {

// Effect data is the resource manager's type 3.
constexpr int kResourceTypeEffectData = 3;

class CGameEffectGraphics : public IEffectGraphics {
public:
    bool HasEffectSystem() override { return g_GraphicsTask.GetEffectSystem() != nullptr; }
    bool AcquireTextureSet(uint32_t fileId, CResourceRef& out) override
    {
        g_GraphicsTask.GetResourceManager().Acquire(kResourceTypeTexture, fileId, out, 0);
        return !out.IsEmpty();
    }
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
        out = system ? system->CreateDisplayList(61440, 1, nullptr, nullptr, 0) : nullptr;
        return out != nullptr;
    }
    bool AcquireSceneContext(int32_t key, CResourceRef& out) override
    {
        return g_GraphicsTask.GetContextCache().Acquire(key, out);
    }
    void SetEffectSystemCamera(CGameCamera& camera) override
    {
        if (qel2::CEffectSystem* system = g_GraphicsTask.GetEffectSystem())
            system->GetCamera() = static_cast<qel2::CCamera&>(camera);
    }
};

class CGameEffectAttachments : public IEffectAttachments {
public:
    bool FindActorModel(int32_t, S_EFFECT_ATTACH_TARGET&) override
    {
        CALYXO_STAND_IN("effect instances: actor models are not looked up, effects on actors wait");
        return false;
    }
    bool FindEffectModel(int32_t key, S_EFFECT_ATTACH_TARGET& out) override
    {
        CEffectModel* model = g_EffectModelRegistry.Find(key);
        if (!model)
            return false;
        CDeferredAttachment& body = model->GetBody();
        out.pSource = body.GetPoseInstance();
        out.nBoneCount = static_cast<int32_t>(body.GetLevelNodeCount(body.GetLevel()));
        out.nActorId = 0;
        // Followed once it has its model and this frame's node matrices.
        out.bReady = out.pSource != nullptr && body.HasNodeMatrices();
        return true;
    }
};

} // namespace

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
