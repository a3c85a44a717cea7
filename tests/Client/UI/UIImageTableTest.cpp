// The UI image table: scrambled image list, frame skins and texture list, and the icon tables.
#include "Client/Data/Formats/UITableScrambler.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UITextureCache.h"
#include "UIDrawTestSupport.h"
#include "tools/DataWriters/Tables/UITableWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace CALYXO_TEST_FILE {

using namespace uitest;

namespace {

// Builds test entries in which each field follows from the index i, so a test can work out what
// any record should hold. The fields are group, index, x, y, width and height. Entry 17 is group
// 2, index 3, at (17, 34), 18 wide and 10 high. Widths run from 1 to 40 and heights from 2 to 10,
// so no entry can be mistaken for the empty image, whose width is 0.
std::vector<tools::S_UI_IMAGE_ENTRY> Images(size_t count)
{
    std::vector<tools::S_UI_IMAGE_ENTRY> v;
    for (size_t i = 0; i < count; ++i)
        v.push_back({uint16_t(i % 3), uint16_t(i % 7), uint16_t(i), uint16_t(i * 2), uint16_t(1 + i % 40), uint16_t(2 + i % 9)});
    return v;
}

// The table is one global shared by all tests in the program, so it is cleared on both sides: no
// test sees records left by an earlier one, and none are left for tests that don't use this
// fixture.
struct TableFixture : ::testing::Test {
    // The global table is large; each test starts from a cleared one.
    void SetUp() override { g_UIImageTable.Clear(); }
    void TearDown() override { g_UIImageTable.Clear(); }
};

} // namespace

// Scrambling and unscrambling work in place and must be exact inverses. The check in the middle
// matters, because two functions that did nothing would also pass the round trip.
TEST(UITableScrambler, WriterScramblingIsUndoneByTheReader)
{
    std::vector<uint8_t> plain(300);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i * 7 + 3);
    std::vector<uint8_t> data = plain;
    ScrambleUITable(data.data(), data.size());
    EXPECT_NE(data, plain);
    UnscrambleUITable(data.data(), data.size());
    EXPECT_EQ(data, plain);
}

// Reads record 17 of 50 back and compares it with the formulas in Images. The texture id is
// 0x03000000 plus the group shifted left by 16 plus the index, here 0x03020003. fU1 stays 0
// because texture coordinates need the size of a loaded texture, and no texture list has been
// read.
TEST_F(TableFixture, ImageListRoundTripsThroughTheWriter)
{
    std::vector<uint8_t> bytes = tools::BuildUIImageList(Images(50));
    ASSERT_TRUE(g_UIImageTable.ParseImageList(bytes.data(), uint32_t(bytes.size())));
    const S_UI_IMAGE& img = g_UIImageTable.GetImage(17);
    EXPECT_EQ(img.x, 17);
    EXPECT_EQ(img.y, 34);
    EXPECT_EQ(img.nWidth, 18);
    EXPECT_EQ(img.nHeight, 2 + 17 % 9);
    EXPECT_EQ(img.nTextureId, 0x03000000 + (2 << 16) + 3); // group 17 % 3, index 17 % 7
    EXPECT_EQ(img.fU1, 0.0f);
    // The record after the last parsed one is the empty image.
    EXPECT_EQ(g_UIImageTable.GetImage(50).nTextureId, -1);
}

TEST_F(TableFixture, ImageListAcceptsTheLargestCountAndRefusesTheNext)
{
    std::vector<uint8_t> ok = tools::BuildUIImageList(Images(2999));
    EXPECT_TRUE(g_UIImageTable.ParseImageList(ok.data(), uint32_t(ok.size())));
    std::vector<uint8_t> tooMany = tools::BuildUIImageList(Images(3000));
    // Without this, image 5 would still have width 6 from the accepted list, and the last check
    // could not tell whether the refused list had been parsed.
    g_UIImageTable.Clear();
    EXPECT_FALSE(g_UIImageTable.ParseImageList(tooMany.data(), uint32_t(tooMany.size())));
    EXPECT_EQ(g_UIImageTable.GetImage(5).nWidth, 0); // nothing parsed
}

