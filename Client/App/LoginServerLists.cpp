/*
 * Keeps what arrives during login: request items that move from state to state, a shared text
 * buffer and the server list. OnRequestResult is the centre: it finds the item by its two keys,
 * stores the data or the new state, and folds all states into the caller's reply level. The
 * request list must be built before results come, and the receive buffer allocated before its text
 * can be kept. The server list is sized first, then filled entry by entry or merged with the
 * file's entries.
 */
#include "Client/App/LoginServerLists.h"

#include <cstring>

namespace {

// The order number of a server entry is its eighth word.
int32_t& OrderOf(S_WORLD_ENTRY& e)
{
    return e.value8;
}

} // namespace

int CLoginServerLists::BuildRequestList(int32_t key, const S_LOGIN_PAIR* pairs, int count)
{
    return m_RequestList.Build(key, pairs, count);
}

S_LOGIN_REQUEST_ITEM* CLoginServerLists::FindRequestItem(int32_t key, int32_t id) const
{
    return m_RequestList.Find(key, id);
}

S_LOGIN_REQUEST_ITEM* CLoginServerLists::FindCompleteItem() const
{
    return m_RequestList.FindFirstInState(2);
}

void CLoginServerLists::DestroyRequestList()
{
    m_RequestList.Clear();
}

void CLoginServerLists::UpdateLoginReplyLevel(int& level) const
{
    int32_t open = 0;
    const int32_t worst = m_RequestList.GetWorstState(open);
    int value = 0;
    // The levels do not follow the state numbers: state 5 gives 6 and state 7 gives 5, while state
    // 6 falls to the default, 7. State 0 leaves the level alone.
    switch (worst) {
    case 0: return;
    case 1:
    case 2: value = 2; break;
    case 3: value = 3; break;
    case 4: value = 4; break;
    case 5: value = 6; break;
    case 7: value = 5; break;
    default: value = 7; break;
    }
    // The level only rises, so a worse result noted earlier is kept, and it waits until no item is
    // open.
    if (!open && level < value)
        level = value;
}

int CLoginServerLists::AllocReceiveBuffer()
{
    // A repeated call drops the text received so far.
    m_ReceiveBuffer.assign(kReceiveBufferSize, '\0');
    m_nReceiveUsed = 0;
    return 1;
}

int CLoginServerLists::AppendReceiveBuffer(const uint8_t* data, int count)
{
    if (m_ReceiveBuffer.empty() || !data || count <= 0)
        return 0;
    // The last byte stays the terminator whatever the peer sends.
    const int room = kReceiveBufferSize - 1 - m_nReceiveUsed;
    // With 8000 bytes used the room is 192, so a piece of 300 is cut to 192 and later pieces give
    // 0.
    const int take = count < room ? count : room;
    if (take <= 0)
        return 0;
    std::memcpy(m_ReceiveBuffer.data() + m_nReceiveUsed, data, static_cast<size_t>(take));
    m_nReceiveUsed += take;
    m_ReceiveBuffer[static_cast<size_t>(m_nReceiveUsed)] = '\0';
    return take;
}

void CLoginServerLists::FreeReceiveBuffer()
{
    // The empty vector is also the sign that no buffer exists: AppendReceiveBuffer then refuses
    // data until the next allocation.
    m_ReceiveBuffer.clear();
    m_ReceiveBuffer.shrink_to_fit();
    m_nReceiveUsed = 0;
}

const char* CLoginServerLists::GetReceiveText() const
{
    return m_ReceiveBuffer.empty() ? "" : m_ReceiveBuffer.data();
}

