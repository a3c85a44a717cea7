// The category-31 location list: the codes ordered by their map's class, the fetch asked for ten
// codes at a time through the request router, and the records and detail texts it keeps.
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/Category31State.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/TaskTestSupport.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/MapTableWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The request router as the list sees it: keeps the kind and the codes of every batch.
class CBatchRouter : public CTaskNode {
public:
    CBatchRouter() : CTaskNode(kTaskRequestRouter.nClassCode, kTaskRequestRouter.nId) {}
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        const CRequestBlock* block = RequestBlockOf(msg);
        if (msg.nSubId == CCategory31State::kBatchRequestId && block) {
            kinds.push_back(block->Word(1));
            const int32_t* codes = block->Address<int32_t>(2);
            batches.emplace_back(codes, codes + block->Word(3));
        }
        return 1;
    }
    std::vector<int32_t> kinds;
    std::vector<std::vector<int32_t>> batches;
};

int32_t Code(int32_t map, int32_t place) { return static_cast<int32_t>((static_cast<uint32_t>(map) << 20) | place); }

std::vector<int32_t> Range(int32_t first, int n)
{
    std::vector<int32_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(first + i);
    return v;
}

class Category31StateTest : public CTaskTreeTest {
protected:
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        game = std::make_unique<CGameStateTask>();
        Attach(g_RootTask, router);
    }
    void TearDown() override
    {
        g_DataTableRegistry.Unload();
        game.reset();
        CTaskTreeTest::TearDown();
    }
    CCategory31State& List() { return game->GetFeatureStates().m_Category31; }
    // The map table: maps 1 to 5 of classes 1 to 5, map 2048 (negative codes) of class 2.
    static void LoadMaps()
    {
        std::vector<uint8_t> table, master;
        std::string error;
        ASSERT_TRUE(tools::WriteMapTable({{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {5, 5, 0}, {2048, 2, 0}}, table,
                                         error))
            << error;
        ASSERT_TRUE(tools::WriteMasterTable({{CCategory31State::kLocationTable, table}}, master, error)) << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    }
    // A batch's records, n of them, the first values counting from first.
    static std::vector<CCategory31State::S_FETCHED> Fetched(int n, int32_t first)
    {
        std::vector<CCategory31State::S_FETCHED> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            v[static_cast<size_t>(i)].nValue1 = first + i;
            v[static_cast<size_t>(i)].pszName = "Mill";
            v[static_cast<size_t>(i)].nNameLength = 4;
        }
        return v;
    }

    std::unique_ptr<CGameStateTask> game;
    CBatchRouter router;
};

} // namespace

TEST_F(Category31StateTest, ResetHoldsOneHundredWaitingRecordsAndNoFetch)
{
    List().m_nRecordsReceived = 7;
    List().m_Records.clear();
    game->ClearGameState();
    EXPECT_EQ(100u, List().m_Records.size());
    EXPECT_EQ(CCategory31State::kRecordWaiting, List().m_Records[99].nState);
    EXPECT_EQ(0, List().m_nRecordsReceived);
    EXPECT_EQ(1, List().m_nFinished);
}

// Class 2 first, then 1, 4 and 3, each ascending as signed numbers; class 5 and a map without a
// row are dropped.
TEST_F(Category31StateTest, CodesAreOrderedByClassTwoOneFourThree)
{
    LoadMaps();
    const std::vector<int32_t> codes = {Code(3, 9), Code(1, 7), Code(5, 1), Code(2, 8), Code(4, 2), Code(1, 3),
                                        Code(6, 1), Code(2048, 1), Code(3, 1), Code(2, 2)};
    List().SetCodes(codes.data(), static_cast<int32_t>(codes.size()));
    EXPECT_EQ(10, List().m_nCodeCount);
    ASSERT_EQ(8, List().m_nOrderedCount);
    const std::vector<uint32_t> expected = {static_cast<uint32_t>(Code(2048, 1)), (2u << 20) | 2, (2u << 20) | 8,
                                            (1u << 20) | 3, (1u << 20) | 7, (4u << 20) | 2, (3u << 20) | 1,
                                            (3u << 20) | 9};
    EXPECT_EQ(expected, std::vector<uint32_t>(List().m_anOrderedCodes, List().m_anOrderedCodes + 8));
    EXPECT_EQ(0u, List().m_anOrderedCodes[8]);
}

TEST_F(Category31StateTest, WithoutTheMapTableEveryCodeIsDropped)
{
    const std::vector<int32_t> codes = {Code(1, 1), Code(2, 2)};
    List().SetCodes(codes.data(), 2);
    EXPECT_EQ(2, List().m_nCodeCount);
    EXPECT_EQ(0, List().m_nOrderedCount);
}

