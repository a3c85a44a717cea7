/*
 * Counts timed entries down, fires them through a sink, and hands out the event objects from
 * linked blocks of 256. Alloc takes the first block with a free object and adds a block only when
 * none has one; Free finds the block by address and puts the index back into its free list. That
 * list runs through m_nNextFree inside the objects themselves. Blocks are linked and not moved, so
 * an object keeps its address until the pool is destroyed.
 */
#include "Client/SceneEvents/SceneEventPool.h"

#include <new>

// Leaves m_nNextFree untouched, so InitBlock and Free write the link after calling this.
void CSceneEvent::Clear()
{
    m_nInUse = 0;
    m_nEntryCount = 0;
    for (S_SCENE_EVENT_ENTRY& entry : m_aEntries)
        entry = S_SCENE_EVENT_ENTRY();
    m_nActorId = 0;
    m_nSecondId = 0;
    for (int32_t& p : m_anParams)
        p = 0;
    m_nHandle = 0;
    m_fLife = 0.0f;
    m_nDone = 0;
    m_nKind = 0;
}

void CSceneEvent::Init(int32_t kind, int32_t handle)
{
    // The pool's two fields have to survive Clear: with m_nInUse back at 0, Free would ignore the
    // object and Alloc's scan could hand it out a second time.
    const int32_t link = m_nNextFree;
    const int32_t inUse = m_nInUse;
    Clear();
    m_nNextFree = link;
    m_nInUse = inUse;
    m_nKind = kind;
    m_nHandle = handle;
    m_fLife = kLife;
}

bool CSceneEvent::AddEntry(float time, const S_TASK_MESSAGE& msg, int32_t sendAtOnce)
{
    // Fired entries are not reused: the count only grows until Clear, so an event takes sixteen
    // entries in its whole life.
    if (m_nEntryCount < 0 || m_nEntryCount >= kEntries)
        return false;
    S_SCENE_EVENT_ENTRY& entry = m_aEntries[m_nEntryCount++];
    entry.fTime = time;
    entry.msg = msg;
    entry.nSendAtOnce = sendAtOnce;
    entry.nAction = SCENE_EVENT_SEND_MESSAGE;
    return true;
}

bool CSceneEvent::AddEventEntry(float time, int32_t group, int32_t id)
{
    if (m_nEntryCount < 0 || m_nEntryCount >= kEntries)
        return false;
    S_SCENE_EVENT_ENTRY& entry = m_aEntries[m_nEntryCount++];
    entry.fTime = time;
    // FireEntry looks at the message before the action, so the message must be empty here or a
    // motion command could be played in place of the event.
    entry.msg = S_TASK_MESSAGE();
    entry.nEventGroup = group;
    entry.nEventId = id;
    entry.nAction = SCENE_EVENT_FIRE_EVENT;
    return true;
}

void CSceneEvent::UpdateTimers(float dt, ISceneEventSink& sink)
{
    // All sixteen slots are visited, since unused ones carry a negative time. Of the entries that
    // run out in the same call, the one added last fires first.
    for (int i = kEntries - 1; i >= 0; --i) {
        S_SCENE_EVENT_ENTRY& entry = m_aEntries[i];
        // Exactly 0 still counts as waiting, so an entry added with time 0 fires at the next
        // update.
        if (entry.fTime < 0.0f)
            continue;
        entry.fTime -= dt;
        if (entry.fTime <= 0.0f) {
            // Marked fired first: a handler that reaches back into the task sees it done.
            entry.fTime = -1.0f;
            FireEntry(entry, sink);
        }
    }
}

void CSceneEvent::FireEntry(S_SCENE_EVENT_ENTRY& entry, ISceneEventSink& sink)
{
    // Motion commands to the actor task are played here directly and never sent. Sub-ids 4 and
    // 5 mean other things to other tasks (effect commands 4 and 5 of the effect-command task),
    // so only the actor task's are taken; every other target gets its message.
    if ((entry.msg.nSubId == 4 || entry.msg.nSubId == 5) && entry.msg.nClassCode == kTaskActors.nClassCode &&
        entry.msg.nId == kTaskActors.nId) {
        sink.PlayMotion(entry.msg);
        return;
    }
    if (entry.nAction == SCENE_EVENT_SEND_MESSAGE)
        sink.Deliver(entry.msg, entry.nSendAtOnce != 0);
    else if (entry.nAction == SCENE_EVENT_FIRE_EVENT)
        sink.FireEvent(entry.nEventGroup, entry.nEventId);
}

