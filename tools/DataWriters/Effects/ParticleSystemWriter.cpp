/*
 * Lays out a particle system as one image of fixed-size records, each followed by its own tables
 * of links. Links name labels that the image builder turns into relative offsets, so a record can
 * point forward to a table that is written after it. The system header goes in first, the
 * generators and other records it names follow in the same builder, and the finishing call closes
 * the image.
 */
#include "tools/DataWriters/Effects/ParticleSystemWriter.h"

namespace tools {

namespace {

// An empty label still takes a whole word, so the fields after the link keep their offsets.
void Link(CEffectImageBuilder& b, const std::string& label)
{
    if (label.empty())
        b.U32(0);
    else
        b.RelativeOffsetTo(label);
}

// The record's start offset keeps the labels of several records in one image apart: a generator
// begun at byte 472 gets generator-emitters@472.
std::string TableLabel(size_t at, const std::string& kind) { return kind + "@" + std::to_string(at); }

void Table(CEffectImageBuilder& b, const std::string& label, const std::vector<std::string>& entries)
{
    // No label is defined for an empty list, so the record's link must be zero in that case, as
    // both callers arrange.
    if (entries.empty())
        return;
    b.Label(label);
    for (const std::string& e : entries)
        b.RelativeOffsetTo(e);
}

} // namespace

void WriteParticleSystemHeader(CEffectImageBuilder& b, const S_PARTICLE_SYSTEM_DESC& d)
{
    // Taken before the first write, because the builder's size grows with each field and the links
    // and tables must form the same names.
    const size_t at = b.Size();
    const std::vector<std::string>* lists[4] = {&d.generators, &d.emitters, &d.groups, &d.fields};
    const char* names[4] = {"system-generators", "system-emitters", "system-groups", "system-fields"};
    b.U32(0);                              // +0  size, patched when finished
    b.U32(d.nReady);                       // +4
    for (const auto* l : lists)            // +8  counts of the four lists
        b.U32(uint32_t(l->size()));
    for (int i = 0; i < 4; ++i)            // +24 links to the four tables
        Link(b, lists[i]->empty() ? "" : TableLabel(at, names[i]));
    // The low half comes first in the image: stopping 1 with fade mode 2 gives the word
    // 0x00020001.
    b.U32(uint32_t(d.nStopping) | uint32_t(d.nFadeMode) << 16);   // +40 stopping, +42 fade mode
    b.F32(d.fFadeDuration);                // +44
    for (int i = 0; i < 4; ++i)            // +48 fade time, fade factor, owner (two words)
        b.U32(d.nRunTimeFill);
    b.I32(d.nPrewarmCount);                // +64
    b.F32(d.fPrewarmStep);                 // +68
    for (int i = 0; i < 4; ++i)
        Table(b, TableLabel(at, names[i]), *lists[i]);
}

std::vector<uint8_t> FinishParticleSystem(CEffectImageBuilder& b)
{
    // The size covers what has been written so far, so this must follow the last record.
    b.PatchU32(0, uint32_t(b.Size()));
    return b.Finish();
}

// The size word is written as given in d.nSize; changing it does not change the 400 bytes laid
// down here.
void WriteParticleGenerator(CEffectImageBuilder& b, const S_PARTICLE_GENERATOR_DESC& d)
{
    const size_t at = b.Size();
    const std::string emitters = TableLabel(at, "generator-emitters");
    const std::string animators = TableLabel(at, "generator-animators");
    b.U32(d.nSize);                                   // +0
    b.U32(d.nFlags);                                  // +4
    b.F32(d.fTimeEmitted);                            // +8
    b.Floats(d.values.data(), 10);                    // +12
    b.Floats(d.initial.data(), 10);                   // +52
    b.F32(d.fRate);                                   // +92
    b.F32(d.fInitialRate);                            // +96
    b.F32(d.fCarry);                                  // +100
    b.U32(uint32_t(d.emitters.size()));               // +104
    b.U32(uint32_t(d.animators.size()));              // +108
    Link(b, d.volume);                                // +112
    Link(b, d.pristineVolume);                        // +116
    Link(b, d.emitters.empty() ? "" : emitters);      // +120
    b.U32(0);                                         // +124 not read
    Link(b, d.animators.empty() ? "" : animators);    // +128
    Link(b, d.image);                                 // +132
    b.U32(0);                                         // +136 not read
    b.U32(0);                                         // +140
    // The frame must take exactly 240 bytes, or the four words after it miss offset 384.
    WriteAttachFrame(b, d.frame);                     // +144 .. +384
    for (int i = 0; i < 4; ++i)                       // +384 .. +400
        b.U32(0);
    Table(b, emitters, d.emitters);
    Table(b, animators, d.animators);
}

} // namespace tools
