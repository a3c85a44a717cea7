// Setup, release and event programs over writer-made quad groups: an empty program, placement
// against the spawn matrix, colour floats there and back, partner copies both ways, the event
// counter mask and the activate-inside event across a volume's edge.
#include "ParticleFixture.h"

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
