#pragma once
// The engine's material shader: one loaded shader file, the program variant that fits the
// current draw, its passes, samplers and constants. Owners describe each draw (parameter-set
// keys, texture layers, skinning, material colour sources); the shader picks the variant, binds
// programs and textures through the shader state manager and commits changed constants.
#include "Client/3D_Engine/Shaders/ParamBlock.h"
#include "Client/3D_Engine/Resource.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"

#include <cstdint>
#include <new>

namespace qel2 {

class CDX9GraphicsDevice;
class CDX9TexContext;
class CShaderAccessory;
class CShaderConstMap;
class CShaderStateManager;
class IMemoryAllocator;
struct S_DX9_TEX_ENTRY;

// Named texture slots of the current sampler table: entry index = (id & 127) + 8 * (id >> 7).
struct S_SHADER_BINDING {
    int32_t nRelativeStage; // 8 = none
    int32_t nCoordSlot;     // 8 = none
    uint32_t nLayer;
};

struct S_SHADER_BINDING_TABLE {
    S_SHADER_BINDING aPrimary[16];
    S_SHADER_BINDING aSecondary[16];
    int16_t nHighestCoord; // highest coordinate slot used plus 1
    int16_t nEmpty;        // 1 after a reset, 0 once a slot was bound

    void Reset();
};

struct S_SHADER_TEXTURE_LAYER {
    uint16_t nTexture;    // index in the texture set
    uint16_t nCoord;      // coordinate value, uploaded as a float
    uint16_t nSlot;       // primary named slot
    uint16_t nSlot2;      // secondary named slot; the layer kind in the first record
    int16_t nColourOp;
    int16_t nAlphaOp;
};

struct S_SHADER_TEXTURE_LAYERS {
    uint16_t nCount;      // layer records in use
    uint16_t nFixed;      // leading layers mapped to fixed stages 0, 1, 2 ...
    int16_t nExtraLayer;  // layer feeding the extra stage, -1 none
    S_SHADER_TEXTURE_LAYER aLayers[8];
};

// A cached row handle of the accessory block and the row's name; owners keep lists of them.
struct S_SHADER_PARAM_HANDLE {
    int16_t nHandle; // -1 when the row is absent
    int16_t nUnused;
    const char* pName;
};

// Flag bits of a shader.
constexpr uint32_t kShaderShadowMap = 0x002;
constexpr uint32_t kShaderRebindOnConstSet = 0x004;
constexpr uint32_t kShaderCheckPrograms = 0x008;
constexpr uint32_t kShaderPassList = 0x010;
constexpr uint32_t kShaderSelectConstSet = 0x020;
constexpr uint32_t kShaderMapStages = 0x040;
constexpr uint32_t kShaderApplyBindings = 0x080;
constexpr uint32_t kShaderUploadCoords = 0x100;

class CShader : public CResource {
public:
    // A stage-texture value that leaves the stage as it is.
    static S_DX9_TEX_ENTRY* const kStageUnchanged;

    // Loads nothing itself: makes one allocation for a shader of class T over an already loaded
    // file (object, accessory block, map arrays, constant-set buffers), constructs and
    // initialises it and, when asked, creates every program. The file keeps the caller's
    // reference; the shader takes its own. An accessory chain gives the rows of the accessory
    // block; an extra block (a shared block of the class) is held as the first extra block.
    // Null on any failure.
    template <class T>
    static T* Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, CShaderFile* file,
                     CShaderStateManager* manager, bool createShaders,
                     const S_PARAM_BLOCK_DESC* accessoryChain = nullptr, CParamBlock* extraBlock = nullptr)
    {
        return CreateShared<T>(device, allocator, file, manager, createShaders, accessoryChain, extraBlock ? 1 : 0,
                               &extraBlock);
    }
    // The same with up to two extra blocks, held in order (null entries are skipped).
    template <class T>
    static T* CreateShared(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, CShaderFile* file,
                           CShaderStateManager* manager, bool createShaders, const S_PARAM_BLOCK_DESC* accessoryChain,
                           uint32_t extraCount, CParamBlock* const* extraBlocks)
    {
        void* memory = nullptr;
        CreateLayout layout{};
        layout.pAccessoryChain = accessoryChain;
        for (uint32_t i = 0, n = 0; extraBlocks && i < extraCount && n < 2; ++i)
            if (extraBlocks[i])
                layout.apExtraBlocks[n++] = extraBlocks[i];
        if (!PrepareCreate(device, allocator, file, sizeof(T), &layout, &memory))
            return nullptr;
        T* shader = new (memory) T();
        return FinishCreate(shader, layout, manager, createShaders) ? shader : nullptr;
    }

    void Destroy() override;

