// Render queues on models read by the scene: pushing, limits, the sort into opaque and alpha
// groups and batched draw items; then, on a counting Direct3D device with real shaders, the
// range drawing (shader switches, item state sent only on change, cull rules of the default and
// shadow draws) and the part drawer's palette cache.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Client/3D_Engine/PoseFixture.h"
#include "Client/Render/Passes/QueueDrawView.h"
#include "Client/Render/Passes/RenderQueue.h"
#include "Support/ShaderFiles.h"
#include "Support/ModelFixtures.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

// Pass slots of the scene's pass names used below.
constexpr uint32_t kStd = 0;   // "STD"
constexpr uint32_t kStdW0 = 1; // "STD-W0"

// One draw item to be written by LoadModel. Whether it is opaque or alpha depends on the list it
// is passed in, not on a field here.
struct S_ITEM_DESC {
    const char* pass;
    std::vector<uint32_t> submeshes;
};

// A batch group that counts its tests and emits with the last item of a slot.
class CCountingBatchGroup : public qel2::CModelBatchGroup {
public:
    // Notes the instance index in call order and leaves the decision to the base class, so the
    // batching under test is the real one.
    bool TestEmit(qel2::CModelInstance* model, const S_MATRIX44* transform, uint32_t pass, uint32_t part,
                  uint32_t instance, uint32_t remaining) override
    {
        m_Instances.push_back(instance);
        return CModelBatchGroup::TestEmit(model, transform, pass, part, instance, remaining);
    }
    std::vector<uint32_t> m_Instances;
};

class RenderQueueTest : public test3d::PoseTest {
protected:
    // The instances go before the base teardown runs, because they point at model data that the
    // fixture lists in m_Held.
    void TearDown() override
    {
        for (auto& m : m_Models)
            m->ReleaseAll();
        m_Models.clear();
        test3d::PoseTest::TearDown();
    }

    // A one-triangle model whose list-0 group 0 has the opaque items, then the alpha items; every
    // submesh draws the triangle with palette 0 (one entry, node 0).
    qel2::CModelData* LoadModel(const std::vector<S_ITEM_DESC>& opaque, const std::vector<S_ITEM_DESC>& alpha,
                                uint32_t submeshCount = 1,
                                const std::vector<std::array<uint32_t, 3>>& palette = {{0, 0, 0}},
                                const std::function<void(tools::S_M1G_MODEL&)>& edit = nullptr)
    {
        tools::S_M1G_MODEL m;
        m.skeletons.push_back(Chain({-1, 0}));
        m.bGeometry = true;
        m.geometryVersion = "2000";
        tools::S_M1G_VERTEX_BUFFER vb;
        // Twelve bytes are three floats, so the nine floats below make exactly three vertices.
        vb.nStride = 12;
        vb.nCount = 3;
        vb.data = testing_support::FloatBytes({-1, -1, 0.5f, 0, 1, 0.5f, 1, -1, 0.5f});
        m.vertexBuffers.push_back(vb);
        tools::S_M1G_LAYOUT layout;
        layout.buffers = {0};
        layout.elements = {{0, 0, 2, 0, 0, 0}};
        m.layouts.push_back(layout);
        tools::S_M1G_INDEX_BUFFER ib;
        ib.indices = {0, 1, 2};
        m.indexBuffers.push_back(ib);
        m.palettes.push_back(palette);
        for (uint32_t s = 0; s < submeshCount; ++s) {
            tools::S_M1G_SUBMESH sm;
            sm.ranges.push_back({3, 0, 3, 0, 3});
            m.submeshes.push_back(sm);
        }
        tools::S_M1G_GROUP g;
        // The opaque count is also the index of the first alpha item. With one opaque and three
        // alpha items it is 1, and items 1 to 3 are alpha.
        g.nFirstKind = static_cast<uint32_t>(opaque.size());
        for (const auto* list : {&opaque, &alpha})
            for (const S_ITEM_DESC& desc : *list) {
                tools::S_M1G_ITEM item;
                item.pass = desc.pass;
                item.nWord4 = list == &alpha ? 1 : 0;
                item.submeshes = desc.submeshes;
                g.items.push_back(item);
            }
        m.groups.push_back(g);
        // The hook runs after the defaults are filled in and before the model is written, so a
        // test can change any part of it, such as submesh words or cloth records.
        if (edit)
            edit(m);
        // The model goes through the file format and the scene's loader, so the tests work on data
        // built the way the loader builds it. The bytes must stay alive until the load is done,
        // since the stream reads from them.
        const std::vector<uint8_t> bytes = tools::WriteM1gFile(m);
        qel2::CByteArrayInputStream stream;
        stream.Open(bytes.data(), 0, uint32_t(bytes.size()));
        qel2::CModelData* model = m_pScene->LoadModelData(&stream, 1);
        // A failed load comes back as null and is not put in the held list; the tests check for
        // null before they use the model.
        if (model)
            m_Held.push_back(model);
        return model;
    }

    // Makes an instance that is ready to push: data first, then the group, then the node matrices.
    // Tests that want a special bone position overwrite a matrix after this call.
    qel2::CModelInstance* Instance(qel2::CModelData* data)
    {
        // The vector owns the instances through pointers, so the raw pointers handed out stay
        // valid when it grows.
        m_Models.push_back(std::make_unique<qel2::CModelInstance>());
        qel2::CModelInstance* m = m_Models.back().get();
        m->SetModelData(data);
        m->SetGroupIndex(0);
        m->BuildNodeMatrices();
        return m;
    }

    std::vector<std::unique_ptr<qel2::CModelInstance>> m_Models;
};

// ---------------------------------------------------------------------------------------------

