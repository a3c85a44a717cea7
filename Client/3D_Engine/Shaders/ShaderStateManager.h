#pragma once
// The one place where the engine keeps the shader constants that are not private to a material:
// transforms, material colours, lights, fog, eye, skinning, shadow and scattering values, in six
// named parameter blocks. Setters only change rows; Commit sends the rows that are both dirty and
// used by the bound programs. A reference-counted singleton; every shader holds a reference.
#include "Client/3D_Engine/Shaders/LightSet.h"
#include "Client/3D_Engine/Shaders/ParamBlock.h"
#include "Client/3D_Engine/Resource.h"

#include <cstdint>

namespace qel2 {

class CDX9GraphicsDevice;
class CShader;
class CShaderConstMap;
class CShaderFile;
class IMemoryAllocator;

// Block slots.
enum EShaderStateBlock : uint32_t {
    SSB_TRANSFORMS = 0,
    SSB_MATERIAL = 1,
    SSB_LIGHTING = 2,
    SSB_EYE = 3,
    SSB_CONTROL = 4,
    SSB_LIGHT_RECORDS = 5,
    SSB_ACCESSORY = 6,
    SSB_EXTRA0 = 7,
    SSB_EXTRA1 = 8,
    SSB_SLOT_COUNT = 9,
};

// Rows of the manager's blocks, by index.
enum ETransformRow : int32_t { TR_L2W = 0, TR_W2P = 1, TR_W2S = 2, TR_P2S = 3 };
enum EMaterialRow : int32_t { MR_DIFF = 0, MR_AMB, MR_SPEC, MR_EMIS, MR_DIFF_SRC, MR_MAT_SRC, MR_SPEC_ON };
enum ELightingRow : int32_t { LR_AMBIENT = 0, LR_FOG, LR_FOG_COLOUR, LR_DIR, LR_POS, LR_COL, LR_AMB, LR_ATT, LR_COS };
enum EEyeRow : int32_t { ER_EYE = 0, ER_CAMERA_DEPTH = 1 };
enum EControlRow : int32_t {
    CR_L2P = 0, CR_L2WT, CR_SKIN, CR_BONE_LOOP, CR_WMASK, CR_STAGE_NUM, CR_TEX_IDX, CR_TEX_BLEND, CR_SP_MAP,
    CR_SA_MAP, CR_SM, CR_MAT_IDX, CR_NN, CR_CTRL, CR_TX_TRS01, CR_TX_TRS23, CR_TX_TRS45, CR_TX_TRS67,
    CR_DIR_LIT, CR_POINT_LIT, CR_SPOT_LIT, CR_HEMI_LIT, CR_SS_LOOP, CR_JITTER, CR_SCAT, CR_SD_PLANE, CR_SC_SM,
    CR_SC_SM2, CR_L_PLANE, CR_TIMER, CR_S2VZ, CR_SMDF, CR_SM_OF,
};
enum ELightRecordRow : int32_t { LRR_DIR = 0, LRR_POINT, LRR_SPOT, LRR_HEMI, LRR_MAIN };

// One layer's texture-blend operation pair (operations 0 to 5).
struct S_TEXTURE_BLEND_PAIR {
    int32_t nA;
    int32_t nB;
};

class CShaderStateManager : public CResource {
public:
    static constexpr uint32_t kBlendPairs = 7;

    // The singleton with one more reference, or a new one (allocator null = the device's pool);
    // null when memory is short.
    static CShaderStateManager* Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator);
    static CShaderStateManager* GetInstance() { return s_pInstance; }
    void Destroy() override;

    CParamBlock* GetBlock(uint32_t slot) const { return slot < SSB_SLOT_COUNT ? m_apSlots[slot] : nullptr; }
    // Sets one of the nine slots; a newly set block has all its rows marked dirty. The manager's
    // own six blocks stay its own whatever a slot holds.
    void SetBlockSlot(uint32_t slot, CParamBlock* block);
    // Integer row of a slot's block (the renderer's direct setter).
    bool SetInt(uint32_t slot, int32_t row, int32_t value);

    // Makes a shader current with its accessory block, its two extra blocks and its file's
    // control-row mask; nothing when it already is. Null empties slots 6 to 8.
    void SetCurrentShader(CShader* shader, CParamBlock* accessory, CParamBlock* extra0, CParamBlock* extra1,
                          uint64_t controlRowMask);
    CShader* GetCurrentShader() const { return m_pCurrentShader; }

