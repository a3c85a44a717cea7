// Actor ids decide the class, the kind and the casts of every actor the factory makes.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"

#include "ActorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace CALYXO_TEST_FILE {

namespace {

// In rows whose kind is 0 the type is null, so it may be read only after the kind has been
// checked.
struct S_ID_CASE {
    uint32_t id;
    int32_t kind;   // 0: no actor
    const std::type_info* type;
};

// The class numbers beside the rows without an actor are the id shifted right by 23 bits:
// 0xA7800000 >> 23 is 335. Bit 30 makes no difference in these rows, so 0xE0000000 gives the same
// kind as 0xA0000000, and 0xC0000000 the same as 0x80000000.
TEST(ActorFactory, MakesTheClassAndKindTheIdSelects)
{
    CScriptedActorWorld world;
    // Must be set before the factory runs: a player id gives kind 1 when it equals ownId and kind
    // 2 otherwise.
    world.ownId = 0x1234;
    const S_ID_CASE cases[] = {
        {0, 2, &typeid(CPlayerCharacter)},
        {0x1234, 1, &typeid(CLocalPlayer)},
        {0x7FFFFFFF, 2, &typeid(CPlayerCharacter)},
        {0x80000000, 3, &typeid(CCharacterKind3)},
        {0xC0000000, 3, &typeid(CCharacterKind3)},
        {0x81000001, 3, &typeid(CCharacterKind3)},
        {0xA0000000, 11, &typeid(CActorKind11_17)},
        {0xE0000000, 11, &typeid(CActorKind11_17)},
        {0xA0800000, 8, &typeid(CActorKind8_18)},
        {0xA1000000, 10, &typeid(CActorKind9_10)},
        {0xA1800000, 9, &typeid(CActorKind9_10)},
        {0xA2000000, 13, &typeid(CActorKind13_15)},
        {0xA2800000, 14, &typeid(CActorKind13_15)},
        {0xA3000000, 15, &typeid(CActorKind13_15)},
        {0xA3800000, 11, &typeid(CActorKind11_17)},
        {0xA4000000, 11, &typeid(CActorKind11_17)},
        {0xA4800000, 12, &typeid(CActorKind12)},
        {0xA5000000, 4, &typeid(CActorKind4)},
        {0xA5800000, 6, &typeid(CActorKind6)},
        {0xA6000000, 5, &typeid(CActorKind5)},
        {0xA6800000, 7, &typeid(CActorKind7)},
        {0xA7000000, 17, &typeid(CActorKind11_17)},
        {0xA8000000, 16, &typeid(CActorKind16)},
        {0xA8800000, 18, &typeid(CActorKind8_18)},
        {0xA7800000, 0, nullptr},   // class 335
        {0x90000000, 0, nullptr},   // class 288
        {0xA9000000, 0, nullptr},   // class 338
    };
    for (const S_ID_CASE& c : cases) {
        std::unique_ptr<CActor> actor(CreateActorForId(c.id));
        if (c.kind == 0) {
            EXPECT_EQ(actor, nullptr) << std::hex << c.id;
            continue;
        }
        ASSERT_NE(actor, nullptr) << std::hex << c.id;
        EXPECT_EQ(actor->GetKind(), c.kind) << std::hex << c.id;
        EXPECT_EQ(static_cast<uint32_t>(actor->GetId()), c.id);
        // typeid on the dereferenced pointer yields the class really made, so a class merely
        // derived from the expected one would fail here.
        EXPECT_EQ(typeid(*actor), *c.type) << std::hex << c.id;
    }
}

// Zero is an ordinary id in the own-player comparison. With ownId 0x1234 the table above gets kind
// 2 for id 0; with ownId 0 the same id gives kind 1.
TEST(ActorFactory, OwnPlayerIdZeroMakesIdZeroTheLocalPlayer)
{
    CScriptedActorWorld world;
    world.ownId = 0;
    std::unique_ptr<CActor> actor(CreateActorForId(0));
    EXPECT_EQ(actor->GetKind(), 1);
}

TEST(ActorKindCasts, TestTheStoredKindOnly)
{
    // ownId is left as the world sets it, and the first row depends on that being 0x7777.
    CScriptedActorWorld world;
    // kind -> which of the ten casts accept it, in the order of the table below.
    struct S_CAST_CASE {
        uint32_t id;
        // Character i stands for got[i], and a dot means that the cast returns null. "....4..OMA"
        // is thus accepted at positions 4, 7, 8 and 9.
        const char* accepted;   // L P C 3 4 T R O M A
    };
    // Go by these rows rather than by the cast names: AsActorKinds1To17 refuses kind 16, and
    // AsActorKindsExcept5_8_11_12 refuses kinds 16, 17 and 18 besides the four it names.
    const S_CAST_CASE cases[] = {
        {0x7777, "LPC.....MA"}, // the own player, kind 1
        {5, ".PC.....MA"},
        {0x80000005, "..C3....MA"},
        {0xA5000000, "....4..OMA"},
        {0xA6000000, ".......OM."},   // kind 5
        {0xA0800000, ".......OM."},   // kind 8
        {0xA0000000, ".......OM."},   // kind 11
        {0xA4800000, ".....T.OM."},   // kind 12
        {0xA2000000, "......ROMA"},   // kind 13
        {0xA8000000, ".........."},   // kind 16
        {0xA7000000, ".......OM."},   // kind 17
        {0xA8800000, ".......O.."},   // kind 18
    };
    for (const S_CAST_CASE& c : cases) {
        std::unique_ptr<CActor> a(CreateActorForId(c.id));
        ASSERT_NE(a, nullptr);
        // The order of these calls is tied to the letters in the table; a cast moved here must
        // move in every string too.
        const bool got[10] = {AsLocalPlayer(a.get()) != nullptr,     AsPlayerCharacter(a.get()) != nullptr,
                              AsCharacter(a.get()) != nullptr,       AsCharacterKind3(a.get()) != nullptr,
                              AsActorKind4(a.get()) != nullptr,      AsActorKind12(a.get()) != nullptr,
                              AsActorKind13_15(a.get()) != nullptr,  AsObjectActor(a.get()) != nullptr,
                              AsActorKinds1To17(a.get()) != nullptr, AsActorKindsExcept5_8_11_12(a.get()) != nullptr};
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(got[i], c.accepted[i] != '.') << std::hex << c.id << " cast " << i;
    }
}

// Both rules look at the bare number, with no actor or world set up. 0xE3000000 is accepted
// because it differs from 0xA3000000, kind 15, in bit 30 alone, while 0xA3800000 is class 327, one
// past kind 15's class 326.
TEST(ActorIds, CharacterAndCarrierRules)
{
    EXPECT_TRUE(IsCharacterId(0));
    EXPECT_TRUE(IsCharacterId(static_cast<int32_t>(0xC0000000)));
    EXPECT_FALSE(IsCharacterId(static_cast<int32_t>(0x90000000)));
    EXPECT_FALSE(IsCharacterId(static_cast<int32_t>(0xA0000000)));
    EXPECT_TRUE(IsActorKind13_15Id(static_cast<int32_t>(0xA2800000)));
    EXPECT_TRUE(IsActorKind13_15Id(static_cast<int32_t>(0xE3000000)));
    EXPECT_FALSE(IsActorKind13_15Id(static_cast<int32_t>(0xA3800000)));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
