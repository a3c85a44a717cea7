/*
 * Draws the precipitation fields with vertex programs that move the particles. Init chooses a
 * shader slot and prepares the vertex declaration, constant handles and texture. Each Draw then
 * asks CurrentPair for the slot's present programs, sets the constants from the field and the
 * camera, and lets DrawField bind the shared state and draw the cells. The handles are valid only
 * for the program they were looked up in, so CurrentPair has to come before any use of Constant.
 */
#include "Client/Visual/Effects/PrecipitationDrawObjects.h"

#include <cmath>

#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Shaders/ShaderTable.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Client/Visual/Effects/PrecipitationField.h"

namespace {

constexpr int32_t kStreakSlot = 38;     // 39: the same vertex program without a pixel program
constexpr int32_t kFlakeSlot = 40;      // 41: likewise
constexpr uint32_t kAdditiveBlend = 0x04110400u;

// The streak list equals the first three entries of the flake list, so one set of indices serves
// both. The order must match the enum below.
const char* const kStreakConstants[] = {"g_matW2C", "g_afData", "g_matL2W"};
const char* const kFlakeConstants[] = {"g_matW2C", "g_afData", "g_matL2W", "g_vCameraPos", "g_vAlphaDist", "g_vColor"};
enum : int { kW2C = 0, kData = 1, kL2W = 2, kCameraPos = 3, kAlphaDist = 4, kColour = 5 };

struct S_DIRECTION {
    float x, y, z;
};

// A zero vector comes back as zero instead of being divided by its length, which covers an eye
// that coincides with its target.
S_DIRECTION Normalised(S_DIRECTION v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length <= 0.0f)
        return {0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length};
}

S_DIRECTION Cross(const S_DIRECTION& a, const S_DIRECTION& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void SetRow(float out[16], int row, const S_DIRECTION& v, float w)
{
    out[4 * row + 0] = v.x;
    out[4 * row + 1] = v.y;
    out[4 * row + 2] = v.z;
    out[4 * row + 3] = w;
}

} // namespace

CPrecipitationDrawObject::~CPrecipitationDrawObject()
{
    // The declaration was created in InitShared and is released here; the field is only pointed
    // at.
    if (m_pDeclaration)
        m_pDeclaration->Release();
}

// Can be called again: an existing declaration and texture are kept, even if textureId differs,
// while the slot and its constants are looked up anew. A missing program does not stop the texture
// from being loaded.
bool CPrecipitationDrawObject::InitShared(qel2::CDX9GraphicsDevice* device, int32_t slot, const char* const* names,
                                          int count, uint32_t textureId)
{
    if (!device)
        return false;
    // The offsets 0, 12, 24, 40 and 48 are those of afPosition, fTop, fSpeed, afCorner and
    // nColour, so a change to S_PRECIPITATION_VERTEX has to be repeated here.
    if (!m_pDeclaration) {
        // Position; top, phase, range; speed, width or size, v or spin, sway; corner; colour.
        const qel2::S_DX9_VERTEX_ELEMENT elements[5] = {
            {0, 0, 2, 0, D3DDECLUSAGE_POSITION, 0}, {0, 12, 2, 0, D3DDECLUSAGE_TEXCOORD, 0},
            {0, 24, 3, 0, D3DDECLUSAGE_TEXCOORD, 1}, {0, 40, 1, 0, D3DDECLUSAGE_TEXCOORD, 2},
            {0, 48, 14, 0, D3DDECLUSAGE_COLOR, 0},
        };
        m_pDeclaration = device->CreateVertexDeclaration(elements, 5);
    }
    m_nSlot = slot;
    m_ppNames = names;
    // The handle array holds kMaxConstants entries; names beyond that would not be looked up.
    m_nConstantCount = count < kMaxConstants ? count : kMaxConstants;
    // Forces CurrentPair to look the constants up again, since the names may have changed even if
    // the program has not.
    m_pProgram = nullptr;
    const CShaderPair* pair = CurrentPair();

    if (m_Texture.GetRef().IsEmpty() && !AcquireResource0(textureId, m_Texture.GetRef(), 0))
        m_Texture.GetRef().Release();
    return m_pDeclaration && pair && !m_Texture.GetRef().IsEmpty();
}

bool CPrecipitationDrawObject::LookUpConstants(const CShaderPair& pair)
{
    bool all = true;
    for (int i = 0; i < m_nConstantCount; ++i) {
        m_ahConstants[i] = pair.pVertex->GetConstantByName(m_ppNames[i]);
        all = all && m_ahConstants[i];
    }
    // The program is remembered only when every name was found. After a miss it stays null, so the
    // next CurrentPair tries again instead of using incomplete handles.
    m_pProgram = all ? pair.pVertex : nullptr;
    return all;
}

const CShaderPair* CPrecipitationDrawObject::CurrentPair()
{
    const S_SHADER_SLOT* slot = g_GraphicsTask.GetShaderTable().GetSlot(m_nSlot);
    const CShaderPair* pair = slot ? slot->pPair : nullptr;
    // Only the vertex program is required, because the fixed-pixel slots have no pixel program.
    // The names are null until InitShared has run.
    if (!pair || !pair->pVertex || !m_ppNames)
        return nullptr;
    // The slot may have been rebuilt since: handles belong to the program they were found in.
    if (pair->pVertex != m_pProgram && !LookUpConstants(*pair))
        return nullptr;
    return pair;
}