TEST_F(TableFixture, ImageListRefusesAnEntryOneByteShort)
{
    std::vector<uint8_t> bytes = tools::BuildUIImageList(Images(10));
    EXPECT_FALSE(g_UIImageTable.ParseImageList(bytes.data(), uint32_t(bytes.size() - 1)));
    EXPECT_FALSE(g_UIImageTable.ParseImageList(bytes.data(), 3));
    // Built anew so that the final parse gets fresh bytes, whatever the refused calls did to the
    // buffer.
    bytes = tools::BuildUIImageList(Images(10));
    EXPECT_TRUE(g_UIImageTable.ParseImageList(bytes.data(), uint32_t(bytes.size())));
}

// The parser accepts more records than GetImage hands out. All 2500 are in the list, yet id 2140
// gives width 0 and not the 21 its entry holds, while id 2139 still gives its own width, 20.
// Negative ids get the empty image too.
TEST_F(TableFixture, ImageIdsFrom2140OnGiveTheEmptyImage)
{
    std::vector<uint8_t> bytes = tools::BuildUIImageList(Images(2500));
    ASSERT_TRUE(g_UIImageTable.ParseImageList(bytes.data(), uint32_t(bytes.size())));
    EXPECT_EQ(g_UIImageTable.GetImage(2139).nWidth, 1 + 2139 % 40);
    EXPECT_EQ(g_UIImageTable.GetImage(2140).nTextureId, -1);
    EXPECT_EQ(g_UIImageTable.GetImage(2140).nWidth, 0);
    EXPECT_EQ(g_UIImageTable.GetImage(-1).nTextureId, -1);
}

// A skin names its pieces by image id, row by row from top-left to bottom-right, with -1 for an
// absent piece. Borders come from the sizes of those images, so the image list is parsed first.
TEST_F(TableFixture, FrameSkinsTakeBordersFromTheirPieces)
{
    std::vector<tools::S_UI_IMAGE_ENTRY> images(20, tools::S_UI_IMAGE_ENTRY{0, 0, 0, 0, 0, 0});
    images[1] = {0, 0, 0, 0, 6, 5};   // top-left 6 x 5
    images[2] = {0, 0, 0, 0, 10, 7};  // top 10 x 7
    images[3] = {0, 0, 0, 0, 4, 3};   // right 4 x 3
    images[4] = {0, 0, 0, 0, 9, 9};   // centre
    images[5] = {0, 0, 0, 0, 2, 11};  // bottom-right 2 x 11
    std::vector<uint8_t> list = tools::BuildUIImageList(images);
    ASSERT_TRUE(g_UIImageTable.ParseImageList(list.data(), uint32_t(list.size())));
    std::vector<uint8_t> skins = tools::BuildUIFrameSkins({{1, 2, -1, -1, 4, 3, -1, -1, 5}, {-1, -1, -1, -1, 4}});
    ASSERT_TRUE(g_UIImageTable.ParseFrameSkins(skins.data(), uint32_t(skins.size())));
    EXPECT_EQ(g_UIImageTable.GetFrameSkinCount(), 2);
    const S_UI_FRAME_SKIN& s = g_UIImageTable.GetFrameSkin(0);
    EXPECT_TRUE(s.IsValid());
    // The top piece's height of 7 wins over the corner's 5. In the same way the right border below
    // is 4, from the right piece, and not 2 from the bottom-right corner.
    EXPECT_EQ(s.nTop, 7);
    EXPECT_EQ(s.nBottom, 11);
    EXPECT_EQ(s.nLeft, 6);
    EXPECT_EQ(s.nRight, 4);
    EXPECT_EQ(s.anPieces[2], -1);
    EXPECT_EQ(s.anModes[0], 0); // loaded pieces take mode 0
    EXPECT_EQ(s.anModes[2], 0x0104); // absent pieces keep the reset mode
    // Only the centre piece: all borders 0.
    const S_UI_FRAME_SKIN& c = g_UIImageTable.GetFrameSkin(1);
    EXPECT_TRUE(c.IsValid());
    EXPECT_EQ(c.nTop + c.nBottom + c.nLeft + c.nRight, 0);
    // Beyond the loaded count: the default skin, not valid.
    EXPECT_FALSE(g_UIImageTable.GetFrameSkin(2).IsValid());
    EXPECT_FALSE(g_UIImageTable.GetFrameSkin(-1).IsValid());
}

