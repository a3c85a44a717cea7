// Beams between actors on a real effect-command task whose instances the fake engine access
// makes: command 45 with the block as its senders write it, one beam per ordered pair, the
// state words and models that end beams, the head and extra effects, the frame flicker with its
// delay, and the band matrix.
#include "EffectFamilyFixture.h"

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Visual/Effects/BeamGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace CALYXO_TEST_FILE {

using namespace effect_test;

namespace {

// The low byte of an id sets where its model stands, so these three characters are at x 100, 1700
// and 1800, and a beam from talker to guard is 100 units long.
constexpr int32_t kPlayer = 0x01000001;
constexpr int32_t kTalker = 0x01000011;
constexpr int32_t kGuard = 0x01000012;
constexpr int32_t kCreature = 0x41000002;
constexpr uint32_t kExtra = 2300;
// A character that is a beam's source must hold this bit, or the next UpdateBeams ends the beam.
constexpr uint32_t kChannelling = 0x20000000u;

// The renderer as beams see it without a device: ready, no buffers, no program, no texture.
class CNoDeviceBeamGraphics : public IBeamGraphics {
public:
    bool IsReady() override { return bReady; }
    qel2::CDX9GraphicsDevice* GetDevice() override { return nullptr; }
    const CShaderPair* GetBeamPair() override { return nullptr; }
    bool AcquireTextureSet(uint32_t fileId, CResourceRef&) override
    {
        // The request is noted before it is refused, so a test can check which texture set a beam
        // asked for although none is handed out.
        textures.push_back(fileId);
        return false;
    }
    bool bReady = true;
    std::vector<uint32_t> textures;
};

// Runs a real effect-command task over fake actors and models. Tests send commands through Send45
// and then look at the beam table and at the count of live effects, which shows whether a beam
// that ended took its effects with it.
class Beams : public ActorFamilyTest {
protected:
    void SetUp() override
    {
        // The own player's id decides the counter a beam's effects are booked on, as the two
        // category tests show.
        m_Actors.nOwn = kPlayer;
        // The table gets its graphics before the first command, because making a beam asks them
        // whether the renderer is ready.
        m_Families.GetBeams().SetGraphics(&m_BeamGraphics);
        // Definitions 2210 to 2213 are the heads of kinds 0 to 3; kExtra is the optional second
        // effect.
        StartTask({2210u, 2211u, 2212u, 2213u, kExtra});
        for (int32_t id : {kPlayer, kTalker, kGuard})
            Character(id);
        // The creature's nCharacter is not set here, which is what exempts it from the source's
        // state check.
        m_Actors.AddActor(kCreature, 4);
        Model(kCreature, {0.0f, 0.0f, 0.0f});
    }
    // A channelling character whose model stands at (100 x n, 0, 0) for its id's low byte n.
    void Character(int32_t id)
    {
        // The state test calls this again for ids that exist already, to put back a state word it
        // changed or a model it erased.
        S_EFFECT_ACTOR& a = m_Actors.AddActor(id, 1);
        a.nCharacter = 1;
        a.nStateWord = kChannelling;
        Model(id, {100.0f * static_cast<float>(id & 0xFF), 0.0f, 0.0f});
    }
    void Model(int32_t id, S_VECTOR4 at)
    {
        // Callers give three coordinates only; a position needs w = 1.
        at.w = 1.0f;
        m_Actors.AddModel(id).vPosition = at;
    }
    // Command 45 as its senders build it: six words, the delay, the add word.
    void Send45(int32_t source, int32_t target, int32_t kind, int32_t extra, float delay, int32_t add)
    {
        // The message carries just the address of this local block, which is gone when Send45
        // returns, so the handler has to read it during the call.
        const S_EFFECT_COMMAND45 block = {{source, target, kind, extra, 0, 0}, delay, add};
        m_Task.HandleMessage(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 45,
                                            reinterpret_cast<TaskPayloadWord>(&block)));
    }
    CBeamTable& Table() { return m_Families.GetBeams(); }

    CNoDeviceBeamGraphics m_BeamGraphics;
};

TEST_F(Beams, TheCommandBlockIsReadAsItsSendersWriteIt)
{
    Send45(kTalker, kGuard, 2028, static_cast<int32_t>(kExtra), 0.5f, 1);
    const CBeamEffect* beam = Table().Find(kTalker, kGuard);
    ASSERT_NE(nullptr, beam);
    EXPECT_EQ(1, beam->GetKind());
    EXPECT_FLOAT_EQ(0.5f, beam->GetDelay());
    CEffectInstance* head = m_Task.FindEffect(beam->GetHeadHandle());
    CEffectInstance* extra = m_Task.FindEffect(beam->GetExtraHandle());
    ASSERT_NE(nullptr, head);
    ASSERT_NE(nullptr, extra);
    // Each definition names its own effect file: the head of kind 1 is 2211.
    EXPECT_EQ(std::vector<uint32_t>({0x05000000u | 2211u, 0x05000000u | kExtra}),
              std::vector<uint32_t>(m_Graphics.files.end() - 2, m_Graphics.files.end()));
    // One request is made for the whole beam, and its refusal does not keep the beam out of the
    // table.
    EXPECT_EQ(std::vector<uint32_t>{kBeamTextureSetId}, m_BeamGraphics.textures);

    // The action end's block: zeros and the add word 0.
    Send45(kTalker, kGuard, 0, 0, 0.0f, 0);
    // Removal matches on source and target alone: kind, extra and delay are 0 here, unlike in the
    // add, and both the head and the extra effect still end.
    EXPECT_EQ(nullptr, Table().Find(kTalker, kGuard));
    EXPECT_TRUE(Table().GetSources().empty());
    EXPECT_EQ(0u, m_Task.GetLiveCount());

    // A payload of 0 means there is no block, and the command must then leave the table as it is.
    m_Task.HandleMessage(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 45, 0));
    EXPECT_EQ(0u, Table().GetBeamCount());
}

