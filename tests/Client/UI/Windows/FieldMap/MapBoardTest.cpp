// The marker board on its own: the grid and its moves, the key pool, markers and their chains,
// and the fixed and added objects.
#include "Client/UI/Windows/FieldMap/MapBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// These tests check that three records of a board stay in step: its markers, the pool of free keys
// and the entry lists in the grid cells. Adding a marker takes its key from the pool, links it to
// its neighbours and enters it in each cell its square touches; deleting undoes all of that for
// the whole chain. Keys run from 1 to 64, and 0 as a neighbour means no link. SetupGrid comes
// first in each board test, since positions are judged against the grid.
S_MARKER_DESC Marker(int key, float x, float y, int prevKey = 0, int nextKey = 0)
{
    S_MARKER_DESC d;
    d.key = static_cast<uint8_t>(key);
    d.x = x;
    d.y = y;
    d.prevKey = prevKey;
    d.nextKey = nextKey;
    return d;
}

// Counts entries rather than cells, so a marker entered twice in one cell would show up as a
// number too high.
int CountInGrid(const CMapBoard& board, const CMarkerEntry* entry)
{
    int n = 0;
    for (int r = 0; r < board.GetRows(); ++r)
        for (int c = 0; c < board.GetColumns(); ++c) {
            const auto& cell = board.GetCell(r, c);
            n += static_cast<int>(std::count(cell.begin(), cell.end(), entry));
        }
    return n;
}

} // namespace

TEST(MapBoard, GridHasOneCellPer50PixelsRoundedUpAndRefusesEmptySizes)
{
    CMapBoard board;
    EXPECT_FALSE(board.SetupGrid(0.0f, 100.0f));
    EXPECT_FALSE(board.SetupGrid(100.0f, -1.0f));
    // 151 / 50 is just over 3 and gives 4 columns; 100 / 50 is exactly 2 and gives 2 rows, with no
    // spare one.
    ASSERT_TRUE(board.SetupGrid(151.0f, 100.0f));
    EXPECT_EQ(4, board.GetColumns());
    EXPECT_EQ(2, board.GetRows());
}

TEST(MapBoard, PlacementMovesSquaresThatReachOutsideBackInside)
{
    // On the low side the square ends flush with the border, 2 becoming 5. On the far side it
    // moves by a fixed step of 5, so 149 becomes 144 and not the flush 145.
    const struct {
        float x, y, wantX, wantY;
    } cases[] = {
        {2.0f, 2.0f, 5.0f, 5.0f},        // both low edges outside
        {149.0f, 60.0f, 144.0f, 60.0f},  // only the right edge outside
        {158.0f, 60.0f, 143.0f, 60.0f},  // the left edge first, then 5 more for the right one
        {75.0f, 149.0f, 75.0f, 144.0f},  // the bottom edge
        {-300.0f, -300.0f, 10.0f, 10.0f}, // far left and above: the far edges' moves bring it in
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        CMapBoard board;
        ASSERT_TRUE(board.SetupGrid(150.0f, 150.0f));
        CMarkerEntry* m = board.AddMarker(Marker(1, c.x, c.y));
        ASSERT_NE(nullptr, m);
        EXPECT_FLOAT_EQ(c.wantX, m->GetX());
        EXPECT_FLOAT_EQ(c.wantY, m->GetY());
        // Moving the square back inside must not count as a move from an earlier position.
        EXPECT_FLOAT_EQ(0.0f, m->GetPrevX());
    }
}

TEST(MapBoard, SquareAcrossCellBordersIsRegisteredInEachCellAndRemovedFromAll)
{
    // Cells are 50 pixels wide. Around 25 the square stays within one cell; around 48 or 52 it
    // reaches across the border at 50. Crossing in both directions gives 2 * 2 = 4 cells.
    const struct {
        float x, y;
        size_t cells;
    } cases[] = {{25.0f, 25.0f, 1}, {48.0f, 25.0f, 2}, {25.0f, 52.0f, 2}, {48.0f, 52.0f, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cells);
        CMapBoard board;
        ASSERT_TRUE(board.SetupGrid(150.0f, 150.0f));
        CMarkerEntry* m = board.AddMarker(Marker(7, c.x, c.y));
        ASSERT_NE(nullptr, m);
        EXPECT_EQ(c.cells, m->GetCells().size());
        EXPECT_EQ(static_cast<int>(c.cells), CountInGrid(board, m));
        // Unplacing takes the marker out of the grid but does not delete it, so the pointer can
        // still be read below.
        EXPECT_TRUE(board.UnplaceEntry(m));
        EXPECT_EQ(0, CountInGrid(board, m));
        EXPECT_TRUE(m->GetCells().empty());
    }
}

