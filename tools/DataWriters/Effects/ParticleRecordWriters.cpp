/*
 * Appends particle-effect records to a CEffectImageBuilder, mostly word by word in order of rising
 * offset, so the order of the calls is the binary layout. Records refer to each other through
 * labels that become relative offsets; where a group, spawner or vector field owns a list, its
 * fixed part links to a table of offsets placed straight after it. Templates are instead filled in
 * a byte buffer and appended whole. Size words are computed up front, patched once the end is
 * known, or written as 0. Functions ending in Header write only a record's start, and the caller
 * appends the rest directly after.
 */
#include "tools/DataWriters/Effects/ParticleRecordWriters.h"

#include <algorithm>

namespace tools {

namespace {

// An empty label means no target and gives a zero word. Either branch takes up one word, so an
// optional link never moves the fields after it.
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

// Overwrites the word at the given position with the distance from there to the current end.
// Whatever is appended after this call is therefore not counted in the size.
void PatchSizeFrom(CEffectImageBuilder& b, size_t at) { b.PatchU32(at, uint32_t(b.Size() - at)); }

// A label for a record's own link table, unique within its image: named by where the record starts.
std::string TableLabel(const CEffectImageBuilder& b, const char* kind) { return std::string(kind) + "@" + std::to_string(b.Size()); }

} // namespace

// The ones sit at indices 0, 5, 10 and 15, so the matrix reads the same in row or column order.
Mat44 IdentityMat44() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

namespace {

// The words every group kind shares, +0 to +287.
void WriteGroupCommon(CEffectImageBuilder& b, const S_PARTICLE_GROUP_DESC& d)
{
    b.U32(0);                    // +0 not read
    b.I32(d.nKind);              // +4
    b.U32(d.nFlags);             // +8
    b.U32(d.nBlockA);            // +12
    b.U32(d.nBlockB);            // +16
    Link(b, d.templateLabel);    // +20
    Link(b, d.imageLabel);       // +24
    Link(b, d.programLabel);     // +28
    // The offsets from here on hold only with 52 entries: 32 + 4 * 52 = 240, where the seed goes.
    for (int32_t e : d.entries)  // +32 entries 0..51
        b.I32(e);
    b.I32(d.nSeed);              // +240
    Zeros(b, 3);                 // +244
    // All six words get the same caller-chosen fill, which covers 256 to 279.
    for (int i = 0; i < 6; ++i)  // +256 pool, first block, iterator, spare, activation 1 and 2
        b.U32(d.nRunTimeFill);
    b.I32(d.nTemplateSplit);     // +280
    b.I32(d.nTemplateShift);     // +284
}

// Writes nothing for an empty list, not even the label. The caller must then write a zero link
// under the same condition, because the table's name is never defined.
void WriteLinkTable(CEffectImageBuilder& b, const std::string& table, const std::vector<std::string>& labels)
{
    if (labels.empty())
        return;
    b.Label(table);
    for (const std::string& l : labels)
        b.RelativeOffsetTo(l);
}

// Writes a record's bytes with fields put at their offsets.
class CRecordBytes {
public:
    // The size is fixed here and the bytes start at zero, so offsets that are never put read back
    // as 0.
    explicit CRecordBytes(size_t size) : m_Bytes(size, 0) {}
    // Low byte first, and at() throws std::out_of_range for an offset beyond the record instead of
    // writing past it. The constructor's size must therefore cover the highest field.
    void Put32(uint32_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.at(at + i) = uint8_t(v >> (8 * i));
    }
    void PutF(uint32_t at, float f) { Put32(at, FloatBits(f)); }
    void Put16(uint32_t at, uint16_t v)
    {
        m_Bytes.at(at) = uint8_t(v);
        m_Bytes.at(at + 1) = uint8_t(v >> 8);
    }
    // Returns a reference into this object, so it has to be used while the object lives.
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

} // namespace

// Writes 320 fixed bytes and then, if there are animators, their offset table at +320. The record
// has no size word of its own.
void WriteParticleGroup(CEffectImageBuilder& b, const S_PARTICLE_GROUP_DESC& d)
{
    // Built once, while the builder's size is still the record's start. The link at +300 and the
    // label further down must use the same string to meet.
    const std::string table = TableLabel(b, "group-animators");
    WriteGroupCommon(b, d);      // +0 .. +287
    Link(b, d.sequencerLabel);   // +288
    Link(b, d.integratorLabel);  // +292
    b.U32(uint32_t(d.animatorLabels.size()));   // +296
    Link(b, d.animatorLabels.empty() ? "" : table);   // +300
    b.U32(d.nLifeFlags);         // +304
    Zeros(b, 2);                 // +308 second list: none
    Link(b, d.eventLabel);       // +316
    // Uses the same test as the link at +300, so the label is defined exactly when something
    // refers to it.
    if (!d.animatorLabels.empty()) {
        b.Label(table);
        for (const std::string& a : d.animatorLabels)
            b.RelativeOffsetTo(a);
    }
}

// Assembles the template in a buffer so that fields can be put at scattered offsets, then appends
// it in one go. Gaps such as bytes 6 to 15 stay zero.
void WriteQuadTemplate(CEffectImageBuilder& b, const S_QUAD_TEMPLATE_DESC& d)
{
    // The record size word is written as given; the bytes cover at least the fixed fields
    // written below, so that tests can state sizes too small for them.
    size_t bytes = std::max<size_t>(d.nRecordSize, 64);
    // Grows the buffer to hold every extra float: one at offset 100 needs 104 bytes, even if the
    // stated record size is 64.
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
    // Runs last, so an extra float aimed at a fixed field replaces it: offset 36 overrides the
    // width.
    for (const auto& f : d.floats)
        put32(f.first, FloatBits(f.second));
    b.Bytes(r);
}

void WriteParticleProgram(CEffectImageBuilder& b, const std::vector<std::pair<int16_t, int16_t>>& entries)
{
    b.U32(uint32_t(entries.size()));   // +0 count
    // The operation goes in the low half and the argument in the high half. Casting through
    // uint16_t first stops sign extension, so (-1, 2) gives 0x0002FFFF rather than an operation
    // that overwrites the argument with ones.
    for (const auto& e : entries)      // +4 (operation, argument)
        b.U32(uint32_t(uint16_t(e.first)) | (uint32_t(uint16_t(e.second)) << 16));
}

// Writes exactly 0xF0 bytes, a length WriteParticleEvent relies on for its next offset. The size
// word comes from the descriptor and is not computed here.
void WriteAttachFrame(CEffectImageBuilder& b, const S_ATTACH_FRAME_DESC& d)
{
    b.I32(d.nSize);                       // +0x00
    b.I32(d.nKind);                       // +0x04
    b.I32(d.nRefCount);                   // +0x08
    b.F32(d.fDistance);                   // +0x0C
    b.Floats(d.matrix.data(), 16);        // +0x10
    b.Floats(d.inverse.data(), 16);       // +0x50
    b.Floats(d.velocity.data(), 16);      // +0x90
    // The 64-bit value is split into two words, low half first, which matches its little-endian
    // layout as one 8-byte field.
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
    // Sums the fixed part before the volume, the volume's own 0x50 bytes and one word for each
    // parameter: three parameters give 0x1DC.
    b.U32(0x180 + 0x50 + 4 * uint32_t(volumeParams.size()));   // +0x00 size
    b.I32(kind);                                              // +0x04
    b.U32(mask);                                              // +0x08
    b.U32(0);                                                 // +0x0C
    // The frame fills 0x10 to 0xFF, which is what puts the next matrix at 0x100.
    WriteAttachFrame(b, frame);                               // +0x10
    b.Floats(toVolume.data(), 16);                            // +0x100
    // An identity matrix fills the slot that is set at run time, so it holds a valid transform
    // from the start.
    const Mat44 id = IdentityMat44();
    b.Floats(id.data(), 16);                                  // +0x140 run time
    WriteEmitterVolume(b, volumeKind, volumeMatrix.data(), volumeParams);   // +0x180
}

// Writes the 16-byte start shared by the integrators, forces, providers, rotators and torques
// below. The size is taken as given: callers pass the full length where they know it, and 0 where
// it is patched later or depends on what follows.
void WriteBehaviourHeader(CEffectImageBuilder& b, uint32_t size, int32_t kind, uint32_t rowFill)
{
    b.U32(size);      // +0x00
    b.I32(kind);      // +0x04
    b.U32(rowFill);   // +0x08 bound row (run time)
    b.U32(0);         // +0x0C
}

// Kind 0, with the force links stored inside the record and counted in its size: three forces give
// 0x14 + 12 = 0x20.
void WriteForcesIntegrator(CEffectImageBuilder& b, const std::vector<std::string>& forceLabels)
{
    WriteBehaviourHeader(b, 0x14 + 4 * uint32_t(forceLabels.size()), 0);
    b.U32(uint32_t(forceLabels.size()));   // +0x10
    for (const std::string& f : forceLabels)   // +0x14
        b.RelativeOffsetTo(f);
}

// Writes the 16-byte header alone, with a size word of 0.
void WriteWrappingIntegrator(CEffectImageBuilder& b, int32_t kind) { WriteBehaviourHeader(b, 0, kind); }

// The length of the stream is known only after it is emitted, so the size starts as 0 and is
// patched from the remembered start. The three zero words place the stream at 0x1C.
void WriteStreamIntegrator(CEffectImageBuilder& b, int32_t kind, const SStreamExpr& stream)
{
    const size_t at = b.Size();
    WriteBehaviourHeader(b, 0, kind);
    Zeros(b, 3);              // +0x10
    EmitStream(b, stream);    // +0x1C
    PatchSizeFrom(b, at);
}

// The size is constant: a 0x10-byte header plus four floats makes 0x20.
void WriteVectorForce(CEffectImageBuilder& b, int32_t kind, const Vec4& v)
{
    WriteBehaviourHeader(b, 0x20, kind);
    b.Floats(v.data(), 4);    // +0x10
}

void WritePlainForce(CEffectImageBuilder& b, int32_t kind) { WriteBehaviourHeader(b, 0x10, kind); }
// Differs from WritePlainForce only in the size word, which is 0 here instead of 0x10.
void WriteProviderForceHeader(CEffectImageBuilder& b, int32_t kind) { WriteBehaviourHeader(b, 0, kind); }

// The kind is fixed at 9, and three words after the header make the size 0x1C.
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

// Takes one coefficient for each axis where WriteSpeedDragForce has a single offset, hence 0x1C
// bytes against 0x14, and kind 14 against 12.
void WriteAxesDragForce(CEffectImageBuilder& b, float ax, float ay, float az)
{
    WriteBehaviourHeader(b, 0x1C, 14);
    b.F32(ax);            // +0x10
    b.F32(ay);            // +0x14
    b.F32(az);            // +0x18
}

// The label goes straight to RelativeOffsetTo, without the zero word that Link gives for an empty
// one, so the field is not optional here.
void WriteFieldProvider(CEffectImageBuilder& b, int32_t kind, const std::string& fieldLabel)
{
    WriteBehaviourHeader(b, 0x14, kind);
    b.RelativeOffsetTo(fieldLabel);   // +0x10
}

// Kinds from 17 up are padded to 0x20 because another provider follows them; kind 16 and below end
// at 0x14. The size word covers this part only, so the caller must append the embedded provider
// next.
void WriteSlotProvider(CEffectImageBuilder& b, int32_t kind, int32_t slot)
{
    WriteBehaviourHeader(b, kind >= 17 ? 0x20 : 0x14, kind);
    b.I32(slot);                      // +0x10
    if (kind >= 17)
        Zeros(b, 3);                  // +0x14; the embedded provider follows at +0x20
}

// Only the size word follows the label list: two labels give 0x24. The three numbers are written
// as passed and are not checked against the number of links.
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

// Writes the fixed words, the parameters and then the animator offset table, which sits behind the
// record and is reached through the link at 0x18.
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
    // Patched before the table is written, so the size covers the parameters but not the animator
    // links: four parameters give 0x30 with or without animators.
    PatchSizeFrom(b, at);
    if (!animatorLabels.empty()) {
        b.Label(table);
        for (const std::string& a : animatorLabels)
            b.RelativeOffsetTo(a);
    }
}

// Shares the first 0x20 bytes of layout with WriteVectorField, but its animator count and table
// are always zero.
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
    // The child links belong to the record, so the patch comes after them: two children give 0x38.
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
    // The order of this list is the layout: 18 links from 0x20 end at 0x68, and moving a name
    // moves its field. Pointers are used so that the strings are not copied into the list.
    for (const std::string* l : {&d.group, &d.rate, &d.orientation, &d.velocityVolume, &d.axisVolume, &d.angle,
                                 &d.spinVolume, &d.spinScale, &d.mass, &d.life, &d.drag, &d.size, &d.spring, &d.red,
                                 &d.green, &d.blue, &d.alpha, &d.image})
        Link(b, *l);             // +0x20 .. +0x64
    // Eight words from 0x68 to 0x87, all given the same fill, which leaves the last word of the
    // 0x8C bytes for the velocity scale.
    for (int i = 0; i < 8; ++i)  // +0x68 count, index, inherited velocity (4), context (two words)
        b.U32(d.nRunTimeFill);
    b.F32(1.0f);                 // +0x88 velocity scale
}

