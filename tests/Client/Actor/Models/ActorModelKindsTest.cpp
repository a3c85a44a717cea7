// The character model kinds: the kind the factory makes for each model type, and what each adds
// to the set-up (hand bones by gender, hit sound kinds from the worn items).
#include "Client/Actor/Models/ActorModelKinds.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/Looks/PlayerLook.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Render/PlacedEmitterServices.h"
#include "Support/CollisionQuads.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include "Client/Actor/LookTestSupport.h"
#include "Client/Actor/ModelTestSupport.h"
#include "Client/Actor/MotionTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Builds character models through the factory and checks the kind of each, and what its set-up and
// queries read from tables. The usual path is to write rows into the look tables and the
// registry's data tables, fill a character's sex code and equipment, make a model, call Setup and
// read back its hand slots, sound kinds or parameters. The rows must be loaded before Setup or the
// query that reads them. The registry, weather, map collision, actor world, emitters and sound
// hook are process-wide, so tests install and remove them around their work. The last tests also
// drive a model through time, where the order of the update calls decides what is heard or shown.
constexpr int32_t kId = 0x05000012;

TEST(ActorModelKinds, TheFactoryChoosesTheKindByModelType)
{
    // Types 1 and 2 share the template kind. The own flag selects a separate kind for type 0, but
    // the type 2 row sets it and still expects the template kind.
    struct S_CASE {
        int32_t type;
        bool own;
        int32_t kind;
    } cases[] = {{0, false, MODEL_KIND_PLAYER}, {0, true, MODEL_KIND_OWN_PLAYER}, {1, false, MODEL_KIND_TEMPLATE},
                 {2, true, MODEL_KIND_TEMPLATE}, {3, false, MODEL_KIND_SINGLE_SKIN}};
    for (const S_CASE& c : cases) {
        std::unique_ptr<CActorModel> model(CreateCharacterModelOfType(kId, c.type, c.own));
        ASSERT_NE(nullptr, model) << c.type;
        EXPECT_EQ(c.kind, model->m_nModelKind) << c.type;
    }
    // Types just outside 0 to 3, on either side, give null and no fallback kind, so a caller must
    // check the result.
    EXPECT_EQ(nullptr, CreateCharacterModelOfType(kId, 4, false));
    EXPECT_EQ(nullptr, CreateCharacterModelOfType(kId, -1, false));
}

// A world that finds one actor by id.
class COneActorWorld : public IActorWorld {
public:
    // Installs itself as the current world and remembers the one before, which the destructor puts
    // back. It keeps only a reference, so the actor must be declared first and outlive it.
    explicit COneActorWorld(CActor& actor) : m_Actor(actor) { m_pPrevious = SetActorWorld(this); }
    ~COneActorWorld() override { SetActorWorld(m_pPrevious); }
    CActor* FindWorldActor(int32_t id) const override { return id == m_Actor.GetId() ? &m_Actor : nullptr; }

private:
    CActor& m_Actor;
    IActorWorld* m_pPrevious = nullptr;
};

// Undoes the global tables and weather after each test, so a test sees only the rows it loaded
// itself.
class ActorModelKindsTest : public modeltest::ModelTest {
protected:
    void TearDown() override
    {
        g_DataTableRegistry.Unload();
        g_EnvironmentTask.SetWeather(1);
        modeltest::ModelTest::TearDown();
    }
    // Registers data tables of one int key column and int cells: {table id, {key, cells}}.
    void LoadTables(const std::vector<std::pair<uint32_t, std::vector<std::pair<int32_t, std::vector<int32_t>>>>>& tables)
    {
        // Builds one image per table, packs the images under their ids into a master image and
        // loads that. A failed ASSERT returns from this helper alone, so the calling test goes on
        // without the tables.
        std::string error;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> images;
        for (const auto& t : tables) {
            tools::DataTableSpec layout;
            for (const auto& row : t.second) {
                std::vector<tools::DataCell> cells;
                for (int32_t v : row.second)
                    cells.push_back(tools::DataCell::MakeInt(v));
                // The key is a list of one value, the row's number; the cells follow it as ints in
                // column order.
                layout.rows.push_back({{row.first}, cells});
            }
            std::vector<uint8_t> image;
            ASSERT_TRUE(tools::WriteDataTable(layout, image, error)) << error;
            images.push_back({t.first, image});
        }
        std::vector<uint8_t> master;
        ASSERT_TRUE(tools::WriteMasterTable(images, master, error)) << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    }

