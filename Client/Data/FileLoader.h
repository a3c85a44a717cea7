#pragma once
// The background file loader: the main thread queues requests and hands them to one worker
// thread in small batches; the worker opens each file, lets the request read it, and posts a
// result message per request to a window, whose handler (OnFileLoaded) reports back on the
// main thread.
#include "Client/Data/PackFile.h"
#include "Client/Data/Files/RefBuffer.h"

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class IFileRequest;

// Intrusive doubly linked list link; a list is a head and a tail anchor pointing at each other.
struct S_LINK {
    S_LINK* previous = nullptr;
    S_LINK* next = nullptr;
};

struct S_LINK_LIST {
    S_LINK head;
    S_LINK tail;
    S_LINK_LIST() { head.next = &tail; tail.previous = &head; }
    S_LINK_LIST(const S_LINK_LIST&) = delete;
    S_LINK_LIST& operator=(const S_LINK_LIST&) = delete;
    bool IsEmpty() const { return head.next == &tail; }
    S_LINK* First() { return head.next; }
    S_LINK* End() { return &tail; }
    void Append(S_LINK* link);
    static void InsertBefore(S_LINK* where, S_LINK* link);
    static void InsertAfter(S_LINK* where, S_LINK* link);
    static void Unlink(S_LINK* link);
};

struct S_LOAD_BLOCK;

enum ELoadSlotState {
    LOAD_SLOT_FREE = 0,
    LOAD_SLOT_QUEUED = 1,
    LOAD_SLOT_HANDED = 2,
    LOAD_SLOT_CANCELLED = 3,
    LOAD_SLOT_FINISHED = 4,
};

// Result codes of the loader's message (wParam).
enum ELoadResult {
    LOAD_RESULT_READ = 0,
    LOAD_RESULT_CANNOT_OPEN = 6,
    LOAD_RESULT_CANNOT_READ = 7,
};

struct S_LOAD_SLOT {
    S_LINK link;                          // first, so a link is its slot
    std::int32_t id = -1;
    IFileRequest* request = nullptr;
    std::int32_t entryNumber = -1;        // -1: read the whole loose file at path
    std::int32_t state = LOAD_SLOT_FREE;
    std::wstring path;
    CRefBuffer buffer;
    S_LOAD_BLOCK* block = nullptr;
};

struct S_LOAD_BLOCK {
    S_LINK link;                          // first, so a link is its block
    std::vector<S_LOAD_SLOT> slots;
    S_LINK_LIST queued;
    S_LINK_LIST handed;
    S_LINK_LIST done;
    S_LINK_LIST free;
};

class CFileLoader {
public:
    static constexpr UINT kResultMessage = 0x8001;

    CFileLoader();
    virtual ~CFileLoader();
    CFileLoader(const CFileLoader&) = delete;
    CFileLoader& operator=(const CFileLoader&) = delete;

    bool Start(HWND window, UINT message, int batchSize, int slotsPerBlock);
    void Stop();
    bool IsRunning() const { return m_Thread.joinable(); }

    // Main thread only. Fail when the loader is not running or no slot can be had.
    bool QueueFile(const std::wstring& path, std::uint32_t id, IFileRequest* request);
    bool QueueEntry(const std::wstring& packPath, std::uint32_t entryNumber, std::uint32_t id,
                    IFileRequest* request);

    // Main thread, every idle pass: recycles finished slots and hands the next batch over.
    void DispatchCompleted();

    bool CancelRequest(IFileRequest* request);
    bool CancelId(std::uint32_t id);
    bool CancelAll();

    // No block holds a queued, handed or done slot.
    bool IsIdle();

    // The result message's handler (main thread): wParam is the code, lParam the slot.
    // Slots that are not this loader's (a message left over from before Stop) are ignored.
    void OnFileLoaded(LPARAM slot, int code);

    // For tests and diagnostics.
    int GetBlockCount();
    int CountSlots(int state);

protected:
    virtual unsigned Run();

private:
    enum ESelect { SELECT_REQUEST, SELECT_ID, SELECT_ALL };

    bool Queue(const std::wstring& path, std::int32_t entryNumber, std::uint32_t id, IFileRequest* request);
    S_LOAD_BLOCK* AddBlock(int slots);
    S_LOAD_BLOCK* FirstBlock();
    S_LOAD_BLOCK* NextBlock(S_LOAD_BLOCK* block);
    void Cancel(ESelect select, IFileRequest* request, std::uint32_t id);
    bool IsWorkSignalled() const;
    void FreeSlot(S_LOAD_SLOT* slot);
    S_LOAD_SLOT* FindOwnSlot(LPARAM slot);
    void ReadLooseFile(S_LOAD_SLOT* slot);
    void ReadPackEntry(S_LOAD_SLOT* slot);
    void Post(int code, S_LOAD_SLOT* slot);
    void DeleteBlocks();

    S_LINK_LIST m_Blocks;
    int m_nSlotsPerBlock = 100;
    int m_nBatchSize = 10;
    std::thread m_Thread;
    HWND m_hWindow = nullptr;
    UINT m_nMessage = kResultMessage;
    HANDLE m_ahEvents[2] = {nullptr, nullptr};   // 0 quit, 1 work (manual reset)
    std::mutex m_BlockLock;                     // guards the block list only
    CPackFileList m_WorkerPacks;                // the worker's own pack files (limit 20)
};
