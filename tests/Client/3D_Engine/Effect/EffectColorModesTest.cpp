// The draw modes' colour writers: expected vertex words from a table of (mode, geometry, light,
// camera), covering byte products, grazing alpha, bent corner normals, keys and angles.
#include "Client/3D_Engine/Effect/EffectColorModes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;

// Sets up a viewer on the +z side with axes along x, y and z. A light direction of -z therefore
// shines away from the viewer.
S_EFFECT_DRAW_STATE State(S_VECTOR4 direction, S_VECTOR4 light, S_VECTOR4 ambient)
{
    S_EFFECT_DRAW_STATE s;
    s.Init();
    s.lightDirection = direction;
    s.lightColor = light;
    s.ambient = ambient;
    s.cameraRight = {1, 0, 0, 0};
    s.cameraUp = {0, 1, 0, 0};
    s.cameraBack = {0, 0, 1, 0};
    S_MATRIX44 view = {};
    for (int i = 0; i < 4; ++i)
        view.m[i][i] = 1.0f;
    // Comes last so that whatever it derives is based on the light and camera fields set above.
    // The identity view leaves directions unchanged.
    s.UpdateLighting(view);
    return s;
}

// Only the normal in row 2 varies. Rows 0 and 1 stay x and y, so the result need not be a proper
// rotation: the edge-on frame has x in both row 0 and row 2.
S_MATRIX44 Frame(S_VECTOR4 normal)
{
    S_MATRIX44 f = {};
    f.m[0][0] = 1;
    f.m[1][1] = 1;
    std::memcpy(f.m[2], &normal, 16);
    f.m[3][3] = 1;
    return f;
}

struct SExpected {
    uint32_t c0[4];
    uint32_t c1[4];
    // The vertices start with w = 9 and u = 0.25, so those numbers in a case mean that the writer
    // left the field alone.
    float w;
    float u;
};

