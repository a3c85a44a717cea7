// The field map's boards as the controller drives them: boards made from the map-info table,
// fixed objects from the object tables, the board notices and replies, and the chain move.
#include "Client/UI/Windows/FieldMap/FieldMapBoards.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Data/DataTableRegistry.h"
#include "FieldMapTestTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Answers map lookups from a table the test fills and records the other calls in order. The
// records pile up over a whole test, so a test clears a list before the step it wants to check.
class CFakeBoardHost : public IFieldMapBoardHost {
public:
    bool GetMapInfo(int32_t key, S_BOARD_MAP_INFO& info) override
    {
        auto it = maps.find(key);
        if (it == maps.end())
            return false;
        info = it->second;
        return true;
    }
    void ShowErrorText(int32_t textId) override { errorTexts.push_back(textId); }
    void ShowStatusError(int32_t status) override { statusErrors.push_back(status); }
    void Notify(int32_t bindingId) override { notified.push_back(bindingId); }
    // The block {count, keys, xs, ys, mode}, read while it lives.
    void SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock* block) override
    {
        requests.push_back(requestId);
        replyCommands.push_back(replyCommand);
        // A request without a block leaves the arrays, count and mode of the previous one in
        // place.
        if (block != nullptr) {
            argCount = block->Count();
            mode = block->LowByte(5);
            // Word 1 gives the length of the three arrays behind words 2 to 4: keys of one byte,
            // then x and y of two bytes each. They are copied element by element into the vectors,
            // so tests can compare them after the call.
            const int32_t n = block->Word(1);
            keys.assign(block->Address<uint8_t>(2), block->Address<uint8_t>(2) + n);
            xs.assign(block->Address<int16_t>(3), block->Address<int16_t>(3) + n);
            ys.assign(block->Address<int16_t>(4), block->Address<int16_t>(4) + n);
        }
    }
    void ReleaseDrawRight() override { ++releases; }
    void OnCurrentBoardChanged() override { ++boardChanges; }
    void RefreshDrawButtons() override { ++buttonRefreshes; }
    int32_t GetOwnId() override { return ownId; }

    std::map<int32_t, S_BOARD_MAP_INFO> maps;
    std::vector<int32_t> errorTexts, statusErrors, notified, requests, replyCommands;
    int32_t argCount = 0, mode = 0, releases = 0, boardChanges = 0, buttonRefreshes = 0, ownId = 77;
    std::vector<uint8_t> keys;
    std::vector<int16_t> xs, ys;
};

// The world is ten times the image, so one pixel stands for 10 units: a 500 pixel map spans 5000
// units from its origin.
S_BOARD_MAP_INFO MapInfo(float width, float height)
{
    S_BOARD_MAP_INFO m;
    m.fImageWidth = width;
    m.fImageHeight = height;
    m.fWorldWidth = width * 10.0f;
    m.fWorldHeight = height * 10.0f;
    m.fOriginX = 1000.0f;
    m.fOriginZ = 2000.0f;
    return m;
}

class FieldMapBoardsTest : public ::testing::Test {
protected:
    // The map infos must be in the host before CreateBoards runs, because a board whose info is
    // missing is not kept.
    void SetUp() override
    {
        host.maps[1] = MapInfo(500.0f, 500.0f);
        host.maps[2] = MapInfo(300.0f, 300.0f);
        LoadFieldMapTables(registry);
        boards.CreateBoards(registry);
        ASSERT_EQ(2u, boards.GetBoardCount());
    }

    // The values are narrowed to the notice's field widths, so keys must stay within 0 to 255. A
    // prev or next key of 0 means no neighbour on that side.
    S_MARKER_NOTICE_ENTRY Entry(int key, int x, int y, int prev = 0, int next = 0)
    {
        S_MARKER_NOTICE_ENTRY e;
        e.key = static_cast<uint8_t>(key);
        e.x = static_cast<int16_t>(x);
        e.y = static_cast<int16_t>(y);
        e.prevKey = static_cast<uint8_t>(prev);
        e.nextKey = static_cast<uint8_t>(next);
        return e;
    }

