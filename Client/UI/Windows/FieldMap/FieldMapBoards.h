#pragma once
// The field map controller's marker boards, one per map-info row, with the drawing state the
// controller mirrors from the server: the current board, who holds the drawing right, who edited
// last and whether a request is pending. Board notices and replies arrive as the controller's
// commands 0x6000E-0x60018 and 0x60021-0x6002A.
#include "Client/UI/Windows/FieldMap/FieldMapBoardHost.h"
#include "Client/UI/Windows/FieldMap/MapBoard.h"

#include <cstdint>
#include <map>
#include <memory>

class CDataTableRegistry;

enum EFieldMapBoardCommand : int32_t {
    FIELD_MAP_BOARD_NOTICE = 0x6000E,
    FIELD_MAP_MARKER_ADDED = 0x60011,
    FIELD_MAP_CHAIN_ADDED = 0x60012,
    FIELD_MAP_MARKER_MOVED = 0x60013,
    FIELD_MAP_CHAIN_DELETED = 0x60014,
    FIELD_MAP_CHAIN_DELETED_2 = 0x60015,
    FIELD_MAP_BOARD_CLEARED = 0x60016,
    FIELD_MAP_MARKER_RELABELLED = 0x60017,
    FIELD_MAP_MARKERS_RELABELLED = 0x60018,
    FIELD_MAP_REPLY_BOARD_SWITCHED = 0x60021,
    FIELD_MAP_REPLY_MARKER_PLACED = 0x60022,
    FIELD_MAP_REPLY_CHAIN_MOVED = 0x60023,
    FIELD_MAP_REPLY_MARKER_MOVED = 0x60024,
    FIELD_MAP_REPLY_CHAIN_DELETED = 0x60025,
    FIELD_MAP_REPLY_CHAIN_DELETED_2 = 0x60026,
    FIELD_MAP_REPLY_BOARD_CLEARED = 0x60027,
    FIELD_MAP_REPLY_RELABEL = 0x60028,
    FIELD_MAP_REPLY_RELABEL_CHAIN = 0x60029,
    FIELD_MAP_REPLY_WHOLE_BOARD = 0x6002A,
};

constexpr int32_t kFieldMapControllerId = 0x5000C;
constexpr int32_t kRequestMoveMarkerChain = 15390;
// The mode byte the chain-move request carries.
constexpr int32_t kChainMoveMode = 11;
constexpr int32_t kTextMarkerPoolFull = 249;
constexpr uint32_t kMapInfoTableId = 0x6B059D58u;
constexpr uint32_t kMapObjectTableId = 0x24309DC2u;
constexpr uint32_t kMapObjectNameTableId = 0xEEE48BE5u;
constexpr uint32_t kMapSecondNameTableId = 0x68B9323Au;
constexpr uint32_t kMapObjectPriorityTableId = 0x8F2E8127u;

// Binding ids of the field map controller that the boards notify.
constexpr int32_t kBindingHolder = 0x0A0002;
constexpr int32_t kBindingLastEditor = 0x0A0003;
constexpr int32_t kBindingPending = 0x0A0005;
constexpr int32_t kBindingHide = 0x0A0006;

// One marker of a field-map notice: coordinates are 16-bit map pixels.
struct S_MARKER_NOTICE_ENTRY {
    uint8_t key = 0;
    uint8_t kind = 0;
    uint8_t prevKey = 0;
    uint8_t nextKey = 0;
    int16_t x = 0;
    int16_t y = 0;
    wchar_t letter[2] = {};
    wchar_t name[CMarkerEntry::kNameUnits] = {};
};

// The board fields of the field-map notice (and of the whole-board reply).
struct S_MARKER_NOTICE {
    int32_t boardId = 0;
    int32_t editorId = 0;
    int32_t count = 0;         // as received; at most 64 entries are read
    uint8_t commonKind = 0;
    S_MARKER_NOTICE_ENTRY entries[CMapBoard::kMaxMarkers];
};

// A reply's status (1 success) and its words: key (or board id), x, y; kind, letter and name of
// the relabel replies.
struct S_MARKER_REPLY {
    int32_t status = 0;
    int32_t words[3] = {};
    uint8_t kind = 0;
    const wchar_t* letter = nullptr;
    const wchar_t* name = nullptr;
};