// Unlike the stream integrator and rotator, this record gets no size patch; its three header words
// stay zero and the stream starts at 0x0C.
void WriteParamRecord(CEffectImageBuilder& b, const SStreamExpr& stream)
{
    Zeros(b, 3);                 // +0x00 header, not read
    EmitStream(b, stream);       // +0x0C
}

void WriteEmitterGroup(CEffectImageBuilder& b, const S_EMITTER_GROUP_DESC& d)
{
    // All five names are built at the same position, so the differing prefixes are what keep them
    // apart. They must be taken before the first write to carry the record's start.
    const std::string animators = TableLabel(b, "emitting-animators");
    const std::string spawners = TableLabel(b, "emitting-spawners");
    const std::string emitters = TableLabel(b, "emitting-emitters");
    const std::string children = TableLabel(b, "emitting-children");
    const std::string fields = TableLabel(b, "emitting-fields");
    WriteGroupCommon(b, d.common);                      // +0 .. +287
    // There is no sequencer link here, so the integrator and the animator fields sit four bytes
    // lower than in WriteParticleGroup.
    Link(b, d.integratorLabel);                         // +288
    b.U32(uint32_t(d.animatorLabels.size()));           // +292
    Link(b, d.animatorLabels.empty() ? "" : animators); // +296
    b.U32(d.nLifeFlags);                                // +300
    Link(b, d.eventLabel);                              // +304
    b.U32(0);                                           // +308 not read
    b.U32(uint32_t(d.spawnerLabels.size()));            // +312
    b.U32(uint32_t(d.emitterLabels.size()));            // +316
    b.U32(uint32_t(d.childLabels.size()));              // +320
    b.U32(uint32_t(d.fieldLabels.size()));              // +324
    Link(b, d.spawnerLabels.empty() ? "" : spawners);   // +328
    Link(b, d.emitterLabels.empty() ? "" : emitters);   // +332
    Link(b, d.childLabels.empty() ? "" : children);     // +336
    Link(b, d.fieldLabels.empty() ? "" : fields);       // +340
    // The tables follow the 344 fixed bytes back to back, and an empty list takes no space. With
    // two animators and one spawner, the animators start at 344 and the spawners at 352.
    WriteLinkTable(b, animators, d.animatorLabels);
    WriteLinkTable(b, spawners, d.spawnerLabels);
    WriteLinkTable(b, emitters, d.emitterLabels);
    WriteLinkTable(b, children, d.childLabels);
    WriteLinkTable(b, fields, d.fieldLabels);
}

