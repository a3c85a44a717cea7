// The effect primitives drawn on a real device with the built-in programs: each kind's draw as the
// device receives it (vertices and primitives of the strip) and the pixels it leaves, the records
// that draw nothing, the record defaults and the shared quad geometry's holders.
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/DeviceFixture.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Render/Shaders/BuiltinPrograms.h"
#include "Client/Render/EffectPrimitives.h"
#include "Client/Render/Passes/WorldPostEffects.h"
#include "tools/DataBuilder/Effects/SamplePrimitiveTextures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr float kPi = 3.14159265f;

// Red, green and blue of a 0x00RRGGBB pixel summed.
int Brightness(uint32_t px)
{
    return int((px >> 16) & 0xFF) + int((px >> 8) & 0xFF) + int(px & 0xFF);
}

// Sets up a device with the built-in programs, all primitive kinds and a sample texture set, and
// draws single records through DrawOne. The tests then look at two things: the draw calls the
// counting device noted and the pixels read back into m_Pixels.
class EffectPrimitivesTest : public test3d::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so without this check
        // the code below would go on without a usable device.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(CreateBuiltinPrograms(m_pDevice));
        for (int kind = 0; kind < kEffectPrimitiveKindCount; ++kind)
            ASSERT_TRUE(m_Primitives.InitKind(kind, m_pDevice)) << kind;
        // Kept in a member, so the bytes the stream reads from last as long as the fixture.
        m_File = tools::BuildPrimitiveTextureFile();
        ASSERT_FALSE(m_File.empty());
        qel2::CByteArrayInputStream stream;
        ASSERT_TRUE(stream.Open(m_File.data(), 0, static_cast<uint32_t>(m_File.size())));
        qel2::CDX9TexContext* set = m_pDevice->LoadTextureFile(&stream, 0, 12);
        ASSERT_NE(nullptr, set);
        ASSERT_EQ(uint32_t(tools::kPrimitiveTextureCount), set->GetTextureCount());
        m_Primitives.GetTextures().GetRef().Attach(nullptr, 0, set);
        // Looking down -z at the origin from 5 units away, 45 degrees high.
        m_Camera.Setup({0, 0, 5, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.0f, kPi / 4, 0.1f, 100.0f, 1.0f, 1.0f);
        m_Camera.Update(true, true);
    }

    // Kinds, textures and programs are let go before the base class takes the device down. The
    // null check covers a SetUp that failed before there was a device. Kinds a test has already
    // shut down are shut down again here, which has no further effect.
    void TearDown() override
    {
        if (m_pDevice) {
            for (int kind = 0; kind < kEffectPrimitiveKindCount; ++kind)
                m_Primitives.ShutdownKind(kind);
            m_Primitives.ReleaseEffectTextures();
            ReleaseBuiltinPrograms();
        }
        DeviceTest::TearDown();
    }

    // Draws one record of a kind into a cleared black frame; returns the draws the device got.
    std::vector<test3d::CCountingDevice::S_DRAW> DrawOne(int kind, const S_EFFECT_OBJ* record)
    {
        EXPECT_TRUE(m_pDevice->BeginScene(kClearAll, 0xFF000000u, 1.0f, 0));
        m_pDevice->SetDefaultRenderStates();
        m_pDevice->SetZWriteEnable(false);
        // The default states have just overwritten the device's blending. A mode remembered from
        // the last frame would be taken as still set, and the record's own mode would be skipped.
        m_Primitives.ForgetBlendMode();
        m_pCounting->WatchVertexConstant(0);
        m_Primitives.Begin(kind, m_pDevice, m_Camera);
        m_Primitives.Draw(kind, m_pDevice, record);
        m_Primitives.End(kind, m_pDevice);
        // Copied before the watch is switched off, so the caller's list stays as it was at the end
        // of this draw.
        std::vector<test3d::CCountingDevice::S_DRAW> draws = m_pCounting->Draws();
        m_pCounting->WatchVertexConstant(-1);
        m_pDevice->EndScene();
        m_Pixels = ReadBackBuffer();
        return draws;
    }

    // The pixel at (x, y) of the last frame.
    uint32_t At(int x, int y) const { return m_Pixels.at(size_t(y) * kWidth + x); }
    // A pixel counts from a sum of 61 upwards, so a grey of 20 in each channel (60) is still dark.
    // This keeps faint traces from passing as a drawn primitive.
    int LitPixels() const
    {
        int n = 0;
        for (uint32_t px : m_Pixels)
            n += Brightness(px) > 60 ? 1 : 0;
        return n;
    }

    static constexpr uint32_t kClearAll = 8 | 16;
    CEffectPrimitives m_Primitives;
    std::vector<uint8_t> m_File;
    qel2::CCamera m_Camera;
    std::vector<uint32_t> m_Pixels;
};