bool CLoginServerLists::OnRequestResult(const CVersionNotifyObj& result, int status, int& level, std::string& secureText)
{
    S_LOGIN_REQUEST_ITEM* item = m_RequestList.Find(result.value1, result.value2);
    // A result that matches no item has no state to change, so it raises the level directly to 7.
    if (!item) {
        if (level < 7)
            level = 7;
        return false;
    }
    const int32_t total = result.value4;
    const int32_t received = result.value5;
    const uint8_t* data = result.data.GetData();
    const int dataLength = static_cast<int>(result.data.GetSize());
    switch (status) {
    case 0:
    case 2:
    case 3:
        if (received >= 1) {
            // These statuses carry only progress; the data itself is not stored, and the last part
            // sets state 1.
            if (received == total)
                item->SetState(1);
            UpdateLoginReplyLevel(level);
            return false;
        }
        break;
    case 1:
        if (received >= 1) {
            // The buffer takes 1..255 units of 1024 bytes; data past its end is not kept.
            if (received == 1 && !item->AllocBuffer(total)) {
                item->SetState(6);
                UpdateLoginReplyLevel(level);
                return false;
            }
            item->Append(data, dataLength);
            // State 2 is the one FindCompleteItem looks for, so it is set only after the last part
            // has been appended.
            if (received == total)
                item->SetState(2);
            UpdateLoginReplyLevel(level);
            return false;
        }
        break;
    case -100:
    case -98:
        AppendReceiveBuffer(data, dataLength);
        // Text may come in several pieces; the item changes state only with the piece whose count
        // is 0.
        if (received == 0)
            item->SetState(status == -98 ? 4 : 3);
        UpdateLoginReplyLevel(level);
        return false;
    case -99:
    case -2:
    case -1:
        // Raised here because UpdateLoginReplyLevel changes nothing while other items are still
        // open.
        if (status == -1 && level < 6)
            level = 6;
        item->SetState(status == -99 ? 7 : status == -2 ? 6 : 5);
        UpdateLoginReplyLevel(level);
        return false;
    default:
        if (level < 7)
            level = 7;
        UpdateLoginReplyLevel(level);
        return false;
    }
    // Only statuses 0 to 3 with a count below 1 get here; a negative count stops after its text is
    // stored.
    AppendReceiveBuffer(data, dataLength);
    if (received != 0) {
        UpdateLoginReplyLevel(level);
        return false;
    }
    const char* text1 = static_cast<const char*>(result.text1);
    // A refused text leaves the earlier request text in place; secureText is still replaced and
    // the result is still true.
    if (IsAcceptableRequestText(text1))
        m_RequestText = text1;
    secureText = static_cast<const char*>(result.text2);
    UpdateLoginReplyLevel(level);
    return true;
}

bool CLoginServerLists::IsAcceptableRequestText(const char* text)
{
    // A second slash is refused because "//name/path" is read as a host name followed by a path.
    if (!text || text[0] != '/' || text[1] == '/')
        return false;
    for (const char* p = text; *p; ++p) {
        // The unsigned value lets bytes from 0x80 up pass; as negative chars they would fall under
        // the 0x20 test.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c == 0x7F || c == '@' || c == '\\')
            return false;
    }
    return true;
}

void CLoginServerLists::UpsertServerEntry(const S_WORLD_ENTRY& entry)
{
    // The whole list is searched for the id before a free slot is taken, otherwise an earlier free
    // slot would receive a duplicate. The list never grows here: with no match and no free slot
    // the entry is dropped.
    for (S_WORLD_ENTRY& e : m_ServerList) {
        if (e.id == entry.id) {
            e = entry;
            return;
        }
    }
    for (S_WORLD_ENTRY& e : m_ServerList) {
        if (!e.inUse) {
            e = entry;
            return;
        }
    }
}

void CLoginServerLists::ResizeServerList(int count)
{
    // A negative count gives an empty list. The size set here limits how many entries
    // UpsertServerEntry can add.
    m_ServerList.assign(static_cast<size_t>(count > 0 ? count : 0), S_WORLD_ENTRY());
    for (S_WORLD_ENTRY& e : m_ServerList)
        e.inUse = 0;
}

void CLoginServerLists::MergeServerListFile(const std::vector<S_SERVER_LIST_ENTRY>& entries, uint32_t mode)
{
    if (mode != 1 && mode != 2)
        return;
    std::vector<S_WORLD_ENTRY> merged;
    int32_t next = 1;
    for (S_WORLD_ENTRY& e : m_ServerList) {
        if (!e.inUse)
            continue;
        merged.push_back(e);
        // Numbering goes on after the highest order in use: with orders 1 and 4 kept, two file
        // entries get 5 and 6. An empty list starts at 1.
        if (OrderOf(e) + 1 > next)
            next = OrderOf(e) + 1;
    }
    // Cleared only after the loop, so replacing entries also number on from the old highest order.
    if (mode == 2)
        merged.clear();
    for (const S_SERVER_LIST_ENTRY& f : entries) {
        S_WORLD_ENTRY e;
        e.inUse = 1;
        e.id = static_cast<uint32_t>(f.number);
        e.name = f.name.c_str();
        OrderOf(e) = next++;
        merged.push_back(e);
    }
    // Unused slots are not carried over, so UpsertServerEntry can afterwards only overwrite
    // entries with a matching id.
    m_ServerList = merged;
}
