// The actor render module against a recording host: which models a frame collects, how each
// pass walks them through its queue (flushes, skips, one fading model at a time), which shaders
// each variant binds, and the single-actor draw.
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/Drawing/ActorRenderModule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Runs the actor render module without a device and checks what it asks of its surroundings. The
// fixture joins three parts: a host that logs calls as strings, models that use up queue budget by
// a fixed cost, and the module under test. A test adds models, calls Draw with pass 0 so that the
// module collects them, and then draws other passes, which submit the collected models. The
// submission log and the host's events are then compared with the expected order. DrawActorInSlot
// is the exception and needs no collecting pass first.
class CActorRenderModuleTest;

// A model that costs a fixed number of queue entries and records each submission.
class CCostModel : public CActorModel {
public:
    // budgetIn is the budget before the model takes its cost, so a full value shows that the model
    // started on an empty queue. alphaReference is read from the module at the moment of
    // submission.
    struct S_CALL {
        int32_t pass;
        int32_t budgetIn;
        bool fitted;
        int32_t alphaReference;
    };
    // The log and the module pointer are held by reference, so a model sees whichever module the
    // fixture's pointer names at the time of the draw.
    CCostModel(int32_t id, int32_t cost, float opacity, std::vector<std::pair<int32_t, S_CALL>>& log,
               const CGameActorRenderModule*& module)
        : CActorModel(id, 6), m_nCost(cost), m_Log(log), m_pModule(module)
    {
        m_fOpacity = opacity;
        // The distance equals the id, which lets a test tell from a collected entry's distance
        // which model it came from.
        m_fCameraDistance = static_cast<float>(id);
    }
    // Nothing is written to the queue; only the budget goes down, and only when the whole cost
    // fits. With 2192 left and a cost of 3000 it returns 0 and leaves the budget as it was, and
    // the refused attempt is logged too.
    int32_t Draw(int32_t pass, int32_t& budget, CRenderQueue& queue) override
    {
        const bool fits = queue.IsOpen() && budget >= m_nCost;
        m_Log.push_back({GetActorId(), {pass, budget, fits, m_pModule ? m_pModule->GetAlphaReference() : -1}});
        if (!fits)
            return 0;
        budget -= m_nCost;
        return 1;
    }

private:
    int32_t m_nCost;
    std::vector<std::pair<int32_t, S_CALL>>& m_Log;
    const CGameActorRenderModule*& m_pModule;
};