// The limit is 1023 skins. These skins have no pieces at all and the last one is still valid, so
// IsValid tells whether a skin was loaded, not whether it has anything to draw.
TEST_F(TableFixture, FrameSkinsAcceptTheLargestCountAndRefuseTheNext)
{
    std::vector<std::vector<int32_t>> skins(1023, std::vector<int32_t>(9, -1));
    std::vector<uint8_t> ok = tools::BuildUIFrameSkins(skins);
    EXPECT_TRUE(g_UIImageTable.ParseFrameSkins(ok.data(), uint32_t(ok.size())));
    EXPECT_EQ(g_UIImageTable.GetFrameSkinCount(), 1023);
    EXPECT_TRUE(g_UIImageTable.GetFrameSkin(1022).IsValid());
    skins.push_back(std::vector<int32_t>(9, -1));
    std::vector<uint8_t> tooMany = tools::BuildUIFrameSkins(skins);
    g_UIImageTable.Clear();
    EXPECT_FALSE(g_UIImageTable.ParseFrameSkins(tooMany.data(), uint32_t(tooMany.size())));
    EXPECT_EQ(g_UIImageTable.GetFrameSkinCount(), 0);
    std::vector<uint8_t> shortEntry = tools::BuildUIFrameSkins({{1, 2, 3}});
    EXPECT_FALSE(g_UIImageTable.ParseFrameSkins(shortEntry.data(), uint32_t(shortEntry.size() - 1)));
}

TEST_F(TableFixture, LoadReadsBothTablesFromTheArchive)
{
    CMemoryFiles files;
    files.files[UI_FILE_IMAGE_LIST] = tools::BuildUIImageList(Images(30));
    files.files[UI_FILE_FRAME_SKINS] = tools::BuildUIFrameSkins({{-1, -1, -1, -1, 12}});
    EXPECT_TRUE(g_UIImageTable.Load(&files));
    EXPECT_EQ(g_UIImageTable.GetImage(12).nWidth, 13);
    EXPECT_EQ(g_UIImageTable.GetFrameSkinCount(), 1);
    EXPECT_EQ(files.nOpen, 0); // every entry closed again
    // A missing entry leaves that table empty.
    files.files.erase(UI_FILE_FRAME_SKINS);
    // Load reports failure although the image list was read, so false does not mean that both
    // tables are empty. The count drops from 1 to 0, so the skin from the first Load does not
    // survive.
    EXPECT_FALSE(g_UIImageTable.Load(&files));
    EXPECT_EQ(g_UIImageTable.GetImage(12).nWidth, 13);
    EXPECT_EQ(g_UIImageTable.GetFrameSkinCount(), 0);
}

// The entry must be strictly smaller than the buffer: 16 bytes are refused for a buffer of 16 and
// accepted for 17. Empty and missing entries fail as well, and the open count must be back at 0
// after failures too.
TEST(UIArchiveEntry, ReadsOnlyEntriesSmallerThanTheBuffer)
{
    CMemoryFiles files;
    files.files[1] = std::vector<uint8_t>(16, 7);
    files.files[2] = std::vector<uint8_t>();
    uint8_t buffer[16];
    uint32_t size = 99;
    EXPECT_FALSE(ReadArchiveEntry(&files, 1, buffer, 16, &size)); // size must be below the buffer's
    uint8_t big[17];
    EXPECT_TRUE(ReadArchiveEntry(&files, 1, big, 17, &size));
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(big[15], 7);
    EXPECT_FALSE(ReadArchiveEntry(&files, 2, big, 17, &size)); // empty
    EXPECT_FALSE(ReadArchiveEntry(&files, 3, big, 17, &size)); // missing
    EXPECT_EQ(files.nOpen, 0);
}

namespace {

// Adds a cache fed by a fake source that records the ids it loaded and can be told to fail for
// some.
struct TextureListFixture : TableFixture {
    CUITextureCache cache;
    CFakeTextureSource source;
    void SetUp() override
    {
        TableFixture::SetUp();
        cache.SetSource(&source);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, so the source goes before the cache. Releasing
        // here lets the textures go while their source still exists.
        cache.ReleaseAll();
        TableFixture::TearDown();
    }
    // Takes the bytes by value, so the parser works on a copy of its own and the caller's list
    // stays as it was. The folder ends in a backslash because it is put directly in front of each
    // name.
    bool Parse(std::vector<uint8_t> bytes, bool force = false)
    {
        return g_UIImageTable.ParseTextureList(bytes.data(), uint32_t(bytes.size()), force, L"C:\\game\\", cache);
    }
};

} // namespace

