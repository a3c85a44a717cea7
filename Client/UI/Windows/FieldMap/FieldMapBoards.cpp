/*
 * Keeps one marker board per map-info row and applies server notices and replies to it, together
 * with the drawing state around it: current board, right holder, last editor and pending request.
 * CreateBoards has to run before LoadFixedObjects, because objects are put into boards found by
 * id. Afterwards OnNotice applies changes the server announces, while OnReply and OnWholeBoard
 * finish requests and end in EndReply on their normal path. State is stored before the host is
 * notified, since the bound controls read it back during the notification.
 */
#include "Client/UI/Windows/FieldMap/FieldMapBoards.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Data/DataTableRegistry.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The name loop stops at the first zero or after kNameUnits - 1 units, so a received name without
// a terminator is not read past its array.
S_MARKER_DESC DescFromNotice(const S_MARKER_NOTICE_ENTRY& e)
{
    S_MARKER_DESC d;
    d.key = e.key;
    d.kind = e.kind;
    d.prevKey = e.prevKey;
    d.nextKey = e.nextKey;
    d.x = e.x;
    d.y = e.y;
    d.letter[0] = e.letter[0];
    for (int i = 0; i < CMarkerEntry::kNameUnits - 1 && e.name[i] != 0; ++i)
        d.name[i] = e.name[i];
    return d;
}

// Counts come from the server: never more entries than a notice holds.
int ClampCount(int32_t count)
{
    return std::max(0, std::min<int32_t>(count, CMapBoard::kMaxMarkers));
}

// Rounds to the nearest whole pixel and limits the result to 16 bits, because converting an
// out-of-range double to an integer is undefined. So 40000 becomes 32767 and -40000 becomes
// -32768.
int16_t ToMapWord(float v)
{
    const double r = std::nearbyint(static_cast<double>(v));
    // The negated test is also true for a NaN, which therefore yields -32768 and never reaches the
    // cast.
    if (!(r >= -32768.0))
        return -32768;
    return static_cast<int16_t>(std::min(r, 32767.0));
}

} // namespace

CFieldMapBoards::CFieldMapBoards(IFieldMapBoardHost& host) : m_Host(host) {}

CFieldMapBoards::~CFieldMapBoards() = default;

CMapBoard* CFieldMapBoards::FindBoard(int32_t boardId) const
{
    auto it = m_Boards.find(boardId);
    return it != m_Boards.end() ? it->second.get() : nullptr;
}

void CFieldMapBoards::SetCurrentBoard(int32_t boardId)
{
    m_nCurrentBoard = boardId;
    m_Host.OnCurrentBoardChanged();
}

// As soon as one board exists the table is not read again: the boards are only Reset.
// DestroyBoards has to empty the map before a changed table can produce new boards.
void CFieldMapBoards::CreateBoards(const CDataTableRegistry& tables)
{
    if (!m_Boards.empty()) {
        for (auto& b : m_Boards)
            b.second->Reset();
        return;
    }
    const CDataTable* info = tables.GetTable(kMapInfoTableId);
    // The loop reads key column 0 alone, so a table keyed by more columns is refused as a whole.
    if (info == nullptr || info->GetKeyColumnCount() != 1)
        return;
    for (uint32_t row = 0; row < info->GetRowCount(); ++row) {
        const int32_t key = info->GetKey(row, 0);
        // A repeated key keeps the board made for its first row.
        if (m_Boards.count(key) != 0)
            continue;
        auto board = std::make_unique<CMapBoard>();
        S_BOARD_MAP_INFO map;
        // The result is not needed: without a map-info row the sizes stay zero and SetupGrid
        // decides. A board it refuses is destroyed at the end of this pass, so FindBoard later
        // returns null for that key.
        m_Host.GetMapInfo(key, map);
        if (board->SetupGrid(map.fImageWidth, map.fImageHeight))
            m_Boards[key] = std::move(board);
    }
}

void CFieldMapBoards::DestroyBoards()
{
    for (auto& b : m_Boards)
        b.second->Reset();
    m_Boards.clear();
}

