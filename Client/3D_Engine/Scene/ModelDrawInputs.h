#pragma once
// What drawing reads of a model instance beyond its model data and node matrices: its texture
// set, its own light context, the matrices a render queue hands to the part drawer, the light
// words that a light override copies into light records, the per-instance vertex streams of an
// instanced model, and the batch group through which instances of one model are drawn in one
// instanced draw.
#include <cstdint>

#include "Client/3D_Engine/Scene/SceneBuckets.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

namespace qel2 {

class CDX9TexContext;
class CDX9VertexStream;
class CModelInstance;
class CSceneContext;

constexpr uint32_t kInstanceStreamCount = 8;
constexpr uint32_t kModelLightWords = 64;
// A batch record covers 2 part lists (passes) of 8 parts.
constexpr uint32_t kBatchPasses = 2;
constexpr uint32_t kBatchParts = 8;

// Per-instance vertex streams: two sets, one of them selected, each stream bound to a device
// stream slot at stride x first instance.
struct S_MODEL_INSTANCE_DATA {
    uint32_t nStreamCount;                                    // at most kInstanceStreamCount
    uint32_t anSlots[kInstanceStreamCount];                   // device stream slot of stream i
    uint32_t nSet;                                            // 0 or 1
    CDX9VertexStream* apStreams[2][kInstanceStreamCount];
    uint32_t anStrides[2][kInstanceStreamCount];
};

// One model's batch record in one render queue for one frame. The bucket record's counts are
// the items still to come per (pass, part) slot (slot = pass x 8 + part), its starts the running
// first instances; its key names the queue.
struct S_MODEL_BATCH_RECORD {
    S_BUCKET_RECORD bucket;
    uint16_t anPending[kBatchPasses * kBatchParts]; // items gathered since the last draw item
    uint16_t nRemainingTotal;
    uint8_t bPrepared;
    uint8_t nSpare;
};

// The object that instances of one batching model share: the instance counter and record list
// (its bucket owner), the instance count of an item drawn without a batch record, and the test
// that decides which queued item emits the draw of the instances gathered before it.
class CModelBatchGroup {
public:
    virtual ~CModelBatchGroup() = default;

    // Called for each queued item of a batching model as the queue sorts: instance is the
    // instance number the item takes in the instance streams, remaining how many items of its
    // (pass, part) slot are still to come this frame. True = the item emits the draw. The
    // default emits with the last item of a slot.
    virtual bool TestEmit(CModelInstance* model, const S_MATRIX44* transform, uint32_t pass, uint32_t part,
                          uint32_t instance, uint32_t remaining);

    S_MODEL_BATCH_RECORD* Find(int32_t queueKey);
    void Register(int32_t queueKey, S_MODEL_BATCH_RECORD* record);
    // First instances of the record's slots from the counter; the counter moves past them.
    void Prepare(S_MODEL_BATCH_RECORD* record);
    void Drop(int32_t queueKey);

    uint16_t GetCountWord() const { return m_nCountWord; }
    void SetCountWord(uint16_t count) { m_nCountWord = count; }
    uint32_t GetCounter() const { return m_Owner.nCounter; }
    // Instances restart at 0 (once a frame, after every queue was sorted).
    void ResetCounter() { m_Owner.nCounter = 0; }

private:
    S_BUCKET_OWNER m_Owner = {0, nullptr};
    uint16_t m_nCountWord = 0;
};

// Draw-side state of a model instance. Nothing here is held by reference: the owner keeps the
// texture set, context, palette, instance data and batch group alive while the instance draws.
struct S_MODEL_DRAW_INPUTS {
    CDX9TexContext* pTextures = nullptr;
    int32_t nTextureOffset = 0;                  // added to every texture number of a material
    CSceneContext* pContext = nullptr;           // own light context; null = the view's default
    const S_MATRIX44* pExplicitMatrix = nullptr; // places a batched instance when set
    int32_t nBoneIndex = -1;                     // node-map index into the linked model, or -1
    const float* pExternalPalette = nullptr;     // 3 x 4 matrices, or null
    uint32_t nExternalCount = 0;                 // matrices behind pExternalPalette
    uint32_t nLightSlots = 0;                    // 0 = no light slots
    float afLightWords[kModelLightWords] = {};   // words 28..46 and 61 feed the light override
    const S_MODEL_INSTANCE_DATA* pInstanceData = nullptr;
    CModelBatchGroup* pBatchGroup = nullptr;
};

}  // namespace qel2