// Plays both the draw host and the map state sink, so GetStates can hand back the object itself.
// The public fields are switches that a test sets to make a camera, shader, device or scene
// context unavailable.
class CRecordingHost : public IActorDrawHost, public IMapStateSink {
public:
    // The heap works inside the memory vector. Member initialisers run before this body, so the
    // buffer already has its full size here; memory is also declared before heap, so it outlives
    // it.
    CRecordingHost() { heap.Init(memory.data(), static_cast<uint32_t>(memory.size()), 4, 4, 16); }
    bool HasDevice() override { return device; }
    qel2::CCamera* GetCamera(int32_t slot) override { return slot == cameraSlot ? &camera : nullptr; }
    bool InitQueue(CRenderQueue& queue, int32_t buckets, int32_t entries, int32_t items) override
    {
        // Recorded before the queue is set up, so the requested sizes are logged even if Init
        // fails.
        sizes.push_back({buckets, entries, items});
        return queue.Init(&heap, buckets, entries, items);
    }
    // The single = is meant: the outcome is stored for HasSceneContext and returned as the result.
    bool AcquireSceneContext() override { return context = contextAvailable; }
    void ReleaseSceneContext() override { context = false; }
    bool HasSceneContext() override { return context; }
    bool BeginView(const qel2::CCamera&) override
    {
        Log("begin");
        return true;
    }
    void EndView() override { Log("end"); }
    IMapStateSink& GetStates() override { return *this; }
    void DrawRange(CRenderQueue&, bool alpha) override { Log(alpha ? "alpha" : "opaque"); }
    void RestoreDefaultStates() override { Log("defaults"); }
    void ResetDepthBias() override { Log("bias0"); }
    // The address carries the slot number, for example 0x1030 for slot 48, and SetViewShader
    // subtracts 0x1000 to get it back. These pointers must never be dereferenced.
    qel2::CShader* GetTableShader(int32_t slot) override
    {
        // Stand-in addresses: the module only hands them on.
        return missingSlot == slot ? nullptr : reinterpret_cast<qel2::CShader*>(static_cast<uintptr_t>(0x1000 + slot));
    }
    void SetViewShader(int32_t viewSlot, qel2::CShader* shader) override
    {
        viewShaders[viewSlot] = static_cast<int32_t>(reinterpret_cast<uintptr_t>(shader)) - 0x1000;
    }
    void SetSkinRowMode(int32_t mode) override
    {
        // The map's size is the number of distinct view slots bound so far, which makes the moment
        // of this call within the binding sequence testable.
        Log("skin" + std::to_string(mode) + " after " + std::to_string(viewShaders.size()));
    }
    void SetLightOverride(bool on) override { Log(on ? "light on" : "light off"); }
    void SubmitEffectModels(int32_t pass, CRenderQueue&) override { Log("effects" + std::to_string(pass)); }
    void SelectShadowVariant(bool on) override { Log(on ? "shadow on" : "shadow off"); }
    bool WantsShadowVariant() override { return true; }
    const std::vector<CActorModel*>& GetVisibleModels() override { return visible; }
    CActorModel* FindModel(int32_t id) override
    {
        for (CActorModel* m : visible)
            if (m->GetActorId() == id)
                return m;
        return nullptr;
    }
    void SetSlotTarget(int32_t slot, int32_t id) override
    {
        Log("target " + std::to_string(slot) + " " + std::to_string(id));
    }
    void ApplyModelLightPreset(CActorModel& model) override { lit.push_back(model.GetActorId()); }

    // State changes are swallowed without an event, so the expected event lists need not mention
    // them.
    void SetClockwiseCulling() override {}
    void SetAlphaTest(bool) override {}
    void SetBlending(bool) override {}
    void SetDepthWrite(bool) override {}
    void SetDepthFunc(uint32_t) override {}
    void SetAlphaFunc(uint32_t, uint32_t) override {}
    void SetColourWrite(bool, bool) override {}

    void Log(const std::string& s) { events.push_back(s); }
    int Count(const std::string& s) const
    {
        int n = 0;
        for (const std::string& e : events)
            n += e == s;
        return n;
    }

    // 16 MiB, from which the queues of every module made on this host are allocated.
    std::vector<uint8_t> memory = std::vector<uint8_t>(16u << 20);
    qel2::CMemoryAllocator heap;
    qel2::CCamera camera;
    int32_t cameraSlot = 0;
    bool device = true;
    bool context = false;
    bool contextAvailable = true;
    // No table slot is -1, so by default every shader is found.
    int32_t missingSlot = -1;
    std::vector<std::vector<int32_t>> sizes;
    std::map<int32_t, int32_t> viewShaders;
    std::vector<CActorModel*> visible;
    std::vector<std::string> events;
    std::vector<int32_t> lit;   // the models whose light preset was applied, in turn
};

class CActorRenderModuleTest : public ::testing::Test {
protected:
    void SetUp() override { MakeModule(ACTOR_VARIANT_SM2); }

    // The old module is destroyed before the new one is built, so two never share the host's heap
    // at once. m_pSeen follows the new module, and the models read their alpha reference through
    // it.
    void MakeModule(EActorModuleVariant variant)
    {
        m_pModule.reset();
        m_pModule = std::make_unique<CGameActorRenderModule>(variant, m_Host);
        m_pSeen = m_pModule.get();
        ASSERT_TRUE(m_pModule->Init());
    }
    // m_Models owns the model and the host's list only points to it. Because each model sits
    // behind a unique_ptr, its address stays valid when the vector grows.
    CCostModel* Add(int32_t id, int32_t cost, float opacity = 1.0f)
    {
        m_Models.push_back(std::make_unique<CCostModel>(id, cost, opacity, m_Log, m_pSeen));
        m_Host.visible.push_back(m_Models.back().get());
        return m_Models.back().get();
    }
    // The ids submitted for a pass, in order, with whether each fitted.
    std::vector<std::pair<int32_t, bool>> Submitted(int32_t pass) const
    {
        std::vector<std::pair<int32_t, bool>> out;
        for (const auto& e : m_Log)
            if (e.second.pass == pass)
                out.push_back({e.first, e.second.fitted});
        return out;
    }