// Clears the record before the initialiser runs, so fields the initialiser leaves alone are zero
// and not stack contents. Nothing ties the kind to T: the caller must pass the kind that belongs
// to the record type, or the wrong layout is written.
template <class T> T Fresh(int kind)
{
    T r;
    std::memset(&r, 0, sizeof(r));
    CEffectPrimitives::InitRecord(kind, &r);
    return r;
}

// Two quads have 2 * 4 = 8 vertices. Their indices are 4 + 4, plus 2 that join the quads into one
// strip, so 10. A strip of 10 indices counts 8 triangles: four visible and four without area at
// the join.
TEST_F(EffectPrimitivesTest, ABillboardRecordWithQuadCountTwoIssuesEightVerticesAndTenIndices)
{
    S_EFFECT_BILLBOARD r = Fresh<S_EFFECT_BILLBOARD>(PRIMITIVE_BILLBOARD);
    // The initialiser sets four quads, so the count has to be lowered to the two filled in here.
    r.nQuadCount = 2;
    r.avPositions[0] = {-1.0f, 0.0f, 0.0f, 1.0f};
    r.avPositions[1] = {1.0f, 0.0f, 0.0f, 1.0f};
    for (S_VECTOR4& t : r.avTexRects)
        t = {0.0f, 0.0f, 1.0f, 1.0f};
    // A quad reaches 0.4 units to each side of its centre. At about 15.5 pixels a unit the right
    // one covers roughly 9 to 22 pixels from the middle, so the probe at 12 hits it and the middle
    // stays clear.
    r.afSize[0] = r.afSize[1] = 0.4f;
    const auto draws = DrawOne(PRIMITIVE_BILLBOARD, &r);
    ASSERT_EQ(1u, draws.size());
    EXPECT_TRUE(draws[0].bIndexed);
    EXPECT_EQ(8u, draws[0].nVertices);
    EXPECT_EQ(10u - 2u, draws[0].nPrimitives); // a strip of 10 indices
    // Both quads show, left and right of the middle; the middle between them stays dark.
    EXPECT_GT(Brightness(At(kWidth / 2 - 12, kHeight / 2)), 200);
    EXPECT_GT(Brightness(At(kWidth / 2 + 12, kHeight / 2)), 200);
    EXPECT_EQ(0, Brightness(At(kWidth / 2, kHeight / 2)));
}