void WriteEmitterTemplate(CEffectImageBuilder& b, uint32_t recordSize, const std::vector<float>& startRates,
                          const std::vector<std::pair<uint32_t, float>>& floats)
{
    // Makes room for every spawner state whatever record size is stated: two start rates need 316
    // + 24 = 340 bytes.
    size_t bytes = std::max<size_t>(recordSize, 316 + 12 * startRates.size());
    for (const auto& f : floats)
        bytes = std::max<size_t>(bytes, f.first + 4);
    CRecordBytes r(bytes);
    r.Put32(0, recordSize);                          // +0 record size
    r.Put32(312, uint32_t(startRates.size()));       // +312 spawner states
    // Sets only the first word of each 12-byte state, so rate and carry stay zero. The second
    // state's start rate lands at 328.
    for (size_t i = 0; i < startRates.size(); ++i)   // +316 {start rate, rate, carry}
        r.PutF(uint32_t(316 + 12 * i), startRates[i]);
    // Put after the fixed fields, so a float aimed at one of their offsets replaces it, the record
    // size word included.
    for (const auto& f : floats)
        r.PutF(f.first, f.second);
    b.Bytes(r.Bytes());
}

void WriteSpawner(CEffectImageBuilder& b, const S_SPAWNER_DESC& d)
{
    const std::string table = TableLabel(b, "spawner-targets");
    // Counts the nine fixed words only; the target table written after them is not part of the
    // size.
    b.U32(36);                                     // +0 size
    b.U32(d.nFlags);                               // +4
    b.U32(uint32_t(d.targets.size()));             // +8
    b.I32(d.nStateIndex);                          // +12
    Link(b, d.sampler);                            // +16
    Link(b, d.targets.empty() ? "" : table);       // +20
    b.U32(0);                                      // +24
    Link(b, d.group);                              // +28
    b.U32(0);                                      // +32 run time
    WriteLinkTable(b, table, d.targets);
}

