#pragma once
// Vector providers and vector fields. A provider yields one 4-vector per particle for forces and
// motion (a field evaluated at the particle's local or world position, brought into link or
// frame space, or one of the process-wide vectors). A field maps a position to a 4-vector:
// constants, point and line fields with cores, dipoles, vortices, noise, twisters and groups of
// fields in an attachment frame, optionally weighted. Both are bound to their kind's row, kept
// as the row index + 1.
#include "AttachFrame.h"

#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

class CEffectContainer;
class CRecordSpans;
struct S_EFFECT_VALUE;
struct S_EVAL_BOUNDS;
struct S_PARTICLE_GROUP;

constexpr int32_t kVectorProviderKindCount = 21;
constexpr int32_t kVectorFieldKindCount = 20;
enum EVectorFieldKind : int32_t {
    VF_GROUP, VF_CONSTANT, VF_POINT, VF_DIPOLE, VF_LINE, VF_LINE_DIPOLE, VF_VORTEX, VF_NOISE, VF_NOISE_SLOPE,
    VF_TWISTER, VF_GROUP_WEIGHTED
};
// Deepest nesting of group fields and embedded providers.
constexpr uint32_t kVectorFieldMaxDepth = 8;
// Most children of a group or fields of a provider's list.
constexpr int32_t kVectorFieldMaxChildren = 64;

// The four process-wide vectors providers 13-20 read; nothing writes them, so they stay zero.
const S_VECTOR4* EffectGlobalVector(int32_t slot);

struct S_VECTOR_PROVIDER {
    int32_t nSize;      // +0x00
    int32_t nKind;      // +0x04 0..20
    int32_t nRow;       // +0x08 run time: kind + 1
    int32_t nReserved;  // +0x0C

    static void BindRow(S_VECTOR_PROVIDER* record);
    // Binds the provider embedded at +0x20 of a record.
    static void BindEmbedded(uint8_t* record);
    void Evaluate(S_PARTICLE_GROUP* group, const uint8_t* particle, S_VECTOR4* out);
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
};
static_assert(sizeof(S_VECTOR_PROVIDER) == 16, "common header");

struct S_VECTOR_FIELD {
    int32_t nSize;          // +0x00
    int32_t nKind;          // +0x04 0..19
    int32_t nActive;        // +0x08 1 after ActivateRecord
    int32_t nReserved;      // +0x0C
    float fTime;            // +0x10
    int32_t nAnimatorCount; // +0x14
    int32_t nAnimators;     // +0x18 link to a table of links
    int32_t nWeight;        // +0x1C link to a weight field, 0 none
    // +0x20 kind parameters

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
    void Evaluate(S_VECTOR4* out, const S_VECTOR4& position);
    void Activate();
    // Links the animators follow reach only bounds (none: they are refused).
    void Update(float dt, const S_EVAL_BOUNDS* bounds = nullptr);

    static void ActivateRecord(S_VECTOR_FIELD* field);
    static void UpdateRecord(S_VECTOR_FIELD* field, float dt, uint8_t* owner, const S_EVAL_BOUNDS* bounds = nullptr);
    static void UpdateRoot(S_VECTOR_FIELD* field, float dt, const S_EVAL_BOUNDS* bounds = nullptr);
    static void Command(S_VECTOR_FIELD* field, uint32_t operation, S_EFFECT_VALUE* value);
    static void SetFrameNode(S_VECTOR_FIELD* field, S_EFFECT_VALUE* value);
    static void RefreshFrame(S_VECTOR_FIELD* field);
    static void ActivateGroup(S_VECTOR_FIELD* field);
    static void UpdateGroup(S_VECTOR_FIELD* field, float dt, const S_EVAL_BOUNDS* bounds = nullptr);
    // Group fields: the frame they sit in, or null.
    S_ATTACH_FRAME* Frame();
};
static_assert(sizeof(S_VECTOR_FIELD) == 0x20, "field header");

// Group-field parameter offsets.
constexpr uint32_t kFieldGroupFrame = 0x20;
constexpr uint32_t kFieldGroupImage = 0x24;
constexpr uint32_t kFieldGroupNodeLock = 0x28;
constexpr uint32_t kFieldGroupCount = 0x2C;
constexpr uint32_t kFieldGroupChildren = 0x30;

// Checks a field (children, weight, animators, frame included; groups cycle-free and at most
// kVectorFieldMaxDepth deep) at image + offset. Returns its size, 0 to refuse. With spans, the
// records it reaches through links join them for the caller to check; without, the field and
// those records are checked to lie apart here.
uint32_t ValidateVectorField(const uint8_t* image, uint32_t imageSize, uint32_t offset, CRecordSpans* spans = nullptr);
// Checks a provider and the fields it links; entries it reads must be present in the group.
// spans as for a field.
uint32_t ValidateVectorProvider(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                                const S_PARTICLE_GROUP& group, CRecordSpans* spans = nullptr);
// Clears the run-time words of a field copied with its image (frame attachments, links set
// for one call).
void ClearVectorFieldRunTime(S_VECTOR_FIELD* field);

} // namespace qel2
