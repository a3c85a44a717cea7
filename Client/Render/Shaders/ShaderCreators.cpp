// The table's 20 material shader creators. Each loads its row's file as its class with the class's
// declared rows and the shared blocks it needs from the slots built before it: the game's
// scattering, waving-scattering, texture-factor, texture-matrix and water classes (the animated
// waters make the "wtDRange" block that the shaders fading under water share).
#include "Client/3D_Engine/Shaders/DX9FixedPixelFuncShader.h"
#include "Client/3D_Engine/Shaders/WavingAnimationShader.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Shaders/MaterialShaderLoader.h"
#include "Client/Render/Shaders/ScatteringShader.h"
#include "Client/Render/Shaders/ShaderTable.h"
#include "Client/Render/Shaders/TexMatrixFixedShader.h"
#include "Client/Render/Shaders/TextureFactorShader.h"
#include "Client/Render/Shaders/WaterShader.h"
#include "Client/Render/Shaders/WavingScatteringShader.h"
#include "Shared/StandIn/StandIn.h"

#include <cmath>

namespace {

using qel2::CDX9FixedPixelFuncShader;
using qel2::CShader;
using qel2::CWavingAnimationShader;

// What a creator needs from an earlier slot: a shader in it, and optionally its block.
enum EShare { SHARE_NONE, SHARE_SLOT, SHARE_BLOCK };

// Collects the shared blocks: false when a providing slot holds no shader, or a required block
// is absent. Blocks that may be absent are left out.
bool CollectShared(const CShaderTable& table, EShare depthRule, int32_t depthSlot, int32_t wavingSlot,
                   CParamBlock* (&blocks)[2], uint32_t& count)
{
    // Blocks are packed in a fixed order, depth range first and waving second. If the optional
    // depth block is absent, the waving block moves to index 0.
    count = 0;
    if (depthRule != SHARE_NONE) {
        // Both sharing rules need a shader in the providing slot. They differ only when that
        // shader has no depth-range block: SHARE_SLOT carries on without it, SHARE_BLOCK fails.
        if (!table.GetShader(depthSlot))
            return false;
        CParamBlock* b = table.GetDepthRangeBlock(depthSlot);
        if (!b && depthRule == SHARE_BLOCK)
            return false;
        if (b)
            blocks[count++] = b;
    }
    // A negative slot means no waving block is wanted. When one is wanted it is mandatory, unlike
    // the depth block under SHARE_SLOT.
    if (wavingSlot >= 0) {
        CParamBlock* b = table.GetShader(wavingSlot) ? table.GetWavingBlock(wavingSlot) : nullptr;
        if (!b)
            return false;
        // Each branch adds at most one block, so count can't pass 2, which is both the array size
        // and the number of blocks the loader accepts.
        blocks[count++] = b;
    }
    return true;
}

// A failed provider spreads: the dependent creator returns null, its slot then holds no shader,
// and creators that rely on that slot return null as well. This is why the build rows must list
// providers first.
template <class T>
CShader* CreateWithShared(CShaderTable& table, uint32_t file, EShare depthRule, int32_t depthSlot, int32_t wavingSlot,
                      const S_PARAM_BLOCK_DESC* rows)
{
    CParamBlock* blocks[2] = {};
    uint32_t count = 0;
    if (!CollectShared(table, depthRule, depthSlot, wavingSlot, blocks, count))
        return nullptr;
    return CreateMaterialShaderByIndex<T>(table, file, count, blocks, rows);
}

// The water creators' set-up after loading (the depth-range block is the shader's own for the
// animated waters, the shared one of slot 19 or 20 for the scrolling waters).
CWaterShader* SetUpWater(CShader* shader, bool animated, bool keyWord0)
{
    CWaterShader* water = AsWaterShader(shader);
    if (!water)
        return nullptr;
    if (animated) {
        const S_ENVIRONMENT_SHADING& shading = g_GraphicsTask.GetShading();
        // Passing the address of x hands over the whole four-component vector for the "cwScl" row.
        // Only the animated row set declares that row, hence the test on animated.
        if (CParamBlock* rows = water->GetAccessoryBlock())
            rows->SetVector(WATER_ROW_CWSCL, &shading.vWaterColourScale.x);
        // The guard avoids dividing by a period at or near zero; the animation then keeps the
        // factor it already has. A period of 4 gives a factor of 0.25.
        if (std::fabs(shading.fWaterAnimPeriod) >= 1.1920929e-05f)
            GetWaterAnimation(water)->SetPeriodFactor(1.0f / shading.fWaterAnimPeriod);
    }
    if (keyWord0)
        water->SetWantedKeyWord0(3);
    water->SetReflectionTexture(nullptr);
    // For a scrolling water this writes into the block that the animated water owns. Both set-ups
    // use the same two numbers, so the later write agrees with the earlier one; a different range
    // in one creator would change every shader sharing that block.
    water->SetDepthRange(0.0f, -500.0f);
    return water;
}

// Slot 19 must hold a shader, but the load goes on without a shared block if that shader has none.
CShader* CreatePlainWithDepthRange(CShaderTable& t, uint32_t f)
{
    return CreateWithShared<CShader>(t, f, SHARE_SLOT, SHADER_SLOT_WATER_ANIM, -1, nullptr);
}
CShader* CreateFixed(CShaderTable& t, uint32_t f)
{
    return CreateMaterialShaderByIndex<CDX9FixedPixelFuncShader>(t, f, 0, nullptr, nullptr);
}
// Keeps index 2 filled so that the creators after it stay at their positions. A row naming it
// would get null, which BuildSlot reports as a failed slot.
CShader* CreateNothing(CShaderTable&, uint32_t) { return nullptr; }
CShader* CreateScatteringTex(CShaderTable& t, uint32_t f)
{
    return CreateWithShared<CScatteringTexShader>(t, f, SHARE_SLOT, SHADER_SLOT_WATER_ANIM, -1,
                                                  GetScatteringTexRows());
}
CShader* CreateTexMatrixFixed(CShaderTable& t, uint32_t f)
{
    return CreateMaterialShaderByIndex<CTexMatrixFixedShader>(t, f, 0, nullptr, GetTexMatrixFixedRows());
}
CShader* CreateScattering(CShaderTable& t, uint32_t f)
{
    return CreateWithShared<CScatteringShader>(t, f, SHARE_SLOT, SHADER_SLOT_WATER_ANIM, -1, GetScatteringRows());
}
// Serves both creator 6 and creator 7. It shares nothing, so it doesn't depend on slot 19 having
// loaded.
CShader* CreateScatteringTransform(CShaderTable& t, uint32_t f)
{
    return CreateMaterialShaderByIndex<CScatteringTransformShader>(t, f, 0, nullptr, GetScatteringTransformRows());
}
CShader* CreateWaterAnim(CShaderTable& t, uint32_t f)
{
    CShader* shader = CreateMaterialShaderByIndex<CWaterAnimShader>(t, f, 0, nullptr, GetWaterAnimRows());
    CWaterShader* water = SetUpWater(shader, true, true);
    // Entry 0 is applied only if the file has entries and it isn't the selected one already. A
    // failed load is covered as well, because SetUpWater then returns null.
    if (water && water->GetFile() && water->GetFile()->GetConstSetCount() && water->GetSelectedIndex(6) != 0)
        water->ApplyConstantSet(0);
    return shader;
}
CShader* CreateWaterAnimProj(CShaderTable& t, uint32_t f)
{
    CShader* shader = CreateMaterialShaderByIndex<CWaterAnimProjShader>(t, f, 0, nullptr, GetWaterAnimRows());
    // The result isn't needed: no material entry is selected here, and a failed load simply
    // returns the null shader.
    SetUpWater(shader, true, false);
    return shader;
}
CShader* CreateWaterScroll(CShaderTable& t, uint32_t f)
{
    // SHARE_BLOCK is used because this shader has no depth-range block of its own; without the one
    // from the animated water the creator gives up.
    CShader* shader =
        CreateWithShared<CWaterScrollShader>(t, f, SHARE_BLOCK, SHADER_SLOT_WATER_ANIM, -1, GetWaterScrollRows());
    // The shader is dereferenced only after SetUpWater has confirmed that there is a water shader.
    if (SetUpWater(shader, false, true))
        SelectWaterMaterialEntry(*shader, 0);
    return shader;
}
CShader* CreateWaterScrollProj(CShaderTable& t, uint32_t f)
{
    // The projected scrolling water takes its block from the projected animated water, not from
    // the slot used by CreateWaterScroll.
    CShader* shader = CreateWithShared<CWaterScrollProjShader>(t, f, SHARE_BLOCK, SHADER_SLOT_WATER_ANIM_PROJ, -1,
                                                               GetWaterScrollRows());
    SetUpWater(shader, false, false);
    return shader;
}
CShader* CreatePlain(CShaderTable& t, uint32_t f)
{
    return CreateMaterialShaderByIndex<CShader>(t, f, 0, nullptr, nullptr);
}
// The waving set-up: the shared waving block gets its tables and the environment's cycle and
// wind.
CShader* WithWavingSetUp(CShader* shader)
{
    // The cast below is unchecked, so only shaders whose class is CWavingAnimationShader or
    // derives from it may be passed in. A null shader passes straight through.
    if (shader) {
        const S_ENVIRONMENT_SHADING& shading = g_GraphicsTask.GetShading();
        SetUpWavingBlock(*static_cast<CWavingAnimationShader*>(shader), shading.vWavingCycle, shading.fWavingWind);
    }
    return shader;
}
CShader* CreateWavingScattering(CShaderTable& t, uint32_t f)
{
    // No waving slot is given, since this shader provides the waving block that the leaf creator
    // later fetches from the trunk slot.
    return WithWavingSetUp(CreateWithShared<CWavingScatteringShader>(
        t, f, SHARE_BLOCK, SHADER_SLOT_WATER_ANIM, -1, CWavingAnimationShader::GetMaterialDescriptor()));
}
CShader* CreateWaving(CShaderTable& t, uint32_t f)
{
    return WithWavingSetUp(CreateWithShared<CWavingAnimationShader>(
        t, f, SHARE_BLOCK, SHADER_SLOT_WATER_ANIM_PROJ, -1, CWavingAnimationShader::GetMaterialDescriptor()));
}
CShader* CreateLeafScattering(CShaderTable& t, uint32_t f)
{
    // Two blocks are shared here, depth range then waving. WithWavingSetUp is left out because the
    // trunk creator has already filled the shared waving block; the trunk slot must therefore be
    // built first.
    return CreateWithShared<CWavingScatteringShader>(t, f, SHARE_BLOCK, SHADER_SLOT_WATER_ANIM, SHADER_SLOT_TRUNK,
                                                     CWavingAnimationShader::GetMaterialDescriptor());
}
CShader* CreateLeaf(CShaderTable& t, uint32_t f)
{
    // Same pairing as CreateLeafScattering, but with the projected water's depth range and the
    // fixed trunk's waving block.
    return CreateWithShared<CWavingAnimationShader>(t, f, SHARE_BLOCK, SHADER_SLOT_WATER_ANIM_PROJ,
                                                SHADER_SLOT_TRUNK_FIXED,
                                                CWavingAnimationShader::GetMaterialDescriptor());
}
CShader* CreateTextureFactor(CShaderTable& t, uint32_t f)
{
    return CreateMaterialShaderByIndex<CTextureFactorShader>(t, f, 0, nullptr, nullptr);
}
CShader* CreateScatteringFromAccessories(CShaderTable& t, uint32_t f)
{
    // No rows are declared, so the file's accessories have to supply them. CScatteringShader
    // writes from row 0, which means those rows must begin with the five scattering rows in their
    // usual order; its writer sends four floats per row to suit them.
    return CreateMaterialShaderByIndex<CScatteringShader>(t, f, 0, nullptr, nullptr);
}
CShader* CreateSkin(CShaderTable& t, uint32_t f)
{
    return CreateMaterialShaderByIndex<CDX9FixedPixelFuncShader>(t, f, 0, nullptr, GetSkinRows());
}

} // namespace

// BuildSlot indexes this array with a row's nCreator, so position is meaning. Inserting or
// reordering an entry redirects every build row that names a later index.
const PFN_SHADER_CREATOR g_apfnShaderCreators[kShaderCreatorCount] = {
    CreatePlainWithDepthRange, // 0
    CreateFixed,               // 1
    CreateNothing,             // 2
    CreateScatteringTex,       // 3
    CreateTexMatrixFixed,      // 4
    CreateScattering,          // 5
    CreateScatteringTransform, // 6
    CreateScatteringTransform, // 7
    CreateWaterAnim,           // 8
    CreateWaterAnimProj,       // 9
    CreateWaterScroll,         // 10
    CreateWaterScrollProj,     // 11
    CreatePlain,               // 12
    CreateWavingScattering,    // 13
    CreateWaving,              // 14
    CreateLeafScattering,      // 15
    CreateLeaf,                // 16
    CreateTextureFactor,       // 17
    CreateScatteringFromAccessories, // 18
    CreateSkin,                // 19
};