    // A board notice for board 1 with a chain 1 -> 2 -> 3.
    void LoadChain()
    {
        S_MARKER_NOTICE n;
        n.boardId = 1;
        n.editorId = 5;
        n.count = 3;
        n.entries[0] = Entry(1, 100, 100);
        // Only the previous keys are filled in, yet a chain move from marker 2 is expected to
        // reach marker 3 as well.
        n.entries[1] = Entry(2, 200, 100, 1);
        n.entries[2] = Entry(3, 300, 100, 2);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(1, boards.OnNotice(FIELD_MAP_BOARD_NOTICE, n));
    }

    CFakeBoardHost host;
    CDataTableRegistry registry;
    // Declared after host because it is constructed from it, and members are built in order of
    // declaration and destroyed in reverse.
    CFieldMapBoards boards{host};
};

} // namespace

TEST_F(FieldMapBoardsTest, BoardsFollowTheMapInfoRowsAndASecondActivateOnlyResetsThem)
{
    CMapBoard* board = boards.FindBoard(1);
    ASSERT_NE(nullptr, board);
    // Both counts fit cells of 50 pixels: 500 / 50 = 10 columns here and 300 / 50 = 6 rows on
    // board 2.
    EXPECT_EQ(10, board->GetColumns());
    EXPECT_EQ(6, boards.FindBoard(2)->GetRows());
    LoadChain();
    // The second call must keep the board object, so pointers to it stay good, while the markers
    // from LoadChain go.
    boards.CreateBoards(registry);
    EXPECT_EQ(board, boards.FindBoard(1));
    EXPECT_TRUE(board->GetMarkers().empty());
}

TEST_F(FieldMapBoardsTest, BoardWithoutAnImageSizeIsNotKept)
{
    CFakeBoardHost other;
    // The registry lists both maps but this host knows only map 1, so the lookup for map 2 fails.
    other.maps[1] = MapInfo(500.0f, 500.0f);
    CFieldMapBoards set(other);
    set.CreateBoards(registry);
    EXPECT_EQ(1u, set.GetBoardCount());
    EXPECT_EQ(nullptr, set.FindBoard(2));
}

TEST_F(FieldMapBoardsTest, FixedObjectsComeFromTheObjectTablesInPriorityOrder)
{
    boards.LoadFixedObjects(registry);
    const auto& fixed = boards.FindBoard(1)->GetFixedObjects();
    ASSERT_EQ(4u, fixed.size());
    // Second-name objects keep priority 0 and come first; then kind 4 (10), then kind 3 (20).
    EXPECT_EQ(MAP_ENTRY_NAMED_OBJECT, fixed[0]->GetType());
    EXPECT_EQ(std::wstring(L"Ferry"), fixed[0]->GetName());
    EXPECT_EQ(1, fixed[0]->GetKind());
    EXPECT_EQ(std::wstring(L""), fixed[1]->GetName());  // a name of 20 characters is left out
    EXPECT_EQ(MAP_ENTRY_OBJECT, fixed[2]->GetType());
    EXPECT_EQ(4, fixed[2]->GetKind());
    EXPECT_EQ(std::wstring(L"Well"), fixed[2]->GetName());
    EXPECT_EQ(10, fixed[2]->GetPriority());
    EXPECT_EQ(3, fixed[3]->GetKind());
    EXPECT_EQ(std::wstring(L"Old Mill"), fixed[3]->GetName());
    EXPECT_EQ(20, fixed[3]->GetPriority());
    // World (1100, 2050) minus the origin (1000, 2000), at 500 pixels per 5000 units.
    EXPECT_FLOAT_EQ(10.0f, fixed[3]->GetX());
    EXPECT_FLOAT_EQ(5.0f, fixed[3]->GetY());
    EXPECT_TRUE(boards.FindBoard(2)->GetFixedObjects().empty());
}

