// Golden images of the effect data tables: definitions, effect sets, groups, "VECP" categories,
// the " MBM" attachment-point map and the item glows, each written out by hand field by field,
// produced byte for byte by the writers and read back by the effect-command task's tables.
#include "GoldenImage.h"

#include "Client/Visual/Effects/AttachmentPointMap.h"
#include "Client/Visual/Effects/EffectDataTables.h"
#include "Client/Visual/Effects/ItemGlowTable.h"
#include "tools/DataWriters/Effects/EffectTableWriters.h"

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

TEST(EffectDefinitionGolden, WriterAndTableAgreeWithTheHandMadeFile)
{
    const Bytes image = {
        1, 0, 0, 0,              // +0 one record
        0x21, 0x08, 0, 0,        // +4 id 2081
        0xEF, 0xBE, 0xAD, 0xDE,  // +8 unread word
        0x30, 0x20, 0x10, 0x80,  // +12 blue 0x30, green 0x20, red 0x10, alpha 0x80
        0x03, 0x00,              // +16 effect file index 3
        0x34, 0x12,              // +18 unread half word
        0, 0, 0, 0,              // +20 draw list selector 0
        0x07, 0x01, 0, 0,        // +24 priority 263
        1, 0, 0, 0,              // +28 essential
    };
    tools::S_EFFECT_DEFINITION_DESC d;
    d.nId = 2081;
    d.nUnread4 = 0xDEADBEEF;
    d.nColour = 0x80102030;
    d.nFileIndex = 3;
    d.nUnread14 = 0x1234;
    d.nDrawList = 0;
    d.nPriority = 263;
    d.nEssential = 1;
    EXPECT_TRUE(SameBytes(image, tools::BuildEffectDefinitionTable({d})));

    CEffectDataTables tables;
    ASSERT_EQ(1, tables.LoadDefinitionImage(image.data(), image.size()));
    const S_EFFECT_DEFINITION* r = tables.FindDefinition(2081);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(0x30, r->nBlue);
    EXPECT_EQ(0x20, r->nGreen);
    EXPECT_EQ(0x10, r->nRed);
    EXPECT_EQ(0x80, r->nAlpha);
    EXPECT_EQ(3, r->nFileIndex);
    EXPECT_EQ(0, r->nDrawList);
    EXPECT_EQ(263u, r->nPriority);
    EXPECT_EQ(1, r->nEssential);
}

TEST(EffectSetGolden, WriterAndTableAgreeWithTheHandMadeFile)
{
    const Bytes image = {
        1, 0, 0, 0,              // +0 one record
        9, 0, 0, 0,              // +4 set id 9
        0xF4, 0x01, 0, 0,        // +8 sound 500
        0x65, 0, 0, 0,           // +12 definition 101
        0xB8, 0x0B, 0, 0,        // +16 distance 3000
        1, 0, 0, 0,              // +20 continuous
        0x98, 0x08, 0, 0,        // +24 start 2200
        0x90, 0x01, 0, 0,        // +28 end 400
        0, 0, 0x00, 0x3F,        // +32 volume 0.5
        0x11, 0, 0, 0,           // +36 unread
        0x64, 0, 0, 0,           // +40 minimum distance 100
        0xA0, 0x0F, 0, 0,        // +44 maximum distance 4000
        0x06, 0, 0, 0,           // +48 weather mask 6, three unread bytes
    };
    tools::S_EFFECT_SET_DESC s;
    s.nId = 9;
    s.nSound = 500;
    s.nDefinition = 101;
    s.nDistance = 3000;
    s.nContinuous = 1;
    s.nStartTime = 2200;
    s.nEndTime = 400;
    s.fVolume = 0.5f;
    s.nUnread32 = 0x11;
    s.nMinDistance = 100;
    s.nMaxDistance = 4000;
    s.nWeatherMask = 6;
    EXPECT_TRUE(SameBytes(image, tools::BuildEffectSetTable({s})));

    CEffectDataTables tables;
    ASSERT_EQ(1, tables.LoadEffectSetImage(image.data(), image.size()));
    const S_EFFECT_SET_ENTRY* r = tables.FindEffectSet(9);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(500u, r->nSound);
    EXPECT_EQ(101u, r->nDefinition);
    EXPECT_EQ(3000u, r->nDistance);
    EXPECT_EQ(1, r->nContinuous);
    EXPECT_EQ(2200, r->nStartTime);
    EXPECT_EQ(400, r->nEndTime);
    EXPECT_EQ(0.5f, r->fVolume);
    EXPECT_EQ(100u, r->nMinDistance);
    EXPECT_EQ(4000u, r->nMaxDistance);
    EXPECT_EQ(6, r->nWeatherMask);
}