TEST(MapBoard, PositionBeyondTheGridIsRefusedAndItsKeyReturnsToThePool)
{
    CMapBoard board;
    ASSERT_TRUE(board.SetupGrid(150.0f, 150.0f));
    // The limit is close to what is still moved back inside: x 158 is accepted in the placement
    // test, 160 is refused here.
    const float beyond[][2] = {{160.0f, 60.0f}, {400.0f, 60.0f}, {60.0f, 170.0f}, {150.0f, 150.0f}};
    for (const auto& p : beyond) {
        SCOPED_TRACE(p[0]);
        EXPECT_EQ(nullptr, board.AddMarker(Marker(1, p[0], p[1])));
        EXPECT_EQ(nullptr, board.FindMarker(1));
        EXPECT_EQ(64u, board.GetKeyPool().size());
        // Key 1 is now last in the pool, not first: it was taken for the attempt and put back at
        // the end.
        EXPECT_EQ(1, board.GetKeyPool().back());
    }
}

TEST(MapBoard, The65thMarkerIsRefusedAndFreedKeysAreReusedInTheOrderFreed)
{
    CMapBoard board;
    ASSERT_TRUE(board.SetupGrid(500.0f, 500.0f));
    // All 64 share one position, so only the keys limit the number of markers.
    for (int k = 1; k <= 64; ++k) {
        ASSERT_NE(nullptr, board.AddMarker(Marker(k, 100.0f, 100.0f)));
    }
    EXPECT_TRUE(board.IsKeyPoolEmpty());
    EXPECT_EQ(nullptr, board.AddMarker(Marker(1, 100.0f, 100.0f)));
    // Freed as 9, then 3, so a pool that sorted its keys would fail the checks below.
    board.DeleteChain(9);
    board.DeleteChain(3);
    ASSERT_EQ(2u, board.GetKeyPool().size());
    EXPECT_EQ(9, board.GetKeyPool()[0]);
    EXPECT_EQ(3, board.GetKeyPool()[1]);
    // The caller chooses the key, and it must be in the pool. Key 4 still belongs to a marker, so
    // it is refused although two others are free.
    EXPECT_EQ(nullptr, board.AddMarker(Marker(4, 100.0f, 100.0f)));  // not free
    EXPECT_NE(nullptr, board.AddMarker(Marker(9, 100.0f, 100.0f)));
}

TEST(MapBoard, DeletingAnyMarkerOfAChainDeletesTheWholeChain)
{
    for (int start = 1; start <= 4; ++start) {
        SCOPED_TRACE(start);
        CMapBoard board;
        ASSERT_TRUE(board.SetupGrid(500.0f, 500.0f));
        ASSERT_NE(nullptr, board.AddMarker(Marker(1, 60.0f, 60.0f)));
        // Only the link back is given; the board sets the matching forward link on marker 1
        // itself.
        ASSERT_NE(nullptr, board.AddMarker(Marker(2, 120.0f, 60.0f, 1)));
        ASSERT_NE(nullptr, board.AddMarker(Marker(3, 180.0f, 60.0f, 2)));
        ASSERT_NE(nullptr, board.AddMarker(Marker(4, 240.0f, 60.0f, 3)));
        ASSERT_NE(nullptr, board.AddMarker(Marker(5, 400.0f, 400.0f)));  // not linked
        EXPECT_EQ(2, board.FindMarker(1)->GetNextKey());
        board.DeleteChain(start);
        EXPECT_EQ(1u, board.GetMarkers().size());
        EXPECT_NE(nullptr, board.FindMarker(5));
        EXPECT_EQ(64u - 1u, board.GetKeyPool().size());
        // Cells hold plain pointers, so a deleted marker left in one would be read after its end.
        // Only marker 5 may remain.
        for (int r = 0; r < board.GetRows(); ++r)
            for (int c = 0; c < board.GetColumns(); ++c)
                for (const CMarkerEntry* e : board.GetCell(r, c)) {
                    EXPECT_EQ(5, e->GetKey());
                }
    }
}

TEST(MapBoard, ANewMarkerTakesItsNeighbourFromTheMarkerThatHeldIt)
{
    CMapBoard board;
    ASSERT_TRUE(board.SetupGrid(500.0f, 500.0f));
    ASSERT_NE(nullptr, board.AddMarker(Marker(1, 60.0f, 60.0f)));
    ASSERT_NE(nullptr, board.AddMarker(Marker(2, 120.0f, 60.0f, 1)));
    // Marker 3 also follows marker 1: marker 2 loses its link back to 1.
    ASSERT_NE(nullptr, board.AddMarker(Marker(3, 180.0f, 60.0f, 1)));
    EXPECT_EQ(3, board.FindMarker(1)->GetNextKey());
    EXPECT_EQ(0, board.FindMarker(2)->GetPrevKey());
    // The chain is now 3 and 1. Marker 2 survives because its link to 1 was cut when 3 took its
    // place.
    board.DeleteChain(3);
    EXPECT_EQ(nullptr, board.FindMarker(1));
    ASSERT_NE(nullptr, board.FindMarker(2));
    EXPECT_EQ(0, board.FindMarker(2)->GetPrevKey());
}