// Ids are built as in the image list: group 1, index 2 gives 0x03010002. A skipped entry leaves no
// path either, so positions in the path list count loaded textures, not list entries.
TEST_F(TextureListFixture, LoadsEveryListedTextureAndRecordsItsPath)
{
    ASSERT_TRUE(Parse(tools::BuildUITextureList({{0, 0, "ui\\a.tex"}, {1, 2, "ui\\bb.tex"}, {5, 1, "ui\\c.tex"}})));
    ASSERT_EQ(source.loaded.size(), 2u); // group 5 skipped without force
    EXPECT_EQ(source.loaded[0], 0x03000000u);
    EXPECT_EQ(source.loaded[1], 0x03010002u);
    ASSERT_EQ(g_UIImageTable.GetTexturePaths().size(), 2u);
    EXPECT_EQ(g_UIImageTable.GetTexturePaths()[1], L"C:\\game\\ui\\bb.tex");
    EXPECT_NE(cache.FindById(0x03010002), nullptr);
    EXPECT_EQ(cache.FindById(0x03050001), nullptr);
}

TEST_F(TextureListFixture, ForceLoadsGroupFive)
{
    ASSERT_TRUE(Parse(tools::BuildUITextureList({{5, 1, "ui\\c.tex"}}), true));
    EXPECT_NE(cache.FindById(0x03050001), nullptr);
}

// The lengths 3, 0, 3 split the block into "abc", nothing and "def". The third name is usable but
// never reached, and the parse still returns true, so success does not mean that every entry was
// loaded.
TEST_F(TextureListFixture, AZeroLengthNameEndsTheListAndKeepsTheTexturesBefore)
{
    const std::vector<tools::S_UI_TEXTURE_ENTRY> entries = {{0, 0, ""}, {0, 1, ""}, {0, 2, ""}};
    ASSERT_TRUE(Parse(tools::BuildUITextureListRaw(entries, {3, 0, 3}, "abcdef")));
    ASSERT_EQ(source.loaded.size(), 1u);
    EXPECT_EQ(source.loaded[0], 0x03000000u);
    EXPECT_EQ(g_UIImageTable.GetTexturePaths().size(), 1u);
}

TEST_F(TextureListFixture, NamesMustFitTheEntryTogether)
{
    // Each length fits the name block on its own, but the second name runs past its end.
    const std::vector<tools::S_UI_TEXTURE_ENTRY> entries = {{0, 0, ""}, {0, 1, ""}};
    // The first name takes 4 of the 7 characters and leaves 3 for a name of 4. The list ends
    // there, but the first texture stays and the parse succeeds.
    ASSERT_TRUE(Parse(tools::BuildUITextureListRaw(entries, {4, 4}, "abcdefg")));
    EXPECT_EQ(source.loaded.size(), 1u);
    // The exact fit is accepted.
    source.loaded.clear();
    cache.ReleaseAll();
    g_UIImageTable.Clear();
    ASSERT_TRUE(Parse(tools::BuildUITextureListRaw(entries, {4, 4}, "abcdefgh")));
    EXPECT_EQ(source.loaded.size(), 2u);
}

// Here the parse returns false, unlike a name that runs past the block, which only ends the list
// early.
TEST_F(TextureListFixture, RefusesCountsTheEntryCannotHold)
{
    std::vector<uint8_t> bytes = tools::BuildUITextureList({{0, 0, "a"}});
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0xFF; // 0xFFFFFFFF entries
    EXPECT_FALSE(Parse(bytes));
    // Entries but no names: refused.
    std::vector<uint8_t> noNames = tools::BuildUITextureListRaw({{0, 0, ""}}, {1}, "");
    EXPECT_FALSE(Parse(noNames));
    EXPECT_TRUE(source.loaded.empty());
}

TEST_F(TextureListFixture, NamesOf512CharactersOrMoreEndTheList)
{
    const std::string longName(512, 'x');
    ASSERT_TRUE(Parse(tools::BuildUITextureList({{0, 0, longName}})));
    EXPECT_TRUE(source.loaded.empty());
}