TEST(EffectGroupGolden, WriterAndTableAgreeWithTheHandMadeFile)
{
    const Bytes image = {
        2, 0, 0, 0,        // +0 two records
        7, 0, 0, 0,        // +4 group 7
        0x65, 0, 0, 0,     // +8 definition 101
        5, 0, 0, 0,        // +12 point set 5
        7, 0, 0, 0,        // +16 group 7
        0x66, 0, 0, 0,     // +20 definition 102
        6, 0, 0, 0,        // +24 point set 6
    };
    EXPECT_TRUE(SameBytes(image, tools::BuildEffectGroupTable({{7, 101, 5}, {7, 102, 6}})));

    CEffectDataTables tables;
    ASSERT_EQ(1, tables.LoadGroupImage(image.data(), image.size()));
    const CEffectDataTables::Group& group = tables.FindGroup(7);
    ASSERT_EQ(2u, group.size());
    EXPECT_EQ(101u, group[0]->nDefinition);
    EXPECT_EQ(5u, group[0]->nPointSet);
    EXPECT_EQ(102u, group[1]->nDefinition);
    EXPECT_EQ(6u, group[1]->nPointSet);
}

TEST(EffectCategoryGolden, WriterAndTableAgreeWithTheHandMadeFile)
{
    const Bytes image = {
        'V', 'E', 'C', 'P',      // +0 magic
        '0', '1', '0', '0',      // +4 version
        2, 0, 0, 0,              // +8 two records
        0, 0, 0, 0,              // +12 category 1: counter 0
        0xFE, 0xFF, 0xFF, 0xFF,  // +16 priority offset -2
        0x78, 0, 0, 0,           // +20 limit 120
        5, 0, 0, 0,              // +24 category 2: counter 5
        10, 0, 0, 0,             // +28 priority offset 10
        4, 0, 0, 0,              // +32 limit 4
    };
    EXPECT_TRUE(SameBytes(image, tools::BuildEffectCategoryTable({{0, -2, 120}, {5, 10, 4}})));

    CEffectDataTables tables;
    ASSERT_EQ(1, tables.LoadCategoryImage(image.data(), image.size()));
    EXPECT_EQ(2u, tables.GetCategoryCount());
    EXPECT_EQ(0, tables.GetCategory(1).nIndex);
    EXPECT_EQ(-2, tables.GetCategory(1).nPriorityOffset);
    EXPECT_EQ(120, tables.GetCategory(1).nLimit);
    EXPECT_EQ(5, tables.GetCategory(2).nIndex);
    EXPECT_EQ(10, tables.GetCategory(2).nPriorityOffset);
    EXPECT_EQ(4, tables.GetCategory(2).nLimit);
}

} // namespace

namespace {

TEST(AttachmentPointGolden, WriterAndMapAgreeWithTheHandMadeFile)
{
    const Bytes image = {
        ' ', 'M', 'B', 'M',      // +0 magic
        '0', '1', '0', '0',      // +4 version
        1, 0, 0, 0,              // +8 one key block
        0x01, 0x62, 0, 0,        // +12 key: model 0, class 98, point set 1
        2, 0, 0, 0,              // +16 two points
        3, 0, 0, 0,              // +20 bone 3
        0, 0, 0x80, 0x3F,        // +24 x 1.0
        0, 0, 0, 0x40,           // +28 y 2.0
        0, 0, 0x40, 0xC0,        // +32 z -3.0
        13, 0, 0, 0,             // +36 bone 13
        0, 0, 0, 0,              // +40 x 0
        0, 0, 0x20, 0x41,        // +44 y 10.0
        0, 0, 0, 0,              // +48 z 0
    };
    tools::S_ATTACH_BLOCK_DESC block;
    block.nKey = tools::AttachKey(0, 98, 1);
    block.points = {{3, 1.0f, 2.0f, -3.0f}, {13, 0.0f, 10.0f, 0.0f}};
    EXPECT_TRUE(SameBytes(image, tools::BuildAttachmentPointMap({block})));

    CAttachmentPointMap map;
    ASSERT_TRUE(map.Parse(image.data(), image.size()));
    EXPECT_EQ(1u, map.GetKeyCount());
    const CAttachmentPointMap::PointList* list = map.FindKey(0x6201u);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2u, list->size());
    EXPECT_EQ(3, (*list)[0]->nBone);
    EXPECT_FLOAT_EQ(1.0f, (*list)[0]->fX);
    EXPECT_FLOAT_EQ(2.0f, (*list)[0]->fY);
    EXPECT_FLOAT_EQ(-3.0f, (*list)[0]->fZ);
    EXPECT_EQ(13, (*list)[1]->nBone);
    EXPECT_FLOAT_EQ(10.0f, (*list)[1]->fY);
}

TEST(ItemGlowGolden, WriterAndTableAgreeWithTheHandMadeFile)
{
    const Bytes image = {
        1, 0, 0, 0,              // +0 one record
        0x2A, 0, 0, 0,           // +4 item 42
        40, 0, 0, 0,             // +8 right-hand offset 40
        30, 0, 0, 0,             // +12 right-hand size 30
        0x0C, 0, 0, 0,           // +16 left-hand offset 12
        0x10, 0x01, 0, 0,        // +20 left-hand size 272
    };
    EXPECT_TRUE(SameBytes(image, tools::BuildItemGlowTable({{42, 40, 30, 12, 272}})));

    CItemGlowTable table;
    ASSERT_TRUE(table.LoadImage(image.data(), image.size()));
    const S_ITEM_GLOW* glow = table.Find(42);
    ASSERT_NE(nullptr, glow);
    EXPECT_EQ(40u, glow->nRightOffset);
    EXPECT_EQ(30u, glow->nRightSize);
    EXPECT_EQ(12u, glow->nLeftOffset);
    EXPECT_EQ(272u, glow->nLeftSize);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
