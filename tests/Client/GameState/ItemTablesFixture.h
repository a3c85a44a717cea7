#pragma once
// The item tables of the inventory tests, written with the table writers and loaded into the
// registry: a sword (kind code 1, class 1), a shield (class 2), a cap, a bag of 8 places, a
// stackable potion of cooldown group 1 (30 s), a herb whose kind has no cooldown group, a
// look-change material of kind 59 and cooldown group 2 (all but the cap carry trade flag 1), and
// a game state with an own local player.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Data/DataTableRegistry.h"
#include "GameStateTestSupport.h"
#include "tools/DataWriters/Tables/ItemTableWriters.h"

#include <gtest/gtest.h>

namespace items {

constexpr int32_t kSword = 101;
constexpr int32_t kShield = 102;
constexpr int32_t kCap = 103;
constexpr int32_t kBag = 105;
constexpr int32_t kPotion = 106;
constexpr int32_t kHerb = 107;
constexpr int32_t kMaterial = 108;
constexpr uint32_t kOwnId = 0x01000001u;

inline tools::S_ITEM_ROW_DESC Row(int32_t id, int32_t kind, int32_t stackable, int32_t look = 0)
{
    tools::S_ITEM_ROW_DESC r;
    // Everything but the cap may be sold on a trade grid.
    r.tradeFlag = id == kCap ? 0 : 1;
    r.itemId = id;
    r.kindId = kind;
    r.stackable = stackable;
    r.lookId = look;
    r.condition = 100;
    return r;
}

class CItemFixture : public CGameStateFixture {
protected:
    void SetUp() override
    {
        CGameStateFixture::SetUp();
        std::string error;
        tools::DataTableSpec itemSpec;
        tools::S_ITEM_ROW_DESC bag = Row(kBag, 5, 0);
        bag.bagCapacity = 8;
        for (const tools::S_ITEM_ROW_DESC& r :
             {Row(kSword, 1, 0, 1), Row(kShield, 2, 0, 2), Row(kCap, 3, 0, 5), bag, Row(kPotion, 6, 1), Row(kHerb, 56, 1), Row(kMaterial, 59, 1)})
            itemSpec.rows.push_back(tools::ItemRow(r));
        tools::DataTableSpec kindSpec;
        for (const tools::S_ITEM_KIND_ROW_DESC& k : std::vector<tools::S_ITEM_KIND_ROW_DESC>{
                 {1, 1, 1, 0, 0, 10}, {2, 2, 2, 0, 0, 20}, {3, 3, 9, 0, 0, 30}, {5, 9, 0, 0, 0, 50},
                 {6, 0, 0, 1, 30, 60}, {56, 0, 0, 0, 0, 70}, {59, 0, 0, 2, 10, 80}})
            kindSpec.rows.push_back(tools::ItemKindRow(k));
        tools::DataTableSpec textSpec;
        textSpec.rows = {tools::ItemTextRow(kPotion, u"Potion", u"NULL", u"Restoring"),
                         tools::ItemTextRow(kSword, u"Sword", u"A blade.", u"Sharp")};
        tools::DataTableSpec codeSpec;
        for (int32_t code = 1; code <= 10; ++code)
            codeSpec.rows.push_back({{code}, {tools::DataCell::MakeInt(0)}});
        std::vector<uint8_t> images[4], master;
        ASSERT_TRUE(tools::WriteDataTable(itemSpec, images[0], error)) << error;
        ASSERT_TRUE(tools::WriteDataTable(kindSpec, images[1], error)) << error;
        ASSERT_TRUE(tools::WriteDataTable(textSpec, images[2], error)) << error;
        ASSERT_TRUE(tools::WriteDataTable(codeSpec, images[3], error)) << error;
        ASSERT_TRUE(tools::WriteMasterTable({{0x03433C54u, images[0]}, {0xAF162A77u, images[1]},
                                             {0x8D04AE52u, images[2]}, {0x8F1055BFu, images[3]}},
                                            master, error))
            << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
        task->SetOwnPlayerId(kOwnId);
        own = AsLocalPlayer(task->FindOrCreateActor(kOwnId));
        ASSERT_NE(nullptr, own);
        own->m_nStateWord = 0;
    }
    void TearDown() override
    {
        g_DataTableRegistry.Unload();
        CGameStateFixture::TearDown();
    }

    CInventory& Inventory() { return task->GetInventory(); }
    // Puts count items of the id into the slot.
    void Put(int32_t slot, int32_t itemId, int32_t count, int32_t mark = 0)
    {
        S_ITEM_SLOT* s = Inventory().EditSlot(slot);
        ASSERT_NE(nullptr, s);
        s->pItem = MakeItem(itemId);
        s->nCount = count;
        s->nMark = mark;
    }

    CLocalPlayer* own = nullptr;
};

} // namespace items