// 25 codes go out as batches of 10, 10 and 5; the step after the third batch ends the fetch.
TEST_F(Category31StateTest, TwentyFiveCodesAreFetchedTenTenAndFive)
{
    const std::vector<int32_t> codes = Range(100, 25);
    List().m_nFinished = 0;   // as the fetch request leaves it
    List().StartFetch(codes.data(), 25, 4, 1);
    ASSERT_EQ(1u, router.batches.size());
    EXPECT_EQ(Range(100, 10), router.batches[0]);
    EXPECT_EQ(4, router.kinds[0]);
    auto batch = Fetched(10, 1);
    List().AddRecords(batch.data(), 10, 1);
    ASSERT_EQ(2u, router.batches.size());
    EXPECT_EQ(Range(110, 10), router.batches[1]);
    List().AddRecords(batch.data(), 10, 1);
    ASSERT_EQ(3u, router.batches.size());
    EXPECT_EQ(Range(120, 5), router.batches[2]);
    EXPECT_EQ(0, List().m_nFinished) << "the fetch runs until the step after the last batch";
    List().AddRecords(batch.data(), 5, 1);
    EXPECT_EQ(3u, router.batches.size());
    EXPECT_EQ(1, List().m_nFinished);
    EXPECT_EQ(25, List().m_nRecordsReceived);
    EXPECT_EQ(5, List().m_Records[24].nValue1) << "the fifth record of the last batch";
    EXPECT_STREQ(L"Mill", List().m_Records[24].szName);
}

// However many codes a caller names, the list keeps at most the 200 it has room for.
TEST_F(Category31StateTest, FetchKeepsAtMostTwoHundredCodes)
{
    const std::vector<int32_t> codes = Range(1, 300);
    List().m_nFinished = 0;
    List().StartFetch(codes.data(), 300, 1, 1);
    EXPECT_EQ(200, List().m_nFetchCount);
    EXPECT_EQ(200, List().m_anFetchCodes[199]);
    // Every batch asked for: 100 records end it after ten batches, the rest never goes out.
    auto batch = Fetched(10, 1);
    for (int i = 0; i < 30 && List().m_nFinished == 0; ++i)
        List().AddRecords(batch.data(), 10, 1);
    EXPECT_EQ(10u, router.batches.size());
    EXPECT_EQ(100, List().m_nRecordsReceived);
    EXPECT_EQ(1, List().m_nFinished);
}

TEST_F(Category31StateTest, FailedRepliesEndTheFetchAndAskForNothing)
{
    const std::vector<int32_t> codes = Range(1, 25);
    List().StartFetch(codes.data(), 25, 1, 1);
    ASSERT_EQ(1u, router.batches.size());
    List().m_nFinished = 0;
    auto batch = Fetched(3, 1);
    List().AddRecords(batch.data(), 3, 4);
    EXPECT_EQ(1, List().m_nFinished);
    EXPECT_EQ(0, List().m_nRecordsReceived);
    EXPECT_EQ(1u, router.batches.size());
    List().m_nFinished = 0;
    List().StartFetch(codes.data(), 25, 1, 3);
    EXPECT_EQ(1, List().m_nFinished);
    EXPECT_EQ(1u, router.batches.size());
}

// A batch arriving when 100 records are in appends nothing and ends the fetch.
TEST_F(Category31StateTest, BatchAtOneHundredRecordsAppendsNothing)
{
    const std::vector<int32_t> codes = Range(1, 200);
    List().StartFetch(codes.data(), 200, 1, 1);
    List().m_nRecordsReceived = 100;
    List().m_nFinished = 0;
    const size_t batches = router.batches.size();
    auto batch = Fetched(2, 500);
    List().AddRecords(batch.data(), 2, 1);
    EXPECT_EQ(100, List().m_nRecordsReceived);
    EXPECT_EQ(batches, router.batches.size());
    EXPECT_EQ(1, List().m_nFinished);
    for (const S_CATEGORY31_RECORD& r : List().m_Records)
        EXPECT_NE(500, r.nValue1);
}

TEST_F(Category31StateTest, DetailTextsFillTheRecordOrMarkItFailed)
{
    List().m_nWaitingForDetails = 1;
    List().SetRecordDetails(3, "Old mill", 8, "By the river", 12, 1);
    EXPECT_EQ(CCategory31State::kRecordDetailed, List().m_Records[3].nState);
    EXPECT_STREQ(L"Old mill", List().m_Records[3].szSecondName);
    EXPECT_STREQ(L"By the river", List().m_Records[3].szLongText);
    EXPECT_EQ(0, List().m_nWaitingForDetails);
    List().SetRecordDetails(4, "x", 1, "y", 1, 5);
    EXPECT_EQ(CCategory31State::kRecordFailed, List().m_Records[4].nState);
    // Texts longer than their fields are cut: 9 units of the name.
    List().SetRecordDetails(5, "ABCDEFGHIJKL", 12, "", 0, 1);
    EXPECT_STREQ(L"ABCDEFGHI", List().m_Records[5].szSecondName);
    // An index outside the table changes nothing.
    List().SetRecordDetails(100, "x", 1, "y", 1, 1);
    List().SetRecordDetails(-1, "x", 1, "y", 1, 1);
    EXPECT_EQ(100u, List().m_Records.size());
}

TEST_F(Category31StateTest, ValidIndexesAreTheTableRows)
{
    const struct {
        int32_t index;
        bool valid;
    } cases[] = {{0, true}, {99, true}, {100, false}, {-1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, List().IsValidIndex(c.index)) << c.index;
    List().m_Records.resize(10);
    EXPECT_FALSE(List().IsValidIndex(10));
}

}  // namespace CALYXO_TEST_FILE