    // Parameter-set selection (keys as the file's entries); the exact flag of the search.
    virtual bool SelectParamSet0(const S_SHADER_LIGHTING_SET& key);
    virtual bool SelectParamSet1(uint32_t key);
    virtual bool SelectParamSet2(const S_SHADER_SKINNING_SET& key);
    virtual bool SelectParamSet3(const S_SHADER_MATERIAL_SET& key);
    virtual bool SelectParamSet4(const S_SHADER_STAGE_SET& key);
    virtual bool SelectParamSet5(const int8_t key[3]);

    virtual bool Begin();
    virtual void End();
    virtual uint32_t GetPassCount();
    virtual bool SetPass(int32_t pass);
    virtual void ResetPass() { m_nCurrentPass = -1; }
    virtual void Commit();

    virtual CShaderAccessory* FindAccessory(const char* name) { return (void)name, nullptr; }
    virtual int32_t GetAnnotationCount(const void* record);
    virtual int32_t GetAnnotationItem(char* buffer, uint32_t size, const void* record, int32_t item);
    // Looks each name up in the accessory block again, the cached handle as the hint; nothing
    // without an accessory block.
    virtual void ResolveParamHandles(uint32_t count, S_SHADER_PARAM_HANDLE* handles);
    virtual void Update(uint32_t a, uint32_t b, uint32_t c) { (void)a, (void)b, (void)c; }
    virtual bool OnCreate() { return true; }
    virtual void BindSamplers(S_SHADER_BINDING_TABLE* table);
    virtual void OnNoConstantSetMatch() {}
    virtual bool IsStateCompatible(const uint8_t* constantSet, const uint8_t* requested)
    {
        (void)constantSet, (void)requested;
        return true;
    }
    virtual bool ApplyParamSet0(int32_t index);
    virtual bool ApplyParamSet1(int32_t index);
    virtual bool ApplyParamSet2(int32_t index);
    virtual bool ApplyParamSet3(int32_t index);
    virtual bool ApplyParamSet4(int32_t index);
    virtual bool ApplyParamSet5(int32_t index);
    virtual bool ApplyConstantSet(int32_t index);

    // Every program of the file at once; a vertex program that fails is left out, a pixel
    // program that fails answers false.
    bool CreateShaders();

    // Draw inputs.
    bool SetTextureLayers(const S_SHADER_TEXTURE_LAYERS* layers, CDX9TexContext* textures, uint32_t indexOffset);
    bool SetSkinning(uint32_t weights, uint32_t bones, uint8_t extraKey, uint32_t influences);
    bool SetMaterialSources(uint32_t mask, const float colours[4][4]);

    CParamBlock* FindExtraBlock(const S_PARAM_BLOCK_DESC* descriptor) const;
    bool AddExtraBlock(CParamBlock* block);

    // Device capabilities against the file's profile codes.
    static bool CheckProfiles(const D3DCAPS9& caps, uint32_t vertexProfile, uint32_t pixelProfile,
                              bool hasVertex, bool hasPixel);

    // State seen by owners and tests.
    CShaderFile* GetFile() const { return m_pFile; }
    CShaderStateManager* GetStateManager() const { return m_pManager; }
    CDX9GraphicsDevice* GetDevice() const { return m_pDevice; }
    uint32_t GetFlags() const { return m_nFlags; }
    int32_t GetCurrentPass() const { return m_nCurrentPass; }
    int32_t GetSelectedIndex(int set) const { return set >= 0 && set < 7 ? m_anSelected[set] : -1; }
    const S_SHADER_BINDING_TABLE& GetBindingTable() const { return m_Bindings; }
    const S_SHADER_SAMPLER_TABLE* GetSamplerTable() const { return m_pSamplerTable; }
    const uint8_t* GetCurrentConstantSet() const { return m_pCurrentConstSet; }
    uint8_t* GetRequestedConstantSet() { return m_pRequestedConstSet; }
    void RequestConstantSet() { m_nFlags |= kShaderSelectConstSet; }
    CParamBlock* GetAccessoryBlock() const { return m_pAccessoryBlock; }
    const S_SHADER_LIGHTING_SET& GetLightingSet() const { return m_LightingSet; }
    const S_SHADER_STAGE_SET& GetStageSet() const { return m_StageSet; }
    const S_SHADER_SKINNING_SET& GetSkinningSet() const { return m_SkinningSet; }
    int32_t GetStageCount() const { return m_nStageCount; }
    int32_t GetShadowStage() const { return m_nShadowStage; }
    int32_t GetNamedStageBase() const { return m_nNamedStageBase; }
    int32_t GetCoordSlotBase() const { return m_nCoordSlotBase; }
    S_DX9_TEX_ENTRY* GetStageTexture(uint32_t stage) const { return stage < 16 ? m_apStageTextures[stage] : nullptr; }
    float GetStageCoordinate(uint32_t stage) const { return stage < 16 ? m_afStageCoords[stage] : 0.0f; }
    CShaderConstMap* GetVertexMap(uint32_t i) const;
    CShaderConstMap* GetPixelMap(uint32_t i) const;

protected:
    CShader();
    ~CShader() override;

