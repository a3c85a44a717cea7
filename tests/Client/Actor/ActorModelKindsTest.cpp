// The character model kinds: the kind the factory makes for each model type, and what each adds
// to the set-up (hand bones by gender, hit sound kinds from the worn items).
#include "Client/Actor/ActorModelKinds.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/CollisionManager.h"
#include "Client/Actor/MapCollision.h"
#include "Client/Actor/PlayerLook.h"
#include "Client/Data/IFileDataManager.h"
#include "Client/Data/MemoryBlockInputStream.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Render/PlacedEmitterServices.h"
#include "Support/CollisionQuads.h"
#include "tools/DataWriters/CollisionMeshWriter.h"

#include "LookTestSupport.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// The top bit is clear, so this is a player id.
constexpr int32_t kId = 0x05000012;

// The own flag matters for type 0, where it turns the player kind into the own player kind. Type 2
// is asked with the flag set and still gives the template kind.
TEST(ActorModelKinds, TheFactoryChoosesTheKindByModelType)
{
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
    // The two nearest values outside the accepted range 0 to 3 make no model.
    EXPECT_EQ(nullptr, CreateCharacterModelOfType(kId, 4, false));
    EXPECT_EQ(nullptr, CreateCharacterModelOfType(kId, -1, false));
}

class ActorModelKindsTest : public modeltest::ModelTest {
protected:
    looktest::CLookTables m_Tables;
};

// Hand bones follow the sex code: 1 gives bones 12 and 13, 2 gives 14 and 15. The hit kinds follow
// the items: with weapon 50 the first is 7, the last number of that item's row, and with no weapon
// it is 0. The second is 4 in both cases, the last number of item 13, which the test never puts on
// the character itself.
TEST_F(ActorModelKindsTest, APlayerModelTakesItsHandBonesAndHitKindsFromItsLookAndItems)
{
    // Both gender entries are needed, because the cases set up one character of each sex against
    // the same tables.
    for (int32_t g : {0, 1})
        m_Tables.Base({0, 0, g, 0}, 1);
    m_Tables.Item(13, {0, 2, 0, 1, 0, 0, 4});
    m_Tables.Item(50, {0, 15, 0, 1, 0, 0, 7});
    struct S_CASE {
        int32_t sex, weapon;
        int32_t bones[2];
        int32_t kinds[2];
    } cases[] = {{1, 50, {12, 13}, {7, 4}}, {2, 0, {14, 15}, {0, 4}}};
    for (const S_CASE& c : cases) {
        CPlayerCharacter character(kId);
        character.m_Base.nLookSource = 0;
        character.m_Base.nSexCode = c.sex;
        // Equipment entry 0 is the weapon; item id 0 leaves the hand empty.
        character.m_Base.aEquipment[0] = {static_cast<uint32_t>(c.weapon), 0};
        std::unique_ptr<CActorModel> model(CreateCharacterModelOfType(kId, 0, false));
        // Setup makes the look and fills the bones and hit kinds, so it has to succeed before any
        // of them is read.
        ASSERT_TRUE(model->Setup(character, 2048, 100, nullptr, 1, 50));
        ASSERT_NE(nullptr, dynamic_cast<CPlayerLook*>(model->GetLook()));
        EXPECT_EQ(c.bones[0], model->m_HandSlots.anBones[0]);
        EXPECT_EQ(c.bones[1], model->m_HandSlots.anBones[1]);
        EXPECT_EQ(c.kinds[0], model->m_anHitSoundKinds[0]);
        EXPECT_EQ(c.kinds[1], model->m_anHitSoundKinds[1]);
    }
}

// A file manager that serves collision files from memory. Only the direct Open path delivers data;
// a queued Load is reported as failed at once and then finished.
class CCollisionFiles : public IFileDataManager {
public:
    // Open hands out a pointer into these vectors, so fill the map before loading and leave an
    // entry alone while its stream is open.
    std::map<uint32_t, std::vector<uint8_t>> files;
    int Load(uint32_t id, IFileRequest* request) override
    {
        request->OnFailed(id, 1);
        return request->Finish(id);
    }
    CSizedInputStream* Open(uint32_t id) override
    {
        // find is used rather than the index operator, which would add an empty file for an
        // unknown id instead of answering null.
        auto it = files.find(id);
        return it == files.end() ? nullptr
                                 : new CMemoryBlockInputStream(it->second.data(), static_cast<uint32_t>(it->second.size()));
    }
    // Ends the ownership that began with the new in Open.
    void Close(CSizedInputStream* stream) override { delete stream; }
};

class CRecordingAmbientEmitters : public IPlacedEmitters {
public:
    // Answers true, so the caller takes the emitter as placed. The calls are kept in order, which
    // lets the test check the order of the keys.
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
    void SetUp() override
    {
        tools::S_COLLISION_PIECE_DESC main;
        main.extent = {100.0f, 10.0f, 100.0f};
        testing_support::AddCollisionQuad(main, 0, 0, 100, 100, 0, 3, 1, false);
        // The offset 7 has to match the number given to LoadMainCollision below, as 3 does for the
        // second block.
        m_Files.files[kMainCollisionFiles + 7] = tools::BuildCollisionMesh({main});
        tools::S_COLLISION_PIECE_DESC second;
        second.extent = {100.0f, 10.0f, 100.0f};
        testing_support::AddCollisionQuad(second, 0, 0, 100, 100, 0, 3, 2, false);
        second.edges = {{9, 0, 1, 0}, {0, 1, 2, 0}, {5, 2, 3, 0}, {0, 3, 0, 0}};
        m_Files.files[kSecondCollisionFiles + 3] = tools::BuildCollisionMesh({second});
        // The cache needs its file source before the two loads, which read through it.
        g_CollisionCache.SetFileDataManager(&m_Files);
        ASSERT_EQ(1, g_MapCollisionManager.LoadMainCollision(7));
        ASSERT_EQ(1, g_MapCollisionManager.LoadSecondCollision(3));
        m_pOld = SetPlacedEmitters(&m_Emitters);
    }
    void TearDown() override
    {
        // The globals point at members of this fixture, so they are put back before those members
        // are destroyed.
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
    S_RENDER_SCRATCH scratch = {block.data(), 0, 1u << 12};
    // The other player stands where the own player will stand first, so the empty result comes
    // from whose model it is and not from the distance.
    other->m_vPosition = {30.0f, 0.0f, 20.0f, 1.0f};
    other->UpdateTransform(0.016f, scratch);
    EXPECT_TRUE(m_Emitters.placed.empty()) << "only the own player's model places ambient emitters";

    // 30 lies over the floor, and 140 lies beyond its edge at 100, so the second round expects the
    // points at x = 100.
    for (float x : {30.0f, 140.0f}) {
        // Emptied for each frame, so that finding two entries again shows the emitters were placed
        // anew.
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

} // namespace