CSceneEventPool::~CSceneEventPool()
{
    while (m_pFirst) {
        S_BLOCK* next = m_pFirst->pNext;
        delete m_pFirst;
        m_pFirst = next;
    }
}

void CSceneEventPool::InitBlock(S_BLOCK& block)
{
    for (int i = 0; i < kBlockSize; ++i) {
        block.aObjects[i].Clear();
        // Links 0 to 1, 1 to 2 and so on; 255 ends the list with -1.
        block.aObjects[i].m_nNextFree = i + 1 < kBlockSize ? i + 1 : -1;
    }
    block.nSize = kBlockSize;
    block.nFirstFree = 0;
    block.nFreeCount = kBlockSize;
}

CSceneEvent* CSceneEventPool::Alloc()
{
    S_BLOCK* block = m_pFirst;
    S_BLOCK* last = nullptr;
    int count = 0;
    for (; block; block = block->pNext, ++count) {
        // A full block has nFirstFree at -1 and is passed over.
        if (block->nFirstFree >= 0 && block->nFirstFree < block->nSize)
            break;
        last = block;
    }
    if (!block) {
        // When the loop ran out, count is the number of blocks and last is the tail: with 15
        // blocks a sixteenth is added, with 16 the call fails.
        if (count >= kMaxBlocks)
            return nullptr;
        block = new (std::nothrow) S_BLOCK;
        if (!block)
            return nullptr;
        InitBlock(*block);
        (last ? last->pNext : m_pFirst) = block;
    }
    const int32_t index = block->nFirstFree;
    CSceneEvent& object = block->aObjects[index];
    object.m_nInUse = 1;
    int32_t next = object.m_nNextFree;
    if (next < 0) {
        // The list ran dry: look for any object still free, after this one first.
        for (int32_t i = index + 1; i < block->nSize && next < 0; ++i)
            if (!block->aObjects[i].m_nInUse)
                next = i;
        for (int32_t i = 0; i < index && next < 0; ++i)
            if (!block->aObjects[i].m_nInUse)
                next = i;
    }
    block->nFirstFree = next;
    object.m_nNextFree = -1;
    --block->nFreeCount;
    return &object;
}

void CSceneEventPool::Free(CSceneEvent* object)
{
    for (S_BLOCK* block = m_pFirst; block; block = block->pNext) {
        if (object < block->aObjects || object >= block->aObjects + block->nSize)
            continue;
        // Freeing an object twice does nothing; otherwise nFreeCount would count it twice.
        if (!object->m_nInUse)
            return;
        const int32_t index = static_cast<int32_t>(object - block->aObjects);
        object->Clear();
        // The free list is kept in ascending order by linking behind the nearest free object
        // below. With 3 and 7 free, freeing 5 finds 3, gives 5 the link to 7 and points 3 at 5.
        int32_t below = -1;
        for (int32_t i = index - 1; i >= 0; --i)
            if (!block->aObjects[i].m_nInUse) {
                below = i;
                break;
            }
        if (below >= 0) {
            object->m_nNextFree = block->aObjects[below].m_nNextFree;
            block->aObjects[below].m_nNextFree = index;
        } else if (block->nFirstFree < 0 || block->nFirstFree > index) {
            // With nothing free below, the object becomes the new head, in front of a higher index
            // or of an empty list.
            object->m_nNextFree = block->nFirstFree;
            block->nFirstFree = index;
        }
        ++block->nFreeCount;
        return;
    }
}

// Pointers handed out earlier refer to free objects afterwards, so their holder must drop them
// first.
void CSceneEventPool::ResetAll()
{
    for (S_BLOCK* block = m_pFirst; block; block = block->pNext)
        InitBlock(*block);
}

int CSceneEventPool::GetBlockCount() const
{
    int n = 0;
    for (const S_BLOCK* block = m_pFirst; block; block = block->pNext)
        ++n;
    return n;
}

int CSceneEventPool::GetFreeCount() const
{
    int n = 0;
    for (const S_BLOCK* block = m_pFirst; block; block = block->pNext)
        n += block->nFreeCount;
    return n;
}
