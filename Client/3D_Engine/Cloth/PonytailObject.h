#pragma once
// A chain of model nodes (a ponytail, a braid, a hanging ribbon) simulated as rigid segments in
// the frame of a root node. Each segment belongs to one node; its root sits at the tip of the
// segment before it and its tip is simulated. The chain swings under gravity, the root frame's
// inertial forces and air drag; springs pull each segment towards its rest orientation relative
// to its neighbour (bending about two axes and twisting); optional swing-limit springs keep the
// first segment from four directions; the lengths are held by tridiagonal projections; the tips
// collide with the model's shapes; the chain's end may hang from another node.
//
// Creation checks the record against the model: a chain of at least one segment, every node
// (root, end and segments) present in the model's rest skeleton, positive rest lengths, a usable
// substep rate and valid collision groups. A record that fails builds nothing.
#include <cstdint>

#include "Client/3D_Engine/Cloth/ClothBaseObject.h"
#include "Client/3D_Engine/Cloth/ClothMath.h"

namespace qel2 {

struct S_MODEL_PONYTAIL;

// The record as the model file holds it (64 bytes); its node entries and collision-group
// indices follow it in the file.
struct S_PONYTAIL_DATA {
    int32_t rootNode;             // +0  node whose frame is the simulation space
    int32_t endNode;              // +4  node the chain's end hangs from; -1 free
    uint32_t nodeCount;           // +8  segments
    uint32_t collisionGroupCount; // +12
    float gravityScale;           // +16
    float drag;                   // +20 kept x 30
    float swingStiffness;         // +24 0 builds no swing springs
    float twistStiffness;         // +28
    float bendStiffnessY;         // +32
    float bendStiffnessZ;         // +36
    float stretchLimit;           // +40 longest segment as a multiple of its rest length
    float friction;               // +44
    float stepRate;               // +48 substeps per second = stepRate x stepMultiplier
    uint8_t stepMultiplier;       // +52
    uint8_t keepRestShape;        // +53 bending targets keep the rest bend
    uint8_t unused54;             // +54 not read
    uint8_t swingLimits;          // +55 bits 0-3: swing springs at +y, -y, -z, +z
    float warmUpTime;             // +56
    float warmUpStep;             // +60
};
static_assert(sizeof(S_PONYTAIL_DATA) == 64, "ponytail record");

struct S_PONYTAIL_NODE_DATA {
    int32_t node;        // +0
    uint32_t unused[3];  // +4 not read
    float restLength;    // +16
    float radiusY;       // +20
    float radiusZ;       // +24
    uint32_t unused28;   // +28 not read
};
static_assert(sizeof(S_PONYTAIL_NODE_DATA) == 32, "ponytail node entry");

struct S_PONYTAIL_SEGMENT {
    S_MATRIX44 matrix;   // row 0 the axis root to tip, rows 1 and 2 the cross-section, row 3 the root
    S_MATRIX44 inverse;
    S_VECTOR4 tipVelocity;
    float restLength;
    float radiusY;
    float radiusZ;
    float length;
    S_VECTOR4 stiffness; // twist, bend y, bend z, 1
    S_VECTOR4 damping;
    float dampingRate[3];
    float twistDrag;
    float twistRate;
    float invArea;
    float invTwistInertia;
    int32_t node;
};

struct S_PONYTAIL_SWING_SPRING {
    S_VECTOR4 anchor;
    int32_t segment;
    float k;
    float c;
    float minDistance;
};

class CPonytailObject : public CClothBaseObject {
public:
    // Null when the record fails its checks, the allocation fails or the work buffer cannot be
    // reserved.
    static CPonytailObject* Create(S_CLOTH_WORK_USER* set, const S_MODEL_PONYTAIL* record, CModelData* own,
                                   IModelAttachment* source, CModelData* parent, uint32_t extraBindingCapacity);

    void Destroy() override;
    // The base's nodes, then the end node and every segment's node.
    void RefreshGroupMask() override;

    // One frame of dt seconds.
    void Step(float dt);
    void Reset();
    void Simulate(float dt);

