// Placed map objects on a real device with the sample models: an object list's records build
// their parts (model, texture set, variant, render flags, node matrices placed by the record's
// transform) onto their field nodes, the parts are handed over from the last to the first, the
// objects are drawn by the scene render task where their transforms put them, and releasing the
// list destroys them and detaches the nodes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/Environment/EnvironmentShading.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Resources/ModelResource.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Visual/Field/FieldTask.h"
#include "Client/Visual/Field/MapObjects.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/Effects/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/World/FieldDataWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

using testing_support::DataCommand;

// Static storage lets the captureless lookup lambdas in SetUp return its address. It is shared by
// the tests, and every SetUp sets it up afresh.
qel2::CCamera s_Camera;
// One number ties the data together: it is added to the three group bases to number the written
// files, and LoadList uses it again as model set, placement set and list id. If one use differed,
// the records would not find their entries.
constexpr std::uint32_t kSet = 7;

// The placed objects of the test as the field's object map.
class CObjectField : public IFieldScene {
public:
    bool IsVisible() const override { return true; }
    int32_t GetCameraSlot() const override { return 0; }
    uint32_t GetObjectCount() const override { return static_cast<uint32_t>(m_Objects.size()); }
    IFieldModel* GetObjectModel(uint32_t index) override
    {
        return index < m_Objects.size() ? m_Objects[index] : nullptr;
    }
    // Borrowed pointers to field models that live inside the placed objects. They have to be
    // dropped before those objects are destroyed, which is why TearDown empties this list first.
    std::vector<IFieldModel*> m_Objects;
};