// One record of each remaining kind, filled just far enough to be visible; the plain billboard has
// its own test above.
TEST_F(EffectPrimitivesTest, EachKindDrawsOnceWithItsStripAndLightsPixels)
{
    struct S_CASE {
        int kind;
        bool indexed;
        UINT vertices;
        UINT primitives;
    };
    S_EFFECT_RIBBON ribbon = Fresh<S_EFFECT_RIBBON>(PRIMITIVE_RIBBON);
    for (int i = 0; i < 8; ++i) {
        // Eight points spread evenly from x = -1.5 (i = 0) to x = 1.5 (i = 7), which the camera
        // sees in full.
        ribbon.avPositions[i] = {-1.5f + 3.0f * float(i) / 7.0f, 0.0f, 0.0f, 1.0f};
        ribbon.avTexCoords[i] = {0.5f, 0.2f, 0.5f, 0.8f};
    }
    ribbon.vOffset = {0.0f, 0.3f, 0.0f, 0.0f};
    ribbon.nTexture = tools::kPrimitiveTextureSquare;
    S_EFFECT_ROTATED_BILLBOARD rotated = Fresh<S_EFFECT_ROTATED_BILLBOARD>(PRIMITIVE_ROTATED_BILLBOARD);
    rotated.nQuadCount = 1;
    rotated.avTexRects[0] = {0.0f, 0.0f, 1.0f, 1.0f};
    rotated.afAngles[0] = kPi / 4;
    rotated.afSize[0] = rotated.afSize[1] = 0.5f;
    S_EFFECT_STREAK streak = Fresh<S_EFFECT_STREAK>(PRIMITIVE_STREAK);
    streak.nStreakCount = 1;
    streak.avHeads[0] = {0.0f, 1.0f, 0.0f, 0.2f};
    // 64 points have 63 gaps, so the steps add up to a length of 2 units.
    streak.avSteps[0] = {0.0f, 2.0f / 63.0f, 0.0f, 0.0f};
    streak.nTexture = tools::kPrimitiveTextureSquare;
    S_EFFECT_SPRITE sprite = Fresh<S_EFFECT_SPRITE>(PRIMITIVE_SPRITE);
    sprite.vTexRect = {0.0f, 0.0f, 1.0f, 1.0f};
    sprite.afSize[0] = sprite.afSize[1] = 0.5f;
    S_EFFECT_BAND band = Fresh<S_EFFECT_BAND>(PRIMITIVE_BAND);
    band.vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 8; ++i) {
        const float x = -1.5f + 3.0f * float(i) / 7.0f;
        // Points go in pairs, lower edge at the even index and upper edge at the odd one, which is
        // the order a triangle strip needs.
        band.avPoints[2 * i] = {x, -0.3f, 0.0f, 1.0f};
        band.avPoints[2 * i + 1] = {x, 0.3f, 0.0f, 1.0f};
    }
    band.nTexture = tools::kPrimitiveTextureSquare;

    // Ribbon and band are strips of 8 pairs, so 16 vertices and 16 - 2 = 14 triangles; being drawn
    // without indices, they are noted with 0 vertices. The streak is 64 quads: 64 * 4 = 256
    // vertices, 256 + 63 * 2 = 382 indices with the joins, and so 380 triangles.
    const struct {
        S_CASE expected;
        const S_EFFECT_OBJ* record;
    } cases[] = {
        {{PRIMITIVE_RIBBON, false, 0, 14}, &ribbon},
        {{PRIMITIVE_ROTATED_BILLBOARD, true, 4, 2}, &rotated},
        {{PRIMITIVE_STREAK, true, 256, 380}, &streak},
        {{PRIMITIVE_SPRITE, true, 4, 2}, &sprite},
        {{PRIMITIVE_BAND, false, 0, 14}, &band},
    };
    for (const auto& c : cases) {
        const auto draws = DrawOne(c.expected.kind, c.record);
        ASSERT_EQ(1u, draws.size()) << "kind " << c.expected.kind;
        EXPECT_EQ(c.expected.indexed, draws[0].bIndexed) << "kind " << c.expected.kind;
        EXPECT_EQ(c.expected.vertices, draws[0].nVertices) << "kind " << c.expected.kind;
        EXPECT_EQ(c.expected.primitives, draws[0].nPrimitives) << "kind " << c.expected.kind;
        // A draw call alone could still leave the picture black, for example with a wrong texture
        // or transform, so the pixels are checked as well.
        EXPECT_GT(LitPixels(), 20) << "kind " << c.expected.kind;
    }
}

