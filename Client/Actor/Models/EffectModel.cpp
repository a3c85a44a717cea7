#include "Client/Actor/Models/EffectModel.h"

#include <cmath>
#include <new>

#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Environment/LightPresets.h"
#include "Client/Render/Passes/RenderQueue.h"

CEffectModelRegistry g_EffectModelRegistry;

namespace {

// Directions closer than this to the up vector count as parallel to it.
constexpr float kParallelEpsilon = 0.0011920929f;

S_VECTOR4 Normalised(const S_VECTOR4& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length <= 0.0f)
        return v;
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

S_VECTOR4 Cross(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

S_MATRIX44 Multiply(const S_MATRIX44& a, const S_MATRIX44& b)
{
    S_MATRIX44 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
    return out;
}

S_MATRIX44 Identity()
{
    S_MATRIX44 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = r == c ? 1.0f : 0.0f;
    return m;
}

// The model's fixed turn: a rotation about y by -pi/2, which takes its x axis to where its z
// axis was.
// The matrix with rows x, y, z and the position (w = 1).
S_MATRIX44 AxesAt(const S_VECTOR4& x, const S_VECTOR4& y, const S_VECTOR4& z, const S_VECTOR4& position)
{
    S_MATRIX44 m;
    const float rows[4][4] = {
        {x.x, x.y, x.z, 0.0f},
        {y.x, y.y, y.z, 0.0f},
        {z.x, z.y, z.z, 0.0f},
        {position.x, position.y, position.z, 1.0f},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = rows[r][c];
    return m;
}

S_MATRIX44 FixedTurn()
{
    const float angle = -1.5707964f;
    const float c = std::cos(angle), s = std::sin(angle);
    S_MATRIX44 m = Identity();
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[2][0] = s;
    m.m[2][2] = c;
    return m;
}

} // namespace

CEffectModel::CEffectModel()
{
    m_nModelKind = kModelKind;
    // Effect models appear at once: no fade in.
    m_fOpacity = 1.0f;
}

CEffectModel::~CEffectModel() = default;

CEffectModelRegistry::CEffectModelRegistry() = default;

CEffectModelRegistry::~CEffectModelRegistry()
{
    // The static object at program exit: the effect shut-down has let the models go. Any model
    // still here holds resources of an engine that may already be gone, so it is left to the
    // process's end rather than released.
    m_Models.clear();
    m_Keys.clear();
}

bool CEffectModelRegistry::Init()
{
    Shutdown();
    m_pArena.reset(new (std::nothrow) uint8_t[kArenaBytes]);
    if (!m_pArena)
        return false;
    m_Arena = {m_pArena.get(), 0, kArenaBytes};
    return true;
}

void CEffectModelRegistry::Shutdown()
{
    for (CEffectModel* model : m_Models) {
        model->GetBody().ReleaseResources();
        delete model;
    }
    m_Models.clear();
    m_Keys.clear();
    m_pArena.reset();
    m_Arena = {};
}

CEffectModel* CEffectModelRegistry::Create(int32_t modelId, int32_t textureId)
{
    CEffectModel* model = new (std::nothrow) CEffectModel();
    if (!model)
        return nullptr;
    model->GetBody().SetModelWithCloth(modelId);
    model->GetBody().SetTextureDefaultQuality(textureId);
    model->SetLightContext(kLightSet);
    // Keys are handed out in order and skip 0 and any still in use after wrapping.
    while (m_nNextKey == 0 || m_Keys.count(m_nNextKey))
        m_nNextKey = m_nNextKey == INT32_MAX ? 1 : m_nNextKey + 1;
    model->m_nKey = m_nNextKey++;
    m_Models.insert(model);
    m_Keys[model->m_nKey] = model;
    return model;
}

int CEffectModelRegistry::Destroy(CEffectModel* model)
{
    if (!model)
        return 0;
    if (m_Models.erase(model))
        m_Keys.erase(model->m_nKey);
    model->GetBody().ReleaseResources();
    delete model;
    return 1;
}

CEffectModel* CEffectModelRegistry::Find(int32_t key) const
{
    const auto it = m_Keys.find(key);
    return it == m_Keys.end() ? nullptr : it->second;
}

S_MATRIX44 CEffectModelRegistry::OrientationMatrix(const S_VECTOR4& position, const S_VECTOR4& direction,
                                                   float centreX)
{
    const S_VECTOR4 up = {0.0f, 1.0f, 0.0f, 0.0f};
    const S_VECTOR4 d = {direction.x, direction.y, direction.z, 0.0f};
    S_VECTOR4 x = Cross(up, d);
    if (std::fabs(x.x) <= kParallelEpsilon && std::fabs(x.y) <= kParallelEpsilon && std::fabs(x.z) <= kParallelEpsilon)
        x.x = 1.0f; // along the up vector: x keeps its two near-zero components, unnormalised
    else
        x = Normalised(x);
    const S_MATRIX44 m = AxesAt(x, Normalised(Cross(d, x)), d, position);
    S_MATRIX44 pivot = Identity();
    pivot.m[3][0] = -centreX;
    return Multiply(Multiply(pivot, FixedTurn()), m);
}

void CEffectModelRegistry::UpdateAll()
{
    if (!m_pArena)
        return;
    m_Arena.nUsed = 0;
    const S_ENVIRONMENT_SHADING& shading = g_GraphicsTask.GetShading();
    for (CEffectModel* model : m_Models) {
        CDeferredAttachment& body = model->GetBody();
        if (qel2::CSceneContext* context = model->GetLightContext()) {
            body.SetSceneContext(context);
            ApplyLightPreset(model->m_Light, shading);
        }
        if (body.HasModel() && body.PrepareFrame(0, m_Arena))
            body.BuildNodeMatrices();
        model->m_mWorld = OrientationMatrix(model->m_vPosition, model->m_vDirection, model->m_fCentreX);
        body.PlaceWorld(model->m_mWorld);
    }
}

void CEffectModelRegistry::SubmitAll(int32_t pass, CRenderQueue& queue)
{
    int32_t budget = queue.GetEntryCapacity();
    for (CEffectModel* model : m_Models)
        model->Draw(pass, budget, queue);
}

S_MATRIX44 MatrixFromDirectionUp(const S_VECTOR4& position, const S_VECTOR4& direction)
{
    const S_VECTOR4 up = {0.0f, 1.0f, 0.0f, 0.0f};
    const S_VECTOR4 d = {direction.x, direction.y, direction.z, 0.0f};
    S_VECTOR4 x = Cross(up, d);
    if (x.x == 0.0f && x.y == 0.0f && x.z == 0.0f)
        x = {1.0f, 0.0f, 0.0f, 0.0f};
    else
        x = Normalised(x);
    const S_MATRIX44 m = AxesAt(x, Normalised(Cross(d, x)), d, position);
    return Multiply(FixedTurn(), m);
}

CEffectModel* CreateEffectModel(int32_t modelId, int32_t textureId)
{
    return g_EffectModelRegistry.Create(modelId, textureId);
}

int DestroyEffectModel(CEffectModel* model)
{
    return g_EffectModelRegistry.Destroy(model);
}
