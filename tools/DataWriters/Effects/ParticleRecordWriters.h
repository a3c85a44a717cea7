#pragma once
// Writers of the particle records of particle-system images: groups with their templates and
// animator tables, setup programs, event objects, attachment frames, motion integrators and
// forces, vector providers and fields, emitters and their parameter records; emitting groups
// with their spawners, trail groups, rotators and torques. Each field goes
// at the offset its record layout gives; links are labels of the image builder ("" = none), and
// run-time words can be filled with garbage so that tests show they are cleared on copy.
#include "EffectImageBuilder.h"
#include "EffectStreamAssembler.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

using Vec4 = std::array<float, 4>;
using Mat44 = std::array<float, 16>;
Mat44 IdentityMat44();

struct S_PARTICLE_GROUP_DESC {
    int32_t nKind = 0;
    uint32_t nFlags = 0x20;
    uint32_t nBlockA = 1;
    uint32_t nBlockB = 16;
    std::string templateLabel;
    std::string imageLabel;
    std::string programLabel;
    std::array<int32_t, 52> entries;   // all -1 unless set
    int32_t nSeed = -1;
    uint32_t nRunTimeFill = 0;         // written into the run-time words 256..276
    int32_t nTemplateSplit = 0x7FFFFFFF;
    int32_t nTemplateShift = 0;
    std::string sequencerLabel;
    std::string integratorLabel;
    std::vector<std::string> animatorLabels;   // their link table follows the header
    uint32_t nLifeFlags = 1;
    std::string eventLabel;
    S_PARTICLE_GROUP_DESC() { entries.fill(-1); }
};
// 320 bytes, then the animator link table when there are animators.
void WriteParticleGroup(CEffectImageBuilder& b, const S_PARTICLE_GROUP_DESC& d);

// A particle template of the quad kinds: record size at 0, template word at 4, the item at 16
// (opcode, draw mode, texture index, second alpha at 30), colour (0xAARRGGBB) at 32, width 36, height 40, angle 44,
// texture rectangle 48, and further floats at their offsets.
struct S_QUAD_TEMPLATE_DESC {
    uint32_t nRecordSize = 128;
    uint16_t nTemplateWord = 0;
    uint32_t nOpcode = 0;
    uint16_t nBlendIndex = 0;
    uint16_t nDrawMode = 0;
    uint16_t nTextureIndex = 0;
    uint8_t nSecondAlpha = 0;
    uint32_t nColour = 0xFFFFFFFFu;
    float fWidth = 1.0f;
    float fHeight = 1.0f;
    float fAngle = 0.0f;
    std::vector<std::pair<uint32_t, float>> floats;
};
void WriteQuadTemplate(CEffectImageBuilder& b, const S_QUAD_TEMPLATE_DESC& d);

// Program: int32 count, then (int16 operation, int16 argument) per entry.
void WriteParticleProgram(CEffectImageBuilder& b, const std::vector<std::pair<int16_t, int16_t>>& entries);

struct S_ATTACH_FRAME_DESC {
    int32_t nSize = 240;
    int32_t nKind = 0;
    int32_t nRefCount = 1;
    float fDistance = 0.0f;
    Mat44 matrix = IdentityMat44();
    Mat44 inverse = IdentityMat44();
    Mat44 velocity = {};
    uint64_t nCachedA = 0;   // run time
    uint64_t nCachedB = 0;   // run time
    int32_t nSlotA = -1;
    int32_t nNodeA = 0;
    int32_t nSlotB = -1;
    int32_t nNodeB = 0;
};
void WriteAttachFrame(CEffectImageBuilder& b, const S_ATTACH_FRAME_DESC& d);

// Event object: size, kind, counter mask, reserved, frame, frame-to-volume matrix, the run-time
// matrix (identity), then an emitter volume.
void WriteParticleEvent(CEffectImageBuilder& b, int32_t kind, uint32_t mask, const S_ATTACH_FRAME_DESC& frame,
                        const Mat44& toVolume, int32_t volumeKind, const Mat44& volumeMatrix,
                        const std::vector<float>& volumeParams);

