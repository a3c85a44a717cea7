// Particles on a real Direct3D 9 device under Wine: an emitter with a sphere-surface velocity
// volume feeds a quad group (gravity, drag, an alpha curve) from the frame of a container that
// hangs under a camera; 60 updates of 1/60 s from a fixed seed, each drawn through the display
// list and read back. The live count follows the rate and the particles' centroid falls.
#include "BmpFile.h"
#include "DeviceFixture.h"

#include "Client/3D_Engine/Effect/EffectContainer.h"
#include "Client/3D_Engine/Effect/EffectDisplayList.h"
#include "Client/3D_Engine/Effect/EffectEmitterVolume.h"
#include "Client/3D_Engine/Effect/EffectEngine.h"
#include "Client/3D_Engine/Effect/EffectPropertyAnimator.h"
#include "Client/3D_Engine/Effect/EffectSystem.h"
#include "Client/3D_Engine/Effect/Particles/ParticleEmitter.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGroup.h"
#include "Client/3D_Engine/Effect/Particles/ParticleMotion.h"
#include "Client/3D_Engine/Effect/Particles/ParticleProgram.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "tools/DataWriters/Effects/ParticleRecordWriters.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;
using namespace tools;

constexpr float kPi = 3.14159265f;
// Black adds nothing to the brightness sum in the test. Any other colour would weigh in with the
// whole screen and pull the centroid towards the middle.
constexpr uint32_t kBackground = 0x000000u;

// Group 0, template 320, program, integrator, forces, animators, emitter and its records.
std::vector<uint8_t> FallingSparks(size_t* emitterAt)
{
    CEffectImageBuilder b;
    // Has to be the first record, because the test casts the start of the image to
    // S_PARTICLE_GROUP.
    b.Label("group");
    S_PARTICLE_GROUP_DESC d;
    d.nFlags = kGroupFlagEnabled | kGroupFlagPoolBlocks | kGroupFlagGrowFromPool;
    d.nBlockA = 1;
    d.nBlockB = 64;
    d.nLifeFlags = kLifeDiesOfAge;
    // Records refer to each other by label, often before the target is written, so each name must
    // match a b.Label call further down.
    d.templateLabel = "template";
    d.programLabel = "program";
    d.integratorLabel = "mi";
    d.animatorLabels = {"alpha"};
    // The entries are byte offsets within a particle's record and have to fit the 128 bytes the
    // template declares. World and local position share offset 64. The alpha curve is given the
    // same 88 as PE_VALUE, so the two must change together.
    d.entries[PE_VALUE] = 88;
    d.entries[PE_WORLD_POSITION] = 64;
    d.entries[PE_LOCAL_POSITION] = 64;
    d.entries[PE_VELOCITY] = 96;
    d.entries[PE_MASS] = 112;
    d.entries[PE_DRAG] = 116;
    d.entries[PE_SCALAR_SIZE] = 36;       // width and height, scaled from the template
    d.entries[PE_SCALAR_SIZE + 1] = 40;
    d.sequencerLabel = "frames";
    WriteParticleGroup(b, d);
    b.Label("template");
    S_QUAD_TEMPLATE_DESC t;
    t.nRecordSize = 128;
    t.fWidth = 0.8f;
    t.fHeight = 0.8f;
    t.nColour = 0xFFFFFFFFu;
    t.nSecondAlpha = 0xFF;
    WriteQuadTemplate(b, t);
    b.Label("program");
    WriteParticleProgram(b, {{SETUP_ITEM, 0}, {SETUP_SCALE, 2}, {SETUP_PLACE, 1}, {SETUP_VELOCITY, 1}, {SETUP_EMITTER_VALUE, 0},
                             {SETUP_EMITTER_VALUE, 1}, {SETUP_EMITTER_VALUE, 2}});
    b.Label("frames");
    WriteFrameSequencer(b, 0, 0, {0, 0, 1, 1});
    b.Label("mi");
    WriteForcesIntegrator(b, {"gravity", "drag"});
    b.Label("gravity");
    // Pulls along negative y. The test's camera has positive y as up, so the sparks move down the
    // image.
    WriteVectorForce(b, FORCE_GRAVITY, {0, -20, 0, 0});
    b.Label("drag");
    WritePlainForce(b, FORCE_DRAG);
    // Alpha from 1 down to 0.5 over the life, written into the colour's alpha byte.
    b.Label("alpha");
    WriteAnimatorHeader(b, PA_TO_BYTE, 35);
    // The life is 3 s and the test covers 1 s, so only about the first third of this curve is ever
    // drawn.
    WriteCurveAnimator(b, PA_CURVE_LIFE, 124, 92, 88, 0, 0.0f, 0, {0, 1, 1, -0.5f, 0, 0, 0});
    *emitterAt = b.Size();
    b.Label("emitter");
    S_PARTICLE_EMITTER_DESC e;
    e.group = "group";
    e.rate = "rate";
    e.velocityVolume = "sphere";
    e.life = "life";
    e.mass = "mass";
    // Not named "drag", since that label already belongs to the force.
    e.drag = "dragValue";
    WriteParticleEmitter(b, e);
    // The rate works per update here: two sparks each time. A life of 3 s outlasts the 60 updates
    // of 1/60 s, so none dies and the count reaches 120.
    const std::pair<const char*, float> values[] = {{"rate", 2.0f}, {"life", 3.0f}, {"mass", 1.0f}, {"dragValue", 0.5f}};
    for (const auto& v : values) {
        b.Label(v.first);
        WriteParamRecord(b, Const(v.second));
    }
    b.Label("sphere");
    const Mat44 id = IdentityMat44();
    // Radius 2 over the whole sphere: theta 0..2 pi, the cosine band -1..1 kept with it.
    WriteEmitterVolume(b, EV_SPHERE_SURFACE, id.data(), {2.0f, 0.0f, 2 * kPi, 0.0f, kPi, -1.0f, 1.0f});
    return b.Finish();
}

