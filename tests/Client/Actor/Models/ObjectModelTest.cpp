// The object model: which object actors get one, the level its body and main piece come from,
// the state piece, the carried piece the look shows and hides, and the hit kinds of its row.
#include "Client/Actor/Models/ObjectModel.h"
#include "Client/3D_Engine/Cloth/ClothObject.h"
#include "Client/3D_Engine/Cloth/ClothSet.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Models/ActorModelKinds.h"
#include "Client/Data/DataTableRegistry.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include "Client/Actor/LookTestSupport.h"
#include "Client/Actor/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The class is in the top nine bits of the id: 0xA2000010 shifted right by 23 is 324. The cast is
// needed because the value does not fit a positive int32_t.
constexpr int32_t kObjectId = static_cast<int32_t>(0xA2000010u);   // class 324
// The tables store a model as a 16-bit number, and adding kModelFileBase gives the file id. This
// is the sample body's id turned back into such a number.
constexpr uint16_t kBodyModel = static_cast<uint16_t>(modeltest::kBodyId - kModelFileBase);
constexpr uint16_t kCarriedModel = 0x0777;
constexpr int32_t kCarriedTexture = 0x0555;

// Fixture for the object model tests, on top of the shared engine, scene and resource manager. It
// registers the piece files up front, so whether a part ends up with a model depends on which
// piece was chosen and whether its id is in these lists. Tests add their own body rows, because a
// kind without rows gets no model.
class ObjectModelTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        modeltest::ModelTest::SetUp();
        // A fatal assertion in the base SetUp leaves that function alone. Without this check the
        // code below would go on with a scene or device that may not exist.
        if (HasFatalFailure())
            return;
        // The pieces the tests expect to see loaded: the sample hair model and a texture under
        // each piece's file ids.
        for (int32_t id : {0x01010230, 0x01010237, 0x0101024A, 0x01010235, kModelFileBase + kCarriedModel})
            InsertModel(static_cast<uint32_t>(id));
        for (int32_t id : {0x010201EE, 0x010201F2, 0x010201FD, 0x0102003F, kTextureFileBase + kCarriedTexture})
            InsertTexture(static_cast<uint32_t>(id));
    }
    void TearDown() override
    {
        // The registry is global. Unloading it here keeps the object table of one test from being
        // found by the next.
        g_DataTableRegistry.Unload();
        modeltest::ModelTest::TearDown();
    }
    // Puts the sample hair model into the model slot under any id: the source is written to file
    // bytes, loaded through the scene and inserted. Pieces thus share one shape but have separate
    // model data. The byte vector has to outlive the load, because the stream reads from it.
    void InsertModel(uint32_t id)
    {
        for (const auto& source : tools::SampleModelSources()) {
            if (source.first != tools::kSampleHairModelId)
                continue;
            const std::vector<uint8_t> bytes = tools::WriteM1gFile(source.second);
            qel2::CByteArrayInputStream stream;
            stream.Open(bytes.data(), 0, uint32_t(bytes.size()));
            qel2::CModelData* model = m_pScene->LoadModelData(&stream, 1);
            ASSERT_NE(nullptr, model);
            CResourceRef ref;
            m_Manager.GetSlot(kResourceTypeModel)->Insert(id, model, ref);
        }
    }
    void InsertTexture(uint32_t id)
    {
        // A one by one texture is enough, since the tests ask whether a texture is present and
        // never look at its pixels.
        qel2::CDX9TexContext* textures = m_pDevice->CreateTexContext(1, 1, 0);
        ASSERT_NE(nullptr, textures);
        CResourceRef ref;
        m_Manager.GetSlot(kResourceTypeTexture)->Insert(id, textures, ref);
    }
    // Body rows of an object kind at the given levels.
    void BodyRows(int32_t kind, std::vector<int32_t> levels)
    {
        // The key is kind, model type, 0 and level. The 4 is the same model type the finished look
        // reports.
        for (int32_t level : levels)
            m_Tables.Base({kind, 4, 0, level}, kBodyModel);
    }
    // Fills in the object's type word and state before Setup, which reads them to pick kind and
    // level. The model is returned even when Setup fails, so callers must check result before they
    // use the body, the look or the parts.
    std::unique_ptr<CObjectModel> Make(CActorKind13_15& object, uint16_t typeWord, int32_t state, int32_t& result)
    {
        object.m_nModelKey = typeWord;
        object.m_nObjectState = state;
        std::unique_ptr<CObjectModel> model(new CObjectModel(object.GetId(), MODEL_KIND_OBJECT, 0, 0));
        result = model->Setup(object, 2048, 100, nullptr, 0, 100);
        return model;
    }
    // A missing part counts as not linked.
    static bool Linked(const CDeferredAttachment* part) { return part && part->GetParentLink() != nullptr; }

    looktest::CLookTables m_Tables;
};

