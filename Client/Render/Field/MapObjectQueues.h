#pragma once
// The eleven map-object queues and the far-scenery queue as the map-object renderer drives
// them: which queue and item kind each material kind goes to, the render states each queue is
// drawn with, and the small queue and state interfaces those draws go through. The render queue
// implements IMapQueue in the program; tests put recording queues behind it.
#include <cstdint>

#include "Client/Data/FieldScene.h"

constexpr int kMapQueueCount = 11;
constexpr int kMapExtraQueue = kMapQueueCount; // the far-scenery queue
constexpr int kMapQueueSlots = kMapQueueCount + 1;
constexpr int32_t kMapQueueBuckets = 1024;
constexpr int32_t kMapQueueEntries = 8192;
constexpr int32_t kMapQueueItems = 5000;
constexpr int32_t kMapExtraQueueItems = 10;
constexpr int32_t kMapStateValue = 17;

// Queue item kinds: opaque groups to the opaque range and alpha groups to the alpha range; only
// alpha; everything opaque.
enum EMapItemKind : int32_t {
    MAP_ITEM_SPLIT = 0,
    MAP_ITEM_ALPHA = 1,
    MAP_ITEM_OPAQUE = 2,
};

// Bits of the skip mask the flag-aware queue draws honour.
constexpr uint8_t kMapSkipOpaque = 1;
constexpr uint8_t kMapSkipAlpha = 2;

struct S_MAP_SUBMIT_ENTRY {
    int8_t nQueue;
    int8_t nItemKind;
};
// Indexed by material kind 0..44.
extern const S_MAP_SUBMIT_ENTRY kMapSubmitTable[kFieldMaterialKinds];

// One bucketed render queue of a frame.
class IMapQueue {
public:
    virtual ~IMapQueue() = default;
    // Opens a frame accepting itemLimit items; false when the queue is open or has no memory.
    virtual bool Begin(int32_t itemLimit) = 0;
    // 1 when queued, 0 when dropped (closed, or the frame's allowance is used up).
    virtual int32_t Push(const S_FIELD_MODEL_PART& part, uint32_t bucket, int32_t itemKind, int32_t stateValue) = 0;
    // Sorts what was pushed into the opaque and alpha ranges and closes the frame.
    virtual void End() = 0;
    virtual bool IsOpen() const = 0;
    // Entry capacity and the entries the frame's primitive groups take.
    virtual int32_t GetEntryCapacity() const = 0;
    virtual int32_t GetUsedEntries() const = 0;
    // Draws the ended opaque or alpha range, grouped by shader.
    virtual void DrawRange(bool alpha) = 0;
    virtual void Release() = 0;
};

// The device states a queue draw changes, with the engine's comparison indexes (1 LESS,
// 3 LESSEQUAL, 4 GREATER, 6 GREATEREQUAL).
class IMapStateSink {
public:
    virtual ~IMapStateSink() = default;
    virtual void SetClockwiseCulling() = 0;
    virtual void SetAlphaTest(bool on) = 0;
    virtual void SetBlending(bool on) = 0;
    virtual void SetDepthWrite(bool on) = 0;
    virtual void SetDepthFunc(uint32_t cmp) = 0;
    virtual void SetAlphaFunc(uint32_t cmp, uint32_t reference) = 0;
    virtual void SetColourWrite(bool colour, bool alpha) = 0;
};

constexpr uint32_t kCmpLess = 1;
constexpr uint32_t kCmpLessEqual = 3;
constexpr uint32_t kCmpGreater = 4;
constexpr uint32_t kCmpGreaterEqual = 6;

// Draws ended queue index (0..10, or kMapExtraQueue) with its render states; skip is the skip
// mask (honoured by queues 0..3 only).
void DrawMapQueueStates(int index, IMapQueue& queue, IMapStateSink& states, uint8_t skip);