// The bad name stands between two good ones, which shows that the entry before it is kept and the
// one after it is not loaded. The cases cover parent steps, a drive, a leading slash of either
// kind and a colon inside the name.
TEST_F(TextureListFixture, ANameLeadingOutOfTheProgramFolderEndsTheList)
{
    for (const char* bad : {"..\\x.tex", "ui\\..\\..\\x.tex", "C:\\x.tex", "\\x.tex", "/x.tex", "ui:x.tex"}) {
        SCOPED_TRACE(bad);
        source.loaded.clear();
        // Empties the cache so that the first texture is loaded again in each pass. The image
        // table is not cleared, yet one path is expected each time, so a parse replaces the old
        // path list.
        cache.ReleaseAll();
        ASSERT_TRUE(Parse(tools::BuildUITextureList({{0, 0, "ui\\a.tex"}, {0, 1, bad}, {0, 2, "ui\\c.tex"}})));
        ASSERT_EQ(source.loaded.size(), 1u);
        EXPECT_EQ(source.loaded[0], 0x03000000u);
        ASSERT_EQ(g_UIImageTable.GetTexturePaths().size(), 1u);
        EXPECT_EQ(g_UIImageTable.GetTexturePaths()[0], L"C:\\game\\ui\\a.tex");
    }
}

// The second load fails, so the third is not tried although it would succeed. The first texture
// stays in the cache and the parse still returns true.
TEST_F(TextureListFixture, ALoadFailureEndsTheList)
{
    source.failing.insert(0x03000001);
    ASSERT_TRUE(Parse(tools::BuildUITextureList({{0, 0, "a"}, {0, 1, "b"}, {0, 2, "c"}})));
    EXPECT_EQ(source.loaded.size(), 1u);
    EXPECT_EQ(cache.GetCount(), 1u);
}

// Coordinates are pixel edges divided by the texture size, 256 x 128 here. The image at x 64 with
// width 32 runs from 64/256 = 0.25 to 96/256 = 0.375. They are filled in when the texture list is
// loaded, after the image list.
TEST_F(TextureListFixture, TextureCoordinatesFollowTheLoadedTextureSize)
{
    std::vector<tools::S_UI_IMAGE_ENTRY> images = {{0, 0, 64, 32, 32, 16}, {3, 0, 0, 0, 8, 8}};
    std::vector<uint8_t> list = tools::BuildUIImageList(images);
    ASSERT_TRUE(g_UIImageTable.ParseImageList(list.data(), uint32_t(list.size())));
    CMemoryFiles files;
    files.files[UI_FILE_TEXTURE_LIST] = tools::BuildUITextureList({{0, 0, "sheet.tex"}});
    ASSERT_TRUE(g_UIImageTable.LoadTextureList(&files, false, L"C:\\game\\", cache));
    const S_UI_IMAGE& a = g_UIImageTable.GetImage(0);
    EXPECT_FLOAT_EQ(a.fU0, 64.0f / 256.0f);
    EXPECT_FLOAT_EQ(a.fV0, 32.0f / 128.0f);
    EXPECT_FLOAT_EQ(a.fU1, 96.0f / 256.0f);
    EXPECT_FLOAT_EQ(a.fV1, 48.0f / 128.0f);
    EXPECT_EQ(g_UIImageTable.GetImage(1).fU1, 0.0f); // its texture is not loaded
}

// Codes without an icon give -1, also in the middle of a range, such as 15 in GetIconImageC. The
// mapping is no fixed offset: in GetIconImageA code 1 gives 1074, but code 29 gives 1086 and not
// 1102.
TEST(UIIconTables, MapCodesToImages)
{
    struct Case {
        int (*fn)(int);
        int code, image;
    } cases[] = {
        {GetIconImageA, 1, 1074},   {GetIconImageA, 29, 1086},  {GetIconImageA, 55, 411},  {GetIconImageA, 135, 1128},
        {GetIconImageA, 0, -1},     {GetIconImageA, 136, -1},   {GetIconImageB, 16, 1055}, {GetIconImageB, 17, -1},
        {GetIconImageB, 23, 1060},  {GetIconImageC, 1, 1168},   {GetIconImageC, 17, 1182}, {GetIconImageC, 15, -1},
        {GetIconImageC, 1015, 1550}, {GetIconImageC, 1016, -1}, {GetIconImageD, 4, 1026},  {GetIconImageD, 3, -1},
        {GetIconImageD, 12, 1029},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fn(c.code), c.image) << c.code;
}

}  // namespace CALYXO_TEST_FILE
