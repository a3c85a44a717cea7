// The ignore list: fifty entries in the order added, the codes of its refusals, the entry touched
// last and the name rule it shares with the friend list.
#include "Client/GameState/FeatureStates.h"

#include <gtest/gtest.h>

#include <memory>
#include <cwchar>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// Exercises the ignore list inside a new set of feature states for each test. The list and its
// last entry are separate: adding, removing and flag changes record the entry they touched as a
// copy, which can differ from what the list holds or outlive it. Most tests start with Fill, which
// begins a new list and appends entries with consecutive ids.
class IgnoreList : public ::testing::Test {
protected:
    CIgnoreList& List() { return m_pStates->m_IgnoreList; }

    // The names follow the ids, "N" and the number, so a test can tell an entry by either. Filling
    // does not set the last entry.
    void Fill(int count, int firstId = 1)
    {
        List().BeginList();
        for (int i = 0; i < count; ++i) {
            const std::string name = "N" + std::to_string(firstId + i);
            List().AppendListed(firstId + i, name.c_str(), static_cast<int>(name.size()), 0);
        }
    }

    std::unique_ptr<CFeatureStates> m_pStates = std::make_unique<CFeatureStates>();
};

TEST_F(IgnoreList, AnIdAlreadyListedIsRefusedButBecomesTheLastEntry)
{
    Fill(2);
    EXPECT_EQ(CIgnoreList::kNotAdded, List().ApplyAddNotice(2, "Again", 5, 1));
    EXPECT_EQ(2, List().GetCount());
    // The listed entry keeps its old name and flag; the refused notice shows only in the last
    // entry, as "Again" with flag 1.
    EXPECT_STREQ(L"N2", List().GetEntry(1).szName);
    EXPECT_EQ(0, List().GetEntry(1).nFlag);
    EXPECT_EQ(2, List().GetLastEntry().nId);
    EXPECT_STREQ(L"Again", List().GetLastEntry().szName);
    EXPECT_EQ(1, List().GetLastEntry().nFlag);
}

TEST_F(IgnoreList, RemovingTheFirstOfThreeMovesTheOthersDown)
{
    Fill(3, 10);
    EXPECT_EQ(1, List().ApplyRemove(10));
    ASSERT_EQ(2, List().GetCount());
    EXPECT_EQ(11, List().GetEntry(0).nId);
    EXPECT_EQ(12, List().GetEntry(1).nId);
    // Find returns a pointer into the list itself, so after a removal the same address may hold
    // another entry.
    EXPECT_EQ(&List().GetEntry(0), List().Find(11));
    EXPECT_EQ(&List().GetEntry(1), List().Find(12));
    EXPECT_EQ(nullptr, List().Find(10));
    // The removed entry is still readable here, because the last entry is a copy and not a pointer
    // into the list.
    EXPECT_EQ(10, List().GetLastEntry().nId);
    EXPECT_STREQ(L"N10", List().GetLastEntry().szName);
}

TEST_F(IgnoreList, AListOfSixtyKeepsTheFirstFifty)
{
    // Entries beyond the fiftieth are dropped without disturbing the earlier ones, so id 50 is the
    // last one kept.
    Fill(60);
    EXPECT_EQ(50, List().GetCount());
    EXPECT_EQ(50, List().GetEntry(49).nId);
    EXPECT_EQ(nullptr, List().Find(51));
    EXPECT_EQ(CIgnoreList::kNotAdded, List().ApplyAddNotice(70, "X", 1, 0));
    EXPECT_EQ(0, List().Append(List().GetEntry(0)));
    EXPECT_EQ(50, List().GetCount());
}

TEST_F(IgnoreList, IdZeroIsNeverFound)
{
    List().BeginList();
    // An entry with id 0 can be stored and counted, but since Find never matches it, neither a
    // removal nor a flag change can reach it.
    List().AppendListed(0, "Zero", 4, 0);
    ASSERT_EQ(1, List().GetCount());
    EXPECT_EQ(nullptr, List().Find(0));
    EXPECT_EQ(CIgnoreList::kNotListed, List().ApplyRemove(0));
    EXPECT_EQ(CIgnoreList::kNotListed, List().ApplyFlag(0, 1));
    EXPECT_EQ(1, List().GetCount());
}

TEST_F(IgnoreList, RefusalsAnswerTheirCodes)
{
    EXPECT_EQ(CIgnoreList::kNotListed, List().Remove(5));
    Fill(3);
    EXPECT_EQ(CIgnoreList::kNotListed, List().ApplyRemove(9));
    EXPECT_EQ(CIgnoreList::kNotListed, List().ApplyFlag(9, 1));
    EXPECT_EQ(CIgnoreList::kRefused, List().ApplyAddReply(false, 9, "Nine", 4, 0));
    EXPECT_EQ(3, List().GetCount());
    // None of the refusals above touched the last entry, so its id is still 0. A refused reply
    // differs here from a notice for a listed id, which does set it.
    EXPECT_EQ(0, List().GetLastEntry().nId);
    EXPECT_EQ(1, List().ApplyAddReply(true, 9, "Nine", 4, 1));
    EXPECT_EQ(4, List().GetCount());
    EXPECT_EQ(9, List().GetLastEntry().nId);
}

TEST_F(IgnoreList, AFlagChangeMarksTheEntryAsTheLast)
{
    Fill(2);
    EXPECT_EQ(1, List().ApplyFlag(1, 1));
    EXPECT_EQ(1, List().GetEntry(0).nFlag);
    EXPECT_EQ(1, List().GetLastEntry().nId);
    EXPECT_EQ(1, List().GetLastEntry().nFlag);
}

TEST_F(IgnoreList, NamesFollowTheListNameRule)
{
    // The limit of 21 counts stored units, not bytes: the last name has six bytes of UTF-8 and
    // becomes two units, so its length is 2.
    const struct {
        std::string utf8;
        const wchar_t* stored;
    } cases[] = {
        {"", L""},
        {"Ada", L"Ada"},
        {std::string(21, 'a'), L"aaaaaaaaaaaaaaaaaaaaa"},
        {std::string(30, 'b'), L"bbbbbbbbbbbbbbbbbbbbb"},
        {"\xE3\x81\x82\xE3\x81\x84", L"\x3042\x3044"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        S_IGNORE_ENTRY entry;
        entry.SetNameFromUtf8(c.utf8.c_str(), static_cast<int>(c.utf8.size()));
        EXPECT_STREQ(c.stored, entry.szName);
        EXPECT_EQ(static_cast<int>(std::wcslen(c.stored)), entry.nFirstLength);
        // The final unit stays zero even for names that were cut, so the text is always
        // terminated.
        EXPECT_EQ(0, entry.szName[kListNameUnits - 1]);
    }
}

TEST_F(IgnoreList, ClearEmptiesTheList)
{
    Fill(4);
    m_pStates->ClearAll();
    EXPECT_EQ(0, List().GetCount());
    EXPECT_EQ(nullptr, List().Find(1));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
