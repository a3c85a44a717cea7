// The looks: a player character dressed from its equipment (hair and cap, armour groups, body
// styles, weapons with drawn forms, stance, tool motions), the template and single-skin looks,
// and the bounds kept on server-fed values (colour ids, weapon kinds, body styles, link keys).
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Looks/NpcLook.h"
#include "Client/Actor/Looks/PlayerLook.h"
#include "Client/Actor/Looks/SingleSkinLook.h"
#include "Client/Actor/Models/DeferredAttachment.h"

#include "Client/Actor/LookTestSupport.h"
#include "Client/Actor/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// Checks how characters are dressed from table rows that the fixture writes itself. SetUp fills
// m_Tables, which installs itself as the looks' tables while it lives; Player makes a character
// whose equipment a test may change, and Dress builds a model and has CreateLook turn that
// equipment into parts. Rows and equipment therefore have to be in place before Dress, while later
// calls such as SetEquip, RemoveItem or OnMotion change the model already made. The template and
// single-skin tests call CreateLook on models of their own.
constexpr int32_t kId = 0x05000010;
constexpr uint16_t kBody = 1;   // the sample body (model file 0x01010001)

// Items of the fixture.
constexpr int32_t kHairItem = 3, kFaceItem = 4;
constexpr int32_t kArmour = 100, kPlainShirt = 101, kOddArmour = 102;
constexpr int32_t kCapStyle1 = 110, kCapStyle3 = 111;
constexpr int32_t kHands = 120, kLegs = 121, kCape = 122;
constexpr int32_t kSword = 200, kShield = 201, kKind16 = 202, kKind40 = 203;

// GoogleTest makes a new fixture for each test, so rows that one test adds, clears or erases do
// not reach the next. Within a test, the loops dress one character after another over the same
// tables.
class ActorLookTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        modeltest::ModelTest::SetUp();
        // Base, hair and face rows exist for both gender indexes, but the clothes below only for
        // index 0. A character of sex 2 therefore has rows for its hair and face and none for its
        // armour, hands or legs.
        for (int32_t g : {0, 1}) {
            m_Tables.Base({0, 0, g, 0}, kBody);
            m_Tables.Hair(kHairItem, 1, g, 2);
            m_Tables.Hair(kHairItem, 2, g, 2);
            m_Tables.Face(kFaceItem, 0, g, 2);
        }
        // Armour of group 1 and body style 0, the default body (13, group 0), groups 0 and 11.
        m_Tables.Wearable(kArmour, PART_BODY, 1, 1, 0, 0, 0, 2);
        m_Tables.Wearable(13, PART_BODY, 0, 1, 0, 0, 0, 2);
        m_Tables.Wearable(kPlainShirt, PART_BODY, 0, 2, 0, 0, 0, 2);
        m_Tables.Wearable(kOddArmour, PART_BODY, 11, 1, 0, 0, 0, 2);
        m_Tables.Wearable(kCapStyle1, PART_CAP, 1, 2, 0, 0, 1, 2);
        m_Tables.Wearable(kCapStyle3, PART_CAP, 1, 3, 0, 0, 3, 2);
        m_Tables.Wearable(kCape, PART_CAPE, 1, 1, 0, 0, 0, 2);
        // Items 15 and 16 are the default hands and legs. The halves have no item row of their
        // own: their model and texture rows use the whole part's group and number under the half's
        // kind.
        for (int32_t item : {kHands, 15}) {
            m_Tables.Wearable(item, PART_HAND, 1, item, 0, 0, 0, 2);
            m_Tables.Pcp({1, 0, PART_HAND_HALF, item, 0, 0}, 0, 2);
            m_Tables.Pct({1, 0, item, 0, PART_HAND_HALF, 0, 0}, {1});
        }
        for (int32_t item : {kLegs, 16}) {
            m_Tables.Wearable(item, PART_LEG, 1, item, 0, 0, 0, 2);
            m_Tables.Pcp({1, 0, PART_LEG_HALF, item, 0, 0}, 0, 2);
            m_Tables.Pct({1, 0, item, 0, PART_LEG_HALF, 0, 0}, {1});
        }
        m_Tables.Weapon(kSword, 15, 1, 0, 2);
        m_Tables.Weapon(kShield, 25, 2, 0, 2);
        // Worn as kind 16 with model 2; its drawn form is kind 20, number 4, with model 3, so the
        // model id alone tells which form is in a hand.
        m_Tables.Weapon(kKind16, 16, 3, 0, 2, 20, 4, 3);
        m_Tables.Weapon(kKind40, 40, 5, 0, 2);
    }

    void TearDown() override
    {
        // The model goes before the character, as its look was made for that character, and both
        // go before the base fixture takes down what it set up.
        m_pModel.reset();
        m_pCharacter.reset();
        modeltest::ModelTest::TearDown();
    }

    // A player character of sex 1 (gender index 0) or 2 wearing the fixture's body, hands, legs.
    CCharacter& Player(int32_t sex = 1)
    {
        m_pCharacter = std::make_unique<CPlayerCharacter>(kId);
        S_APPEARANCE& a = m_pCharacter->m_Base;
        a.nLookSource = 0;
        a.nSexCode = sex;
        a.nBodyType = 1;
        // Equipment is addressed by slot: 0 and 1 are the weapons, 4 the body, 5 the cape, 6 the
        // hands, 7 the legs, 8 the face and 9 the hair. The weapon slots and the cape are left for
        // the tests to fill.
        a.aEquipment[9] = {kHairItem, 1};
        a.aEquipment[8] = {kFaceItem, 1};
        a.aEquipment[10].nValue = 1;
        a.aEquipment[4] = {kArmour, 0};
        a.aEquipment[6] = {kHands, 0};
        a.aEquipment[7] = {kLegs, 0};
        return *m_pCharacter;
    }

    // The result of CreateLook is kept apart in m_bInit, because a look that failed to initialise
    // is still owned by the model and returned here. The pointer is null when no look was made or
    // it is of another class, and it dies with the model at the next Dress.
    CPlayerLook* Dress(CCharacter& character)
    {
        m_pModel = std::make_unique<CActorModel>(kId, 6);
        m_pModel->SetScale(100);
        m_pModel->m_nBodyType = character.GetEffectiveBodyType();
        m_bInit = CreateLook(*m_pModel, character);
        return dynamic_cast<CPlayerLook*>(m_pModel->GetLook());
    }

    looktest::CLookTables m_Tables;
    std::unique_ptr<CCharacter> m_pCharacter;
    std::unique_ptr<CActorModel> m_pModel;
    bool m_bInit = false;
};