    // The order of these members matters: they are destroyed from last to first, so the module
    // goes while the host and the models it refers to still exist.
    CRecordingHost m_Host;
    std::vector<std::unique_ptr<CCostModel>> m_Models;
    std::vector<std::pair<int32_t, CCostModel::S_CALL>> m_Log;
    const CGameActorRenderModule* m_pSeen = nullptr;
    std::unique_ptr<CGameActorRenderModule> m_pModule;
};

TEST_F(CActorRenderModuleTest, InitSetsUpTheSixQueuesWithTheirSizesAndTheSceneContext)
{
    // Each row holds buckets, entries and items, in queue order. The entries are the budget a
    // model is offered: 8192 in most queues, but 100 in queue 1.
    const std::vector<std::vector<int32_t>> expected = {{1024, 8192, 10000}, {1024, 100, 20}, {1024, 8192, 10000},
                                                        {1024, 8192, 30},    {2, 8192, 100},   {2, 8192, 100}};
    EXPECT_EQ(expected, m_Host.sizes);
    EXPECT_TRUE(m_Host.context);
    m_pModule->Release();
    EXPECT_FALSE(m_Host.context);
    EXPECT_EQ(0, m_pModule->GetQueue(0)->GetEntryCapacity());

    // A host that refuses the scene context makes Init fail, and a module in that state must
    // refuse to draw as well.
    CRecordingHost noContext;
    noContext.contextAvailable = false;
    CGameActorRenderModule module(ACTOR_VARIANT_SM2, noContext);
    EXPECT_FALSE(module.Init());
    EXPECT_FALSE(module.Draw(0, 0));
}

TEST_F(CActorRenderModuleTest, OfMoreThan1024VisibleModelsTheFirst1024AreCollectedAndDrawn)
{
    // One model more than the limit: ids 20000 to 21024, of which the last is dropped. At a cost
    // of 1 each, the 1024 kept fit into 8192 entries, so no flush adds repeated submissions to the
    // log.
    for (int32_t i = 0; i < 1025; ++i)
        Add(20000 + i, 1);
    ASSERT_TRUE(m_pModule->Draw(0, 0));
    ASSERT_EQ(1024, m_pModule->GetCollectedCount());
    EXPECT_EQ(20000, m_pModule->GetCollected()[0].pModel->GetActorId());
    EXPECT_EQ(21023, m_pModule->GetCollected()[1023].pModel->GetActorId());
    EXPECT_FLOAT_EQ(20000.0f, m_pModule->GetCollected()[0].fDistance);
    ASSERT_TRUE(m_pModule->Draw(1, 0));
    const auto submitted = Submitted(1);
    EXPECT_EQ(1024u, submitted.size());
    EXPECT_EQ(21023, submitted.back().first);
}

TEST_F(CActorRenderModuleTest, AModelFadedOutIsNeverCollectedNorSubmittedInAnyPass)
{
    Add(20000, 1);
    Add(20001, 1, 0.0f);
    Add(20002, 1, 0.5f);
    ASSERT_TRUE(m_pModule->Draw(0, 0));
    EXPECT_EQ(2, m_pModule->GetCollectedCount());
    for (int32_t pass : {1, 8, 3, 4})
        ASSERT_TRUE(m_pModule->Draw(pass, 0));
    for (const auto& e : m_Log)
        EXPECT_NE(20001, e.first) << "pass " << e.second.pass;
    // Two models remain and four passes draw them, which gives eight submissions; the collecting
    // pass adds none. The half faded model is submitted in every one of the four.
    EXPECT_EQ(8u, m_Log.size());
}