    looktest::CLookTables m_Tables;
};

// The sex code picks the hand bones: 12 and 13 for code 1, 14 and 15 for code 2. The first hit
// kind is the last value of the weapon's item row, 7 for item 50, and 0 with no weapon. The second
// is 4, the last value of item 13, which the test puts in no equipment slot itself.
TEST_F(ActorModelKindsTest, APlayerModelTakesItsHandBonesAndHitKindsFromItsLookAndItems)
{
    // The cases use both sex codes, so both gender keys need look rows before Setup can succeed.
    for (int32_t g : {0, 1})
        m_Tables.Base({0, 0, g, 0}, 1);
    m_Tables.Item(13, {0, 2, 0, 1, 0, 0, 4});
    m_Tables.Item(50, {0, 15, 0, 1, 0, 0, 7});
    for (int32_t g : {0, 1})
        m_Tables.Dressable(g, 2);
    struct S_CASE {
        int32_t sex, weapon;
        int32_t bones[2];
        int32_t kinds[2];
    } cases[] = {{1, 50, {12, 13}, {7, 4}}, {2, 0, {14, 15}, {0, 4}}};
    for (const S_CASE& c : cases) {
        CPlayerCharacter character(kId);
        character.m_Base.nLookSource = 0;
        character.m_Base.nSexCode = c.sex;
        // Slot 0 carries the weapon's item number; 0 stands for an empty hand in the second case.
        character.m_Base.aEquipment[0] = {static_cast<uint32_t>(c.weapon), 0};
        std::unique_ptr<CActorModel> model(CreateCharacterModelOfType(kId, 0, false));
        ASSERT_TRUE(model->Setup(character, 2048, 100, nullptr, 1, 50));
        // Setup makes the look itself, and for this kind of model it must be a player look.
        ASSERT_NE(nullptr, dynamic_cast<CPlayerLook*>(model->GetLook()));
        EXPECT_EQ(c.bones[0], model->m_HandSlots.anBones[0]);
        EXPECT_EQ(c.bones[1], model->m_HandSlots.anBones[1]);
        EXPECT_EQ(c.kinds[0], model->m_anHitSoundKinds[0]);
        EXPECT_EQ(c.kinds[1], model->m_anHitSoundKinds[1]);
    }
}

// Serves collision files from memory. Open allocates a stream over the stored bytes and Close
// deletes it, so every opened stream must come back through Close, and an entry of the map must
// not change while its stream is read. An unknown id opens as null.
class CCollisionFiles : public IFileDataManager {
public:
    std::map<uint32_t, std::vector<uint8_t>> files;
    int Load(uint32_t id, IFileRequest* request) override
    {
        // Requests through Load are made to fail, with the failure reported before the request is
        // finished; the tests' files are reached through Open.
        request->OnFailed(id, 1);
        return request->Finish(id);
    }
    CSizedInputStream* Open(uint32_t id) override
    {
        auto it = files.find(id);
        return it == files.end() ? nullptr
                                 : new CMemoryBlockInputStream(it->second.data(), static_cast<uint32_t>(it->second.size()));
    }
    void Close(CSizedInputStream* stream) override { delete stream; }
};

// Keeps a copy of each placement in call order and reports success, so a test can check both the
// number and the order.
class CRecordingAmbientEmitters : public IPlacedEmitters {
public:
    bool PlaceAmbientEmitter(const S_AMBIENT_EMITTER_PLACEMENT& placement) override
    {
        placed.push_back(placement);
        return true;
    }
    std::vector<S_AMBIENT_EMITTER_PLACEMENT> placed;
};