TEST_F(Beams, KindsComeFromTheKindDefinitionAndChooseHeadAndColour)
{
    // A head is 2210 plus the kind, so 2029 gives kind 2 and head 2212. Definitions without a kind
    // of their own, such as 0 and 2030, fall back to kind 0. Kinds 0 and 3 share the same red, so
    // red alone does not tell them apart.
    const struct {
        int32_t nDefinition;
        int32_t nKind;
        uint32_t nHead;
        float fRed;
    } kCases[] = {
        {2028, 1, 2211, 0.7412f}, {2029, 2, 2212, 0.6863f}, {2071, 3, 2213, 0.4588f}, {0, 0, 2210, 0.4588f},
        {2030, 0, 2210, 0.4588f},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(c.nKind, CBeamEffect::KindOf(c.nDefinition)) << c.nDefinition;
        EXPECT_EQ(c.nHead, CBeamEffect::HeadDefinition(c.nKind)) << c.nDefinition;
        EXPECT_FLOAT_EQ(c.fRed, CBeamEffect::KindColour(c.nKind)[0]) << c.nDefinition;
        EXPECT_FLOAT_EQ(1.0f, CBeamEffect::KindColour(c.nKind)[3]) << c.nDefinition;
    }
}

TEST_F(Beams, OnePerOrderedPairAndTheLastBeamTakesItsSourceAlong)
{
    // The adds of a row are sent before its removes. Counting sources apart from beams shows that
    // a source entry is shared by its targets and goes only with the last of them.
    const struct {
        const char* pWhat;
        std::vector<std::pair<int32_t, int32_t>> adds;
        std::vector<std::pair<int32_t, int32_t>> removes;
        size_t nBeams;
        size_t nSources;
    } kCases[] = {
        {"a repeated add changes nothing", {{kTalker, kGuard}, {kTalker, kGuard}}, {}, 1, 1},
        {"the reverse pair is a second beam", {{kTalker, kGuard}, {kGuard, kTalker}}, {}, 2, 2},
        {"two targets share the source", {{kTalker, kGuard}, {kTalker, kPlayer}}, {}, 2, 1},
        {"one of two removed keeps the source", {{kTalker, kGuard}, {kTalker, kPlayer}}, {{kTalker, kGuard}}, 1, 1},
        {"the last removed takes the source", {{kTalker, kGuard}}, {{kTalker, kGuard}}, 0, 0},
        {"removing a pair that is not there", {{kTalker, kGuard}}, {{kGuard, kTalker}}, 1, 1},
        {"a target without a model makes none", {{kTalker, 0x01000099}}, {}, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pWhat);
        // The table lives through the whole loop, so a row has to start by clearing what the row
        // before left.
        Table().DestroyAllBeams();
        for (const auto& pair : c.adds)
            Send45(pair.first, pair.second, 0, 0, 0.0f, 1);
        for (const auto& pair : c.removes)
            Send45(pair.first, pair.second, 0, 0, 0.0f, 0);
        EXPECT_EQ(c.nBeams, Table().GetBeamCount());
        EXPECT_EQ(c.nSources, Table().GetSources().size());
        // Every beam holds its one head effect and nothing else is alive.
        EXPECT_EQ(c.nBeams, m_Task.GetLiveCount());
    }
}

