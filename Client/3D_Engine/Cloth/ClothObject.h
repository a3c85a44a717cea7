#pragma once
// A sheet of particles built from one cloth record of a model. The first fixedCount particles
// are pinned and skinned to the model through a bone palette; the others are integrated in
// fixed substeps in the anchor's local space under the moving frame's inertial forces, gravity,
// air drag, the springs and chains of the cloth constraints and the collision shapes. A reset
// lays the sheet in its rest shape, pushes it out of the shapes and lets it settle for the
// record's warm-up time.
//
// Creation checks the record against its own tables and the model (neighbours, chains, anchor
// node, palette slots and matrices, collision groups, the substep rate) and builds nothing from a
// record that fails; the object lives in one allocation and takes every per-step scratch block
// from the shared cloth work buffer, so a step allocates nothing.
#include <cstdint>

#include "Client/3D_Engine/Cloth/ClothBaseObject.h"
#include "Client/3D_Engine/Cloth/ClothConstraints.h"
#include "Client/3D_Engine/Cloth/ClothData.h"

namespace qel2 {

struct S_MODEL_CLOTH;

constexpr float kClothDragScale = 30.0f;
// Substeps per second a record may ask for.
constexpr float kMaxClothStepRate = 10000.0f;
// Most warm-up steps one reset runs.
constexpr uint32_t kMaxClothWarmUpSteps = 10000;

class CClothObject : public CClothBaseObject {
public:
    // Null when the record fails its checks, the allocation fails or the work buffer cannot be
    // reserved.
    static CClothObject* Create(S_CLOTH_WORK_USER* set, const S_MODEL_CLOTH* record, CModelData* own,
                                IModelAttachment* source, CModelData* parent, uint32_t extraBindingCapacity);

    // Destructor, then the allocation goes back to the set's allocator.
    void Destroy() override;
    void RefreshGroupMask() override;

    // One frame of dt seconds.
    void Step(float dt);
    // Skins the pinned particles for the current pose into positions (and their normals).
    void PlacePinnedParticles(S_VECTOR4* positions, S_VECTOR4* normals);
    void Reset(S_VECTOR4* normals);
    void SimulateSubsteps(S_VECTOR4* normals, float dt);
    void SimulateSingleStep(S_VECTOR4* normals, float dt);

    uint32_t GetParticleCount() const { return m_Record.data->particleCount; }
    uint32_t GetFixedCount() const { return m_Record.data->fixedCount; }
    // Particles in the anchor's space (the buffer the drawing code reads).
    const S_VECTOR4* GetPreviousPositions() const { return m_pPositions; }
    S_VECTOR4* GetPositions() { return m_pPositions; }
    S_VECTOR4* GetVelocities() { return m_pVelocities; }
    const S_CLOTH_RECORD& GetRecord() const { return m_Record; }
    const S_CLOTH_SPRINGS& GetSprings() const { return m_Springs; }
    float GetStepsPerSecond() const { return m_fStepsPerSecond; }
    float GetLeftover() const { return m_fLeftover; }
    float GetWarmUpTime() const { return m_fWarmUpTime; }
    float GetWarmUpStep() const { return m_fWarmUpStep; }
    void SetWarmUp(float time, float step)
    {
        m_fWarmUpTime = time;
        m_fWarmUpStep = step;
    }
    // Counts of the solver's work, for tests and benches.
    uint32_t GetSingleStepCount() const { return m_nSingleSteps; }
    uint32_t GetResetCount() const { return m_nResets; }
    // Work-buffer bytes one step of this object needs at most.
    uint32_t GetWorkBytes() const { return m_nWorkBytes; }

private:
    CClothObject(S_CLOTH_WORK_USER* set, uint32_t allocationSize, const S_CLOTH_RECORD& record, CModelData* own,
                 IModelAttachment* source, CModelData* parent, S_COLLISION_BINDING* bindings, uint32_t capacity);
    ~CClothObject() override = default;

    // One pass of the solver: forces, springs (when asked), prediction, chains, collision, commit.
    void Solve(S_VECTOR4* normals, float h, bool springs, uint32_t substeps, S_COLLISION_MOTION* motions,
               uint32_t motionCount, S_PARTICLE_CONTACT* contacts, uint8_t* chains, float* sideLengths,
               S_CLOTH_FRAME* frame);
    const S_MATRIX44* FindModelMatrix(uint32_t word) const;
    void PlaceAtRest(S_VECTOR4* positions, S_VECTOR4* normals, uint32_t count);
    void SimulateFrame(S_VECTOR4* normals, float dt, bool single);

    S_CLOTH_RECORD m_Record;
    S_CLOTH_SPRINGS m_Springs;
    float m_fStepsPerSecond;
    float m_fNormalDrag;
    float m_fDrag;
    float m_fFriction;
    uint32_t m_nChainBytes;
    uint32_t m_nRowBytes;
    // Links of the longest chain; chains of a kind that share no particle are solved side by
    // side (kClothChainRowsPerLink rows a link).
    uint32_t m_nLongestChain = 0;
    bool m_bBatchChains = false;
    float m_fLeftover = 0.0f;
    S_VECTOR4* m_pVelocities;
    S_VECTOR4* m_pPositions;
    float m_fWarmUpTime;
    float m_fWarmUpStep;
    float m_fStretchLimit;
    uint32_t m_nWorkBytes = 0;
    uint32_t m_nSingleSteps = 0;
    uint32_t m_nResets = 0;
    bool m_bResetting = false;
    bool m_bReserved = false;
};

}  // namespace qel2
