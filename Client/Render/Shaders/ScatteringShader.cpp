/*
 * Turns the current environment shading record into the constants that scattering-fog programs
 * read. On Begin a shader runs the base Begin, then one of two writers computes the row values
 * from the shading and the active camera's view and stores them in the shader's parameter block.
 * One writer goes through the named-constant setter and accepts a row offset; the other uses typed
 * setters on rows 0 to 4. Both return the unscaled inputs, which the shader keeps. Matrix rows are
 * bound once in OnCreate to members of the shader, so later matrix changes travel through those
 * rows.
 */
#include "Client/Render/Shaders/ScatteringShader.h"

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Shaders/LightSet.h"
#include "Client/3D_Engine/Shaders/ParamBlock.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Client/Render/Environment/EnvironmentShading.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Field/ModelPartDrawer.h"

#include <cstring>

namespace {

constexpr int32_t kTextureMatrixRow = 5;
// This equals SCATTER_ROW_COUNT: a class's own rows start right after the five scattering rows.
constexpr int32_t kFirstTransformRow = 5;

// The camera is reached through the state manager's light set. If any link is missing the result
// is null, and ComputeScatteringValues leaves the depth row at zero.
const S_MATRIX44* CurrentView(const qel2::CShader& shader)
{
    const qel2::CShaderStateManager* manager = shader.GetStateManager();
    const qel2::S_LIGHT_SET* lights = manager ? manager->GetLightSet() : nullptr;
    return lights && lights->pCamera ? &lights->pCamera->mView : nullptr;
}

// These are the raw values, before the log2(e) and phase factors that ComputeScatteringValues
// applies.
S_SCATTERING_INPUTS InputsOf(const S_ENVIRONMENT_SHADING& e)
{
    S_SCATTERING_INPUTS in = {};
    in.fFogDensity = e.fFogDensity;
    in.vInScatter = {e.vInScatterColour.x, e.vInScatterColour.y, e.vInScatterColour.z, e.fInScatterStrength};
    in.vLightDir = e.aDirLights[0].vDirection;
    in.vScatterFog = e.vScatterFogColour;
    return in;
}

} // namespace

S_SCATTERING_VALUES ComputeScatteringValues(const S_ENVIRONMENT_SHADING& e, const S_MATRIX44* view)
{
    S_SCATTERING_VALUES v = {};
    // Taking column 2 of each matrix row makes the dot product of a world position (w = 1) with
    // these four values its view depth times 0.0001. A depth of 500 becomes 0.05.
    if (view)
        for (int r = 0; r < 4; ++r)
            v.afViewDepth[r] = view->m[r][2] * kViewDepthScale;
    const S_VECTOR4& light = e.aDirLights[0].vDirection;
    v.afLightDir[0] = light.x;
    v.afLightDir[1] = light.y;
    v.afLightDir[2] = light.z;
    // Since exp2(x * log2(e)) equals exp(x), the factor is folded in here once: a density of 2 is
    // stored as 2.88539.
    v.afParams[0] = e.fFogDensity * kLog2E;
    v.afParams[1] = e.vScatterFogColour.w * kLog2E;
    v.afParams[2] = e.nScattering ? 1.0f : 0.0f;
    // With zero density the in-scatter row keeps the zeros from the initialiser, whatever the
    // colour and strength are.
    if (e.fFogDensity != 0.0f) {
        // For a strength of 10, k is about 0.597, so a colour component of 0.5 is written as about
        // 0.298.
        const float k = e.fInScatterStrength * kRayleighPhase;
        v.afInScatter[0] = e.vInScatterColour.x * k;
        v.afInScatter[1] = e.vInScatterColour.y * k;
        v.afInScatter[2] = e.vInScatterColour.z * k;
    }
    v.afFog[0] = e.vScatterFogColour.x;
    v.afFog[1] = e.vScatterFogColour.y;
    v.afFog[2] = e.vScatterFogColour.z;
    return v;
}

bool FirstWordKeyMatches(const qel2::CShaderFile* file, const uint8_t* entry, const uint8_t* wanted)
{
    const uint32_t size = file ? file->GetConstSetSize() : 0;
    // A missing file counts as size 0, so it matches too, as does a null key on either side. The
    // test also keeps memcmp from reading past a short entry.
    if (size < 4 || !entry || !wanted)
        return true;
    return std::memcmp(entry, wanted, 4) == 0;
}

bool SelectMaterialEntry(qel2::CShader* shader, int32_t index)
{
    const qel2::CShaderFile* file = shader ? shader->GetFile() : nullptr;
    if (!file || index < 0 || static_cast<uint32_t>(index) >= file->GetConstSetCount())
        return false;
    // The matching index alone isn't enough: a constant set must also be current, otherwise the
    // entry is applied again.
    if (shader->GetSelectedIndex(6) == index && shader->GetCurrentConstantSet())
        return true;
    return shader->ApplyConstantSet(index);
}