    // Bind the rows to a program's handles and set the program on the device.
    void SetVertexProgram(CShaderConstMap* map);
    void SetPixelProgram(CShaderConstMap* map);
    CShaderConstMap* GetVertexProgram() const { return m_pVertexMap; }
    CShaderConstMap* GetPixelProgram() const { return m_pPixelMap; }
    // Makes the next program binding bind every row again, as after a scene begins.
    void RequestRebind()
    {
        m_bRebindVertex = true;
        m_bRebindPixel = true;
    }

    // Handle slots a program of the file needs for the manager's rows, and their filling.
    uint32_t CountVertexHandles(const CShaderFile* file) const;
    uint32_t CountPixelHandles(const CShaderFile* file) const;
    bool BindVertexHandles(CShaderConstMap* map, const CShaderFile* file) const;
    bool BindPixelHandles(CShaderConstMap* map, const CShaderFile* file) const;

    // "mW2P": copied and marked dirty only when it differs.
    void SetViewProjection(const S_MATRIX44& m);
    const S_MATRIX44& GetViewProjection() const { return m_mW2P; }
    // "mW2S" takes the shadow matrices (world to shadow texture) as a matrix array, and "mP2S"
    // each of them taken back through the current "mW2P" (projection to shadow texture). The
    // rows hold two matrices: at most two are taken.
    void SetShadowMatrices(const S_MATRIX44* matrices, uint32_t count);

    // Lights. The light set stays the caller's; the manager reads it until the next one.
    void SetLightSet(const S_LIGHT_SET* lights);
    const S_LIGHT_SET* GetLightSet() const { return m_pLightSet; }
    void OnDirLightsChanged(uint32_t first, uint32_t count);
    void OnPointLightsChanged(uint32_t first, uint32_t count);
    void OnSpotLightsChanged(uint32_t first, uint32_t count);
    void OnHemiLightsChanged(uint32_t first, uint32_t count);
    // Makes the next PackLights assemble the light arrays again.
    void SetLightsChanged() { m_bLightsChanged = true; }
    void SetExtraDirLights(uint32_t count, const S_VECTOR4* records);
    void SetExtraPointLights(uint32_t count, const S_VECTOR4* records);
    void SetExtraSpotLights(uint32_t count, const S_VECTOR4* records);
    void SetExtraHemiLights(uint32_t count, const S_VECTOR4* records);
    // 0 none, 1 directional, 2 point, 3 spot; 4 and anything else mean 0.
    void SetMainLightKind(int32_t kind);
    int32_t GetMainLightKind() const { return m_nMainLightKind; }
    // Assembles and sends the light arrays for the programs' capacities per kind.
    void PackLights(uint32_t dirCap, uint32_t pointCap, uint32_t spotCap, uint32_t hemiCap);

    void SetShadowSampling(int32_t mode);
    void SetTextureBlend(uint32_t layerCount, const S_TEXTURE_BLEND_PAIR* pairs);
    void UpdateTextureBlend(uint32_t layerCount, const S_TEXTURE_BLEND_PAIR* pairs);

    // Fog: modes 0 none, 1 linear, 2 exponential, 3 exponential squared, 4 scattering (others
    // count as 0); formula variants 0 and 1.
    void ApplyFog(const S_FOG* fog);
    void SetFogMode(int32_t mode, int32_t variant);
    int32_t GetFogMode() const { return m_nFogMode; }
    int32_t GetFogVariant() const { return m_nFogVariant; }
    void SetFogAllowed(bool allowed) { m_bFogAllowed = allowed; }
    bool IsFogAllowed() const { return m_bFogAllowed; }

    // Scattering inputs: Rayleigh and Mie coefficients, asymmetry g, sun intensity k, ambient
    // scale a and one further value w.
    void SetScatteringInputs(const float rayleigh[3], const float mie[3], float g, float k, float a, float w);
    void ComputeScattering();
    void SetShadowDepthRange(float nearDepth, float farDepth)
    {
        m_fShadowNear = nearDepth;
        m_fShadowFar = farDepth;
    }
    void UpdateShadowPlane();