class PlacedObjectDrawTest : public ::testing::Test {
protected:
    // The order matters: the data folder is written and finished before its index tables are
    // opened, the resource manager starts on those files, and the factories are registered before
    // the graphics task is given the manager and creates the device.
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        m_Root = testing_support::ProcessTempFolder(L"calyxo_placed_");
        tools::CDataFolderWriter writer(m_Root.string());
        tools::AddSampleShaders(writer);
        tools::AddSampleModels(writer);
        AddPlacements(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        ASSERT_TRUE(m_Resources.Init(&m_Files, kResourceTypeCount));
        m_Factories.models.SetBuilder(BuildModelResource);
        m_Factories.RegisterAll(m_Resources);
        g_GraphicsTask.SetResourceManager(&m_Resources);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, 64, 48, 1}));
        // The start-up shading with a white ambient, so that every face of an object shows
        // whatever way it faces.
        m_SavedShading = g_GraphicsTask.GetShading();
        SetEnvironmentShadingDefaults(g_GraphicsTask.GetShading());
        g_GraphicsTask.GetShading().vPointOffset0 = {1.0f, 1.0f, 1.0f, 1.0f};
        SetBlobCacheFiles(&m_Files);
        SetPlacedObjectBuilder(&g_MapObjects);
        g_RootTask.AddChild(&g_FieldTask);
        g_FieldRenderState = S_FIELD_RENDER_STATE();

        // The second point is the middle of the wall as placed: its box spans 0 to 80 in height,
        // so y = 40, and its record moves it to z = -400. The ratio 64/48 matches the size of the
        // back buffer.
        s_Camera.Setup(S_VECTOR4{0.0f, 100.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 40.0f, -400.0f, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f, 64.0f / 48.0f, 1.0f);
        SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        m_pPrevious = SetFieldScene(&m_Field);
        // The field code and the render task each have their own lookup. Both must answer slot 0,
        // the slot that CObjectField::GetCameraSlot reports and that is set on the task next.
        m_Task.SetCameraLookup([](int slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        m_Task.SetCameraSlot(0);
    }
    // Undoes SetUp, since the tasks, caches, options and shading are globals that would carry over
    // into the next test. Objects and caches go first because they hold device resources; the
    // device is shut down only after them.
    void TearDown() override
    {
        m_Task.OnCommand(DataCommand(10));
        m_Field.m_Objects.clear();
        // The objects let their models and textures go before the device does.
        g_MapObjects.RemoveAllMapObjects();
        ClearBlobCaches();
        SetBlobCacheFiles(nullptr);
        g_FieldTask.DestroyChildren(1);
        g_FieldTask.Detach();
        SetPlacedObjectBuilder(nullptr);
        g_CurrentMapNumbers = {};
        SetFieldScene(m_pPrevious);
        SetFieldCameraLookup(nullptr);
        g_GraphicsTask.Shutdown();
        g_GraphicsTask.SetResourceManager(nullptr);
        g_GraphicsTask.GetShading() = m_SavedShading;
        g_UserOptions = m_Saved;
        std::error_code ec;
        // The error_code overload reports failure without throwing, so a file that is still in use
        // leaves a folder behind but does not fail the test.
        std::filesystem::remove_all(m_Root, ec);
    }

    // Model set: tree, rock and wall with their textures. Placements: 1 the wall; 2 the rock in
    // the light group with variant 3; 3 the tree and the rock as two parts.
    static void AddPlacements(tools::CDataFolderWriter& writer)
    {
        // The order of this list is part of the data: parts name a model by its offset, computed
        // from its index here (0 tree, 1 rock, 2 wall). Inserting a model in front means changing
        // the indexes passed to MpfModelOffset below.
        const std::vector<tools::S_MPF_MODEL_DESC> models = {{1, {2}}, {2, {3}}, {3, {4}}};
        writer.AddFile(kMpfGroup + kSet, tools::BuildMpf(models));
        std::vector<tools::S_OPF_ENTRY_DESC> e(3);
        e[0].nKey = 1;
        e[0].boxMin = {-100.0f, 0.0f, -10.0f};
        e[0].boxMax = {100.0f, 80.0f, 10.0f};
        // The second value of a part is its variant code, 0 here. The first test reads these codes
        // back through GetVariant.
        e[0].parts.push_back({tools::MpfModelOffset(models, 2), 0});
        e[1].nKey = 2;
        // The group changes how the part's variant is read: code 3 comes back as 21 for this
        // entry, while the parts of entry 3, which sets no group, keep their codes 1 and 2.
        e[1].nGroup = 4;
        e[1].boxMin = {-40.0f, 0.0f, -30.0f};
        e[1].boxMax = {40.0f, 38.0f, 30.0f};
        e[1].parts.push_back({tools::MpfModelOffset(models, 1), 3});
        e[2].nKey = 3;
        e[2].boxMin = {-50.0f, 0.0f, -50.0f};
        e[2].boxMax = {50.0f, 220.0f, 50.0f};
        e[2].parts.push_back({tools::MpfModelOffset(models, 0), 1});
        e[2].parts.push_back({tools::MpfModelOffset(models, 1), 2});
        writer.AddFile(kOpfGroup + kSet, tools::BuildOpf(e));
        std::vector<tools::S_ODF_RECORD_DESC> records(3);
        const float x[3] = {0.0f, -180.0f, 180.0f};
        for (std::uint32_t i = 0; i < 3; ++i) {
            records[i].nObjectId = 0x700 + i;
            // Keys 1 to 3 pick the entries above, and the ids 0x700 to 0x702 are those of the
            // nodes LoadList creates.
            records[i].nPlacementKey = i + 1;
            // Elements 12 and 14 are the x and z of the translation for row vectors. The wall
            // stays in the middle, and the other two stand 180 to either side of it at the same
            // depth.
            records[i].transform[12] = x[i];
            records[i].transform[14] = -400.0f;
        }
        writer.AddFile(kOdfGroup + kSet, tools::BuildOdf(records));
    }

    // Loads the object list onto three nodes.
    void LoadList()
    {
        // The nodes come first, under the ids the records carry, so that there is a node for each
        // record to be attached to when the list is loaded.
        for (std::int32_t id : {0x700, 0x701, 0x702})
            ASSERT_EQ(1, g_FieldTask.CreateFieldObject(id, 1));
        // Set before the list is loaded, because a record holds only a placement key and these
        // numbers say in which set to look it up.
        g_CurrentMapNumbers.nObjectModelSet = kSet;
        g_CurrentMapNumbers.nObjectPlacementSet = kSet;
        ASSERT_NE(nullptr, GetOdfResource(kSet));
        for (std::int32_t i = 0; i < 3; ++i) {
            // These point to the list's own records, so they are valid only until
            // g_ObjectListCache is cleared.
            m_apRecords[i] = static_cast<S_OBJECT_RECORD*>(GetOdfPlacedObject(kSet, i));
            ASSERT_NE(nullptr, m_apRecords[i]);
            ASSERT_NE(nullptr, m_apRecords[i]->pObject);
        }
    }

    int LitPixels()
    {
        const testing_support::S_TARGET_PIXELS picture =
            testing_support::ReadBackBufferPixels(g_GraphicsTask.GetDevice()->GetD3DDevice());
        return picture.LitInRows(0, static_cast<int>(picture.nHeight));
    }

    void DrawFrame() { testing_support::DrawSceneFrame(m_Task); }

    // Members are destroyed in reverse order, so m_Resources goes before m_Files, whose address it
    // was given in Init, and the window goes last.
    testing_support::TestWindow m_Window{64, 48, L"Calyxo placed object test"};
    S_ENVIRONMENT_SHADING m_SavedShading = {};
    S_USER_OPTIONS m_Saved;
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    CResourceManager m_Resources;
    S_RESOURCE_FACTORIES m_Factories;
    CObjectField m_Field;
    IFieldScene* m_pPrevious = nullptr;
    CSceneRenderTask m_Task;
    S_OBJECT_RECORD* m_apRecords[3] = {};
};

TEST_F(PlacedObjectDrawTest, TheListsRecordsBuildTheirPartsOnTheirNodes)
{
    LoadList();
    const S_OBJECT_RECORD& wall = *m_apRecords[0];
    ASSERT_EQ(1, wall.pObject->GetPartCount());
    const CPlacedObjectPart& wallPart = *wall.pObject->GetPart(0);
    EXPECT_TRUE(wallPart.IsLoaded());
    ASSERT_NE(nullptr, wallPart.GetModelData());
    ASSERT_NE(nullptr, wallPart.GetTextureSet());
    EXPECT_EQ(1u, wallPart.GetTextureSet()->GetTextureCount());
    EXPECT_NE(nullptr, wallPart.GetTextureSet()->GetEntry(0)->pTexture) << "texture 0x02030004 in slot 0";
    EXPECT_EQ(0x1000u, wallPart.GetRenderFlags());
    EXPECT_FALSE(wallPart.GetRenderState().IsEmpty());
    EXPECT_TRUE(wallPart.IsOpaque());
    EXPECT_EQ(0u, g_MapObjects.GetMapObjectFlag(0x700));
    ASSERT_NE(nullptr, wallPart.GetInstanceBuffer());
    EXPECT_GT(wallPart.GetInstanceNodeCount(), 0u);
    // The box follows the transform: the wall's entry box moved to z = -400.
    EXPECT_FLOAT_EQ(-100.0f, wall.afBoxMin[0]);
    // The entry box runs from -10 to 10 in z; moved by -400 it starts at -410 and ends at -390,
    // which puts the centre at -400.
    EXPECT_FLOAT_EQ(-410.0f, wall.afBoxMin[2]);
    EXPECT_FLOAT_EQ(80.0f, wall.afBoxMax[1]);
    EXPECT_FLOAT_EQ(-400.0f, wall.afCentre[2]);
    EXPECT_EQ(&wall, FindFieldObjectNode(0x700)->m_pAttachedRecord);

    const CPlacedObjectPart& rock = *m_apRecords[1]->pObject->GetPart(0);
    EXPECT_EQ(21, rock.GetVariant()) << "variant 3 of the light group";
    EXPECT_EQ(0x1400u, rock.GetRenderFlags());
    EXPECT_EQ(4u, m_apRecords[1]->pObject->GetGroup());

    CPlacedObject& pair = *m_apRecords[2]->pObject;
    ASSERT_EQ(2, pair.GetPartCount());
    EXPECT_EQ(1, pair.GetPart(0)->GetVariant());
    EXPECT_EQ(2, pair.GetPart(1)->GetVariant());
    std::vector<const CPlacedObjectPart*> handed;
    // The callback's result steers the loop: true asks for the next part, and Submit returns true
    // once all parts were taken.
    EXPECT_TRUE(pair.Submit(0.0f, [&handed](CPlacedObjectPart& part, const S_MATRIX44* nodes, std::uint32_t count,
                                             bool) {
        EXPECT_NE(nullptr, nodes);
        EXPECT_GT(count, 0u);
        handed.push_back(&part);
        return true;
    }));
    EXPECT_EQ((std::vector<const CPlacedObjectPart*>{pair.GetPart(1), pair.GetPart(0)}), handed) << "last to first";
    handed.clear();
    // Part 1 is offered first and refused, so part 0 is never offered and Submit itself returns
    // false.
    EXPECT_FALSE(pair.Submit(0.0f, [&handed](CPlacedObjectPart& part, const S_MATRIX44*, std::uint32_t, bool) {
        handed.push_back(&part);
        return false;
    }));
    EXPECT_EQ(1u, handed.size()) << "a refusal stops the hand-over";

    // Releasing the list destroys the objects and detaches the nodes.
    g_ObjectListCache.Clear();
    // The nodes outlive the list and are looked up again by id; the records and parts used above
    // must not be touched from here on.
    for (std::int32_t id : {0x700, 0x701, 0x702})
        EXPECT_EQ(nullptr, FindFieldObjectNode(id)->m_pAttachedRecord) << id;
}

TEST_F(PlacedObjectDrawTest, TheSceneRenderTaskDrawsTheObjectsWhereTheirTransformsPutThem)
{
    LoadList();
    m_Task.OnCommand(DataCommand(0));
    DrawFrame();
    ASSERT_EQ(0, LitPixels()) << "nothing in the field yet";
    // The field is asked for its objects on every frame, so a model added between two frames shows
    // in the next one without any further call.
    m_Field.m_Objects.push_back(&m_apRecords[0]->pObject->GetFieldModel());
    DrawFrame();
    const int wall = LitPixels();
    EXPECT_GT(wall, 0);
    m_Field.m_Objects.push_back(&m_apRecords[1]->pObject->GetFieldModel());
    m_Field.m_Objects.push_back(&m_apRecords[2]->pObject->GetFieldModel());
    DrawFrame();
    // More lit pixels can be expected because the boxes do not overlap in x: the wall covers -100
    // to 100, the rock -220 to -140 and the tree with its rock 130 to 230.
    EXPECT_GT(LitPixels(), wall) << "the rock and the tree beside it";
}

} // namespace

}  // namespace CALYXO_TEST_FILE