TEST_F(ActorLookTest, APlayerIsDressedWithThirteenPartsFromItsEquipment)
{
    CPlayerLook* look = Dress(Player());
    ASSERT_NE(nullptr, look);
    EXPECT_TRUE(m_bInit);
    EXPECT_EQ(13, m_pModel->GetPartCount());
    EXPECT_TRUE(m_pModel->HasModelData());
    for (int32_t part : {PART_HAIR, PART_FACE, PART_BODY, PART_HAND, PART_LEG, PART_HAND_HALF, PART_LEG_HALF})
        EXPECT_TRUE(look->IsPartShown(part)) << part;
    for (int32_t part : {PART_LEFT_WEAPON, PART_RIGHT_WEAPON, PART_CAP, PART_MASK, PART_CAPE, PART_BRACER})
        EXPECT_FALSE(look->IsPartPresent(part)) << part;
    // The armour's PCP model and PCT textures, listed.
    EXPECT_EQ(2, look->GetPartRecord(PART_BODY).skin.nModelId);
    // The count word is 3 for one texture; the lists of two in the template and single-skin tests
    // give 5. The texture id is 1002 because Wearable lists the model id plus 1000.
    EXPECT_EQ(3, look->GetPartRecord(PART_BODY).skin.nCountWord);
    EXPECT_EQ(1002, look->GetPartRecord(PART_BODY).skin.anTextureIds[0]);
    // Channels: hair 1; face 0, 1, 2; body 0; weapons none.
    EXPECT_EQ(kPartChannel1, look->GetPartRecord(PART_HAIR).nFlags & (kPartChannel0 | kPartChannel1 | kPartChannel2));
    EXPECT_EQ(kPartChannel0, look->GetPartRecord(PART_BODY).nFlags & (kPartChannel0 | kPartChannel1 | kPartChannel2));
    EXPECT_EQ(3, PartSkinColourSet(look->GetPartRecord(PART_CAP).nFlags));
}

