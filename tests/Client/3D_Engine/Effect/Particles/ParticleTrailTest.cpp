// Trail groups on writer-made images: samples added at the interval along a straight first
// segment, the tail cut at (N - 1) intervals, fading, the vertex counts, the strips the builders
// write through the renderer, and the load rules of the trail records.
#include "ParticleFixture.h"

#include "Client/3D_Engine/Effect/EffectRenderer.h"

#include <cmath>

namespace CALYXO_TEST_FILE {

using namespace particles_test;

namespace {

// Trail particle (kinds 4, 5): position 48, newest and oldest index 64 and 65, colour 68, base
// alpha 72, width 76, estimates 96 and 112, samples of 32 bytes from 128. Ribbons (kind 6): side
// axis 64, position 96, indexes 112 and 113, samples of 48 bytes from 224.
constexpr uint32_t kSampleAt = 128;

struct STrail {
    int32_t kind = PG_TRAIL;
    uint16_t samples = 8;
    float interval = 0.05f;
    float fade = 0.0f;
    uint8_t flags = 0;
    uint32_t opcode = 6;

    CParticleImage img;
    SLoaded l;
    uint8_t* p = nullptr;

    void Write()
    {
        tools::S_TRAIL_GROUP_DESC d;
        d.common.nKind = kind;
        d.common.nLifeFlags = 0;
        d.common.templateLabel = "template";
        d.common.programLabel = "program";
        d.common.entries[PE_WORLD_POSITION] = kind == PG_RIBBON ? 96 : 48;
        // Width and base alpha come from the template through the two scalar sizes.
        d.common.entries[PE_SCALAR_SIZE] = kind == PG_RIBBON ? 124 : 76;
        d.common.entries[PE_SCALAR_SIZE + 1] = kind == PG_RIBBON ? 120 : 72;
        // A ribbon's side axis from the template through the size vector.
        if (kind == PG_RIBBON)
            d.common.entries[PE_SIZE] = 64;
        d.nSamples = samples;
        d.fInterval = interval;
        d.fFade = fade;
        d.nTrailFlags = flags;
        img.At("group");
        tools::WriteTrailGroup(img.b, d);
        img.At("template");
        tools::S_TRAIL_TEMPLATE_DESC t;
        t.nKind = kind;
        t.nSamples = samples;
        t.nOpcode = opcode;
        t.fBaseAlpha = 0.8f;
        t.fWidth = 0.5f;
        t.nColour = 0xFF204080u;
        if (kind == PG_RIBBON)
            t.floats = {{64, 0.0f}, {68, 1.0f}};   // side axis (0, 1, 0)
        tools::WriteTrailTemplate(img.b, t);
        img.At("program");
        const int16_t item = kind == PG_RIBBON ? 5 : 4;
        std::vector<std::pair<int16_t, int16_t>> program = {{SETUP_ITEM, item}, {SETUP_SCALE, 2}, {SETUP_PLACE, 0}};
        if (kind == PG_RIBBON)
            program.push_back({SETUP_SCALE, 4});
        program.push_back({SETUP_KIND_STATE, int16_t(kind == PG_RIBBON ? 1 : 0)});
        tools::WriteParticleProgram(img.b, program);
    }
    bool Build(const S_VECTOR4& at = {0, 0, 0, 1})
    {
        Write();
        Load(l, img);
        if (!l.ok)
            return false;
        p = ParticleGroup::EmitParticle(l.Group(), nullptr, Identity(), at, nullptr, 0.0f);
        return p != nullptr;
    }
    // Moves the particle, then updates its group.
    void Update(float dt, const S_VECTOR4& at)
    {
        S_VECTOR4& x = Field<S_VECTOR4>(p, kind == PG_RIBBON ? 96 : 48);
        x = {at.x, at.y, at.z, x.w};
        ParticleGroup::Update(l.Group(), dt, true, nullptr);
    }
    bool Ribbon() const { return kind == PG_RIBBON; }
    uint32_t Newest() const { return p[Ribbon() ? 112 : 64]; }
    uint32_t Oldest() const { return p[Ribbon() ? 113 : 65]; }
    uint8_t* Sample(uint32_t i) const { return p + (Ribbon() ? 224 + 48 * i : kSampleAt + 32 * i); }
    float Time(uint32_t i) const { return Field<float>(Sample(i), Ribbon() ? 32 : 16); }
    float Alpha(uint32_t i) const { return Field<float>(Sample(i), Ribbon() ? 36 : 20); }
    S_VECTOR4 Position(uint32_t i) const { return Field<S_VECTOR4>(Sample(i), 0); }
    // Ring indexes from the newest sample to the oldest.
    std::vector<uint32_t> Order() const
    {
        std::vector<uint32_t> out;
        for (uint32_t i = Newest();; i = (i + 1) % samples) {
            out.push_back(i);
            if (i == Oldest())
                break;
        }
        return out;
    }
};

} // namespace

TEST(ParticleTrail, SamplesAreAddedAtTheIntervalAfterTheNewestOne)
{
    struct SCase {
        float interval;
        std::vector<float> times;   // newest to oldest after 0.12 s
        std::vector<float> xs;
        uint32_t sizeSamples;   // the item's size counts the ring up to its highest index in use
    } cases[] = {
        {0.05f, {0.02f, 0.07f, 0.12f}, {10, 5, 0}, 8},
        {0.10f, {0.02f, 0.12f}, {10, 0}, 8},
        {0.20f, {0.12f}, {0}, 1},
    };
    for (const SCase& c : cases) {
        STrail t;
        t.interval = c.interval;
        ASSERT_TRUE(t.Build());
        t.Update(0.03f, {3, 0, 0, 1});    // the first sample starts its time
        t.Update(0.09f, {12, 0, 0, 1});   // 0.12 after the sample: moving at 100 a second
        const std::vector<uint32_t> order = t.Order();
        ASSERT_EQ(order.size(), c.times.size()) << c.interval;
        for (size_t k = 0; k < order.size(); ++k) {
            EXPECT_NEAR(t.Time(order[k]), c.times[k], 1e-6f) << c.interval << " sample " << k;
            EXPECT_NEAR(t.Position(order[k]).x, c.xs[k], 1e-4f) << c.interval << " sample " << k;
        }
        // The new samples went backwards from index 0, round to the ring's end.
        EXPECT_EQ(Field<uint32_t>(t.p, 20), 112u + 32u * c.sizeSamples);
    }
}

TEST(ParticleTrail, TheFirstSegmentIsStraightAndClearsTheAccelerationEstimate)
{
    STrail t;
    ASSERT_TRUE(t.Build());
    t.Update(0.03f, {3, 1, 0, 1});
    Field<S_VECTOR4>(t.p, 112) = {1, 2, 3, 4};
    t.Update(0.09f, {12, 6, 0, 1});
    const std::vector<uint32_t> order = t.Order();
    ASSERT_EQ(order.size(), 3u);
    for (size_t k = 0; k < 2; ++k) {
        const S_VECTOR4 at = t.Position(order[k]);
        EXPECT_NEAR(at.y / at.x, 0.5f, 1e-5f) << "on the line from the first sample to the particle";
        EXPECT_EQ(at.w, 0.5f) << "the fourth component is the width";
    }
    const S_VECTOR4 acceleration = Field<S_VECTOR4>(t.p, 112);
    EXPECT_EQ(acceleration.x, 0.0f);
    EXPECT_EQ(acceleration.y, 0.0f);
    EXPECT_EQ(acceleration.z, 0.0f);
    EXPECT_NEAR(Field<S_VECTOR4>(t.p, 96).x, 100.0f, 1e-3f);
}

TEST(ParticleTrail, AFrameLongerThanTheRingKeepsTheNewestSamplesAtTheParticle)
{
    // Four samples 1/16 s apart; a frame of 10 intervals after the newest sample. Of the ten
    // samples on the curve the ring keeps the four nearest the particle, the newest at it, and
    // the estimates move on by the whole ten intervals: the velocity estimate is the curve's
    // slope at the particle.
    constexpr float g = 0.0625f;
    struct SCase {
        const char* what;
        std::vector<std::pair<float, S_VECTOR4>> before;   // updates before the long frame
        S_VECTOR4 at;                                        // where the long frame ends
    } cases[] = {
        {"single sample: a straight line", {{0.03125f, {3, 0, 0, 1}}}, {50, 0, 0, 1}},
        {"stored samples: a bend", {{0.03125f, {3, 0, 0, 1}}, {0.09375f, {12.5f, 0, 0, 1}}}, {60, 40, 0, 1}},
    };
    for (const SCase& c : cases) {
        STrail t;
        t.samples = 4;
        t.interval = g;
        ASSERT_TRUE(t.Build()) << c.what;
        float newest = 0.0f;
        for (const auto& u : c.before) {
            t.Update(u.first, u.second);
            newest = t.Time(t.Newest());
        }
        t.Update(10 * g - newest, c.at);
        const std::vector<uint32_t> order = t.Order();
        ASSERT_EQ(order.size(), 4u) << c.what;
        for (size_t k = 0; k < order.size(); ++k)
            EXPECT_NEAR(t.Time(order[k]), float(k) * g, 1e-5f) << c.what << " sample " << k;
        const S_VECTOR4 head = t.Position(order[0]);
        EXPECT_NEAR(head.x, c.at.x, 1e-3f) << c.what;
        EXPECT_NEAR(head.y, c.at.y, 1e-3f) << c.what;
        const S_VECTOR4 next = t.Position(order[1]);
        const S_VECTOR4 velocity = Field<S_VECTOR4>(t.p, 96);
        EXPECT_NEAR(velocity.x, (head.x - next.x) / g, 8.0f) << c.what;
        EXPECT_NEAR(velocity.y, (head.y - next.y) / g, 8.0f) << c.what;
    }
}

TEST(ParticleTrail, NoSampleOutlivesNMinusOneIntervals)
{
    STrail t;
    t.samples = 8;
    t.interval = 0.05f;
    ASSERT_TRUE(t.Build());
    const float limit = 7 * 0.05f;
    float oldest = 0.0f;
    for (int update = 1; update <= 30; ++update) {
        t.Update(0.03f, {float(update), std::sin(float(update)), 0, 1});
        oldest = t.Time(t.Oldest());
        EXPECT_LE(oldest, limit) << "update " << update;
    }
    EXPECT_EQ(oldest, limit);
    EXPECT_EQ(t.Order().size(), 8u);
}

TEST(ParticleTrail, FadeRateZeroKeepsTheBaseAlphaAndOneHalvesItInASecond)
{
    struct SCase {
        float fade;
        float alpha;
        uint8_t alphaByte;
    } cases[] = {{0.0f, 0.8f, 204}, {1.0f, 0.4f, 102}};
    for (const SCase& c : cases) {
        STrail t;
        t.fade = c.fade;
        ASSERT_TRUE(t.Build());
        t.Update(1.0f, {1, 0, 0, 1});
        EXPECT_FLOAT_EQ(t.Alpha(0), c.alpha) << c.fade;
        EXPECT_EQ(t.Sample(0)[27], c.alphaByte) << c.fade;
    }
    STrail still;
    ASSERT_TRUE(still.Build());
    for (int update = 1; update <= 10; ++update)
        still.Update(0.04f, {float(update), 0, 0, 1});
    for (uint32_t i : still.Order())
        EXPECT_FLOAT_EQ(still.Alpha(i), 0.8f) << "sample " << i;
}

TEST(ParticleTrail, VertexCountsFollowTheRing)
{
    struct SCase {
        int32_t kind;
        uint8_t flags;
        uint32_t vertices;
    } cases[] = {{PG_TRAIL, 0, 18}, {PG_TRAIL, 1, 22}, {PG_LINE_TRAIL, 1, 9}, {PG_RIBBON, 0, 18}, {PG_RIBBON, 1, 22}};
    for (const SCase& c : cases) {
        STrail t;
        t.kind = c.kind;
        t.flags = c.flags;
        ASSERT_TRUE(t.Build());
        EXPECT_EQ(ParticleGroup::VerticesPerParticle(t.l.Group()), c.vertices) << c.kind << " " << int(c.flags);
    }
}

TEST(ParticleTrail, BuildersWriteOneStripOfTheSamplesThroughTheCallbackItem)
{
    struct SCase {
        int32_t kind;
        uint32_t primitive;
        uint32_t vertices;   // after three samples: the particle and three samples
    } cases[] = {{PG_TRAIL, 4, 8}, {PG_LINE_TRAIL, 2, 4}, {PG_RIBBON, 4, 8}};
    for (const SCase& c : cases) {
        STrail t;
        t.kind = c.kind;
        ASSERT_TRUE(t.Build());
        t.Update(0.03f, {3, 0, 0, 1});
        t.Update(0.09f, {12, 0, 0, 1});
        ASSERT_EQ(t.Order().size(), 3u) << c.kind;

        std::vector<S_EFFECT_VERTEX> vertices(64);
        std::vector<S_EFFECT_BATCH> batches(8);
        S_EFFECT_BUILD_BUFFER buffer = {};
        buffer.pVertices = vertices.data();
        buffer.nStreamBytes = uint32_t(vertices.size() * sizeof(S_EFFECT_VERTEX));
        buffer.pBatches = batches.data();
        buffer.viewProjection = Identity();
        buffer.drawState.Init();
        buffer.drawState.cameraRight = {1, 0, 0, 0};
        buffer.drawState.cameraUp = {0, 1, 0, 0};
        buffer.drawState.eye = {0, 0, 10, 1};
        const S_EFFECT_PRIMITIVE_NODE node = {reinterpret_cast<const S_EFFECT_PRIMITIVE*>(t.p + 16), nullptr, nullptr};
        CEffectRenderer renderer;
        renderer.Build(&node, &buffer, 8);
        ASSERT_EQ(buffer.nBatchCount, 1u) << c.kind;
        EXPECT_EQ(batches[0].nPacked & 7u, c.primitive) << c.kind;
        EXPECT_EQ(batches[0].nPacked >> 20, c.vertices) << c.kind;
        if (c.kind == PG_TRAIL) {
            // Pairs half the width (0.5) apart across the trail, which runs along x seen from +z.
            EXPECT_NEAR(vertices[0].x, 12.0f, 1e-5f);
            EXPECT_NEAR(std::fabs(vertices[0].y - vertices[1].y), 0.5f, 1e-5f);
            EXPECT_NEAR(vertices[6].x, 0.0f, 1e-5f);
        } else if (c.kind == PG_RIBBON) {
            // Edge 1 at the path, edge 2 the width along the side axis.
            EXPECT_NEAR(vertices[2].y, 0.0f, 1e-5f);
            EXPECT_NEAR(vertices[3].y, 0.5f, 1e-5f);
            EXPECT_EQ(vertices[2].v, 0.0f);
            EXPECT_EQ(vertices[3].v, 1.0f);
        }
    }
}

TEST(ParticleTrail, TrailRecordsBreakingALoadRuleAreRefused)
{
    struct SCase {
        const char* what;
        std::function<void(STrail&)> change;
        bool accepted;
    } cases[] = {
        {"well-formed", [](STrail&) {}, true},
        {"256 samples", [](STrail& t) { t.samples = 256; }, true},
        {"300 samples", [](STrail& t) { t.samples = 300; }, false},
        {"one sample", [](STrail& t) { t.samples = 1; }, false},
        {"interval 0", [](STrail& t) { t.interval = 0.0f; }, false},
        {"negative interval", [](STrail& t) { t.interval = -0.1f; }, false},
        {"unknown kind", [](STrail& t) { t.kind = 7; }, false},
        {"an item that is not a callback", [](STrail& t) { t.opcode = 4; }, false},
    };
    for (const SCase& c : cases) {
        STrail t;
        c.change(t);
        t.Write();
        const std::vector<uint8_t> bytes = t.img.Bytes();
        ASSERT_FALSE(bytes.empty()) << c.what;
        EXPECT_EQ(ParticleGroup::Validate(bytes.data(), uint32_t(bytes.size()), 0) != 0, c.accepted) << c.what;
    }
}

}  // namespace CALYXO_TEST_FILE
