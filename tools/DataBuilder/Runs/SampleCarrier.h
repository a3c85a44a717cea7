#pragma once
// The market run's carrier: an object actor of kind 13 (id class 324, the sample object's model)
// that stands beside the player, placed by its detail reply. Through the run it makes ready
// (phase 2), the own player takes seat 0 and the first talker seat 1, and in phase 4 it sets off
// to a point 600 units away: the riders get off, it rolls there in four strides while its shot
// flies and comes to rest in phase 1.
#include <cstdint>
#include <vector>

namespace tools {

class CReplayStreamWriter;
struct IndexPair;
struct SampleMovementPlace;

constexpr int kSampleCarrierRun = 3;
constexpr uint32_t kSampleCarrierId = 0xA2000054u;
constexpr int16_t kSampleCarrierIndex = 34;
// The carrier's offset from the player (whole units) and its heading.
constexpr int32_t kSampleCarrierOffsetX = 120;
constexpr int32_t kSampleCarrierOffsetZ = -80;
// The lines of its phases: ready, boarded, second rider, followed rider, set-off, riders off (the
// first stride), rest (after the last).
constexpr int kSampleCarrierReadyLine = 1;
constexpr int kSampleCarrierBoardLine = 2;
constexpr int kSampleCarrierRiderLine = 3;
constexpr int kSampleCarrierOccupantLine = 4;
constexpr int kSampleCarrierSetOffLine = 5;
constexpr int kSampleCarrierStrides = 4;
constexpr int kSampleCarrierLeaveLine = kSampleCarrierSetOffLine + 1;
constexpr int kSampleCarrierRestLine = kSampleCarrierLeaveLine + kSampleCarrierStrides;
// How far it goes and how long its shot takes.
constexpr int32_t kSampleCarrierDistance = 600;
constexpr int32_t kSampleCarrierTravelMs = 8000;

// The carrier's entry in the index table (market run only).
void AddSampleCarrierIndex(int run, std::vector<IndexPair>& index);
// The details request and the recorded details: position, name, state 2 with its model, seats
// empty, phase 1.
void AddSampleCarrierDetails(CReplayStreamWriter& w, int run, const SampleMovementPlace& place);
// The notice listing it as shown.
void AddSampleCarrierShown(CReplayStreamWriter& w, int run);
// What the server sends about it after line k; ownId is the recorded player.
void AddSampleCarrierLine(CReplayStreamWriter& w, int run, int k, const SampleMovementPlace& place, uint32_t ownId);

} // namespace tools