// Integrators and forces: the common header (size, kind, row, reserved).
void WriteBehaviourHeader(CEffectImageBuilder& b, uint32_t size, int32_t kind, uint32_t rowFill = 0);
// MI_FORCES: header, count, links.
void WriteForcesIntegrator(CEffectImageBuilder& b, const std::vector<std::string>& forceLabels);
// Wrapping kinds: the header; the inner record must follow at +0x10.
void WriteWrappingIntegrator(CEffectImageBuilder& b, int32_t kind);
// Kinds 2 and 4: header, 12 spare bytes, the stream at +0x1C.
void WriteStreamIntegrator(CEffectImageBuilder& b, int32_t kind, const SStreamExpr& stream);
// Forces with a vector at +0x10 (gravity, constant).
void WriteVectorForce(CEffectImageBuilder& b, int32_t kind, const Vec4& v);
// Forces with no fields (drag, stable drag).
void WritePlainForce(CEffectImageBuilder& b, int32_t kind);
// Forces whose provider sits at +0x10; the provider must follow.
void WriteProviderForceHeader(CEffectImageBuilder& b, int32_t kind);
void WriteNoiseForce(CEffectImageBuilder& b, int32_t octaves, float frequency, float amplitude);
void WriteSpeedDragForce(CEffectImageBuilder& b, float offset);
void WriteAxesDragForce(CEffectImageBuilder& b, float ax, float ay, float az);

// Providers: header; kinds 0-3 and 7-9 a field link; 13-16 a slot; 17-20 a slot, padding and the
// embedded provider to follow at +0x20; list kinds A, B, C and links.
void WriteFieldProvider(CEffectImageBuilder& b, int32_t kind, const std::string& fieldLabel);
void WriteSlotProvider(CEffectImageBuilder& b, int32_t kind, int32_t slot);
void WriteListProvider(CEffectImageBuilder& b, int32_t kind, int32_t a, int32_t bCount, int32_t c,
                       const std::vector<std::string>& fieldLabels);

// Vector field: header (size patched), then parameters as floats; weight and animator table
// links by label.
void WriteVectorField(CEffectImageBuilder& b, int32_t kind, const std::vector<float>& params,
                      const std::string& weightLabel = "", const std::vector<std::string>& animatorLabels = {});
void WriteGroupField(CEffectImageBuilder& b, int32_t kind, const std::string& frameLabel,
                     const std::string& imageLabel, const std::vector<std::string>& childLabels,
                     const std::string& weightLabel = "");

struct S_PARTICLE_EMITTER_DESC {
    uint32_t nFlags = 0;
    int32_t nTextureBase = 0;
    uint32_t nTextureRange = 0;
    int32_t nFrameBase = 0;
    uint32_t nFrameRange = 0;
    std::string group, rate, orientation, velocityVolume, axisVolume, angle, spinVolume, spinScale, mass, life,
        drag, size, spring, red, green, blue, alpha, image;
    uint32_t nRunTimeFill = 0;
};
void WriteParticleEmitter(CEffectImageBuilder& b, const S_PARTICLE_EMITTER_DESC& d);
// Parameter record: 12 header bytes, then the stream.
void WriteParamRecord(CEffectImageBuilder& b, const SStreamExpr& stream);

// Emitting group (kind 3): the common words of the group header to +284 from `common` (its
// sequencer, integrator, animators, life flags and event are not used), then +288 integrator,
// +292 animator count, +296 animator table, +300 life flags, +304 event, +308 spare, +312..+324
// spawner, emitter, child-group and field counts, +328..+340 their tables; the tables follow.
struct S_EMITTER_GROUP_DESC {
    S_PARTICLE_GROUP_DESC common;
    std::string integratorLabel;
    std::string eventLabel;
    uint32_t nLifeFlags = 1;
    std::vector<std::string> animatorLabels, spawnerLabels, emitterLabels, childLabels, fieldLabels;
    S_EMITTER_GROUP_DESC() { common.nKind = 3; }
};
void WriteEmitterGroup(CEffectImageBuilder& b, const S_EMITTER_GROUP_DESC& d);

// Emitting particle template: record size at 0, the frame block zero from 80, the spawner-state
// count at 312 and one {start rate, 0, 0} state per rate from 316, then floats at their offsets.
void WriteEmitterTemplate(CEffectImageBuilder& b, uint32_t recordSize, const std::vector<float>& startRates,
                          const std::vector<std::pair<uint32_t, float>>& floats = {});

