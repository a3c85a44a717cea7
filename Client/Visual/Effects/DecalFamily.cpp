/*
 * Shows and removes ground decals for command 50, each one an unpooled effect instance coloured
 * red and placed by a single world matrix. ShowDecal makes the instance and files it under a new
 * handle, which OnCommand hands back through the message. The table holds plain pointers, so each
 * instance has to be ended through the task before its entry is dropped, except in InitDecals,
 * where the instances are already gone.
 */
#include "Client/Visual/Effects/DecalFamily.h"

#include <cmath>

#include "Client/Visual/Effects/EffectCommandTask.h"

namespace {

constexpr float kPi = 3.14159265f;

// The position block of command 50 as its senders write it.
struct S_DECAL_POSITION {
    float fX; // +0
    float fY; // +4
    float fZ; // +8
};
static_assert(sizeof(S_DECAL_POSITION) == 12, "three floats");

} // namespace

CEffectCommandTask& CDecalFamily::Task() const
{
    return m_pTask ? *m_pTask : g_EffectCommandTask;
}

bool CDecalFamily::OnCommand(S_TASK_MESSAGE& msg)
{
    if (msg.nSubId != 50)
        return false;
    TaskPayloadWord* p = msg.anParam;
    // The first word picks the action and so the meaning of the second: a handle when removing, a
    // pointer to the two ground sizes when showing.
    if (p[0] == 0) {
        RemoveDecal(static_cast<uint32_t>(p[1]));
        return true;
    }
    const auto* size = reinterpret_cast<const float*>(p[1]);
    const auto* position = reinterpret_cast<const S_DECAL_POSITION*>(p[2]);
    if (!size || !position) {
        // The sender reads its handle from this word, so the request value must not be left there
        // to pass for one.
        p[0] = 0;
        return true;
    }
    const S_VECTOR4 at = {position->fX, position->fY, position->fZ, 1.0f};
    // The low byte is read as signed: 0xFF is a turn of -1, not 255.
    p[0] = static_cast<TaskPayloadWord>(ShowDecal(size[0], size[1], at, static_cast<int8_t>(p[3] & 0xFF)));
    return true;
}

S_MATRIX44 CDecalFamily::DecalMatrix(float sizeX, float sizeZ, const S_VECTOR4& position, int8_t turn)
{
    // One step is 2 degrees, so 90 steps make pi. A turn of 45 gives -pi / 2, hence s = -1 and c =
    // 0: with sizeX 10 the x axis becomes (0, 0, 5), pointing along +z.
    const float angle = -static_cast<float>(turn) * kPi / 90.0f;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float hx = sizeX * 0.5f;
    const float hz = sizeZ * 0.5f;
    // S x R for row vectors: each scaled axis turned about y.
    S_MATRIX44 m = {};
    m.m[0][0] = hx * c;
    m.m[0][2] = -hx * s;
    m.m[1][1] = kDecalHeight;
    m.m[2][0] = hz * s;
    m.m[2][2] = hz * c;
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    m.m[3][3] = 1.0f;
    return m;
}

uint32_t CDecalFamily::NextHandle()
{
    do {
        ++m_nLastHandle;
    } while (m_nLastHandle == 0 || m_Decals.count(m_nLastHandle) != 0);
    return m_nLastHandle;
}

uint32_t CDecalFamily::ShowDecal(float sizeX, float sizeZ, const S_VECTOR4& position, int8_t turn)
{
    CEffectInstance* instance = Task().CreateEffectById(kDecalDefinition);
    if (!instance)
        return 0;
    instance->SetColorRed(1.0f);
    instance->SetColorGreen(0.0f);
    instance->SetColorBlue(0.0f);
    instance->SetWorldMatrix(DecalMatrix(sizeX, sizeZ, position, turn));
    // A handle is drawn only once the instance exists, so a failed attempt uses up no number.
    const uint32_t handle = NextHandle();
    m_Decals[handle] = instance;
    return handle;
}

void CDecalFamily::RemoveDecal(uint32_t handle)
{
    const auto it = m_Decals.find(handle);
    // An unknown handle, such as one removed before, is ignored.
    if (it == m_Decals.end())
        return;
    Task().DestroyUnpooledEffect(it->second);
    m_Decals.erase(it);
}

void CDecalFamily::InitDecals()
{
    // The task's reset has let every unpooled instance go before: what the table still names is
    // gone (and its address may already be another family's instance).
    m_Decals.clear();
}

void CDecalFamily::ClearDecals()
{
    CEffectCommandTask& task = Task();
    for (auto& entry : m_Decals)
        task.DestroyUnpooledEffect(entry.second);
    m_Decals.clear();
}

void CDecalFamily::ResetDecals()
{
    ClearDecals();
}