    bool SetDiffuseColour(const float colour[4]);
    bool SetAmbientColour(const float colour[4]);
    // The scale that "cDiff" and "cAmb" are multiplied by, component by component.
    void SetColourScale(const float scale[4]);
    void SetMaterialIndexFlag(bool flag);
    // Material colour sources: one nibble per colour (diffuse, ambient, specular, emissive);
    // colours are diffuse, ambient, specular, emissive.
    void SetMaterialColours(uint32_t mask, const float colours[4][4]);
    // Blend weights per vertex (0 to 3): "nBLoop", "bSkin" and "wmask".
    void SetBlendWeights(uint32_t weights);
    // Bone-matrix elements the programs read from "mL2W"; the dirty range is kept inside them.
    void SetBoneElementCount(uint32_t elements);
    // The eight stage coordinates into "texIdx" when any of the first count differ.
    void SetStageCoordinates(const float coords[8], uint32_t count);

    // Sends what is dirty and used.
    void Commit();

private:
    CShaderStateManager() = default;
    ~CShaderStateManager() override = default;
    bool Build();
    void SetInitialContents();
    void UpdateLightKind(int kind, uint32_t first, uint32_t count);
    void SetExtraLights(int kind, uint32_t count, const S_VECTOR4* records);
    void SetLightCountRow(int kind);
    uint32_t LightSetCount(int kind) const;
    void UpdateDerivedTransforms();
    void ApplyMaterialColour(int32_t row, const float colour[4]);
    void BindStage(CShaderConstMap* map, bool pixel, bool force);
    void SendPacked(int32_t row, const S_VECTOR4* data, uint32_t count);

    static CShaderStateManager* s_pInstance;

    CDX9GraphicsDevice* m_pDevice = nullptr;
    IMemoryAllocator* m_pAllocator = nullptr;
    CShader* m_pCurrentShader = nullptr;
    CShaderConstMap* m_pVertexMap = nullptr;
    CShaderConstMap* m_pPixelMap = nullptr;
    bool m_bRebindVertex = true;
    bool m_bRebindPixel = true;
    CParamBlock* m_apOwn[6] = {};
    CParamBlock* m_apSlots[SSB_SLOT_COUNT] = {};

    const S_LIGHT_SET* m_pLightSet = nullptr;
    int32_t m_nMainLightKind = 0;
    int32_t m_nShadowSampling = 0;
    uint32_t m_anExtraCount[4] = {};
    const S_VECTOR4* m_apExtra[4] = {};
    bool m_bLightsChanged = true;

    bool m_bFogAllowed = true;
    int32_t m_nFogMode = 0;
    int32_t m_nFogVariant = 1;
    S_FOG m_Fog = {};
    uint32_t m_nFogEnableSent = 0xFFFFFFFFu;
    uint32_t m_nFogTableModeSent = 0xFFFFFFFFu;
    // Wider than a colour so that no colour, white included, matches before the first send.
    uint64_t m_nFogColourSent = ~uint64_t(0);

    float m_afRayleigh[3] = {};
    float m_afMie[3] = {};
    float m_fAsymmetry = 0;
    float m_fSunIntensity = 0;
    float m_fAmbientScale = 0;
    float m_fScatterExtra = 0;
    bool m_bScatterDirty = true;

    S_TEXTURE_BLEND_PAIR m_aBlendPairs[kBlendPairs] = {};
    uint32_t m_nBlendLayers = 0;
    float m_fShadowNear = 0;
    float m_fShadowFar = 0;

    uint32_t m_nMaterialMask = 0xFFFFFFFFu;
    float m_afColourScale[4] = {1, 1, 1, 1};
    float m_afLastDiffuse[4] = {1, 1, 1, 1};
    float m_afLastAmbient[4] = {1, 1, 1, 1};

    // Storage of the array and matrix rows.
    S_VECTOR4 m_aL2W[192] = {};
    S_MATRIX44 m_mW2P = {};
    S_MATRIX44 m_aW2S[2] = {};
    S_MATRIX44 m_aP2S[2] = {};
    S_MATRIX44 m_mL2P = {};
    S_VECTOR4 m_aL2WT[3] = {};
    S_VECTOR4 m_aTexIdx[2] = {};
    S_VECTOR4 m_aTexBlend[21] = {};
    S_VECTOR4 m_aScat[4] = {};
    // Assembled light arrays.
    S_VECTOR4 m_aPacked[32] = {};
};

} // namespace qel2
