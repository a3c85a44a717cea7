/*
 * Moves file reads through slots that circulate between the lists of their block: free, queued,
 * handed, done and back to free. Queue fills a slot, DispatchCompleted hands a batch to the
 * worker, the worker reads and posts a message, OnFileLoaded reports to the request, and later
 * DispatchCompleted calls recycle the slot. The work event decides who owns the handed lists: the
 * worker while it is set, the main thread once it is clear. Start has to come first, and both
 * DispatchCompleted and the window's messages have to keep running or requests stall.
 */
#include "Client/Data/FileLoader.h"

#include "Client/Data/Files/FileInputStream.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"

#include <new>

// ---- S_LINK_LIST -------------------------------------------------------------------------

void S_LINK_LIST::InsertBefore(S_LINK* where, S_LINK* link)
{
    // The new link's pointers are set first, since where->previous is overwritten last and is
    // needed until then to reach the old neighbour.
    link->previous = where->previous;
    link->next = where;
    where->previous->next = link;
    where->previous = link;
}

void S_LINK_LIST::InsertAfter(S_LINK* where, S_LINK* link)
{
    link->previous = where;
    link->next = where->next;
    where->next->previous = link;
    where->next = link;
}

// Clears both pointers, so a loop has to read next before unlinking; a link that is in no list
// passes through unchanged.
void S_LINK_LIST::Unlink(S_LINK* link)
{
    if (link->previous)
        link->previous->next = link->next;
    if (link->next)
        link->next->previous = link->previous;
    link->previous = nullptr;
    link->next = nullptr;
}

void S_LINK_LIST::Append(S_LINK* link)
{
    InsertBefore(&tail, link);
}

namespace {

// Valid only for a real slot's link: an empty list's First is its tail anchor, so callers check
// for that before casting.
S_LOAD_SLOT* SlotOf(S_LINK* link) { return reinterpret_cast<S_LOAD_SLOT*>(link); }

// The request is over unless it was cancelled (cancelling finished it already).
void FinishSlotRequest(S_LOAD_SLOT* slot)
{
    if (slot->request && slot->state != LOAD_SLOT_CANCELLED)
        slot->request->Finish(static_cast<std::uint32_t>(slot->id));
}

} // namespace

// ---- CFileLoader -------------------------------------------------------------------------

CFileLoader::CFileLoader() = default;

CFileLoader::~CFileLoader()
{
    Stop();
}

// The lock covers one step, not the whole walk. The returned pointer stays valid because blocks
// are only appended while the loader runs and are deleted after the worker has been joined.
S_LOAD_BLOCK* CFileLoader::FirstBlock()
{
    std::lock_guard<std::mutex> guard(m_BlockLock);
    return m_Blocks.IsEmpty() ? nullptr : reinterpret_cast<S_LOAD_BLOCK*>(m_Blocks.First());
}

S_LOAD_BLOCK* CFileLoader::NextBlock(S_LOAD_BLOCK* block)
{
    std::lock_guard<std::mutex> guard(m_BlockLock);
    S_LINK* next = block->link.next;
    return next == m_Blocks.End() ? nullptr : reinterpret_cast<S_LOAD_BLOCK*>(next);
}

S_LOAD_BLOCK* CFileLoader::AddBlock(int slots)
{
    if (slots < 1)
        return nullptr;
    S_LOAD_BLOCK* block = new (std::nothrow) S_LOAD_BLOCK();
    if (!block)
        return nullptr;
    try {
        // Sized once and not again: the lists and the posted messages hold addresses of elements
        // in this vector.
        block->slots.resize(static_cast<std::size_t>(slots));
    } catch (const std::bad_alloc&) {
        delete block;
        return nullptr;
    }
    for (S_LOAD_SLOT& slot : block->slots) {
        slot.block = block;
        block->free.Append(&slot.link);
    }
    // Published only once its free list is complete, as the worker may be walking the blocks at
    // this moment.
    std::lock_guard<std::mutex> guard(m_BlockLock);
    m_Blocks.Append(&block->link);
    return block;
}