// Turns each row of the object table into a fixed entry on the board named in column 1. The object
// table and both name tables must be present or nothing is loaded, whereas the priority table is
// optional. Rows whose board does not exist are skipped.
void CFieldMapBoards::LoadFixedObjects(const CDataTableRegistry& tables)
{
    const CDataTable* objects = tables.GetTable(kMapObjectTableId);
    const CDataTable* names = tables.GetTable(kMapObjectNameTableId);
    const CDataTable* secondNames = tables.GetTable(kMapSecondNameTableId);
    if (objects == nullptr || names == nullptr || secondNames == nullptr)
        return;
    const CDataTable* priorities = tables.GetTable(kMapObjectPriorityTableId);
    // A search reads as many keys as the table has key columns: only tables keyed the way the
    // lookups below are written take part.
    const bool namesUsable = names->GetKeyColumnCount() == 1;
    const bool secondUsable = secondNames->GetKeyColumnCount() == 2;
    const bool prioritiesUsable = priorities != nullptr && priorities->GetKeyColumnCount() == 1;
    for (uint32_t row = 0; row < objects->GetRowCount(); ++row) {
        const CTableRowRef object{objects, static_cast<int32_t>(row)};
        const int32_t objectId = object.GetInt(0);
        const int32_t boardId = object.GetInt(1);
        const int32_t kind = object.GetInt(2);
        const int32_t secondKey = object.GetInt(6);
        CMapBoard* board = FindBoard(boardId);
        // A non-zero column 5 excludes the row, as does a board id that CreateBoards made no board
        // for.
        if (object.GetInt(5) != 0 || board == nullptr)
            continue;
        S_BOARD_MAP_INFO map;
        m_Host.GetMapInfo(boardId, map);
        // Without a world size no position can be computed.
        if (!(map.fWorldWidth != 0.0f) || !(map.fWorldHeight != 0.0f))
            continue;
        auto entry = std::make_unique<CMarkerEntry>();
        // Columns 3 and 4 hold thousandths of a world unit. With 250000 in column 3, origin 50,
        // world width 1000 and an image 512 pixels wide, the offset is 250 - 50 = 200 and the x
        // position 512 * (200 / 1000) = 102.4.
        const float wx = static_cast<float>(object.GetInt(3)) / 1000.0f - map.fOriginX;
        const float wz = static_cast<float>(object.GetInt(4)) / 1000.0f - map.fOriginZ;
        entry->SetPosition(map.fImageWidth * (wx / map.fWorldWidth), map.fImageHeight * (wz / map.fWorldHeight), false);
        if (kind != 0) {
            // Only the low byte of the kind is kept, and the priority lookup below uses that same
            // byte: a table value of 258 is stored and searched as 2.
            const uint8_t lowKind = static_cast<uint8_t>(kind & 0xFF);
            entry->SetKind(lowKind);
            entry->SetType(MAP_ENTRY_OBJECT);
            if (namesUsable) {
                const CTableRowRef nameRow = names->FindRow(&objectId);
                if (nameRow.IsValid())
                    entry->SetName(nameRow.GetText(0).c_str());
            }
            if (prioritiesUsable) {
                const int32_t priorityKey = lowKind;
                const CTableRowRef priorityRow = priorities->FindRow(&priorityKey);
                if (priorityRow.IsValid())
                    entry->SetPriority(priorityRow.GetInt(0));
            }
        } else if (secondKey != 0) {
            // Objects of kind 0 with a second key all get kind 1; what tells them apart is the
            // type and the name found under the pair of object id and second key.
            entry->SetKind(1);
            entry->SetType(MAP_ENTRY_NAMED_OBJECT);
            if (secondUsable) {
                const int32_t key[2] = {objectId, secondKey};
                const CTableRowRef nameRow = secondNames->FindRow(key);
                const std::wstring name = nameRow.GetText(0);
                // A name of 20 units or more is left out altogether, not shortened.
                if (nameRow.IsValid() && name.size() < 20)
                    entry->SetName(name.c_str());
            }
        }
        // An object with neither a kind nor a second key is still added, with just its position
        // set.
        board->AddFixedObject(std::move(entry));
    }
}