TEST_F(FieldMapBoardsTest, BoardNoticeReplacesTheBoardAndCountsAreClampedTo64)
{
    // Starting on board 2 shows that the notice itself makes board 1 current.
    boards.SetCurrentBoard(2);
    S_MARKER_NOTICE n;
    n.boardId = 1;
    n.editorId = 5;
    n.count = 1000;  // more than a notice holds
    // Markers are laid out nine to a row, 50 pixels apart, with keys from 1. For i = 63 the key is
    // 64 and the place (20 + 0 * 50, 20 + 7 * 50) = (20, 370), still inside the 500 pixel board.
    for (int i = 0; i < CMapBoard::kMaxMarkers; ++i)
        n.entries[i] = Entry(i + 1, 20 + (i % 9) * 50, 20 + (i / 9) * 50);
    ASSERT_EQ(1, boards.OnNotice(FIELD_MAP_BOARD_NOTICE, n));
    EXPECT_EQ(1, boards.GetCurrentBoardId());
    EXPECT_EQ(5, boards.GetLastEditorId());
    EXPECT_EQ(64u, boards.FindBoard(1)->GetMarkers().size());
    // The surplus count is cut off without an error, unlike a single marker added to a full board.
    EXPECT_TRUE(host.errorTexts.empty());
    EXPECT_EQ(kBindingLastEditor, host.notified.back());
}

TEST_F(FieldMapBoardsTest, A65thMarkerShowsText249)
{
    LoadChain();
    // The chain already uses keys 1 to 3, so these 61 additions bring the board to exactly 64
    // markers, the last count that raises no error.
    for (int k = 4; k <= 64; ++k) {
        S_MARKER_NOTICE n;
        n.entries[0] = Entry(k, 50, 50);
        boards.OnNotice(FIELD_MAP_MARKER_ADDED, n);
    }
    EXPECT_TRUE(host.errorTexts.empty());
    S_MARKER_NOTICE n;
    // Key 1 is already on the board, and the full pool is reported all the same.
    n.entries[0] = Entry(1, 50, 50);
    boards.OnNotice(FIELD_MAP_MARKER_ADDED, n);
    EXPECT_EQ(std::vector<int32_t>{kTextMarkerPoolFull}, host.errorTexts);
}