bool CFileLoader::Start(HWND window, UINT message, int batchSize, int slotsPerBlock)
{
    if (IsRunning())
        return false;
    m_nBatchSize = batchSize;
    m_nSlotsPerBlock = slotsPerBlock;
    if (!AddBlock(slotsPerBlock))
        return false;
    m_hWindow = window;
    m_nMessage = message;
    for (HANDLE& event : m_ahEvents) {
        // Manual reset keeps the work event set for the whole batch; with auto reset it would
        // clear as the worker wakes, and the main thread would take the handed lists while they
        // are being read.
        event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!event)
            return false;
    }
    try {
        m_Thread = std::thread([this] { Run(); });
    } catch (...) {
        return false;
    }
    return true;
}

void CFileLoader::Stop()
{
    if (m_Thread.joinable()) {
        SetEvent(m_ahEvents[0]);
        // The worker looks at the quit event only between batches, so this waits for the batch in
        // progress. Closing the events or freeing the slots earlier would pull them from under it.
        m_Thread.join();
        // Results the worker posted but nobody handled name slots that are about to be freed;
        // a later loader may get its blocks at the same addresses, so drop them here.
        MSG msg;
        if (m_hWindow)
            while (PeekMessageW(&msg, m_hWindow, m_nMessage, m_nMessage, PM_REMOVE)) {
            }
    }
    for (HANDLE& event : m_ahEvents) {
        if (event)
            CloseHandle(event);
        event = nullptr;
    }
    DeleteBlocks();
}

void CFileLoader::DeleteBlocks()
{
    // The blocks are detached under the lock but their requests are finished outside it: if Finish
    // called back into the block walk, it would lock the same non-recursive mutex twice.
    std::vector<S_LOAD_BLOCK*> blocks;
    {
        std::lock_guard<std::mutex> guard(m_BlockLock);
        while (!m_Blocks.IsEmpty()) {
            S_LINK* link = m_Blocks.First();
            S_LINK_LIST::Unlink(link);
            blocks.push_back(reinterpret_cast<S_LOAD_BLOCK*>(link));
        }
    }
    for (S_LOAD_BLOCK* block : blocks) {
        for (S_LOAD_SLOT& slot : block->slots) {
            if (slot.id != -1 || slot.request)
                FinishSlotRequest(&slot);
            slot.request = nullptr;
        }
        delete block;
    }
}

bool CFileLoader::QueueFile(const std::wstring& path, std::uint32_t id, IFileRequest* request)
{
    return Queue(path, -1, id, request);
}

bool CFileLoader::QueueEntry(const std::wstring& packPath, std::uint32_t entryNumber, std::uint32_t id,
                             IFileRequest* request)
{
    // Entry numbers are kept signed, with -1 meaning a loose file; 0xFFFFFFFF would turn into that
    // -1.
    if (entryNumber > 0x7FFFFFFFu)
        return false;
    return Queue(packPath, static_cast<std::int32_t>(entryNumber), id, request);
}

bool CFileLoader::Queue(const std::wstring& path, std::int32_t entryNumber, std::uint32_t id, IFileRequest* request)
{
    // A request queued on a stopped loader would never be answered.
    if (!IsRunning())
        return false;
    S_LOAD_BLOCK* target = nullptr;
    for (S_LOAD_BLOCK* block = FirstBlock(); block; block = NextBlock(block)) {
        if (!block->free.IsEmpty()) {
            target = block;
            break;
        }
    }
    if (!target)
        target = AddBlock(m_nSlotsPerBlock);
    if (!target)
        return false;
    S_LOAD_SLOT* slot = SlotOf(target->free.First());
    try {
        // Copied while the slot is still on the free list, so a failed allocation leaves nothing
        // to undo.
        slot->path = path;
    } catch (const std::bad_alloc&) {
        return false;
    }
    S_LINK_LIST::Unlink(&slot->link);
    slot->request = request;
    slot->id = static_cast<std::int32_t>(id);
    slot->entryNumber = entryNumber;
    slot->state = LOAD_SLOT_QUEUED;
    target->queued.Append(&slot->link);
    return true;
}