// The pool is tested first so that the user gets a text instead of a marker silently missing. Null
// means that nothing was added. AddNoticeEntries ignores the result and goes on, so a full pool
// can show the text once for each entry left.
CMarkerEntry* CFieldMapBoards::AddMarker(CMapBoard& board, const S_MARKER_DESC& desc)
{
    if (board.IsKeyPoolEmpty()) {
        m_Host.ShowErrorText(kTextMarkerPoolFull);
        return nullptr;
    }
    return board.AddMarker(desc);
}

void CFieldMapBoards::SendChainMove(CMarkerEntry* dragged)
{
    if (dragged == nullptr)
        return;
    // The three arrays run in parallel: index i of each belongs to the same marker, in the order
    // CollectChain returned.
    const std::vector<CMarkerEntry*> chain = CMapBoard::CollectChain(dragged);
    std::vector<uint8_t> keys;
    std::vector<int16_t> xs, ys;
    for (const CMarkerEntry* m : chain) {
        keys.push_back(m->GetKey());
        xs.push_back(ToMapWord(m->GetX()));
        ys.push_back(ToMapWord(m->GetY()));
    }
    // The entry count, the keys, the x and y values and the mode byte.
    const CRequestBlock block = CRequestBlock()
                                    .AddWord(static_cast<int32_t>(keys.size()))
                                    .AddAddress(keys.data())
                                    .AddAddress(xs.data())
                                    .AddAddress(ys.data())
                                    .AddWord(kChainMoveMode);
    // The block holds the addresses of local vectors, which end with this method, so the arrays
    // have to be read while SendRequest runs.
    m_Host.SendRequest(kRequestMoveMarkerChain, FIELD_MAP_REPLY_CHAIN_MOVED, &block);
    // EndReply sets this back to 0 when the reply comes in through OnReply.
    m_nRequestPending = 1;
    m_Host.Notify(kBindingPending);
}

void CFieldMapBoards::AddNoticeEntries(CMapBoard& board, const S_MARKER_NOTICE& notice)
{
    const int count = ClampCount(notice.count);
    for (int i = 0; i < count; ++i)
        AddMarker(board, DescFromNotice(notice.entries[i]));
}

void CFieldMapBoards::Relabel(CMarkerEntry* marker, uint8_t kind, const wchar_t* letter, const wchar_t* name)
{
    marker->SetKind(kind);
    marker->SetLetter(letter);
    marker->SetName(name);
}