TEST_F(Beams, NothingIsMadeBeforeTheRendererIsUp)
{
    // The add is dropped rather than kept for later, and no head effect may be left behind without
    // a beam.
    m_BeamGraphics.bReady = false;
    Send45(kTalker, kGuard, 0, 0, 0.0f, 1);
    EXPECT_EQ(0u, Table().GetBeamCount());
    EXPECT_EQ(0u, m_Task.GetLiveCount());
}

TEST_F(Beams, StateWordsAndMissingModelsEndBeamsInTheUpdate)
{
    // A beam ends when the source or the target has (state & 0x300) == 0x100. A target state of
    // 0x100 therefore ends it, while 0x200 and 0x300 do not. The channelling bit is asked of the
    // source only: the first row keeps its beam with a target state of 0, and in the second row
    // the target's bit does not help.
    const struct {
        const char* pWhat;
        int32_t nSource;
        int32_t nTarget;
        uint32_t nSourceState;
        uint32_t nTargetState;
        bool bDropModel;
        bool bKept;
    } kCases[] = {
        {"both channelling characters", kTalker, kGuard, kChannelling, 0, false, true},
        {"the source lost its channelling bit", kTalker, kGuard, 0, kChannelling, false, false},
        {"the source's bits 0x300 at 0x100", kTalker, kGuard, kChannelling | 0x100u, 0, false, false},
        {"the target's bits 0x300 at 0x100", kTalker, kGuard, kChannelling, 0x100u, false, false},
        {"bits 0x300 at 0x300 end nothing", kTalker, kGuard, kChannelling | 0x300u, 0x200u, false, true},
        {"a creature source is not asked for its state", kCreature, kGuard, 0, 0, false, true},
        {"the target's model is gone", kTalker, kGuard, kChannelling, 0, true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pWhat);
        Table().DestroyAllBeams();
        Character(kTalker);
        Character(kGuard);
        // The beam is made while both ends are in order and the states are changed afterwards, so
        // it is the update that ends it and not a refused add.
        Send45(c.nSource, c.nTarget, 0, 0, 0.0f, 1);
        ASSERT_EQ(1u, Table().GetBeamCount());
        // The creature's state word is left alone, since its row is about a source that is not
        // asked.
        if (m_Actors.actors[c.nSource].nCharacter)
            m_Actors.actors[c.nSource].nStateWord = c.nSourceState;
        m_Actors.actors[c.nTarget].nStateWord = c.nTargetState;
        if (c.bDropModel)
            m_Actors.models.erase(c.nTarget);
        Table().UpdateBeams(0.01f);
        EXPECT_EQ(c.bKept ? 1u : 0u, Table().GetBeamCount());
        EXPECT_EQ(c.bKept ? 1u : 0u, Table().GetSources().size());
        EXPECT_EQ(c.bKept ? 1u : 0u, m_Task.GetLiveCount());
    }
}