TEST_F(CActorRenderModuleTest, SpecialIdsAreLeftToOtherDrawing)
{
    Add(300, 1);
    Add(16385, 1);
    Add(16386, 1);
    ASSERT_TRUE(m_pModule->Draw(0, 0));
    // All three are collected. Ids 300 and 16385 are passed over only when a pass submits its
    // models, so the collected count can be higher than the number drawn.
    EXPECT_EQ(3, m_pModule->GetCollectedCount());
    for (int32_t pass : {1, 8, 3, 4})
        ASSERT_TRUE(m_pModule->Draw(pass, 0));
    for (const auto& e : m_Log)
        EXPECT_EQ(16386, e.first);
}

TEST_F(CActorRenderModuleTest, AModelThatOverflowsTheQueueIsSubmittedWholeAfterAMidPassFlush)
{
    // Two models take 6000 of the 8192 entries and leave 2192, too few for the third. It is
    // refused, the queue is flushed, and the same model is submitted again.
    Add(20000, 3000);
    Add(20001, 3000);
    Add(20002, 3000);
    ASSERT_TRUE(m_pModule->Draw(0, 0));
    ASSERT_TRUE(m_pModule->Draw(1, 0));
    const std::vector<std::pair<int32_t, bool>> expected = {
        {20000, true}, {20001, true}, {20002, false}, {20002, true}};
    EXPECT_EQ(expected, Submitted(1));
    // The resubmission starts from the whole queue.
    EXPECT_EQ(8192, m_Log[3].second.budgetIn);
    EXPECT_EQ(0u, m_pModule->GetSkippedCount());
}

TEST_F(CActorRenderModuleTest, AModelThatDoesNotFitAnEmptyQueueIsSkippedForTheFrame)
{
    Add(20000, 100);
    // 9000 is more than the 8192 entries of a whole queue, so no flush can make room for this
    // model.
    Add(20001, 9000);
    Add(20002, 100);
    ASSERT_TRUE(m_pModule->Draw(0, 0));
    for (int32_t pass : {1, 8}) {
        m_Log.clear();
        ASSERT_TRUE(m_pModule->Draw(pass, 0));
        // One flush for the queued model, one retry on the empty queue, then on to the next.
        const std::vector<std::pair<int32_t, bool>> expected = {
            {20000, true}, {20001, false}, {20001, false}, {20002, true}};
        EXPECT_EQ(expected, Submitted(pass)) << "pass " << pass;
    }
    // The count goes up once per pass and not once per model: the same model was skipped in pass 1
    // and again in pass 8.
    EXPECT_EQ(2u, m_pModule->GetSkippedCount());

    // First in the pass, it is tried once only.
    m_Log.clear();
    // Only the host's pointer is removed; the model itself stays alive in m_Models. The next pass
    // 0 collects afresh, so the oversized model now comes first, meets an empty queue and has
    // nothing to flush for a retry.
    m_Host.visible.erase(m_Host.visible.begin());
    ASSERT_TRUE(m_pModule->Draw(0, 0));
    ASSERT_TRUE(m_pModule->Draw(1, 0));
    const std::vector<std::pair<int32_t, bool>> expected = {{20001, false}, {20002, true}};
    EXPECT_EQ(expected, Submitted(1));
}

TEST_F(CActorRenderModuleTest, PassThreeDrawsFadingModelsOneAtATimeLastToFirstWithTheirAlphaReference)
{
    Add(20000, 10, 0.5f);
    Add(20001, 10, 1.0f);
    Add(20002, 10, 0.25f);
    ASSERT_TRUE(m_pModule->Draw(0, 0));
    ASSERT_TRUE(m_pModule->Draw(3, 0));
    ASSERT_EQ(3u, m_Log.size());
    const int32_t ids[3] = {20002, 20001, 20000};
    // The reference is the opacity times 200: 0.25 gives 50, 1.0 gives 200 and 0.5 gives 100. The
    // fully opaque model goes through this pass as well.
    const int32_t references[3] = {50, 200, 100};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ids[i], m_Log[i].first);
        EXPECT_EQ(references[i], m_Log[i].second.alphaReference);
        EXPECT_EQ(8192, m_Log[i].second.budgetIn); // each in a queue of its own
    }
    // Effect models are submitted once for each model's own queue, hence three times here.
    EXPECT_EQ(3, m_Host.Count("effects3"));
}