int CFieldMapBoards::OnNotice(int32_t command, const S_MARKER_NOTICE& notice)
{
    // 0x6000F and 0x60010 lie inside the range but are not board notices, so they return 0 like
    // codes outside it.
    if (command < FIELD_MAP_BOARD_NOTICE || command > FIELD_MAP_MARKERS_RELABELLED || command == 0x6000F ||
        command == 0x60010)
        return 0;
    // Stored before the marker is looked up: a notice naming an unknown marker still changes the
    // last editor, but it returns before the binding is notified.
    m_nLastEditorId = notice.editorId;
    CMapBoard* board = GetCurrentBoard();
    // The entries are a fixed array, so the first one can be referred to even when the count is 0.
    const S_MARKER_NOTICE_ENTRY& first = notice.entries[0];
    switch (command) {
    case FIELD_MAP_BOARD_NOTICE:
        // The board being left is emptied through the pointer fetched above, which still refers to
        // it after SetCurrentBoard changes the id.
        if (board != nullptr)
            board->Clear();
        SetCurrentBoard(notice.boardId);
        m_nLastEditorId = notice.editorId;
        // Board id 0 means no board: the old one has been cleared and nothing is filled.
        if (notice.boardId != 0 && notice.count != 0)
            if (CMapBoard* target = FindBoard(notice.boardId))
                AddNoticeEntries(*target, notice);
        break;
    case FIELD_MAP_MARKER_ADDED:
        if (board != nullptr) {
            // This notice supplies the key and position only; kind, links, letter and name keep
            // the defaults of the descriptor.
            S_MARKER_DESC d;
            d.key = first.key;
            d.x = first.x;
            d.y = first.y;
            AddMarker(*board, d);
        }
        break;
    case FIELD_MAP_CHAIN_ADDED:
        if (board != nullptr && m_nCurrentBoard != 0 && notice.count != 0) {
            const int count = ClampCount(notice.count);
            for (int i = 0; i < count; ++i) {
                S_MARKER_DESC d;
                d.key = notice.entries[i].key;
                d.x = notice.entries[i].x;
                d.y = notice.entries[i].y;
                d.prevKey = notice.entries[i].prevKey;
                d.nextKey = notice.entries[i].nextKey;
                // All markers of an added chain share the notice's common kind; the kind in each
                // entry is not read.
                d.kind = notice.commonKind;
                AddMarker(*board, d);
            }
        }
        break;
    case FIELD_MAP_MARKER_MOVED: {
        CMarkerEntry* marker = board != nullptr ? board->FindMarker(first.key) : nullptr;
        if (marker == nullptr)
            return 1;
        marker->SetPosition(first.x, first.y, true);
        // The entry is taken out of its cells and placed again so that the cells follow the
        // position just set.
        board->UnplaceEntry(marker);
        board->PlaceEntry(marker);
        break;
    }
    case FIELD_MAP_CHAIN_DELETED:
    case FIELD_MAP_CHAIN_DELETED_2:
        if (board == nullptr)
            return 1;
        board->DeleteChain(first.key);
        break;
    case FIELD_MAP_BOARD_CLEARED:
        if (board == nullptr)
            return 1;
        board->Clear();
        break;
    case FIELD_MAP_MARKER_RELABELLED: {
        CMarkerEntry* marker = board != nullptr ? board->FindMarker(first.key) : nullptr;
        if (marker == nullptr)
            return 1;
        Relabel(marker, first.kind, first.letter, first.name);
        break;
    }
    case FIELD_MAP_MARKERS_RELABELLED: {
        if (board == nullptr)
            return 1;
        // Each listed key receives the kind, letter and name of the first entry; keys without a
        // marker on the board are passed over.
        const int count = ClampCount(notice.count);
        for (int i = 0; i < count; ++i)
            if (CMarkerEntry* marker = board->FindMarker(notice.entries[i].key))
                Relabel(marker, first.kind, first.letter, first.name);
        break;
    }
    default:
        break;
    }
    m_Host.Notify(kBindingLastEditor);
    return 1;
}

// The last-editor binding is notified as well because successful replies store the own player as
// last editor just before they get here.
void CFieldMapBoards::EndReply()
{
    m_nRequestPending = 0;
    m_Host.Notify(kBindingPending);
    m_Host.Notify(kBindingLastEditor);
}

void CFieldMapBoards::FailReply(int32_t status)
{
    m_Host.ShowStatusError(status);
    EndReply();
}