TEST_F(FieldMapBoardsTest, NoticesChangeTheCurrentBoard)
{
    LoadChain();
    CMapBoard& board = *boards.FindBoard(1);
    // Each case starts from the chain of three: an added marker makes 4, a move keeps 3, and
    // deleting by the key of one member takes the whole chain.
    const struct {
        int32_t command;
        int key, x, y;
        size_t markersLeft;
    } cases[] = {
        {FIELD_MAP_MARKER_ADDED, 9, 400, 400, 4},
        {FIELD_MAP_MARKER_MOVED, 2, 2, 2, 3},
        {FIELD_MAP_CHAIN_DELETED, 2, 0, 0, 0},
        {FIELD_MAP_CHAIN_DELETED_2, 3, 0, 0, 0},
        {FIELD_MAP_BOARD_CLEARED, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        boards.OnNotice(FIELD_MAP_BOARD_CLEARED, S_MARKER_NOTICE{});
        LoadChain();
        // LoadChain notifies too, so the list is emptied to leave only what the command under test
        // sends.
        host.notified.clear();
        S_MARKER_NOTICE n;
        // Differs from the 5 that LoadChain sets, so the check below proves that this notice
        // changed the last editor.
        n.editorId = 8;
        n.entries[0] = Entry(c.key, c.x, c.y);
        ASSERT_EQ(1, boards.OnNotice(c.command, n));
        EXPECT_EQ(c.markersLeft, board.GetMarkers().size());
        EXPECT_EQ(8, boards.GetLastEditorId());
        EXPECT_EQ(std::vector<int32_t>{kBindingLastEditor}, host.notified);
    }
    CMarkerEntry* moved = board.FindMarker(2);
    ASSERT_EQ(nullptr, moved);  // the last case cleared the board
    LoadChain();
    S_MARKER_NOTICE move;
    move.entries[0] = Entry(2, 2, 2);
    boards.OnNotice(FIELD_MAP_MARKER_MOVED, move);
    moved = board.FindMarker(2);
    // The requested 2 is raised to 5, so a marker does not sit right at the edge. The x it had
    // before, 200, is kept as the previous one, and the marker is filed under the cell of its new
    // place.
    EXPECT_FLOAT_EQ(5.0f, moved->GetX());
    EXPECT_FLOAT_EQ(200.0f, moved->GetPrevX());
    EXPECT_EQ(moved, board.GetCell(0, 0).front());
}

TEST_F(FieldMapBoardsTest, ChainAddedAndRelabelNotices)
{
    boards.SetCurrentBoard(1);
    S_MARKER_NOTICE n;
    n.count = 3;
    // The entries carry no kind of their own here; the common kind is expected on the chain's
    // markers, as checked on marker 3.
    n.commonKind = 4;
    n.entries[0] = Entry(1, 100, 100);
    n.entries[1] = Entry(2, 200, 100, 1);
    n.entries[2] = Entry(3, 300, 100, 2);
    boards.OnNotice(FIELD_MAP_CHAIN_ADDED, n);
    CMapBoard& board = *boards.FindBoard(1);
    ASSERT_EQ(3u, board.GetMarkers().size());
    EXPECT_EQ(4, board.FindMarker(3)->GetKind());
    EXPECT_EQ(2, board.FindMarker(3)->GetPrevKey());

    S_MARKER_NOTICE relabel;
    relabel.count = 2;
    relabel.entries[0] = Entry(1, 0, 0);
    relabel.entries[0].kind = 6;
    relabel.entries[0].letter[0] = L'B';
    wcscpy(relabel.entries[0].name, L"Gate");
    // This entry gives only a key: marker 3 is expected to take kind, letter and name from entry
    // 0. Marker 2 is not listed and must stay unnamed.
    relabel.entries[1] = Entry(3, 0, 0);
    boards.OnNotice(FIELD_MAP_MARKERS_RELABELLED, relabel);
    for (int key : {1, 3}) {
        EXPECT_EQ(std::wstring(L"B"), board.FindMarker(key)->GetLetter());
        EXPECT_EQ(std::wstring(L"Gate"), board.FindMarker(key)->GetName());
        EXPECT_EQ(6, board.FindMarker(key)->GetKind());
    }
    EXPECT_EQ(std::wstring(L""), board.FindMarker(2)->GetName());
}

TEST_F(FieldMapBoardsTest, NoticesWithoutABoardEndWithoutTheLastEditorNotifyExceptTheAdds)
{
    const struct {
        int32_t command;
        bool notifies;
    } cases[] = {{FIELD_MAP_MARKER_ADDED, true}, {FIELD_MAP_CHAIN_ADDED, true}, {FIELD_MAP_MARKER_MOVED, false},
                 {FIELD_MAP_CHAIN_DELETED, false}, {FIELD_MAP_BOARD_CLEARED, false},
                 {FIELD_MAP_MARKER_RELABELLED, false}, {FIELD_MAP_MARKERS_RELABELLED, false}};
    // The fixture creates boards but selects none, so these notices meet no current board. They
    // still return 1 as handled, and only the two adds go on to notify the last editor.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        host.notified.clear();
        S_MARKER_NOTICE n;
        n.count = 1;
        n.entries[0] = Entry(1, 50, 50);
        EXPECT_EQ(1, boards.OnNotice(c.command, n));
        EXPECT_EQ(c.notifies, !host.notified.empty());
    }
    // The result 0 sets this command apart from the ones above, which count as handled even
    // without a board.
    EXPECT_EQ(0, boards.OnNotice(0x6000F, S_MARKER_NOTICE{}));
}