class CFieldMapBoards {
public:
    explicit CFieldMapBoards(IFieldMapBoardHost& host);
    ~CFieldMapBoards();

    // On an Activate: boards for every map-info row that has none (a board whose grid cannot be
    // set up is dropped); boards that exist are only Reset.
    void CreateBoards(const CDataTableRegistry& tables);
    // Fills the boards with the fixed objects of the object tables.
    void LoadFixedObjects(const CDataTableRegistry& tables);
    // Deactivate and destruction: every board reset and destroyed.
    void DestroyBoards();

    CMapBoard* FindBoard(int32_t boardId) const;
    size_t GetBoardCount() const { return m_Boards.size(); }
    CMapBoard* GetCurrentBoard() const { return FindBoard(m_nCurrentBoard); }
    int32_t GetCurrentBoardId() const { return m_nCurrentBoard; }
    // Stores the id and tells the map panel.
    void SetCurrentBoard(int32_t boardId);

    // A marker into a board; with the key pool empty, text 249 instead.
    CMarkerEntry* AddMarker(CMapBoard& board, const S_MARKER_DESC& desc);
    // Request 15390 with the dragged marker's chain: its key and position, then those along its
    // previous links, then along its next links.
    void SendChainMove(CMarkerEntry* dragged);

    // Commands 0x6000E-0x60018; 1 when the code is one of them.
    int OnNotice(int32_t command, const S_MARKER_NOTICE& notice);
    // Replies 0x60021-0x60029; 1 when the code is one of them.
    int OnReply(int32_t command, const S_MARKER_REPLY& reply);
    // Reply 0x6002A: the whole board.
    void OnWholeBoard(int32_t status, const S_MARKER_NOTICE& board);

    // Right held 0, holder 0; notifies the holder binding and refreshes the drawing buttons.
    void ClearHolder();
    bool OwnHoldsRight() const { return m_nRightHeld != 0 && m_nHolderId == m_Host.GetOwnId(); }
    bool AnyoneHoldsRight() const { return m_nRightHeld != 0; }
    void SetHolder(int32_t holderId);
    // Right held by `holderId` without notifying.
    void SetHolderQuiet(int32_t holderId)
    {
        m_nRightHeld = 1;
        m_nHolderId = holderId;
    }
    void SetRequestPending(int32_t pending) { m_nRequestPending = pending; }
    // An Activate: no current board, nobody holds the right, no last editor, nothing pending.
    void ResetDrawState()
    {
        m_nCurrentBoard = 0;
        m_nRightHeld = 0;
        m_nHolderId = 0;
        m_nLastEditorId = 0;
        m_nRequestPending = 0;
    }
    void ReleaseDrawRight() { m_Host.ReleaseDrawRight(); }

    int32_t GetRequestPending() const { return m_nRequestPending; }
    int32_t GetRightHeld() const { return m_nRightHeld; }
    int32_t GetHolderId() const { return m_nHolderId; }
    int32_t GetLastEditorId() const { return m_nLastEditorId; }
    void SetLastEditorId(int32_t id) { m_nLastEditorId = id; }
    int32_t GetPlacementFlag() const { return m_nPlacementFlag; }
    void SetPlacementFlag(int32_t flag) { m_nPlacementFlag = flag; }

private:
    void AddNoticeEntries(CMapBoard& board, const S_MARKER_NOTICE& notice);
    void EndReply();
    void FailReply(int32_t status);
    static void Relabel(CMarkerEntry* marker, uint8_t kind, const wchar_t* letter, const wchar_t* name);

    IFieldMapBoardHost& m_Host;
    std::map<int32_t, std::unique_ptr<CMapBoard>> m_Boards;
    int32_t m_nRequestPending = 0;
    int32_t m_nRightHeld = 0;
    int32_t m_nHolderId = 0;
    int32_t m_nLastEditorId = 0;
    int32_t m_nCurrentBoard = 0;
    int32_t m_nPlacementFlag = 0;
};