TEST_F(EffectPrimitivesTest, ARotatedBillboardTurnsItsQuadByItsAngle)
{
    S_EFFECT_ROTATED_BILLBOARD r = Fresh<S_EFFECT_ROTATED_BILLBOARD>(PRIMITIVE_ROTATED_BILLBOARD);
    r.nQuadCount = 1;
    r.avTexRects[0] = {0.0f, 0.0f, 1.0f, 1.0f};
    r.nTexture = tools::kPrimitiveTextureSquare;
    r.afSize[0] = r.afSize[1] = 0.5f;
    const int cx = kWidth / 2, cy = kHeight / 2;
    // About 15.5 pixels a unit: the square reaches 7.7 pixels from the middle, the diamond
    // (the square turned by 45 degrees) 11 pixels along the axes.
    DrawOne(PRIMITIVE_ROTATED_BILLBOARD, &r);
    EXPECT_GT(Brightness(At(cx + 5, cy + 5)), 200);
    EXPECT_EQ(0, Brightness(At(cx + 10, cy)));
    r.afAngles[0] = kPi / 4;
    DrawOne(PRIMITIVE_ROTATED_BILLBOARD, &r);
    // The diamond holds points whose distances along both axes add up to at most about 11 pixels.
    // (6, 6) adds up to 12 and is outside, though the upright square covered it; (9, 0) is inside,
    // though the square ended before it. Each probe therefore tells the two positions apart.
    EXPECT_EQ(0, Brightness(At(cx + 6, cy + 6)));
    EXPECT_GT(Brightness(At(cx + 9, cy)), 200);
}

// Covers values at or past the edge of what a record may hold. Such a record must be skipped as a
// whole, not cut down to a valid count.
TEST_F(EffectPrimitivesTest, RecordsThatDrawNothing)
{
    S_EFFECT_STREAK faint = Fresh<S_EFFECT_STREAK>(PRIMITIVE_STREAK);
    faint.nStreakCount = 1;
    faint.avHeads[0] = {0.0f, 0.0f, 0.0f, 0.5f};
    // 1/64 - 0.001 is 0.014625, and 64 times that is about 0.94, which leaves no whole step to
    // draw.
    faint.vColor.w = 1.0f / 64.0f - 0.001f; // fewer than one step
    S_EFFECT_STREAK tooMany = Fresh<S_EFFECT_STREAK>(PRIMITIVE_STREAK);
    tooMany.nStreakCount = 9; // more streaks than the record holds
    // Projecting the anchor divides by its clip w, which is 0 for a point level with the eye, so
    // the band has no usable place on the screen.
    S_EFFECT_BAND onCameraPlane = Fresh<S_EFFECT_BAND>(PRIMITIVE_BAND);
    onCameraPlane.vPosition = {1.0f, 0.0f, 5.0f, 1.0f}; // level with the eye: clip w = 0
    for (S_VECTOR4& p : onCameraPlane.avPoints)
        p = {0.0f, 0.0f, 0.0f, 1.0f};
    S_EFFECT_BILLBOARD noQuads = Fresh<S_EFFECT_BILLBOARD>(PRIMITIVE_BILLBOARD);
    noQuads.nQuadCount = 0;
    S_EFFECT_BILLBOARD fiveQuads = Fresh<S_EFFECT_BILLBOARD>(PRIMITIVE_BILLBOARD);
    // One more than the four quads the initialiser sets.
    fiveQuads.nQuadCount = 5;
    S_EFFECT_ROTATED_BILLBOARD fiveRotated = Fresh<S_EFFECT_ROTATED_BILLBOARD>(PRIMITIVE_ROTATED_BILLBOARD);
    fiveRotated.nQuadCount = 5;

    const struct {
        int kind;
        const S_EFFECT_OBJ* record;
        const char* what;
    } cases[] = {
        {PRIMITIVE_STREAK, &faint, "a streak below alpha 1/64"},
        {PRIMITIVE_STREAK, &tooMany, "a streak record counting nine streaks"},
        {PRIMITIVE_BAND, &onCameraPlane, "a band anchored on the camera plane"},
        {PRIMITIVE_BILLBOARD, &noQuads, "a billboard of no quads"},
        {PRIMITIVE_BILLBOARD, &fiveQuads, "a billboard of five quads"},
        {PRIMITIVE_ROTATED_BILLBOARD, &fiveRotated, "a rotated billboard of five quads"},
    };
    for (const auto& c : cases) {
        // No draw call may reach the device at all; a call that merely lights no pixel is not
        // enough.
        EXPECT_TRUE(DrawOne(c.kind, c.record).empty()) << c.what;
        EXPECT_EQ(0, LitPixels()) << c.what;
    }
}