TEST_F(CActorRenderModuleTest, PassFourWalksLastToFirstAndResetsTheDepthBias)
{
    Add(20000, 10);
    Add(20001, 10);
    ASSERT_TRUE(m_pModule->Draw(0, 0));
    ASSERT_TRUE(m_pModule->Draw(4, 0));
    // The reverse of the order in which the models were added and collected.
    const std::vector<std::pair<int32_t, bool>> expected = {{20001, true}, {20000, true}};
    EXPECT_EQ(expected, Submitted(4));
    EXPECT_EQ(1, m_Host.Count("bias0"));
    EXPECT_EQ(0, m_Host.Count("effects4"));
}

TEST_F(CActorRenderModuleTest, EveryModelHasItsLightPresetAppliedBeforeItIsDrawnInEachPass)
{
    Add(20000, 10);
    Add(20001, 10, 0.5f);
    Add(300, 10);   // a special id is not drawn here, so its lights are left alone
    ASSERT_TRUE(m_pModule->Draw(0, 0));
    EXPECT_TRUE(m_Host.lit.empty()) << "collecting draws nothing";
    struct S_CASE {
        int32_t pass;
        std::vector<int32_t> lit;
    };
    // The order of the ids matters as much as their presence: passes 1 and 8 walk forwards, 3 and
    // 4 backwards, and the presets have to follow the same walk.
    const S_CASE cases[] = {{1, {20000, 20001}}, {8, {20000, 20001}}, {3, {20001, 20000}}, {4, {20001, 20000}}};
    for (const S_CASE& c : cases) {
        m_Host.lit.clear();
        ASSERT_TRUE(m_pModule->Draw(c.pass, 0));
        EXPECT_EQ(c.lit, m_Host.lit) << "pass " << c.pass;
    }
    m_Host.lit.clear();
    // The draw into a slot has to apply the preset too, although it does not go through Draw.
    EXPECT_EQ(1, m_pModule->DrawActorInSlot(20000, 0));
    EXPECT_EQ(std::vector<int32_t>({20000}), m_Host.lit);
}

TEST_F(CActorRenderModuleTest, EachVariantBindsItsShaderGroupsAndSkinRowMode)
{
    // groups holds the shader table slot for each of the three runs of view slots, which start at
    // 0, 7 and 17 and are five long.
    struct Case {
        EActorModuleVariant variant;
        int32_t groups[3];
        int32_t skinMode;
    };
    const Case cases[] = {
        {ACTOR_VARIANT_SM2, {29, 32, 48}, 0},
        {ACTOR_VARIANT_FIXED, {30, 33, 49}, 1},
        {ACTOR_VARIANT_SM3, {28, 31, 48}, 0},
    };
    for (const Case& c : cases) {
        MakeModule(c.variant);
        for (int32_t pass : {1, 2, 3, 8}) {
            m_Host.viewShaders.clear();
            m_Host.events.clear();
            ASSERT_TRUE(m_pModule->BindActorShaders(pass));
            // The size is checked before the lookups below, because operator[] on a map would
            // insert a missing slot. Three groups of five make 15.
            ASSERT_EQ(15u, m_Host.viewShaders.size());
            for (int g = 0; g < 3; ++g)
                for (int32_t i = 0; i < 5; ++i)
                    EXPECT_EQ(c.groups[g], m_Host.viewShaders[(g == 0 ? 0 : g == 1 ? 7 : 17) + i]);
            // The skin row mode is set once the first two groups are bound.
            ASSERT_EQ(1u, m_Host.events.size());
            // The 10 stands for two groups of five already bound, so the mode is set before the
            // third group.
            EXPECT_EQ("skin" + std::to_string(c.skinMode) + " after 10", m_Host.events[0]);
        }
        m_Host.viewShaders.clear();
        m_Host.events.clear();
        // Pass 4 uses table slots 34 and 35 whatever the variant, and leaves the skin row mode
        // alone.
        ASSERT_TRUE(m_pModule->BindActorShaders(4));
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(34, m_Host.viewShaders[i]);
            EXPECT_EQ(35, m_Host.viewShaders[7 + i]);
            EXPECT_EQ(34, m_Host.viewShaders[17 + i]);
        }
        EXPECT_TRUE(m_Host.events.empty());
        m_Host.viewShaders.clear();
        // These passes bind nothing and still report success, so a caller must not take true to
        // mean that shaders were set.
        for (int32_t pass : {0, 5, 9})
            EXPECT_TRUE(m_pModule->BindActorShaders(pass));
        EXPECT_TRUE(m_Host.viewShaders.empty());
    }
}

