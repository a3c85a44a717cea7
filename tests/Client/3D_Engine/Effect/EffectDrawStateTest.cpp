// The renderer's lighting block: defaults, the per-frame derived colours, the shader states of
// the draw modes, and the colour and vector helpers.
#include "Client/3D_Engine/Effect/EffectDrawState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace CALYXO_TEST_FILE {

namespace {

using qel2::S_EFFECT_DRAW_STATE;

// As a view matrix this leaves directions unchanged, so the expected colours can be worked out
// straight from the light's world direction.
S_MATRIX44 Identity()
{
    S_MATRIX44 m = {};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

S_EFFECT_DRAW_STATE LitState(S_VECTOR4 direction, S_VECTOR4 light, S_VECTOR4 ambient)
{
    S_EFFECT_DRAW_STATE s;
    // Init has to come first, because it sets the light colour and ambient that are filled in
    // below. The camera axes are those that belong to an identity view.
    s.Init();
    s.lightDirection = direction;
    s.lightColor = light;
    s.ambient = ambient;
    s.cameraRight = {1, 0, 0, 0};
    s.cameraUp = {0, 1, 0, 0};
    s.cameraBack = {0, 0, 1, 0};
    return s;
}

TEST(EffectDrawState, InitSetsWhiteAmbientAndWhitePackedColours)
{
    S_EFFECT_DRAW_STATE s;
    // Fills the block with a non-zero pattern, so a field that Init should set to 0 cannot pass by
    // chance.
    std::memset(&s, 0x5A, sizeof(s));
    s.Init();
    EXPECT_EQ(s.ambient.w, 1.0f);
    EXPECT_EQ(s.lightColor.x, 0.0f);
    EXPECT_EQ(s.nPackedTint, 0xFFFFFFFFu);
    EXPECT_EQ(s.nPackedLight, 0xFFFFFFFFu);
    EXPECT_EQ(s.nPackedAmbient, 0u);
    EXPECT_EQ(s.pShaderStates, qel2::kEffectShaderStates);
    s.lightDirection = {0, -1, 0, 0};
    s.lightColor = {0.5f, 0.5f, 0.5f, 1};
    // Restores the other defaults but leaves the light's direction and colour as the caller set
    // them.
    s.InitKeepingLight();
    EXPECT_EQ(s.lightDirection.y, -1.0f);
    EXPECT_EQ(s.lightColor.x, 0.5f);
    EXPECT_EQ(s.nPackedTint, 0xFFFFFFFFu);
}

TEST(EffectDrawState, CornerColoursFollowTheViewLight)
{
    const struct {
        S_VECTOR4 direction;
        uint32_t cornerLight;   // the same for all four corners
    } cases[] = {
        {{0, 0, -1, 0}, 0xFF999999u},   // travelling away from the viewer: 0.6 x 255 = 153
        {{0, 0, 1, 0}, 0xFF000000u},    // toward the viewer: 0
    };
    for (const auto& c : cases) {
        S_EFFECT_DRAW_STATE s = LitState(c.direction, {1, 1, 1, 1}, {0, 0, 0, 0});
        s.UpdateLighting(Identity());
        for (int k = 0; k < 4; ++k) {
            // The ambient is black here, so the corner colour is the corner light with nothing
            // added. Alpha is 0xFF even though the ambient alpha is 0.
            EXPECT_EQ(s.anCornerLights[k], c.cornerLight) << k;
            EXPECT_EQ(s.anCornerColors[k], c.cornerLight) << k;
        }
    }
    // A light from the upper left lights corner 0 (left-top) least and corner 3 most.
    S_EFFECT_DRAW_STATE s = LitState({0.6f, -0.8f, 0, 0}, {1, 0.5f, 0, 1}, {0.5f, 0.5f, 0.5f, 0.25f});
    s.UpdateLighting(Identity());
    // Channels are scaled by 255 and truncated: 0.5 gives 127.5 and so 0x7F, and the alpha of 0.25
    // gives 63.75 and so 0x3F.
    EXPECT_EQ(s.nPackedAmbient, 0x3F7F7F7Fu);
    EXPECT_EQ(s.nPackedLight, 0xFFFF7F00u);
    // Ambient plus light, limited to 1: red 0.5 + 1 is cut to 1, green 0.5 + 0.5 is 1, and blue
    // 0.5 + 0 packs to 0x7F.
    EXPECT_EQ(s.nPackedTint, 0xFFFFFF7Fu);
    // d0 = 0.7071 x 0.6 + 0.7071 x 0.8 = 0.98995; red light 0.98995 -> 252, green 0.49497 -> 126.
    EXPECT_EQ(s.anCornerLights[0], 0xFFFC7E00u);
    EXPECT_EQ(s.anCornerColors[0], 0xFFFFFD7Fu);   // green 0.5 + 0.49497 -> 253
    // d3 = 0.7071 x -0.8 - 0.7071 x 0.6 < 0 -> 0.
    EXPECT_EQ(s.anCornerLights[3], 0xFF000000u);
    // The light adds nothing at this corner, so just the ambient 0.5 is left in the colour
    // channels.
    EXPECT_EQ(s.anCornerColors[3], 0xFF7F7F7Fu);
}

TEST(EffectDrawState, ViewLightAndCameraAxesAreDerivedFromTheViewMatrix)
{
    S_EFFECT_DRAW_STATE s = LitState({1, 0, 0, 7}, {0, 0, 0, 0}, {1, 1, 1, 1});
    S_MATRIX44 v = {};
    // A quarter turn about y: world x goes to view -z.
    v.m[0][2] = -1;
    v.m[1][1] = 1;
    v.m[2][0] = 1;
    v.m[3][3] = 1;
    s.UpdateLighting(v);
    // Directions are row vectors, so a light along x picks out row 0 of the view matrix, (0, 0,
    // -1). The w of 7 has no part in the rotation and is passed through.
    EXPECT_EQ(s.viewLight.x, 0.0f);
    EXPECT_EQ(s.viewLight.z, -1.0f);
    EXPECT_EQ(s.viewLight.w, 7.0f);
    // An axis component from -1 to 1 is packed as (v x 0.5 + 0.5) x 255, so 1 becomes 0xFF, 0
    // becomes 0x7F and -1 becomes 0. The down axis is the negated camera up, hence the 0 in its
    // middle byte.
    EXPECT_EQ(s.nPackedRight, 0x00FF7F7Fu);
    EXPECT_EQ(s.nPackedDown, 0x007F007Fu);
    // Components beyond the range are clamped before packing: 3 becomes 0xFF, and an up x of -2
    // turns into a down x of 2, also 0xFF.
    s.cameraRight = {-1, 3, 0, 0};
    s.cameraUp = {-2, -1, 0, 0};
    s.UpdateLighting(v);
    EXPECT_EQ(s.nPackedRight, 0x0000FF7Fu);
    EXPECT_EQ(s.nPackedDown, 0x00FFFF7Fu);
}

TEST(EffectDrawState, ShaderStatesOfTheDrawModes)
{
    // The state is not simply the mode number. Modes 0 to 3 share state 0, 4 and 5 share state 1,
    // modes 17 and 18 go back to 0 and 1, and no mode uses state 5.
    const uint32_t expected[30] = {0, 0, 0, 0, 1, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11,
                                   12, 13, 0, 1, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    for (int mode = 0; mode < 30; ++mode)
        EXPECT_EQ(qel2::kEffectShaderStates[mode], expected[mode]) << mode;
}

TEST(EffectColorHelpers, PackColorBytesClampsAndTruncates)
{
    // The packed order is alpha, red, green, blue from the high byte down. Fractions are cut off,
    // so 12.9 gives 0x0C and 254.99 gives 0xFE. Values outside 0 to 255 are clamped, and NaN
    // becomes 0.
    const struct {
        float r, g, b, a;
        uint32_t packed;
    } cases[] = {
        {255, 0, 0, 255, 0xFFFF0000u},
        {300, -5, 12.9f, 254.99f, 0xFEFF000Cu},
        {std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f, 0.5f, 0x0000FF00u},
    };
    for (const auto& c : cases) {
        uint32_t out = 0;
        // The function returns its output pointer, so the result can be used in the same
        // expression.
        EXPECT_EQ(*qel2::PackColorBytes(&out, c.r, c.g, c.b, c.a), c.packed);
    }
}

TEST(EffectColorHelpers, VectorMaxMinAndClampWorkPerComponentInPlace)
{
    S_VECTOR4 a = {1, -2, 3, -4};
    const S_VECTOR4 b = {0, 0, 5, -5};
    S_VECTOR4 out;
    qel2::Vec4Max(&out, a, b);
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 5);
    EXPECT_EQ(out.w, -4);
    // The output is also the first input, so a component must not be needed again once it has been
    // written.
    qel2::Vec4Min(&a, a, b);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, -2);
    EXPECT_EQ(a.z, 3);
    EXPECT_EQ(a.w, -5);
    S_VECTOR4 in = {-1, 0.5f, 2, 1};
    qel2::Vec4Clamp(&in, in, S_VECTOR4{0, 0, 0, 0}, S_VECTOR4{1, 1, 1, 1});
    EXPECT_EQ(in.x, 0);
    EXPECT_EQ(in.y, 0.5f);
    EXPECT_EQ(in.z, 1);
    EXPECT_EQ(in.w, 1);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