TEST_F(EffectPrimitivesTest, AKindThatWasNotInitialisedDrawsNothing)
{
    S_EFFECT_SPRITE sprite = Fresh<S_EFFECT_SPRITE>(PRIMITIVE_SPRITE);
    sprite.afSize[0] = sprite.afSize[1] = 0.5f;
    // DrawOne still calls Begin, Draw and End for this kind, so all three have to cope with a kind
    // that is shut down.
    m_Primitives.ShutdownKind(PRIMITIVE_SPRITE);
    EXPECT_TRUE(DrawOne(PRIMITIVE_SPRITE, &sprite).empty());
}

// The kinds drawn as quads share one geometry, which counts its holders and goes away with the
// last one. The steps build on each other, so their order matters: 3 holders, then 2, 2, 1, 1 and
// 0.
TEST_F(EffectPrimitivesTest, QuadGeometryIsKeptWhileOneOfThreeHoldersRemains)
{
    // The billboard, rotated billboard and sprite kinds hold it now.
    CQuadGeometry& quads = m_Primitives.GetQuadGeometry();
    ASSERT_EQ(3u, quads.GetHolders());
    const struct {
        int release;
        bool created;
        uint32_t holders;
    } steps[] = {
        {PRIMITIVE_SPRITE, true, 2},
        {PRIMITIVE_SPRITE, true, 2}, // a second shutdown of the same kind lets nothing more go
        {PRIMITIVE_BILLBOARD, true, 1},
        {PRIMITIVE_RIBBON, true, 1}, // not a holder
        {PRIMITIVE_ROTATED_BILLBOARD, false, 0},
    };
    for (const auto& s : steps) {
        m_Primitives.ShutdownKind(s.release);
        EXPECT_EQ(s.created, quads.IsCreated()) << "after kind " << s.release;
        EXPECT_EQ(s.holders, quads.GetHolders()) << "after kind " << s.release;
    }
    // After the last holder has gone, a new one must create the geometry again and not find the
    // old one.
    ASSERT_TRUE(m_Primitives.InitKind(PRIMITIVE_SPRITE, m_pDevice));
    EXPECT_TRUE(quads.IsCreated());
    EXPECT_EQ(1u, quads.GetHolders());
}

// Counts the calls that set the colour write mask as a sign of whether the mode's steps were run.
// The counter is reset once and then only grows, so later checks compare it with the value after
// the first call.
TEST_F(EffectPrimitivesTest, TheSameBlendModeTwiceChangesTheDeviceOnceAndAForgottenModeAppliesAgain)
{
    m_Primitives.ForgetBlendMode();
    m_pCounting->ResetCounts();
    m_Primitives.SetEffectBlendMode(0, m_pDevice);
    const int first = m_pCounting->RenderStateCalls(D3DRS_COLORWRITEENABLE);
    EXPECT_GT(first, 0);
    // Bit 0 of the mask is red, so a clear bit means that mode 0 leaves red unwritten.
    EXPECT_EQ(0u, m_pDevice->GetStates().anColorWrite[0] & 1u) << "mode 0 writes alpha only";
    m_Primitives.SetEffectBlendMode(0, m_pDevice);
    // An unchanged total means the second call ended at the cached mode without touching the mask.
    EXPECT_EQ(first, m_pCounting->RenderStateCalls(D3DRS_COLORWRITEENABLE));
    EXPECT_EQ(0, m_Primitives.GetBlendMode());
    // A new frame forgets the mode, so the same mode goes through its steps again.
    m_Primitives.ForgetBlendMode();
    m_Primitives.SetEffectBlendMode(0, m_pDevice);
    EXPECT_GT(m_pCounting->RenderStateCalls(D3DRS_COLORWRITEENABLE), first);
    m_Primitives.SetEffectBlendMode(2, m_pDevice);
    EXPECT_EQ(0x04110400u, m_pDevice->GetStates().nBlendMode);
    // Bits 0 and 1 are red and green: mode 2 writes colour again after mode 0 had it off.
    EXPECT_EQ(3u, m_pDevice->GetStates().anColorWrite[0] & 3u);
    // Modes past 4 keep the blending the common steps set and are cached as given.
    m_Primitives.SetEffectBlendMode(7, m_pDevice);
    EXPECT_EQ(0x04110400u, m_pDevice->GetStates().nBlendMode);
    EXPECT_EQ(7, m_Primitives.GetBlendMode());
}

