// Golden image of the smallest complete particle-system image, written by hand from its layout:
// one generator (10 particles a second from a point volume, following the container), one
// emitter with a rate stream of 1.0, one kind-0 group with a 96-byte template, a two-step setup
// program and a fixed frame sequencer. The writers must reproduce it byte for byte, the load
// check must accept it, and a particle effect made from it emits one particle every sixth frame.
#include "GoldenImage.h"

#include "Client/3D_Engine/Effect/ParticleEffect.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGenerator.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGroup.h"
#include "Client/3D_Engine/Effect/Particles/ParticleProgram.h"
#include "Client/3D_Engine/Effect/Particles/ParticleSystem.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectEmitterVolume.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "tools/DataWriters/Effects/ParticleSystemWriter.h"

#include <cstring>
#include <vector>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

#define F_0 0x00, 0x00, 0x00, 0x00
#define F_1 0x00, 0x00, 0x80, 0x3F
#define F_10 0x00, 0x00, 0x20, 0x41
#define W(n) (n) & 0xFF, ((n) >> 8) & 0xFF, 0x00, 0x00
#define M1 0xFF, 0xFF, 0xFF, 0xFF
#define IDENTITY F_1, F_0, F_0, F_0, F_0, F_1, F_0, F_0, F_0, F_0, F_1, F_0, F_0, F_0, F_0, F_1
#define ZERO16 F_0, F_0, F_0, F_0, F_0, F_0, F_0, F_0, F_0, F_0, F_0, F_0, F_0, F_0, F_0, F_0
#define ONES10 F_1, F_1, F_1, F_1, F_1, F_1, F_1, F_1, F_1, F_1
#define M1x4 M1, M1, M1, M1

const Bytes kSmallestImage = {
    // Header.
    W(1188),                  // 0    image size
    W(0),                     // 4    ready flag (set by the first reset)
    W(1), W(1), W(1), W(0),   // 8    one generator, one emitter, one group, no field object
    W(48), W(48), W(48),      // 24   tables at 72, 76 and 80
    W(0),                     // 36   no field table
    W(0),                     // 40   stopping 0, fade mode 0 (none)
    F_0,                      // 44   fade duration
    F_0, F_0,                 // 48   fade time, fade factor (run time)
    W(0), W(0),               // 56   owner (run time)
    W(0), F_0,                // 64   no pre-warm
    // Tables.
    W(12),                    // 72   generator at 84
    W(412),                   // 76   emitter at 488
    W(648),                   // 80   group at 728
    // Generator at 84.
    W(400),                   // 84   +0   record size
    W(0x11),                  // 88   +4   particles per second, emitting
    F_0,                      // 92   +8   time emitted
    ONES10,                   // 96   +12  current values
    ONES10,                   // 136  +52  initial values
    F_10, F_10,               // 176  +92  rate 10, initial rate 10
    F_0,                      // 184  +100 carry
    W(1), W(0),               // 188  +104 one emitter, no animator
    W(452),                   // 196  +112 volume at 648
    W(0),                     // 200  +116 no pristine copy
    W(280),                   // 204  +120 emitter table at 484
    W(0), W(0),               // 208  +124, +128 no animator table
    0x28, 0xFF, 0xFF, 0xFF,   // 216  +132 image at 0 (-216)
    W(0), W(0),               // 220  +136
    W(240), W(0), W(1), F_0,  // 228  +144 frame: size, kind 0 (a node), one reference, distance
    IDENTITY,                 // 244       matrix
    IDENTITY,                 // 308       inverse
    ZERO16,                   // 372       velocity matrix
    W(0), W(0), W(0), W(0),   // 436       cached attachments (run time)
    W(0), W(0), M1, W(0),     // 452       A: user slot 0 (the container) node 0; no B
    W(0), W(0), W(0), W(0),   // 468  +384 tail
    W(4),                     // 484  generator's emitter table: emitter at 488
    // Emitter at 488.
    W(0x8C), W(0),            // 488  size, flags
    W(0), W(0), W(0), W(0),   // 496  texture base and range, reserved
    W(0), W(0),               // 512  start frame base and range
    W(208),                   // 520  group at 728
    W(104),                   // 524  rate record at 628
    W(0), W(0), W(0), W(0), W(0), W(0), W(0), W(0),   // 528  orientation .. life: none
    W(0), W(0), W(0), W(0), W(0), W(0), W(0), W(0),   // 560  drag .. image: none
    W(0), W(0), W(0), W(0), W(0), W(0), W(0), W(0),   // 592  run time: count, index, inherited, context
    F_1,                      // 624  velocity scale
    // Rate record at 628.
    W(0), W(0), W(0),         // 628  header (not read)
    W(0), F_1,                // 640  Const 1.0
    // Point volume at 648.
    W(80), W(10), W(0), W(0), // 648  size, kind (point), row, reserved
    IDENTITY,                 // 664  placement
    // Group at 728.
    W(0), W(0), W(0x20),      // 728  +0 not read, kind 0 (quads), enabled
    W(1), W(16),              // 740  +12 one block of 1 x 16 particles
    W(300),                   // 748  +20 template at 1048
    W(0),                     // 752  +24 no image link
    W(388),                   // 756  +28 program at 1144
    M1x4, M1, M1, W(64), M1,  // 760  +32 entries 0-7: world position (6) at 64
    M1x4, M1x4, M1x4, M1x4, M1x4, M1x4, M1x4, M1x4, M1x4, M1x4, M1x4,   // 792 entries 8-51
    M1,                       // 968  +240 no seed
    W(0), W(0), W(0),         // 972  +244
    W(0), W(0), W(0), W(0), W(0), W(0),   // 984  +256 run time
    0xFF, 0xFF, 0xFF, 0x7F,   // 1008 +280 template split: none
    W(0),                     // 1012 +284
    W(140),                   // 1016 +288 sequencer at 1156
    W(0), W(0), W(0),         // 1020 +292 no integrator, no animators
    W(0),                     // 1032 +304 life flags: particles live on
    W(0), W(0), W(0),         // 1036 +308 no second list, no event
    // Template at 1048.
    W(96), W(0), W(0), W(0),  // 1048 record size, template word
    W(0), W(0), W(0), W(0),   // 1064 item: opcode, blend index and draw mode 0, texture index 0
    0xFF, 0xFF, 0xFF, 0xFF,   // 1080 colour: opaque white
    F_1, F_1, F_0,            // 1084 width 1, height 1, angle 0
    F_0, F_0, F_1, F_1,       // 1096 texture rectangle
    F_0, F_0, F_0, F_0,       // 1112 position
    F_0, F_0, F_0, F_0,       // 1128 frame state: start, current, life, age
    // Program at 1144.
    W(2),                     // 1144 two operations
    W(0),                     // 1148 SETUP_ITEM 0
    0x01, 0x00, 0x00, 0x00,   // 1152 SETUP_PLACE 0 (world position)
    // Fixed frame sequencer at 1156.
    W(0), W(0), W(0), W(1),   // 1156 kind fixed, reserved, rate, one frame
    F_0, F_0, F_1, F_1,       // 1172 the frame's rectangle
};

} // namespace

