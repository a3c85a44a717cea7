#pragma once
// The direction arithmetic the client shares with the server (heading table, delta to heading,
// stepping along a heading in thousandths) and the own player's position-report state: the
// reported position's layer and direction, the turn and speed rings of the prediction, the
// trail of model positions walked since the last report and the compressed route.
#include <cstdint>

#include "Client/Base/VectorMath.h"

// The direction of a heading byte d in thousandths: (-1000 sin 2d, 0, 1000 cos 2d), rounded.
struct S_HEADING_ENTRY {
    int32_t x, y, z;
};

// The direction table's entry of a heading byte (index (d + 90) mod 180, so 90 names the entry
// of -90).
S_HEADING_ENTRY HeadingEntry(int32_t heading);
// The movement code's rule: (225 - trunc(-180 atan2(dz, dx) / 2 pi)) mod 180, 0..179; the
// heading byte is the result - 90.
int32_t HeadingIndexFromDelta(int32_t dx, int32_t dz);
int32_t HeadingIndexFromDeltaF(float dx, float dz);
// The second rule: atan2(-x, z) truncated to whole degrees, then halved toward zero; 0 for a
// zero vector.
int32_t HeadingOfVector(const S_VECTOR4& v);
// b + a, brought into -89..90.
int32_t AddHeading(int8_t a, int32_t b);
// A heading byte difference or sum brought into -90..90 (+180 below -90, -180 above 90).
int32_t WrapHeadingByte(int32_t d);
// Direction and whole distance of a delta in whole units (squares summed in 64 bits).
void GetHeadingAndDistance(int8_t& direction, int32_t& distance, int32_t dx, int32_t dz);
// from + entry * (distance * 1000) / 1000 per component (64-bit products, truncating).
void StepAlongHeading(int32_t point[3], const int32_t from[3], int8_t direction, int32_t distance);

constexpr int kTrailCapacity = 100;
constexpr int kRouteCapacity = 10;
constexpr int kSyncRingSize = 30;

// The own player's report state (program-wide, held by the player controller).
struct S_POSITION_SYNC {
    int8_t nReportedDirection = 0;
    int8_t nLastFacing = 0;
    int32_t nReportedPiece = 8;
    int32_t nReportedAllLayers = 1;
    int32_t nTurnIndex = -1;
    uint32_t nTurnCount = 0;
    float afTurnRates[kSyncRingSize] = {};
    int32_t nSpeedIndex = -1;
    uint32_t nSpeedCount = 0;
    float afStepDistances[kSyncRingSize] = {};
    float afStepTimes[kSyncRingSize] = {};
    float fLastX = 0.0f;
    float fLastZ = 0.0f;
    float fAccumulated = 0.5f;
    int32_t nPending = 0;
    int32_t nPredictionActive = 0;
    int32_t nPredictedEndX = 0;
    int32_t nPredictedEndZ = 0;
    uint16_t nPredictedDistance = 0;
    int8_t nPredictedTurn = 0;
    int8_t nPredictedDirection = 0;
    int32_t nTrailCount = 0;
    float afTrail[kTrailCapacity][3] = {};
    uint8_t anRouteDirections[kRouteCapacity] = {};
    int16_t anRouteDistances[kRouteCapacity] = {};
    uint8_t anScratchDirections[kTrailCapacity] = {};
    int32_t anScratchDistances[kTrailCapacity] = {};
    int32_t anKeep[kTrailCapacity] = {};
};
