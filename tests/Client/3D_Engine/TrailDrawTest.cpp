// Trails on a real Direct3D 9 device under Wine: a kind-4 trail in the upper half of the view and
// a kind-6 ribbon in the lower half, each one particle moved across the view for 20 updates,
// registered through the display list and drawn by their builders; the read-back image shows
// each path lit where it ran and dark where it did not.
#include "BmpFile.h"
#include "DeviceFixture.h"

#include "Client/3D_Engine/Effect/EffectDisplayList.h"
#include "Client/3D_Engine/Effect/EffectEngine.h"
#include "Client/3D_Engine/Effect/EffectSystem.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGroup.h"
#include "Client/3D_Engine/Effect/Particles/ParticleProgram.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "tools/DataWriters/Effects/ParticleRecordWriters.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;
using namespace tools;

constexpr float kPi = 3.14159265f;

// One trail group of the kind with its callback-item template and program.
std::vector<uint8_t> TrailImage(int32_t kind)
{
    // Position, width, alpha and item numbers differ by kind through this flag; a kind other than
    // PG_RIBBON would be written with the trail's offsets.
    const bool ribbon = kind == PG_RIBBON;
    CEffectImageBuilder b;
    S_TRAIL_GROUP_DESC d;
    d.common.nKind = kind;
    d.common.nBlockA = 1;
    d.common.nBlockB = 4;
    d.common.nLifeFlags = 0;
    d.common.templateLabel = "template";
    d.common.programLabel = "program";
    // Byte offsets into a particle's record. The test below moves the particles by writing floats
    // at these same offsets, 48 for the trail and 96 for the ribbon, so a change here must be made
    // there too.
    d.common.entries[PE_WORLD_POSITION] = ribbon ? 96 : 48;
    d.common.entries[PE_SCALAR_SIZE] = ribbon ? 124 : 76;       // width
    d.common.entries[PE_SCALAR_SIZE + 1] = ribbon ? 120 : 72;   // base alpha
    if (ribbon)
        d.common.entries[PE_SIZE] = 64;                         // side axis
    d.nSamples = 16;
    // Equal to the time step the test passes to each update. Sixteen samples at 0.05 span 0.8 of
    // the 1.0 that 20 updates run.
    d.fInterval = 0.05f;
    WriteTrailGroup(b, d);
    // The group written above names its template and program by label before either exists in the
    // image, so the label strings here must match those in the descriptor exactly.
    b.Label("template");
    S_TRAIL_TEMPLATE_DESC t;
    t.nKind = kind;
    t.nSamples = 16;
    t.nColour = 0xFFFFFFFFu;
    t.fWidth = 1.0f;
    t.fBaseAlpha = 1.0f;
    // PE_SIZE points at offset 64, so 68 is one float further, the y component. Setting it alone
    // to 1 gives the upright side axis, which spreads the ribbon vertically while it runs along x.
    if (ribbon)
        t.floats = {{68, 1.0f}};   // side axis (0, 1, 0)
    WriteTrailTemplate(b, t);
    b.Label("program");
    // Both kinds share this sequence of steps. The ribbon differs in its item number, its kind
    // state argument and one more SETUP_SCALE that goes in ahead of SETUP_PLACE.
    std::vector<std::pair<int16_t, int16_t>> program = {{SETUP_ITEM, int16_t(ribbon ? 5 : 4)}, {SETUP_SCALE, 2}};
    if (ribbon)
        program.push_back({SETUP_SCALE, 4});
    program.push_back({SETUP_PLACE, 0});
    program.push_back({SETUP_KIND_STATE, int16_t(ribbon ? 1 : 0)});
    WriteParticleProgram(b, program);
    return b.Finish();
}