// The map's second block: a 100 x 100 floor whose near side (z = 0) is line 9 and whose far
// side (z = 100) is line 5; its other sides carry no key.
class OwnPlayerAmbientTest : public ::testing::Test {
protected:
    // The file manager must be set before the two loads, which find their files under a base id
    // plus the block number: 7 for the main block and 3 for the second. The emitters are swapped
    // last and the old ones kept for TearDown.
    void SetUp() override
    {
        tools::S_COLLISION_PIECE_DESC main;
        main.extent = {100.0f, 10.0f, 100.0f};
        testing_support::AddCollisionQuad(main, 0, 0, 100, 100, 0, 3, 1, false);
        m_Files.files[kMainCollisionFiles + 7] = tools::BuildCollisionMesh({main});
        tools::S_COLLISION_PIECE_DESC second;
        second.extent = {100.0f, 10.0f, 100.0f};
        testing_support::AddCollisionQuad(second, 0, 0, 100, 100, 0, 3, 2, false);
        // Each edge starts with its key, then names two corners, going round the quad as 0-1, 1-2,
        // 2-3, 3-0. Key 9 is listed before key 5 on purpose for the order check in the test.
        second.edges = {{9, 0, 1, 0}, {0, 1, 2, 0}, {5, 2, 3, 0}, {0, 3, 0, 0}};
        m_Files.files[kSecondCollisionFiles + 3] = tools::BuildCollisionMesh({second});
        g_CollisionCache.SetFileDataManager(&m_Files);
        ASSERT_EQ(1, g_MapCollisionManager.LoadMainCollision(7));
        ASSERT_EQ(1, g_MapCollisionManager.LoadSecondCollision(3));
        m_pOld = SetPlacedEmitters(&m_Emitters);
    }
    void TearDown() override
    {
        // The globals point at members of this fixture, so they must let go of them before the
        // fixture is destroyed.
        SetPlacedEmitters(m_pOld);
        g_MapCollisionManager.Clear();
        g_CollisionCache.SetFileDataManager(nullptr);
    }
    CCollisionFiles m_Files;
    CRecordingAmbientEmitters m_Emitters;
    IPlacedEmitters* m_pOld = nullptr;
};

TEST_F(OwnPlayerAmbientTest, TheOwnPlayersModelPlacesOneEmitterPerKeyedLineAtItsNearestPointEveryFrame)
{
    std::unique_ptr<CActorModel> own(CreateCharacterModelOfType(kId, 0, true));
    std::unique_ptr<CActorModel> other(CreateCharacterModelOfType(kId + 1, 0, false));
    ASSERT_NE(nullptr, own);
    ASSERT_NE(nullptr, other);
    std::vector<uint8_t> block(1u << 12);
    // The size given here must match the block allocated above, 4096 bytes.
    S_RENDER_SCRATCH scratch = {block.data(), 0, 1u << 12};
    other->m_vPosition = {30.0f, 0.0f, 20.0f, 1.0f};
    other->UpdateTransform(0.016f, scratch);
    EXPECT_TRUE(m_Emitters.placed.empty()) << "only the own player's model places ambient emitters";

    for (float x : {30.0f, 140.0f}) {
        // Each update adds two placements, so without clearing the second pass would find four.
        m_Emitters.placed.clear();
        own->m_vPosition = {x, 0.0f, 20.0f, 1.0f};
        own->UpdateTransform(0.016f, scratch);
        // In ascending key order, each at its line's point nearest to the player (clamped to the
        // line's end beyond it), renewed for a second, heard within the ambient range.
        ASSERT_EQ(2u, m_Emitters.placed.size()) << x;
        const float nearestX = x < 100.0f ? x : 100.0f;
        const struct {
            uint32_t key;
            float z;
        } expected[2] = {{5, 100.0f}, {9, 0.0f}};
        for (int i = 0; i < 2; ++i) {
            const S_AMBIENT_EMITTER_PLACEMENT& p = m_Emitters.placed[i];
            EXPECT_EQ(expected[i].key, p.nDefinition) << x;
            EXPECT_FLOAT_EQ(nearestX, p.vPosition.x) << x;
            EXPECT_FLOAT_EQ(expected[i].z, p.vPosition.z) << x;
            EXPECT_FLOAT_EQ(kLoopingEmitterTime, p.fTime);
            EXPECT_FLOAT_EQ(kAmbientEmitterRange, p.fRadius);
        }
    }
}