bool CPrecipitationDrawObject::DrawField(qel2::CDX9GraphicsDevice* device)
{
    // Checked before this method changes any device state.
    if (!m_pField || !m_pDeclaration || !m_pField->GetIndexStream() || m_Texture.GetRef().IsEmpty())
        return false;
    device->SetVertexDeclaration(m_pDeclaration);
    device->SetIndexStream(m_pField->GetIndexStream());
    m_Texture.Bind(*device, 0, 0);
    qel2::CDX9SentStates* d3d = &device->GetSentStates();
    // These stages matter when no pixel program is bound. At stage 0 the current colour is the
    // vertex colour, so a texel of 0.5 and a vertex value of 0.5 give 0.25.
    d3d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    // The number of cells drawn is ignored, so a true result does not mean that any cell had
    // particles to show.
    m_pField->DrawCells(device);
    return true;
}

// Builds the axes from cross products. With the eye at (0, 0, 10), the target at the origin and up
// (0, 1, 0), back is (0, 0, 1), right is (1, 0, 0) and up is (0, 1, 0). When upright, back keeps
// the camera's tilt, so up and back are perpendicular only while the camera looks level.
void CPrecipitationDrawObject::FacingMatrix(const qel2::CCamera& camera, bool upright, float out[16])
{
    const S_DIRECTION back = Normalised({camera.vEye.x - camera.vTarget.x, camera.vEye.y - camera.vTarget.y,
                                         camera.vEye.z - camera.vTarget.z});
    const S_DIRECTION right = Normalised(Cross({camera.vUp.x, camera.vUp.y, camera.vUp.z}, back));
    const S_DIRECTION up = upright ? S_DIRECTION{0.0f, 1.0f, 0.0f} : Normalised(Cross(back, right));
    SetRow(out, 0, right, 0.0f);
    SetRow(out, 1, up, 0.0f);
    SetRow(out, 2, back, 0.0f);
    SetRow(out, 3, {0.0f, 0.0f, 0.0f}, 1.0f);
}

// ---------------------------------------------------------------------------------------------

CStreakFieldShader::CStreakFieldShader(const CStreakField* field) : CPrecipitationDrawObject(field), m_pStreakField(field)
{
}

bool CStreakFieldShader::Init(qel2::CDX9GraphicsDevice* device, bool shaders)
{
    return InitShared(device, shaders ? kStreakSlot : kStreakSlot + 1, kStreakConstants, 3, kStreakTextureSetId);
}

bool CStreakFieldShader::Draw(qel2::CDX9GraphicsDevice* device, CGameCamera* camera)
{
    const CStreakField* field = m_pStreakField;
    if (!device || !camera || !field)
        return false;
    // Resolved before any state is set, so a missing program leaves the device as it was.
    const CShaderPair* pair = CurrentPair();
    if (!pair)
        return false;
    device->SetVertexShader(pair->pVertex);
    device->SetPixelShader(pair->pPixel);
    // The time is what moves the particles, because their vertices stay unchanged between
    // placements.
    const float data[4] = {field->GetStreakParam(), field->GetTime(), field->GetThirdParam(), field->GetIntensity()};
    float facing[16];
    // Streaks stay vertical: their up is the world's.
    FacingMatrix(*camera, true, facing);
    device->SetVertexShaderVector(Constant(kData), data);
    device->SetVertexShaderMatrix(Constant(kL2W), facing);
    device->SetVertexShaderMatrix(Constant(kW2C), &camera->mViewProjection.m[0][0]);
    device->SetBlendMode(kAdditiveBlend);
    const bool drawn = DrawField(device);
    // Restored even when DrawField fails, hence the result kept in a variable. The flake draw sets
    // no blend mode itself and would inherit an additive one left behind.
    device->SetBlendMode(qel2::kStandardBlendMode);
    return drawn;
}

CFlakeFieldShader::CFlakeFieldShader(const CFlakeField* field) : CPrecipitationDrawObject(field), m_pFlakeField(field)
{
}

bool CFlakeFieldShader::Init(qel2::CDX9GraphicsDevice* device, bool shaders)
{
    // The six names fill the handle array completely; another constant needs a larger
    // kMaxConstants.
    return InitShared(device, shaders ? kFlakeSlot : kFlakeSlot + 1, kFlakeConstants, 6,
                      kFlakeTextureBase + kFlakeTextureIndex);
}

bool CFlakeFieldShader::Draw(qel2::CDX9GraphicsDevice* device, CGameCamera* camera)
{
    const CFlakeField* field = m_pFlakeField;
    if (!device || !camera || !field)
        return false;
    const CShaderPair* pair = CurrentPair();
    if (!pair)
        return false;
    device->SetVertexShader(pair->pVertex);
    device->SetPixelShader(pair->pPixel);
    // Read once because both vectors below carry the same three values.
    const float time = field->GetTime(), third = field->GetThirdParam(), intensity = field->GetIntensity();
    const float data[4] = {field->GetFlakeParam(), time, third, intensity};
    // Flakes fade out towards three and a half cells from the camera.
    const float alphaDistance[4] = {3.5f * field->GetCellSize(), time, third, intensity};
    const float eye[4] = {camera->vEye.x, camera->vEye.y, camera->vEye.z, camera->vEye.w};
    float facing[16];
    // Unlike streaks, flakes take their up from the camera's tilt and so face it fully from above
    // or below.
    FacingMatrix(*camera, false, facing);
    device->SetVertexShaderVector(Constant(kData), data);
    device->SetVertexShaderMatrix(Constant(kL2W), facing);
    device->SetVertexShaderMatrix(Constant(kW2C), &camera->mViewProjection.m[0][0]);
    device->SetVertexShaderVector(Constant(kCameraPos), eye);
    device->SetVertexShaderVector(Constant(kColour), field->GetColour());
    device->SetVertexShaderVector(Constant(kAlphaDist), alphaDistance);
    // The blend state is whatever the effects before left.
    return DrawField(device);
}