TEST_F(ActorLookTest, AMissingBaseRowFailsTheLookAndModelTypesAbove3GetNone)
{
    CCharacter& character = Player(2);
    // Clearing after SetUp takes away the base rows of both genders, so the look cannot initialise
    // whatever the character wears.
    m_Tables.m_Set.m_Skt.Clear();
    Dress(character);
    EXPECT_FALSE(m_bInit);
    EXPECT_NE(nullptr, m_pModel->GetLook());   // the model owns it all the same
    character.m_Base.nLookSource = 5;
    Dress(character);
    EXPECT_FALSE(m_bInit);
    EXPECT_EQ(nullptr, m_pModel->GetLook());
}

TEST_F(ActorLookTest, TheCapDecidesTheHairMode)
{
    CPlayerLook* look = Dress(Player());
    ASSERT_NE(nullptr, look);
    EXPECT_EQ(1, look->GetHairMode());
    EXPECT_TRUE(look->IsPartShown(PART_HAIR));
    S_ITEM_ROW cap;
    ASSERT_TRUE(m_Tables.FindItemRow(kCapStyle3, cap));
    // A cap of style 3 removes the hair part altogether rather than hiding it, so taking the cap
    // off has to bring the part back.
    EXPECT_TRUE(look->SetEquip(cap, 0));
    EXPECT_EQ(0, look->GetHairMode());
    EXPECT_FALSE(look->IsPartPresent(PART_HAIR));
    EXPECT_TRUE(look->IsPartShown(PART_CAP));
    EXPECT_TRUE(look->RemoveItem(PART_CAP, 0));
    EXPECT_EQ(1, look->GetHairMode());
    EXPECT_TRUE(look->IsPartShown(PART_HAIR));
    EXPECT_FALSE(look->IsPartPresent(PART_CAP));
    ASSERT_TRUE(m_Tables.FindItemRow(kCapStyle1, cap));
    EXPECT_TRUE(look->SetEquip(cap, 0));
    EXPECT_EQ(1, look->GetHairMode());
    EXPECT_TRUE(look->IsPartShown(PART_HAIR));
}

TEST_F(ActorLookTest, TheActorTasksLookMessagesReachTheLookThroughTheModel)
{
    CPlayerLook* look = Dress(Player());
    ASSERT_NE(nullptr, look);
    CModelAppearance& appearance = *m_pModel->GetAppearance();
    // Putting on names an item, taking off names a part. A result of 0 does not mean that nothing
    // changed: the last call below returns 0 and still leaves the face part empty.
    EXPECT_EQ(1, appearance.ApplyEntryWithValue(kCapStyle3, 0));   // put on
    EXPECT_TRUE(look->IsPartShown(PART_CAP));
    EXPECT_EQ(0, look->GetHairMode());
    EXPECT_EQ(1, appearance.ApplyTypeCode(PART_CAP, 0));           // taken off
    EXPECT_FALSE(look->IsPartPresent(PART_CAP));
    EXPECT_EQ(1, look->GetHairMode());
    EXPECT_EQ(0, appearance.ApplyEntryWithValue(999, 0));          // no such item
    EXPECT_EQ(1, appearance.SetColorPairA(44));
    EXPECT_EQ(0, appearance.SetColorPairA(45));
    EXPECT_EQ(1, appearance.ApplyPartB(kFaceItem, 0));              // the face again
    EXPECT_EQ(0, appearance.ApplyPartB(kFaceItem, 7));              // a face without rows
    EXPECT_FALSE(look->IsPartPresent(PART_FACE));
}

