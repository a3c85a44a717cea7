// Setup, release and event programs over writer-made quad groups: an empty program, placement
// against the spawn matrix, colour floats there and back, partner copies both ways, the event
// counter mask and the activate-inside event across a volume's edge; programs prepared for an
// emitter against the same programs run step by step.
#include "ParticleFixture.h"

#include "Client/3D_Engine/Effect/Particles/AttachFrame.h"

#include <cmath>
#include <cstdlib>

namespace CALYXO_TEST_FILE {

using namespace particles_test;

namespace {

uint8_t* Emit(S_PARTICLE_GROUP* g, const S_MATRIX44& m, const S_VECTOR4& p)
{
    return ParticleGroup::EmitParticle(g, nullptr, m, p, nullptr, 0.0f);
}

} // namespace

TEST(ParticleProgram, AnEmptyProgramLeavesTheParticleAsTakenFromItsBlock)
{
    CParticleImage img;
    tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
    d.nLifeFlags = 0;
    QuadImage(img, d, {});
    SLoaded l;
    Load(l, img);
    uint8_t* p = Emit(l.Group(), Identity(), {5, 6, 7, 1});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Field<uint32_t>(p, 0), kRecord);
    EXPECT_EQ(Field<uint16_t>(p, 6), 7u);
    EXPECT_EQ(Field<float>(p, 64), 0.0f) << "nothing placed it";
}

TEST(ParticleProgram, PlacementAgainstTheSpawnMatrix)
{
    // Entries: local position 9 at 64, world position 6 at 128, spawn frame 12 at 144.
    const struct {
        int16_t variant;
        S_VECTOR4 p;
        S_VECTOR4 local;
    } cases[] = {
        {6, {10, 20, 30, 1}, {0, 0, 0, 1}},     // P at M's origin
        {6, {11, 20, 30, 1}, {1, 0, 0, 1}},
        {1, {4, 5, 6, 1}, {4, 5, 6, 1}},
    };
    for (const auto& c : cases) {
        CParticleImage img;
        tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
        d.entries[PE_WORLD_POSITION] = 128;
        d.entries[PE_SPAWN_FRAME] = 144;
        tools::S_QUAD_TEMPLATE_DESC t = QuadTemplate();
        t.nRecordSize = 208;
        QuadImage(img, d, {{SETUP_PLACE, c.variant}}, t);
        SLoaded l;
        Load(l, img);
        uint8_t* p = Emit(l.Group(), Translation(10, 20, 30), c.p);
        ASSERT_NE(p, nullptr);
        const S_VECTOR4 local = Field<S_VECTOR4>(p, 64);
        EXPECT_FLOAT_EQ(local.x, c.local.x) << c.variant;
        EXPECT_FLOAT_EQ(local.y, c.local.y);
        EXPECT_FLOAT_EQ(local.z, c.local.z);
        EXPECT_FLOAT_EQ(local.w, c.local.w);
        EXPECT_FLOAT_EQ(Field<S_VECTOR4>(p, 128).x, c.p.x) << "world position is P without a source";
    }
}

TEST(ParticleProgram, ColourFloatsRoundTripThroughTheBytes)
{
    // Entry 1 = the colour at 32, entry 33 (red) at 128.
    const struct {
        uint8_t byte;
        float f;
    } toFloat[] = {{0, 0.0f}, {255, 1.0f}, {128, 0.502197265625f}};
    for (const auto& c : toFloat) {
        CParticleImage img;
        tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
        d.entries[PE_COLOUR] = 32;
        d.entries[PE_RED] = 128;
        tools::S_QUAD_TEMPLATE_DESC t = QuadTemplate();
        t.nRecordSize = 144;
        t.nColour = 0xFF000000u | (uint32_t(c.byte) << 16);
        QuadImage(img, d, {{SETUP_ITEM, 0}, {SETUP_COLOUR_FLOATS, 0}}, t);
        SLoaded l;
        Load(l, img);
        uint8_t* p = Emit(l.Group(), Identity(), {0, 0, 0, 1});
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(Field<float>(p, 128), c.f) << int(c.byte);
        // Release 10 brings the float back into the byte.
        p[34] = 0;
        ParticleGroup::RunRelease(l.Group(), p);
        EXPECT_EQ(p[34], c.byte);
        Field<float>(p, 128) = 0.5f;
        ParticleGroup::RunRelease(l.Group(), p);
        EXPECT_EQ(p[34], 128) << "127.5 + 0.5 truncates to 128";
    }
}