// Repeats the words of WriteParticleGroup up to +319 rather than calling it, because that function
// would place the animator table at +320, where the trail's own fields belong. Here the table
// starts at +340.
void WriteTrailGroup(CEffectImageBuilder& b, const S_TRAIL_GROUP_DESC& d)
{
    const std::string table = TableLabel(b, "trail-animators");
    const S_PARTICLE_GROUP_DESC& c = d.common;
    WriteGroupCommon(b, c);                        // +0 .. +287
    Link(b, c.sequencerLabel);                     // +288
    Link(b, c.integratorLabel);                    // +292
    b.U32(uint32_t(c.animatorLabels.size()));      // +296
    Link(b, c.animatorLabels.empty() ? "" : table);   // +300
    b.U32(c.nLifeFlags);                           // +304
    Zeros(b, 2);                                   // +308
    Link(b, c.eventLabel);                         // +316
    // Two 16-bit fields in one word, with the flags in the low half: flags 1 and 8 samples give
    // 0x00080001.
    b.U32(uint32_t(d.nTrailFlags) | uint32_t(d.nSamples) << 16);   // +320 flags, +322 N
    b.F32(d.fInterval);                            // +324
    b.F32(d.fFade);                                // +328
    b.F32(d.fSmoothing);                           // +332
    Link(b, d.secondSequencerLabel);               // +336
    WriteLinkTable(b, table, c.animatorLabels);
}