int CFieldMapBoards::OnReply(int32_t command, const S_MARKER_REPLY& reply)
{
    if (command < FIELD_MAP_REPLY_BOARD_SWITCHED || command > FIELD_MAP_REPLY_RELABEL_CHAIN)
        return 0;
    const bool ok = reply.status == 1;
    // The first word is a marker key for most replies, but the new board's id for a board switch.
    const int32_t key = reply.words[0];
    CMapBoard* board = GetCurrentBoard();
    switch (command) {
    case FIELD_MAP_REPLY_BOARD_SWITCHED:
        if (!ok)
            break;
        {
            // The old id is saved because SetCurrentBoard overwrites it. Both boards are then
            // emptied, so the new one starts without the markers of an earlier visit.
            const int32_t previous = m_nCurrentBoard;
            SetCurrentBoard(reply.words[0]);
            if (CMapBoard* old = FindBoard(previous))
                old->Clear();
            if (CMapBoard* now = FindBoard(m_nCurrentBoard))
                now->Clear();
            m_nLastEditorId = m_Host.GetOwnId();
        }
        break;
    case FIELD_MAP_REPLY_MARKER_PLACED:
    case FIELD_MAP_REPLY_CHAIN_MOVED:
        if (ok) {
            m_nLastEditorId = m_Host.GetOwnId();
            break;
        }
        // A refused placement or chain move removes the marker together with its whole chain from
        // the local board. Only a refused placement also notifies the hide binding.
        if (board != nullptr)
            board->DeleteChain(key);
        if (command == FIELD_MAP_REPLY_MARKER_PLACED)
            m_Host.Notify(kBindingHide);
        m_Host.ShowStatusError(reply.status);
        break;
    case FIELD_MAP_REPLY_MARKER_MOVED:
        if (ok) {
            m_nLastEditorId = m_Host.GetOwnId();
            break;
        }
        if (board == nullptr)
            return 1;
        // Only the position goes back; the cells stay until the next move or board notice.
        if (CMarkerEntry* marker = board->FindMarker(key))
            marker->SetPosition(static_cast<float>(reply.words[1]), static_cast<float>(reply.words[2]), false);
        m_Host.ShowStatusError(reply.status);
        break;
    case FIELD_MAP_REPLY_CHAIN_DELETED:
    case FIELD_MAP_REPLY_CHAIN_DELETED_2:
        if (!ok) {
            m_Host.ShowStatusError(reply.status);
            break;
        }
        if (board == nullptr)
            return 1;
        board->DeleteChain(key);
        m_nLastEditorId = m_Host.GetOwnId();
        break;
    case FIELD_MAP_REPLY_BOARD_CLEARED:
        m_nRequestPending = 0;
        if (!ok) {
            m_Host.ShowStatusError(reply.status);
            break;
        }
        if (board != nullptr)
            board->Clear();
        m_nLastEditorId = m_Host.GetOwnId();
        break;
    case FIELD_MAP_REPLY_RELABEL:
    case FIELD_MAP_REPLY_RELABEL_CHAIN: {
        if (!ok) {
            m_Host.ShowStatusError(reply.status);
            break;
        }
        if (board == nullptr)
            return 1;
        CMarkerEntry* marker = board->FindMarker(key);
        if (command == FIELD_MAP_REPLY_RELABEL) {
            if (marker != nullptr)
                Relabel(marker, reply.kind, reply.letter, reply.name);
        } else {
            // Bounded and visiting each marker once: server keys may link into a cycle.
            for (CMarkerEntry* m : CMapBoard::CollectChain(marker))
                Relabel(m, reply.kind, reply.letter, reply.name);
        }
        m_nLastEditorId = m_Host.GetOwnId();
        break;
    }
    default:
        break;
    }
    EndReply();
    return 1;
}

// The old board has to be cleared before SetCurrentBoard, because GetCurrentBoard looks it up by
// the stored id. In this reply the notice's editor id is read as the holder of the drawing right,
// and 0 means that nobody holds it.
void CFieldMapBoards::OnWholeBoard(int32_t status, const S_MARKER_NOTICE& boardNotice)
{
    if (status != 1) {
        FailReply(status);
        return;
    }
    if (CMapBoard* old = GetCurrentBoard())
        old->Clear();
    SetCurrentBoard(boardNotice.boardId);
    m_nHolderId = boardNotice.editorId;
    if (CMapBoard* board = FindBoard(boardNotice.boardId))
        AddNoticeEntries(*board, boardNotice);
    if (m_nHolderId != 0) {
        m_nRightHeld = 1;
        m_Host.Notify(kBindingHolder);
        m_Host.RefreshDrawButtons();
    }
    EndReply();
}

// Flag and id change before Notify, since the controls on the holder binding read them while they
// are being refilled.
void CFieldMapBoards::ClearHolder()
{
    m_nRightHeld = 0;
    m_nHolderId = 0;
    m_Host.Notify(kBindingHolder);
    m_Host.RefreshDrawButtons();
}

void CFieldMapBoards::SetHolder(int32_t holderId)
{
    m_nRightHeld = 1;
    m_nHolderId = holderId;
    m_Host.Notify(kBindingHolder);
    m_Host.RefreshDrawButtons();
}
