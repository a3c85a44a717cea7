// Model attachments: placement, frame arena, weighted links, skin colours and node overrides,
// skins applied through the loaders, the request lists and the cloth seam.
#include "Client/3D_Engine/Cloth/ClothObject.h"
#include "Client/3D_Engine/Cloth/ClothSet.h"
#include "Client/Actor/Models/ActorModelMath.h"
#include "Client/Actor/Models/DeferredAttachment.h"
#include "Client/Actor/Models/PartedModel.h"
#include "Client/Actor/ModelTestSupport.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/Render/Shaders/TextureFactorShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using modeltest::kBodyId;
using modeltest::kHairId;
using modeltest::kTextureA;
using modeltest::kTextureB;

S_VECTOR4 Row(const S_MATRIX44& m, int r)
{
    return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]};
}

float Length(const S_VECTOR4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float Dot(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

TEST(ModelPlacement, TheFourTiltCasesKeepTheirFixedAxis)
{
    const S_VECTOR4 facing = {0.0f, 0.0f, 1.0f, 0.0f};
    const S_VECTOR4 up = {0.6f, 0.8f, 0.0f, 0.0f};   // ground sloping down towards -x
    const S_VECTOR4 origin = {0.0f, 0.0f, 0.0f, 1.0f};
    const S_VECTOR4 unit = {1.0f, 1.0f, 1.0f, 1.0f};
    struct S_CASE {
        int32_t tiltX, tiltZ;
        const char* what;
    } cases[] = {{0, 0, "upright"}, {1, 1, "fully tilted"}, {1, 0, "tilted about z only"}, {0, 1, "tilted about x only"}};
    for (const S_CASE& c : cases) {
        const S_MATRIX44 m = CModelAttachment::BuildPlacementMatrix(origin, origin, facing, up, unit, c.tiltX, c.tiltZ);
        const S_VECTOR4 x = Row(m, 0), y = Row(m, 1), z = Row(m, 2);
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(1.0f, Length(x), 1e-5f);
        EXPECT_NEAR(1.0f, Length(z), 1e-5f);
        EXPECT_NEAR(0.0f, Dot(x, z), 1e-5f);
        if (c.tiltX == 0 && c.tiltZ == 0) {
            EXPECT_NEAR(1.0f, y.y, 1e-5f);   // the ground's slope does not tilt the model
            EXPECT_NEAR(1.0f, z.z, 1e-5f);
        } else if (c.tiltX && c.tiltZ) {
            EXPECT_NEAR(0.6f, y.x, 1e-5f);   // up is the ground's normal
            EXPECT_NEAR(0.8f, y.y, 1e-5f);
        } else if (c.tiltX) {
            EXPECT_NEAR(0.0f, x.y, 1e-5f);   // the side axis stays level
            EXPECT_NEAR(0.0f, Dot(y, z), 1e-5f);
        } else {
            EXPECT_NEAR(0.0f, z.y, 1e-5f);   // the facing axis stays level
            EXPECT_NEAR(0.0f, Dot(y, z), 1e-5f);
        }
    }
}

TEST(ModelPlacement, AVertexIsScaledMovedByMinusThePivotTurnedAndPlaced)
{
    const S_MATRIX44 m = CModelAttachment::BuildPlacementMatrix({10.0f, 20.0f, 30.0f, 1.0f}, {1.0f, 2.0f, 3.0f, 1.0f},
                                                                {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f},
                                                                {2.0f, 2.0f, 2.0f, 1.0f}, 0, 0);
    // Facing +x turns local +z onto +x; the vertex (1, 0, 0) scales to (2, 0, 0), moves to
    // (1, -2, -3), turns to (-3, -2, -1) and lands at (7, 18, 29).
    S_VECTOR4 p;
    Vec4Transform(&p, m, {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(7.0f, p.x, 1e-4f);
    EXPECT_NEAR(18.0f, p.y, 1e-4f);
    EXPECT_NEAR(29.0f, p.z, 1e-4f);
}

TEST(ModelSkinColours, SetTwoAndAnyOtherSelectTheDefaultColourAndEverySetMarksAChange)
{
    CModelAttachment a;
    const S_VECTOR4 red = {1.0f, 0.0f, 0.0f, 1.0f}, blue = {0.0f, 0.0f, 1.0f, 1.0f};
    a.SetSkinColours(1, red, blue);
    a.SelectSkinColours(1);
    EXPECT_EQ(1.0f, a.GetCurrentDiffuse()->x);
    EXPECT_EQ(1.0f, a.GetCurrentSpecular()->z);
    for (int32_t set : {2, 3, -1}) {
        a.SelectSkinColours(set);
        for (const S_VECTOR4* c : {a.GetCurrentDiffuse(), a.GetCurrentSpecular()}) {
            EXPECT_EQ(1.0f, c->x);
            EXPECT_EQ(0.0f, c->y);
            EXPECT_EQ(1.0f, c->z);
            EXPECT_EQ(1.0f, c->w);
        }
    }
    CModelAttachment b;
    b.SetSkinColours(9, red, blue);
    EXPECT_EQ(1, b.m_nColoursChanged);
    EXPECT_EQ(0, b.SetTintColour(1, &red));
    EXPECT_EQ(1, b.SetTintColour(0));
    EXPECT_EQ(1.0f, b.GetTintColour().x);
}

// A texture-factor shader that a test can own.
class CTintShader : public CTextureFactorShader {
public:
    ~CTintShader() override = default;
};

// With the global switch set, drawing an item hands the tint colour to the texture-factor
// shader while the tint mode is on; the switch is off unless a test sets it.
TEST(ModelTint, TheTintColourReachesTheTextureFactorShaderOnlyThroughTheSwitch)
{
    EXPECT_FALSE(CModelAttachment::s_bTintToShader);
    const S_VECTOR4 red = {1.0f, 0.25f, 0.0f, 0.5f};
    const struct {
        const char* name;
        bool on;
        int32_t mode;
        bool tinted;
    } cases[] = {{"switch off", false, 1, false}, {"tint mode 0", true, 0, false}, {"switch on, tint mode 1", true, 1, true}};
    for (const auto& c : cases) {
        CModelAttachment attachment;
        attachment.SetTintColour(c.mode, &red);
        CTintShader shader;
        qel2::S_MODEL_ITEM item = {17, 0, 0, 0, 0};
        CModelAttachment::s_bTintToShader = c.on;
        attachment.OnDrawItem(&shader, &item);
        CModelAttachment::s_bTintToShader = false;
        const float* colour = shader.GetColour();
        const S_VECTOR4 expected = c.tinted ? red : S_VECTOR4{1.0f, 1.0f, 1.0f, 1.0f};
        EXPECT_EQ(expected.x, colour[0]) << c.name;
        EXPECT_EQ(expected.y, colour[1]) << c.name;
        EXPECT_EQ(expected.z, colour[2]) << c.name;
        EXPECT_EQ(expected.w, colour[3]) << c.name;
    }
}

class AttachmentTest : public modeltest::ModelTest {
protected:
    // The body placed at the origin in its rest pose.
    void PlaceBody(CModelAttachment& body, float scale = 1.0f)
    {
        ASSERT_TRUE(body.SetModel(kBodyId));
        ASSERT_TRUE(body.PrepareFrame(0, m_Arena));
        body.BuildNodeMatrices();
        body.SetTransform({0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f},
                          {0.0f, 1.0f, 0.0f, 0.0f}, {scale, scale, scale, 1.0f}, nullptr, 0, 0, 0, 0, nullptr);
    }
    std::vector<uint8_t> m_Block = std::vector<uint8_t>(1u << 16);
    S_RENDER_SCRATCH m_Arena = {m_Block.data(), 0, 1u << 16};
};

TEST_F(AttachmentTest, TheArenaChargesTheLevelsNodeMatricesAndALevelAboveTheLastTakesTheLast)
{
    struct S_CASE {
        uint32_t capacity;
        uint32_t used;
        int32_t level;
        bool prepared;
        uint32_t usedAfter;
    } cases[] = {
        {60 * 64, 0, 0, true, 60 * 64},          // exactly the level's 60 matrices
        {60 * 64 - 1, 0, 0, false, 0},           // one byte short: no matrices this frame
        {8000, 4000, 0, true, 7840},
        {8000, 4200, 0, false, 4200},
        {60 * 64, 0, 7, true, 60 * 64},          // the body has two levels: 7 takes the far one
    };
    for (const S_CASE& c : cases) {
        CModelAttachment body;
        ASSERT_TRUE(body.SetModel(kBodyId));
        EXPECT_EQ(2u, body.GetLevelCount());
        S_RENDER_SCRATCH arena = {m_Block.data(), c.used, c.capacity};
        EXPECT_EQ(c.prepared, body.PrepareFrame(c.level, arena)) << c.capacity << " " << c.used;
        EXPECT_EQ(c.usedAfter, arena.nUsed);
        EXPECT_EQ(c.prepared, body.HasNodeMatrices());
        EXPECT_EQ(c.level > 0 ? 1 : 0, body.GetLevel());
        EXPECT_EQ(c.prepared, body.FindNodeMatrix(59) != nullptr);
        EXPECT_EQ(nullptr, body.FindNodeMatrix(60));
    }
    // The far level draws the body without the head and the cape: fewer render-queue entries.
    CModelAttachment body;
    ASSERT_TRUE(body.SetModel(kBodyId));
    EXPECT_EQ(3u, body.GetLevelGroupCount(0));
    EXPECT_EQ(1u, body.GetLevelGroupCount(1));
    EXPECT_EQ(0u, body.GetLevelGroupCount(2));
    CModelAttachment empty;
    EXPECT_FALSE(empty.PrepareFrame(0, m_Arena));
}

TEST_F(AttachmentTest, AWeightedLinkAveragesItsBonesAndScalesByTheReferenceBone)
{
    CModelAttachment body;
    PlaceBody(body);
    CModelAttachment scaledBody;
    PlaceBody(scaledBody, 2.0f);
    const int32_t bones[7] = {1, 3, 3, 3, 3, 3, 3};
    const float ones[7] = {1, 1, 1, 1, 1, 1, 1};
    const float firstOnly[7] = {1, 0, 0, 0, 0, 0, 0};
    struct S_CASE {
        CModelAttachment* parent;
        uint32_t count;
        const float* positionWeights;
        int32_t referenceBone;
        float scale;
        float expectedY;
        float expectedRowLength;
    } cases[] = {
        // Hips at 95 and chest at 130 weigh equally.
        {&body, 2, ones, -1, 1.0f, 112.5f, 1.0f},
        // Seven bones are cut to five: one hip and four chests.
        {&body, 7, ones, -1, 1.0f, (95.0f + 4 * 130.0f) / 5.0f, 1.0f},
        // Weights pick the hips alone; the link scale alone sizes the rows.
        {&body, 2, firstOnly, -1, 3.0f, 95.0f, 3.0f},
        // A body drawn twice as large: its reference bone's axes are 2 long.
        {&scaledBody, 2, ones, 1, 0.5f, 225.0f, 1.0f},
    };
    for (const S_CASE& c : cases) {
        CModelAttachment part;
        ASSERT_TRUE(part.SetModel(kHairId));
        ASSERT_TRUE(part.PrepareFrame(0, m_Arena));
        part.BuildNodeMatrices();
        part.SetLink(c.parent, c.count, bones, c.positionWeights, ones, c.referenceBone, c.scale);
        EXPECT_TRUE(part.HasLink());
        EXPECT_TRUE(part.UpdateLinkedTransform());
        const S_MATRIX44& world = part.GetWorldMatrix();
        EXPECT_NEAR(c.expectedY, world.m[3][1], 1e-3f) << c.count;
        EXPECT_NEAR(c.expectedRowLength, Length(Row(world, 0)), 1e-4f);
        EXPECT_NEAR(c.expectedRowLength, Length(Row(world, 2)), 1e-4f);
    }
}

TEST_F(AttachmentTest, AWeightedLinkWhosePositionOrRotationWeightsSumToZeroPlacesNothing)
{
    CModelAttachment body;
    PlaceBody(body);
    const int32_t bones[2] = {1, 3};
    const float ones[2] = {1, 1};
    const float zeros[2] = {0, 0};
    const float opposite[2] = {1, -1};
    struct S_CASE {
        const float* position;
        const float* rotation;
    } cases[] = {{zeros, zeros}, {zeros, ones}, {ones, zeros}, {opposite, ones}};
    for (const S_CASE& c : cases) {
        CModelAttachment part;
        ASSERT_TRUE(part.SetModel(kHairId));
        ASSERT_TRUE(part.PrepareFrame(0, m_Arena));
        part.BuildNodeMatrices();
        // Where the part stood before: 40 units up.
        S_MATRIX44 before = {};
        for (int i = 0; i < 4; ++i)
            before.m[i][i] = 1.0f;
        before.m[3][1] = 40.0f;
        part.PlaceWorld(before);
        part.SetLink(&body, 2, bones, c.position, c.rotation, -1, 1.0f);
        EXPECT_FALSE(part.UpdateLinkedTransform());
        EXPECT_EQ(40.0f, part.GetWorldMatrix().m[3][1]);
        EXPECT_TRUE(MatrixIsFinite(part.GetWorldMatrix()));
    }
}

TEST_F(AttachmentTest, NodeOverridesApplyOnlyWhileTheListIsActive)
{
    CModelAttachment body;
    PlaceBody(body);
    const S_MATRIX44 before = *body.FindNodeMatrix(5);
    auto list = std::make_unique<S_NODE_TRANSFORM_LIST>();
    list->nActive = 0;
    for (auto& e : list->aEntries) {
        e.nNode = 5;
        Mat44FromTranslation(&e.mMatrix, {0.0f, 10.0f, 0.0f, 1.0f});
    }
    body.ApplyNodeTransforms(*list);
    EXPECT_EQ(before.m[3][1], body.FindNodeMatrix(5)->m[3][1]);
    for (auto& e : list->aEntries)
        e.nNode = -1;
    list->aEntries[0].nNode = 5;
    list->nActive = 1;
    body.ApplyNodeTransforms(*list);
    EXPECT_NEAR(before.m[3][1] + 10.0f, body.FindNodeMatrix(5)->m[3][1], 1e-4f);
}

// An attachment whose texture lists bind on the fixture's device.
class CTestAttachment : public CDeferredAttachment {
public:
    explicit CTestAttachment(qel2::CDX9GraphicsDevice* device) : m_pDevice(device) {}
    ~CTestAttachment() override { ReleaseResources(); }

protected:
    qel2::CDX9TexContext* CreateTextureContext(uint32_t count) override
    {
        return m_pDevice->CreateTexContext(count, count, 0);
    }

private:
    qel2::CDX9GraphicsDevice* m_pDevice;
};

S_SKIN_DESC Skin(uint16_t model, uint16_t countWord, std::initializer_list<uint16_t> textures)
{
    S_SKIN_DESC skin = {};
    skin.nModelId = model;
    skin.nCountWord = countWord;
    int i = 0;
    for (uint16_t t : textures)
        skin.anTextureIds[i++] = t;
    return skin;
}

TEST_F(AttachmentTest, ApplySkinAsksForWhatTheSkinNamesInBothLoadModes)
{
    struct S_CASE {
        S_SKIN_DESC skin;
        int32_t result;
        bool model;
        bool texture;
        size_t listSize;
    } cases[] = {
        {Skin(0, 1, {1}), 3, false, false, 0},      // no model, a count word of 1: nothing
        {Skin(1, 2, {1}), 0, true, true, 0},        // the model and one single texture
        {Skin(1, 5, {1, 2}), 0, true, true, 2},     // the model and a list of two
        {Skin(1, 0, {}), 2, true, false, 0},        // a model without textures
        {Skin(0, 2, {2}), 1, false, true, 0},       // a texture without a model
    };
    for (int32_t mode : {0, 1}) {
        for (const S_CASE& c : cases) {
            CTestAttachment a(m_pDevice);
            EXPECT_EQ(c.result, CPartedModel::ApplySkin(a, c.skin, mode)) << "mode " << mode;
            // Cached resources answer at once: both modes end with the same attachment.
            EXPECT_EQ(c.model, a.HasModel()) << "mode " << mode << " result " << c.result;
            EXPECT_EQ(c.texture, a.HasTexture()) << "mode " << mode << " result " << c.result;
            EXPECT_EQ(c.listSize, a.GetTextureListSize());
            EXPECT_FALSE(a.HasPendingRequests());
        }
    }
}

TEST_F(AttachmentTest, RequestListsApplyCachedAnswersAtOnceAndANewStartWithdrawsTheOld)
{
    constexpr int32_t kUncached = 0x01010055;
    CTestAttachment a(m_pDevice);
    a.RequestModel(kUncached);
    EXPECT_TRUE(a.HasPendingRequests());
    EXPECT_FALSE(a.HasModel());
    ASSERT_EQ(1u, m_Loads.queued.count(kUncached));
    a.RequestModel(kBodyId);   // cached: applied within the call, the first withdrawn
    EXPECT_TRUE(a.HasModel());
    EXPECT_FALSE(a.HasPendingRequests());
    m_Loads.Fail(kUncached);   // the old load ends without reaching the attachment
    EXPECT_TRUE(a.HasModel());
    EXPECT_EQ(60u, a.GetLevelNodeCount(0));

    // A list of two textures, then an empty list: the empty list applies at once.
    const int32_t two[2] = {kTextureA, kTextureB};
    a.RequestTextures(2, two);
    EXPECT_EQ(2u, a.GetTextureListSize());
    a.RequestTextures(0, nullptr);
    EXPECT_EQ(0u, a.GetTextureListSize());
    EXPECT_FALSE(a.HasTexture());

    // A list that waits for one missing texture applies nothing when that one fails.
    constexpr int32_t kUncachedTexture = 0x01020055;
    const int32_t mixed[2] = {kTextureA, kUncachedTexture};
    a.RequestTextures(2, mixed);
    EXPECT_TRUE(a.HasPendingRequests());
    m_Loads.Fail(kUncachedTexture);
    EXPECT_FALSE(a.HasPendingRequests());
    EXPECT_EQ(0u, a.GetTextureListSize());
}

TEST_F(AttachmentTest, AnAnswerAfterTheAttachmentIsGoneReachesNothing)
{
    constexpr int32_t kUncached = 0x01010066;
    {
        auto a = std::make_unique<CTestAttachment>(m_pDevice);
        a->RequestModel(kUncached);
        a->RequestTexture(0x01020066);
        EXPECT_TRUE(a->HasPendingRequests());
    }
    // The loads are still queued; their answers find no listener.
    EXPECT_EQ(2u, m_Loads.queued.size());
    m_Loads.FailAll();
    EXPECT_EQ(0, m_Manager.CountPendingLoads());
}

// A cloth set that records what is asked of it.
class CRecordingCloth : public IClothSet {
public:
    explicit CRecordingCloth(std::string& log) : m_Log(log) {}
    void Enable(bool on) override { m_Log += on ? "E" : "D"; }
    void ResetToRest() override { m_Log += "R"; }
    void Step(float seconds) override { m_Log += "S" + std::to_string(static_cast<int>(std::lround(seconds * 1000))); }
    void Refresh() override { m_Log += "F"; }
    void Unbind() override { m_Log += "U"; }
    void FlagObjects(int32_t flag) override { m_Log += "G" + std::to_string(flag); }
    void SetLimits(float a, float b) override
    {
        m_Log += "L" + std::to_string(static_cast<int>(a)) + "," + std::to_string(static_cast<int>(b));
    }
    void LowerRates() override { m_Log += "W"; }

private:
    std::string& m_Log;
};

class CRecordingClothFactory : public IClothSetFactory {
public:
    CRecordingClothFactory() { m_pPrevious = SetClothSetFactory(this); }
    ~CRecordingClothFactory() override { SetClothSetFactory(m_pPrevious); }
    IClothSet* CreateClothSet(CModelAttachment* owner, qel2::CSceneContext*) override
    {
        return owner && owner->GetModelData() ? new CRecordingCloth(log) : nullptr;
    }
    std::string log;

private:
    IClothSetFactory* m_pPrevious = nullptr;
};

TEST_F(AttachmentTest, ClothRunsThroughActivationStepsAndRestarts)
{
    CRecordingClothFactory factory;
    CTestAttachment a(m_pDevice);
    ASSERT_TRUE(a.SetModelWithCloth(kBodyId));
    ASSERT_NE(nullptr, a.GetClothSet());
    EXPECT_EQ("G1L72000,2827W", factory.log);
    EXPECT_EQ(2, a.GetClothState());
    struct S_CASE {
        int32_t active;
        float dt;
        int32_t restart;
        const char* log;
        int32_t state;
    } cases[] = {
        {1, 0.016f, 0, "ERS100S16", 1},   // becomes active: put to rest, one long step, then the frame's
        {1, 0.5f, 0, "S33", 1},           // a long frame steps at most 1/30 s
        {1, 0.016f, 1, "ERS100E", 1},     // restart without a change: back to rest
        {0, 0.016f, 0, "ERS100DS16", 0},  // hidden: rest, step, disabled
        {0, 0.016f, 1, "ERS100D", 0},     // restart while inactive stays disabled
    };
    for (const S_CASE& c : cases) {
        factory.log.clear();
        a.SetClothActive(c.active, c.dt, c.restart);
        EXPECT_EQ(c.log, factory.log) << c.active << " " << c.restart;
        EXPECT_EQ(c.state, a.GetClothState());
    }
    factory.log.clear();
    a.LinkToNode(nullptr, 3);
    EXPECT_EQ("F", factory.log);
    a.Unlink();
    EXPECT_EQ("FU", factory.log);
    EXPECT_EQ(-1, a.GetParentNode());
    a.ReleaseResources();
    EXPECT_EQ(nullptr, a.GetClothSet());
}

TEST_F(AttachmentTest, TheBodysCapeIsSettledSteppedAndPausedWithTheCharacter)
{
    for (int32_t keep : {0, 1}) {
        CTestAttachment a(m_pDevice);
        a.SetKeepClothRates(keep);
        ASSERT_TRUE(a.SetModelWithCloth(kBodyId));
        ASSERT_NE(nullptr, a.GetClothSet());
        qel2::CClothSet* set = a.GetClothSet()->GetEngineSet();
        ASSERT_NE(nullptr, set);
        ASSERT_EQ(1u, set->GetClothCount());
        qel2::CClothObject* cape = set->GetCloth(0);
        ASSERT_NE(nullptr, cape);
        // The cape steps 240 times a second: lowered, it warms up for 2 s in tenths.
        EXPECT_EQ(240.0f, cape->GetStepsPerSecond());
        EXPECT_EQ(keep ? 0.0f : 2.0f, cape->GetWarmUpTime()) << keep;
        EXPECT_EQ(keep ? 0.0f : 0.1f, cape->GetWarmUpStep()) << keep;
        EXPECT_NE(0u, cape->GetFlags() & qel2::CClothBaseObject::kFlagAccelerationLimit);

        const uint32_t n = cape->GetParticleCount();
        std::vector<S_VECTOR4> rest;
        for (int frame = 0; frame < 30; ++frame) {
            const float x = 3.0f * float(frame);
            m_Arena.nUsed = 0; // a new frame
            ASSERT_TRUE(a.PrepareFrame(0, m_Arena));
            a.BuildNodeMatrices();
            a.SetTransform({0.0f, 0.0f, x, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f},
                           {0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, nullptr, 0, 0, 0, 0, nullptr);
            a.SetClothActive(1, 1.0f / 60.0f, 0);
            if (frame == 0) {
                EXPECT_EQ(1u, cape->GetResetCount());
                EXPECT_EQ(keep ? 0u : 20u, cape->GetSingleStepCount()) << "the settling warm-up";
                rest.assign(cape->GetPreviousPositions(), cape->GetPreviousPositions() + n);
            }
        }
        EXPECT_EQ(1u, cape->GetResetCount()) << "walking never breaks the limits";
        EXPECT_NEAR(3.0f * 29.0f, cape->GetAnchorMatrix().m[3][2], 1e-3f);
        float moved = 0.0f;
        for (uint32_t k = 0; k < n; ++k) {
            ASSERT_TRUE(std::isfinite(cape->GetPreviousPositions()[k].x)) << k;
            moved = std::max(moved, std::fabs(cape->GetPreviousPositions()[k].z - rest[k].z));
        }
        EXPECT_GT(moved, 0.01f) << "walking forward swings the free particles back";

        // Hidden: one settling, then the cape only follows its anchor.
        a.SetClothActive(0, 1.0f / 60.0f, 0);
        EXPECT_EQ(2u, cape->GetResetCount());
        EXPECT_NE(0u, cape->GetFlags() & qel2::CClothBaseObject::kFlagPaused);
        a.ReleaseResources();
        EXPECT_EQ(nullptr, a.GetClothSet());
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