// Kind 6 selects the ribbon layout and every other kind the shorter one, which changes the default
// size and the offsets of colour, alpha and width.
void WriteTrailTemplate(CEffectImageBuilder& b, const S_TRAIL_TEMPLATE_DESC& d)
{
    const bool ribbon = d.nKind == 6;
    // The default size is a fixed part plus one entry for each sample: 10 samples give 224 + 480 =
    // 704 for a ribbon and 128 + 320 = 448 otherwise.
    const uint32_t ring = (ribbon ? 224u : 128u) + (ribbon ? 48u : 32u) * d.nSamples;
    // Zero asks for the computed size; any other value is written as given.
    const uint32_t recordSize = d.nRecordSize ? d.nRecordSize : ring;
    // The lower bounds end just after the width field, at 124 + 4 or 76 + 4, so a small stated
    // size cannot make the fixed writes throw.
    size_t bytes = std::max<size_t>(recordSize, ribbon ? 128 : 80);
    for (const auto& f : d.floats)
        bytes = std::max<size_t>(bytes, f.first + 4);
    CRecordBytes r(bytes);
    r.Put32(0, recordSize);              // +0 record size
    r.Put32(16, d.nOpcode);              // +16 item opcode
    r.Put16(24, d.nBlendIndex);          // +24 item blend index
    r.Put16(26, d.nDrawMode);            // +26 item draw mode
    r.Put16(28, d.nTextureIndex);        // +28 texture index
    r.Put32(ribbon ? 116 : 68, d.nColour);     // colour B, G, R, A
    r.PutF(ribbon ? 120 : 72, d.fBaseAlpha);   // base alpha
    r.PutF(ribbon ? 124 : 76, d.fWidth);       // width
    // Written last, so these floats override fixed fields at the same offset.
    for (const auto& f : d.floats)
        r.PutF(f.first, f.second);
    b.Bytes(r.Bytes());
}

// Laid out like WriteForcesIntegrator, but the links lead to torques and the caller chooses the
// kind.
void WriteRigidBodyRotator(CEffectImageBuilder& b, int32_t kind, const std::vector<std::string>& torqueLabels)
{
    WriteBehaviourHeader(b, 0x14 + 4 * uint32_t(torqueLabels.size()), kind);
    b.U32(uint32_t(torqueLabels.size()));    // +0x10
    for (const std::string& t : torqueLabels)    // +0x14
        b.RelativeOffsetTo(t);
}

// Ends exactly at 0x20 with a size word of 0. The caller must write the provider next, with
// nothing in between.
void WriteSpinRotatorHeader(CEffectImageBuilder& b, int32_t kind, int32_t scaleOffset)
{
    WriteBehaviourHeader(b, 0, kind);
    b.I32(scaleOffset);      // +0x10
    Zeros(b, 3);             // +0x14; the provider follows at +0x20
}