TEST_F(Beams, TheHeadStandsOnTheSourcePointAndTheExtraStretchesToTheTarget)
{
    Send45(kTalker, kGuard, 0, static_cast<int32_t>(kExtra), 0.0f, 1);
    const CBeamEffect* beam = Table().Find(kTalker, kGuard);
    ASSERT_NE(nullptr, beam);
    // Without a bone matrix the first point is the model position raised by 100.
    EXPECT_FLOAT_EQ(100.0f * 0x11, beam->GetSourcePoint().x);
    EXPECT_FLOAT_EQ(100.0f, beam->GetSourcePoint().y);
    EXPECT_FLOAT_EQ(100.0f * 0x12, beam->GetTargetPoint().x);
    // Moving the model is enough: the update reads both points again. The beam pointer stays
    // usable because this update keeps the beam.
    m_Actors.models[kGuard].vPosition = {100.0f * 0x11, 0.0f, 300.0f, 1.0f};
    Table().UpdateBeams(0.01f);
    EXPECT_FLOAT_EQ(300.0f, beam->GetTargetPoint().z);
    // Owned by somebody else's pair: category 3.
    EXPECT_EQ(5, m_Task.FindEffect(beam->GetHeadHandle())->m_nCategory);
}

TEST_F(Beams, ABeamOfTheOwnPlayerCountsInTheOwnCategory)
{
    // The own player may be at either end, source in the first pair and target in the second.
    for (const auto& pair : {std::make_pair(kPlayer, kGuard), std::make_pair(kTalker, kPlayer)}) {
        Send45(pair.first, pair.second, 0, 0, 0.0f, 1);
        const CBeamEffect* beam = Table().Find(pair.first, pair.second);
        ASSERT_NE(nullptr, beam);
        // Category 2 counts on counter 4 in these tables.
        EXPECT_EQ(4, m_Task.FindEffect(beam->GetHeadHandle())->m_nCategory);
    }
}

TEST_F(Beams, CommandTwentyFiveAndTheResetEndEveryBeam)
{
    Send45(kTalker, kGuard, 0, static_cast<int32_t>(kExtra), 0.0f, 1);
    Send45(kGuard, kTalker, 0, 0, 0.0f, 1);
    // Two heads and one extra effect make three live effects for two beams.
    ASSERT_EQ(3u, m_Task.GetLiveCount());
    m_Task.HandleMessage(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 25));
    EXPECT_EQ(0u, Table().GetBeamCount());
    EXPECT_EQ(0u, m_Task.GetLiveCount());
    Send45(kTalker, kGuard, 0, 0, 0.0f, 1);
    // The table is empty after command 25, so a new beam is needed for the reset to have something
    // to end.
    ASSERT_EQ(1, m_Task.Reset());
    EXPECT_EQ(0u, Table().GetBeamCount());
}

class BeamFlicker : public Beams {
protected:
    void TearDown() override
    {
        // The beam was made with the base fixture's task, actors and points, so it goes before
        // those are taken down.
        m_pBeam.reset();
        Beams::TearDown();
    }
    // Makes a beam outside the table, so that a test alone moves its clock. Another call destroys
    // the earlier beam, and references to it then dangle. The result of Setup is not checked,
    // because these graphics have no program or texture to give, and frames and points work
    // without them.
    CBeamEffect& MakeBeam(float delay)
    {
        m_pBeam = std::make_unique<CBeamEffect>(m_Task, m_Actors, m_Families.GetPoints(), kTalker, 0, kGuard, 0);
        m_pBeam->Setup(m_BeamGraphics, 0, 0, delay, false);
        return *m_pBeam;
    }
    std::unique_ptr<CBeamEffect> m_pBeam;
};

TEST_F(BeamFlicker, WithADelayTheFrameHoldsUntilTheDelayIsSpent)
{
    CBeamEffect& beam = MakeBeam(0.5f);
    // 24 steps of 0.02 s come to 0.48 s, just short of the delay. The ten steps after them reach
    // 0.68 s, which is 0.18 s past it and leaves room for a frame change.
    for (int i = 0; i < 24; ++i) {
        beam.Animate(0.02f);
        ASSERT_EQ(0, beam.GetFrame()) << "after " << (i + 1) * 0.02f << " s";
    }
    for (int i = 0; i < 10; ++i)
        beam.Animate(0.02f);
    EXPECT_NE(0, beam.GetFrame());
    // The eight frames are an eighth of the texture apart, so frame 3 would give 0.375.
    EXPECT_FLOAT_EQ(beam.GetFrame() * 0.125f, beam.GetTexMove()[0]);
}