// Spawner: +0 size 36, +4 flags, +8 target count, +12 state index, +16 sampler, +20 target
// table, +24 spare, +28 owning group, +32 run time; the target table follows.
struct S_SPAWNER_DESC {
    uint32_t nFlags = 1;
    int32_t nStateIndex = 0;
    std::string sampler;
    std::string group;
    std::vector<std::string> targets;
};
void WriteSpawner(CEffectImageBuilder& b, const S_SPAWNER_DESC& d);

// Trail groups (kinds 4-6): the quad group header (320 bytes), then +320 trail flags, +322 ring
// samples N (16-bit), +324 interval, +328 fade rate, +332 smoothing weight, +336 the second
// sequencer.
struct S_TRAIL_GROUP_DESC {
    S_PARTICLE_GROUP_DESC common;
    uint8_t nTrailFlags = 0;
    uint16_t nSamples = 8;
    float fInterval = 0.05f;
    float fFade = 0.0f;
    float fSmoothing = 0.0f;
    std::string secondSequencerLabel;
};
void WriteTrailGroup(CEffectImageBuilder& b, const S_TRAIL_GROUP_DESC& d);

// Trail particle template: record size at 0 (0: the fixed fields and the ring of nSamples), the
// callback item at 16 (opcode 6, blend index, draw mode, texture index), then by kind the colour
// (68 or 116), base alpha (72 or 120) and width (76 or 124), and floats at their offsets.
struct S_TRAIL_TEMPLATE_DESC {
    int32_t nKind = 4;
    uint32_t nRecordSize = 0;
    uint16_t nSamples = 8;
    uint32_t nOpcode = 6;
    uint16_t nBlendIndex = 0;
    uint16_t nDrawMode = 0;
    uint16_t nTextureIndex = 0;
    uint32_t nColour = 0xFFFFFFFFu;
    float fBaseAlpha = 1.0f;
    float fWidth = 1.0f;
    std::vector<std::pair<uint32_t, float>> floats;
};
void WriteTrailTemplate(CEffectImageBuilder& b, const S_TRAIL_TEMPLATE_DESC& d);

// Rotators: the common header, then the kind's fields.
// Kinds 1 and 13: +0x10 torque count, +0x14 links.
void WriteRigidBodyRotator(CEffectImageBuilder& b, int32_t kind, const std::vector<std::string>& torqueLabels);
// Kinds 2 and 14: +0x10 particle scale offset (-1 none); the provider must follow at +0x20.
void WriteSpinRotatorHeader(CEffectImageBuilder& b, int32_t kind, int32_t scaleOffset);
// Kinds 3 and 15: +0x10 axis (three floats); the provider must follow at +0x20.
void WriteAxisRotatorHeader(CEffectImageBuilder& b, int32_t kind, const Vec4& axis);
// Kinds 4 and 5: the stream at +0x1C.
void WriteStreamRotator(CEffectImageBuilder& b, int32_t kind, const SStreamExpr& stream);
// Kinds 6 and 7: +0x10, +0x11, +0x12 the primary, secondary and tertiary row indexes.
void WriteVelocityRotator(CEffectImageBuilder& b, int32_t kind, uint8_t primary, uint8_t secondary, uint8_t tertiary);
// Kinds 8-12: the embedded rotator must follow at +0x10.
void WriteComposerRotatorHeader(CEffectImageBuilder& b, int32_t kind);
// The rotator integrator (kind 9): +0x10 the rotator link; the inner integrator must follow at +0x20.
void WriteRotatorIntegrator(CEffectImageBuilder& b, const std::string& rotatorLabel);

// Torques: kinds 0-2 a vector at +0x10; kinds 3-6 and 11 a vector (k or the lever arm, zero for
// 3 and 6) at +0x10 with the provider to follow at +0x20; 7 the noise fields; 8 the stream at
// +0x1C; 9 the lever arm, count at +0x20 and links; 10 the scale offset with the torque to
// follow at +0x20.
void WriteVectorTorque(CEffectImageBuilder& b, int32_t kind, const Vec4& v);
void WriteProviderTorqueHeader(CEffectImageBuilder& b, int32_t kind, const Vec4& v = {});
void WriteNoiseTorque(CEffectImageBuilder& b, int32_t octaves, float frequency, float amplitude);
void WriteStreamTorque(CEffectImageBuilder& b, const SStreamExpr& stream);
void WriteLeverForcesTorque(CEffectImageBuilder& b, const Vec4& arm, const std::vector<std::string>& forceLabels);
void WriteScaledTorqueHeader(CEffectImageBuilder& b, int32_t scaleOffset);

} // namespace tools