TEST_F(RenderQueueTest, PushesBeginsAndLimitsBehaveAsTheTableSays)
{
    qel2::CModelData* one = LoadModel({{"STD", {0}}}, {});
    qel2::CModelData* three = LoadModel({{"STD", {0}}, {"STD", {0}}, {"STD", {0}}}, {});
    ASSERT_NE(one, nullptr);
    ASSERT_NE(three, nullptr);
    qel2::CModelInstance* a = Instance(one);
    qel2::CModelInstance* b = Instance(three);

    // One frame on a new queue. The results are the return values of the pushes in order, 1 for
    // taken and 0 for refused.
    struct Case {
        const char* name;
        int32_t entries;
        int32_t itemLimit;
        std::vector<std::pair<qel2::CModelInstance*, int16_t>> pushes; // model, key offset
        std::vector<int32_t> results;
        int32_t opaqueTotal;
        uint32_t drops;
    };
    // A refusal by the item limit is not counted as a drop, as the first row shows. In the third
    // row two entries are used, the three-item part would make five of four and is dropped whole,
    // and the last part still fits, which gives three entries and one drop.
    const std::vector<Case> cases = {
        {"allowance 2 drops the third push", 16, 2, {{a, 0}, {a, 0}, {a, 0}}, {1, 1, 0}, 2, 0},
        {"key 64 and key -1 are skipped and counted", 16, -1, {{a, 64}, {a, -1}, {a, 63}}, {0, 0, 1}, 1, 2},
        {"a part whose items overflow the entries is dropped whole", 4, -1, {{a, 0}, {a, 0}, {b, 0}, {a, 0}},
         {1, 1, 0, 1}, 3, 1},
        {"entries fill exactly", 4, -1, {{b, 0}, {a, 0}, {a, 0}}, {1, 1, 0}, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRenderQueue q;
        ASSERT_TRUE(q.Init(&m_pScene->GetPool(), 4, c.entries, 8));
        EXPECT_EQ(q.Push(a, 0, 0, 0, 0, 0, nullptr), 0) << "push before Begin";
        ASSERT_TRUE(q.Begin(c.itemLimit, -1));
        for (size_t i = 0; i < c.pushes.size(); ++i)
            EXPECT_EQ(q.Push(c.pushes[i].first, 1, 0, 0, 0, c.pushes[i].second, nullptr), c.results[i]) << "push " << i;
        // The totals are read after End, when the frame is closed.
        q.End();
        EXPECT_EQ(q.GetOpaqueTotal(), c.opaqueTotal);
        EXPECT_EQ(q.GetDropCount(), c.drops);
        EXPECT_FALSE(q.IsOpen());
        EXPECT_EQ(q.Push(a, 0, 0, 0, 0, 0, nullptr), 0) << "push after End";
    }
}

TEST_F(RenderQueueTest, BeginTwiceFailsAndLeavesTheOpenFrameAsItWas)
{
    qel2::CModelData* one = LoadModel({{"STD", {0}}}, {});
    ASSERT_NE(one, nullptr);
    qel2::CModelInstance* a = Instance(one);
    CRenderQueue q;
    ASSERT_TRUE(q.Init(&m_pScene->GetPool(), 2, 8, 8));
    ASSERT_TRUE(q.Begin(3, -1));
    EXPECT_EQ(q.Push(a, 0, 0, 0, 0, 0, nullptr), 1);
    EXPECT_FALSE(q.Begin(-1, -1));
    EXPECT_EQ(q.GetOpenItems(), 1);
    // The frame was opened with a limit of 3 and one push used one of them, so 2 are left. Had the
    // second Begin taken hold, its -1 would have replaced that limit.
    EXPECT_EQ(q.GetAllowance(), 2);
    EXPECT_EQ(q.Push(a, 1, 0, 0, 0, 0, nullptr), 1);
    q.End();
    EXPECT_EQ(q.GetOpaqueTotal(), 2);
    // Neither push has a batch group, so the two parts stay two draw items although they share
    // their model.
    EXPECT_EQ(q.GetDrawItemCount(), 2);
}

TEST_F(RenderQueueTest, OpaqueGroupsAscendAlphaGroupsDescendAndKindOneWritesItsItemsLastFirst)
{
    // Opaque "STD" item 0 and alpha items in "STD-W0", "STD", "STD-W0".
    qel2::CModelData* data = LoadModel({{"STD", {0}}}, {{"STD-W0", {0}}, {"STD", {0}}, {"STD-W0", {0}}});
    ASSERT_NE(data, nullptr);
    qel2::CModelInstance* nearModel = Instance(data);
    qel2::CModelInstance* farModel = Instance(data);
    // Items are numbered through both lists: 0 is the opaque "STD", 1 and 3 are the alpha "STD-W0"
    // items and 2 is the alpha "STD".
    const qel2::S_MODEL_GROUP* group = data->GetGroup(0, 0);
    CRenderQueue q;
    ASSERT_TRUE(q.Init(&m_pScene->GetPool(), 4, 32, 8));
    ASSERT_TRUE(q.Begin(-1, -1));
    // The part in bucket 3 is pushed before the one in bucket 0, so the order checked below can
    // only come from the sort.
    EXPECT_EQ(q.Push(farModel, 3, QUEUE_KIND_ALL, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(q.Push(nearModel, 0, QUEUE_KIND_ALPHA_ONLY, 0, 0, 0, nullptr), 1);
    q.End();

    EXPECT_EQ(q.GetOpaqueTotal(), 1);
    // The first part gives its three alpha items. The second was pushed as alpha only, so its
    // opaque item joins the alpha side too and it gives four. By pass that is three "STD" entries
    // and four "STD-W0" entries.
    EXPECT_EQ(q.GetAlphaTotal(), 7);
    EXPECT_EQ(q.GetGroupCount(1, kStd), 3);
    EXPECT_EQ(q.GetGroupCount(1, kStdW0), 4);
    // Draw items follow the buckets: the nearModel item (bucket 0) first.
    const S_QUEUE_DRAW_ITEM* nearItem = &q.GetDrawItems()[0];
    const S_QUEUE_DRAW_ITEM* farItem = &q.GetDrawItems()[1];
    ASSERT_EQ(nearItem->pModel, nearModel);
    const S_QUEUE_ENTRY* e = q.GetEntries();
    EXPECT_EQ(e[0].pGroup, data->GetItem(group, 0));
    EXPECT_EQ(e[0].pItem, farItem);
    // Alpha key 0 then key 1. Inside a key the item sorted later (the farModel one) comes first; each
    // part's items keep their order (kind 1 writes them last first, downward).
    const std::vector<std::pair<const S_QUEUE_DRAW_ITEM*, uint32_t>> alpha = {
        {farItem, 2}, {nearItem, 0}, {nearItem, 2}, {farItem, 1}, {farItem, 3}, {nearItem, 1}, {nearItem, 3}};
    // Alpha entries are read from this start and not from the front of the entry array, which
    // holds the opaque ones.
    const S_QUEUE_ENTRY* a = q.AlphaDrawFirst();
    ASSERT_EQ(q.AlphaDrawCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(a[i].pItem, alpha[i].first) << "alpha entry " << i;
        EXPECT_EQ(a[i].pGroup, data->GetItem(group, alpha[i].second)) << "alpha entry " << i;
    }
}

TEST_F(RenderQueueTest, TwoItemsOfABatchingModelMakeOneDrawItemOfTwoInstancesWithoutColour)
{
    qel2::CModelData* data = LoadModel({{"STD", {0}}}, {});
    ASSERT_NE(data, nullptr);
    CCountingBatchGroup batch;
    // Instances another queue took before this one.
    qel2::S_MODEL_BATCH_RECORD earlier = {};
    batch.Register(999, &earlier);
    // Once this record has been prepared and dropped, the group's counter stands at 5, so a queue
    // that wrongly started its instances at 0 would show.
    earlier.bucket.anCount[0] = 5;
    batch.Prepare(&earlier);
    batch.Drop(999);
    ASSERT_EQ(batch.GetCounter(), 5u);

    qel2::CModelInstance* first = Instance(data);
    qel2::CModelInstance* second = Instance(data);
    // Parts can share a draw item only through a common batch group, so both instances point at
    // the same one.
    first->GetDrawInputs().pBatchGroup = &batch;
    second->GetDrawInputs().pBatchGroup = &batch;
    const float red[4] = {1, 0, 0, 1};
    CRenderQueue q;
    ASSERT_TRUE(q.Init(&m_pScene->GetPool(), 2, 8, 8));
    ASSERT_TRUE(q.Begin(-1, -1));
    EXPECT_EQ(q.Push(first, 0, 0, 0, 0, 0, red), 1);
    EXPECT_EQ(q.Push(second, 1, 0, 0, 0, 0, red), 1);
    q.End();

    ASSERT_EQ(q.GetDrawItemCount(), 1);
    const S_QUEUE_DRAW_ITEM& item = q.GetDrawItems()[0];
    EXPECT_EQ(item.nInstanceCount, 2);
    EXPECT_EQ(item.nFirstInstance, 5);
    // Both pushes gave red, but the shared draw item carries no colour pointer.
    EXPECT_EQ(item.pColour, nullptr);
    // The draw item comes from the last instance of the slot, so it names the second model and not
    // the first.
    EXPECT_EQ(item.pModel, second);
    EXPECT_EQ(batch.m_Instances, (std::vector<uint32_t>{5, 6}));
    ASSERT_EQ(q.GetOpaqueTotal(), 2);
    EXPECT_EQ(q.GetEntries()[0].pItem, nullptr) << "the first item does not emit";
    EXPECT_EQ(q.GetEntries()[1].pItem, &item);
    // Two instances were added to the five taken before.
    EXPECT_EQ(batch.GetCounter(), 7u);

    // The record went with the frame: the next frame registers a new one and goes on counting.
    ASSERT_TRUE(q.Begin(-1, -1));
    EXPECT_EQ(q.Push(first, 0, 0, 0, 0, 0, red), 1);
    q.End();
    ASSERT_EQ(q.GetDrawItemCount(), 1);
    EXPECT_EQ(q.GetDrawItems()[0].nInstanceCount, 1);
    EXPECT_EQ(q.GetDrawItems()[0].nFirstInstance, 7);
}

TEST_F(RenderQueueTest, TheFullestFrameOfTwelveQueuesFitsThePoolAndABeginThatDoesNotFitFailsCleanly)
{
    qel2::CModelData* data = LoadModel({{"STD", {0}}}, {});
    ASSERT_NE(data, nullptr);
    qel2::CModelInstance* a = Instance(data);
    // Sixteen MiB back the heap. The block is declared before the heap and the queues, so it is
    // destroyed after them.
    std::vector<uint8_t> memory(16u << 20);
    qel2::CMemoryAllocator heap;
    ASSERT_TRUE(heap.Init(memory.data(), static_cast<uint32_t>(memory.size()), 4, 4, 16));
    // The map objects' eleven queues and the farModel-scenery queue, 2500 items each.
    std::vector<std::unique_ptr<CRenderQueue>> queues;
    for (int i = 0; i < 12; ++i) {
        queues.push_back(std::make_unique<CRenderQueue>());
        // Each queue gets 8 buckets and room for 2500 entries and 2500 draw items. All twelve are
        // opened before one is closed, so their frame blocks have to fit side by side.
        ASSERT_TRUE(queues.back()->Init(&heap, 8, 2500, 2500));
    }
    for (auto& q : queues)
        ASSERT_TRUE(q->Begin(-1, -1)) << "every queue of the fullest frame opens";
    // The pushes go round the eight buckets. One part makes one entry here, so 2500 pushes fill
    // the queue exactly and the next one is refused.
    for (int i = 0; i < 2500; ++i)
        ASSERT_EQ(queues[10]->Push(a, i % 8, 0, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(queues[10]->Push(a, 0, 0, 0, 0, 0, nullptr), 0) << "past the item limit";
    CRenderQueue big;
    ASSERT_TRUE(big.Init(&heap, 8, 16, 40000));
    // The frame block for 40000 items is larger than kQueuePoolBytes, so the failure of Begin does
    // not depend on how full the heap is.
    EXPECT_GT(CRenderQueue::FrameBlockBytes(40000, -1), kQueuePoolBytes);
    EXPECT_FALSE(big.Begin(-1, -1));
    EXPECT_FALSE(big.IsOpen());
    EXPECT_EQ(big.Push(a, 0, 0, 0, 0, 0, nullptr), 0);
    for (auto& q : queues)
        q->End();
    EXPECT_EQ(queues[10]->GetOpaqueTotal(), 2500);
    EXPECT_EQ(queues[10]->GetDrawItemCount(), 2500);
    // The limit of 100 asks for a far smaller frame than the 40000 items that -1 stood for, so the
    // queue that failed before opens now.
    EXPECT_TRUE(big.Begin(100, -1)) << "the pool has room again";
    big.End();
    // The queues must give back their memory before the count, which then shows that neither the
    // opened frames nor the failed Begin left an allocation behind.
    queues.clear();
    big.Release();
    EXPECT_EQ(heap.CountAllocations(), 0);
}

TEST_F(RenderQueueTest, TheModelTransformComesFromTheExplicitMatrixOrTheLinkedModelsNode)
{
    qel2::CModelData* data = LoadModel({{"STD", {0}}}, {});
    ASSERT_NE(data, nullptr);
    qel2::CModelInstance* body = Instance(data);
    qel2::CModelInstance* part = Instance(data);
    EXPECT_EQ(GetModelTransform(part), nullptr) << "no linked model";
    part->SetParent(body);
    // The skeleton has two nodes, so bone 1 is valid. It goes through the body's node map before
    // it picks a matrix, and the matrix belongs to the body, not to the part.
    part->GetDrawInputs().nBoneIndex = 1;
    EXPECT_EQ(GetModelTransform(part), body->GetNodeMatrices() + body->MapIndex(1));
    part->GetDrawInputs().nBoneIndex = 7;
    EXPECT_EQ(GetModelTransform(part), nullptr) << "a bone outside the node map";
    const S_MATRIX44 m = {};
    // The part still has its parent and the bad bone 7, so this also shows that the explicit
    // matrix wins whatever the link says.
    part->GetDrawInputs().pExplicitMatrix = &m;
    EXPECT_EQ(GetModelTransform(part), &m);
}

// ---------------------------------------------------------------------------------------------
// Drawing on the device

class CCountingShader : public qel2::CShader {
public:
    // Counts and then runs the real Begin, so drawing is not changed by the counting.
    bool Begin() override
    {
        ++m_nBegins;
        return CShader::Begin();
    }
    // Sets the lowest flag bit from outside, which the palette test needs before it draws.
    void SetPerEntry() { m_nFlags |= 1; }
    const qel2::S_SHADER_TEXTURE_LAYERS& Layers() const { return m_Layers; }
    int m_nBegins = 0;
};

// Adds to the queue fixture what a draw needs: a shader state manager with lights and camera, two
// shaders, two scene contexts and an open device scene. The pointers start as null so that
// TearDown can cope with a SetUp that stopped halfway.
class QueueDrawTest : public RenderQueueTest {
protected:
    void SetUp() override
    {
        RenderQueueTest::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so the failure has to be
        // checked here before the device is used.
        if (HasFatalFailure())
            return;
        m_pManager = qel2::CShaderStateManager::Create(m_pDevice, nullptr);
        ASSERT_NE(m_pManager, nullptr);
        m_Camera = {};
        m_Camera.fNear = 1;
        m_Camera.fFar = 101;
        // The view-projection is the identity, so positions pass through it unchanged.
        for (int i = 0; i < 4; ++i)
            m_Camera.mViewProjection.m[i][i] = 1;
        m_Lights = {};
        m_Lights.pCamera = &m_Camera;
        // The manager works with the fixture's own light set, which TearDown takes off again
        // before it releases the manager.
        m_pManager->SetLightSet(&m_Lights);
        const std::vector<uint8_t> bytes = testing_support::LoadBuiltShaderFile("DrawShader");
        ASSERT_FALSE(bytes.empty()) << "shader file was not packed";
        qel2::CByteArrayInputStream stream;
        ASSERT_TRUE(stream.Open(bytes.data(), 0, static_cast<uint32_t>(bytes.size())));
        m_pFile = qel2::CShaderFile::Load(&stream, &m_pDevice->GetPool());
        ASSERT_NE(m_pFile, nullptr);
        // Both shaders come from one file but are separate objects, so the Begin counts of the two
        // pass slots do not mix.
        for (auto*& s : m_apShaders) {
            s = qel2::CShader::Create<CCountingShader>(m_pDevice, nullptr, m_pFile, m_pManager, true);
            ASSERT_NE(s, nullptr);
        }
        m_pContext = m_pScene->CreateContext(0x8000);
        ASSERT_NE(m_pContext, nullptr);
        m_pOther = m_pScene->CreateContext(0x9002);
        ASSERT_NE(m_pOther, nullptr);
        // This is the default cull mode that the draws are expected to restore. The tests reset
        // the call counts later, so this call is not among them.
        m_pDevice->SetCullMode(D3DCULL_CCW);
        // Direct3D 9 draws only between BeginScene and EndScene; TearDown closes the pair.
        ASSERT_TRUE(SUCCEEDED(m_pCounting->Real()->BeginScene()));
        // The drawer's statistics are static and would otherwise carry over from the test before.
        CModelPartDrawer::ResetStats();
    }
    // Releases what SetUp made, with the shaders going before the manager they were created with,
    // and leaves the base teardown for last.
    void TearDown() override
    {
        if (m_pCounting)
            m_pCounting->Real()->EndScene();
        if (m_pContext)
            m_pContext->Release();
        if (m_pOther)
            m_pOther->Release();
        for (auto*& s : m_apShaders)
            if (s)
                s->Release();
        if (m_pFile)
            m_pFile->Release();
        if (m_pManager) {
            m_pManager->SetLightSet(nullptr);
            m_pManager->Release();
        }
        RenderQueueTest::TearDown();
    }

    // Makes a view with its own send counters and a shader for two pass slots only. An item in
    // another pass, such as "STD-W1", finds no shader.
    std::unique_ptr<CQueueDrawView> MakeView()
    {
        auto view = std::make_unique<CQueueDrawView>(m_pDevice, m_pManager);
        view->SetShader(kStd, m_apShaders[0]);
        view->SetShader(kStdW0, m_apShaders[1]);
        view->SetDefaultContext(m_pContext);
        return view;
    }

    qel2::CShaderStateManager* m_pManager = nullptr;
    qel2::CShaderFile* m_pFile = nullptr;
    CCountingShader* m_apShaders[2] = {};
    qel2::CSceneContext* m_pContext = nullptr;
    qel2::CSceneContext* m_pOther = nullptr;
    qel2::S_CAMERA m_Camera = {};
    qel2::S_LIGHT_SET m_Lights = {};
};

TEST_F(QueueDrawTest, ShadersBeginOnlyWhereTheSlotChangesAndItemStateIsSentOnlyWhenItDiffers)
{
    qel2::CModelData* std0 = LoadModel({{"STD", {0}}}, {});
    qel2::CModelData* w0 = LoadModel({{"STD-W0", {0}}}, {});
    ASSERT_NE(std0, nullptr);
    ASSERT_NE(w0, nullptr);
    // A null colour is drawn as white. In push order the colours would alternate and need four
    // sends, while the sorted order needs one red and one white.
    const float red[4] = {1, 0, 0, 1};
    CRenderQueue q;
    ASSERT_TRUE(q.Init(&m_pDevice->GetPool(), 4, 16, 16));
    ASSERT_TRUE(q.Begin(-1, -1));
    // Interleaved pushes; the sort brings each shader's items together.
    // The two "STD-W0" parts have their own light context.
    qel2::CModelInstance* lit[2] = {Instance(w0), Instance(w0)};
    for (qel2::CModelInstance* m : lit)
        m->GetDrawInputs().pContext = m_pOther;
    q.Push(lit[0], 0, 0, 0, kQueueNoCullOpaque, 0, nullptr);
    q.Push(Instance(std0), 0, 0, 0, kQueueNoCullOpaque, 0, red);
    q.Push(lit[1], 1, 0, 0, kQueueNoCullOpaque, 0, nullptr);
    q.Push(Instance(std0), 1, 0, 0, 0, 0, red);
    q.End();
    ASSERT_EQ(q.GetOpaqueTotal(), 4);

    auto view = MakeView();
    // Setting up has already made device calls, so the counts start again right before the draw.
    m_pCounting->ResetCounts();
    q.Draw(*view);
    // Draw leaves its last shader current, so it has to be ended before the results are read.
    view->EndCurrentShader();

    // Four entries form two runs, one for each shader, although the pushes alternated.
    EXPECT_EQ(m_apShaders[0]->m_nBegins, 1);
    EXPECT_EQ(m_apShaders[1]->m_nBegins, 1);
    // Entries: std (red, no cull), std (red, cull), w0 (white, no cull), w0 (white, no cull).
    EXPECT_EQ(view->GetSends().nColours, 2u);
    // The four entries agree in light mode and fog flag, so the first send serves them all.
    EXPECT_EQ(view->GetSends().nLightModes, 1u);
    EXPECT_EQ(view->GetSends().nFogFlags, 1u);
    EXPECT_EQ(view->GetSends().nContexts, 1u) << "the lit parts switch once, through both passes";
    EXPECT_EQ(view->GetCurrentContext(), m_pOther);
    // Cull, per pass of the first shader: none, then the default; none for the second shader's
    // run (kept through its passes), and the default again at the end.
    EXPECT_EQ(m_pCounting->RenderStateCalls(D3DRS_CULLMODE), 6);
    // The six calls are two in each of the first shader's two passes, one for the second shader's
    // run and one that brings back this default.
    EXPECT_EQ(m_pDevice->GetStates().nCullMode, uint32_t(D3DCULL_CCW));
    // Two passes of each shader, two entries each.
    EXPECT_EQ(m_pCounting->Calls("DrawIndexedPrimitive"), 8);
}

// The shader state is shared: a view that drew white before another view drew a tinted model
// sends its white again in its next range, so the tint does not carry over to its items.
TEST_F(QueueDrawTest, AViewSendsItsItemStateAgainAfterAnotherViewDrewWithTheSameShaderState)
{
    qel2::CModelData* std0 = LoadModel({{"STD", {0}}}, {});
    ASSERT_NE(std0, nullptr);
    const float pink[4] = {1.4f, 0.8f, 0.8f, 1};
    CRenderQueue plain;
    CRenderQueue tinted;
    ASSERT_TRUE(plain.Init(&m_pDevice->GetPool(), 2, 8, 8));
    ASSERT_TRUE(tinted.Init(&m_pDevice->GetPool(), 2, 8, 8));
    // Fills one frame with a single new instance, so the three draws differ only in their colour
    // and view.
    auto fill = [&](CRenderQueue& q, const float* colour) {
        ASSERT_TRUE(q.Begin(-1, -1));
        q.Push(Instance(std0), 0, 0, 0, 0, 0, colour);
        q.End();
    };
    // The two views keep their own record of what they sent but write to the same manager, which
    // is why one view's record can go stale when the other draws.
    auto ground = MakeView();
    auto models = MakeView();
    fill(plain, nullptr);
    plain.Draw(*ground);
    ground->EndCurrentShader();
    fill(tinted, pink);
    tinted.Draw(*models);
    models->EndCurrentShader();
    fill(plain, nullptr);
    plain.Draw(*ground);
    ground->EndCurrentShader();

    EXPECT_EQ(ground->GetSends().nColours, 2u) << "white again after the tinted model";
    // Light mode and fog flags did not change between the draws, yet they are sent again too: the
    // whole item state is renewed, not just the colour.
    EXPECT_EQ(ground->GetSends().nLightModes, 2u);
    EXPECT_EQ(ground->GetSends().nFogFlags, 2u);
    EXPECT_EQ(models->GetSends().nColours, 1u);
}

TEST_F(QueueDrawTest, TwoSubmeshesWithOneBoneListUploadThePaletteOnce)
{
    // Both submeshes use palette 0, so their bone lists are identical.
    qel2::CModelData* data = LoadModel({{"STD", {0, 1}}}, {}, 2);
    ASSERT_NE(data, nullptr);
    CRenderQueue q;
    ASSERT_TRUE(q.Init(&m_pDevice->GetPool(), 2, 8, 8));
    ASSERT_TRUE(q.Begin(-1, -1));
    q.Push(Instance(data), 0, 0, 0, 0, 0, nullptr);
    q.End();
    m_apShaders[0]->SetPerEntry();
    auto view = MakeView();
    q.Draw(*view);
    view->EndCurrentShader();
    const uint32_t passes = m_apShaders[0]->GetPassCount();
    // With no passes the product below would be 0, and a draw that did nothing would match it.
    ASSERT_GT(passes, 0u);
    // The second submesh and the further passes of the one entry reuse the palette.
    EXPECT_EQ(CModelPartDrawer::GetStats().nPaletteUploads, 1u);
    // With two passes this makes four draws on one upload.
    EXPECT_EQ(CModelPartDrawer::GetStats().nDraws, 2u * passes);
}

TEST_F(QueueDrawTest, ABoneListPastSixtyFourFillsThePaletteAndBonesOutsideTheSkeletonGiveIdentity)
{
    // 70 entries: even ones name node 1 alone, odd ones node 99 (outside the two nodes).
    std::vector<std::array<uint32_t, 3>> palette;
    for (uint32_t i = 0; i < 70; ++i)
        palette.push_back(i % 2 ? std::array<uint32_t, 3>{0, 99, 99} : std::array<uint32_t, 3>{0, 1, 1});
    qel2::CModelData* data = LoadModel({{"STD", {0}}}, {}, 1, palette);
    ASSERT_NE(data, nullptr);
    qel2::CModelInstance* model = Instance(data);
    // The matrices keep their translation in the fourth row, so this moves node 1 by 5 along x.
    model->GetNodeMatrices()[1].m[3][0] = 5.0f;
    CRenderQueue q;
    ASSERT_TRUE(q.Init(&m_pDevice->GetPool(), 2, 8, 8));
    ASSERT_TRUE(q.Begin(-1, -1));
    q.Push(model, 0, 0, 0, 0, 0, nullptr);
    q.End();
    auto view = MakeView();
    q.Draw(*view);
    view->EndCurrentShader();
    EXPECT_GT(CModelPartDrawer::GetStats().nDraws, 0u);
    // The palette is static and keeps what the last draw wrote. It stores 12 floats per matrix,
    // three rows of four, with the translation turned into the last column.
    const float* p = CModelPartDrawer::GetBonePalette();
    // Matrix 62 (node 1): its first row ends with the translation; matrix 63: identity.
    EXPECT_EQ(p[62 * 12 + 3], 5.0f);
    // Entry 63 is odd and names node 99, so it must be the identity. Its floats begin at 756, with
    // ones on the diagonal at offsets 0 and 5 and the translation at offset 3.
    EXPECT_EQ(p[63 * 12 + 0], 1.0f);
    EXPECT_EQ(p[63 * 12 + 3], 0.0f);
    EXPECT_EQ(p[63 * 12 + 5], 1.0f);
}

TEST_F(QueueDrawTest, AnAlphaItemFlaggedNoAlphaCullIsDrawnUnculledByTheDefaultDrawAndCulledByTheShadowDraw)
{
    qel2::CModelData* data = LoadModel({}, {{"STD", {0}}});
    ASSERT_NE(data, nullptr);
    qel2::CModelInstance* model = Instance(data);
    for (int shadow = 0; shadow < 2; ++shadow) {
        SCOPED_TRACE(shadow ? "shadow queue" : "default queue");
        // Only the queue class differs between the two rounds; model, flag and view setup are the
        // same, so a difference in culling comes from the class's own draw.
        std::unique_ptr<CRenderQueue> q(shadow ? new CShadowQueue : new CRenderQueue);
        ASSERT_TRUE(q->Init(&m_pDevice->GetPool(), 2, 8, 8));
        ASSERT_TRUE(q->Begin(-1, -1));
        q->Push(model, 0, 0, 0, kQueueNoCullAlpha, 0, nullptr);
        q->End();
        ASSERT_EQ(q->GetAlphaTotal(), 1);
        auto view = MakeView();
        m_pCounting->ResetCounts();
        q->Draw(*view);
        view->EndCurrentShader();
        // The default draw switches culling off and then back on, which makes two calls. The
        // shadow draw ignores the flag and sends nothing, so the mode set in SetUp stays in force.
        EXPECT_EQ(m_pCounting->RenderStateCalls(D3DRS_CULLMODE), shadow ? 0 : 2);
        EXPECT_GT(m_pCounting->Calls("DrawIndexedPrimitive"), 0);
        EXPECT_EQ(m_pDevice->GetStates().nCullMode, uint32_t(D3DCULL_CCW));
    }
}

TEST_F(QueueDrawTest, AMaterialsTextureNumbersMoveByTheOffsetAndNumbersPastTheSetAreLeftOut)
{
    qel2::CDX9TexContext* textures = m_pDevice->CreateTexContext(7, 7, 0);
    ASSERT_NE(textures, nullptr);
    ASSERT_EQ(textures->GetTextureCount(), 7u);
    qel2::S_MODEL_TEXTURE_LIST list = {};
    list.nCount = 3;
    list.anItems[0][0] = 0;
    list.anItems[1][0] = 1;
    list.anItems[2][0] = 2;
    // With an offset of 5 the numbers 0, 1 and 2 become 5, 6 and 7. The set has seven textures, 0
    // to 6, so the third is left out and the layer count is 2.
    CModelPartDrawer::SetMaterial(m_apShaders[0], &list, textures, 5);
    const qel2::S_SHADER_TEXTURE_LAYERS& layers = m_apShaders[0]->Layers();
    EXPECT_EQ(layers.nCount, 2);
    EXPECT_EQ(layers.aLayers[0].nTexture, 5);
    EXPECT_EQ(layers.aLayers[1].nTexture, 6);
    // Takes the material off the shader before the textures are released.
    CModelPartDrawer::SetMaterial(m_apShaders[0], nullptr, nullptr, 0);
    textures->Release();
}

TEST_F(QueueDrawTest, TheLightOverrideAdjustsTheLightRecordFromTheModelsLightWords)
{
    // Describes one extra shader parameter, a vertex matrix, whose 16 floats are just enough for
    // one light record.
    static const S_PARAM_ROW_DESC kRows[] = {{"xLight", kParamStageVertex, PARAM_MATRIX, 0}};
    static const S_PARAM_BLOCK_DESC kChain = {nullptr, 0, 1, kRows};
    CCountingShader* shader =
        qel2::CShader::Create<CCountingShader>(m_pDevice, nullptr, m_pFile, m_pManager, true, &kChain);
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(shader->GetAccessoryBlock(), nullptr);
    float row[16] = {};
    // The parameter takes its values from this array, so after a draw the test can read there what
    // the drawer wrote.
    ASSERT_TRUE(shader->GetAccessoryBlock()->SetArray(0, row, sizeof(row)));
    // One light record of slot kind 0 for light row 0, used by the submesh (own lights).
    qel2::CModelData* data = LoadModel({{"STD", {0}}}, {}, 1, {{0, 0, 0}}, [](tools::S_M1G_MODEL& m) {
        // Word w of the record holds w + 0.5, so a value seen later tells which word it came from:
        // 8.5 is word 8.
        std::array<uint8_t, 64> record = {};
        for (int w = 0; w < 16; ++w) {
            const float v = 0.5f + w;
            std::memcpy(&record[size_t(w) * 4], &v, 4);
        }
        // Words 7 and 15 are zero in the record, and both rounds expect them to stay zero.
        std::memset(&record[7 * 4], 0, 4);
        std::memset(&record[15 * 4], 0, 4);
        m.records1.push_back(record);
        m.submeshes[0].words[0] = 1;
    });
    ASSERT_NE(data, nullptr);
    qel2::CModelInstance* model = Instance(data);
    qel2::S_MODEL_DRAW_INPUTS& in = model->GetDrawInputs();
    in.nLightSlots = 1;
    // Words 28 to 30 become 10, 11, 12 and words 32 to 34 become 20, 21, 22. These values do not
    // occur in the record, so a replaced word is easy to tell from a kept one.
    for (int w = 0; w < 3; ++w) {
        in.afLightWords[28 + w] = 10.0f + w;
        in.afLightWords[32 + w] = 20.0f + w;
    }
    in.afLightWords[61] = 30.0f;

    // The override round comes first, so the second round also shows that the override did not
    // change the model's stored record.
    for (int over = 1; over >= 0; --over) {
        SCOPED_TRACE(over ? "override on" : "override off");
        CModelPartDrawer::SetLightOverride(over != 0);
        CRenderQueue q;
        ASSERT_TRUE(q.Init(&m_pDevice->GetPool(), 2, 8, 8));
        ASSERT_TRUE(q.Begin(-1, -1));
        q.Push(model, 0, 0, 0, 0, 0, nullptr);
        q.End();
        auto view = MakeView();
        // Replaces the fixture's shader for this slot, as only this one has the extra parameter.
        view->SetShader(kStd, shader);
        q.Draw(*view);
        view->EndCurrentShader();
        // With the override on, words 28 to 30 land in both 0 to 2 and 4 to 6, word 61 in 3, and
        // words 32 to 34 in 8 to 10. Words 11 to 14 keep the record's values. With it off the
        // whole record passes through.
        const float expected[16] = {over ? 10.0f : 0.5f, over ? 11.0f : 1.5f, over ? 12.0f : 2.5f,
                                    over ? 30.0f : 3.5f, over ? 10.0f : 4.5f, over ? 11.0f : 5.5f,
                                    over ? 12.0f : 6.5f, 0.0f, over ? 20.0f : 8.5f, over ? 21.0f : 9.5f,
                                    over ? 22.0f : 10.5f, 11.5f, 12.5f, 13.5f, 14.5f, 0.0f};
        for (int w = 0; w < 16; ++w)
            EXPECT_EQ(row[w], expected[w]) << "word " << w;
    }
    // The switch is static, so it is turned off again for the tests that follow.
    CModelPartDrawer::SetLightOverride(false);
    shader->Release();
}

TEST_F(QueueDrawTest, ASubmeshWithoutSkinningIsDrawnWithNoBonesYetFillsThePalette)
{
    for (uint32_t flags : {0u, 2u}) {
        SCOPED_TRACE(flags ? "no skinning" : "skinned");
        // Two blend weights (the shader file's skinning entries), one bone naming node 1.
        qel2::CModelData* data = LoadModel({{"STD", {0}}}, {}, 1, {{0, 1, 1}}, [flags](tools::S_M1G_MODEL& m) {
            // Flag value 2 turns skinning off for the submesh; the blend weights stay at two in
            // both rounds, so only the flag can make the difference.
            m.submeshes[0].words[0] = flags;
            m.submeshes[0].words[4] = 2;
        });
        ASSERT_NE(data, nullptr);
        qel2::CModelInstance* model = Instance(data);
        // The height is 7 in the first round and 9 in the second, so the second cannot pass on a
        // palette left over from the first.
        model->GetNodeMatrices()[1].m[3][1] = 7.0f + flags;
        CRenderQueue q;
        ASSERT_TRUE(q.Init(&m_pDevice->GetPool(), 2, 8, 8));
        ASSERT_TRUE(q.Begin(-1, -1));
        q.Push(model, 0, 0, 0, 0, 0, nullptr);
        q.End();
        auto view = MakeView();
        q.Draw(*view);
        view->EndCurrentShader();
        // The skinned round takes an entry for 20 bones although the palette lists only one. The
        // other round asks for none.
        EXPECT_EQ(m_apShaders[0]->GetSkinningSet().nBones, flags ? 0u : 20u);
        // Offset 4 starts the second row and 3 more reach its last float, the y translation. It is
        // filled in even when the draw uses no bones.
        EXPECT_EQ(CModelPartDrawer::GetBonePalette()[4 + 3], 7.0f + flags) << "matrix 0, second row";
    }
}

// An alpha-form item draws a cloth record of its model: the skinning mode gets that record's
// word 2 (its count of 48-byte entries) as its extra key, not the record's number. A record with
// such entries picks the shader's skinning entry that needs the key; one without, the plain entry.
TEST_F(QueueDrawTest, AnAlphaFormItemKeysItsSkinningWithItsClothRecordsWordTwo)
{
    const std::vector<uint8_t> bytes = testing_support::LoadBuiltShaderFile("ClothKeyShader");
    ASSERT_FALSE(bytes.empty()) << "shader file was not packed";
    qel2::CByteArrayInputStream stream;
    ASSERT_TRUE(stream.Open(bytes.data(), 0, static_cast<uint32_t>(bytes.size())));
    qel2::CShaderFile* file = qel2::CShaderFile::Load(&stream, &m_pDevice->GetPool());
    ASSERT_NE(file, nullptr);
    struct Case {
        const char* what;
        uint32_t record;
        uint32_t flags;
    };
    const Case cases[] = {
        {"record 0, one 48-byte entry", 0, 0x20},
        {"record 1, no 48-byte entries", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The statistics start again for each case, so the draw count below cannot come from the
        // case before.
        CModelPartDrawer::ResetStats();
        CCountingShader* shader = qel2::CShader::Create<CCountingShader>(m_pDevice, nullptr, file, m_pManager, true);
        ASSERT_NE(shader, nullptr);
        qel2::CModelData* data = LoadModel({}, {{"STD", {0}}}, 1, {{0, 1, 1}}, [&c](tools::S_M1G_MODEL& m) {
            m.submeshes[0].words[4] = 2;
            // This word of the item chooses which cloth record it draws.
            m.groups[0].items[0].nWord5 = c.record;
            m.bCloth = true;
            // Record 0 has one entry and record 1 has none, so number and count are opposite. A
            // drawer that used the record's number as the key would get both cases the wrong way
            // round.
            for (uint32_t entries : {1u, 0u}) {
                tools::S_M1G_CLOTH cloth;
                cloth.positions.push_back({0.0f, 0.0f, 0.0f, 1.0f});
                cloth.neighbours.resize(24);
                cloth.mArray.resize(48u * entries);
                m.cloth.push_back(cloth);
            }
        });
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->GetClothCount(), 2u);
        qel2::CModelInstance* model = Instance(data);
        CRenderQueue q;
        ASSERT_TRUE(q.Init(&m_pDevice->GetPool(), 2, 8, 8));
        ASSERT_TRUE(q.Begin(-1, -1));
        ASSERT_EQ(1, q.Push(model, 0, QUEUE_KIND_ALPHA_ONLY, 0, 0, 0, nullptr));
        q.End();
        auto view = MakeView();
        view->SetShader(kStd, shader);
        q.Draw(*view);
        view->EndCurrentShader();
        EXPECT_GT(CModelPartDrawer::GetStats().nDraws, 0u);
        EXPECT_EQ(shader->GetSkinningSet().nFlags & 0x20u, c.flags);
        // The bone count is the same in both cases, so the key alone separates the two entries.
        EXPECT_EQ(shader->GetSkinningSet().nBones, 20u);
        shader->Release();
    }
    // Both cases create their shader from this file, so it is released only after the loop.
    file->Release();
}

TEST_F(QueueDrawTest, EntriesWithoutShaderOrDrawItemDrawNothingAndLeaveTheCullModeAlone)
{
    qel2::CModelData* data = LoadModel({{"STD-W1", {0}}}, {});
    ASSERT_NE(data, nullptr);
    CRenderQueue q;
    ASSERT_TRUE(q.Init(&m_pDevice->GetPool(), 2, 8, 8));
    ASSERT_TRUE(q.Begin(-1, -1));
    // The no-cull flag is set on purpose: a drawn entry would change the cull mode, so zero calls
    // show that the entry was passed over before its state was applied.
    q.Push(Instance(data), 0, 0, 0, kQueueNoCullOpaque, 0, nullptr);
    q.End();
    auto view = MakeView();
    m_pCounting->ResetCounts();
    q.Draw(*view);
    EXPECT_EQ(m_pCounting->Calls("DrawIndexedPrimitive"), 0);
    EXPECT_EQ(m_pCounting->RenderStateCalls(D3DRS_CULLMODE), 0);
    // No shader was begun, so there is none to end here.
    EXPECT_EQ(view->GetCurrentShader(), nullptr);
}

TEST_F(QueueDrawTest, ANamedConstantWithoutNameNeedsARowItsHintNames)
{
    const CParamBlock* block = m_pManager->GetBlock(qel2::SSB_TRANSFORMS);
    ASSERT_NE(block, nullptr);
    // Without a name the hint itself is the answer if such a row exists, so 1 comes back as 1
    // while 0x40 lies outside the block and gives -1.
    EXPECT_EQ(CModelPartDrawer::FindConstant(block, 1, nullptr), 1);
    EXPECT_EQ(CModelPartDrawer::FindConstant(block, 0x40, nullptr), -1);
    // Row 3 does not match the name; index 2 within the node does.
    EXPECT_EQ(CModelPartDrawer::FindConstant(block, 0x0203, "mW2S"), 0x0202);
    // The hint 0 does not rescue a name that is not in the block.
    EXPECT_EQ(CModelPartDrawer::FindConstant(block, 0, "nothing"), -1);
}

}  // namespace

}  // namespace CALYXO_TEST_FILE
