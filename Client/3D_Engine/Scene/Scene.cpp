/*
 * Runs a scene's life, its pass slots, its views and its light contexts. CreateScene puts the
 * scene and its pool into one allocation, and Destroy gives that allocation back. A draw finds its
 * shader through GetDrawShader, which applies the slot scale and offset that BeginShadowPass
 * changes and EndShadowPass puts back. Begin copies the camera and the context's lights into the
 * scene's light set and hands that set to the state manager; End drops the references Begin took.
 * SetPassShader and both shadow-pass calls end the open pass before they touch the slots.
 */
#include "Client/3D_Engine/Scene/Scene.h"

#include <cstring>
#include <new>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/3D_Engine/Scene/SceneServices.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

namespace qel2 {

namespace {

// Bytes of the scene object, rounded so that its pool starts on a pool boundary.
constexpr uint32_t kSceneObjectBytes = (sizeof(CScene) + 15u) & ~15u;

}  // namespace

// Adds the bytes times rising powers of 31, wrapping at 32 bits. The start value already holds
// byte 0 and the loop adds it again: "A" gives 65 + 65 * 31 = 2080, and "AB" adds 66 * 961 to that
// for 65506.
int32_t HashPassName(const char* name)
{
    const signed char* s = reinterpret_cast<const signed char*>(name);
    uint32_t h = static_cast<uint32_t>(static_cast<int32_t>(s[0]));
    uint32_t m = 1;
    for (int i = 0; i < 16; ++i) {
        m *= 31u;
        h += static_cast<uint32_t>(static_cast<int32_t>(s[i])) * m;
        if (s[i] == 0)
            break;
    }
    return static_cast<int32_t>(h);
}

CScene* CreateScene(CDX9GraphicsDevice* device, uint32_t budget, IMemoryAllocator* allocator)
{
    if (!device)
        return nullptr;
    if (!allocator)
        allocator = &device->GetPool();
    if (budget < kMinimumSceneBudget)
        budget = kMinimumSceneBudget;
    // The sum with the object's size has to stay within 32 bits, or the allocation would come out
    // far too small.
    if (budget > 0xFFFFFFFFu - kSceneObjectBytes)
        return nullptr;
    void* memory = allocator->AllocZeroed(budget + kSceneObjectBytes);
    if (!memory)
        return nullptr;
    CScene* scene = new (memory) CScene();
    scene->m_pParent = allocator;
    scene->m_pDevice = device;
    device->AddRef();
    // The pool's memory starts right behind the rounded object, so one Free by the parent returns
    // both.
    if (!scene->m_Pool.Init(static_cast<uint8_t*>(memory) + kSceneObjectBytes, budget, kPoolAlignShift,
                            kPoolMinClassShift, kPoolBucketCount)) {
        device->Release();
        scene->~CScene();
        allocator->Free(memory);
        return nullptr;
    }
    scene->m_LightSet.pCamera = &scene->m_Camera;
    scene->SetRefCount(1);
    return scene;
}

void CScene::Destroy()
{
    ReleaseRef(m_LightSet.pShadowMapper);
    for (int i = 0; i < kPassSlots; ++i)
        ReleaseRef(m_apPassShader[i]);
    m_Pool.Reset();
    ReleaseRef(m_pDevice);
    // The destructor ends the members' lifetime, so the parent allocator is copied out first.
    IMemoryAllocator* parent = m_pParent;
    this->~CScene();
    parent->Free(this);
}

int32_t CScene::SetPassName(int32_t index, const char* name)
{
    // The hash is returned even for an index out of range; only the storing is skipped then.
    const int32_t hash = HashPassName(name);
    if (index < 0 || index >= kPassSlots)
        return hash;
    m_anPassHash[index] = hash;
    m_nNamedPasses |= uint64_t(1) << index;
    return hash;
}

int32_t CScene::GetPassHash(int32_t index) const
{
    return (index >= 0 && index < kPassSlots) ? m_anPassHash[index] : 0;
}

int32_t CScene::FindPass(int32_t hash) const
{
    // Unnamed slots hold hash 0, so the bit mask keeps a name that hashes to 0 from matching them.
    for (int i = 0; i < kPassSlots; ++i)
        if ((m_nNamedPasses & (uint64_t(1) << i)) && m_anPassHash[i] == hash)
            return i;
    return -1;
}

void CScene::SetPassNameFallback(PFN_PASS_NAME_FALLBACK fallback, uintptr_t user)
{
    m_pfnFallback = fallback;
    m_nFallbackUser = user;
}

void CScene::EndCurrentShader()
{
    if (m_pCurrentShader) {
        IPassShader* s = m_pCurrentShader;
        // Cleared before the call, so that a call back into the scene from EndPass finds no open
        // pass and cannot end it twice.
        m_pCurrentShader = nullptr;
        s->EndPass();
    }
}

bool CScene::SetPassShader(int32_t index, IPassShader* shader)
{
    if (index < 0 || index > kOverridePassSlot)
        return false;
    EndCurrentShader();
    ReleaseRef(m_apPassShader[index]);
    m_apPassShader[index] = shader;
    if (shader)
        shader->AddRef();
    return true;
}

IPassShader* CScene::GetPassSlotShader(int32_t index) const
{
    return (index >= 0 && index <= kOverridePassSlot) ? m_apPassShader[index] : nullptr;
}

IPassShader* CScene::GetDrawShader(int32_t pass) const
{
    // Worked in 64 bits so that a large pass or offset cannot wrap into a valid slot. Scale 1 with
    // offset 16 sends pass 3 to slot 19; scale 0 with offset 64 sends every pass to the override
    // slot.
    const int64_t slot = int64_t(pass) * m_nSlotScale + m_nSlotOffset;
    if (slot < 0 || slot > kOverridePassSlot)
        return nullptr;
    return m_apPassShader[slot];
}

void CScene::SetShadowMapper(ISceneShadowMapper* mapper)
{
    // The new reference is taken before the old one goes, so setting the same mapper again cannot
    // destroy it.
    if (mapper)
        mapper->AddRef();
    ReleaseRef(m_LightSet.pShadowMapper);
    m_LightSet.pShadowMapper = mapper;
}

bool CScene::Begin(const S_CAMERA& camera, const S_FOG* fog, CSceneContext* context)
{
    if (m_pBoundContext || !context)
        return false;
    CShaderStateManager* manager = CShaderStateManager::GetInstance();
    if (!manager)
        return false;
    manager->RequestRebind();
    manager->AddRef();
    m_pStateManager = manager;
    // Held until End, because the light set filled below points into this context's buffer.
    context->AddRef();
    m_Camera = camera;
    context->GetLightSet(&m_LightSet);
    if (fog)
        m_LightSet.fog = *fog;
    else
        m_LightSet.fog.nEnable = 0;
    m_pBoundContext = context;
    m_pCurrentContext = context;
    manager->SetLightSet(&m_LightSet);
    m_nSlotScale = 1;
    m_nSlotOffset = 0;
    return true;
}

void CScene::End()
{
    EndCurrentShader();
    ReleaseRef(m_pBoundContext);
    ReleaseRef(m_pStateManager);
}

bool CScene::BeginShadowPass(ISceneShadowMapper* mapper, IPassShader* shader, int32_t argument, int32_t offset)
{
    if (m_nShadowPass != 0 || !mapper)
        return false;
    // Only the first open pass on a mapper opens its map; later ones just raise the count. A
    // refusal here leaves scene and mapper count unchanged.
    if (mapper->m_nPassCount == 0 && !mapper->BeginShadowMapPass(m_pDevice, argument))
        return false;
    ++mapper->m_nPassCount;
    if (mapper->m_ppCurrentMapper)
        *mapper->m_ppCurrentMapper = mapper;
    mapper->AddRef();
    m_pPassMapper = mapper;
    // The open pass ends before the pass binding changes.
    EndCurrentShader();
    // With an override shader every pass lands in slot 64 and the offset argument goes unused.
    // Without one the passes move by that offset to other slots.
    if (shader) {
        shader->AddRef();
        ReleaseRef(m_apPassShader[kOverridePassSlot]);
        m_apPassShader[kOverridePassSlot] = shader;
        m_nSlotScale = 0;
        m_nSlotOffset = kOverridePassSlot;
    } else {
        m_nSlotScale = 1;
        m_nSlotOffset = offset;
    }
    m_nShadowPass = -1;
    return true;
}

void CScene::EndShadowPass()
{
    if (m_nShadowPass == 0)
        return;
    EndCurrentShader();
    ISceneShadowMapper* mapper = m_pPassMapper;
    if (mapper && --mapper->m_nPassCount == 0) {
        mapper->EndShadowMapPass(m_pDevice);
        if (mapper->m_ppCurrentMapper)
            *mapper->m_ppCurrentMapper = nullptr;
    }
    ReleaseRef(m_pPassMapper);
    // Without an override the scale is already 1, so only the offset below needs putting back.
    if (m_apPassShader[kOverridePassSlot]) {
        ReleaseRef(m_apPassShader[kOverridePassSlot]);
        m_nSlotScale = 1;
    }
    m_nSlotOffset = 0;
    m_nShadowPass = 0;
}

CSceneContext* CScene::CreateContext(uint32_t capacity)
{
    capacity &= 0xFFFFu;
    // Rounded up to 16 bytes so that the context object can follow the light buffer in the same
    // block.
    const uint32_t bufferBytes = (LightBufferBytes(capacity) + 15u) & ~15u;
    void* block = m_Pool.AllocZeroed(bufferBytes + static_cast<uint32_t>(sizeof(CSceneContext)));
    if (!block)
        return nullptr;
    CSceneContext* context = new (static_cast<uint8_t*>(block) + bufferBytes) CSceneContext();
    context->m_pScene = this;
    context->m_pBuffer = static_cast<uint8_t*>(block);
    context->m_nCapacity = capacity;
    context->SetRefCount(1);
    return context;
}

void CScene::DestroyContext(CSceneContext* context)
{
    if (!context)
        return;
    if (m_pCurrentContext == context)
        m_pCurrentContext = nullptr;
    // The buffer is the start of the shared block, so this address is freed rather than the
    // context's, and it is read before the destructor runs.
    void* block = context->m_pBuffer;
    context->~CSceneContext();
    m_Pool.Free(block);
}

// Offers each submesh's textures to the shader in the item's own pass slot, without the scale and
// offset that GetDrawShader applies. Items whose slot is empty are passed over, so the pass
// shaders have to be set first. A texture that several submeshes share is offered more than once.
void CScene::RemapModelTextures(const CModelData* model)
{
    if (!model)
        return;
    CDX9TexContext* textures = model->GetTextures();
    for (int list = 0; list < 2; ++list) {
        const uint32_t groups = model->GetGroupCount(list);
        for (uint32_t g = 0; g < groups; ++g) {
            const S_MODEL_GROUP* group = model->GetGroup(list, g);
            const uint32_t items = group->nItems0 + group->nItems1;
            for (uint32_t i = 0; i < items; ++i) {
                const S_MODEL_ITEM* item = model->GetItem(group, i);
                IPassShader* shader = GetPassSlotShader(static_cast<int32_t>(item->nPass));
                if (!shader)
                    continue;
                for (uint32_t s = 0; s < item->nSubmeshCount; ++s) {
                    const S_MODEL_SUBMESH* submesh = model->GetSubmesh(item->GetSubmeshes()[s]);
                    const S_MODEL_TEXTURE_LIST* list6 = submesh ? model->GetTextureList(submesh->anWord[6]) : nullptr;
                    if (!list6)
                        continue;
                    for (uint32_t t = 0; t < list6->nCount && t < kMaxTextureListItems && textures; ++t)
                        if (S_DX9_TEX_ENTRY* entry = textures->GetEntry(list6->anItems[t][0]))
                            shader->RemapTexture(entry);
                }
            }
        }
    }
}

}  // namespace qel2
