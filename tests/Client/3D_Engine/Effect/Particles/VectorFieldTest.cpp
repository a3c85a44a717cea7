// Vector fields and providers on writer-made records: the point field inside and outside its
// core, the vortex on its axis, a weight of exactly 0, the process-wide vector providers, the
// local-only sum, and a group field inside a frame.
#include "ParticleFixture.h"

#include "Client/3D_Engine/Effect/EffectFieldWeight.h"
#include "tools/DataWriters/Effects/EffectStreamAssembler.h"

namespace CALYXO_TEST_FILE {

using namespace particles_test;

namespace {

struct SField {
    // Owns the finished image, whose first record is the field under test. Pointers from Get lead
    // into these bytes and last only as long as they do.
    std::vector<uint8_t> bytes;
    explicit SField(const std::function<void(CEffectImageBuilder&)>& write)
    {
        CEffectImageBuilder b;
        write(b);
        bytes = b.Finish();
    }
    // The argument is a byte offset into the image, not the index of a field.
    S_VECTOR_FIELD* Get(size_t at = 0) { return reinterpret_cast<S_VECTOR_FIELD*>(bytes.data() + at); }
    S_VECTOR4 At(const S_VECTOR4& x)
    {
        // Validation failing marks the test as failed but does not stop it. Activation must come
        // before Evaluate, because it overwrites the live parameters with their base copies.
        EXPECT_NE(ValidateVectorField(bytes.data(), uint32_t(bytes.size()), 0), 0u);
        S_VECTOR_FIELD::ActivateRecord(Get());
        S_VECTOR4 out;
        Get()->Evaluate(&out, x);
        return out;
    }
};

// Parameters followed by their base copies (the copies are what activation restores).
std::vector<float> WithBase(const std::vector<float>& live, const std::vector<float>& base)
{
    // The order matters: the live values come first and the base copies follow as one block.
    std::vector<float> v = live;
    v.insert(v.end(), base.begin(), base.end());
    return v;
}

} // namespace

TEST(VectorField, PointFieldFallsOffOutsideItsCoreAndGrowsLinearlyInside)
{
    // Outside the core the strength is 1 / d², so a distance of 2 gives 0.25. Inside it grows with
    // d, so 0.5 gives 0.5. At the core radius of 1 both rules meet at 1.
    const struct {
        float distance, expected;
    } cases[] = {{2.0f, 0.25f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        SField f([](CEffectImageBuilder& b) {
            // C = origin, base; R = 1, s = 1, base.
            tools::WriteVectorField(b, VF_POINT, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1});
        });
        const S_VECTOR4 v = f.At({c.distance, 0, 0, 0});
        EXPECT_FLOAT_EQ(v.x, c.expected) << c.distance;
        EXPECT_EQ(v.y, 0.0f);
    }
}

TEST(VectorField, ActivationRestoresTheBaseCopies)
{
    // The live values are all 9 and the base copies 1 to 4, so a 9 in the result would mean that
    // activation had not restored them.
    SField f([](CEffectImageBuilder& b) { tools::WriteVectorField(b, VF_CONSTANT, {9, 9, 9, 9, 1, 2, 3, 4}); });
    const S_VECTOR4 v = f.At({0, 0, 0, 0});
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.w, 4.0f);
}

TEST(VectorField, AVortexIsZeroOnItsAxis)
{
    // The first point lies on the y axis and has no direction to circle in. At (2, 0, 0) the flow
    // follows y x x = -z with strength s / r = 1/2. The small core has no visible effect at that
    // distance.
    const struct {
        S_VECTOR4 x;
        float z;
    } cases[] = {{{0, 5, 0, 0}, 0.0f}, {{2, 0, 0, 0}, -0.5f}};
    for (const auto& c : cases) {
        SField f([](CEffectImageBuilder& b) {
            // C origin, k = y, base, core area e = 0.01, s = 1, base.
            std::vector<float> p = WithBase({0, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 1, 0, 0});
            // The scalars follow the vector parameters as a block of their own, again live values
            // first and then base copies.
            p.insert(p.end(), {0.01f, 1.0f, 0.01f, 1.0f});
            tools::WriteVectorField(b, VF_VORTEX, p);
        });
        const S_VECTOR4 v = f.At(c.x);
        EXPECT_FLOAT_EQ(v.z, c.z);
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.w, 0.0f);
    }
}

TEST(VectorField, AWeightOfExactlyZeroWritesZeros)
{
    // The field's time of 0 is already past a step at -1, giving weight 0, but still before a step
    // at 1, giving weight 1. The constant field of ones then shows the weight directly.
    const struct {
        float full;
        float expected;
    } cases[] = {{-1.0f, 0.0f}, {1.0f, 1.0f}};   // a step falloff read at the field's time 0
    for (const auto& c : cases) {
        SField f([&](CEffectImageBuilder& b) {
            tools::WriteVectorField(b, VF_CONSTANT + 10, {1, 1, 1, 1, 1, 1, 1, 1}, "weight");
            b.Label("weight");
            tools::WriteConstantWeight(b, FO_STEP, c.full, 1.0f);
        });
        const S_VECTOR4 v = f.At({0, 0, 0, 0});
        EXPECT_EQ(v.x, c.expected) << c.full;
    }
}