bool CFileLoader::IsWorkSignalled() const
{
    // A timeout of 0 polls without waiting, and a manual-reset event stays set after the check.
    return m_ahEvents[1] && WaitForSingleObject(m_ahEvents[1], 0) == WAIT_OBJECT_0;
}

// The caller has to unlink the slot first; appending one that is still in a list would corrupt
// that list.
void CFileLoader::FreeSlot(S_LOAD_SLOT* slot)
{
    slot->path.clear();
    slot->buffer.Release();
    slot->request = nullptr;
    slot->id = -1;
    slot->entryNumber = -1;
    slot->state = LOAD_SLOT_FREE;
    slot->block->free.Append(&slot->link);
}

void CFileLoader::DispatchCompleted()
{
    for (S_LOAD_BLOCK* block = FirstBlock(); block; block = NextBlock(block)) {
        for (S_LINK* link = block->done.First(); link != block->done.End();) {
            S_LINK* next = link->next;
            S_LOAD_SLOT* slot = SlotOf(link);
            if (slot->state == LOAD_SLOT_FINISHED) {
                S_LINK_LIST::Unlink(link);
                FinishSlotRequest(slot);
                FreeSlot(slot);
            }
            link = next;
        }
    }
    // A set event means the worker is still on the last batch, so the handed lists are left alone
    // and no new batch starts.
    if (IsWorkSignalled() || !m_ahEvents[1])
        return;

    // The event is clear, so the worker is through with the handed slots. Their messages may or
    // may not have been handled yet; done holds each slot until it is marked finished, and a later
    // call frees it.
    for (S_LOAD_BLOCK* block = FirstBlock(); block; block = NextBlock(block)) {
        while (!block->handed.IsEmpty()) {
            S_LINK* link = block->handed.First();
            S_LINK_LIST::Unlink(link);
            block->done.Append(link);
        }
    }

    // The limit spans all blocks: with a batch of 10 and 25 wanted slots, successive batches carry
    // 10, 10 and 5. Abandoned ones are finished on the spot and do not count.
    int handed = 0;
    for (S_LOAD_BLOCK* block = FirstBlock(); block && handed < m_nBatchSize; block = NextBlock(block)) {
        while (!block->queued.IsEmpty() && handed < m_nBatchSize) {
            S_LINK* link = block->queued.First();
            S_LINK_LIST::Unlink(link);
            S_LOAD_SLOT* slot = SlotOf(link);
            const bool wanted = slot->state != LOAD_SLOT_CANCELLED && slot->id != -1 && slot->request
                                && slot->request->IsAbandoned(static_cast<std::uint32_t>(slot->id)) == 0;
            if (wanted) {
                slot->state = LOAD_SLOT_HANDED;
                block->handed.Append(link);
                ++handed;
            } else {
                FinishSlotRequest(slot);
                FreeSlot(slot);
            }
        }
    }
    // Set last, since from here on the worker may walk the handed lists.
    if (handed > 0)
        SetEvent(m_ahEvents[1]);
}