    uint32_t GetSegmentCount() const { return m_pData->nodeCount; }
    const S_PONYTAIL_SEGMENT* GetSegments() const { return m_pSegments; }
    S_PONYTAIL_SEGMENT* GetSegments() { return m_pSegments; }
    uint32_t GetSwingSpringCount() const { return m_nSwings; }
    const S_PONYTAIL_SWING_SPRING* GetSwingSprings() const { return m_pSwings; }
    const S_PONYTAIL_DATA& GetData() const { return *m_pData; }
    float GetStepRate() const { return m_fRate; }
    void SetStepRate(float rate) { m_fRate = rate; }
    float GetCarriedTime() const { return m_fCarry; }
    float GetWarmUpTime() const { return m_fWarmUpTime; }
    float GetWarmUpStep() const { return m_fWarmUpStep; }
    void SetWarmUp(float time, float step)
    {
        m_fWarmUpTime = time;
        m_fWarmUpStep = step;
    }
    bool HasEndOffset() const { return m_pEndOffset != nullptr; }
    const S_MATRIX44* GetEndOffset() const { return m_pEndOffset; }
    uint32_t GetResetCount() const { return m_nResets; }
    uint32_t GetSubstepCount() const { return m_nSubsteps; }
    uint32_t GetStretchStopCount() const { return m_nStretchStops; }

    // The two chain projections (with an attached end the last tip is held): lengths back to
    // their rest values over a step h, then no velocity along any segment. False when the work
    // buffer has no room for the rows.
    bool ProjectLengths(float h, bool attached);
    bool ProjectVelocities(bool attached);
    // Work-buffer bytes one step needs at most.
    uint32_t GetWorkBytes() const { return m_nWorkBytes; }

private:
    CPonytailObject(S_CLOTH_WORK_USER* set, uint32_t allocationSize, const S_PONYTAIL_DATA* data,
                    const S_PONYTAIL_NODE_DATA* nodes, const int32_t* groups, CModelData* own,
                    IModelAttachment* source, CModelData* parent, S_COLLISION_BINDING* bindings, uint32_t capacity);
    ~CPonytailObject() override = default;

    bool RestSegmentMatrix(uint32_t i, S_MATRIX44* out) const;
    void InitSegments();
    void RebuildSegmentsAtRest();
    void Forces(const S_CLOTH_FRAME& frame, S_VECTOR4* forces, float* torques);
    void BendTorques(float h, S_VECTOR4* forces, float* torques);
    void EndTorque(float h, const S_MATRIX44& u, S_VECTOR4* forces, float* torques);
    float SegmentTorque(const S_PONYTAIL_SEGMENT& s, const S_MATRIX44& r, const S_VECTOR4& v, float g, float h,
                        S_VECTOR4* torque) const;
    void IntegrateVelocities(float h, bool attached, const S_VECTOR4* forces, const float* torques);
    void IntegratePositions(float h, bool attached, S_VECTOR4* chainEnd);
    void Collide(float h, bool attached, S_VECTOR4* chainEnd, S_COLLISION_MOTION* motions, uint32_t count);
    void PushOut(S_COLLISION_MOTION* motions, uint32_t count);
    bool EndPoint(S_VECTOR4* out);
    bool AttachmentFrame(S_MATRIX44* out);
    void UpdateEnd(float h);
    void TrackEnd(float h);
    // Solves the chain rows whose right-hand sides are set and applies the multipliers along
    // the directions.
    void ApplyChainRows(S_TRIDIAG_ROW* rows, const S_VECTOR4* directions, bool attached);

    const S_PONYTAIL_DATA* m_pData;
    const S_PONYTAIL_NODE_DATA* m_pNodes;
    const int32_t* m_pGroups;
    float m_fRate;
    float m_fCarry = 0.0f;
    float m_fWarmUpTime;
    float m_fWarmUpStep;
    float m_fDrag;
    float m_fFriction;
    float m_fStretchLimit;
    S_PONYTAIL_SEGMENT* m_pSegments = nullptr;
    S_MATRIX44* m_pRestRelative = nullptr;
    S_MATRIX44* m_pEndOffset = nullptr;
    S_PONYTAIL_SWING_SPRING* m_pSwings = nullptr;
    uint32_t m_nSwings = 0;
    S_MATRIX44 m_mRootRestInverse;
    uint32_t m_nResets = 0;
    uint32_t m_nSubsteps = 0;
    uint32_t m_nStretchStops = 0;
    uint32_t m_nWorkBytes = 0;
    bool m_bResetting = false;
    bool m_bReserved = false;
};

}  // namespace qel2