// The screen-quad program of the post-effect passes puts its positions on the screen as given,
// at depth 0 with w = 1. The passes draw without the depth test; here the test reads the depth
// back through the picture: only a depth test the quad's depth passes lets it show.
TEST_F(EffectPrimitivesTest, TheScreenQuadProgramPlacesItsPositionsAtDepthZeroWithWOne)
{
    // A quad over the middle half of the screen, in clip coordinates.
    const S_SCREEN_QUAD_VERTEX quad[4] = {
        {-0.5f, 0.5f, 0, 0, 1, 1, 1, 1},
        {-0.5f, -0.5f, 0, 1, 1, 1, 1, 1},
        {0.5f, 0.5f, 1, 0, 1, 1, 1, 1},
        {0.5f, -0.5f, 1, 1, 1, 1, 1, 1},
    };
    // Position at byte 0 and texture coordinate at byte 8 take two floats each, the colour at byte
    // 16 takes four, 32 bytes a vertex in all. The position has only x and y, so depth and w must
    // come from the vertex program.
    const qel2::S_DX9_VERTEX_ELEMENT elements[3] = {
        {0, 0, 1, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 8, 1, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0, 16, 3, 0, D3DDECLUSAGE_COLOR, 0},
    };
    qel2::CDX9VertexDeclaration* declaration = m_pDevice->CreateVertexDeclaration(elements, 3);
    ASSERT_NE(declaration, nullptr);
    qel2::CDX9VertexStream* stream = m_pDevice->CreateVertexStream(quad, sizeof(quad), 0);
    ASSERT_NE(stream, nullptr);
    const CBuiltinProgram* vertex = GetScreenQuadProgram();
    const CBuiltinProgram* colour = GetColorPixelProgram();
    // Both programs exist because SetUp has created the built-in ones.
    ASSERT_TRUE(vertex && colour);
    const float white[4] = {1, 1, 1, 1};
    const float identity[4] = {0, 0, 1, 1};

    // The quad's depth of 0 is compared with the cleared depth. Only exactly 0 passes the first
    // case, and 0 < 0.5 passes the second. The third must fail, which proves that the depth test
    // is really on and the first two did not show by default.
    const struct {
        const char* pszWhat;
        float fClearDepth;
        D3DCMPFUNC nCompare;
        bool bShows;
    } cases[] = {
        {"equal to a cleared 0", 0.0f, D3DCMP_EQUAL, true},
        {"in front of one half", 0.5f, D3DCMP_LESS, true},
        {"behind one half", 0.5f, D3DCMP_GREATER, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ASSERT_TRUE(m_pDevice->BeginScene(kClearAll, 0xFF000000u, c.fClearDepth, 0));
        m_pDevice->SetDefaultRenderStates();
        m_pDevice->SetZEnable(true);
        // Keeps the cleared depth in the buffer, so the quad is compared with that value alone.
        m_pDevice->SetZWriteEnable(false);
        // The device counts comparisons from 0 while Direct3D starts with D3DCMP_NEVER at 1, so
        // D3DCMP_EQUAL (3) is passed as 2.
        m_pDevice->SetZFunc(static_cast<uint32_t>(c.nCompare - D3DCMP_NEVER));
        m_pDevice->SetVertexShader(vertex->GetVertexShader());
        m_pDevice->SetPixelShader(colour->GetPixelShader());
        m_pDevice->SetVertexShaderVector(vertex->GetHandle(SCREEN_QUAD_TEXCOORD), identity);
        m_pDevice->SetPixelShaderVector(colour->GetHandle(PIXEL_COLOR), white);
        m_pDevice->SetVertexDeclaration(declaration);
        m_pDevice->SetVertexStream(0, stream, sizeof(S_SCREEN_QUAD_VERTEX), 0);
        m_pDevice->Draw(4, 0, 4);
        m_pDevice->SetVertexShader(nullptr);
        m_pDevice->SetPixelShader(nullptr);
        m_pDevice->SetDefaultRenderStates();
        m_pDevice->EndScene();
        m_Pixels = ReadBackBuffer();
        // With w = 1 the quad covers the middle half of the screen and nothing outside it.
        EXPECT_EQ(Brightness(At(kWidth / 2, kHeight / 2)), c.bShows ? 765 : 0);
        // The probes lie 2 pixels inside and outside the quad's edges at one quarter and three
        // quarters of the screen. With a w of 2 the quad would shrink to the span from 3/8 to 5/8,
        // and this corner would go dark.
        EXPECT_EQ(Brightness(At(kWidth / 4 + 2, kHeight / 4 + 2)), c.bShows ? 765 : 0);
        EXPECT_EQ(Brightness(At(kWidth / 4 - 2, kHeight / 2)), 0);
        EXPECT_EQ(Brightness(At(kWidth / 2, kHeight * 3 / 4 + 2)), 0);
    }
    // Both objects were created by this test, so it gives back its own references before the
    // fixture takes the device down.
    stream->Release();
    declaration->Release();
}

// Needs no device, since the initialisers only write into the record. Changing a default here also
// changes the drawing tests above, which start from the same records and set only some of the
// fields.
TEST(EffectPrimitiveRecords, InitialisersWriteTheDefaultsOfEachKind)
{
    S_EFFECT_RIBBON ribbon = Fresh<S_EFFECT_RIBBON>(PRIMITIVE_RIBBON);
    EXPECT_EQ(1.0f, ribbon.afScale[0]);
    EXPECT_EQ(1.0f, ribbon.afScale[2]);
    EXPECT_EQ(1.0f, ribbon.vOffset.y);
    EXPECT_EQ(0.0f, ribbon.vOffset.x);
    EXPECT_EQ(1.0f, ribbon.vColor.w);
    EXPECT_EQ(11, ribbon.nTexture);
    EXPECT_EQ(2, ribbon.nBlendMode);
    S_EFFECT_BILLBOARD billboard = Fresh<S_EFFECT_BILLBOARD>(PRIMITIVE_BILLBOARD);
    // The default counts are the full ones, four quads here and eight streaks below, so a caller
    // with fewer must lower them.
    EXPECT_EQ(4, billboard.nQuadCount);
    EXPECT_EQ(11, billboard.nTexture);
    S_EFFECT_ROTATED_BILLBOARD rotated = Fresh<S_EFFECT_ROTATED_BILLBOARD>(PRIMITIVE_ROTATED_BILLBOARD);
    EXPECT_EQ(4, rotated.nQuadCount);
    EXPECT_EQ(2, rotated.nBlendMode);
    S_EFFECT_STREAK streak = Fresh<S_EFFECT_STREAK>(PRIMITIVE_STREAK);
    EXPECT_EQ(8, streak.nStreakCount);
    EXPECT_EQ(1.0f, streak.vColor.x);
    S_EFFECT_SPRITE sprite = Fresh<S_EFFECT_SPRITE>(PRIMITIVE_SPRITE);
    EXPECT_EQ(5, sprite.nOrientationMode);
    EXPECT_EQ(11, sprite.nTexture);
    S_EFFECT_BAND band = Fresh<S_EFFECT_BAND>(PRIMITIVE_BAND);
    EXPECT_EQ(11, band.nTexture);
    EXPECT_EQ(2, band.nBlendMode);
    // Unlike a point, the default anchor has w = 0, so a band needs its position set with w = 1
    // before it is drawn, as the drawing tests do.
    EXPECT_EQ(0.0f, band.vPosition.w);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