// In these cases the wanted level is the level word minus one, but at least 1: 7 gives 6, 9 gives
// 8, and both 0 and 1 give 1. Setup then goes down to the nearest level with a body row, so type
// word 247 with level word 6 wants 5 and gets 2. The ids cover classes 324 to 326 and, in the last
// case, 327.
TEST_F(ObjectModelTest, TheTypeWordAndLevelWordChooseKindBodyLevelAndMainPiece)
{
    BodyRows(1, {1, 2, 6, 8});
    BodyRows(3, {1, 2});
    struct S_CASE {
        const char* what;
        uint32_t id;
        uint16_t typeWord;
        int32_t state;
        int32_t result;
        int32_t level;
        int32_t mainPiece;   // 0: part 0 holds no model
    } cases[] = {
        {"level word 1 uses the minimum level 1", 0xA2000010u, 245, 1, 1, 1, 0x01010230},
        {"level word 0 also uses level 1", 0xA2000011u, 245, 0, 1, 1, 0x01010230},
        {"level word 7 uses level 6", 0xA2800012u, 245, 7, 1, 6, 0x01010237},
        {"level word 9 uses level 8, which has no main piece", 0xA3000013u, 245, 9, 1, 8, 0},
        {"a level without a body row falls to the next lower one", 0xA2000014u, 247, 6, 1, 2, 0x0101024A},
        {"type word 246 names no kind: no model", 0xA2000015u, 246, 2, 0, 0, 0},
        {"a kind without body rows: no model", 0xA2000016u, 1658, 2, 0, 0, 0},
        {"an object class outside 324..326: no model", 0xA3800017u, 245, 2, 0, 0, 0},
    };
    for (const S_CASE& c : cases) {
        CActorKind13_15 object(13, static_cast<int32_t>(c.id));
        // Starting at -1 makes a result that Setup never wrote fail both expected values.
        int32_t result = -1;
        std::unique_ptr<CObjectModel> model = Make(object, c.typeWord, c.state, result);
        EXPECT_EQ(c.result, result) << c.what;
        // A refused object has no level, body or look to check.
        if (c.result == 0)
            continue;
        EXPECT_EQ(c.level, model->GetLevel()) << c.what;
        EXPECT_TRUE(model->GetBody().HasModel()) << c.what;
        ASSERT_NE(nullptr, model->GetBodyRow()) << c.what;
        // Part 0 is the main piece, part 1 the state piece and part 2 the carried piece. The slots
        // exist even when they are empty, so a missing piece shows as a part without a model and
        // not as a lower count.
        ASSERT_EQ(3, model->GetPartCount()) << c.what;
        ASSERT_NE(nullptr, model->GetLook()) << c.what;
        EXPECT_EQ(4, model->GetLook()->GetModelType()) << c.what;
        const CDeferredAttachment* main = model->GetPart(0);
        if (c.mainPiece != 0) {
            EXPECT_TRUE(main->HasModel()) << c.what;
            EXPECT_TRUE(main->HasTexture()) << c.what;
            EXPECT_EQ(&model->GetBody(), main->GetParentLink()) << c.what;
            // The main piece names no node of the body, unlike the carried piece, which hangs on
            // kCarryNode.
            EXPECT_EQ(-1, main->GetParentNode()) << c.what;
            EXPECT_EQ(1, main->m_nShown) << c.what;
        } else {
            EXPECT_FALSE(main->HasModel()) << c.what;
            EXPECT_FALSE(Linked(main)) << c.what;
        }
    }
}

