#include "tools/DataWriters/ParticleRecordWriters.h"

#include <algorithm>

namespace tools {

namespace {

void Link(CEffectImageBuilder& b, const std::string& label)
{
    if (label.empty())
        b.U32(0);
    else
        b.RelativeOffsetTo(label);
}

void Zeros(CEffectImageBuilder& b, size_t words)
{
    for (size_t i = 0; i < words; ++i)
        b.U32(0);
}

void PatchSizeFrom(CEffectImageBuilder& b, size_t at) { b.PatchU32(at, uint32_t(b.Size() - at)); }

// A label for a record's own link table, unique within its image: named by where the record starts.
std::string TableLabel(const CEffectImageBuilder& b, const char* kind) { return std::string(kind) + "@" + std::to_string(b.Size()); }

} // namespace

Mat44 IdentityMat44() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

void WriteParticleGroup(CEffectImageBuilder& b, const S_PARTICLE_GROUP_DESC& d)
{
    const std::string table = TableLabel(b, "group-animators");
    b.U32(0);                    // +0 not read
    b.I32(d.nKind);              // +4
    b.U32(d.nFlags);             // +8
    b.U32(d.nBlockA);            // +12
    b.U32(d.nBlockB);            // +16
    Link(b, d.templateLabel);    // +20
    Link(b, d.imageLabel);       // +24
    Link(b, d.programLabel);     // +28
    for (int32_t e : d.entries)  // +32 entries 0..51
        b.I32(e);
    b.I32(d.nSeed);              // +240
    Zeros(b, 3);                 // +244
    for (int i = 0; i < 6; ++i)  // +256 pool, first block, iterator, spare, activation 1 and 2
        b.U32(d.nRunTimeFill);
    b.I32(d.nTemplateSplit);     // +280
    b.I32(d.nTemplateShift);     // +284
    Link(b, d.sequencerLabel);   // +288
    Link(b, d.integratorLabel);  // +292
    b.U32(uint32_t(d.animatorLabels.size()));   // +296
    Link(b, d.animatorLabels.empty() ? "" : table);   // +300
    b.U32(d.nLifeFlags);         // +304
    Zeros(b, 2);                 // +308 second list: none
    Link(b, d.eventLabel);       // +316
    if (!d.animatorLabels.empty()) {
        b.Label(table);
        for (const std::string& a : d.animatorLabels)
            b.RelativeOffsetTo(a);
    }
}

void WriteQuadTemplate(CEffectImageBuilder& b, const S_QUAD_TEMPLATE_DESC& d)
{
    // The record size word is written as given; the bytes cover at least the fixed fields
    // written below, so that tests can state sizes too small for them.
    size_t bytes = std::max<size_t>(d.nRecordSize, 64);
    for (const auto& f : d.floats)
        bytes = std::max<size_t>(bytes, f.first + 4);
    std::vector<uint8_t> r(bytes, 0);
    auto put32 = [&](uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            r.at(at + i) = uint8_t(v >> (8 * i));
    };
    auto put16 = [&](uint32_t at, uint16_t v) {
        r.at(at) = uint8_t(v);
        r.at(at + 1) = uint8_t(v >> 8);
    };
    put32(0, d.nRecordSize);        // +0 record size
    put16(4, d.nTemplateWord);      // +4
    put32(16, d.nOpcode);           // +16 item opcode
    put16(24, d.nBlendIndex);       // +24 item blend index
    put16(26, d.nDrawMode);         // +26 item draw mode
    put16(28, d.nTextureIndex);     // +28 texture index
    r.at(30) = d.nSecondAlpha;      // +30 item second alpha
    put32(32, d.nColour);           // +32 colour B, G, R, A
    put32(36, FloatBits(d.fWidth));  // +36
    put32(40, FloatBits(d.fHeight)); // +40
    put32(44, FloatBits(d.fAngle));  // +44
    put32(48, FloatBits(0.0f));      // +48 rectangle 0, 0, 1, 1
    put32(52, FloatBits(0.0f));
    put32(56, FloatBits(1.0f));
    put32(60, FloatBits(1.0f));
    for (const auto& f : d.floats)
        put32(f.first, FloatBits(f.second));
    b.Bytes(r);
}

void WriteParticleProgram(CEffectImageBuilder& b, const std::vector<std::pair<int16_t, int16_t>>& entries)
{
    b.U32(uint32_t(entries.size()));   // +0 count
    for (const auto& e : entries)      // +4 (operation, argument)
        b.U32(uint32_t(uint16_t(e.first)) | (uint32_t(uint16_t(e.second)) << 16));
}

void WriteAttachFrame(CEffectImageBuilder& b, const S_ATTACH_FRAME_DESC& d)
{
    b.I32(d.nSize);                       // +0x00
    b.I32(d.nKind);                       // +0x04
    b.I32(d.nRefCount);                   // +0x08
    b.F32(d.fDistance);                   // +0x0C
    b.Floats(d.matrix.data(), 16);        // +0x10
    b.Floats(d.inverse.data(), 16);       // +0x50
    b.Floats(d.velocity.data(), 16);      // +0x90
    b.U32(uint32_t(d.nCachedA));          // +0xD0 cached A (run time)
    b.U32(uint32_t(d.nCachedA >> 32));    // +0xD4
    b.U32(uint32_t(d.nCachedB));          // +0xD8 cached B
    b.U32(uint32_t(d.nCachedB >> 32));    // +0xDC
    b.I32(d.nSlotA);                      // +0xE0
    b.I32(d.nNodeA);                      // +0xE4
    b.I32(d.nSlotB);                      // +0xE8
    b.I32(d.nNodeB);                      // +0xEC
}

void WriteParticleEvent(CEffectImageBuilder& b, int32_t kind, uint32_t mask, const S_ATTACH_FRAME_DESC& frame,
                        const Mat44& toVolume, int32_t volumeKind, const Mat44& volumeMatrix,
                        const std::vector<float>& volumeParams)
{
    b.U32(0x180 + 0x50 + 4 * uint32_t(volumeParams.size()));   // +0x00 size
    b.I32(kind);                                              // +0x04
    b.U32(mask);                                              // +0x08
    b.U32(0);                                                 // +0x0C
    WriteAttachFrame(b, frame);                               // +0x10
    b.Floats(toVolume.data(), 16);                            // +0x100
    const Mat44 id = IdentityMat44();
    b.Floats(id.data(), 16);                                  // +0x140 run time
    WriteEmitterVolume(b, volumeKind, volumeMatrix.data(), volumeParams);   // +0x180
}

void WriteBehaviourHeader(CEffectImageBuilder& b, uint32_t size, int32_t kind, uint32_t rowFill)
{
    b.U32(size);      // +0x00
    b.I32(kind);      // +0x04
    b.U32(rowFill);   // +0x08 bound row (run time)
    b.U32(0);         // +0x0C
}

void WriteForcesIntegrator(CEffectImageBuilder& b, const std::vector<std::string>& forceLabels)
{
    WriteBehaviourHeader(b, 0x14 + 4 * uint32_t(forceLabels.size()), 0);
    b.U32(uint32_t(forceLabels.size()));   // +0x10
    for (const std::string& f : forceLabels)   // +0x14
        b.RelativeOffsetTo(f);
}

void WriteWrappingIntegrator(CEffectImageBuilder& b, int32_t kind) { WriteBehaviourHeader(b, 0, kind); }

void WriteStreamIntegrator(CEffectImageBuilder& b, int32_t kind, const SStreamExpr& stream)
{
    const size_t at = b.Size();
    WriteBehaviourHeader(b, 0, kind);
    Zeros(b, 3);              // +0x10
    EmitStream(b, stream);    // +0x1C
    PatchSizeFrom(b, at);
}

void WriteVectorForce(CEffectImageBuilder& b, int32_t kind, const Vec4& v)
{
    WriteBehaviourHeader(b, 0x20, kind);
    b.Floats(v.data(), 4);    // +0x10
}

void WritePlainForce(CEffectImageBuilder& b, int32_t kind) { WriteBehaviourHeader(b, 0x10, kind); }
void WriteProviderForceHeader(CEffectImageBuilder& b, int32_t kind) { WriteBehaviourHeader(b, 0, kind); }

void WriteNoiseForce(CEffectImageBuilder& b, int32_t octaves, float frequency, float amplitude)
{
    WriteBehaviourHeader(b, 0x1C, 9);
    b.I32(octaves);       // +0x10
    b.F32(frequency);     // +0x14
    b.F32(amplitude);     // +0x18
}

void WriteSpeedDragForce(CEffectImageBuilder& b, float offset)
{
    WriteBehaviourHeader(b, 0x14, 12);
    b.F32(offset);        // +0x10
}

void WriteAxesDragForce(CEffectImageBuilder& b, float ax, float ay, float az)
{
    WriteBehaviourHeader(b, 0x1C, 14);
    b.F32(ax);            // +0x10
    b.F32(ay);            // +0x14
    b.F32(az);            // +0x18
}

void WriteFieldProvider(CEffectImageBuilder& b, int32_t kind, const std::string& fieldLabel)
{
    WriteBehaviourHeader(b, 0x14, kind);
    b.RelativeOffsetTo(fieldLabel);   // +0x10
}

void WriteSlotProvider(CEffectImageBuilder& b, int32_t kind, int32_t slot)
{
    WriteBehaviourHeader(b, kind >= 17 ? 0x20 : 0x14, kind);
    b.I32(slot);                      // +0x10
    if (kind >= 17)
        Zeros(b, 3);                  // +0x14; the embedded provider follows at +0x20
}

void WriteListProvider(CEffectImageBuilder& b, int32_t kind, int32_t a, int32_t bCount, int32_t c,
                       const std::vector<std::string>& fieldLabels)
{
    WriteBehaviourHeader(b, 0x1C + 4 * uint32_t(fieldLabels.size()), kind);
    b.I32(a);                         // +0x10
    b.I32(bCount);                    // +0x14
    b.I32(c);                         // +0x18
    for (const std::string& f : fieldLabels)   // +0x1C
        b.RelativeOffsetTo(f);
}

void WriteVectorField(CEffectImageBuilder& b, int32_t kind, const std::vector<float>& params,
                      const std::string& weightLabel, const std::vector<std::string>& animatorLabels)
{
    const std::string table = TableLabel(b, "field-animators");
    const size_t at = b.Size();
    b.U32(0);                                      // +0x00 size, patched
    b.I32(kind);                                   // +0x04
    b.U32(0);                                      // +0x08 active
    b.U32(0);                                      // +0x0C
    b.F32(0.0f);                                   // +0x10 time
    b.U32(uint32_t(animatorLabels.size()));        // +0x14
    Link(b, animatorLabels.empty() ? "" : table);  // +0x18
    Link(b, weightLabel);                          // +0x1C
    for (float f : params)                         // +0x20
        b.F32(f);
    PatchSizeFrom(b, at);
    if (!animatorLabels.empty()) {
        b.Label(table);
        for (const std::string& a : animatorLabels)
            b.RelativeOffsetTo(a);
    }
}

void WriteGroupField(CEffectImageBuilder& b, int32_t kind, const std::string& frameLabel,
                     const std::string& imageLabel, const std::vector<std::string>& childLabels,
                     const std::string& weightLabel)
{
    const size_t at = b.Size();
    b.U32(0);                           // +0x00 size, patched
    b.I32(kind);                        // +0x04
    Zeros(b, 4);                        // +0x08 active, reserved, time, animator count
    b.U32(0);                           // +0x18 animator table
    Link(b, weightLabel);               // +0x1C
    Link(b, frameLabel);                // +0x20
    Link(b, imageLabel);                // +0x24
    b.U32(0);                           // +0x28 node commands allowed
    b.U32(uint32_t(childLabels.size()));   // +0x2C
    for (const std::string& c : childLabels)   // +0x30
        b.RelativeOffsetTo(c);
    PatchSizeFrom(b, at);
}

void WriteParticleEmitter(CEffectImageBuilder& b, const S_PARTICLE_EMITTER_DESC& d)
{
    b.U32(0x8C);                 // +0x00 size
    b.U32(d.nFlags);             // +0x04
    b.I32(d.nTextureBase);       // +0x08
    b.U32(d.nTextureRange);      // +0x0C
    Zeros(b, 2);                 // +0x10
    b.I32(d.nFrameBase);         // +0x18
    b.U32(d.nFrameRange);        // +0x1C
    for (const std::string* l : {&d.group, &d.rate, &d.orientation, &d.velocityVolume, &d.axisVolume, &d.angle,
                                 &d.spinVolume, &d.spinScale, &d.mass, &d.life, &d.drag, &d.size, &d.spring, &d.red,
                                 &d.green, &d.blue, &d.alpha, &d.image})
        Link(b, *l);             // +0x20 .. +0x64
    for (int i = 0; i < 8; ++i)  // +0x68 count, index, inherited velocity (4), context (two words)
        b.U32(d.nRunTimeFill);
    b.F32(1.0f);                 // +0x88 velocity scale
}

void WriteParamRecord(CEffectImageBuilder& b, const SStreamExpr& stream)
{
    Zeros(b, 3);                 // +0x00 header, not read
    EmitStream(b, stream);       // +0x0C
}

} // namespace tools
