// Three small images written by hand from the record layouts, compared byte for byte with the
// record writers' output and then read by the particle code: a quad group with its template and
// program, a forces integrator with gravity and drag, and an emitter with its rate.
#include "ParticleFixture.h"

#include "Client/3D_Engine/Effect/EffectExpression.h"

namespace CALYXO_TEST_FILE {

using namespace particles_test;

namespace {

std::vector<uint8_t> ToBytes(const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> b(words.size() * 4);
    std::memcpy(b.data(), words.data(), b.size());
    return b;
}

constexpr uint32_t kOne = 0x3F800000u;

// Group at 0 (320 bytes), template at 320 (96 bytes), program at 416 (12 bytes).
std::vector<uint32_t> GroupGolden()
{
    std::vector<uint32_t> w(107, 0);
    w[1] = 0;                 // +4 kind 0
    w[2] = 0x20;              // +8 enabled
    w[3] = 1;                 // +12 block factor a
    w[4] = 8;                 // +16 block factor b
    w[5] = 320 - 20;          // +20 template, relative to its field
    w[7] = 416 - 28;          // +28 program
    for (int e = 0; e < 52; ++e)
        w[8 + e] = 0xFFFFFFFFu;   // +32 offset table: no fields ...
    w[8 + 4] = 88;            // ... but life (entry 4)
    w[8 + 6] = 64;            // world position (entry 6)
    w[8 + 9] = 64;            // local position (entry 9)
    w[60] = 0xFFFFFFFFu;      // +240 no seed
    w[70] = 0x7FFFFFFFu;      // +280 template reads in place
    w[76] = 1;                // +304 dies of age
    w[80] = 96;               // template +0 record size
    w[88] = 0xFF804020u;      // +32 colour: blue 0x20, green 0x40, red 0x80, alpha 0xFF
    w[89] = 0x40000000u;      // +36 width 2
    w[90] = 0x40400000u;      // +40 height 3
    w[94] = kOne;             // +56 rectangle right
    w[95] = kOne;             // +60 rectangle bottom
    w[104] = 2;               // program: two entries
    w[105] = 0x00000000u;     // SETUP_ITEM 0
    w[106] = 0x00010001u;     // SETUP_PLACE 1
    return w;
}

void WriteGroupImage(CParticleImage& img)
{
    tools::S_PARTICLE_GROUP_DESC d;
    d.nBlockA = 1;
    d.nBlockB = 8;
    d.templateLabel = "template";
    d.programLabel = "program";
    d.entries[PE_VALUE] = 88;
    d.entries[PE_WORLD_POSITION] = 64;
    d.entries[PE_LOCAL_POSITION] = 64;
    tools::S_QUAD_TEMPLATE_DESC t;
    t.nRecordSize = 96;
    t.nColour = 0xFF804020u;
    t.fWidth = 2.0f;
    t.fHeight = 3.0f;
    QuadImage(img, d, {{SETUP_ITEM, 0}, {SETUP_PLACE, 1}}, t);
}

// Integrator at 0, gravity at 0x1C, drag at 0x3C.
std::vector<uint32_t> ForcesGolden()
{
    return {0x1C, 0, 0, 0, 2, 0x1C - 0x14, 0x3C - 0x18,              // MI_FORCES, two links
            0x20, 0, 0, 0, 0, 0xC4750000u /* -980 */, 0, 0,          // FORCE_GRAVITY G
            0x10, 2, 0, 0};                                          // FORCE_DRAG
}

void WriteForces(CEffectImageBuilder& b)
{
    tools::WriteForcesIntegrator(b, {"gravity", "drag"});
    b.Label("gravity");
    tools::WriteVectorForce(b, FORCE_GRAVITY, {0, -980, 0, 0});
    b.Label("drag");
    tools::WritePlainForce(b, FORCE_DRAG);
}

} // namespace

TEST(ParticleGolden, AQuadGroupWithTemplateAndProgram)
{
    CParticleImage img;
    WriteGroupImage(img);
    const std::vector<uint8_t> golden = ToBytes(GroupGolden());
    ASSERT_EQ(img.Bytes(), golden);

    SLoaded l;
    Load(l, img);
    // Nothing in this program sets the particle's life: let it live without the age rule.
    l.Group()->nLifeFlags = 0;
    uint8_t* p = ParticleGroup::EmitParticle(l.Group(), nullptr, Identity(), {4, 5, 6, 1}, nullptr, 0.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Field<uint32_t>(p, 32), 0xFF804020u) << "the colour comes from the template";
    EXPECT_EQ(Field<uint32_t>(p, 16), 0u) << "and so does the item";
    EXPECT_EQ(Field<S_VECTOR4>(p, 64).y, 5.0f);
}

TEST(ParticleGolden, AForcesIntegratorWithGravityAndDrag)
{
    CEffectImageBuilder b;
    WriteForces(b);
    const std::vector<uint8_t> golden = ToBytes(ForcesGolden());
    ASSERT_EQ(b.Finish(), golden);

    CParticleImage img;
    tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
    d.integratorLabel = "mi";
    QuadImage(img, d, {{SETUP_PLACE, 1}});
    img.At("mi");
    img.b.Bytes(golden);
    SLoaded l;
    Load(l, img);
    uint8_t* p = ParticleGroup::EmitParticle(l.Group(), nullptr, Identity(), {0, 0, 0, 1}, nullptr, 0.0f);
    ASSERT_NE(p, nullptr);
    Field<float>(p, kMassAt) = 1.0f;
    Field<float>(p, kDragAt) = 0.5f;
    Field<S_VECTOR4>(p, kVelocityAt) = {2, 0, 0, 0};
    ParticleGroup::Update(l.Group(), 0.5f, true, nullptr);
    EXPECT_FLOAT_EQ(Field<S_VECTOR4>(p, kVelocityAt).y, -490.0f);
    EXPECT_FLOAT_EQ(Field<S_VECTOR4>(p, kVelocityAt).x, 2.0f - 0.5f * 0.5f * 2.0f);
}

TEST(ParticleGolden, AnEmitterWithItsRate)
{
    CParticleImage img;
    tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
    QuadImage(img, d, {{SETUP_ITEM, 0}, {SETUP_PLACE, 1}});
    img.At("emitter");
    tools::S_PARTICLE_EMITTER_DESC e;
    e.nFlags = 0x10;
    e.nTextureBase = 3;
    e.nFrameBase = 1;
    e.group = "group";
    e.rate = "rate";
    tools::WriteParticleEmitter(img.b, e);
    ConstParam(img, "rate", 2.0f);
    const std::vector<uint8_t> bytes = img.Bytes();
    const uint32_t at = uint32_t(img.at.at("emitter"));
    ASSERT_EQ(at, 320u + 128u + 12u);

    std::vector<uint32_t> w(35, 0);
    w[0] = 0x8C;                          // +0x00 size
    w[1] = 0x10;                          // +0x04 inherit the source's motion
    w[2] = 3;                             // +0x08 texture-index base
    w[6] = 1;                             // +0x18 start-frame base
    w[8] = uint32_t(0 - int32_t(at + 0x20));   // +0x20 group at the image's start
    w[9] = 0x8C - 0x24;                   // +0x24 rate record right after the emitter
    w[34] = kOne;                         // +0x88 velocity scale
    std::vector<uint32_t> rate = {0, 0, 0};   // parameter header, then the stream
    for (uint32_t word : tools::AssembleStream(tools::Const(2.0f)))
        rate.push_back(word);
    std::vector<uint8_t> golden = ToBytes(w);
    const std::vector<uint8_t> rateBytes = ToBytes(rate);
    golden.insert(golden.end(), rateBytes.begin(), rateBytes.end());
    ASSERT_EQ(std::vector<uint8_t>(bytes.begin() + at, bytes.end()), golden);

    SLoaded l;
    Load(l, img);
    ASSERT_EQ(ValidateParticleEmitter(l.image, l.size, at), kParticleEmitterSize);
    S_PARTICLE_EMITTER::Reset(l.Emitter());
    EXPECT_EQ(S_PARTICLE_EMITTER::Emit(l.Emitter(), Identity(), {0, 0, 0, 1}, {0, 0, 0, 0}, S_EVAL_CONTEXT{}, nullptr,
                                       0.0f),
              2u);
    for (uint8_t* p : Live(l.Group()))
        EXPECT_EQ(Field<uint16_t>(p, kParticleTextureIndex), 3u);
}

}  // namespace CALYXO_TEST_FILE