TEST(ParticleProgram, PartnerCopiesGoForwardAtSetupAndBackAtRelease)
{
    CParticleImage img;
    tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
    d.entries[19] = 128;   // the spawn-time copy of entry 9 (local position at 64)
    tools::S_QUAD_TEMPLATE_DESC t = QuadTemplate();
    t.nRecordSize = 144;
    QuadImage(img, d, {{SETUP_PLACE, 1}, {SETUP_COPY_VECTOR, 19}}, t);
    SLoaded l;
    Load(l, img);
    uint8_t* p = Emit(l.Group(), Identity(), {1, 2, 3, 1});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Field<S_VECTOR4>(p, 128).y, 2.0f) << "setup 14 copies entry 9 into 19";
    Field<S_VECTOR4>(p, 64) = {9, 9, 9, 9};
    ParticleGroup::RunRelease(l.Group(), p);
    EXPECT_EQ(Field<S_VECTOR4>(p, 64).x, 1.0f) << "release 14 copies 19 back into 9";
    EXPECT_EQ(Field<S_VECTOR4>(p, 64).w, 1.0f);
}

namespace {

// A group whose event watches a unit box at the origin (box volume, half extents 1).
void EventImage(CParticleImage& img, int32_t kind, uint32_t mask)
{
    tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
    d.nLifeFlags = 0;
    d.eventLabel = "event";
    d.integratorLabel = "mi";
    d.entries[PE_COLOUR] = 32;
    d.entries[PE_RED] = 128;
    tools::S_QUAD_TEMPLATE_DESC t = QuadTemplate();
    t.nRecordSize = 144;
    QuadImage(img, d, {{SETUP_ITEM, 0}, {SETUP_PLACE, 1}, {SETUP_COLOUR_FLOATS, 0}}, t);
    img.At("mi");
    tools::WriteBehaviourHeader(img.b, 16, MI_NONE);
    img.At("event");
    tools::WriteParticleEvent(img.b, kind, mask, tools::S_ATTACH_FRAME_DESC(), tools::IdentityMat44(), EV_BOX,
                              tools::IdentityMat44(), {2, 2, 2});
}

} // namespace

TEST(ParticleProgram, ACounterMaskOfOneTestsEverySecondUpdate)
{
    CParticleImage img;
    // Kind 1 clears state bit 0 of a particle outside whenever it tests it.
    EventImage(img, EVENT_FLAG0_INSIDE, 1);
    SLoaded l;
    Load(l, img);
    uint8_t* p = Emit(l.Group(), Identity(), {5, 0, 0, 1});
    ASSERT_NE(p, nullptr);
    // The update at emission saw counter 0 and tested; later ones see 1, 2, 3 ...
    std::vector<bool> tested;
    for (int i = 0; i < 6; ++i) {
        Field<uint16_t>(p, 6) |= kParticleActive;
        ParticleGroup::Update(l.Group(), 0.01f, true, nullptr);
        tested.push_back(!(Field<uint16_t>(p, 6) & kParticleActive));
    }
    EXPECT_EQ(tested, (std::vector<bool>{false, true, false, true, false, true}));
}