TEST(MapBoard, TwoKeysLinkedBothWaysFormACycleThatChainWalksEnd)
{
    CMapBoard board;
    ASSERT_TRUE(board.SetupGrid(500.0f, 500.0f));
    ASSERT_NE(nullptr, board.AddMarker(Marker(1, 60.0f, 60.0f)));
    // Marker 2 names marker 1 as both its previous and its next neighbour, so marker 1 gets 2 on
    // both sides.
    ASSERT_NE(nullptr, board.AddMarker(Marker(2, 120.0f, 60.0f, 1, 1)));
    EXPECT_EQ(2, board.FindMarker(1)->GetNextKey());
    EXPECT_EQ(2, board.FindMarker(1)->GetPrevKey());
    // The walk has to stop at a marker it has already met, or it would go round for ever. Each
    // marker appears once, so each key also returns to the pool once: 64, not 65.
    const std::vector<CMarkerEntry*> chain = CMapBoard::CollectChain(board.FindMarker(1));
    EXPECT_EQ(2u, chain.size());
    board.DeleteChain(2);
    EXPECT_TRUE(board.GetMarkers().empty());
    EXPECT_EQ(64u, board.GetKeyPool().size());
}

TEST(MapBoard, ClearEmptiesMarkersAndRefillsThePoolInOrder)
{
    CMapBoard board;
    ASSERT_TRUE(board.SetupGrid(500.0f, 500.0f));
    ASSERT_NE(nullptr, board.AddMarker(Marker(5, 60.0f, 60.0f)));
    auto fixed = std::make_unique<CMarkerEntry>();
    fixed->SetPosition(60.0f, 60.0f, false);
    ASSERT_TRUE(board.AddFixedObject(std::move(fixed)));
    // Key 5 was in use. The pool is refilled from 1 to 64 rather than having 5 put at its end.
    board.Clear();
    EXPECT_TRUE(board.GetMarkers().empty());
    ASSERT_EQ(64u, board.GetKeyPool().size());
    EXPECT_EQ(1, board.GetKeyPool().front());
    EXPECT_EQ(64, board.GetKeyPool().back());
    EXPECT_EQ(1u, board.GetCell(1, 1).size());  // the fixed object stays
    // Reset also drops the fixed objects but keeps the grid: 500 / 50 = 10 columns.
    board.Reset();
    EXPECT_TRUE(board.GetFixedObjects().empty());
    EXPECT_TRUE(board.GetCell(1, 1).empty());
    EXPECT_EQ(10, board.GetColumns());
}

TEST(MapBoard, ObjectsAreKeptStablySortedByPriorityAndAddedOnesLeaveEveryCell)
{
    CMapBoard board;
    ASSERT_TRUE(board.SetupGrid(500.0f, 500.0f));
    // The keys are 0 to 3 in the order added. Sorted by priority, key 3 (0) comes first, then key
    // 1 (1); keys 0 and 2 share priority 5 and keep their order.
    const int priorities[] = {5, 1, 5, 0};
    for (int i = 0; i < 4; ++i) {
        auto e = std::make_unique<CMarkerEntry>();
        e->SetPosition(30.0f + 100.0f * i, 30.0f, false);
        e->SetPriority(priorities[i]);
        e->SetKey(static_cast<uint8_t>(i));
        ASSERT_TRUE(board.AddObject(std::move(e)));
    }
    const auto& added = board.GetAddedObjects();
    ASSERT_EQ(4u, added.size());
    const int wantKeys[] = {3, 1, 0, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(wantKeys[i], added[i]->GetKey());
    }
    board.ClearAddedObjects();
    EXPECT_TRUE(board.GetAddedObjects().empty());
    // All four objects were placed at y 30, so row 0 is the only row they could be left in.
    for (int c = 0; c < board.GetColumns(); ++c) {
        EXPECT_TRUE(board.GetCell(0, c).empty());
    }
}

TEST(MarkerEntry, SettersKeepTheirLimits)
{
    CMarkerEntry e;
    e.SetKind(0);
    EXPECT_EQ(1, e.GetKind());
    e.SetName(L"A name far longer than twenty characters");
    EXPECT_EQ(std::wstring(L"A name far longer th"), e.GetName());
    // A null name is ignored, so the 20 characters from before remain.
    e.SetName(nullptr);
    EXPECT_EQ(20u, std::wstring(e.GetName()).size());
    e.SetLetter(L"QR");
    EXPECT_EQ(std::wstring(L"Q"), e.GetLetter());
    e.SetPosition(10.0f, 20.0f, false);
    // With true as the last argument, the position being left, here (10, 20), is kept as the
    // previous one.
    e.SetPosition(30.0f, 40.0f, true);
    EXPECT_FLOAT_EQ(10.0f, e.GetPrevX());
    // While locked, the entry still moves but its previous position stays: x becomes 50, and the
    // previous x remains 10 instead of 30.
    e.SetLock(1);
    e.SetPosition(50.0f, 60.0f, true);
    EXPECT_FLOAT_EQ(10.0f, e.GetPrevX());
    EXPECT_FLOAT_EQ(50.0f, e.GetX());
}

}  // namespace CALYXO_TEST_FILE