// Fixture that holds an effect system, a display list, a lit scene context and a camera for one
// test. Groups are loaded into the effect system's own pool, so they and their images must be gone
// before that system is released.
class TrailDraw : public test3d::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone; without this check
        // the code would go on to use a device that may not exist.
        ASSERT_FALSE(HasFatalFailure());
        const S_EFFECT_SYSTEM_PARAMS params = {1024, 512u * 1024u, 64u * 1024u, 256u * 1024u};
        m_pEffects = CreateEffectSystem(m_pDevice, &params, nullptr);
        ASSERT_NE(m_pEffects, nullptr);
        m_pList = m_pEffects->CreateDisplayList(256, 1, nullptr, nullptr, 0);
        ASSERT_NE(m_pList, nullptr);
        m_pScene = CreateScene(m_pDevice, 65536, nullptr);
        ASSERT_NE(m_pScene, nullptr);
        m_pContext = m_pScene->CreateContext(0x9002);
        ASSERT_NE(m_pContext, nullptr);
        const S_VECTOR4 light[2] = {{0, 0, -1, 0}, {1, 1, 1, 1}};
        m_pContext->SetDirectionalLights(1, light);
        m_pContext->SetAmbient({1, 1, 1, 1});
        // The eye is 10 units from the plane z = 0 and the field of view is pi/2, so half the
        // visible height is 10 * tan(pi/4) = 10. The pixel boxes in the test are worked out from
        // this.
        m_Camera.Setup({0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.0f, kPi / 2, 1.0f, 1024.0f, 1.0f, 1.0f);
        m_Camera.Update(true, true);
    }
    void TearDown() override
    {
        // A group lives inside its image's memory, so groups are released first and the images
        // freed after them. Both steps need the pools, which go with the effect system further
        // down.
        for (S_PARTICLE_GROUP* g : m_Groups)
            ParticleGroup::Release(g);
        for (uint8_t* image : m_Images)
            m_pEffects->GetPoolA().Free(image);
        // GoogleTest runs TearDown even when SetUp stopped at an ASSERT, so each pointer may still
        // be null here. In that case the two lists above are empty and their loops do nothing.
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
    // Copies the bytes into pool memory and turns that copy into a live group in place. Returns
    // null if allocation, validation or preparation fails; the caller never frees the result,
    // since TearDown does.
    S_PARTICLE_GROUP* Load(const std::vector<uint8_t>& bytes)
    {
        auto* image = static_cast<uint8_t*>(m_pEffects->GetPoolA().Alloc(uint32_t(bytes.size())));
        if (!image)
            return nullptr;
        // Recorded before validation, so the memory is given back in TearDown even when a later
        // step returns null.
        m_Images.push_back(image);
        std::memcpy(image, bytes.data(), bytes.size());
        // The check comes before the cast below, so bytes that fail it are never used as a group.
        // A result of 0 means refusal.
        if (ParticleGroup::Validate(image, uint32_t(bytes.size()), 0) == 0)
            return nullptr;
        auto* g = reinterpret_cast<S_PARTICLE_GROUP*>(image);
        ParticleGroup::ClearRunTime(g);
        ParticleGroup::Reset(g, nullptr);
        if (!ParticleGroup::Prepare(g, &m_pEffects->GetPoolA(), m_pEffects->GetParticlePool()))
            return nullptr;
        // Reached only after Prepare succeeded, so TearDown calls Release on prepared groups
        // alone.
        m_Groups.push_back(g);
        return g;
    }

    CEffectSystem* m_pEffects = nullptr;
    CDX9EffectDisplayList* m_pList = nullptr;
    CScene* m_pScene = nullptr;
    CSceneContext* m_pContext = nullptr;
    CCamera m_Camera;
    std::vector<uint8_t*> m_Images;
    std::vector<S_PARTICLE_GROUP*> m_Groups;
};

// Lit pixels (any channel above 64) in a box of the image.
uint32_t LitIn(const std::vector<uint32_t>& px, uint32_t width, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1)
{
    // The box is half open: x1 and y1 are not counted. Nothing is clipped, so the caller must keep
    // x1 within width and y1 within the image's height.
    uint32_t n = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) {
            const uint32_t c = px[y * width + x];
            // The top byte is ignored, so opaque black 0xFF000000 counts as dark, while 0xFF410000
            // is lit because 0x41 is 65.
            if (((c >> 16) & 0xFF) > 64 || ((c >> 8) & 0xFF) > 64 || (c & 0xFF) > 64)
                ++n;
        }
    return n;
}

} // namespace

