// The sample effects on a real Direct3D 9 device under Wine: each effect file loads through
// the effect-data loader, becomes an effect object with the sample texture set, hangs in front of
// a camera and runs 120 updates of 1/60 s from a fixed seed, drawn every frame through the display
// list and read back. Live counts follow a recorded table; the lit pixels lie around the
// container's place on screen; frames are kept as artefacts.
#include "BmpFile.h"
#include "DeviceFixture.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Effect/EffectContainer.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectDisplayList.h"
#include "Client/3D_Engine/Effect/EffectObject.h"
#include "Client/3D_Engine/Effect/EffectSystem.h"
#include "Client/3D_Engine/Effect/ParticleEffect.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGroup.h"
#include "Client/3D_Engine/Effect/Particles/ParticleSystem.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "tools/DataBuilder/Effects/SampleEffectTextures.h"
#include "tools/DataBuilder/Effects/SampleEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;

constexpr float kPi = 3.14159265f;
// The effects are made at the world's scale: the camera stands as far off as that scale says, so
// each effect fills the picture as it would at one unit to the layout's unit.
constexpr float kScale = tools::kSampleEffectScale;
constexpr float kViewDistance = 10.0f * kScale;

// The record at the self-relative link held at p (0 = none).
uint8_t* Linked(uint8_t* p)
{
    int32_t rel;
    std::memcpy(&rel, p, 4);
    return rel ? p + rel : nullptr;
}

// Live particles of a group and, for an emitting group, of its child groups (their count at
// +320, the link to their link table at +336).
uint32_t GroupLive(S_PARTICLE_GROUP* g)
{
    uint32_t n = ParticleGroup::LiveParticles(g, nullptr, 0);
    if (g->nKind == PG_EMITTER) {
        auto* bytes = reinterpret_cast<uint8_t*>(g);
        int32_t children;
        std::memcpy(&children, bytes + 320, 4);
        uint8_t* table = Linked(bytes + 336);
        for (int32_t i = 0; table && i < children; ++i)
            n += GroupLive(reinterpret_cast<S_PARTICLE_GROUP*>(Linked(table + 4 * i)));
    }
    return n;
}

// Live particles of every group of the effect's one element.
uint32_t LiveCount(CEffectObject* object)
{
    auto* e = static_cast<CParticleEffect*>(object->GetContainer(0)->GetElement(0));
    S_PARTICLE_SYSTEM* s = e->GetImage();
    uint32_t n = 0;
    for (uint32_t i = 0; i < s->nGroupCount; ++i)
        n += GroupLive(s->Group(i));
    return n;
}

// The recorded live counts: (frame, count) at the frames where the count changes pattern, the
// count holding or changing by a fixed step between them as the runs showed.
struct SRecorded {
    int effect;
    std::vector<uint32_t> at;   // counts after frames 1, 10, 30, 54, 55, 60, 63, 90, 120
};

const int kRecordedFrames[] = {1, 10, 30, 54, 55, 60, 63, 90, 120};