TEST_F(ActorLookTest, ArmourOutsideGroups1To10HidesCapeHandsLegsAndTheirHalves)
{
    struct S_CASE {
        int32_t item;
        bool shown;
    } cases[] = {{kArmour, true}, {kPlainShirt, false}, {kOddArmour, false}};
    for (const S_CASE& c : cases) {
        CCharacter& character = Player();
        character.m_Base.aEquipment[4] = {static_cast<uint32_t>(c.item), 0};
        character.m_Base.aEquipment[5] = {kCape, 0};
        CPlayerLook* look = Dress(character);
        ASSERT_NE(nullptr, look);
        EXPECT_EQ(!c.shown, (look->GetStateFlags() & kLookArmourHidden) != 0) << c.item;
        for (int32_t part : {PART_CAPE, PART_HAND, PART_LEG, PART_HAND_HALF, PART_LEG_HALF}) {
            // Hiding keeps the parts loaded: they stay present and are just not shown, which sets
            // this apart from an item taken off.
            EXPECT_TRUE(look->IsPartPresent(part)) << c.item << " part " << part;
            EXPECT_EQ(c.shown, look->IsPartShown(part)) << c.item << " part " << part;
        }
        EXPECT_TRUE(look->IsPartShown(PART_BODY));
    }
}

TEST_F(ActorLookTest, BodyStylesHideTheHalvesTheyCover)
{
    struct S_CASE {
        int32_t style;
        bool handHalf, legHalf;
    } cases[] = {{0, true, true}, {1, false, true}, {2, true, true}, {3, false, false}, {4, true, false},
                 {7, true, true}};   // a style the table does not cover hides nothing
    for (const S_CASE& c : cases) {
        // Each style gets its own item and number, 300 plus the style, so that the rows of
        // different cases have different keys. Group 1 keeps the armour rule out of the result,
        // which would otherwise hide hands and legs whatever the style.
        m_Tables.Wearable(300 + c.style, PART_BODY, 1, 300 + c.style, 0, 0, c.style, 2);
        CCharacter& character = Player();
        character.m_Base.aEquipment[4] = {static_cast<uint32_t>(300 + c.style), 0};
        CPlayerLook* look = Dress(character);
        ASSERT_NE(nullptr, look);
        EXPECT_EQ(c.style, look->GetBodyStyle());
        EXPECT_EQ(c.handHalf, look->IsPartShown(PART_HAND_HALF)) << "style " << c.style;
        EXPECT_EQ(c.legHalf, look->IsPartShown(PART_LEG_HALF)) << "style " << c.style;
        EXPECT_TRUE(look->IsPartShown(PART_HAND));
    }
}

TEST_F(ActorLookTest, AKind16ItemIsHeldLeftAndItsDrawnFormShowsRight)
{
    CCharacter& character = Player();
    // The item is put in slot 0, the right hand's, and still ends up in the left hand because of
    // its kind.
    character.m_Base.aEquipment[0] = {kKind16, 0};
    CPlayerLook* look = Dress(character);
    ASSERT_NE(nullptr, look);
    EXPECT_TRUE(look->IsPartShown(PART_LEFT_WEAPON));
    EXPECT_FALSE(look->IsPartPresent(PART_RIGHT_WEAPON));
    EXPECT_EQ(16, look->GetLeftWeaponKind());
    EXPECT_EQ(6, look->GetStance());
    // Drawing fills the right hand from the drawn kind's rows, which give model 3 and texture
    // 1003. Putting the weapon away empties that hand again and leaves the left part shown.
    look->SetWeaponShown(1);
    EXPECT_TRUE(look->IsPartShown(PART_RIGHT_WEAPON));
    EXPECT_EQ(3, look->GetPartRecord(PART_RIGHT_WEAPON).skin.nModelId);
    EXPECT_EQ(kModelFileBase + 3, look->GetTrailModel());
    EXPECT_EQ(kTextureFileBase + 1003, look->GetTrailTexture());
    EXPECT_EQ(ATTACH_WEIGHTED, look->GetPartRecord(PART_RIGHT_WEAPON).nAttachKind);
    EXPECT_EQ(5, look->GetPartRecord(PART_RIGHT_WEAPON).nParam1);
    EXPECT_EQ(38, look->GetPartRecord(PART_RIGHT_WEAPON).pBones[0]);
    look->SetWeaponShown(0);
    EXPECT_FALSE(look->IsPartPresent(PART_RIGHT_WEAPON));
    EXPECT_TRUE(look->IsPartShown(PART_LEFT_WEAPON));
}