TEST_F(ObjectModelTest, TheKindsFiveWordsAndCentreOffsetAndReferencePoint)
{
    BodyRows(1, {1});
    BodyRows(10, {1});
    struct S_CASE {
        uint16_t typeWord;
        int32_t words[5];
    } cases[] = {{245, {5, 6, 7, 8, 9}}, {1658, {-1, -1, -1, -1, -1}}};
    // The kinds differ on purpose: type word 245 has five words and a main piece loaded, while
    // type word 1658 has neither and shows the fallbacks, -1 for the words and a height of 0.
    for (const S_CASE& c : cases) {
        CActorKind13_15 object(13, kObjectId);
        int32_t result = 0;
        std::unique_ptr<CObjectModel> model = Make(object, c.typeWord, 1, result);
        ASSERT_EQ(1, result) << c.typeWord;
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(c.words[i], model->GetPairValue(i)) << c.typeWord << " word " << i;
        // The nines make sure the zeros below were written by the call and were not there before.
        S_VECTOR4 offset = {9.0f, 9.0f, 9.0f, 9.0f};
        model->GetCenterOffset(offset);
        EXPECT_EQ(0.0f, offset.x);
        EXPECT_EQ(0.0f, offset.z);
        model->SetPlacement(100.0f, 20.0f, 300.0f, 0);
        S_VECTOR4 reference;
        model->GetReferencePoint(reference);
        S_VECTOR4 lo = {}, hi = {};
        const CDeferredAttachment* main = model->GetPart(0);
        // The expected point is the placement raised by the height of the main piece's box. The
        // box is read only when a model exists; otherwise the height is 0 and the point stays at y
        // = 20.
        const float height = main->HasModel() && main->GetModelBox(lo, hi) ? hi.y - lo.y : 0.0f;
        EXPECT_FLOAT_EQ(20.0f + height, reference.y) << c.typeWord;
        EXPECT_FLOAT_EQ(100.0f, reference.x);
        if (c.typeWord == 245) {
            // Without this, a box of no height would let the formula above pass while proving
            // nothing.
            EXPECT_GT(height, 0.0f) << "the main piece's box raises the point";
        } else {
            EXPECT_EQ(0.0f, height) << "kind 10 has no main piece loaded here";
        }
    }
}

TEST_F(ObjectModelTest, TheStatePieceShowsForStatesOtherThanOneAtLevelsFourToSix)
{
    BodyRows(1, {1, 4});
    CActorKind13_15 object(13, kObjectId);
    int32_t result = 0;
    // State 5 leads to level 4, the lowest level with a state piece.
    std::unique_ptr<CObjectModel> model = Make(object, 245, 5, result);
    ASSERT_EQ(1, result);
    ASSERT_EQ(4, model->GetLevel());
    // The same part object is watched through the whole test: switching loads, clears and links it
    // in place, so the pointer stays good.
    const CDeferredAttachment* piece = model->GetPart(1);
    model->SetState(245, 2);
    EXPECT_EQ(2, model->GetState());
    EXPECT_TRUE(piece->HasModel());
    EXPECT_TRUE(piece->HasTexture()) << "state 2 has the piece's texture";
    EXPECT_EQ(&model->GetBody(), piece->GetParentLink());
    EXPECT_EQ(1, piece->m_nShown);
    // State 1 has to undo everything: the model, the link to the body and the shown mark. A piece
    // left linked would still hang on the body.
    model->SetState(245, 1);
    EXPECT_FALSE(piece->HasModel()) << "state 1 clears the piece";
    EXPECT_FALSE(Linked(piece));
    EXPECT_EQ(0, piece->m_nShown);
    // The actor task's effect message reaches the same switch with the mode as state.
    model->SetObjectEffect(3, 2);
    EXPECT_TRUE(piece->HasModel());
    EXPECT_EQ(3, model->m_nEffectCode);
    // Level 1 has no state piece: a linked one goes.
    ASSERT_NE(0, model->SetObjectState(1));
    EXPECT_EQ(1, model->GetLevel());
    model->SetState(245, 2);
    EXPECT_FALSE(piece->HasModel());
    EXPECT_FALSE(Linked(piece));
    // Unlike Setup, SetLevel does not search downwards. Level 1 has a row here, yet asking for
    // level 3 fails.
    EXPECT_EQ(0, model->SetLevel(3)) << "level 3's key 2 has no body row";
}

