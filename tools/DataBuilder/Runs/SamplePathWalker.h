#pragma once
// The rainy lakeside run's path walker: an object actor (kind 13, the sample object's model)
// whose details mark a server path. The client asks for the path when the details arrive; the
// recorded answer starts it standing at the path's second point, the server lets it go a line
// later and sends three further points, the last one a stop, so that it walks across the
// lakeside in front of the player, off the talkers' ring, and halts there; then it turns in place
// to face the player.
#include <cstdint>
#include <vector>

namespace tools {

class CReplayStreamWriter;
struct IndexPair;
struct SampleMovementPlace;
struct SampleSpot;

constexpr int kSamplePathRun = 2;
constexpr uint32_t kSamplePathWalkerId = 0xA2000032u;
constexpr int16_t kSamplePathWalkerIndex = 31;
// The path's points: five in the answer to the client's query, three more in later notices.
constexpr int kSamplePathPoints = 8;
// The lines at which the server lets the walker go, sends the further points and, once the
// walker has halted, turns it in place toward the player.
constexpr int kSamplePathGoLine = 1;
constexpr int kSamplePathFirstPointLine = 2;
constexpr int kSamplePathTurnLine = 9;

// Point i (0..7) of the walker's path around the run's place, on the ground; thousandths.
SampleSpot SamplePathPoint(const SampleMovementPlace& place, int i);

// The walker's entry in the index table.
void AddSamplePathWalkerIndex(std::vector<IndexPair>& index);
// The details request (kind 2), the object details with the path mark and the answer to the
// path query that the details make the client send.
void AddSamplePathWalkerDetails(CReplayStreamWriter& w, const SampleMovementPlace& place);
// The notice listing the walker as shown.
void AddSamplePathWalkerShown(CReplayStreamWriter& w);
// What the server sends about the walker at line k of the run: its go-ahead, the points, the turn.
void AddSamplePathWalkerStep(CReplayStreamWriter& w, const SampleMovementPlace& place, int k);

} // namespace tools