TEST_F(ActorLookTest, TheStanceFollowsTheHandsAndTheGender)
{
    struct S_CASE {
        int32_t sex;
        int32_t right, left;
        int32_t stance;
    } cases[] = {
        {1, 0, 0, 1},              // unarmed, gender index 0
        {2, 0, 0, 10},             // unarmed, gender index 1
        {1, kSword, 0, 2},
        {1, kSword, kShield, 1},   // a shield in the left hand
        {1, kSword, kSword, 3},    // two of stance 2
        {1, 0, kKind16, 6},
        {1, kKind40, 0, 1},        // kinds 36..45 have no stance of their own
    };
    // An item id of 0 has no row in the fixture, so that hand stays empty. The kind 16 item gives
    // stance 6 from the left slot here, as it does from the right one in the test above.
    for (const S_CASE& c : cases) {
        CCharacter& character = Player(c.sex);
        character.m_Base.aEquipment[0] = {static_cast<uint32_t>(c.right), 0};
        character.m_Base.aEquipment[1] = {static_cast<uint32_t>(c.left), 0};
        CPlayerLook* look = Dress(character);
        ASSERT_NE(nullptr, look);
        EXPECT_EQ(c.stance, look->GetStance()) << c.sex << " " << c.right << " " << c.left;
    }
}

TEST_F(ActorLookTest, ToolMotionsPutTheToolInTheRightHandAndGiveTheWeaponBack)
{
    for (int32_t action : {36, 390, 391}) {
        CCharacter& character = Player();
        character.m_Base.aEquipment[0] = {kSword, 0};
        CPlayerLook* look = Dress(character);
        ASSERT_NE(nullptr, look);
        // Confirms the sword in hand first, so that finding model 2 again at the end means the
        // weapon was given back.
        ASSERT_EQ(2, look->GetPartRecord(PART_RIGHT_WEAPON).skin.nModelId);
        S_MOTION_STATE motion;
        motion.nGroup = action;
        uint8_t entry[208] = {};
        look->OnMotion(motion, S_MOTION_QUERY{}, entry);
        EXPECT_EQ(CPlayerLook::kToolModel, look->GetPartRecord(PART_RIGHT_WEAPON).skin.nModelId) << action;
        EXPECT_EQ(CPlayerLook::kToolTexture, look->GetPartRecord(PART_RIGHT_WEAPON).skin.anTextureIds[0]);
        EXPECT_NE(0u, look->GetStateFlags() & kLookToolInHand);
        // Weapons are not cleared from a hand that holds the tool.
        uint32_t mask = 0;
        look->ClearWeaponPart(PART_RIGHT_WEAPON, mask);
        EXPECT_TRUE(look->IsPartPresent(PART_RIGHT_WEAPON));
        motion.nGroup = 42;
        // Group 42 is no tool motion, so the look takes the tool away and restores the sword by
        // itself, with no new SetEquip.
        look->OnMotion(motion, S_MOTION_QUERY{}, entry);
        EXPECT_EQ(2, look->GetPartRecord(PART_RIGHT_WEAPON).skin.nModelId) << action;
        EXPECT_EQ(0u, look->GetStateFlags() & kLookToolInHand);
    }
}