TEST(EffectColorModes, WritersGiveTheExpectedVertexWords)
{
    // The 0x40 comes back in the second colour word, as the top byte in all cases but the angle
    // one, where it fills the three low bytes instead.
    static S_EFFECT_PRIMITIVE item = {0, 0, 0, 0, 0, 0x40, 1};
    const S_MATRIX44 faceOn = Frame({0, 0, 1, 0});
    const S_MATRIX44 faceAway = Frame({0, 0, -1, 0});
    const S_MATRIX44 edgeOn = Frame({1, 0, 0, 0});
    const S_EFFECT_DRAW_STATE unlit = State({0, 0, -1, 0}, {0, 0, 0, 0}, {1, 1, 1, 1});
    const S_EFFECT_DRAW_STATE away = State({0, 0, -1, 0}, {1, 1, 1, 1}, {0, 0, 0, 0});
    const S_EFFECT_DRAW_STATE toward = State({0, 0, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 0});
    // Tinted bytes are multiplied and shifted right by 8: 127 x 255 >> 8 = 126 (0x7E), and 1 x 255
    // >> 8 = 0. The colour's alpha passes through.
    const struct {
        const char* what;
        // The corner-lit cases differ by one: 0.6 x 255 is 153 (0x99), which frames and rotated
        // billboards give directly. Plain billboards multiply that byte by the item's, and 255 x
        // 153 >> 8 = 152 (0x98).
        int mode, geometry;
        const S_EFFECT_DRAW_STATE* state;
        // In the case with a key the low 24 bits of the colour become a float in w: 0x010203 is
        // 66051. A float holds whole numbers of that size exactly.
        uint32_t color;
        // Null for the billboard kinds, which take their directions from the camera axes in the
        // state. The grazing cases show its effect: edge-on raises alpha from 0x10 to 0xFF, while
        // face-on keeps 0x80.
        const S_MATRIX44* frame;
        SExpected out;
    } cases[] = {
        {"tinted, no light: 255 becomes 254", 1, kGeometryBillboard, &unlit, 0x80FF7F01u, nullptr,
         {{0x80FE7E00u, 0x80FE7E00u, 0x80FE7E00u, 0x80FE7E00u}, {0x40000000u, 0x40000000u, 0x40000000u, 0x40000000u}, 9, 0.25f}},
        {"grazing, edge-on", 3, kGeometryFrame, &unlit, 0x10203040u, &edgeOn,
         {{0xFF203040u, 0xFF203040u, 0xFF203040u, 0xFF203040u}, {0x40000000u, 0x40000000u, 0x40000000u, 0x40000000u}, 9, 0.25f}},
        {"grazing, face-on", 3, kGeometryFrame, &unlit, 0x80203040u, &faceOn,
         {{0x80203040u, 0x80203040u, 0x80203040u, 0x80203040u}, {0x40000000u, 0x40000000u, 0x40000000u, 0x40000000u}, 9, 0.25f}},
        {"corner-lit billboard, light away from the viewer: 0.6", 17, kGeometryBillboard, &away, 0xFFFFFFFFu, nullptr,
         {{0xFF989898u, 0xFF989898u, 0xFF989898u, 0xFF989898u}, {0x40000000u, 0x40000000u, 0x40000000u, 0x40000000u}, 9, 0.25f}},
        {"corner-lit billboard, light toward the viewer: 0", 17, kGeometryBillboard, &toward, 0xFFFFFFFFu, nullptr,
         {{0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}, {0x40000000u, 0x40000000u, 0x40000000u, 0x40000000u}, 9, 0.25f}},
        {"corner-lit frame facing away is turned to the camera", 17, kGeometryFrame, &away, 0xFFFFFFFFu, &faceAway,
         {{0xFF999999u, 0xFF999999u, 0xFF999999u, 0xFF999999u}, {0x40000000u, 0x40000000u, 0x40000000u, 0x40000000u}, 9, 0.25f}},
        {"corner-lit rotated billboard, no turn", 17, kGeometryRotated, &away, 0xFFFFFFFFu, nullptr,
         {{0xFF999999u, 0xFF999999u, 0xFF999999u, 0xFF999999u}, {0x40000000u, 0x40000000u, 0x40000000u, 0x40000000u}, 9, 0.25f}},
        {"axes with key", 24, kGeometryBillboard, &unlit, 0x7F010203u, nullptr,
         {{0x7FFF7F7Fu, 0x7FFF7F7Fu, 0x7FFF7F7Fu, 0x7FFF7F7Fu}, {0x407F007Fu, 0x407F007Fu, 0x407F007Fu, 0x407F007Fu}, 66051.0f, 1.125f}},
        {"angle", 9, kGeometryBillboard, &unlit, 0x11223344u, nullptr,
         {{0x11223344u, 0x11223344u, 0x11223344u, 0x11223344u}, {0x01404040u, 0x01404040u, 0x01404040u, 0x01404040u}, 1.5f, 0.25f}},
        {"corner normals", 20, kGeometryBillboard, &unlit, 0x11223344u, nullptr,
         {{0x11223344u, 0x11223344u, 0x11223344u, 0x11223344u}, {0x4025DACCu, 0x402525CCu, 0x40DADACCu, 0x40DA25CCu}, 2.0f, 0.25f}},
        {"normal of a frame", 26, kGeometryFrame, &unlit, 0x11223344u, &faceOn,
         {{0x11223344u, 0x11223344u, 0x11223344u, 0x11223344u}, {0x407F7FD9u, 0x407F7FD9u, 0x407F7FD9u, 0x407F7FD9u}, 0.75f, 0.25f}},
    };
    for (const auto& c : cases) {
        S_EFFECT_VERTEX v[4] = {};
        for (S_EFFECT_VERTEX& x : v) {
            x.w = 9;
            x.u = 0.25f;
        }
        S_EFFECT_WRITE_ARGS args;
        args.pItem = &item;
        args.nColor = c.color;
        // The width and angle return in w: half the width, 2, for the corner normals and the angle
        // itself, 1.5, for the angle mode.
        args.fWidth = 4.0f;
        args.fAngle = 1.5f;
        args.pFrame = c.frame;
        WriteEffectColors(*c.state, c.mode, c.geometry, v, args);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(v[k].nColor0, c.out.c0[k]) << c.what << " corner " << k;
            EXPECT_EQ(v[k].nColor1, c.out.c1[k]) << c.what << " corner " << k;
            EXPECT_EQ(v[k].w, c.out.w) << c.what;
            EXPECT_EQ(v[k].u, c.out.u) << c.what;
        }
    }
}

