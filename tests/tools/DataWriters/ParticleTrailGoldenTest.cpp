// Golden image of a trail group written by hand from the record layouts: the kind-4 header with
// its ring fields, its callback-item template, a three-entry program, and a rotator integrator
// (the rotator aligning the particle to its velocity around an inner integrator that does
// nothing). The writers must reproduce it byte for byte and the particle code must accept it.
#include "GoldenImage.h"

#include "Client/3D_Engine/Effect/Particles/ParticleGroup.h"
#include "Client/3D_Engine/Effect/Particles/ParticleMotion.h"
#include "Client/3D_Engine/Effect/Particles/ParticleProgram.h"
#include "Client/3D_Engine/Effect/Particles/ParticleRotator.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "tools/DataWriters/Effects/ParticleRecordWriters.h"

#include <cstring>
#include <vector>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

// Group at 0 (340 bytes), template at 340 (272 bytes), program at 612 (16 bytes), integrator at
// 628 (32 bytes) with its inner integrator at 660 (16 bytes), rotator at 676 (20 bytes).
std::vector<uint32_t> TrailGolden()
{
    std::vector<uint32_t> w(174, 0);
    w[1] = 4;                  // +4 kind 4: trail
    w[2] = 0x20;               // +8 enabled
    w[3] = 1;                  // +12 block factor a
    w[4] = 4;                  // +16 block factor b
    w[5] = 340 - 20;           // +20 template, relative to its field
    w[7] = 612 - 28;           // +28 program
    for (int e = 0; e < 52; ++e)
        w[8 + e] = kNone;      // +32 offset table: no fields ...
    w[8 + 6] = 48;             // ... but the world position (entry 6) at the trail's position,
    w[8 + 7] = 208;            // the orientation (entry 7)
    w[8 + 10] = 192;           // and the velocity (entry 10)
    w[60] = kNone;             // +240 no seed
    w[70] = 0x7FFFFFFFu;       // +280 template reads in place
    w[73] = 628 - 292;         // +292 integrator
    w[76] = 0;                 // +304 life flags: none
    w[80] = 0x00020001u;       // +320 trail flags: head quad; +322 N = 2
    w[81] = 0x3D4CCCCDu;       // +324 interval 0.05
    w[82] = 0x3F800000u;       // +328 fade rate 1
    w[83] = 0x3F000000u;       // +332 smoothing weight 0.5
    // Template at 340 = word 85.
    w[85] = 272;               // +0 record size
    w[89] = 6;                 // +16 item opcode 6: a callback item
    w[91] = 0x00020001u;       // +24 blend index 1, +26 draw mode 2
    w[92] = 3;                 // +28 texture index 3
    w[102] = 0xFF204080u;      // +68 colour: blue 0x80, green 0x40, red 0x20, alpha 0xFF
    w[103] = 0x3F4CCCCDu;      // +72 base alpha 0.8
    w[104] = 0x3F000000u;      // +76 width 0.5
    // Program at 612 = word 153.
    w[153] = 3;                // three entries
    w[154] = 0x00040000u;      // SETUP_ITEM 4: trail item without frames
    w[155] = 0x00000001u;      // SETUP_PLACE 0
    w[156] = 0x00000010u;      // SETUP_KIND_STATE 0: the trail's first sample
    // Integrator at 628 = word 157: MI_WITH_ROTATOR.
    w[158] = 9;                // +4 kind 9
    w[161] = 676 - 644;        // +0x10 the rotator, relative to its field
    // Inner integrator at 660 = word 165: MI_NONE.
    w[165] = 16;               // +0 size
    w[166] = 3;                // +4 kind 3
    // Rotator at 676 = word 169: PR_ALIGN_VELOCITY.
    w[169] = 20;               // +0 size
    w[170] = 6;                // +4 kind 6
    w[173] = 0x00020100u;      // +0x10 primary row 0, secondary 1, tertiary 2
    return w;
}

Bytes ToBytes(const std::vector<uint32_t>& words)
{
    Bytes b(words.size() * 4);
    std::memcpy(b.data(), words.data(), b.size());
    return b;
}