class SampleEffectDraw : public test3d::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const S_EFFECT_SYSTEM_PARAMS params = {1024, 2u * 1024u * 1024u, 512u * 1024u, 1024u * 1024u};
        m_pEffects = CreateEffectSystem(m_pDevice, &params, nullptr);
        ASSERT_NE(m_pEffects, nullptr);
        m_pList = m_pEffects->CreateDisplayList(1024, 1, nullptr, nullptr, 0);
        ASSERT_NE(m_pList, nullptr);
        m_pScene = CreateScene(m_pDevice, 65536, nullptr);
        ASSERT_NE(m_pScene, nullptr);
        m_pContext = m_pScene->CreateContext(0x9002);
        ASSERT_NE(m_pContext, nullptr);
        const S_VECTOR4 light[2] = {{0, -1, -1, 0}, {1, 1, 1, 1}};
        m_pContext->SetDirectionalLights(1, light);
        m_pContext->SetAmbient({0.5f, 0.5f, 0.5f, 1});
        m_Camera.Setup({0, 0, kViewDistance, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.0f, kPi / 4, 1.0f, 1024.0f * kScale, 1.0f,
                      1.0f);
        m_Camera.Update(true, true);
        const std::vector<uint8_t> textures = tools::BuildSampleEffectTextureFile();
        ASSERT_FALSE(textures.empty());
        CByteArrayInputStream stream;
        stream.Open(textures.data(), 0, uint32_t(textures.size()));
        m_pTextures = m_pDevice->LoadTextureFile(&stream, 0, 10);
        ASSERT_NE(m_pTextures, nullptr);
    }
    void TearDown() override
    {
        if (m_pObject)
            m_pObject->Release();
        if (m_pData)
            m_pData->Release();
        if (m_pTextures)
            m_pTextures->Release();
        if (m_pContext)
            m_pContext->Release();
        if (m_pList)
            m_pList->Release();
        if (m_pEffects)
            m_pEffects->Release();
        if (m_pScene)
            m_pScene->Release();
        DeviceTest::TearDown();
    }

    // Loads effect n and hangs its container kViewDistance in front of a camera standing at that z,
    // so that it sits at the origin, `lower` layout units below the view's centre. False when the
    // load refused the file.
    bool Make(int n, float lower)
    {
        const std::vector<uint8_t> file = tools::BuildSampleEffectFile(n);
        EXPECT_FALSE(file.empty());
        CByteArrayInputStream stream;
        stream.Open(file.data(), 0, uint32_t(file.size()));
        m_pData = LoadEffectData(&stream, &m_pEffects->GetPoolB());
        if (!m_pData)
            return false;
        m_pObject = CreateEffectObject(m_pData, m_pTextures, &m_pEffects->GetPoolA(), m_pEffects->GetParticlePool(), 0);
        EXPECT_NE(m_pObject, nullptr);
        if (!m_pObject)
            return false;
        m_Holder.Setup({0, 0, kViewDistance, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.0f, kPi / 4, 1.0f, 1024.0f * kScale, 1.0f,
                      1.0f);
        m_Holder.Update(true, true);
        CEffectContainer* c = m_pObject->GetContainer(0);
        c->SetParent(&m_Holder, 0);
        S_MATRIX44 local = {};
        local.m[0][0] = local.m[1][1] = local.m[2][2] = local.m[3][3] = 1.0f;
        local.m[3][1] = -lower * kScale;
        local.m[3][2] = -kViewDistance;
        c->SetLocalMatrix(local);
        // The generators' frames pick up the new place.
        c->Restart();
        return true;
    }

    struct SRun {
        std::vector<uint32_t> live;
        std::vector<double> centroidX, centroidY, lit;
        std::vector<double> reach;   // pixels from the picture's centre to its farthest lit pixel
    };

    SRun Run(const std::string& name)
    {
        SRun r;
        std::srand(4242);
        const float dt = 1.0f / 60.0f;
        std::vector<uint32_t> px;
        for (int frame = 1; frame <= 120; ++frame) {
            m_pObject->GetContainer(0)->Update(dt);
            r.live.push_back(LiveCount(m_pObject));
            EXPECT_TRUE(m_pEffects->BeginDisplayList(m_pList, &m_Camera, nullptr, m_pContext)) << frame;
            m_pList->DrawEffectObject(m_pObject);
            EXPECT_TRUE(m_pEffects->EndDisplayList()) << frame;
            EXPECT_TRUE(m_pDevice->BeginScene(63, 0xFF000000u, 1.0f, 0)) << frame;
            m_pEffects->DrawDisplayList(m_pList, 0);
            m_pDevice->EndScene();
            px = ReadBackBuffer();
            double sx = 0, sy = 0, w = 0, reach = 0;
            for (uint32_t y = 0; y < kHeight; ++y)
                for (uint32_t x = 0; x < kWidth; ++x) {
                    const uint32_t c = px[y * kWidth + x];
                    const double v = double((c >> 16) & 0xFF) + double((c >> 8) & 0xFF) + double(c & 0xFF);
                    sx += v * x;
                    sy += v * y;
                    w += v;
                    if (v > 0)
                        reach = std::max(reach, std::hypot(x + 0.5 - kWidth / 2.0, y + 0.5 - kHeight / 2.0));
                }
            r.reach.push_back(reach);
            r.lit.push_back(w);
            r.centroidX.push_back(w > 0 ? sx / w : -1);
            r.centroidY.push_back(w > 0 ? sy / w : -1);
            if (frame == 30 || frame == 60 || frame == 120) {
                const std::filesystem::path artefact =
                    std::filesystem::absolute("artefacts/SampleEffect_" + name + "_" + std::to_string(frame) + ".bmp");
                EXPECT_TRUE(test3d::SaveBmp(artefact, px, kWidth, kHeight));
            }
        }
        std::printf("%s live:", name.c_str());
        for (int f : kRecordedFrames)
            std::printf(" %d:%u", f, r.live[size_t(f - 1)]);
        std::printf("\n");
        return r;
    }

    CEffectSystem* m_pEffects = nullptr;
    CDX9EffectDisplayList* m_pList = nullptr;
    CScene* m_pScene = nullptr;
    CSceneContext* m_pContext = nullptr;
    CDX9TexContext* m_pTextures = nullptr;
    CEffectData* m_pData = nullptr;
    CEffectObject* m_pObject = nullptr;
    CCamera m_Camera;
    CCamera m_Holder;
};