void CFileLoader::Cancel(ESelect select, IFileRequest* request, std::uint32_t id)
{
    auto selected = [&](const S_LOAD_SLOT* slot) {
        switch (select) {
        case SELECT_REQUEST: return slot->request == request;
        case SELECT_ID: return slot->id == static_cast<std::int32_t>(id);
        default: return true;
        }
    };
    // The slot stays in its list, because a message naming it may be on its way; OnFileLoaded then
    // marks it finished without calling the request.
    auto cancelInPlace = [](S_LOAD_SLOT* slot) {
        FinishSlotRequest(slot);
        slot->state = LOAD_SLOT_CANCELLED;
        slot->id = -1;
        slot->request = nullptr;
    };
    for (S_LOAD_BLOCK* block = FirstBlock(); block; block = NextBlock(block)) {
        // The slot is back on the free list before its request hears Finish, so a request
        // that queues or cancels from inside Finish finds the lists consistent.
        for (S_LINK* link = block->queued.First(); link != block->queued.End();) {
            S_LOAD_SLOT* slot = SlotOf(link);
            if (!selected(slot)) {
                link = link->next;
                continue;
            }
            S_LINK_LIST::Unlink(link);
            IFileRequest* finished = slot->state != LOAD_SLOT_CANCELLED ? slot->request : nullptr;
            const std::uint32_t finishedId = static_cast<std::uint32_t>(slot->id);
            FreeSlot(slot);
            if (finished)
                finished->Finish(finishedId);
            // Starts over from the front, because Finish may have changed the list and a saved
            // next link could be gone.
            link = block->queued.First();
        }
        for (S_LINK* link = block->done.First(); link != block->done.End(); link = link->next) {
            S_LOAD_SLOT* slot = SlotOf(link);
            if (slot->state != LOAD_SLOT_CANCELLED && slot->state != LOAD_SLOT_FINISHED && selected(slot))
                cancelInPlace(slot);
        }
        // The worker owns the handed slots while the work event is set.
        while (IsWorkSignalled())
            Sleep(1);
        // The worker has already been through these, so cancelling only keeps the result from
        // being reported.
        for (S_LINK* link = block->handed.First(); link != block->handed.End(); link = link->next) {
            S_LOAD_SLOT* slot = SlotOf(link);
            if (slot->state != LOAD_SLOT_CANCELLED && slot->state != LOAD_SLOT_FINISHED && selected(slot))
                cancelInPlace(slot);
        }
    }
}

bool CFileLoader::CancelRequest(IFileRequest* request)
{
    Cancel(SELECT_REQUEST, request, 0);
    return true;
}

bool CFileLoader::CancelId(std::uint32_t id)
{
    Cancel(SELECT_ID, nullptr, id);
    return true;
}

bool CFileLoader::CancelAll()
{
    Cancel(SELECT_ALL, nullptr, 0);
    return true;
}

// Finished slots count until they are recycled: one finished while on a handed list needs two
// DispatchCompleted calls, the first to move it to done and the second to free it.
bool CFileLoader::IsIdle()
{
    for (S_LOAD_BLOCK* block = FirstBlock(); block; block = NextBlock(block)) {
        if (!block->queued.IsEmpty() || !block->handed.IsEmpty() || !block->done.IsEmpty())
            return false;
    }
    return true;
}

// Compares the address with each block's range and reads nothing through it, as a leftover message
// may carry the address of freed memory.
S_LOAD_SLOT* CFileLoader::FindOwnSlot(LPARAM value)
{
    const auto* wanted = reinterpret_cast<const S_LOAD_SLOT*>(value);
    for (S_LOAD_BLOCK* block = FirstBlock(); block; block = NextBlock(block)) {
        if (block->slots.empty())
            continue;
        const S_LOAD_SLOT* first = block->slots.data();
        const S_LOAD_SLOT* last = first + block->slots.size();
        if (wanted >= first && wanted < last)
            return const_cast<S_LOAD_SLOT*>(wanted);
    }
    return nullptr;
}

void CFileLoader::OnFileLoaded(LPARAM value, int code)
{
    S_LOAD_SLOT* slot = FindOwnSlot(value);
    // The worker posts each handed slot once; a message for a slot in any other state is a
    // duplicate or left over from an earlier use of the slot, and must not finish its request.
    if (!slot || (slot->state != LOAD_SLOT_HANDED && slot->state != LOAD_SLOT_CANCELLED))
        return;
    if (slot->state != LOAD_SLOT_CANCELLED) {
        if (slot->id != -1 && slot->request
            && slot->request->IsAbandoned(static_cast<std::uint32_t>(slot->id)) == 0) {
            if (code != LOAD_RESULT_READ)
                slot->request->OnFailed(static_cast<std::uint32_t>(slot->id), code);
            else
                slot->request->OnLoaded(static_cast<std::uint32_t>(slot->id), slot->buffer);
            slot->buffer.Release();
        }
        // Tested again because OnLoaded or OnFailed may have cancelled this request, which already
        // finished it and cleared the field.
        if (slot->request)
            slot->request->Finish(static_cast<std::uint32_t>(slot->id));
    }
    // Only marked here, not unlinked: the worker may still be walking the handed list this slot is
    // on.
    slot->state = LOAD_SLOT_FINISHED;
    slot->id = -1;
    slot->request = nullptr;
}