TEST_F(FieldMapBoardsTest, ChainMoveSendsTheChainFromTheDraggedMarkerOutwards)
{
    LoadChain();
    CMapBoard& board = *boards.FindBoard(1);
    // The fractions show that positions are rounded and not cut off: 210.4 is sent as 210 and 99.6
    // as 100, where cutting would give 99.
    board.FindMarker(2)->SetPosition(210.4f, 99.6f, false);
    boards.SendChainMove(board.FindMarker(2));
    EXPECT_EQ(std::vector<int32_t>{kRequestMoveMarkerChain}, host.requests);
    EXPECT_EQ(std::vector<int32_t>{FIELD_MAP_REPLY_CHAIN_MOVED}, host.replyCommands);
    EXPECT_EQ(5, host.argCount);
    EXPECT_EQ(11, host.mode);
    // The dragged marker comes first, then the one before it, then the one after it; xs and ys
    // follow the same order.
    EXPECT_EQ((std::vector<uint8_t>{2, 1, 3}), host.keys);
    EXPECT_EQ((std::vector<int16_t>{210, 100, 300}), host.xs);
    EXPECT_EQ((std::vector<int16_t>{100, 100, 100}), host.ys);
    EXPECT_EQ(1, boards.GetRequestPending());
    EXPECT_EQ(kBindingPending, host.notified.back());
}

TEST_F(FieldMapBoardsTest, ChainMoveAndRelabelOfACycleVisitEachMarkerOnce)
{
    boards.SetCurrentBoard(1);
    S_MARKER_NOTICE n;
    n.count = 2;
    n.entries[0] = Entry(1, 100, 100);
    // Marker 2 names marker 1 as both its previous and its next, which closes a ring. A walk that
    // did not remember visited markers would list marker 1 again or never end.
    n.entries[1] = Entry(2, 200, 100, 1, 1);
    boards.OnNotice(FIELD_MAP_CHAIN_ADDED, n);
    CMapBoard& board = *boards.FindBoard(1);
    boards.SendChainMove(board.FindMarker(1));
    EXPECT_EQ((std::vector<uint8_t>{1, 2}), host.keys);
    S_MARKER_REPLY reply;
    reply.status = 1;
    // Naming one member is enough: the label is expected on both markers of the ring.
    reply.words[0] = 2;
    reply.kind = 3;
    reply.letter = L"C";
    reply.name = L"Ring";
    EXPECT_EQ(1, boards.OnReply(FIELD_MAP_REPLY_RELABEL_CHAIN, reply));
    EXPECT_EQ(std::wstring(L"Ring"), board.FindMarker(1)->GetName());
    EXPECT_EQ(std::wstring(L"C"), board.FindMarker(2)->GetLetter());
    // SendChainMove above set the pending flag, and this reply clears it.
    EXPECT_EQ(0, boards.GetRequestPending());
}