namespace {

// A quad group whose integrator moves particles by one provider, to evaluate providers with.
struct SProvider {
    CParticleImage img;
    SLoaded l;
    uint8_t* p = nullptr;
    // The provider is written right after the integrator header that uses it. Its label serves
    // Value, which fetches the record by that name.
    void Build(const std::function<void(CEffectImageBuilder&)>& writeProvider)
    {
        tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
        d.integratorLabel = "mi";
        d.nLifeFlags = 0;
        QuadImage(img, d, {});
        img.At("mi");
        tools::WriteBehaviourHeader(img.b, 0, MI_VELOCITY_FIELD);
        img.At("provider");
        writeProvider(img.b);
        Load(l, img);
        const S_MATRIX44 m = Identity();
        p = ParticleGroup::EmitParticle(l.Group(), nullptr, m, {0, 0, 0, 1}, nullptr, 0.0f);
    }
    S_VECTOR4 Value(const S_VECTOR4& local)
    {
        // Offset 64 is the particle's local position, where the fields are sampled. The provider
        // is then called directly, so no integrator step moves the particle.
        Field<S_VECTOR4>(p, 64) = local;
        S_VECTOR4 out;
        l.Get<S_VECTOR_PROVIDER>("provider")->Evaluate(l.Group(), p, &out);
        return out;
    }
};

} // namespace

TEST(VectorProvider, TheProcessWideVectorsAreZeroSoSlotKindsGiveQAlone)
{
    SProvider zero;
    zero.Build([](CEffectImageBuilder& b) { tools::WriteSlotProvider(b, 13, 2); });
    ASSERT_TRUE(zero.p);
    // The position is non-zero, so zeros in the result show that it does not leak into the value.
    const S_VECTOR4 z = zero.Value({1, 1, 1, 1});
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.w, 0.0f);

    SProvider q;
    q.Build([](CEffectImageBuilder& b) {
        // The field provider written next is this record's operand. With the slot's vector at zero
        // the sum is the constant (3, 4, 5, 6) unchanged.
        tools::WriteSlotProvider(b, 17, 0);
        tools::WriteFieldProvider(b, 0, "c");
        b.Label("c");
        tools::WriteVectorField(b, VF_CONSTANT, {3, 4, 5, 6, 3, 4, 5, 6});
    });
    ASSERT_TRUE(q.p);
    S_VECTOR_FIELD::ActivateRecord(q.l.Get<S_VECTOR_FIELD>("c"));
    const S_VECTOR4 v = q.Value({0, 0, 0, 1});
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(v.w, 6.0f);
}

TEST(VectorProvider, ALocalWorldSumWithoutWorldFieldsIsTheLocalSum)
{
    SProvider s;
    s.Build([](CEffectImageBuilder& b) {
        tools::WriteListProvider(b, 4, 2, 0, 2, {"a", "b"});
        b.Label("a");
        tools::WriteVectorField(b, VF_CONSTANT, {1, 0, 0, 0, 1, 0, 0, 0});
        b.Label("b");
        tools::WriteVectorField(b, VF_POINT, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1});
    });
    ASSERT_TRUE(s.p);
    S_VECTOR_FIELD::ActivateRecord(s.l.Get<S_VECTOR_FIELD>("a"));
    S_VECTOR_FIELD::ActivateRecord(s.l.Get<S_VECTOR_FIELD>("b"));
    // At x = 2 the constant field gives 1 and the point field 1 / 2² = 0.25, together 1.25.
    const S_VECTOR4 v = s.Value({2, 0, 0, 1});
    EXPECT_FLOAT_EQ(v.x, 1.25f);
}

TEST(VectorField, AGroupInAFrameEvaluatesItsChildrenInFrameSpace)
{
    SField f([](CEffectImageBuilder& b) {
        tools::WriteGroupField(b, VF_GROUP, "frame", "", {"point"});
        b.Label("point");
        tools::WriteVectorField(b, VF_POINT, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1});
        b.Label("frame");
        tools::S_ATTACH_FRAME_DESC frame;
        frame.nKind = AF_FIXED;
        // The translation of 10 along x stands in the last row. The inverse is stored separately
        // and has to match the matrix, as nothing here derives it.
        frame.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
        frame.inverse = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -10, 0, 0, 1};
        tools::WriteAttachFrame(b, frame);
    });
    // The world point x = 12 becomes 2 in the frame, which gives 1 / 4. Evaluated in world space
    // the same field would give 1 / 144.
    const S_VECTOR4 v = f.At({12, 0, 0, 1});
    EXPECT_FLOAT_EQ(v.x, 0.25f) << "2 from the frame's origin";
}

}  // namespace CALYXO_TEST_FILE