void ExpectRecorded(const std::vector<uint32_t>& live, const std::vector<uint32_t>& recorded)
{
    ASSERT_EQ(recorded.size(), std::size(kRecordedFrames));
    for (size_t i = 0; i < recorded.size(); ++i)
        EXPECT_EQ(live[size_t(kRecordedFrames[i] - 1)], recorded[i]) << "after frame " << kRecordedFrames[i];
}

} // namespace

TEST_F(SampleEffectDraw, TheSparkBurstFlaresAtTheCentreAndDiesOut)
{
    ASSERT_TRUE(Make(tools::kSampleEffectSparks, 0.0f));
    const SRun r = Run("sparks");
    // Six a frame for the first nine frames, each living 54 frames.
    for (int f = 1; f <= 120; ++f) {
        const int born = 6 * std::min(f, 9);
        const int died = 6 * std::max(0, std::min(f - 54, 9));
        EXPECT_EQ(r.live[size_t(f - 1)], uint32_t(born - died)) << "after frame " << f;
    }
    ExpectRecorded(r.live, {6, 54, 54, 54, 48, 18, 0, 0, 0});
    // Drawn around the centre while alive; nothing drawn once every spark is gone.
    for (int f : {5, 20, 40}) {
        EXPECT_GT(r.lit[size_t(f - 1)], 0.0) << f;
        EXPECT_NEAR(r.centroidX[size_t(f - 1)], kWidth / 2.0, 6.0) << f;
        EXPECT_NEAR(r.centroidY[size_t(f - 1)], kHeight / 2.0, 12.0) << f;
    }
    // Gravity wins over the throw: the sparks' centroid sinks from frame 20 to frame 50.
    EXPECT_GT(r.centroidY[49], r.centroidY[19]);
    EXPECT_EQ(r.lit[119], 0.0);
}

// A hit's flash stands on a character's chest: it stays within about a body's width of the point
// it is placed on (the view is some 660 units wide here) and is gone within a second, where the
// scene events' spark burst flies well beyond that.
TEST_F(SampleEffectDraw, TheHitFlashIsASmallBurstOnItsPointThatIsGoneWithinASecond)
{
    const double unitsPerPixel = kViewDistance * std::tan(kPi / 8.0) / (kWidth / 2.0);
    ASSERT_TRUE(Make(tools::kSampleEffectHitFlash, 0.0f));
    const SRun r = Run("hitflash");
    EXPECT_GT(r.live[4], 0u);
    for (int f : {5, 10, 20}) {
        EXPECT_GT(r.lit[size_t(f - 1)], 0.0) << f;
        EXPECT_LT(r.reach[size_t(f - 1)] * unitsPerPixel, 60.0) << "after frame " << f;
    }
    EXPECT_EQ(r.live[59], 0u);
    EXPECT_EQ(r.lit[59], 0.0);
}