void WriteAxisRotatorHeader(CEffectImageBuilder& b, int32_t kind, const Vec4& axis)
{
    WriteBehaviourHeader(b, 0, kind);
    // Only the first three components are written; the fourth is dropped and a zero word takes its
    // place.
    b.Floats(axis.data(), 3);   // +0x10
    b.U32(0);                   // +0x1C; the provider follows at +0x20
}

// Uses the same steps and offsets as WriteStreamIntegrator, including the size patch after the
// stream.
void WriteStreamRotator(CEffectImageBuilder& b, int32_t kind, const SStreamExpr& stream)
{
    const size_t at = b.Size();
    WriteBehaviourHeader(b, 0, kind);
    Zeros(b, 3);              // +0x10
    EmitStream(b, stream);    // +0x1C
    PatchSizeFrom(b, at);
}

void WriteVelocityRotator(CEffectImageBuilder& b, int32_t kind, uint8_t primary, uint8_t secondary, uint8_t tertiary)
{
    WriteBehaviourHeader(b, 0x14, kind);
    // Packs one selector into each byte and leaves the top byte zero: primary 2, secondary 0 and
    // tertiary 1 give 0x00010002.
    b.U32(uint32_t(primary) | uint32_t(secondary) << 8 | uint32_t(tertiary) << 16);   // +0x10, +0x11, +0x12
}

void WriteComposerRotatorHeader(CEffectImageBuilder& b, int32_t kind) { WriteBehaviourHeader(b, 0, kind); }

// Kind 9 refers to its rotator by link but holds its inner integrator in place, so the caller must
// write that integrator straight after this call.
void WriteRotatorIntegrator(CEffectImageBuilder& b, const std::string& rotatorLabel)
{
    WriteBehaviourHeader(b, 0, 9);
    b.RelativeOffsetTo(rotatorLabel);   // +0x10
    Zeros(b, 3);                        // +0x14; the inner integrator follows at +0x20
}

void WriteVectorTorque(CEffectImageBuilder& b, int32_t kind, const Vec4& v)
{
    WriteBehaviourHeader(b, 0x20, kind);
    b.Floats(v.data(), 4);    // +0x10
}

// Keeps all four components, unlike WriteAxisRotatorHeader, and so reaches 0x20 without a padding
// word.
void WriteProviderTorqueHeader(CEffectImageBuilder& b, int32_t kind, const Vec4& v)
{
    WriteBehaviourHeader(b, 0, kind);
    b.Floats(v.data(), 4);    // +0x10; the provider follows at +0x20
}

// Has the same layout as WriteNoiseForce, but torques use kind 7 for it where forces use 9.
void WriteNoiseTorque(CEffectImageBuilder& b, int32_t octaves, float frequency, float amplitude)
{
    WriteBehaviourHeader(b, 0x1C, 7);
    b.I32(octaves);       // +0x10
    b.F32(frequency);     // +0x14
    b.F32(amplitude);     // +0x18
}

// Kind 8. The size is patched last because it depends on the length of the emitted stream.
void WriteStreamTorque(CEffectImageBuilder& b, const SStreamExpr& stream)
{
    const size_t at = b.Size();
    WriteBehaviourHeader(b, 0, 8);
    Zeros(b, 3);              // +0x10
    EmitStream(b, stream);    // +0x1C
    PatchSizeFrom(b, at);
}

// The arm comes before the count, so the links start at 0x24 and two forces give a size of 0x2C.
// The labels name forces, not torques.
void WriteLeverForcesTorque(CEffectImageBuilder& b, const Vec4& arm, const std::vector<std::string>& forceLabels)
{
    WriteBehaviourHeader(b, 0x24 + 4 * uint32_t(forceLabels.size()), 9);
    b.Floats(arm.data(), 4);                 // +0x10
    b.U32(uint32_t(forceLabels.size()));     // +0x20
    for (const std::string& f : forceLabels)     // +0x24
        b.RelativeOffsetTo(f);
}

// Kind 10, padded to 0x20 so that the embedded torque, which the caller writes next, starts at
// that offset.
void WriteScaledTorqueHeader(CEffectImageBuilder& b, int32_t scaleOffset)
{
    WriteBehaviourHeader(b, 0, 10);
    b.I32(scaleOffset);       // +0x10
    Zeros(b, 3);              // +0x14; the embedded torque follows at +0x20
}

} // namespace tools