TEST_F(TrailDraw, ATrailAndARibbonShowWhereTheirParticlesRan)
{
    S_PARTICLE_GROUP* trail = Load(TrailImage(PG_TRAIL));
    S_PARTICLE_GROUP* ribbon = Load(TrailImage(PG_RIBBON));
    ASSERT_NE(trail, nullptr);
    ASSERT_NE(ribbon, nullptr);
    const S_MATRIX44 m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    uint8_t* a = ParticleGroup::EmitParticle(trail, nullptr, m, {-8, 4, 0, 1}, nullptr, 0.0f);
    uint8_t* b = ParticleGroup::EmitParticle(ribbon, nullptr, m, {-8, -5, 0, 1}, nullptr, 0.0f);
    // The loop writes straight through both pointers, so a null from either emission has to stop
    // the test here.
    ASSERT_TRUE(a && b);
    // From x = -8 to x = 0 (the view spans -10..10 at the particles' depth), in 20 steps.
    for (int update = 1; update <= 20; ++update) {
        // Runs from -7.6 at the first update to -8 + 0.4 * 20 = 0 at the last. It is stored before
        // Update is called, so each update sees the new place.
        const float x = -8.0f + 0.4f * float(update);
        reinterpret_cast<float*>(a + 48)[0] = x;
        reinterpret_cast<float*>(b + 96)[0] = x;
        ParticleGroup::Update(trail, 0.05f, true, nullptr);
        ParticleGroup::Update(ribbon, 0.05f, true, nullptr);
    }
    // Drawing to the list and drawing to the screen are separate: the groups register between
    // Begin and End, and the device shows the result when the list is drawn inside its scene.
    ASSERT_TRUE(m_pEffects->BeginDisplayList(m_pList, &m_Camera, nullptr, m_pContext));
    ParticleGroup::Draw(trail, m_pList->GetEngine(), m_pList->GetCamera());
    ParticleGroup::Draw(ribbon, m_pList->GetEngine(), m_pList->GetCamera());
    ASSERT_TRUE(m_pEffects->EndDisplayList());
    // The zero counts at the end rely on this black background.
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000u, 1.0f, 0));
    EXPECT_TRUE(m_pEffects->DrawDisplayList(m_pList, 0));
    m_pDevice->EndScene();
    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_EQ(px.size(), size_t(kWidth * kHeight));
    // Saved ahead of the pixel checks, so the picture is there to look at when one of them fails.
    // The path is taken from the working directory.
    const std::filesystem::path artefact = std::filesystem::absolute("artefacts/TrailFrame.bmp");
    ASSERT_TRUE(test3d::SaveBmp(artefact, px, kWidth, kHeight));
    std::printf("trail frame saved to %s\n", artefact.string().c_str());
    // 64 x 64 pixels over -10..10: the trail's row y = 4 is pixel row 19, the ribbon's band
    // y = -5..-4 rows 44 to 48; both run from column 6 (x = -8) to column 32 (x = 0).
    EXPECT_GT(LitIn(px, kWidth, 8, 30, 16, 23), 30u) << "the trail along its path";
    // The box holds 22 columns by 6 rows, 132 pixels, of which more than 30 must be lit.
    EXPECT_GT(LitIn(px, kWidth, 8, 30, 43, 49), 30u) << "the ribbon along its path";
    // One unit is 3.2 pixels, so column 36 is x = 1.25, clear of the paths' end at x = 0.
    EXPECT_EQ(LitIn(px, kWidth, 36, 64, 0, 64), 0u) << "nothing ahead of the particles";
    // Rows 27 to 36 cover y from about 1.56 down to -1.56.
    EXPECT_EQ(LitIn(px, kWidth, 0, 64, 27, 37), 0u) << "nothing between the two paths";
}

}  // namespace CALYXO_TEST_FILE
