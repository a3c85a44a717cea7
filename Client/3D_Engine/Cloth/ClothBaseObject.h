#pragma once
// Base of the simulated objects of a cloth set. It follows an anchor node of the model instance
// and works in that node's frame: from one frame to the next it derives the frame's linear and
// angular velocity and acceleration, refuses frames whose acceleration breaks its limits (the
// object is reset instead), and holds the bindings of the collision shapes it keeps its
// particles out of. It also gives the apparent (inertial) acceleration of a point of the moving
// frame. Every object is built for use on the main thread: there is no lock and no transform
// record, and node matrices always come from the anchor source.
#include <cstdint>

#include "Client/3D_Engine/Cloth/ClothCollision.h"
#include "Client/3D_Engine/Cloth/ClothMath.h"
#include "Client/3D_Engine/Resource.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

namespace qel2 {

class CModelData;
class IModelAttachment;
struct S_CLOTH_WORK_USER;

// The moving frame of one step, in the anchor's local axes.
struct S_CLOTH_FRAME {
    S_VECTOR4 velocity;            // linear velocity at the start of the step
    S_VECTOR4 acceleration;        // a
    S_VECTOR4 angularVelocity;     // omega at the start of the step
    S_VECTOR4 angularAcceleration; // alpha
    S_VECTOR4 gravity;             // effective gravity (gravity - a)
    S_VECTOR4 air;                 // air velocity (wind - frame velocity)
};

// Apparent acceleration A of a particle at local position r with local velocity u, and its
// velocity V in the frame's axes (V minus the frame's air velocity is its velocity in the air).
// Inline: it runs for every particle of every substep.
inline void ClothApparentAcceleration(const S_CLOTH_FRAME& f, S_VECTOR4* acceleration, const S_VECTOR4& r,
                                      const S_VECTOR4& u, S_VECTOR4* velocity)
{
    const S_VECTOR4& w = f.angularVelocity;
    const S_VECTOR4 wr = Vec3Cross(w, r);
    const S_VECTOR4 ar = Vec3Cross(f.angularAcceleration, r);
    const S_VECTOR4 wwr = Vec3Cross(w, wr);
    const S_VECTOR4 wu = Vec3Cross(w, u);
    *acceleration = {f.gravity.x - ar.x - wwr.x - 2.0f * wu.x, f.gravity.y - ar.y - wwr.y - 2.0f * wu.y,
                     f.gravity.z - ar.z - wwr.z - 2.0f * wu.z, f.gravity.w};
    *velocity = {u.x + wr.x, u.y + wr.y, u.z + wr.z, u.w};
}
// After a substep of length h: air velocity -= h a, omega += h alpha.
void AdvanceClothFrame(S_CLOTH_FRAME* frame, float h);

constexpr float kClothGravity = -980.0f;
constexpr float kDefaultLinearLimitSq = 3.24e10f;
constexpr float kDefaultAngularLimitSq = 7994379.5f;

class CClothBaseObject : public CResource {
public:
    enum : uint32_t {
        kFlagResetRequested = 1,
        kFlagPaused = 2,
        kFlagAccelerationLimit = 4,
        kFlagRebased = 8,
    };

    // Marks the mesh groups that lack a node the object needs (slot 2).
    virtual void RefreshGroupMask();

    bool PrepareFrame(S_CLOTH_FRAME* frame, float dt, float invDt);
    void FollowAnchor(float dt);
    void ResetFrame();
    void Reset();
    void SetActive(bool on);
    void BindModel(CModelData* parent);
    void BindCollisionGroups(uint32_t count, const int32_t* indices);
    bool AddBinding(const S_COLLISION_SHAPE_DEF* shape, IModelAttachment* source);
    void RebuildBindings();
    bool HasActiveBinding() const;
    void PrepareCollisionMotion(uint32_t count, S_COLLISION_MOTION* motions, float stepTime, uint32_t substeps);

    uint32_t GetFlags() const { return m_nFlags; }
    void SetFlags(uint32_t flags) { m_nFlags |= flags; }
    void ClearFlags(uint32_t flags) { m_nFlags &= ~flags; }
    uint32_t GetGroupMask() const { return m_nGroupMask; }
    // Mask bits are only ever added.
    void AddGroupMask(uint32_t bits) { m_nGroupMask |= bits; }
    int32_t GetSimulationMode() const { return m_nSimulationMode; }
    void SetSimulationMode(int32_t mode) { m_nSimulationMode = mode; }
    bool IsCollisionEnabled() const { return m_bCollision; }
    void SetCollisionEnabled(bool on) { m_bCollision = on; }
    void SetAccelerationLimits(float linear, float angular)
    {
        m_fLinearLimitSq = linear * linear;
        m_fAngularLimitSq = angular * angular;
    }
    const S_MATRIX44& GetAnchorMatrix() const { return m_mAnchor; }
    const S_MATRIX44& GetAnchorInverse() const { return m_mAnchorInverse; }
    const S_VECTOR4& GetLinearVelocity() const { return m_vVelocity; }
    const S_VECTOR4& GetAngularVelocity() const { return m_vAngularVelocity; }
    const S_VECTOR4& GetGravity() const { return m_vGravity; }
    uint32_t GetBindingCount() const { return m_nBindings; }
    uint32_t GetBindingCapacity() const { return m_nBindingCapacity; }
    S_COLLISION_BINDING* GetBindings() const { return m_pBindings; }
    CModelData* GetParentModel() const { return m_pParentModel; }
    int32_t GetAnchorNode() const { return m_nAnchorNode; }

protected:
    // The bindings start in the object's own allocation (capacity records at `bindings`).
    CClothBaseObject(S_CLOTH_WORK_USER* set, uint32_t allocationSize, int32_t anchorNode, CModelData* own,
                     IModelAttachment* source, CModelData* parent, S_COLLISION_BINDING* bindings,
                     uint32_t capacity);
    ~CClothBaseObject() override;

    // Sets the mask bit of every mesh group whose skeleton lacks node k (bit 31: of the parent model).
    void MarkNode(int32_t node);
    bool GrowBindings(uint32_t capacity);
    void ClearBindings();
    S_MATRIX44 AnchorWorldMatrix();

    uint32_t m_nAllocationSize;
    uint32_t m_nGroupMask = 0;
    S_MATRIX44 m_mAnchor;
    S_MATRIX44 m_mAnchorInverse;
    S_VECTOR4 m_vVelocity = {};
    S_VECTOR4 m_vAngularVelocity = {};
    uint32_t m_nFlags = kFlagResetRequested | kFlagAccelerationLimit;
    int32_t m_nAnchorNode;
    int32_t m_nSimulationMode = 2;
    bool m_bCollision = true;
    S_VECTOR4 m_vGravity;
    S_VECTOR4 m_vWind = {};
    float m_fLinearLimitSq = kDefaultLinearLimitSq;
    float m_fAngularLimitSq = kDefaultAngularLimitSq;
    float m_fTranslationScale = 1.0f;
    uint32_t m_nBindings = 0;
    IModelAttachment* m_pSource;
    CModelData* m_pOwnModel;
    CModelData* m_pParentModel;
    S_COLLISION_BINDING* m_pBindings;
    uint32_t m_nBindingCapacity;
    uint32_t m_nCollisionGroupCount = 0;
    S_CLOTH_WORK_USER* m_pSet;
    const int32_t* m_pCollisionGroups = nullptr;
    S_COLLISION_BINDING* m_pOwnBindings;
};

}  // namespace qel2