TEST_F(CActorRenderModuleTest, AMissingShaderFailsThePassWithoutDrawing)
{
    Add(20000, 10);
    ASSERT_TRUE(m_pModule->Draw(0, 0));
    // Slot 48 is the third shader group of the SM2 variant in pass 1. The pass has to fail before
    // the first model is submitted, which the empty log shows.
    m_Host.missingSlot = 48;
    EXPECT_FALSE(m_pModule->Draw(1, 0));
    EXPECT_TRUE(m_Log.empty());
    m_Host.missingSlot = 35;
    EXPECT_FALSE(m_pModule->Draw(4, 0));
    // Slot 35 is still missing here, but pass 1 of this variant uses only 29, 32 and 48, so one
    // pass's missing shader does not block another.
    EXPECT_TRUE(m_pModule->Draw(1, 0));
    EXPECT_EQ(1u, m_Log.size());
}

TEST_F(CActorRenderModuleTest, DrawActorInSlotTargetsTheSlotCameraAndDrawsWithTheLightOverride)
{
    Add(20000, 10);
    m_Host.cameraSlot = 3;
    m_Host.events.clear();
    EXPECT_EQ(0, m_pModule->DrawActorInSlot(-1, 3));
    // No pass 0 has run in this test: the model is looked up by id through the host and not in the
    // collected list.
    EXPECT_EQ(0, m_pModule->DrawActorInSlot(20001, 3)); // no model
    EXPECT_EQ(0, m_pModule->DrawActorInSlot(20000, 2)); // no camera in the slot
    EXPECT_EQ(0, m_pModule->DrawActorInSlot(20000, 7));
    EXPECT_TRUE(m_Log.empty());

    // Drops whatever the refused calls may have logged, so that the order below belongs to the one
    // successful draw.
    m_Host.events.clear();
    EXPECT_EQ(1, m_pModule->DrawActorInSlot(20000, 3));
    ASSERT_EQ(1u, m_Log.size());
    EXPECT_EQ(1, m_Log[0].second.pass);
    EXPECT_EQ(100, m_Log[0].second.budgetIn); // queue 1's entries
    std::vector<std::string> order;
    for (const std::string& e : m_Host.events)
        if (e.rfind("skin", 0) != 0)
            order.push_back(e);
    // The steps nest: the light override surrounds the view, and the shadow variant is turned off
    // and on again inside it. Each setting is put back after the queue is drawn, so later drawing
    // does not inherit it.
    const std::vector<std::string> expected = {"target 3 20000", "light on", "begin", "shadow off",
                                               "opaque", "alpha", "alpha", "defaults",
                                               "shadow on", "end", "light off"};
    EXPECT_EQ(expected, order);

    // The same id and slot drew a moment ago, so the missing device alone accounts for the 0.
    m_Host.device = false;
    EXPECT_EQ(0, m_pModule->DrawActorInSlot(20000, 3));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