TEST(ParticleProgram, ActivateInsideRunsActivateReleaseActivateAcrossTheEdge)
{
    CParticleImage img;
    EventImage(img, EVENT_ACTIVATE_INSIDE, 0);
    SLoaded l;
    Load(l, img);
    uint8_t* p = Emit(l.Group(), Identity(), {0, 0, 0, 1});
    ASSERT_NE(p, nullptr);
    auto active = [&] { return (Field<uint16_t>(p, 6) & kParticleActive) != 0; };
    auto step = [&](float x) {
        Field<S_VECTOR4>(p, 64) = {x, 0, 0, 1};
        p[34] = 77;   // the release program restores red from its float copy (255)
        ParticleGroup::Update(l.Group(), 0.01f, true, nullptr);
    };
    step(0.5f);
    EXPECT_TRUE(active());
    EXPECT_EQ(p[34], 77) << "inside: no release";
    step(3.0f);
    EXPECT_FALSE(active());
    EXPECT_EQ(p[34], 255) << "leaving runs the release program";
    step(0.5f);
    EXPECT_TRUE(active()) << "entering activates again";
    step(3.0f);
    EXPECT_EQ(p[34], 255);
    step(4.0f);
    EXPECT_EQ(p[34], 77) << "staying outside runs nothing more";
}