// The row has eight columns for each gender, so the column is style - 1, plus 8 for sex code 2:
// sex 2 with style 1 reads column 8, which holds 108. Styles 0 and 9 lie outside the range 1 to 8
// and give 0, as does key 41, which has no row.
TEST_F(ActorModelKindsTest, APlayerModelsKindParamReadsTheStyleColumnOfItsGender)
{
    for (int32_t g : {0, 1}) {
        m_Tables.Base({0, 0, g, 0}, 1);
        m_Tables.Dressable(g, 2);
    }
    std::vector<int32_t> columns;
    // Each cell holds 100 plus its column, so a wrong value tells which column was read.
    for (int32_t i = 0; i < 16; ++i)
        columns.push_back(100 + i);
    LoadTables({{kStyleParamTable, {{40, columns}}}});
    struct S_CASE {
        int32_t sex, style, key;
        int32_t out;
    } cases[] = {
        {1, 1, 40, 100}, {1, 8, 40, 107}, {2, 1, 40, 108}, {2, 8, 40, 115},
        {1, 0, 40, 0},   {1, 9, 40, 0},   {1, 3, 41, 0},
    };
    for (const S_CASE& c : cases) {
        CPlayerCharacter character(kId);
        character.m_Base.nLookSource = 0;
        character.m_Base.nSexCode = c.sex;
        character.m_Base.nLookFlag = static_cast<uint8_t>(c.style);
        // Declared after the character, so it is taken down before the character it refers to.
        COneActorWorld world(character);
        std::unique_ptr<CActorModel> model(CreateCharacterModelOfType(kId, 0, false));
        ASSERT_TRUE(model->Setup(character, 2048, 100, nullptr, 1, 50));
        // Starting at -1 shows that both outputs are written, even when the answer is 0.
        int32_t out = -1, second = -1;
        model->GetKindParam(c.key, out, second);
        EXPECT_EQ(c.out, out) << "sex " << c.sex << " style " << c.style << " key " << c.key;
        EXPECT_EQ(0, second);
    }
}

// Each known selector reads two neighbouring columns of the weapon row. Selector 1 starts at
// column 18 and gives 1018 and 1019; 5 and 6 share the pair at column 16. The unknown selector 9
// sets the first output to 0 and leaves the second alone.
TEST_F(ActorModelKindsTest, ASingleSkinModelsKindParamReadsAPairOfItsWeaponRow)
{
    constexpr int32_t kTemplate = 61;
    m_Tables.Base({kTemplate, 3, 0, 0}, 1);
    const int32_t list[9] = {0, 1};
    m_Tables.Row(m_Tables.m_Set.m_Mst, {kTemplate, 3, 0, 0}, list, sizeof(list));
    std::vector<int32_t> weapon;
    // Columns 0 to 3 hold the third words of the four hand slots. The others hold 1000 plus their
    // column, so the pairs can be traced back.
    for (int32_t i = 0; i < 24; ++i)
        weapon.push_back(i < 4 ? 70 + i : 1000 + i);
    std::vector<int32_t> templateRow(11, 0);
    // Columns 7 to 10 of the template row become the bones of hand slots 0 to 3.
    templateRow[7] = 20;
    templateRow[8] = 21;
    templateRow[9] = 22;
    templateRow[10] = 23;
    LoadTables({{kSkinWeaponTable, {{kTemplate, weapon}}}, {0xB939142Cu, {{kTemplate, templateRow}}}});
    CCharacterKind3 creature(static_cast<int32_t>(0x81000100u));
    creature.m_Base.nLookSource = 3;
    // Slot 4 carries the template number, which is the key of the look rows and of both data table
    // rows.
    creature.m_Base.aEquipment[4] = {static_cast<uint32_t>(kTemplate), 0};
    std::unique_ptr<CActorModel> model(CreateCharacterModelOfType(creature.GetId(), 3, false));
    ASSERT_TRUE(model->Setup(creature, 2048, 100, nullptr, 0, 100));
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(20 + i, model->m_HandSlots.anBones[i]);
        EXPECT_EQ(70 + i, model->m_HandSlots.anThirdWords[i]) << "third words from the weapon table";
    }
    struct S_CASE {
        int32_t selector;
        int32_t out, second;
    } cases[] = {{1, 1018, 1019}, {2, 1020, 1021}, {3, 1022, 1023}, {4, 1014, 1015}, {5, 1016, 1017},
                 {6, 1016, 1017}, {7, 1010, 1011}, {8, 1008, 1009}, {27, 1012, 1013}, {9, 0, -5}};
    for (const S_CASE& c : cases) {
        // Both outputs are reset for each case, so a -5 left in the second proves that it was not
        // written.
        int32_t out = -5, second = -5;
        model->GetKindParam(c.selector, out, second);
        EXPECT_EQ(c.out, out) << c.selector;
        EXPECT_EQ(c.second, second) << c.selector;
    }
    // Without a weapon row the first out is 0 and the second stays.
    CCharacterKind3 other(static_cast<int32_t>(0x81000101u));
    // Template 62 gets look rows, so Setup succeeds, but it has no row in the weapon table.
    other.m_Base.nLookSource = 3;
    other.m_Base.aEquipment[4] = {static_cast<uint32_t>(kTemplate + 1), 0};
    m_Tables.Base({kTemplate + 1, 3, 0, 0}, 1);
    m_Tables.Row(m_Tables.m_Set.m_Mst, {kTemplate + 1, 3, 0, 0}, list, sizeof(list));
    std::unique_ptr<CActorModel> bare(CreateCharacterModelOfType(other.GetId(), 3, false));
    ASSERT_TRUE(bare->Setup(other, 2048, 100, nullptr, 0, 100));
    int32_t out = -5, second = -5;
    bare->GetKindParam(1, out, second);
    EXPECT_EQ(0, out);
    EXPECT_EQ(-5, second);
}

