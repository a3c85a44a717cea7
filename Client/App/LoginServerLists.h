#pragma once
// What the login server's list records leave with the application: the request list whose items
// the request results (record 34) fill, the shared receive buffer for the texts those results
// carry, the server list (records 30, 31 and the server-list file at record 32), and the request
// text the web requests use. Main thread only.
#include "Client/App/AppProfile.h"
#include "Client/Net/LoginRecords.h"

#include <cstdint>
#include <string>
#include <vector>

class CLoginServerLists {
public:
    // The receive buffer's size: 8192 bytes of text and its terminator.
    static constexpr int kReceiveBufferSize = 8193;

    CLoginServerLists() = default;
    CLoginServerLists(const CLoginServerLists&) = delete;
    CLoginServerLists& operator=(const CLoginServerLists&) = delete;

    // One open item per pair with the given key; 1 when the list then holds items.
    int BuildRequestList(int32_t key, const S_LOGIN_PAIR* pairs, int count);
    S_LOGIN_REQUEST_ITEM* FindRequestItem(int32_t key, int32_t id) const;
    // The first item complete in several parts (state 2), or null.
    S_LOGIN_REQUEST_ITEM* FindCompleteItem() const;
    void DestroyRequestList();
    bool HasRequestList() const { return m_RequestList.GetCount() > 0; }
    // Folds the items' states into the login reply level once no item is open.
    void UpdateLoginReplyLevel(int& level) const;

    // 1 when the buffer is (re)made empty.
    int AllocReceiveBuffer();
    // Appends what fits below 8192 bytes and keeps the terminator; the bytes appended.
    int AppendReceiveBuffer(const uint8_t* data, int count);
    void FreeReceiveBuffer();
    // The received text (empty without a buffer).
    const char* GetReceiveText() const;
    int GetReceiveLength() const { return m_nReceiveUsed; }

    // Record 34 (the result of one request, with its status). The level is raised as the result
    // asks; secureText receives the result's second text when it names the secure endpoint (the
    // result's first unit-less answer), and is left alone otherwise. True when it was set.
    bool OnRequestResult(const CVersionNotifyObj& result, int status, int& level, std::string& secureText);

    // The entry with the same server number is overwritten, else the first unused one.
    void UpsertServerEntry(const S_WORLD_ENTRY& entry);
    // count entries, all unused (record 31).
    void ResizeServerList(int count);
    // The server-list file's entries: mode 2 replaces the list, mode 1 appends to the entries in
    // use; each gets the next order number.
    void MergeServerListFile(const std::vector<S_SERVER_LIST_ENTRY>& entries, uint32_t mode);
    const std::vector<S_WORLD_ENTRY>& GetServerList() const { return m_ServerList; }

    // The request text of the web requests; empty disables them.
    const std::string& GetRequestText() const { return m_RequestText; }
    void SetRequestText(const std::string& text) { m_RequestText = text; }
    // A request text from the login server is taken only as a path and query on the configured
    // web host: it starts with one '/', and holds no host, '@', backslash, white space or control
    // character.
    static bool IsAcceptableRequestText(const char* text);

private:
    CLoginRequestList m_RequestList;
    std::vector<char> m_ReceiveBuffer;
    int m_nReceiveUsed = 0;
    std::vector<S_WORLD_ENTRY> m_ServerList;
    std::string m_RequestText;
};