TEST_F(BeamFlicker, FramesChangeAtMostEveryEightyMillisecondsAndNeverRepeat)
{
    for (uint32_t seed : {1u, 7u, 0x12345678u, 0xFFFFFFFFu}) {
        CBeamEffect& beam = MakeBeam(0.0f);
        beam.SetRandomSeed(seed);
        // The step does not divide 0.08 evenly. Seven steps make 0.091 s and a change, with 0.011
        // s left over; the next change then needs only six steps, or 0.078 s.
        constexpr float kStep = 0.013f;
        constexpr int kSteps = 2000;
        int previous = beam.GetFrame();
        float sinceChange = 0.0f;
        int changes = 0;
        std::set<int> seen;
        for (int i = 0; i < kSteps; ++i) {
            beam.Animate(kStep);
            sinceChange += kStep;
            // The frame timer carries what is left over 0.08 s, so a change may come one step
            // early, never more.
            if (beam.GetFrame() == previous) {
                // This bound also catches a repeated frame: if the new frame equalled the old one,
                // the time would run on towards 0.16 s, well past the 0.093 s allowed.
                ASSERT_LT(sinceChange, CBeamEffect::kFrameSeconds + kStep + 1e-4f) << seed << " stuck at " << i;
                continue;
            }
            EXPECT_GT(sinceChange, CBeamEffect::kFrameSeconds - kStep) << seed;
            sinceChange = 0.0f;
            ++changes;
            previous = beam.GetFrame();
            seen.insert(previous);
            ASSERT_GE(previous, 0);
            ASSERT_LT(previous, 8);
        }
        // The time carried over must not raise the overall rate: 2000 steps are 26 s, which allows
        // at most 325 changes.
        EXPECT_LE(changes * CBeamEffect::kFrameSeconds, kSteps * kStep + 1e-3f) << seed;
        EXPECT_EQ(8u, seen.size()) << seed;
    }
}

TEST_F(BeamFlicker, TheBandMatrixFacesTheCameraAndSpansTheBeam)
{
    // Row 0 is the whole way from source to target, row 1 runs across the band with length 50, row
    // 2 is a unit vector to the eye's side and row 3 is the source point. Row 1 follows the
    // direction of row 0 crossed with row 2: x cross -z gives +y in the first case.
    const struct {
        const char* pWhat;
        S_VECTOR4 source, target, eye;
        float afRows[4][4];
    } kCases[] = {
        {"along x seen from -z", {0, 0, 0, 1}, {100, 0, 0, 1}, {0, 0, -500, 1},
         {{100, 0, 0, 0}, {0, 50, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}},
        {"along z seen from above", {0, 0, 0, 1}, {0, 0, 100, 1}, {0, 500, 0, 1},
         {{0, 0, 100, 0}, {-50, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}},
        {"coincident points have length 0 along z", {10, 20, 30, 1}, {10, 20, 30.001f, 1}, {10, 520, 30, 1},
         {{0, 0, 0, 0}, {-50, 0, 0, 0}, {0, 1, 0, 0}, {10, 20, 30, 1}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pWhat);
        // The first point lies 100 above the model, so the model is put 100 lower; a source y of
        // 20 needs a model y of -80.
        m_Actors.models[kTalker].vPosition = {c.source.x, c.source.y - 100.0f, c.source.z, 1.0f};
        m_Actors.models[kGuard].vPosition = {c.target.x, c.target.y - 100.0f, c.target.z, 1.0f};
        CBeamEffect& beam = MakeBeam(0.0f);
        // The matrix is built from the beam's stored points, so they are refreshed from the models
        // first.
        ASSERT_TRUE(beam.UpdatePoints());
        qel2::CCamera camera;
        camera.vEye = c.eye;
        const S_MATRIX44 m = BeamMatrix(beam, camera);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(c.afRows[r][k], m.m[r][k], 1e-3f) << r << "," << k;
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
