// The character model kinds: the kind the factory makes for each model type, and what each adds
// to the set-up (hand bones by gender, hit sound kinds from the worn items).
#include "Client/Actor/ActorModelKinds.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/PlayerLook.h"

#include "LookTestSupport.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kId = 0x05000012;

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
    EXPECT_EQ(nullptr, CreateCharacterModelOfType(kId, 4, false));
    EXPECT_EQ(nullptr, CreateCharacterModelOfType(kId, -1, false));
}

class ActorModelKindsTest : public modeltest::ModelTest {
protected:
    looktest::CLookTables m_Tables;
};

TEST_F(ActorModelKindsTest, APlayerModelTakesItsHandBonesAndHitKindsFromItsLookAndItems)
{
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
        character.m_Base.aEquipment[0] = {static_cast<uint32_t>(c.weapon), 0};
        std::unique_ptr<CActorModel> model(CreateCharacterModelOfType(kId, 0, false));
        ASSERT_TRUE(model->Setup(character, 2048, 100, nullptr, 1, 50));
        ASSERT_NE(nullptr, dynamic_cast<CPlayerLook*>(model->GetLook()));
        EXPECT_EQ(c.bones[0], model->m_HandSlots.anBones[0]);
        EXPECT_EQ(c.bones[1], model->m_HandSlots.anBones[1]);
        EXPECT_EQ(c.kinds[0], model->m_anHitSoundKinds[0]);
        EXPECT_EQ(c.kinds[1], model->m_anHitSoundKinds[1]);
    }
}

} // namespace