int CFileLoader::GetBlockCount()
{
    int count = 0;
    for (S_LOAD_BLOCK* block = FirstBlock(); block; block = NextBlock(block))
        ++count;
    return count;
}

int CFileLoader::CountSlots(int state)
{
    int count = 0;
    for (S_LOAD_BLOCK* block = FirstBlock(); block; block = NextBlock(block)) {
        for (const S_LOAD_SLOT& slot : block->slots)
            count += slot.state == state ? 1 : 0;
    }
    return count;
}

// ---- worker thread -----------------------------------------------------------------------

unsigned CFileLoader::Run()
{
    for (;;) {
        // With both events set the lower index is returned, so quit wins and slots not yet read
        // are finished by DeleteBlocks.
        const DWORD woke = WaitForMultipleObjects(2, m_ahEvents, FALSE, INFINITE);
        if (woke == WAIT_OBJECT_0)
            break;
        if (woke != WAIT_OBJECT_0 + 1)
            continue;
        for (S_LOAD_BLOCK* block = FirstBlock(); block; block = NextBlock(block)) {
            for (S_LINK* link = block->handed.First(); link != block->handed.End(); link = link->next) {
                S_LOAD_SLOT* slot = SlotOf(link);
                if (slot->entryNumber == -1)
                    ReadLooseFile(slot);
                else
                    ReadPackEntry(slot);
            }
        }
        // Cleared only after the last slot, as this gives the handed lists back to the main
        // thread.
        ResetEvent(m_ahEvents[1]);
    }
    m_WorkerPacks.Clear();
    return 0;
}

// Posting returns at once. Sending would wait for the window's thread, which may itself be waiting
// for the worker in Stop or Cancel.
void CFileLoader::Post(int code, S_LOAD_SLOT* slot)
{
    if (m_hWindow && IsWindow(m_hWindow))
        PostMessageW(m_hWindow, m_nMessage, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(slot));
}

void CFileLoader::ReadLooseFile(S_LOAD_SLOT* slot)
{
    CFileInputStream stream;
    if (!stream.Open(slot->path.c_str())) {
        Post(LOAD_RESULT_CANNOT_OPEN, slot);
        return;
    }
    // Runs on the worker thread; the slot's buffer is the worker's to fill until the message is
    // posted.
    const bool read = slot->request->Read(static_cast<std::uint32_t>(slot->id), &stream, slot->buffer);
    stream.Close();
    Post(read ? LOAD_RESULT_READ : LOAD_RESULT_CANNOT_READ, slot);
}

void CFileLoader::ReadPackEntry(S_LOAD_SLOT* slot)
{
    CPackFile* pack = m_WorkerPacks.Find(slot->path);
    if (!pack) {
        std::unique_ptr<CPackFile> opened(new (std::nothrow) CPackFile(20));
        if (!opened || !opened->Open(slot->path.c_str())) {
            Post(LOAD_RESULT_CANNOT_OPEN, slot);
            return;
        }
        pack = opened.get();
        m_WorkerPacks.Add(std::move(opened));
    }
    CPackEntryHandle handle;
    // An empty entry is reported as unreadable, code 7, whereas a pack that will not open gives 6.
    if (!pack->GetEntry(static_cast<std::uint32_t>(slot->entryNumber), handle) || handle.size == 0) {
        handle.Release();
        Post(LOAD_RESULT_CANNOT_READ, slot);
        return;
    }
    bool read = false;
    {
        CMemoryBlockInputStream stream(handle.buffer);
        read = slot->request->Read(static_cast<std::uint32_t>(slot->id), &stream, slot->buffer);
        stream.Close();
    }
    handle.Release();
    Post(read ? LOAD_RESULT_READ : LOAD_RESULT_CANNOT_READ, slot);
}
