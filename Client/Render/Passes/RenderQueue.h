#pragma once
// A render queue: the model parts one pass draws in one frame. Items are pushed into buckets
// chosen by the caller; End walks the buckets in ascending order and writes every mesh-group
// item of every queued part into 64 opaque groups (ascending inside a group) and 64 alpha groups
// (descending inside a group), keyed by the item's pass slot plus the queued item's key offset.
// Queued parts of one batching model are merged into one draw item with an instance count.
// Per-frame records come from one pool of 3 MB that every queue shares; the bucket, entry and
// draw-item arrays are sized once by Init. Drawing the result: RenderQueue_Draw.cpp.
//
// Every limit is checked: a key outside 0..63 skips that mesh-group item, a part whose items do
// not fit the entry array, and a batching part past the frame's batch limit, are dropped; each
// drop is counted (GetDropCount).
#include <cstdint>

#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelDrawInputs.h"
#include "Client/3D_Engine/Math/VectorTypes.h"
#include "Client/Render/Passes/FrameArena.h"
#include "Client/Render/Field/ModelPartDrawer.h"

namespace qel2 {
class CModelInstance;
class IMemoryAllocator;
}  // namespace qel2

class CQueueDrawView;

constexpr int32_t kQueueKeyGroups = 64;
constexpr uint32_t kQueuePoolBytes = 0x300000;
// Batch records a frame may make when Begin is given -1.
constexpr int32_t kDefaultBatchLimit = 64;

// Queued item kinds.
enum EQueueItemKind : int16_t {
    QUEUE_KIND_ALL = 0,         // opaque items opaque, alpha items alpha
    QUEUE_KIND_ALPHA_ONLY = 1,  // every item into the alpha range
    QUEUE_KIND_OPAQUE_ONLY = 2, // every item into the opaque range
};

// State value bits of a queued item.
constexpr int16_t kQueueLightModeMask = 0x0F;
constexpr int16_t kQueueNoFog = 0x10;
constexpr int16_t kQueueNoCullOpaque = 0x20;
constexpr int16_t kQueueNoCullAlpha = 0x40;

// One draw of one model part (or of several instances of one batching model).
struct S_QUEUE_DRAW_ITEM {
    const S_MATRIX44* pNodes;        // the model's node matrices
    const S_MATRIX44* pLinkedNodes;  // the linked model's node matrices, or null
    const float* pExternalPalette;   // 3 x 4 matrices, or null
    const float* pColour;            // four floats, or null (drawn as 1, 1, 1, 1)
    int16_t nState;                  // light mode and the no-fog / no-cull bits above
    int16_t nKeyOffset;
    int16_t nInstanceCount;
    int16_t nFirstInstance;
    qel2::CModelInstance* pModel;
};

// One output entry: a mesh-group item of the model data and the draw item that draws it (null
// for an entry of a batched part that did not emit).
struct S_QUEUE_ENTRY {
    const qel2::S_MODEL_ITEM* pGroup;
    S_QUEUE_DRAW_ITEM* pItem;
};

// A queued part (per frame, from the arena).
struct S_QUEUE_ITEM {
    uint8_t nPass;                   // part list (0 or 1) of the model data
    uint8_t nPart;                   // the model instance's group number
    int16_t nKind;                   // EQueueItemKind
    float fDepth;                    // bucket x bucket scale
    int16_t nState;
    int16_t nKeyOffset;
    const float* pColour;
    qel2::S_MODEL_BATCH_RECORD* pBatch;
    const S_MATRIX44* pTransform;    // with a batch record only
    const S_MATRIX44* pNodes;
    const S_MATRIX44* pLinkedNodes;
    const float* pExternalPalette;
    qel2::CModelInstance* pModel;
    S_QUEUE_ITEM* pNext;
};

class CRenderQueue {
public:
    CRenderQueue();
    virtual ~CRenderQueue();
    CRenderQueue(const CRenderQueue&) = delete;
    CRenderQueue& operator=(const CRenderQueue&) = delete;

    // Sizes the queue: one block from the allocator holds bucketCount bucket heads, entryCapacity
    // entries and itemCapacity draw items. False (queue unusable) when a size is 0 or negative,
    // too large, or the allocator has no room.
    bool Init(qel2::IMemoryAllocator* allocator, int32_t bucketCount, int32_t entryCapacity, int32_t itemCapacity);
    // Frees the block.
    void Release();

    // Opens a frame: itemLimit items (-1 = item capacity, clipped to it) and batchLimit batch
    // records (-1 = kDefaultBatchLimit). False with nothing changed when the queue is already
    // open, not initialised, or the shared pool cannot give the frame block.
    bool Begin(int32_t itemLimit, int32_t batchLimit);
    // Queues part (model's group) of part list pass. Returns 1 when queued, 0 when the queue is
    // closed, the allowance is used up or the part is dropped.
    int32_t Push(qel2::CModelInstance* model, int32_t bucket, int32_t kind, int32_t pass, int16_t stateValue,
                 int16_t keyOffset, const float* colour);
    // Sorts the frame into the entries and closes it; the frame block goes back to the pool.
    void End();

    // Draws the opaque then the alpha range into the view (the default queue drawing).
    virtual void Draw(CQueueDrawView& view);