namespace {

// The same image through the writers.
Bytes WrittenImage()
{
    using namespace tools;
    CEffectImageBuilder b;
    b.Label("image");
    S_PARTICLE_SYSTEM_DESC sys;
    sys.generators = {"generator"};
    sys.emitters = {"emitter"};
    sys.groups = {"group"};
    WriteParticleSystemHeader(b, sys);
    b.Label("generator");
    S_PARTICLE_GENERATOR_DESC g;
    g.fRate = g.fInitialRate = 10.0f;
    g.volume = "volume";
    g.image = "image";
    g.emitters = {"emitter"};
    g.frame.nSlotA = 0;
    WriteParticleGenerator(b, g);
    b.Label("emitter");
    S_PARTICLE_EMITTER_DESC e;
    e.group = "group";
    e.rate = "rate";
    WriteParticleEmitter(b, e);
    b.Label("rate");
    WriteParamRecord(b, Const(1.0f));
    b.Label("volume");
    const Mat44 identity = IdentityMat44();
    WriteEmitterVolume(b, 10, identity.data(), {});
    b.Label("group");
    S_PARTICLE_GROUP_DESC d;
    d.templateLabel = "template";
    d.programLabel = "program";
    d.sequencerLabel = "sequencer";
    d.entries[6] = 64;
    d.nLifeFlags = 0;
    WriteParticleGroup(b, d);
    b.Label("template");
    S_QUAD_TEMPLATE_DESC t;
    t.nRecordSize = 96;
    WriteQuadTemplate(b, t);
    b.Label("program");
    WriteParticleProgram(b, {{0, 0}, {1, 0}});
    b.Label("sequencer");
    WriteFrameSequencer(b, 0, 0, {0, 0, 1, 1});
    return FinishParticleSystem(b);
}

} // namespace

TEST(ParticleSystemGolden, TheWritersReproduceTheHandWrittenImage)
{
    EXPECT_TRUE(SameBytes(kSmallestImage, WrittenImage()));
}

TEST(ParticleSystemGolden, TheLoadCheckAcceptsTheImageAndAParticleEffectPlaysIt)
{
    using namespace qel2;
    // The element record: the 80-byte common header (identity matrix, no delay, no duration,
    // enabled), then the image.
    std::vector<uint8_t> record(80, 0);
    const float one = 1.0f;
    for (int i = 0; i < 4; ++i)
        std::memcpy(record.data() + 20 * i, &one, 4);
    const float noDuration = -1.0f;
    std::memcpy(record.data() + 72, &noDuration, 4);
    record[76] = 1;
    record.insert(record.end(), kSmallestImage.begin(), kSmallestImage.end());
    ASSERT_EQ(ValidateParticleElement(record.data(), uint32_t(record.size())), record.size());

    std::vector<uint8_t> heap(1 << 20);
    CMemoryAllocator allocator;
    ASSERT_TRUE(allocator.Init(heap.data(), uint32_t(heap.size()), 4, 4, 16));
    CParticleEffect* effect = static_cast<CParticleEffect*>(CParticleEffect::Make(&allocator));
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->Init(record.data(), &allocator, nullptr), record.data() + record.size());
    S_PARTICLE_SYSTEM* image = effect->GetImage();
    EXPECT_EQ(image->nReady, 1u);
    EXPECT_EQ(image->fFadeFactor, 1.0f);
    S_PARTICLE_GROUP* group = image->Group(0);
    std::vector<uint32_t> live;
    for (int frame = 0; frame < 13; ++frame) {
        effect->Update(1.0f / 60.0f);
        live.push_back(ParticleGroup::LiveParticles(group, nullptr, 0));
    }
    // 10 a second at 60 frames a second: the carry reaches a whole particle on every sixth frame.
    EXPECT_EQ(live, (std::vector<uint32_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2}));
    delete effect;
    EXPECT_EQ(allocator.CountAllocations(), 0);
}

}  // namespace CALYXO_TEST_FILE
#undef F_0
#undef F_1
#undef F_10
#undef W
#undef M1
#undef IDENTITY
#undef ZERO16
#undef ONES10
#undef M1x4
