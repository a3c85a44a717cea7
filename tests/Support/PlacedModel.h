// A placed object for fixture fields: every group of one model at a point, each group one part,
// with the box and sphere a test gives it.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/Data/FieldScene.h"

namespace testing_support {

// Every group of one model placed at a point, each group one part of the given material kind,
// with the box (relative to the point) the test gives it. The bounding sphere is the one given,
// or else the box's centre with radius 150.
class CPlacedModel : public IFieldModel {
public:
    CPlacedModel(qel2::CModelData* data, const S_VECTOR4& at, qel2::CDX9TexContext* textures = nullptr,
                 int32_t materialKind = 0)
        : m_vAt(at)
    {
        m_mWorld = {};
        m_mWorld.m[0][0] = m_mWorld.m[1][1] = m_mWorld.m[2][2] = m_mWorld.m[3][3] = 1.0f;
        m_mWorld.m[3][0] = at.x;
        m_mWorld.m[3][1] = at.y;
        m_mWorld.m[3][2] = at.z;
        const uint32_t groups = data->GetGroupCount(0);
        m_Instances.reserve(groups);
        for (uint32_t g = 0; g < groups; ++g) {
            m_Instances.push_back(std::make_unique<qel2::CModelInstance>());
            qel2::CModelInstance& instance = *m_Instances.back();
            instance.SetModelData(data);
            instance.SetGroupIndex(g);
            instance.UpdateWorldTransform(m_mWorld);
            instance.GetDrawInputs().pTextures = textures;
            const qel2::S_MODEL_GROUP* group = data->GetGroup(0, g);
            S_FIELD_MODEL_PART part;
            part.nMaterialKind = materialKind;
            part.pInstance = &instance;
            part.nPrimitiveGroups = group ? group->nItems0 + group->nItems1 : 0;
            m_Parts.push_back(part);
        }
    }
    void SetBox(const S_VECTOR4& lo, const S_VECTOR4& hi)
    {
        m_vMin = {m_vAt.x + lo.x, m_vAt.y + lo.y, m_vAt.z + lo.z, 1.0f};
        m_vMax = {m_vAt.x + hi.x, m_vAt.y + hi.y, m_vAt.z + hi.z, 1.0f};
    }
    // The sphere's centre relative to the point.
    void SetSphere(const S_VECTOR4& centre, float radius)
    {
        m_vCentre = {m_vAt.x + centre.x, m_vAt.y + centre.y, m_vAt.z + centre.z, 1.0f};
        m_fRadius = radius;
        m_bSphereGiven = true;
    }
    // Distances to the camera are kept only when asked for (the map-object renderer reads them).
    void TrackDistance() { m_bTrackDistance = true; }
    void MakeFlat() { m_vMax.y = m_vMin.y; }
    void MakeWater() { m_State.nSpecialCode = 1; }

    S_FIELD_MODEL_STATE& GetState() override { return m_State; }
    uint32_t GetPartCount() const override { return static_cast<uint32_t>(m_Parts.size()); }
    S_FIELD_MODEL_PART* GetPart(uint32_t index) override { return index < m_Parts.size() ? &m_Parts[index] : nullptr; }
    void GetBounds(S_VECTOR4& centre, float& radius, S_VECTOR4& boxMin, S_VECTOR4& boxMax) const override
    {
        centre = m_bSphereGiven ? m_vCentre
                                : S_VECTOR4{(m_vMin.x + m_vMax.x) * 0.5f, (m_vMin.y + m_vMax.y) * 0.5f,
                                            (m_vMin.z + m_vMax.z) * 0.5f, 1.0f};
        radius = m_bSphereGiven ? m_fRadius : 150.0f;
        boxMin = m_vMin;
        boxMax = m_vMax;
    }
    void Animate(float) override {}
    void UpdateDistance(const qel2::CCamera& camera) override
    {
        if (!m_bTrackDistance)
            return;
        const float dx = m_vAt.x - camera.vEye.x, dy = m_vAt.y - camera.vEye.y, dz = m_vAt.z - camera.vEye.z;
        m_State.fDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    void Update(float) override {}
    float GetGlowValue() const override { return 1.0f; }

private:
    S_VECTOR4 m_vAt;
    S_VECTOR4 m_vMin = {}, m_vMax = {}, m_vCentre = {};
    float m_fRadius = 150.0f;
    bool m_bSphereGiven = false;
    bool m_bTrackDistance = false;
    S_MATRIX44 m_mWorld;
    S_FIELD_MODEL_STATE m_State;
    std::vector<std::unique_ptr<qel2::CModelInstance>> m_Instances;
    std::vector<S_FIELD_MODEL_PART> m_Parts;
};

} // namespace testing_support