TEST_F(FieldMapBoardsTest, RepliesOnSuccessAndFailure)
{
    const struct {
        int32_t command;
        int32_t status;
        int key;
        size_t markersLeft;
        int32_t lastEditor;
        // Status 1 is success and makes the host's own id, 77, the last editor; with status 9 the
        // 5 from LoadChain stays and an error is shown. A failed placing or chain move leaves no
        // markers of the chain, while a failed delete keeps all three.
        bool error;
    } cases[] = {
        {FIELD_MAP_REPLY_MARKER_PLACED, 1, 2, 3, 77, false},
        {FIELD_MAP_REPLY_MARKER_PLACED, 9, 2, 0, 5, true},
        {FIELD_MAP_REPLY_CHAIN_MOVED, 9, 3, 0, 5, true},
        {FIELD_MAP_REPLY_CHAIN_DELETED, 1, 1, 0, 77, false},
        {FIELD_MAP_REPLY_CHAIN_DELETED_2, 9, 1, 3, 5, true},
        {FIELD_MAP_REPLY_BOARD_CLEARED, 1, 0, 0, 77, false},
        {FIELD_MAP_REPLY_RELABEL, 1, 1, 3, 77, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        boards.OnNotice(FIELD_MAP_BOARD_CLEARED, S_MARKER_NOTICE{});
        LoadChain();
        host.statusErrors.clear();
        host.notified.clear();
        S_MARKER_REPLY reply;
        reply.status = c.status;
        reply.words[0] = c.key;
        ASSERT_EQ(1, boards.OnReply(c.command, reply));
        EXPECT_EQ(c.markersLeft, boards.FindBoard(1)->GetMarkers().size());
        EXPECT_EQ(c.lastEditor, boards.GetLastEditorId());
        EXPECT_EQ(c.error, !host.statusErrors.empty());
        EXPECT_EQ(0, boards.GetRequestPending());
        // Searched for anywhere in the list, because a reply may send other notifications as well.
        EXPECT_NE(host.notified.end(), std::find(host.notified.begin(), host.notified.end(), kBindingPending));
    }
}

TEST_F(FieldMapBoardsTest, FailedMoveReplyPutsThePositionBackWithoutTouchingCells)
{
    LoadChain();
    CMarkerEntry* m = boards.FindBoard(1)->FindMarker(1);
    const size_t cells = m->GetCells().size();
    S_MARKER_REPLY reply;
    reply.status = 4;
    reply.words[0] = 1;
    // Words 1 and 2 carry the position to put back, after the marker's key in word 0.
    reply.words[1] = 420;
    reply.words[2] = 430;
    boards.OnReply(FIELD_MAP_REPLY_MARKER_MOVED, reply);
    EXPECT_FLOAT_EQ(420.0f, m->GetX());
    EXPECT_FLOAT_EQ(430.0f, m->GetY());
    EXPECT_EQ(cells, m->GetCells().size());
    // The marker now reads (420, 430) but is still filed under the cell of its old place, (100,
    // 100), since this path changes only the coordinates.
    EXPECT_EQ(m, boards.FindBoard(1)->GetCell(1, 1).front());
    EXPECT_EQ(std::vector<int32_t>{4}, host.statusErrors);
}

TEST_F(FieldMapBoardsTest, BoardSwitchAndWholeBoardReplies)
{
    LoadChain();
    S_MARKER_REPLY reply;
    reply.status = 1;
    // For this reply word 0 is the id of the board to show, not a marker key. The switch also
    // empties board 1, although board 2 becomes current.
    reply.words[0] = 2;
    boards.OnReply(FIELD_MAP_REPLY_BOARD_SWITCHED, reply);
    EXPECT_EQ(2, boards.GetCurrentBoardId());
    EXPECT_TRUE(boards.FindBoard(1)->GetMarkers().empty());
    EXPECT_EQ(77, boards.GetLastEditorId());

    S_MARKER_NOTICE whole;
    whole.boardId = 1;
    whole.editorId = 31;
    whole.count = 1;
    whole.entries[0] = Entry(7, 60, 60);
    host.buttonRefreshes = 0;
    // The first argument is the status. On success the notice's editor, 31, becomes the holder of
    // the drawing right, and as the own id is 77, OwnHoldsRight must be false.
    boards.OnWholeBoard(1, whole);
    EXPECT_EQ(1, boards.GetCurrentBoardId());
    EXPECT_NE(nullptr, boards.FindBoard(1)->FindMarker(7));
    EXPECT_EQ(31, boards.GetHolderId());
    EXPECT_EQ(1, boards.GetRightHeld());
    EXPECT_FALSE(boards.OwnHoldsRight());
    EXPECT_EQ(1, host.buttonRefreshes);
    // With a status other than 1 the same notice only has to report that status as an error.
    boards.OnWholeBoard(6, whole);
    EXPECT_EQ(std::vector<int32_t>{6}, host.statusErrors);
}

TEST_F(FieldMapBoardsTest, SuccessWithoutABoardLeavesTheRequestPending)
{
    LoadChain();
    boards.SendChainMove(boards.FindBoard(1)->FindMarker(1));
    // The pending flag was set by the move just sent. With no current board the reply ends before
    // clearing it, so even a success leaves the request pending.
    boards.SetCurrentBoard(5);  // no such board
    S_MARKER_REPLY reply;
    reply.status = 1;
    reply.words[0] = 1;
    boards.OnReply(FIELD_MAP_REPLY_CHAIN_DELETED, reply);
    EXPECT_EQ(1, boards.GetRequestPending());
}

}  // namespace CALYXO_TEST_FILE
