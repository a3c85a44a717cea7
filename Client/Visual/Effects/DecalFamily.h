#pragma once
// Ground decals: red area boxes placed at a position with a ground size and a turn, 200 high,
// shown until removed (command 50). A decal is known to its sender by a serial handle, never 0 and never reused while the table holds it, so a stale
// handle cannot remove another decal.
#include <cstdint>
#include <map>

#include "Client/Base/TaskMessage.h"
#include "Client/Base/VectorMath.h"

class CEffectCommandTask;
class CEffectInstance;

class CDecalFamily {
public:
    static constexpr uint32_t kDecalDefinition = 4023;
    static constexpr float kDecalHeight = 200.0f;

    CDecalFamily() = default;
    CDecalFamily(const CDecalFamily&) = delete;
    CDecalFamily& operator=(const CDecalFamily&) = delete;

    void SetTask(CEffectCommandTask* task) { m_pTask = task; }

    // Command 50; false for any other. p0 not 0: the new decal's handle (0 when none was made)
    // is written back into p0.
    bool OnCommand(S_TASK_MESSAGE& msg);
    // The handle of a decal of sizeX by sizeZ on the ground at the position, turned by the
    // signed 2-degree steps; 0 when the instance cannot be made.
    uint32_t ShowDecal(float sizeX, float sizeZ, const S_VECTOR4& position, int8_t turn);
    void RemoveDecal(uint32_t handle);

    // Hooks: init empties the table; clear and reset end every decal.
    void InitDecals();
    void ClearDecals();
    void ResetDecals();

    // The decal's world matrix: scale (sizeX / 2, 200, sizeZ / 2), the turn about y, then the
    // position.
    static S_MATRIX44 DecalMatrix(float sizeX, float sizeZ, const S_VECTOR4& position, int8_t turn);

    const std::map<uint32_t, CEffectInstance*>& GetDecals() const { return m_Decals; }

private:
    CEffectCommandTask& Task() const;
    uint32_t NextHandle();

    std::map<uint32_t, CEffectInstance*> m_Decals;
    uint32_t m_nLastHandle = 0;
    CEffectCommandTask* m_pTask = nullptr;
};
