// The recent important messages: at most three, newest first, coloured by their display kind,
// each text put through the line format into a bounded field.
#include "Client/Base/GameClock.h"
#include "Client/UI/RecentMessageList.h"
#include "PopupTextsSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

class RecentMessageListTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(popuptest::LoadPopupTexts()); }
    void TearDown() override { popuptest::UnloadPopupTexts(); }
    CRecentMessageList list;
};

} // namespace

TEST_F(RecentMessageListTest, FourAddsKeepTheThreeNewestNewestFirst)
{
    SetAppTimeMs(1000);
    list.Add(L"first", 2);
    SetAppTimeMs(2000);
    list.Add(L"second", 2);
    list.Add(L"third", 4);
    SetAppTimeMs(3000);
    list.Add(L"fourth", 2);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_STREQ(list.GetEntry(0)->awcText, L"fourth");
    EXPECT_STREQ(list.GetEntry(1)->awcText, L"third");
    EXPECT_STREQ(list.GetEntry(2)->awcText, L"second");
    EXPECT_EQ(list.GetEntry(3), nullptr);
    EXPECT_EQ(list.GetEntry(0)->nTimeMs, 3000u);
    EXPECT_EQ(list.GetEntry(2)->nTimeMs, 2000u);
    EXPECT_EQ(list.GetEntry(0)->pPrev, nullptr);
    EXPECT_EQ(list.GetEntry(2)->pNext, nullptr);
}

TEST_F(RecentMessageListTest, TheColourFollowsTheDisplayKind)
{
    const struct {
        int kind;
        uint32_t colour;
    } cases[] = {{2, 0xFFFF6464u}, {4, 0xFFFF1E1Eu}, {1, 0xFFFFFFFFu}, {3, 0xFFFFFFFFu}, {0, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        list.Add(L"x", c.kind);
        EXPECT_EQ(list.GetEntry(0)->uColour, c.colour) << c.kind;
    }
}

TEST_F(RecentMessageListTest, ANullTextAddsNothing)
{
    list.Add(nullptr, 2);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetEntry(0), nullptr);
}

TEST_F(RecentMessageListTest, ASixtyCharacterTextGivesAnEmptyField)
{
    const std::wstring sixty(60, L'a'), fiftyNine(59, L'b');
    list.Add(sixty.c_str(), 2);
    EXPECT_STREQ(list.GetEntry(0)->awcText, L"");
    list.Add(fiftyNine.c_str(), 2);
    EXPECT_EQ(std::wstring(list.GetEntry(0)->awcText), fiftyNine);
}

TEST_F(RecentMessageListTest, ALineFormatThatAddsCharactersIsCutToTheFieldAndTerminated)
{
    ASSERT_TRUE(popuptest::LoadPopupTexts({{535, u"[Notice] %s"}}));
    const std::wstring fiftyNine(59, L'c');
    list.Add(fiftyNine.c_str(), 4);
    const S_RECENT_MESSAGE* entry = list.GetEntry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->awcText[S_RECENT_MESSAGE::kTextUnits - 1], L'\0');
    const std::wstring text = entry->awcText;
    EXPECT_EQ(text.size(), S_RECENT_MESSAGE::kTextUnits - 1);
    EXPECT_EQ(text, (L"[Notice] " + fiftyNine).substr(0, S_RECENT_MESSAGE::kTextUnits - 1));
    // The entry's other fields are whole after the cut.
    EXPECT_EQ(entry->uColour, CRecentMessageList::kErrorColour);
}

}  // namespace CALYXO_TEST_FILE