TEST_F(ObjectModelTest, TheCarriedPieceOfKindOneWaitsUnlinkedUntilTheLookShowsIt)
{
    BodyRows(1, {1});
    // The upper half of each word is filled so that a reader who forgets to mask it would look for
    // a different file. The model number is the low half, 0x0777, and the texture number is
    // 0x0555.
    m_Tables.Pcp({999, 1, 40, 1, 0, 0}, 0, 0x00AB0000 | kCarriedModel);
    m_Tables.Pct({999, 0, 1, 1, 40, 0, 0}, {0x00CD0000 | kCarriedTexture});
    CActorKind13_15 object(13, kObjectId);
    int32_t result = 0;
    std::unique_ptr<CObjectModel> model = Make(object, 245, 1, result);
    ASSERT_EQ(1, result);
    // Setup loads the carried piece at once but neither links nor shows it. Showing it later is
    // then a matter of linking and needs no loading.
    const CDeferredAttachment* carried = model->GetPart(2);
    EXPECT_TRUE(carried->HasModel()) << "the low 16 bits name the model";
    EXPECT_TRUE(carried->HasTexture());
    EXPECT_FALSE(Linked(carried));
    EXPECT_EQ(0, carried->m_nShown);
    CActorLook* look = model->GetLook();
    EXPECT_EQ(0x00AB0000 | kCarriedModel, look->GetTrailModel()) << "the trail keeps the whole word";
    EXPECT_EQ(0x00CD0000 | kCarriedTexture, look->GetTrailTexture());
    // The look drives the piece: showing links it to the body at the carry node, and hiding takes
    // the link away again while model and texture stay loaded.
    look->SetWeaponShown(1);
    EXPECT_EQ(&model->GetBody(), carried->GetParentLink());
    EXPECT_EQ(CObjectModel::kCarryNode, carried->GetParentNode());
    EXPECT_EQ(1, carried->m_nShown);
    look->SetWeaponShown(0);
    EXPECT_FALSE(Linked(carried));
    EXPECT_EQ(0, carried->m_nShown);
    EXPECT_TRUE(carried->HasModel()) << "hiding keeps the piece for the next time";
}

