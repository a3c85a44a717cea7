#pragma once
// The engine's scene: the scene pool that models, motions and light contexts come from, the 64
// render-pass slots (name hash and pass shader), the drawing state of the current view (camera,
// fog and light context handed to the shader state) and the shadow-pass binding that sends every
// draw to one shadow shader. Split by aspect: Scene.cpp (pool, passes, views, contexts) and
// Scene_ModelFile.cpp (the model-file reader) and Scene_MotionFile.cpp (the motion-file reader).
#include <cstdint>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Resource.h"
#include "Client/3D_Engine/Shaders/LightSet.h"

namespace qel2 {

class CDX9GraphicsDevice;
class CModelData;
class CMotionData;
class CSceneContext;
class IInputStream;
class IPassShader;
class ISceneShadowMapper;
class CShaderStateManager;

constexpr int kPassSlots = 64;
constexpr int kOverridePassSlot = 64; // the shadow pass's override shader
constexpr uint32_t kMinimumSceneBudget = 1024;

// Hash of a pass name: at most 16 bytes, signed, the first counted twice (weights 1 + 31).
int32_t HashPassName(const char* name);

// Rewrites an unregistered pass name in place (16 bytes) so that it resolves; gets the group's
// list number and the user word given with it.
typedef void (*PFN_PASS_NAME_FALLBACK)(char name[16], int32_t list, uintptr_t user);

class CScene : public CResource {
public:
    // Returns the scene to the allocator it came from, after releasing what it holds.
    void Destroy() override;

    int32_t SetPassName(int32_t index, const char* name);
    // Ends any open pass; index 64 is the override slot. False for an index outside 0..64.
    bool SetPassShader(int32_t index, IPassShader* shader);
    void SetShadowMapper(ISceneShadowMapper* mapper);
    ISceneShadowMapper* GetShadowMapper() const { return m_LightSet.pShadowMapper; }
    void SetPassNameFallback(PFN_PASS_NAME_FALLBACK fallback, uintptr_t user);

    int32_t GetPassHash(int32_t index) const;
    // First registered pass with this hash, or -1.
    int32_t FindPass(int32_t hash) const;
    // Shader of pass slot index (null outside 0..64 or for an empty slot).
    IPassShader* GetPassSlotShader(int32_t index) const;
    // The shader a draw of a pass uses: slot index x scale + offset.
    IPassShader* GetDrawShader(int32_t pass) const;
    // The shader whose pass is open; drawing code sets it when it begins a pass.
    void SetCurrentShader(IPassShader* shader) { m_pCurrentShader = shader; }
    IPassShader* GetCurrentShader() const { return m_pCurrentShader; }
    void EndCurrentShader();

    // Opens a view and hands its light set to the shader state manager; false (nothing changed)
    // while one is open, without a context, or while the state manager does not exist.
    bool Begin(const S_CAMERA& camera, const S_FOG* fog, CSceneContext* context);
    void End();
    bool BeginShadowPass(ISceneShadowMapper* mapper, IPassShader* shader, int32_t argument, int32_t offset);
    void EndShadowPass();
    bool IsShadowPassOpen() const { return m_nShadowPass != 0; }

    CSceneContext* CreateContext(uint32_t capacity);
    void DestroyContext(CSceneContext* context);

    // Reads an "_M1G" model into the scene pool; null on any failure, leaving the pool and the
    // device as they were.
    CModelData* LoadModelData(IInputStream* stream, int32_t flag);
    void DestroyModelData(CModelData* model);
    // Reads an "_A1G" motion into one block of the scene pool; null on any failure, with the
    // block freed.
    CMotionData* LoadMotionData(IInputStream* stream);
    void DestroyMotionData(CMotionData* motion);
    // Lets each pass shader of the model's items remap the textures those items use.
    void RemapModelTextures(const CModelData* model);

    CSafeMemoryAllocator& GetPool() { return m_Pool; }
    CDX9GraphicsDevice* GetDevice() const { return m_pDevice; }
    const S_CAMERA& GetCamera() const { return m_Camera; }
    const S_CAMERA* GetCameraPointer() const { return m_LightSet.pCamera; }
    const S_FOG& GetFog() const { return m_LightSet.fog; }
    const S_LIGHT_SET& GetLightSet() const { return m_LightSet; }
    CSceneContext* GetBoundContext() const { return m_pBoundContext; }
    CSceneContext* GetCurrentContext() const { return m_pCurrentContext; }
    void SetCurrentContext(CSceneContext* context) { m_pCurrentContext = context; }
    CShaderStateManager* GetStateManager() const { return m_pStateManager; }
    int32_t GetSlotScale() const { return m_nSlotScale; }
    int32_t GetSlotOffset() const { return m_nSlotOffset; }

private:
    friend CScene* CreateScene(CDX9GraphicsDevice*, uint32_t, IMemoryAllocator*);
    friend class CModelFileReader;
    CScene() = default;
    ~CScene() override = default;

    IMemoryAllocator* m_pParent = nullptr;
    CDX9GraphicsDevice* m_pDevice = nullptr;
    CSafeMemoryAllocator m_Pool;
    int32_t m_anPassHash[kPassSlots] = {};
    uint64_t m_nNamedPasses = 0;
    IPassShader* m_apPassShader[kPassSlots + 1] = {};
    IPassShader* m_pCurrentShader = nullptr;
    int32_t m_nSlotScale = 1;
    int32_t m_nSlotOffset = 0;
    S_CAMERA m_Camera = {};
    CSceneContext* m_pBoundContext = nullptr;
    // The bound context's lights with the view's fog, the camera copy and the scene's shadow
    // mapper (one reference held): what the state manager reads.
    S_LIGHT_SET m_LightSet = {};
    int32_t m_nShadowPass = 0;
    ISceneShadowMapper* m_pPassMapper = nullptr;
    CShaderStateManager* m_pStateManager = nullptr;
    CSceneContext* m_pCurrentContext = nullptr;
    PFN_PASS_NAME_FALLBACK m_pfnFallback = nullptr;
    uintptr_t m_nFallbackUser = 0;
};

// The scene and its pool in one zero-filled allocation of budget (at least 1024) bytes plus the
// object; allocator null = the device's own pool. Null when the allocation fails.
CScene* CreateScene(CDX9GraphicsDevice* device, uint32_t budget, IMemoryAllocator* allocator);

}  // namespace qel2