// At file scope because the hook is a plain function and cannot carry state of its own; the test
// clears it before installing the hook.
std::vector<std::pair<uint32_t, uint32_t>> s_CueSounds;
void RecordCueSound(uint32_t sound, uint32_t actor)
{
    s_CueSounds.push_back({sound, actor});
}

// Frame 30 falls at 0.5 s. Steps of 0.2 s reach 0.4 s after the second and 0.6 s after the third,
// so the sound comes at the third step and the fourth must not repeat it.
TEST_F(ActorModelKindsTest, TheNearestCreaturePlaysItsActionSoundOnceWhenTheMotionPassesTheKey)
{
    constexpr int32_t kTemplate = 62;
    CFakeMotionEngine engine;
    m_Tables.Base({kTemplate, 3, 0, 0}, 1);
    const int32_t list[9] = {0, 1};
    m_Tables.Row(m_Tables.m_Set.m_Mst, {kTemplate, 3, 0, 0}, list, sizeof(list));
    for (int32_t action : {320, 321, 16})
        for (int32_t weapon : {0, 1}) {
            // A motion needs both a table row and a file length in the engine to start. Rows for
            // both weapon flags let the query match with either one.
            m_Tables.Motion({3, 0, kTemplate, action, 0, 0, weapon, 0}, static_cast<uint16_t>(action));
            engine.lengths[0x01030000 + action] = 2.0f;
        }
    // Action 320: sound 900 at frame 30 (0.5 s); action 321: sound 901 at frame 0.
    std::vector<int32_t> weapon(24, 0);
    // Columns 4 and 5 are the sound and frame for action 320, columns 6 and 7 the same for action
    // 321.
    weapon[4] = 900;
    weapon[5] = 30;
    weapon[6] = 901;
    weapon[7] = 0;
    LoadTables({{kSkinWeaponTable, {{kTemplate, weapon}}}});
    CCharacterKind3 creature(static_cast<int32_t>(0x81000102u));
    creature.m_Base.nLookSource = 3;
    creature.m_Base.aEquipment[4] = {static_cast<uint32_t>(kTemplate), 0};
    std::unique_ptr<CActorModel> created(CreateCharacterModelOfType(creature.GetId(), 3, false));
    auto* model = dynamic_cast<CSingleSkinModel*>(created.get());
    ASSERT_NE(nullptr, model);
    ASSERT_TRUE(model->Setup(creature, 2048, 100, nullptr, 0, 100));
    GiveLightContext(*model);
    ASSERT_TRUE(model->HasWeaponRow());
    s_CueSounds.clear();
    SetActorCueSoundHook(RecordCueSound);
    S_MOTION_STATE request;
    request.nGroup = 320;
    request.nId = 0;
    request.nVariant = 0;
    ASSERT_EQ(0, model->PlayMotion(request, 0));
    // The key at 0.5 s: nothing before the frame whose step passes it, one sound then, none after.
    const float steps[] = {0.2f, 0.2f, 0.2f, 0.2f};
    const size_t heard[] = {0, 0, 1, 1};
    for (size_t i = 0; i < 4; ++i) {
        // Update moves the motion on and UpdateMotionCue then compares the new time with the key,
        // so the two must run in this order.
        model->Update(steps[i]);
        model->UpdateMotionCue();
        EXPECT_EQ(heard[i], s_CueSounds.size()) << "step " << i;
    }
    ASSERT_EQ(1u, s_CueSounds.size());
    EXPECT_EQ(900u, s_CueSounds[0].first);
    EXPECT_EQ(static_cast<uint32_t>(creature.GetId()), s_CueSounds[0].second);
    // A key of 0 sounds at the start of action 321 (the flag stays set while a cued action plays,
    // so the model is cleared by an uncued one first).
    S_RENDER_SCRATCH scratch = {};
    request.nGroup = 16;
    ASSERT_EQ(0, model->PlayMotion(request, 0));
    model->UpdateTransform(0.0f, scratch);
    EXPECT_EQ(1, model->IsCueSoundPlayed()) << "action 16 is cued: the flag stays";
    // The group is overwritten directly, with no motion started, just to give UpdateTransform an
    // action without a cue, on which it clears the flag.
    model->m_CurrentMotion.nGroup = 40;
    model->UpdateTransform(0.0f, scratch);
    EXPECT_EQ(0, model->IsCueSoundPlayed());
    request.nGroup = 321;
    ASSERT_EQ(0, model->PlayMotion(request, 0));
    model->Update(0.05f);
    model->UpdateMotionCue();
    // The list was not cleared in between, so the total of two means one new sound.
    ASSERT_EQ(2u, s_CueSounds.size());
    EXPECT_EQ(901u, s_CueSounds[1].first);
    SetActorCueSoundHook(nullptr);
}