// The inputs are returned even when there is no block to write to, so the caller's copy still
// follows the environment.
S_SCATTERING_INPUTS WriteScatteringRows(qel2::CShader& shader, int32_t firstRow)
{
    const S_ENVIRONMENT_SHADING& shading = g_GraphicsTask.GetShading();
    if (!shader.GetAccessoryBlock())
        return InputsOf(shading);
    const S_SCATTERING_VALUES v = ComputeScatteringValues(shading, CurrentView(shader));
    // The size is in bytes: 16 for four floats.
    CModelPartDrawer::SetShaderConstant(&shader, firstRow + SCATTER_ROW_VIEW_DEPTH, 16, v.afViewDepth, nullptr);
    // The three-float rows go out as four floats (the fourth 0): rows that accessories supply
    // hold four floats and take no fewer, while a declared three-float row takes the first three.
    const float* const threes[4] = {v.afLightDir, v.afInScatter, v.afFog, v.afParams};
    const int32_t rows[4] = {SCATTER_ROW_LIGHT_DIR, SCATTER_ROW_IN_SCATTER, SCATTER_ROW_FOG, SCATTER_ROW_PARAMS};
    for (int i = 0; i < 4; ++i) {
        const float four[4] = {threes[i][0], threes[i][1], threes[i][2], 0.0f};
        CModelPartDrawer::SetShaderConstant(&shader, firstRow + rows[i], 16, four, nullptr);
    }
    return InputsOf(shading);
}

// Row numbers are fixed here, so the shader's block must start with the five scattering rows. The
// typed three-float setter also relies on those rows being declared as three floats.
S_SCATTERING_INPUTS WriteScatteringRowsTyped(qel2::CShader& shader)
{
    const S_ENVIRONMENT_SHADING& shading = g_GraphicsTask.GetShading();
    CParamBlock* block = shader.GetAccessoryBlock();
    if (!block)
        return InputsOf(shading);
    const S_SCATTERING_VALUES v = ComputeScatteringValues(shading, CurrentView(shader));
    block->SetVector(SCATTER_ROW_VIEW_DEPTH, v.afViewDepth);
    block->SetFloat3(SCATTER_ROW_LIGHT_DIR, v.afLightDir[0], v.afLightDir[1], v.afLightDir[2]);
    block->SetFloat3(SCATTER_ROW_IN_SCATTER, v.afInScatter[0], v.afInScatter[1], v.afInScatter[2]);
    block->SetFloat3(SCATTER_ROW_FOG, v.afFog[0], v.afFog[1], v.afFog[2]);
    block->SetFloat3(SCATTER_ROW_PARAMS, v.afParams[0], v.afParams[1], v.afParams[2]);
    return InputsOf(shading);
}

bool CScatteringShader::Begin()
{
    const bool result = qel2::CShader::Begin();
    // The rows are written after the base Begin and regardless of its result, which is still what
    // the caller gets.
    m_Inputs = WriteScatteringRows(*this, 0);
    return result;
}

bool CScatteringTexShader::Begin()
{
    const bool result = qel2::CShader::Begin();
    m_Inputs = WriteScatteringRowsTyped(*this);
    return result;
}

bool CScatteringTexShader::OnCreate()
{
    if (!qel2::CShader::OnCreate())
        return false;
    // The row refers to the member itself, 64 bytes of it, so the matrix must stay inside the
    // shader for as long as the block uses the row. Binding waits until the base OnCreate has
    // succeeded.
    if (m_pAccessoryBlock)
        m_pAccessoryBlock->SetArrayRef(kTextureMatrixRow, &m_mTexture, sizeof(m_mTexture));
    return true;
}

bool CScatteringTransformShader::Begin()
{
    const bool result = qel2::CShader::Begin();
    m_Inputs = WriteScatteringRowsTyped(*this);
    return result;
}

bool CScatteringTransformShader::OnCreate()
{
    if (!qel2::CShader::OnCreate())
        return false;
    // Transforms 0, 1 and 2 go to rows 5, 6 and 7, each with its own 64-byte matrix as storage.
    if (m_pAccessoryBlock)
        for (int i = 0; i < 3; ++i)
            m_pAccessoryBlock->SetArrayRef(kFirstTransformRow + i, &m_aTransforms[i], sizeof(S_MATRIX44));
    return true;
}

bool CScatteringTransformShader::SetTransform(int i, const S_MATRIX44& m)
{
    // False covers both a bad index and an unchanged matrix, so callers can't tell the two apart
    // from the result.
    if (i < 0 || i > 2)
        return false;
    // The row points at the member, so the block compares, copies and marks it.
    if (m_pAccessoryBlock && m_pAccessoryBlock->GetRow(kFirstTransformRow + i))
        return m_pAccessoryBlock->SetMatrix(kFirstTransformRow + i, &m.m[0][0]);
    // Without a row the member is updated directly. The comparison is bytewise, so 0.0 and -0.0
    // count as different.
    if (std::memcmp(&m_aTransforms[i], &m, sizeof(m)) == 0)
        return false;
    m_aTransforms[i] = m;
    return true;
}