// Passes registrations on to the display list and counts them.
class CCountingEngine : public IEffectEngine {
public:
    // Keeps only a pointer, so the wrapped engine must outlive this object.
    explicit CCountingEngine(IEffectEngine* next) : m_pNext(next) {}
    void Register(const S_EFFECT_PRIMITIVE* item, float depth, const void* extra) override
    {
        ++count;
        m_pNext->Register(item, depth, extra);
    }
    uint32_t count = 0;

private:
    IEffectEngine* m_pNext;
};

// Sets up what a particle frame needs: an effect system with its display list, a scene with a lit
// context, and a camera at z = 10 looking at the origin.
class ParticleDraw : public test3d::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // Stops here if the base found no usable device, as everything below is created from it.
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
        m_Camera.Setup({0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.0f, kPi / 2, 1.0f, 1024.0f, 1.0f, 1.0f);
        m_Camera.Update(true, true);
    }
    void TearDown() override
    {
        // SetUp may have stopped halfway, hence the null checks. The context goes before the scene
        // that made it and the list before its effect system; the device is left to the base class
        // at the end.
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

    CEffectSystem* m_pEffects = nullptr;
    CDX9EffectDisplayList* m_pList = nullptr;
    CScene* m_pScene = nullptr;
    CSceneContext* m_pContext = nullptr;
    CCamera m_Camera;
};

} // namespace