TEST_F(ObjectModelTest, AHiddenCarriedPieceLetsItsClothGoOfTheBodyAndStartsItAfreshWhenShownAgain)
{
    BodyRows(1, {1});
    CActorKind13_15 object(13, kObjectId);
    int32_t result = 0;
    std::unique_ptr<CObjectModel> model = Make(object, 245, 1, result);
    ASSERT_EQ(1, result);
    // The carried piece wears the sample body's cape, the way the other pieces get their cloth.
    CDeferredAttachment* carried = model->GetPart(2);
    // The sample body's model is put into the carried part because it comes with a cloth. The
    // kind's own pieces use the hair model here.
    ASSERT_TRUE(carried->SetModelWithCloth(modeltest::kBodyId));
    ASSERT_NE(nullptr, carried->GetClothSet());
    qel2::CClothSet* set = carried->GetClothSet()->GetEngineSet();
    ASSERT_NE(nullptr, set);
    ASSERT_EQ(1u, set->GetClothCount());
    qel2::CClothObject* cape = set->GetCloth(0);
    ASSERT_NE(nullptr, cape);
    // Kept for comparing pointers: the cape's parent must be the body's own model data.
    const qel2::CModelData* body = model->GetBody().GetModelData();
    ASSERT_NE(nullptr, body);

    std::vector<uint8_t> block(1u << 16);
    // One frame of the part in the order it needs: scratch memory, node matrices, placement, then
    // a cloth step of a sixtieth of a second. The arena starts at offset 0 each time, so the same
    // block is used again. An assertion that fails in here leaves the lambda, not the test.
    auto frame = [&]() {
        S_RENDER_SCRATCH arena = {block.data(), 0, 1u << 16};
        ASSERT_TRUE(carried->PrepareFrame(0, arena));
        carried->BuildNodeMatrices();
        carried->SetTransform({0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f},
                              {0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, nullptr, 0, 0, 0, 0, nullptr);
        carried->SetClothActive(1, 1.0f / 60.0f, 0);
    };
    CActorLook* look = model->GetLook();
    look->SetWeaponShown(1);
    EXPECT_EQ(body, cape->GetParentModel()) << "linked to the body, the cape holds its model data";
    // Two frames let the first start of the cloth run its course. The count read afterwards is the
    // baseline, and the cleared flag shows that no reset is pending.
    frame();
    frame();
    const uint32_t settled = cape->GetResetCount();
    EXPECT_EQ(0u, cape->GetFlags() & qel2::CClothBaseObject::kFlagResetRequested);

    look->SetWeaponShown(0);
    // Hiding must drop the parent at once, since the cloth would otherwise keep pointing at the
    // body's data. It also asks for a reset, which is carried out in the next frame and not here.
    EXPECT_EQ(nullptr, cape->GetParentModel()) << "hidden, the cape holds no parent";
    EXPECT_NE(0u, cape->GetFlags() & qel2::CClothBaseObject::kFlagResetRequested);
    look->SetWeaponShown(1);
    EXPECT_EQ(body, cape->GetParentModel());
    frame();
    // Exactly one reset more than before: the request survived the time hidden and was used up by
    // a single frame.
    EXPECT_EQ(settled + 1, cape->GetResetCount()) << "shown again, the cape starts from the model";
}

TEST_F(ObjectModelTest, HitKindsComeFromTheObjectRowOfItsClassKey)
{
    BodyRows(3, {1});
    std::string error;
    std::vector<uint8_t> table, master;
    tools::DataTableSpec layout;
    // A row of eleven cells with zeros everywhere but in cells 9 and 10, so the hit kinds can come
    // from no other column.
    std::vector<tools::DataCell> cells(11, tools::DataCell::MakeInt(0));
    cells[9] = tools::DataCell::MakeInt(21);
    cells[10] = tools::DataCell::MakeInt(22);
    layout.rows = {{{77}, cells}};
    ASSERT_TRUE(tools::WriteDataTable(layout, table, error)) << error;
    // The registry loads a master image, so the single table is wrapped in one first.
    ASSERT_TRUE(tools::WriteMasterTable({{0xF5BD1197u, table}}, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    struct S_CASE {
        uint16_t classKey;
        int32_t kinds[2];
    } cases[] = {{77, {21, 22}}, {78, {0, 0}}};
    for (const S_CASE& c : cases) {
        CActorKind13_15 object(13, kObjectId);
        // The class key has to be set before Make, because Setup looks the row up.
        object.m_nClassKey = c.classKey;
        int32_t result = 0;
        std::unique_ptr<CObjectModel> model = Make(object, 247, 1, result);
        ASSERT_EQ(1, result);
        EXPECT_EQ(c.kinds[0], model->m_anHitSoundKinds[0]) << c.classKey;
        EXPECT_EQ(c.kinds[1], model->m_anHitSoundKinds[1]) << c.classKey;
    }
}

TEST(ObjectModelTables, LevelKeysAndPiecesFollowTheFixedTables)
{
    // Neighbouring levels share a key: 2 and 3 both use 2, and 4 and 5 both use 4. Outside 0 to 7
    // the answer is -1.
    const int32_t keys[8] = {0, 1, 2, 2, 4, 4, 6, 7};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(keys[i], CObjectModel::LevelKey(i)) << i;
    EXPECT_EQ(-1, CObjectModel::LevelKey(8));
    EXPECT_EQ(-1, CObjectModel::LevelKey(-1));
    struct S_CASE {
        int32_t kind, level;
        bool found;
        int32_t model, texture;
    } mains[] = {{1, 0, false, 0, 0},           {1, 3, true, 0x01010232, 0x010201EF}, {1, 7, true, 0x0101023A, 0x010201F4},
                 {3, 5, true, 0x0101024C, 0x010201FE}, {10, 4, true, 0x01010323, 0x010201C4}, {10, 8, false, 0, 0},
                 {2, 1, false, 0, 0}};
    for (const S_CASE& c : mains) {
        int32_t model = 0, texture = 0;
        EXPECT_EQ(c.found, CObjectModel::FindMainPiece(c.kind, c.level, model, texture)) << c.kind << "/" << c.level;
        // The outputs are compared only when a piece was found; what they hold after a miss is not
        // part of the contract.
        if (c.found) {
            EXPECT_EQ(c.model, model);
            EXPECT_EQ(c.texture, texture);
        }
    }
    struct S_STATE {
        int32_t kind, level, state;
        bool found;
        // State 0 finds the same model as state 2 but with texture 0, so a found piece may come
        // without a texture. Level 3 lies below the state pieces, and kind 10 has none at level 5.
        int32_t model, texture;
    } states[] = {{1, 6, 2, true, 0x01010238, 0x0102003E}, {1, 6, 0, true, 0x01010238, 0},
                  {3, 4, 2, true, 0x0101024D, 0x0102003F},  {1, 3, 2, false, 0, 0},
                  {10, 5, 2, false, 0, 0}};
    for (const S_STATE& c : states) {
        int32_t model = 0, texture = 0;
        EXPECT_EQ(c.found, CObjectModel::FindStatePiece(c.kind, c.level, c.state, model, texture))
            << c.kind << "/" << c.level << "/" << c.state;
        if (c.found) {
            EXPECT_EQ(c.model, model);
            EXPECT_EQ(c.texture, texture);
        }
    }
    EXPECT_EQ(1, CObjectModel::KindOfType(245));
    EXPECT_EQ(3, CObjectModel::KindOfType(247));
    EXPECT_EQ(10, CObjectModel::KindOfType(1658));
    // Type word 246 lies between two known ones and still gives 0, which stands for no kind.
    EXPECT_EQ(0, CObjectModel::KindOfType(246));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