    bool IsOpen() const { return m_nOpenItems >= 0; }
    int32_t GetOpenItems() const { return m_nOpenItems; }
    int32_t GetBucketCount() const { return m_nBucketCount; }
    int32_t GetEntryCapacity() const { return m_nEntryCapacity; }
    int32_t GetItemCapacity() const { return m_nItemCapacity; }
    int32_t GetGroupCount(int alpha, int key) const;
    int32_t GetOpaqueTotal() const { return m_nOpaqueTotal; }
    int32_t GetAlphaTotal() const { return m_nAlphaTotal; }
    int32_t GetDrawItemCount() const { return m_nDrawItemCount; }
    const S_QUEUE_ENTRY* GetEntries() const { return m_pEntries; }
    const S_QUEUE_DRAW_ITEM* GetDrawItems() const { return m_pDrawItems; }
    // Parts and mesh-group items dropped since Init because a limit was reached.
    uint32_t GetDropCount() const { return m_nDrops; }
    int32_t GetAllowance() const { return m_nAllowance; }

    // Ranges the drawing uses (0, entry capacity, 0, entry capacity after Init).
    void SetOpaqueRange(int32_t start, int32_t count)
    {
        m_nOpaqueStart = start;
        m_nOpaqueCount = count;
    }
    void SetAlphaRange(int32_t start, int32_t count)
    {
        m_nAlphaStart = start;
        m_nAlphaCount = count;
    }
    // Entries of the two ranges as the drawing takes them.
    int32_t OpaqueDrawCount() const;
    int32_t AlphaDrawCount() const;
    const S_QUEUE_ENTRY* OpaqueDrawFirst() const { return m_pEntries + m_nOpaqueStart; }
    const S_QUEUE_ENTRY* AlphaDrawFirst() const { return m_pEntries + m_nOpaqueTotal + m_nAlphaStart; }

    // Live queues (the shared pool exists while there is one).
    static int32_t GetLiveCount();
    // Bytes of the shared pool a frame of itemLimit items and batchLimit batch records takes.
    static uint32_t FrameBlockBytes(int32_t itemLimit, int32_t batchLimit);

protected:
    void Flush();
    bool Add(qel2::CModelInstance* model, int32_t bucket, int32_t kind, int32_t pass, int16_t stateValue,
             int16_t keyOffset, const float* colour);
    void WriteEntries(const S_QUEUE_ITEM& item, S_QUEUE_DRAW_ITEM* drawItem, int32_t* opaqueCursor,
                      int32_t* alphaCursor);

    qel2::IMemoryAllocator* m_pAllocator = nullptr;
    S_QUEUE_ITEM** m_ppBuckets = nullptr;
    int32_t m_nBucketCount = 0;
    int32_t m_nOpenItems = -1;
    int32_t m_anGroupCounts[2][kQueueKeyGroups] = {};
    int32_t m_nOpaqueTotal = 0;
    int32_t m_nAlphaTotal = 0;
    int32_t m_nEntryCapacity = 0;
    S_QUEUE_ENTRY* m_pEntries = nullptr;
    S_QUEUE_DRAW_ITEM* m_pDrawItems = nullptr;
    int32_t m_nDrawItemCount = 0;
    int32_t m_nItemCapacity = 0;
    int32_t m_nOpaqueStart = 0;
    int32_t m_nOpaqueCount = 0;
    int32_t m_nAlphaStart = 0;
    int32_t m_nAlphaCount = 0;
    float m_fBucketScale = 0.0f;
    S_FRAME_ARENA* m_pArena = nullptr;
    S_FRAME_ARENA m_FrameArena = {nullptr, 0, 0};
    uint32_t m_nArenaWords = 0;
    uint32_t* m_pArenaStart = nullptr;
    int32_t m_nAllowance = 0;
    void* m_pFrameBlock = nullptr;
    void* m_pBlock = nullptr;
    int32_t m_nBatchLimit = 0;
    int32_t m_nBatchRecords = 0;
    int32_t m_nKey = 0;  // names this queue in the batch groups' records
    uint32_t m_nDrops = 0;
};

// The shadow-map module's queue: both ranges drawn with the opaque cull rule.
class CShadowQueue : public CRenderQueue {
public:
    void Draw(CQueueDrawView& view) override;
};

// The matrix that places a queued part: the instance's explicit matrix; else null without a
// linked model; else the linked model's node matrix that the bone index (through the linked
// model's node map) or the part's own node word names. Null when that node does not exist.
const S_MATRIX44* GetModelTransform(const qel2::CModelInstance* model);

// The state one range drawing keeps: the part drawer's, then the pass kind (0 opaque, 1 alpha),
// which picks the cull rule.
struct S_QUEUE_DRAW_STATE {
    S_PART_DRAW_STATE part;
    int32_t nPassWord;
    int32_t nPassKind;
};

// Draws count entries from first: shaders change only where an entry's slot changes, each
// shader's passes run per entry (shader flag bit 0) or over the whole run of its entries.
void DrawQueueRange(CQueueDrawView& view, int32_t count, const S_QUEUE_ENTRY* first, S_QUEUE_DRAW_STATE* state);
// Lights, material colour, fog, light mode and cull mode of one entry's draw item.
void ApplyItemState(CQueueDrawView& view, const S_QUEUE_ENTRY& entry, const S_QUEUE_DRAW_STATE& state);
// Hands one entry to the part drawer by its item's drawing form.
void DrawQueueEntry(const S_QUEUE_ENTRY& entry, S_QUEUE_DRAW_STATE* state, qel2::CDX9GraphicsDevice* device,
                    qel2::CShader* shader);