TEST_F(ActorLookTest, ServerFedValuesStayInsideTheTables)
{
    CCharacter& character = Player(2);
    character.m_Base.nBodyType = 9;   // outside the weapon-scale table
    character.m_Base.aEquipment[0] = {kSword, 0};
    CPlayerLook* look = Dress(character);
    ASSERT_NE(nullptr, look);
    // A body type outside the table adds no factor of its own, which leaves the 0.92 that sex 2
    // brings.
    EXPECT_FLOAT_EQ(0.92f, look->GetWeaponScale());
    // Colour ids: channel 0 takes 0..44 (the face shows it, set 0), channel 1 0..24 (the hair,
    // set 1); an id beyond puts the colours back to those a part starts with.
    struct SColourCase {
        int32_t channel, id;
        int32_t part;
        S_VECTOR4 diffuse;
    } colours[] = {
        {0, 44, PART_FACE, {225 / 255.0f, 225 / 255.0f, 200 / 255.0f, 1.0f}},
        {0, 45, PART_FACE, {1.0f, 1.0f, 1.0f, 1.0f}},
        {0, 3, PART_FACE, {230 / 255.0f, 190 / 255.0f, 155 / 255.0f, 1.0f}},
        {0, -1, PART_FACE, {1.0f, 1.0f, 1.0f, 1.0f}},
        {1, 24, PART_HAIR, {225 / 255.0f, 225 / 255.0f, 200 / 255.0f, 1.0f}},
        {1, 1, PART_HAIR, {65 / 255.0f, 65 / 255.0f, 65 / 255.0f, 1.0f}},
        {1, 25, PART_HAIR, {0.0f, 0.0f, 0.0f, 1.0f}},
        {1, 0x7FFFFFFF, PART_HAIR, {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    // The setters return true for ids out of range too, so the colour has to be read back. Since
    // 45 comes right after 44, a colour that was merely kept would show: 44 gives 225/255 for x,
    // and 45 must then give 1.0.
    for (const SColourCase& c : colours) {
        EXPECT_TRUE(c.channel == 0 ? look->SetColour0(c.id) : look->SetColour1(c.id)) << c.id;
        const CDeferredAttachment* part = m_pModel->GetPart(c.part);
        ASSERT_NE(nullptr, part);
        const S_VECTOR4* diffuse = part->GetCurrentDiffuse();
        ASSERT_NE(nullptr, diffuse);
        EXPECT_FLOAT_EQ(c.diffuse.x, diffuse->x) << c.channel << " " << c.id;
        EXPECT_FLOAT_EQ(c.diffuse.y, diffuse->y) << c.channel << " " << c.id;
        EXPECT_FLOAT_EQ(c.diffuse.z, diffuse->z) << c.channel << " " << c.id;
    }
    EXPECT_TRUE(look->SetColour2(33)) << "the face keeps its third colour's start value";
    // A link-key count above three is cut to three.
    uint8_t entry[208] = {};
    entry[5] = 200;
    S_MOTION_STATE motion;
    look->OnMotion(motion, S_MOTION_QUERY{}, entry);
    EXPECT_EQ(3, look->GetLinkKeyCount());
}

TEST_F(ActorLookTest, TakingOffABodyPutsTheDefaultBackUnlessItsRowIsMissing)
{
    CPlayerLook* look = Dress(Player());
    ASSERT_NE(nullptr, look);
    EXPECT_TRUE(look->RemoveItem(PART_BODY, 0));
    EXPECT_TRUE(look->IsPartShown(PART_BODY));
    EXPECT_NE(0u, look->GetStateFlags() & kLookArmourHidden);   // the default body is of group 0
    // Only the item row of the default legs goes; the worn legs are already built. With nothing to
    // put in their place, RemoveItem fails and leaves them on.
    m_Tables.items.erase(16);
    EXPECT_FALSE(look->RemoveItem(PART_LEG, 0));
    EXPECT_TRUE(look->IsPartPresent(PART_LEG));
}

TEST_F(ActorLookTest, WeaponScaleFollowsStanceBodyTypeAndGender)
{
    m_Tables.Weapon(210, 21, 6, 0, 2);   // kind 21: stance 5
    struct S_CASE {
        int32_t sex, bodyType;
        float scale;
    } cases[] = {{1, 2, 0.95f}, {1, 4, 0.93f}, {2, 1, 1.1f * 0.92f}, {2, 3, 1.13f * 0.92f}};
    // For sex 2 the body type's factor is multiplied by 0.92, so type 3 gives 1.13 x 0.92 =
    // 1.0396. The stance is checked as well because the scale depends on it.
    for (const S_CASE& c : cases) {
        CCharacter& character = Player(c.sex);
        character.m_Base.nBodyType = static_cast<uint8_t>(c.bodyType);
        character.m_Base.aEquipment[0] = {210, 0};
        CPlayerLook* look = Dress(character);
        ASSERT_NE(nullptr, look);
        EXPECT_EQ(5, look->GetStance());
        EXPECT_FLOAT_EQ(c.scale, look->GetWeaponScale()) << c.sex << " " << c.bodyType;
    }
}

TEST_F(ActorLookTest, ATemplateCharacterTakesItsPartsFromTheTemplateTables)
{
    constexpr int32_t kTemplate = 150;
    // The base row of a template is keyed by the template and the look source, here 150 and 2,
    // where a player's row has 0 in both and its gender index third.
    m_Tables.Base({kTemplate, 2, 0, 0}, kBody);
    const uint32_t hairModel = 2;
    m_Tables.Row(m_Tables.m_Set.m_Npc2, {kTemplate, 2}, &hairModel, 4);
    m_Tables.Row(m_Tables.m_Set.m_Npc2, {7, 0}, &hairModel, 4);
    // The textures start at the second word, so this list names 1 and 2, which makes the count
    // word 5. Its row's third key is the 4 given beside the template in slot 4.
    const int32_t list[7] = {1, 1, 2, 0, 0, 0, 0};
    m_Tables.Row(m_Tables.m_Set.m_Npct, {kTemplate, 2, 4}, list, 28);
    const int32_t single[7] = {0, 9, 0, 0, 0, 0, 0};
    m_Tables.Row(m_Tables.m_Set.m_Npct, {7, 0, 0}, single, 28);   // hair only in variant 0
    m_Tables.Weapon(kSword, 15, 1, 0, 2);
    CPlayerCharacter character(kId);
    character.m_Base.nLookSource = 2;
    character.m_Base.aEquipment[4] = {kTemplate, 4};
    character.m_Base.aEquipment[9] = {7, 0};
    character.m_Base.aEquipment[0] = {kSword, 0};
    CActorModel model(kId, 4);
    EXPECT_TRUE(CreateLook(model, character));
    auto* look = dynamic_cast<CNpcLook*>(model.GetLook());
    ASSERT_NE(nullptr, look);
    EXPECT_EQ(2, look->GetModelType());
    EXPECT_EQ(kTemplate, look->GetTemplate());
    EXPECT_EQ(6, model.GetPartCount());
    EXPECT_TRUE(look->IsPartShown(0));   // retried with variant 0
    EXPECT_EQ(9, look->GetPartRecord(0).skin.anTextureIds[0]);
    EXPECT_EQ(5, look->GetPartRecord(2).skin.nCountWord);   // list of two
    EXPECT_FALSE(look->IsPartPresent(1));
    EXPECT_TRUE(look->IsPartShown(4));
    EXPECT_EQ(ATTACH_WEIGHTED, look->GetPartRecord(4).nAttachKind);
    EXPECT_EQ(13, look->GetPartRecord(4).pBones[0]);
    // Model type 2 below template 900 shows its weapons only with the weapon flag.
    S_MOTION_STATE motion;
    motion.nVariant = 0;
    // The weapon flag is taken from nVariant even though no motion entry is passed. Template 150
    // is below 900, so 0 hides the sword in part 4 and 1 shows it again.
    look->OnMotion(motion, S_MOTION_QUERY{}, nullptr);
    EXPECT_FALSE(look->IsPartShown(4));
    motion.nVariant = 1;
    look->OnMotion(motion, S_MOTION_QUERY{}, nullptr);
    EXPECT_TRUE(look->IsPartShown(4));
}

TEST_F(ActorLookTest, ASingleSkinCharacterWearsItsAppearanceTextures)
{
    m_Tables.Base({30, 3, 0, 0}, kBody);
    const int32_t skin[9] = {1, 1, 2, 0, 0, 0, 0, 0, 0};
    // The last key, 5, matches the second field of slot 4 below, which picks the texture list.
    m_Tables.Row(m_Tables.m_Set.m_Mst, {30, 3, 0, 5}, skin, 36);
    CPlayerCharacter character(kId);
    character.m_Base.nLookSource = 3;
    character.m_Base.aEquipment[4] = {30, 5};
    CActorModel model(kId, 5);
    EXPECT_TRUE(CreateLook(model, character));
    auto* look = dynamic_cast<CSingleSkinLook*>(model.GetLook());
    ASSERT_NE(nullptr, look);
    EXPECT_EQ(3, look->GetModelType());
    // This look has no parts; its textures go on the body model itself, so the count word is read
    // from the base skin.
    EXPECT_EQ(0, model.GetPartCount());
    EXPECT_EQ(5, look->GetPartSet()->baseSkin.nCountWord);
    EXPECT_TRUE(model.HasModelData());
    // No texture row has 6 as its last key, so CreateLook fails although the base row for 30 is
    // there.
    character.m_Base.aEquipment[4] = {30, 6};
    CActorModel other(kId, 5);
    EXPECT_FALSE(CreateLook(other, character));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