namespace {

// A quad group of 256-byte particles with every entry the prepared steps write, its emitter
// (random values, colour scales, picks with ranges, inherited velocity) and the volumes.
struct SPreparedCase {
    const char* name;
    int32_t kind;
    std::vector<std::pair<int16_t, int16_t>> program;
    int32_t velocityKind;   // 3 sphere surface (its draws may wait), 1 box
    bool batched;           // whether the velocity waits to be worked out with the others
    bool cleared;           // whether only the words no step writes are cleared
};

void PreparedImage(CParticleImage& img, const SPreparedCase& c)
{
    tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
    d.nKind = c.kind;
    d.nBlockB = 256;
    d.nLifeFlags = kLifeDiesOfAge;
    d.sequencerLabel = "frames";
    d.entries[PE_SPIN] = 128;
    d.entries[PE_SPAWN_FRAME] = 144;
    d.entries[PE_LINK] = 208;
    for (int i = 0; i < 4; ++i)
        d.entries[PE_RED + i] = 216 + 4 * i;
    d.entries[PE_ANGLE] = 232;
    d.entries[PE_SCALAR_SIZE] = 36;
    d.entries[PE_SCALAR_SIZE + 1] = 40;
    d.entries[PE_SCALAR_SIZE + 2] = 236;
    d.entries[PE_SIZE] = 240;
    d.entries[PE_COLOUR] = 32;
    if (c.kind == PG_AXIS_QUAD) {
        // The axis quad keeps its position at 112 and its frame state at 128.
        d.entries[PE_WORLD_POSITION] = d.entries[PE_LOCAL_POSITION] = 64;
        d.entries[PE_VALUE] = 136;
        d.entries[PE_MASS] = 148;
        d.entries[PE_DRAG] = 152;
        d.entries[PE_SPRING] = 156;
        d.entries[PE_SPIN] = 160;
        d.entries[PE_SPAWN_FRAME] = -1;
        d.entries[PE_VELOCITY] = 176;
        d.nSeed = 192;
    }
    tools::S_QUAD_TEMPLATE_DESC t = QuadTemplate();
    t.nRecordSize = 256;
    t.nColour = 0xC0806040u;
    t.floats = {{88, 1000.0f}, {236, 0.75f}, {240, 1.0f}, {244, 2.0f}, {248, 3.0f}, {252, 4.0f}};
    QuadImage(img, d, c.program, t);
    img.At("emitter");
    tools::S_PARTICLE_EMITTER_DESC e;
    e.nFlags = kEmitterFlagInherit;
    e.nTextureBase = 2;
    e.nTextureRange = 5;
    e.nFrameBase = 1;
    e.nFrameRange = 3;
    e.group = "group";
    e.rate = "rate";
    e.velocityVolume = "velocity";
    e.spinVolume = "spin";
    e.life = "life";
    e.mass = "mass";
    e.drag = "drag";
    e.spring = "spring";
    e.angle = "angle";
    e.size = "size";
    e.red = "red";
    e.blue = "blue";
    tools::WriteParticleEmitter(img.b, e);
    ConstParam(img, "rate", 1.5f);
    ConstParam(img, "drag", 0.5f);
    const std::pair<const char*, std::pair<float, float>> randoms[] = {
        {"life", {0.3f, 0.2f}}, {"mass", {2.0f, 1.0f}}, {"spring", {1.0f, 0.5f}}, {"angle", {0.0f, 3.0f}},
        {"size", {1.0f, 0.5f}}, {"red", {0.8f, 0.4f}}, {"blue", {1.5f, 1.0f}}};
    for (const auto& r : randoms) {
        img.At(r.first);
        tools::WriteParamRecord(img.b, tools::Op("Random", {tools::Float(r.second.first), tools::Float(r.second.second)}));
    }
    tools::Mat44 placed = tools::IdentityMat44();
    placed[12] = 0.5f;
    img.At("velocity");
    if (c.velocityKind == EV_SPHERE_SURFACE)
        tools::WriteEmitterVolume(img.b, EV_SPHERE_SURFACE, placed.data(), {3.0f, 0.0f, 6.2831853f, 0.0f, 1.5f, -0.25f, 1.0f});
    else
        tools::WriteEmitterVolume(img.b, EV_BOX, placed.data(), {1.0f, 2.0f, 3.0f});
    img.At("spin");
    tools::WriteEmitterVolume(img.b, EV_BOX, placed.data(), {0.5f, 0.5f, 0.5f});
    img.At("frames");
    tools::WriteFrameSequencer(img.b, 0, 0, {0, 0, 1, 1, 0.5f, 0, 1, 1, 0, 0.5f, 1, 1});
}

// Emits through the emitter with or without its program prepared; returns the live records
// (after the pool's part) and the draw that follows.
std::vector<std::vector<uint8_t>> EmitCase(const SPreparedCase& c, bool prepared, int* nextDraw)
{
    CParticleImage img;
    PreparedImage(img, c);
    SLoaded l;
    Load(l, img);
    EXPECT_NE(ValidateParticleEmitter(l.image, l.size, uint32_t(l.at.at("emitter"))), 0u) << c.name;
    S_PARTICLE_EMITTER* e = l.Emitter();
    S_PARTICLE_EMITTER::ClearRunTime(e);
    S_PARTICLE_EMITTER::Reset(e);
    for (const char* v : {"velocity", "spin"})
        S_EMITTER_VOLUME::Bind(l.Get<S_EMITTER_VOLUME>(v));
    // A turned and moved source frame, shared by both runs so that the links read the same.
    static S_ATTACH_FRAME source = {};
    source.nRefCount = 1;
    source.matrix = Translation(1, 2, 3);
    source.matrix.m[0][0] = source.matrix.m[2][2] = 0.6f;
    source.matrix.m[0][2] = 0.8f;
    source.matrix.m[2][0] = -0.8f;
    S_MATRIX44 spawn = Translation(-1, 0, 4);
    spawn.m[1][1] = spawn.m[2][2] = 0.0f;
    spawn.m[1][2] = 1.0f;
    spawn.m[2][1] = -1.0f;
    // Free records hold what earlier particles left: a new particle must not show any of it.
    for (S_PARTICLE_SLAB* s = l.Group()->FirstBlock(); s; s = RefGet<S_PARTICLE_SLAB>(s->nNext))
        for (uint32_t i = 0; i < s->nCapacity; ++i)
            std::memset(reinterpret_cast<uint8_t*>(s) + kSlabHeaderBytes + 256u * i + 16, 0xA5, 240);
    S_VELOCITY_BATCH batch;
    S_PREPARED_SETUP setup;
    if (prepared) {
        EXPECT_TRUE(PrepareSetupProgram(&setup, l.Group(), e, &batch)) << c.name;
        EXPECT_EQ(setup.pBatch != nullptr, c.batched) << c.name;
        EXPECT_EQ(setup.nClearCount >= 0, c.cleared) << c.name;
    }
    std::srand(1234);
    for (int i = 0; i < 60; ++i) {
        e->fVelocityScale = 1.0f + 0.125f * float(i % 3);
        S_PARTICLE_EMITTER::Emit(e, spawn, {float(i), 1.0f, -2.0f, 1.0f}, {0.5f, -1.0f, 2.0f, 0.0f}, S_EVAL_CONTEXT{},
                                 &source, 0.25f, nullptr, prepared ? &setup : nullptr);
    }
    batch.Finish();
    *nextDraw = std::rand();
    std::vector<std::vector<uint8_t>> out;
    for (uint8_t* p : Live(l.Group()))
        out.emplace_back(p + 16, p + 256);
    return out;
}

} // namespace