    // Stage mapping of a shadow-map shader; the base maps nothing.
    virtual int32_t MapShadowStages() { return m_nStageCount; }

    struct CreateLayout {
        IMemoryAllocator* pAllocator;
        CDX9GraphicsDevice* pDevice;
        CShaderFile* pFile;
        const S_PARAM_BLOCK_DESC* pAccessoryChain;
        CParamBlock* apExtraBlocks[2];
        uint32_t nAccessoriesOffset;    // accessory objects behind the shader object
        uint32_t nAccessoryBytes;
        uint32_t nAccessoryBlockOffset; // 0 = none
        uint32_t nVertexMapsOffset;
        uint32_t nPixelMapsOffset;
        uint32_t nConstSetOffset;       // 0 = none
    };
    static bool PrepareCreate(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, CShaderFile* file,
                              uint32_t objectSize, CreateLayout* layout, void** memory);
    static bool FinishCreate(CShader* shader, const CreateLayout& layout, CShaderStateManager* manager,
                             bool createShaders);

    bool Init(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, CShaderFile* file, void* accessoryMemory,
              const S_PARAM_BLOCK_DESC* accessoryChain, uint32_t extraCount, CParamBlock* const* extraBlocks,
              CShaderConstMap** vertexMaps, CShaderConstMap** pixelMaps, void* constSetMemory,
              CShaderStateManager* manager);

    void ComputeStageLayout();
    void UpdatePassList();
    void SetPassSamplers(int32_t pass);
    bool SetPassShaders(int32_t pass);
    bool EnsurePassShaders();
    bool CreateVertexMap(uint32_t index);
    bool CreatePixelMap(uint32_t index);
    void ReleaseShaders();
    void SelectConstantSet();
    void RebuildBindings();
    void UpdateStageState();
    const S_SHADER_PASS_ENTRY* PassEntry(int32_t pass) const;

    // Draw-input steps run by Commit.
    bool SelectTextureStageSet(bool haveTextures);
    int32_t MapTextureStages();
    // Puts the light set's shadow-mapper textures on the shadow stages (or leaves them alone
    // without a mapper).
    void RefreshShadowStages();
    void ApplyTextureBindings();
    void UploadStageCoordinates();

    CDX9GraphicsDevice* m_pDevice = nullptr;
    IMemoryAllocator* m_pAllocator = nullptr;
    CShaderFile* m_pFile = nullptr;
    CShaderStateManager* m_pManager = nullptr;
    CParamBlock* m_pAccessoryBlock = nullptr;
    CShaderAccessory* m_pAccessories = nullptr; // chain behind the object; hosts call it
    CParamBlock* m_apExtraBlocks[2] = {};
    CShaderConstMap** m_ppVertexMaps = nullptr;
    CShaderConstMap** m_ppPixelMaps = nullptr;
    S_DX9_TEX_ENTRY* m_apStageTextures[16] = {};
    S_SHADER_BINDING_TABLE m_Bindings = {};
    float m_afStageCoords[16] = {};
    S_SHADER_TEXTURE_LAYERS m_Layers = {};
    int32_t m_nStageCount = 0;
    const S_SHADER_SAMPLER_TABLE* m_pSamplerTable = nullptr;
    CDX9TexContext* m_pTextures = nullptr;
    uint32_t m_nSetPresence = 0;
    S_SHADER_LIGHTING_SET m_LightingSet = {};
    uint32_t m_nSet1 = 0;
    S_SHADER_SKINNING_SET m_SkinningSet = {};
    S_SHADER_MATERIAL_SET m_MaterialSet = {};
    S_SHADER_STAGE_SET m_StageSet = {};
    int8_t m_anSet5[4] = {};
    uint8_t* m_pCurrentConstSet = nullptr;
    uint8_t* m_pRequestedConstSet = nullptr;
    int32_t m_nCoordSlotBase = 0;
    int32_t m_nShadowStage = -1;
    int32_t m_nNamedStageBase = 8;
    int32_t m_anSelected[7] = {};
    const S_SHADER_PASS_ENTRY* m_pPassList = nullptr;
    int32_t m_nCurrentPass = -1;
    uint32_t m_nFlags = 0x1C0;
};

} // namespace qel2
