#pragma once
// Attachment frames: a moving reference matrix for effect parts, taken from nodes of the objects
// the game put into the container's user slots (or a matrix the owner supplies), with its
// inverse and a velocity matrix saying how it moved over the last update.
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

class CEffectContainer;

enum EAttachFrameKind : int32_t {
    AF_NODE, AF_ROTATION_FROM_B, AF_AIM, AF_FACE, AF_NODE_UNSCALED, AF_ROTATION_FROM_B_UNSCALED, AF_FIXED,
    kAttachFrameKindCount
};

// Written over a frame whose owner died; particles linked to such a frame are orphans.
constexpr int32_t kAttachFrameDead = 7;

struct S_ATTACH_FRAME {
    int32_t nSize;          // +0x00 224 from the run-time initialiser
    int32_t nKind;          // +0x04 0..6
    int32_t nRefCount;      // +0x08 owner + linked particles
    float fDistance;        // +0x0C kinds 2 and 3
    S_MATRIX44 matrix;      // +0x10
    S_MATRIX44 inverse;     // +0x50
    S_MATRIX44 velocity;    // +0x90
    // Cached attachments: run-time addresses, never taken from data (cleared on image copy).
    // A is an IModelAttachment, or for kind 6 a matrix; each slot has room for a full pointer.
    uint64_t nA;            // +0xD0
    uint64_t nB;            // +0xD8
    int32_t nSlotA;         // +0xE0 user slot of A, -1 none
    int32_t nNodeA;         // +0xE4
    int32_t nSlotB;         // +0xE8
    int32_t nNodeB;         // +0xEC

    // Looks the attachments up again; a change restarts the frame (Advance with dt 0).
    static bool Refresh(S_ATTACH_FRAME* frame, const CEffectContainer* container);
    static void Advance(S_ATTACH_FRAME* frame, float dt);
    // Advance for a frame whose matrix its owner writes in place (the frame block of an emitting
    // particle): the velocity and the inverse follow the matrix as it stands; the kind and the
    // cached attachment words, which lie in particle memory that data can write, are not read.
    static void AdvanceInPlace(S_ATTACH_FRAME* frame, float dt);
    static void Track(S_ATTACH_FRAME* frame, const S_MATRIX44* matrix, float dt);
    static void Restart(S_ATTACH_FRAME* frame, const S_MATRIX44& matrix);
    // The fixed identity frame of run-time owners: size 224, kind 6, one reference.
    static void InitRunTime(S_ATTACH_FRAME* frame);
    // Forgets the cached attachments.
    static void ClearRunTime(S_ATTACH_FRAME* frame);
};
static_assert(sizeof(S_ATTACH_FRAME) == 240, "attachment frame is 240 bytes");

constexpr uint32_t kAttachFrameSize = 240;

// Checks a frame at image + offset: a known kind and the whole record inside the image. Returns
// its size, 0 to refuse.
uint32_t ValidateAttachFrame(const uint8_t* image, uint32_t imageSize, uint32_t offset);

} // namespace qel2