Bytes WriteTrail()
{
    tools::CEffectImageBuilder b;
    tools::S_TRAIL_GROUP_DESC d;
    d.common.nKind = 4;
    d.common.nBlockA = 1;
    d.common.nBlockB = 4;
    d.common.templateLabel = "template";
    d.common.programLabel = "program";
    d.common.integratorLabel = "mi";
    d.common.nLifeFlags = 0;
    d.common.entries[qel2::PE_WORLD_POSITION] = 48;
    d.common.entries[qel2::PE_LOCAL_MATRIX] = 208;
    d.common.entries[qel2::PE_VELOCITY] = 192;
    d.nTrailFlags = 1;
    d.nSamples = 2;
    d.fInterval = 0.05f;
    d.fFade = 1.0f;
    d.fSmoothing = 0.5f;
    tools::WriteTrailGroup(b, d);
    b.Label("template");
    tools::S_TRAIL_TEMPLATE_DESC t;
    t.nRecordSize = 272;
    t.nSamples = 2;
    t.nBlendIndex = 1;
    t.nDrawMode = 2;
    t.nTextureIndex = 3;
    t.nColour = 0xFF204080u;
    t.fBaseAlpha = 0.8f;
    t.fWidth = 0.5f;
    tools::WriteTrailTemplate(b, t);
    b.Label("program");
    tools::WriteParticleProgram(b, {{qel2::SETUP_ITEM, 4}, {qel2::SETUP_PLACE, 0}, {qel2::SETUP_KIND_STATE, 0}});
    b.Label("mi");
    tools::WriteRotatorIntegrator(b, "rot");
    tools::WriteBehaviourHeader(b, 16, qel2::MI_NONE);
    b.Label("rot");
    tools::WriteVelocityRotator(b, qel2::PR_ALIGN_VELOCITY, 0, 1, 2);
    return b.Finish();
}

} // namespace

TEST(ParticleTrailGolden, WritersReproduceTheTrailGroupWithItsRotatorIntegrator)
{
    const Bytes golden = ToBytes(TrailGolden());
    const Bytes written = WriteTrail();
    EXPECT_TRUE(SameBytes(golden, written));
}

TEST(ParticleTrailGolden, TheGoldenTrailLoadsAndStartsItsRingAtTheEmission)
{
    using namespace qel2;
    Bytes golden = ToBytes(TrailGolden());
    std::vector<uint8_t> heapBytes(1u << 20);
    CMemoryAllocator heap;
    ASSERT_TRUE(heap.Init(heapBytes.data(), uint32_t(heapBytes.size()), 4, 4, 24));
    auto* image = static_cast<uint8_t*>(heap.Alloc(uint32_t(golden.size())));
    std::memcpy(image, golden.data(), golden.size());
    ASSERT_EQ(ParticleGroup::Validate(image, uint32_t(golden.size()), 0), kTrailGroupSize);
    auto* g = reinterpret_cast<S_PARTICLE_GROUP*>(image);
    ParticleGroup::ClearRunTime(g);
    ParticleGroup::Reset(g, nullptr);
    ASSERT_TRUE(ParticleGroup::Prepare(g, &heap, nullptr));
    // 2N + 2 strip vertices and the head quad's four.
    EXPECT_EQ(ParticleGroup::VerticesPerParticle(g), 10u);
    S_MATRIX44 m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    uint8_t* p = ParticleGroup::EmitParticle(g, nullptr, m, {4, 5, 6, 1}, nullptr, 0.0f);
    ASSERT_NE(p, nullptr);
    uint32_t word;
    std::memcpy(&word, p + 16, 4);
    EXPECT_EQ(word, 6u) << "the item is the template's callback item";
    std::memcpy(&word, p + 32, 4);
    EXPECT_EQ(word, kTrailDrawCallback) << "its callback is the trail builder";
    EXPECT_EQ(p[28], 3) << "texture index";
    std::memcpy(&word, p + 68, 4);
    EXPECT_EQ(word, 0xFF204080u) << "colour";
    float sample[4];
    std::memcpy(sample, p + 128, sizeof(sample));
    EXPECT_EQ(sample[0], 4.0f);
    EXPECT_EQ(sample[1], 5.0f);
    EXPECT_EQ(sample[2], 6.0f);
    ParticleGroup::Release(g);
    heap.Free(image);
}

}  // namespace CALYXO_TEST_FILE
