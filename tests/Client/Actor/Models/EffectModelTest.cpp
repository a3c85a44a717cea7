// The effect model registry: the orientation of a model along its direction, the registration
// by key, destruction of registered and unregistered models, and a registry without its frame
// arena that steps nothing.
#include <gtest/gtest.h>

#include "Client/Actor/Models/EffectModel.h"

namespace CALYXO_TEST_FILE {

namespace {

S_VECTOR4 Transform(const S_MATRIX44& m, const S_VECTOR4& p)
{
    S_VECTOR4 out;
    float* o = &out.x;
    for (int c = 0; c < 4; ++c)
        o[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + p.w * m.m[3][c];
    return out;
}

void ExpectNear(const S_VECTOR4& expected, const S_VECTOR4& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

TEST(EffectModelTest, TurnsTheModelsXAxisAlongTheDirectionCentredOnItsBoxAndPlacedAtThePosition)
{
    const S_VECTOR4 position = {100.0f, 20.0f, -30.0f, 1.0f};
    const struct {
        S_VECTOR4 direction;
        const char* what;
    } cases[] = {
        {{1.0f, 0.0f, 0.0f, 0.0f}, "along x"},
        {{0.0f, 0.0f, -1.0f, 0.0f}, "along -z"},
        {{0.6f, 0.0f, 0.8f, 0.0f}, "in the ground plane"},
        {{0.0f, 0.6f, 0.8f, 0.0f}, "rising"},
    };
    for (const auto& c : cases) {
        const S_MATRIX44 m = CEffectModelRegistry::OrientationMatrix(position, c.direction, 5.0f);
        // The box centre (x = 5) lands on the position, one unit further along x one direction
        // length further on.
        ExpectNear(position, Transform(m, {5.0f, 0.0f, 0.0f, 1.0f}), c.what);
        const S_VECTOR4 ahead = {position.x + c.direction.x, position.y + c.direction.y, position.z + c.direction.z, 1.0f};
        ExpectNear(ahead, Transform(m, {6.0f, 0.0f, 0.0f, 1.0f}), c.what);
        // The model's y axis stays upright for a level direction.
        if (c.direction.y == 0.0f)
            ExpectNear({0.0f, 1.0f, 0.0f, 0.0f}, Transform(m, {0.0f, 1.0f, 0.0f, 0.0f}), c.what);
    }
}

TEST(EffectModelTest, DirectionAlongTheUpVectorKeepsTheSideAxisNearZeroComponentsWithXSetToOne)
{
    const struct {
        S_VECTOR4 direction;
        S_VECTOR4 side; // the model's turned -z axis: the first row of the orientation
    } cases[] = {
        {{0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}},
        {{0.0001f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -0.0001f, 0.0f}},
        {{0.0f, -1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        const S_MATRIX44 m = CEffectModelRegistry::OrientationMatrix({0.0f, 0.0f, 0.0f, 1.0f}, c.direction, 0.0f);
        const S_VECTOR4 side = Transform(m, {0.0f, 0.0f, -1.0f, 0.0f});
        EXPECT_NEAR(c.side.x, side.x, 1e-6f);
        EXPECT_NEAR(c.side.y, side.y, 1e-6f);
        EXPECT_NEAR(c.side.z, side.z, 1e-6f);
    }
}

TEST(EffectModelTest, RegistryKeysModelsAndDestroysRegisteredAndUnregisteredOnes)
{
    CEffectModelRegistry registry;
    ASSERT_TRUE(registry.Init());
    CEffectModel* a = registry.Create(0x01010001, 0x01020001);
    CEffectModel* b = registry.Create(0x01010001, 0x01020001);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(CEffectModel::kModelKind, a->m_nModelKind);
    EXPECT_NE(0, a->m_nKey);
    EXPECT_NE(a->m_nKey, b->m_nKey);
    EXPECT_EQ(a, registry.Find(a->m_nKey));
    EXPECT_EQ(2u, registry.GetCount());

    const int32_t key = a->m_nKey;
    EXPECT_EQ(1, registry.Destroy(a));
    EXPECT_EQ(nullptr, registry.Find(key));
    EXPECT_EQ(1u, registry.GetCount());
    EXPECT_EQ(0, registry.Destroy(nullptr));

    // A model the registry does not hold is still deleted; the set stays as it is.
    EXPECT_EQ(1, registry.Destroy(new CEffectModel()));
    EXPECT_EQ(1u, registry.GetCount());

    registry.Shutdown();
    EXPECT_EQ(0u, registry.GetCount());
    EXPECT_FALSE(registry.IsReady());
}

TEST(EffectModelTest, StepPlacesModelsOnlyWhileTheArenaExists)
{
    CEffectModelRegistry registry;
    ASSERT_TRUE(registry.Init());
    CEffectModel* model = registry.Create(0x01010001, 0x01020001);
    ASSERT_NE(nullptr, model);
    model->m_vPosition = {10.0f, 20.0f, 30.0f, 1.0f};
    model->m_vDirection = {0.0f, 0.0f, 1.0f, 0.0f};
    registry.UpdateAll();
    EXPECT_FLOAT_EQ(10.0f, model->m_mWorld.m[3][0]);
    EXPECT_FLOAT_EQ(30.0f, model->m_mWorld.m[3][2]);

    // Without the arena the step does nothing: the model keeps last frame's placement.
    CEffectModelRegistry idle;
    CEffectModel* still = idle.Create(0x01010001, 0x01020001);
    ASSERT_NE(nullptr, still);
    still->m_vPosition = {10.0f, 20.0f, 30.0f, 1.0f};
    still->m_mWorld.m[3][0] = -1.0f;
    idle.UpdateAll();
    EXPECT_FLOAT_EQ(-1.0f, still->m_mWorld.m[3][0]);
    idle.Shutdown();
    registry.Shutdown();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
