// A placed object's part draws one level of detail of its model: the list-0 mesh groups of one
// skeleton. The sample body has two (body and head on the first skeleton, the far body alone on
// the second); the object's detail flag picks the level.
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/PoseFixture.h"
#include "Client/Render/Field/FieldRenderState.h"
#include "Client/Visual/Field/PlacedObject.h"
#include "Client/Visual/Field/PlacedObjectPart.h"
#include "Client/Visual/Field/PlacedObjectResources.h"
#include "tools/DataBuilder/Characters/SampleModels.h"

#include <gtest/gtest.h>

#include <memory>

namespace CALYXO_TEST_FILE {

namespace {

// Hands out one loaded model for every id; no textures, no render states.
class COneModel : public IPlacedObjectResources {
public:
    // Installs itself as the source that parts load from, and the destructor puts the previous one
    // back. A test must therefore create it before calling Build, and declaring it first also
    // makes it outlive the parts.
    explicit COneModel(qel2::CModelData* model) : m_pModel(model) { m_pPrevious = SetPlacedObjectResources(this); }
    ~COneModel() override { SetPlacedObjectResources(m_pPrevious); }
    bool AcquireModel(std::uint32_t id, CResourceRef& ref) override
    {
        // The added reference is the one that ref takes over, so releasing a part does not use up
        // the reference the fixture holds.
        m_pModel->AddRef();
        ref.Attach(nullptr, id, m_pModel);
        return true;
    }
    // Refusing textures and render states does not make Build fail: both tests expect it to
    // succeed with the model alone.
    bool AcquireTexture(std::uint32_t, int, CResourceRef&) override { return false; }
    qel2::CDX9TexContext* CreateTextureSet(std::uint32_t) override { return nullptr; }
    bool AcquireRenderState(std::uint32_t, CResourceRef&) override { return false; }
    int GetTextureLevel() const override { return 0; }

private:
    qel2::CModelData* m_pModel;
    IPlacedObjectResources* m_pPrevious = nullptr;
};

class PlacedObjectPartTest : public test3d::PoseTest {
protected:
    void SetUp() override
    {
        test3d::PoseTest::SetUp();
        // A fatal failure or a skip in the base SetUp does not end this function by itself, and
        // the scene used below might not exist then.
        if (HasFatalFailure() || IsSkipped())
            return;
        for (const auto& f : tools::SampleModelFiles())
            if (f.first == tools::kSampleBodyModelId) {
                qel2::CByteArrayInputStream stream;
                stream.Open(f.second.data(), 0, uint32_t(f.second.size()));
                m_pBody = m_pScene->LoadModelData(&stream, 1);
            }
        ASSERT_NE(m_pBody, nullptr);
        m_Held.push_back(m_pBody);
        m_Saved = g_FieldRenderState;
    }
    void TearDown() override
    {
        g_FieldRenderState = m_Saved;
        test3d::PoseTest::TearDown();
    }
    // The sample groups are numbered 0 to 2, so 99 matches none of them: a missing draw or
    // instance shows up as a failed comparison instead of a null access.
    static std::uint32_t GroupOf(S_FIELD_MODEL_PART* draw)
    {
        return draw && draw->pInstance ? draw->pInstance->GetGroupIndex() : 99u;
    }

    qel2::CModelData* m_pBody = nullptr;
    S_FIELD_RENDER_STATE m_Saved;
};

TEST_F(PlacedObjectPartTest, APartDrawsTheGroupsOfOneLevelClampedToItsLevels)
{
    COneModel resources(m_pBody);
    CPlacedObjectPart part;
    bool translucent = false;
    // The id is arbitrary here, because COneModel answers every id with the same model.
    ASSERT_TRUE(part.Build(kPlacedModelGroup + 9, 0, nullptr, 0, 0, &translucent));
    ASSERT_EQ(part.GetLevelCount(), 2u);
    // With two levels the highest is 1, so asking for 7 gives level 1 and its single group 2. The
    // last row asks for 0 again to show that the draws are rebuilt when the level goes back.
    const struct {
        std::uint32_t asked, level;
        std::vector<std::uint32_t> groups;
    } cases[] = {{0, 0, {0, 1}}, {1, 1, {2}}, {7, 1, {2}}, {0, 0, {0, 1}}};
    for (const auto& c : cases) {
        part.SelectLevel(c.asked);
        EXPECT_EQ(part.GetLevel(), c.level) << c.asked;
        ASSERT_EQ(part.GetDrawCount(), c.groups.size()) << c.asked;
        for (std::uint32_t i = 0; i < part.GetDrawCount(); ++i)
            EXPECT_EQ(GroupOf(part.GetDraw(i)), c.groups[i]) << c.asked << " " << i;
        EXPECT_EQ(part.GetDraw(part.GetDrawCount()), nullptr);
        // The node matrices handed over are those of the level's own skeleton.
        EXPECT_EQ(part.GetInstanceNodeCount(), tools::kSampleBodyNodeCount);
    }
}

TEST_F(PlacedObjectPartTest, TheObjectsDetailFlagPicksItsPartsFarLevel)
{
    COneModel resources(m_pBody);
    auto part = std::make_unique<CPlacedObjectPart>();
    ASSERT_TRUE(part->Build(kPlacedModelGroup + 9, 0, nullptr, 0, 0, nullptr));
    S_OBJECT_RECORD record = {};
    CPlacedObject object;
    // The object keeps the pointer and reads the record again on each UpdateDistance, which is how
    // the loop below moves it. The record has to stay alive as long as the object uses it.
    object.SetSource(&record);
    object.AddPart(std::move(part));
    IFieldModel& model = object.GetFieldModel();
    ASSERT_EQ(model.GetPartCount(), 2u);
    g_FieldRenderState.fDetailDistance = 100.0f;
    // The detail flag is set beyond 1.3 x 100^2 squared distance and cleared below 100.
    const struct {
        float distance;
        std::uint32_t draws, level;
    } steps[] = {{50.0f, 2, 0}, {120.0f, 1, 1}, {105.0f, 1, 1}, {90.0f, 2, 0}};
    for (const auto& s : steps) {
        record.afCentre[0] = s.distance;
        const S_FIELD_VIEW view = {0.0f, 0.0f, 40000.0f};
        // UpdateDistance has to come first: it stores the distance from which Update then derives
        // the detail flag and the level.
        object.UpdateDistance(&view);
        model.Update(0.0f);
        EXPECT_EQ(object.GetPartLevel(), s.level) << s.distance;
        ASSERT_EQ(model.GetPartCount(), s.draws) << s.distance;
        EXPECT_EQ(GroupOf(model.GetPart(0)), s.level == 1 ? 2u : 0u) << s.distance;
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