TEST_F(ParticleDraw, SparksFromAContainerUnderACameraFallFrameByFrame)
{
    size_t emitterAt = 0;
    const std::vector<uint8_t> bytes = FallingSparks(&emitterAt);
    ASSERT_FALSE(bytes.empty());
    // The image lives in the effect system's own pool, the same one Prepare is given and the one
    // that takes the memory back at the end.
    auto* image = static_cast<uint8_t*>(m_pEffects->GetPoolA().Alloc(uint32_t(bytes.size())));
    ASSERT_NE(image, nullptr);
    std::memcpy(image, bytes.data(), bytes.size());
    const uint32_t size = uint32_t(bytes.size());
    // Checks the record at that offset before anything is cast to it; a good record yields its
    // size.
    ASSERT_EQ(ValidateParticleEmitter(image, size, uint32_t(emitterAt)), kParticleEmitterSize);
    // Both pointers lead into the image and are valid only until it is freed.
    auto* group = reinterpret_cast<S_PARTICLE_GROUP*>(image);
    auto* emitter = reinterpret_cast<S_PARTICLE_EMITTER*>(image + emitterAt);
    // The bytes were copied from a written image, so the run-time fields are cleared before Reset
    // and Prepare put the group to use.
    ParticleGroup::ClearRunTime(group);
    S_PARTICLE_EMITTER::ClearRunTime(emitter);
    ParticleGroup::Reset(group, nullptr);
    ASSERT_TRUE(ParticleGroup::Prepare(group, &m_pEffects->GetPoolA(), m_pEffects->GetParticlePool()));
    S_PARTICLE_EMITTER::Reset(emitter);

    // The container hangs 3 above and 10 in front of a camera standing at z = 10: it sits at
    // (0, 3, 0), the top of the view. Its frame follows it from user slot 0.
    CCamera holder;
    holder.Setup({0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.0f, kPi / 2, 1.0f, 1024.0f, 1.0f, 1.0f);
    holder.Update(true, true);
    CEffectContainer container;
    container.SetParent(&holder, 0);
    S_MATRIX44 local = {};
    local.m[0][0] = local.m[1][1] = local.m[2][2] = local.m[3][3] = 1.0f;
    // The translation stands in the fourth row of the matrix, which is also where the loop reads
    // the frame's position.
    local.m[3][1] = 3.0f;
    local.m[3][2] = -10.0f;
    container.SetLocalMatrix(local);
    // The slot carries the container's own address as an integer, so the container must stay alive
    // while the frame is refreshed.
    container.SetUserValue(0, reinterpret_cast<uintptr_t>(&container));
    S_ATTACH_FRAME frame = {};
    frame.nSize = 240;
    frame.nKind = AF_NODE;
    frame.nRefCount = 1;
    frame.nSlotA = 0;
    frame.nSlotB = -1;

    // Seeds the C library's generator, so that repeated runs draw the same sequence.
    std::srand(1234);
    std::vector<float> centroidY;
    // Declared outside the loop because the last frame's pixels are saved after it.
    std::vector<uint32_t> px;
    const float dt = 1.0f / 60.0f;
    for (int update = 1; update <= 60; ++update) {
        if (!S_ATTACH_FRAME::Refresh(&frame, &container))
            S_ATTACH_FRAME::Advance(&frame, dt);
        // Existing sparks move before new ones are emitted, so a spark is first drawn where it was
        // born and starts to fall in the next update.
        ParticleGroup::Update(group, dt, true, nullptr);
        const S_VECTOR4 at = {frame.matrix.m[3][0], frame.matrix.m[3][1], frame.matrix.m[3][2], 1.0f};
        S_PARTICLE_EMITTER::Emit(emitter, frame.matrix, at, {0, 0, 0, 0}, S_EVAL_CONTEXT{}, nullptr, 0.0f);
        EXPECT_EQ(ParticleGroup::LiveParticles(group, nullptr, 0), uint32_t(2 * update)) << "update " << update;

        ASSERT_TRUE(m_pEffects->BeginDisplayList(m_pList, &m_Camera, nullptr, m_pContext));
        // A new counter for each update, so count starts at zero and covers this frame only.
        CCountingEngine engine(m_pList->GetEngine());
        // Draw only registers primitives, one per spark. The list has to be closed by
        // EndDisplayList before DrawDisplayList can render it between BeginScene and EndScene.
        ParticleGroup::Draw(group, &engine, m_pList->GetCamera());
        EXPECT_EQ(engine.count, uint32_t(2 * update)) << "every spark is in view at update " << update;
        ASSERT_TRUE(m_pEffects->EndDisplayList());
        ASSERT_TRUE(m_pDevice->BeginScene(63, CDX9GraphicsDevice::SwapRedBlue(0xFF000000u | kBackground), 1.0f, 0));
        EXPECT_TRUE(m_pEffects->DrawDisplayList(m_pList, 0));
        m_pDevice->EndScene();
        px = ReadBackBuffer();
        ASSERT_EQ(px.size(), size_t(kWidth * kHeight));
        double sum = 0.0, weight = 0.0;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                // Drops the top byte, so only the three colour channels count.
                const uint32_t c = px[y * kWidth + x] & 0xFFFFFFu;
                const double w = double((c >> 16) & 0xFF) + double((c >> 8) & 0xFF) + double(c & 0xFF);
                // Rows are averaged by brightness: equally bright pixels in rows 100 and 102 give
                // (100w + 102w) / 2w = 101.
                sum += w * y;
                weight += w;
            }
        // An empty frame would otherwise divide zero by zero below.
        ASSERT_GT(weight, 0.0) << "particles drawn at update " << update;
        centroidY.push_back(float(sum / weight));
    }
    const std::filesystem::path artefact = std::filesystem::absolute("artefacts/ParticleFrame.bmp");
    ASSERT_TRUE(test3d::SaveBmp(artefact, px, kWidth, kHeight));
    std::printf("particle frame saved to %s\n", artefact.string().c_str());
    // Image rows grow downwards: the centroid's row grows as the sparks fall.
    for (size_t i = 0; i < centroidY.size(); ++i)
        std::printf("%zu:%.2f ", i + 1, centroidY[i]);
    std::printf("\n");
    // Compares updates 16, 31 and 46 with the one 15 earlier. New sparks keep joining at the
    // source and hold the mean back, so neighbouring frames would be a weaker measure.
    for (size_t i = 15; i < centroidY.size(); i += 15)
        EXPECT_GT(centroidY[i], centroidY[i - 15]) << "update " << i + 1;
    // The loop above ends at update 46. This check takes in the last one and asks for a fall of
    // more than two pixel rows in all.
    EXPECT_GT(centroidY.back(), centroidY.front() + 2.0f);
    // The group itself lies in the image, so it must give up its resources before that memory is
    // freed.
    ParticleGroup::Release(group);
    m_pEffects->GetPoolA().Free(image);
}

}  // namespace CALYXO_TEST_FILE