TEST(EffectColorModes, CornerLitBillboardsTakeEachCornersOwnColourByteByByte)
{
    static S_EFFECT_PRIMITIVE item = {0, 0, 0, 0, 0, 0x40, 1};
    S_EFFECT_DRAW_STATE s = State({0, 0, -1, 0}, {1, 1, 1, 1}, {0, 0, 0, 0});
    const uint32_t corners[4] = {0xFF102030u, 0xFFFFFFFFu, 0xFF000080u, 0xFF7F7F7Fu};
    // Written after State has already run the lighting update, so these four colours are what the
    // writer reads.
    std::copy(corners, corners + 4, s.anCornerColors);
    S_EFFECT_WRITE_ARGS args;
    args.pItem = &item;
    args.nColor = 0x80FF80C0u;
    S_EFFECT_VERTEX v[4] = {};
    WriteEffectColors(s, 17, kGeometryBillboard, v, args);
    // Each channel: item byte x corner byte >> 8 (255 x 255 gives 254); the item's alpha stays.
    const uint32_t expected[4] = {0x800F1024u, 0x80FE7FBFu, 0x80000060u, 0x807E3F5Fu};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(expected[k], v[k].nColor0) << "corner " << k;
        EXPECT_EQ(0x40000000u, v[k].nColor1) << "corner " << k;
    }
}

TEST(EffectColorModes, SingleVerticesAndModesWithoutAWriter)
{
    const S_EFFECT_DRAW_STATE s = State({0, -1, 0, 0}, {0.5f, 0.5f, 0.5f, 1}, {0.25f, 0.25f, 0.25f, 1});
    S_EFFECT_PRIMITIVE item = {0, 0, 0, 0, 0, 0x33, 0};
    S_EFFECT_WRITE_ARGS args;
    args.pItem = &item;
    args.nColor = 0x80FFFFFFu;
    // The normal points straight against the light direction of -y, so the diffuse factor is
    // exactly 1.
    args.normal = {0, 1, 0, 0};
    S_EFFECT_VERTEX v = {};
    // Lit: 0.25 + 0.5 x 1 = 0.75 -> 191.
    WriteEffectColors(s, 2, kGeometryVertexNormal, &v, args);
    EXPECT_EQ(v.nColor0, 0x80BFBFBFu);
    EXPECT_EQ(v.nColor1, 0x80000000u);
    WriteEffectColors(s, 5, kGeometryVertexNormal, &v, args);
    EXPECT_EQ(v.nColor0, 0x803E3E3Eu);   // 255 x 63 >> 8
    EXPECT_EQ(v.nColor1, 0x807F7F7Fu);   // 255 x min(0.5, 1), truncated
    // The first word holds the camera's right axis, with 1 as 0xFF and 0 as 0x7F, under the
    // colour's alpha. The second holds the up axis with its sign turned, so y gives 0x00, under
    // the item's 0x33.
    WriteEffectColors(s, 23, kGeometryVertex, &v, args);
    EXPECT_EQ(v.nColor0, 0x80FF7F7Fu);
    EXPECT_EQ(v.nColor1, 0x337F007Fu);
    // Modes without a writer for a geometry, and modes past 29, leave the vertices alone.
    const struct {
        // Mode and geometry decide together: 9, 23 and 26 do have writers for other geometries, as
        // the checks above show.
        int mode, geometry;
    } none[] = {{9, kGeometryRotated}, {19, kGeometryFrame}, {26, kGeometryBillboard}, {30, kGeometryBillboard},
                {-1, kGeometryBillboard}, {23, kGeometryVertexNormal}};
    for (const auto& n : none) {
        // Four vertices, so that a billboard or frame writer that did run would stay inside the
        // array and show up as a changed word.
        S_EFFECT_VERTEX q[4] = {};
        q[0].nColor0 = 0xABCDu;
        WriteEffectColors(s, n.mode, n.geometry, q, args);
        EXPECT_EQ(q[0].nColor0, 0xABCDu) << n.mode;
        EXPECT_EQ(q[0].nColor1, 0u) << n.mode;
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
