#pragma once
// A motion read from an "_A1G" file: piecewise-cubic curves per node, kept as the file's bytes in
// one block of the scene pool with this object right behind them. The loader checks every table,
// channel and curve against the block once, so sampling reads without further checks.
#include <cstdint>

#include "Client/3D_Engine/Resource.h"

namespace qel2 {

class CScene;

constexpr uint32_t kMotionHeaderBytes = 48;
constexpr uint32_t kMotionUnit = 16;
// Taken off the file's duration at load so that sampled times stay below the last end time.
constexpr float kMotionDurationEpsilon = 1.1920928955078125e-05f;
constexpr uint32_t kMotionKinds = 7;

struct S_MOTION_HEADER {
    char acMagic[4];        // +0  "_A1G"
    char acVersion[4];      // +4  "2400"
    uint32_t nUnits;        // +8  file size in 16-byte units
    uint32_t nUnused12;     // +12
    float fDuration;        // +16 seconds; after loading less the epsilon
    uint32_t nUnused20;     // +20
    uint32_t nBlock;        // +24 after loading: the block's address on 32-bit builds, else 0
    uint32_t nUnused28;     // +28
    uint32_t nTable;        // +32 channel table in units from byte 32
    uint32_t anUnused[3];   // +36
};
static_assert(sizeof(S_MOTION_HEADER) == kMotionHeaderBytes, "motion header");

struct S_MOTION_TABLE_ENTRY {
    uint32_t nNode;         // +0 index into the skeleton's node index table
    uint32_t nChannel;      // +4 channel offset in units from the table start
};
static_assert(sizeof(S_MOTION_TABLE_ENTRY) == 8, "channel-table entry");

struct S_MOTION_CURVE {
    uint32_t nSegments;     // +0 n; n coefficient records (a, b, c, d) then n end times
    uint32_t nData;         // +4 in units from the channel start
};
static_assert(sizeof(S_MOTION_CURVE) == 8, "curve descriptor");

// Pose of one node (48 bytes): what sampling writes and the node-matrix builders read.
struct S_POSE {
    float afScale[3];       // +0
    int32_t nScaleWord;     // +12 1 once sampled
    float afRotation[4];    // +16 x, y, z, w
    float afTranslation[4]; // +32 x, y, z and the rest record's fourth word
};
static_assert(sizeof(S_POSE) == 48, "pose record");

// Curves a channel kind animates (scale, rotation and translation components in that order).
uint32_t MotionCurveCount(uint32_t kind);

class CMotionData : public CResource {
public:
    // Destructor, then the block goes back to the scene pool.
    void Destroy() override;

    const S_MOTION_HEADER* GetHeader() const { return reinterpret_cast<const S_MOTION_HEADER*>(m_pBlock); }
    const uint8_t* GetBlock() const { return m_pBlock; }
    CScene* GetScene() const { return m_pScene; }
    // The length players use: the reduced duration.
    float GetDuration() const { return GetHeader()->fDuration; }

    uint32_t GetEntryCount() const;
    const S_MOTION_TABLE_ENTRY* GetEntry(uint32_t index) const;
    // Kind (0-6) and curve descriptors of an entry's channel.
    uint32_t GetChannelKind(const S_MOTION_TABLE_ENTRY& entry) const;
    // Value of curve `curve` of the entry's channel at time t (0 <= t <= duration).
    float EvaluateCurve(const S_MOTION_TABLE_ENTRY& entry, uint32_t curve, float t) const;

private:
    friend class CScene;
    CMotionData(CScene* scene, uint8_t* block) : m_pScene(scene), m_pBlock(block) {}
    ~CMotionData() override = default;
    const uint8_t* Table() const { return m_pBlock + 32 + uint64_t(GetHeader()->nTable) * kMotionUnit; }

    CScene* m_pScene;
    uint8_t* m_pBlock;
};

// Checks a loaded block of `size` bytes: table, entries, channels, curves and end times all
// inside, kinds 0-6, at least one segment per curve, end times non-decreasing and the last one
// above the (reduced) duration. The loader refuses what fails.
bool CheckMotionBlock(const uint8_t* block, uint64_t size);

}  // namespace qel2
