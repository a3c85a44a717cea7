#pragma once
// Writers of the particle records of particle-system images: groups with their templates and
// animator tables, setup programs, event objects, attachment frames, motion integrators and
// forces, vector providers and fields, emitters and their parameter records. Each field goes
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

} // namespace tools
