#pragma once
// The actor model's bone overrides: 128 slots {node, matrix} copied into the body's node
// matrices each frame (slot matrix x node matrix). Slot 0 carries the hit shake's root offset,
// slots 1 to 3 the head lean and slot 4 the head yaw. A slot whose node is -1 is free.
#include <cstdint>

#include "Client/Actor/Models/ModelAttachment.h"

class CBoneController {
public:
    CBoneController();
    // Rotation about x (1), z (2) or the vertical y axis (3) of the node; node -1 frees the slot.
    void SetSlotRotation1(int32_t slot, float radians, int32_t node);
    void SetSlotRotation2(int32_t slot, float radians, int32_t node);
    void SetSlotRotation3(int32_t slot, float radians, int32_t node);
    void SetSlotOffset(int32_t slot, float x, float y, float z, int32_t node);
    // Every slot free again.
    void Clear();
    const S_NODE_TRANSFORM_LIST& GetList() const { return m_List; }
    int32_t GetSlotNode(int32_t slot) const;
    const S_MATRIX44* GetSlotMatrix(int32_t slot) const;

private:
    void Set(int32_t slot, const S_MATRIX44& m, int32_t node);
    void UpdateActive();

    S_NODE_TRANSFORM_LIST m_List;
};
