/*
 * Collects the model parts of one frame into buckets and sorts their mesh items into a single
 * entry array, opaque groups first and alpha groups behind them. Begin takes a frame block from
 * the shared pool, Push adds linked records to it and counts entries per group, and End turns
 * those counts into write positions, fills the entries and draw items and gives the block back.
 * Entries and draw items live in the block from Init, so they stay readable after End until the
 * next Begin or Release. Parts with a batch group share one record per queue, which decides how
 * many instances a draw item covers.
 */
#include "Client/Render/Passes/RenderQueue.h"

#include <cstddef>
#include <cstring>

#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"

namespace {

// The pool every queue's frame blocks come from, set up by the first queue and reset by the last.
alignas(16) uint8_t s_abPool[kQueuePoolBytes];
// Made on first use, so queues that are statics of other files may be constructed first.
qel2::CSafeMemoryAllocator& Pool()
{
    // The first queue's constructor builds this before it finishes itself, so at exit the pool is
    // destroyed after the queues that are statics.
    static qel2::CSafeMemoryAllocator pool;
    return pool;
}
int32_t s_nLiveQueues = 0;
int32_t s_nNextKey = 0;

// One count word, three header words and the count word behind the last record make five; one word
// is spare.
constexpr uint32_t kFrameHeaderWords = 6;
// Records start on 8-byte boundaries, which may cost one word each.
constexpr uint32_t kItemWords = ArenaWords(sizeof(S_QUEUE_ITEM)) + 1;
constexpr uint32_t kBatchWords = ArenaWords(sizeof(qel2::S_MODEL_BATCH_RECORD)) + 1;

static_assert(offsetof(qel2::S_MODEL_BATCH_RECORD, bucket) == 0, "the batch group finds records by their bucket");

// Where a mesh-group item of a queued part goes: 0 opaque, 1 alpha.
int AlphaSide(int32_t kind, uint32_t index, uint32_t opaqueItems)
{
    if (kind == QUEUE_KIND_ALPHA_ONLY)
        return 1;
    if (kind == QUEUE_KIND_OPAQUE_ONLY)
        return 0;
    return index < opaqueItems ? 0 : 1;
}

// Called when a part is queued and again when its entries are written. The model's data and group
// must not change in between, because the places were reserved from the first reading.
const qel2::S_MODEL_GROUP* PartGroup(const qel2::CModelInstance* model, uint32_t pass, uint32_t part)
{
    const qel2::CModelData* data = model->GetModelData();
    return data ? data->GetGroup(static_cast<int>(pass), part) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Frame arena

uint32_t ArenaInit(S_FRAME_ARENA* arena, void* block, uint32_t bytes)
{
    // Below four bytes there is no room even for the count word. The null cursor makes every later
    // take fail.
    if (!block || bytes < 4) {
        *arena = {nullptr, 0, 0};
        return 0;
    }
    uint32_t* words = static_cast<uint32_t*>(block);
    words[0] = 0;
    *arena = {words + 1, 1, bytes / 4};
    return arena->nCapacity;
}

// Takes three words and writes their number into the second; the other two keep what the block
// held.
uint32_t* ArenaPushHeader(S_FRAME_ARENA* arena)
{
    if (!arena->pCursor || arena->nCapacity - arena->nUsed < 3)
        return nullptr;
    uint32_t* start = arena->pCursor;
    arena->pCursor += 3;
    arena->nUsed += 3;
    start[1] = 3;
    // The header may end exactly at the capacity, and then there is no word left for the count.
    if (arena->nUsed < arena->nCapacity)
        *arena->pCursor = 0;
    return start;
}

// Hands out zeroed words on an 8-byte boundary, or null with the arena unchanged. Callers rely on
// the zeroes for the fields they do not set.
void* ArenaTake(S_FRAME_ARENA* arena, uint32_t words)
{
    if (!arena->pCursor || words == 0)
        return nullptr;
    const uint32_t pad = (reinterpret_cast<uintptr_t>(arena->pCursor) & 7) ? 1 : 0;
    const uint64_t need = uint64_t(words) + pad;
    // The count word after the record needs a word of its own.
    if (need + 1 > uint64_t(arena->nCapacity - arena->nUsed))
        return nullptr;
    // Read before the memset: without padding the record starts on this very word and would wipe
    // the running count, which moves behind the record.
    const uint32_t count = *arena->pCursor;
    uint32_t* record = arena->pCursor + pad;
    std::memset(record, 0, size_t(words) * 4);
    arena->pCursor += need;
    arena->nUsed += static_cast<uint32_t>(need);
    *arena->pCursor = count + static_cast<uint32_t>(need);
    return record;
}

// ---------------------------------------------------------------------------------------------
// Life

CRenderQueue::CRenderQueue()
{
    if (s_nLiveQueues++ == 0)
        Pool().Init(s_abPool, kQueuePoolBytes, 4, 4, 16);
    // Keys start at 1 and are not handed out again when a queue dies, so batch groups can tell the
    // queues apart.
    m_nKey = ++s_nNextKey;
}

CRenderQueue::~CRenderQueue()
{
    // Must come before the pool is reset, since closing an open frame still frees its block into
    // the pool.
    Release();
    if (--s_nLiveQueues == 0)
        Pool().Reset();
}

int32_t CRenderQueue::GetLiveCount()
{
    return s_nLiveQueues;
}

uint32_t CRenderQueue::FrameBlockBytes(int32_t itemLimit, int32_t batchLimit)
{
    const uint64_t words = kFrameHeaderWords + uint64_t(itemLimit > 0 ? itemLimit : 0) * kItemWords +
                           uint64_t(batchLimit > 0 ? batchLimit : 0) * kBatchWords;
    // Saturates instead of wrapping, so an oversized request cannot turn into a small block.
    return words * 4 > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(words * 4);
}

// Closing an open frame runs the full sort, so the queued models must still be alive here, as must
// the allocator given to Init.
void CRenderQueue::Release()
{
    // A frame left open gives its records back first, so no batch group keeps pointers into it.
    End();
    if (m_pBlock && m_pAllocator)
        m_pAllocator->Free(m_pBlock);
    m_pBlock = nullptr;
    m_ppBuckets = nullptr;
    m_pEntries = nullptr;
    m_pDrawItems = nullptr;
    m_nBucketCount = m_nEntryCapacity = m_nItemCapacity = 0;
    m_nOpaqueTotal = m_nAlphaTotal = m_nDrawItemCount = 0;
    m_nOpaqueStart = m_nOpaqueCount = m_nAlphaStart = m_nAlphaCount = 0;
}

bool CRenderQueue::Init(qel2::IMemoryAllocator* allocator, int32_t bucketCount, int32_t entryCapacity,
                        int32_t itemCapacity)
{
    // A second Init starts from nothing. If it then fails, no block is left and Begin refuses to
    // open.
    Release();
    if (!allocator || bucketCount <= 0 || entryCapacity <= 0 || itemCapacity <= 0)
        return false;
    const uint64_t bytes = uint64_t(bucketCount) * sizeof(S_QUEUE_ITEM*) + uint64_t(entryCapacity) * sizeof(S_QUEUE_ENTRY) +
                           uint64_t(itemCapacity) * sizeof(S_QUEUE_DRAW_ITEM);
    if (bytes > 0x7FFFFFFFu)
        return false;
    void* block = allocator->Alloc(static_cast<uint32_t>(bytes));
    if (!block)
        return false;
    std::memset(block, 0, size_t(bytes));
    m_pAllocator = allocator;
    m_pBlock = block;
    uint8_t* p = static_cast<uint8_t*>(block);
    // The three arrays follow each other without padding: each element type contains pointers and
    // nothing stricter, so each array ends on a boundary the next one can use.
    m_ppBuckets = reinterpret_cast<S_QUEUE_ITEM**>(p);
    p += size_t(bucketCount) * sizeof(S_QUEUE_ITEM*);
    m_pEntries = reinterpret_cast<S_QUEUE_ENTRY*>(p);
    p += size_t(entryCapacity) * sizeof(S_QUEUE_ENTRY);
    m_pDrawItems = reinterpret_cast<S_QUEUE_DRAW_ITEM*>(p);
    m_nBucketCount = bucketCount;
    m_nEntryCapacity = entryCapacity;
    m_nItemCapacity = itemCapacity;
    m_nOpenItems = -1;
    // One bucket has depth 0 (the scale would divide by zero).
    m_fBucketScale = bucketCount > 1 ? 1.0f / float(bucketCount - 1) : 0.0f;
    m_nOpaqueStart = 0;
    m_nOpaqueCount = entryCapacity;
    m_nAlphaStart = 0;
    m_nAlphaCount = entryCapacity;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Frame

bool CRenderQueue::Begin(int32_t itemLimit, int32_t batchLimit)
{
    // Nothing is touched unless the frame can open.
    if (IsOpen() || !m_pBlock || s_nLiveQueues == 0 || !Pool().IsInitialised())
        return false;
    if (itemLimit < 0 || itemLimit > m_nItemCapacity)
        itemLimit = m_nItemCapacity;
    if (batchLimit < 0)
        batchLimit = kDefaultBatchLimit;
    // A batch record is only made together with a queued item, so more records than items could
    // not be used.
    if (batchLimit > itemLimit)
        batchLimit = itemLimit;
    const uint32_t bytes = FrameBlockBytes(itemLimit, batchLimit);
    void* block = Pool().Alloc(bytes);
    if (!block)
        return false;
    m_pFrameBlock = block;
    m_nArenaWords = ArenaInit(&m_FrameArena, block, bytes);
    m_pArenaStart = ArenaPushHeader(&m_FrameArena);
    m_pArena = &m_FrameArena;
    m_nOpenItems = 0;
    // The last frame's counts were kept for drawing until now; from here its entries may no longer
    // be drawn.
    std::memset(m_anGroupCounts, 0, sizeof(m_anGroupCounts));
    m_nOpaqueTotal = m_nAlphaTotal = 0;
    m_nDrawItemCount = 0;
    m_nBatchLimit = batchLimit;
    m_nBatchRecords = 0;
    m_nAllowance = itemLimit;
    return true;
}

int32_t CRenderQueue::Push(qel2::CModelInstance* model, int32_t bucket, int32_t kind, int32_t pass,
                           int16_t stateValue, int16_t keyOffset, const float* colour)
{
    if (!m_pArena || m_nAllowance <= 0)
        return 0;
    // Spent before the part is examined, so a part that Add refuses uses up allowance too.
    --m_nAllowance;
    return Add(model, bucket, kind, pass, stateValue, keyOffset, colour) ? 1 : 0;
}

// Tests the limits before it links or counts anything, so a refused part leaves no trace in the
// buckets and group counts. Bad arguments and a missing group are refused without counting a drop.
bool CRenderQueue::Add(qel2::CModelInstance* model, int32_t bucket, int32_t kind, int32_t pass, int16_t stateValue,
                       int16_t keyOffset, const float* colour)
{
    if (!model || bucket < 0 || bucket >= m_nBucketCount || kind < 0 || kind > 2 || pass < 0 || pass > 1)
        return false;
    const uint32_t part = model->GetGroupIndex();
    const qel2::S_MODEL_GROUP* group = PartGroup(model, uint32_t(pass), part);
    // The part number is stored in one byte.
    if (!group || part > 0xFF)
        return false;
    const qel2::CModelData* data = model->GetModelData();
    const uint64_t groupItems = uint64_t(group->nItems0) + group->nItems1;

    // Entries this part writes; items whose key falls outside the groups are skipped.
    uint32_t wanted = 0;
    // With key offset 60, an item of pass slot 3 gets key 63 and is kept; slot 4 gives 64 and is
    // skipped.
    for (uint64_t i = 0; i < groupItems; ++i) {
        const qel2::S_MODEL_ITEM* it = data->GetItem(group, static_cast<uint32_t>(i));
        const int64_t key = int64_t(keyOffset) + (it ? int64_t(it->nPass) : -1);
        if (it && key >= 0 && key < kQueueKeyGroups)
            ++wanted;
        else
            ++m_nDrops;
    }
    // A part with nothing left to draw is not queued (its skipped items are counted above).
    if (wanted == 0)
        return false;
    // Every entry is reserved here, which keeps the write positions of Flush inside the array.
    if (uint64_t(m_nOpaqueTotal) + m_nAlphaTotal + wanted > uint64_t(m_nEntryCapacity)) {
        ++m_nDrops;
        return false;
    }

    qel2::CModelBatchGroup* batchGroup = model->GetDrawInputs().pBatchGroup;
    // List 1, part 2 becomes slot 10. The value is used only with a batch record, which needs a
    // part below 8.
    const uint32_t slot = uint32_t(pass) * qel2::kBatchParts + part;
    qel2::S_MODEL_BATCH_RECORD* record = nullptr;
    if (batchGroup) {
        // Batch records cover 8 parts of 2 lists; the counts are 16-bit.
        record = part < qel2::kBatchParts ? batchGroup->Find(m_nKey) : nullptr;
        // One more part would wrap the 16-bit total to 0, and Flush takes 0 to mean that the
        // record is finished.
        if (part >= qel2::kBatchParts || (record && record->nRemainingTotal == 0xFFFF) ||
            (!record && m_nBatchRecords >= m_nBatchLimit)) {
            ++m_nDrops;
            return false;
        }
    }

    S_QUEUE_ITEM* item = static_cast<S_QUEUE_ITEM*>(ArenaTake(m_pArena, ArenaWords(sizeof(S_QUEUE_ITEM))));
    if (!item) {
        ++m_nDrops;
        return false;
    }
    if (batchGroup && !record) {
        record = static_cast<qel2::S_MODEL_BATCH_RECORD*>(
            ArenaTake(m_pArena, ArenaWords(sizeof(qel2::S_MODEL_BATCH_RECORD))));
        // The item taken just before stays unlinked in the arena and goes back with the frame
        // block.
        if (!record) {
            ++m_nDrops;
            return false;
        }
        record->bucket.anStart[0] = 0xFFFF;
        // Later parts of the same group find the record under this key. It points into the frame
        // block, so Flush has to drop it before the block is freed.
        batchGroup->Register(m_nKey, record);
        ++m_nBatchRecords;
    }

    item->nPass = static_cast<uint8_t>(pass);
    item->nPart = static_cast<uint8_t>(part);
    item->nKind = static_cast<int16_t>(kind);
    // With 5 buckets the scale is 0.25: bucket 3 has depth 0.75 and the last one 1.
    item->fDepth = m_fBucketScale * float(bucket);
    item->nState = stateValue;
    item->nKeyOffset = keyOffset;
    // Only the pointer is kept, here and in the draw item, so the four floats must stay valid
    // until the queue has been drawn.
    item->pColour = colour;
    item->pModel = model;
    item->pNodes = model->GetNodeMatrices();
    item->pLinkedNodes = model->GetParent() ? model->GetParent()->GetNodeMatrices() : nullptr;
    item->pExternalPalette = model->GetDrawInputs().pExternalPalette;
    if (record) {
        ++record->bucket.anCount[slot];
        ++record->nRemainingTotal;
        item->pBatch = record;
        item->pTransform = GetModelTransform(model);
    }
    // Linked in at the head, so within a bucket the part pushed last is visited first.
    item->pNext = m_ppBuckets[bucket];
    m_ppBuckets[bucket] = item;

    ++m_nOpenItems;
    // Must apply the same key test as the counting loop above and as WriteEntries; otherwise
    // groups would run into each other or keep unfilled places.
    for (uint64_t i = 0; i < groupItems; ++i) {
        const qel2::S_MODEL_ITEM* it = data->GetItem(group, static_cast<uint32_t>(i));
        const int64_t key = int64_t(keyOffset) + (it ? int64_t(it->nPass) : -1);
        if (!it || key < 0 || key >= kQueueKeyGroups)
            continue;
        const int side = AlphaSide(kind, static_cast<uint32_t>(i), group->nItems0);
        ++m_anGroupCounts[side][key];
        ++(side ? m_nAlphaTotal : m_nOpaqueTotal);
    }
    return true;
}

void CRenderQueue::End()
{
    if (!IsOpen())
        return;
    // Reads items and batch records in the frame block, so it has to run before that block is
    // freed.
    Flush();
    ArenaInit(&m_FrameArena, nullptr, 0);
    m_pArena = nullptr;
    m_pArenaStart = nullptr;
    m_nAllowance = 0;
    if (m_pFrameBlock)
        Pool().Free(m_pFrameBlock);
    m_pFrameBlock = nullptr;
}

void CRenderQueue::WriteEntries(const S_QUEUE_ITEM& item, S_QUEUE_DRAW_ITEM* drawItem, int32_t* opaqueCursor,
                                int32_t* alphaCursor)
{
    const qel2::S_MODEL_GROUP* group = PartGroup(item.pModel, item.nPass, item.nPart);
    if (!group)
        return;
    const qel2::CModelData* data = item.pModel->GetModelData();
    const uint32_t total = group->nItems0 + group->nItems1;
    // Opaque items go up in order, alpha items down from the last; kind 1 writes all alpha.
    auto put = [&](uint32_t i) {
        const qel2::S_MODEL_ITEM* it = data->GetItem(group, i);
        const int64_t key = int64_t(item.nKeyOffset) + (it ? int64_t(it->nPass) : -1);
        if (!it || key < 0 || key >= kQueueKeyGroups)
            return;
        const int side = AlphaSide(item.nKind, i, group->nItems0);
        // Opaque places fill upwards and alpha places downwards. In an alpha group the parts of
        // higher buckets therefore stand before those of lower ones, the reverse of an opaque
        // group.
        const int32_t at = side ? alphaCursor[key]-- : opaqueCursor[key]++;
        if (at >= 0 && at < m_nEntryCapacity)
            m_pEntries[at] = {it, drawItem};
    };
    // Walking backwards against the falling cursor restores the part's own order: items 2, 1, 0 go
    // to places 9, 8, 7 and read 0, 1, 2 from 7 up.
    if (item.nKind == QUEUE_KIND_ALPHA_ONLY) {
        for (uint32_t i = total; i-- > 0;)
            put(i);
    } else if (item.nKind == QUEUE_KIND_OPAQUE_ONLY) {
        for (uint32_t i = 0; i < total; ++i)
            put(i);
    } else {
        for (uint32_t i = 0; i < group->nItems0 && i < total; ++i)
            put(i);
        for (uint32_t i = total; i-- > group->nItems0;)
            put(i);
    }
}

void CRenderQueue::Flush()
{
    int32_t opaqueCursor[kQueueKeyGroups];
    int32_t alphaCursor[kQueueKeyGroups];
    int32_t next = 0;
    // Opaque counts of 2 and 3 in groups 0 and 1 give the starts 0 and 2, with group 2 beginning
    // at 5.
    for (int k = 0; k < kQueueKeyGroups; ++k) {
        opaqueCursor[k] = next;
        next += m_anGroupCounts[0][k];
    }
    // Alpha cursors start at the last place of their group. With 5 opaque entries, 1 alpha entry
    // in group 62 and 2 in group 63, the cursors are 5 and 7.
    int32_t top = m_nOpaqueTotal + m_nAlphaTotal - 1;
    for (int k = kQueueKeyGroups - 1; k >= 0; --k) {
        alphaCursor[k] = top;
        top -= m_anGroupCounts[1][k];
    }

    for (int32_t b = 0; b < m_nBucketCount; ++b) {
        for (S_QUEUE_ITEM* item = m_ppBuckets[b]; item; item = item->pNext) {
            qel2::CModelBatchGroup* batchGroup = item->pModel->GetDrawInputs().pBatchGroup;
            bool emits = true;
            int16_t count = 0;
            int16_t first = 0;
            const float* colour = item->pColour;
            qel2::S_MODEL_BATCH_RECORD* record = item->pBatch;
            if (record && batchGroup) {
                // Runs before the counts are taken down, so the batch group sees the full number
                // of parts per slot.
                if (!record->bPrepared)
                    batchGroup->Prepare(record);
                const uint32_t slot = item->nPass * qel2::kBatchParts + item->nPart;
                // From here the count means parts of this slot still to come, which is what
                // TestEmit receives.
                --record->bucket.anCount[slot];
                --record->nRemainingTotal;
                const uint32_t instance = uint32_t(record->bucket.anStart[slot]) + record->anPending[slot];
                emits = batchGroup->TestEmit(item->pModel, item->pTransform, item->nPass, item->nPart, instance,
                                             record->bucket.anCount[slot]);
                ++record->anPending[slot];
                // If a slot starts at 4 and only its third part emits, the parts are instances 4,
                // 5 and 6. The draw item gets first 4 and count 3, and the slot goes on from 7.
                if (emits) {
                    count = static_cast<int16_t>(record->anPending[slot]);
                    first = static_cast<int16_t>(record->bucket.anStart[slot]);
                    record->bucket.anStart[slot] = static_cast<uint16_t>(record->bucket.anStart[slot] + count);
                    record->anPending[slot] = 0;
                    // A batched draw item carries no colour of its own.
                    colour = nullptr;
                }
                if (record->nRemainingTotal == 0)
                    batchGroup->Drop(m_nKey);
            } else if (batchGroup) {
                // Reached only when the model had no batch group at Push but has one now.
                count = static_cast<int16_t>(batchGroup->GetCountWord());
            }
            S_QUEUE_DRAW_ITEM* drawItem = nullptr;
            // A queued part makes at most one draw item, and Begin clips the allowance to this
            // capacity.
            if (emits && m_nDrawItemCount < m_nItemCapacity) {
                drawItem = &m_pDrawItems[m_nDrawItemCount++];
                *drawItem = {item->pNodes,  item->pLinkedNodes, item->pExternalPalette, colour, item->nState,
                             item->nKeyOffset, count,           first,                  item->pModel};
            }
            // Also needed without a draw item: the places are already reserved, and skipping them
            // would leave entries of an earlier frame there.
            WriteEntries(*item, drawItem, opaqueCursor, alphaCursor);
        }
        // The items vanish with the frame block, so the heads must not survive into the next
        // frame.
        m_ppBuckets[b] = nullptr;
    }
    m_nOpenItems = -1;
    m_pArena = nullptr;
}

int32_t CRenderQueue::GetGroupCount(int alpha, int key) const
{
    return (alpha == 0 || alpha == 1) && key >= 0 && key < kQueueKeyGroups ? m_anGroupCounts[alpha][key] : 0;
}

// Clips the range to what was queued: with 10 opaque entries, start 8 and count 5 give 2.
int32_t CRenderQueue::OpaqueDrawCount() const
{
    if (m_nOpaqueStart < 0 || m_nOpaqueStart >= m_nOpaqueTotal)
        return 0;
    const int32_t n = m_nOpaqueTotal - m_nOpaqueStart;
    return n < m_nOpaqueCount ? n : m_nOpaqueCount;
}

// The start is relative to the first alpha entry, not to the beginning of the entry array.
int32_t CRenderQueue::AlphaDrawCount() const
{
    if (m_nAlphaStart < 0 || m_nAlphaStart >= m_nAlphaTotal)
        return 0;
    const int32_t n = m_nAlphaTotal - m_nAlphaStart;
    return n < m_nAlphaCount ? n : m_nAlphaCount;
}

// ---------------------------------------------------------------------------------------------

const S_MATRIX44* GetModelTransform(const qel2::CModelInstance* model)
{
    if (!model)
        return nullptr;
    const qel2::S_MODEL_DRAW_INPUTS& in = model->GetDrawInputs();
    if (in.pExplicitMatrix)
        return in.pExplicitMatrix;
    const qel2::CModelInstance* linked = model->GetParent();
    if (!linked)
        return nullptr;
    int32_t node = -1;
    if (in.nBoneIndex >= 0) {
        node = linked->MapIndex(static_cast<uint32_t>(in.nBoneIndex));
    } else if (model->GetNodeRecords() && model->GetNodeCount() > 0) {
        // The part's own node word: a node number, or with its sign bit an index of the linked
        // model's node map.
        const uint32_t d = static_cast<uint32_t>(model->GetNodeRecords()[0].nParent);
        // 0x80000005 looks up index 5 of the node map, while plain 5 is node 5 itself.
        node = (d & 0x80000000u) ? linked->MapIndex(d & 0x7FFFFFFFu) : static_cast<int32_t>(d);
    }
    if (node < 0 || uint32_t(node) >= linked->GetMatrixCount())
        return nullptr;
    // Points into the linked model's own array, so it is valid only as long as that array is.
    return linked->GetNodeMatrices() + node;
}