TEST(ParticleProgram, APreparedProgramGivesTheParticlesOfTheProgramRunStepByStep)
{
    const SPreparedCase cases[] = {
        {"item, point, velocity, values and sizes", PG_QUAD,
         {{SETUP_ITEM, 0}, {SETUP_PLACE, 0}, {SETUP_VELOCITY, 0}, {SETUP_EMITTER_VALUE, 0}, {SETUP_EMITTER_VALUE, 1},
          {SETUP_EMITTER_VALUE, 2}, {SETUP_SCALE, 2}},
         EV_SPHERE_SURFACE, true, false},
        {"every value, colours, spin and three sizes", PG_ROTATED_QUAD,
         {{SETUP_ITEM, 0}, {SETUP_PLACE, 0}, {SETUP_SPIN, 0}, {SETUP_VELOCITY, 1}, {SETUP_EMITTER_VALUE, 0},
          {SETUP_EMITTER_VALUE, 3}, {SETUP_EMITTER_VALUE, 4}, {SETUP_EMITTER_COLOUR, 0}, {SETUP_EMITTER_COLOUR, 2},
          {SETUP_SCALE, 3}},
         EV_SPHERE_SURFACE, true, true},
        {"the velocity in the spawn frame from a box", PG_QUAD,
         {{SETUP_ITEM, 0}, {SETUP_VELOCITY, 2}, {SETUP_EMITTER_VALUE, 0}, {SETUP_SCALE, 1}}, EV_BOX, true, false},
        {"steps run as the program runs them", PG_QUAD,
         {{SETUP_ITEM, 0}, {SETUP_PLACE, 2}, {SETUP_LINK_SOURCE, 0}, {SETUP_VELOCITY, 0}, {SETUP_COLOUR_FLOATS, 1},
          {SETUP_EMITTER_VALUE, 0}, {SETUP_SCALE, 4}, {SETUP_SCALE, 0}},
         EV_SPHERE_SURFACE, false, false},
        {"the axis quad's item", PG_AXIS_QUAD,
         {{SETUP_ITEM, 1}, {SETUP_PLACE, 0}, {SETUP_VELOCITY, 0}, {SETUP_EMITTER_VALUE, 0}}, EV_SPHERE_SURFACE, true,
         false},
    };
    for (const SPreparedCase& c : cases) {
        int drawA = 0, drawB = 0;
        const auto stepwise = EmitCase(c, false, &drawA);
        const auto prepared = EmitCase(c, true, &drawB);
        ASSERT_FALSE(stepwise.empty()) << c.name;
        EXPECT_EQ(drawA, drawB) << c.name << ": the same draws";
        ASSERT_EQ(stepwise.size(), prepared.size()) << c.name;
        for (size_t i = 0; i < stepwise.size(); ++i)
            EXPECT_EQ(stepwise[i], prepared[i]) << c.name << ", particle " << i;
    }
}

}  // namespace CALYXO_TEST_FILE