// A row holds three dry columns, then three wet ones. The first of a group goes to the second word
// of both hands, the other two to the third words of hand 0 and hand 1. Weather 5 with row 7 takes
// 24, 25 and 26; weather 1 and 6 take the dry group.
TEST_F(ActorModelKindsTest, HandEffectsTakeTheVariantsRowAndTheWetColumnsOnlyInRainOrSnow)
{
    m_Tables.Base({0, 0, 0, 0}, 1);
    m_Tables.Dressable(0, 2);
    LoadTables({{kHandEffectTable, {{5, {11, 12, 13, 14, 15, 16}}, {7, {21, 22, 23, 24, 25, 26}}}}});
    struct S_CASE {
        int32_t weather, variant;
        int32_t flag;
        int32_t slot0[2], slot1[2];
    } cases[] = {
        {1, 5, 1, {11, 12}, {11, 13}},
        {4, 5, 1, {14, 15}, {14, 16}},
        {5, 7, 0, {24, 25}, {24, 26}},
        {6, 7, 0, {21, 22}, {21, 23}},
        {4, 9, 0, {0, 0}, {0, 0}},   // no row: the words stay
    };
    for (const S_CASE& c : cases) {
        g_EnvironmentTask.SetWeather(c.weather);
        ASSERT_EQ(c.weather, g_EnvironmentTask.GetWeatherKind());
        // A new character and model for each case keep the words at 0 until SetHandEffects runs,
        // which the case without a row relies on.
        CPlayerCharacter character(kId);
        character.m_Base.nLookSource = 0;
        character.m_Base.nSexCode = 1;
        std::unique_ptr<CActorModel> model(CreateCharacterModelOfType(kId, 0, false));
        ASSERT_TRUE(model->Setup(character, 2048, 100, nullptr, 1, 50));
        // With no map blocks the ground under the model is at 0: it stands in the open.
        model->SetPlacement(10.0f, 5.0f, 10.0f, 0);
        // The placement has to be set first, because the choice between wet and dry columns
        // depends on the model's height at this call.
        model->SetHandEffects(c.variant);
        EXPECT_EQ(c.flag, model->m_HandSlots.nFlag) << c.weather << "/" << c.variant;
        EXPECT_EQ(c.slot0[0], model->m_HandSlots.anSecondWords[0]) << c.weather << "/" << c.variant;
        EXPECT_EQ(c.slot0[1], model->m_HandSlots.anThirdWords[0]) << c.weather << "/" << c.variant;
        EXPECT_EQ(c.slot1[0], model->m_HandSlots.anSecondWords[1]) << c.weather << "/" << c.variant;
        EXPECT_EQ(c.slot1[1], model->m_HandSlots.anThirdWords[1]) << c.weather << "/" << c.variant;
    }
    // Below the ground under it (in a cellar or under water) the dry columns apply.
    g_EnvironmentTask.SetWeather(4);
    CPlayerCharacter character(kId);
    character.m_Base.nLookSource = 0;
    character.m_Base.nSexCode = 1;
    std::unique_ptr<CActorModel> model(CreateCharacterModelOfType(kId, 0, false));
    ASSERT_TRUE(model->Setup(character, 2048, 100, nullptr, 1, 50));
    model->SetPlacement(10.0f, -5.0f, 10.0f, 0);
    model->SetHandEffects(5);
    EXPECT_EQ(11, model->m_HandSlots.anSecondWords[0]);
    EXPECT_EQ(13, model->m_HandSlots.anThirdWords[1]);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