TEST_F(SampleEffectDraw, TheAuraLoopsOnARingAroundTheContainer)
{
    ASSERT_TRUE(Make(tools::kSampleEffectAura, 1.0f));
    const SRun r = Run("aura");
    ExpectRecorded(r.live, {0, 4, 12, 21, 22, 24, 25, 29, 29});
    for (int f : {30, 60, 120}) {
        EXPECT_GT(r.lit[size_t(f - 1)], 0.0) << f;
        EXPECT_NEAR(r.centroidX[size_t(f - 1)], kWidth / 2.0, 6.0) << f;
    }
    // The ring sits below the centre of the view and its quads rise from it.
    EXPECT_GT(r.centroidY[59], kHeight / 2.0);
    // Looping: the element is alive at the end; after Stop it fades out and ends.
    auto* e = static_cast<CParticleEffect*>(m_pObject->GetContainer(0)->GetElement(0));
    EXPECT_TRUE(e->IsAlive());
    m_pObject->GetContainer(0)->StopElements();
    for (int i = 0; i < 180; ++i)
        m_pObject->GetContainer(0)->Update(1.0f / 60.0f);
    EXPECT_FALSE(e->GetFlags() & kEffectFlagEnabled);
    EXPECT_TRUE(m_pObject->GetContainer(0)->IsFinished());
}

// The formation marker is placed 100 units above the leader's feet: its ring is born higher
// again, so it shows over the head rather than round the chest, and it loops until removed.
TEST_F(SampleEffectDraw, TheFormationMarkerLoopsOnARingAboveTheContainer)
{
    ASSERT_TRUE(Make(tools::kSampleEffectFormationMarker, 0.0f));
    const SRun r = Run("formation");
    for (int f : {30, 60, 120}) {
        EXPECT_GT(r.live[size_t(f - 1)], 0u) << f;
        EXPECT_GT(r.lit[size_t(f - 1)], 0.0) << f;
        EXPECT_NEAR(r.centroidX[size_t(f - 1)], kWidth / 2.0, 6.0) << f;
        EXPECT_LT(r.centroidY[size_t(f - 1)], kHeight / 2.0) << "the ring hangs above the container at " << f;
    }
    auto* e = static_cast<CParticleEffect*>(m_pObject->GetContainer(0)->GetElement(0));
    EXPECT_TRUE(e->IsAlive());
}

TEST_F(SampleEffectDraw, TheSmokeTrailArcsFromTheLeftLeavingPuffsBehindItsTrail)
{
    ASSERT_TRUE(Make(tools::kSampleEffectSmokeTrail, 0.0f));
    const SRun r = Run("smoke");
    // The thrown particle and the trail particle, then puffs 14 a second from the first one; the
    // two fliers end at 1.8 seconds and the last puffs 1.5 seconds later.
    ExpectRecorded(r.live, {2, 4, 8, 14, 14, 15, 16, 22, 18});
    for (int f : {10, 30, 60, 90})
        EXPECT_GT(r.lit[size_t(f - 1)], 0.0) << f;
    // Thrown from the left, up and to the right.
    EXPECT_LT(r.centroidX[9], kWidth / 2.0);
    EXPECT_LT(r.centroidY[9], kHeight / 2.0 + 2.0);
    EXPECT_GT(r.centroidX[59], r.centroidX[9]);
}

TEST_F(SampleEffectDraw, TheRibbonCirclesItsContainerWhereverItStandsAndStaysUntilStopped)
{
    // The container hangs a unit below the view's centre: the ring goes with it.
    ASSERT_TRUE(Make(tools::kSampleEffectRibbon, 1.0f));
    const SRun r = Run("ribbon");
    ExpectRecorded(r.live, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    // A band around the container, raised by half a unit above it: below the view's centre.
    for (int f : {30, 60, 90, 120}) {
        EXPECT_GT(r.lit[size_t(f - 1)], 0.0) << f;
        EXPECT_NEAR(r.centroidX[size_t(f - 1)], kWidth / 2.0, 10.0) << f;
        EXPECT_GT(r.centroidY[size_t(f - 1)], kHeight / 2.0 + 1.0) << f;
    }
    auto* e = static_cast<CParticleEffect*>(m_pObject->GetContainer(0)->GetElement(0));
    EXPECT_TRUE(e->IsAlive());
}

}  // namespace CALYXO_TEST_FILE
