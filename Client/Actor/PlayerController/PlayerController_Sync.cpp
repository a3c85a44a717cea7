// Position synchronisation: the trail of walked positions, the route compression into at most
// ten walkable whole-unit segments, the end-of-move report and the half-second predictions.
#include "Client/Actor/PlayerController/PlayerController.h"

#include <cmath>
#include <cstring>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Replay/PacketRecorder.h"

namespace {

// ReportOwnPosition tests this bit in the character's state word. While it is set, a move of one
// whole unit is enough for a report, just as if the caller had passed force.
constexpr uint32_t kReportWordBit = 0x2000000u;

// The map's step query between two points (0 blocked, else clear), mode 1 on a layer.
bool IsStepClear(const S_VECTOR4& a, const S_VECTOR4& b, int32_t piece, int32_t allLayers)
{
    S_COLLISION_HIT hit = MakeCollisionHit(0, static_cast<uint8_t>(piece), 1, allLayers != 0);
    return GetMapCollision().QueryGround(a, b, hit) != 0;
}

// Positions are held in thousandths of a unit, so the difference since the last reported start is
// cut to whole units toward zero: a rise of 2900 is sent as 2.
int16_t HeightChange(const CMobileActor& actor)
{
    return static_cast<int16_t>((actor.m_Position.y - actor.m_StartPosition.y) / 1000);
}

// Brings a heading into -89..90 with a single turn of 180, so the input may be at most one turn
// outside: 92 becomes -88 and -90 becomes 90. Callers that store the result move 90 on to -90,
// which makes the stored range -90..89.
void WrapPrediction(int32_t& h)
{
    if (h <= -90)
        h += 180;
    else if (h > 90)
        h -= 180;
}

} // namespace

// Returns the new number of points, or 0 when nothing was added. A full trail drops further points
// until a report or a reset empties it.
int32_t CPlayerController::AppendTrailPoint(const float point[3])
{
    S_POSITION_SYNC& s = m_Sync;
    if (s.nTrailCount >= kTrailCapacity)
        return 0;
    // Only the newest point is compared, byte for byte. Standing still therefore doesn't fill the
    // trail, while coming back to an older place is still recorded.
    if (s.nTrailCount > 0 && std::memcmp(s.afTrail[s.nTrailCount - 1], point, sizeof(float) * 3) == 0)
        return 0;
    std::memcpy(s.afTrail[s.nTrailCount], point, sizeof(float) * 3);
    return ++s.nTrailCount;
}

// Starts a fresh baseline after which no prediction is running. The piece, layer flag and
// direction given here are what the next route check and heading comparison start from.
void CPlayerController::ResetPositionSync(int8_t piece, int8_t allLayers, int8_t direction)
{
    S_POSITION_SYNC& s = m_Sync;
    s.nLastFacing = static_cast<int8_t>(m_nFacing);
    s.nTurnIndex = 0;
    s.nTurnCount = 0;
    std::memset(s.afTurnRates, 0, sizeof(s.afTurnRates));
    s.nPredictionActive = 0;
    s.nTrailCount = 0;
    // -1 asks UpdatePositionSync to empty the speed ring on its next call. That call only notes
    // the position, so the jump from the old place is not measured as a step.
    s.nSpeedIndex = -1;
    s.nReportedPiece = static_cast<uint8_t>(piece);
    s.nReportedAllLayers = allLayers;
    s.nReportedDirection = direction;
}

// Adds one more segment for the gap between where the coded route ends and the real target.
// Returns the new entry count, or n unchanged if the table is full or the gap is below one whole
// unit on both axes, such as 500 thousandths.
int32_t CPlayerController::AppendRouteRemainder(int32_t n, const int32_t to[3], const int32_t from[3])
{
    if (n >= kRouteCapacity)
        return n;
    const int32_t dx = (to[0] - from[0]) / 1000;
    const int32_t dz = (to[2] - from[2]) / 1000;
    if (dx == 0 && dz == 0)
        return n;
    int8_t direction = 0;
    int32_t distance = 0;
    GetHeadingAndDistance(direction, distance, dx, dz);
    if (distance == 0)
        return n;
    m_Sync.anRouteDirections[n] = static_cast<uint8_t>(direction);
    m_Sync.anRouteDistances[n] = static_cast<int16_t>(distance);
    return n + 1;
}

// Codes the way from one point to another as heading and distance pairs. A result above 1 means
// the route arrays hold that many segments; otherwise the caller sends direction and distance,
// which always describe the straight line. With exact set no remainder segment is added, and the
// target is moved to the point the coded segments really reach.
int32_t CPlayerController::CompressRoute(const int32_t from[3], int32_t to[3], int8_t& direction, int32_t& distance,
                                         int32_t exact)
{
    S_POSITION_SYNC& sync = m_Sync;
    const int32_t dx = (to[0] - from[0]) / 1000;
    const int32_t dz = (to[2] - from[2]) / 1000;
    if (dx == 0 && dz == 0) {
        direction = 0;
        distance = 0;
        return 0;
    }
    GetHeadingAndDistance(direction, distance, dx, dz);
    // Heading and distance are whole numbers, so walking them from the start rarely lands exactly
    // on the target. s is the point they do reach, and the gap between s and the target is the
    // rounding error.
    int32_t s[3] = {};
    StepAlongHeading(s, from, direction, distance);
    bool straight = true;
    // With no trail there is no recorded detour to follow, so the straight line is taken without
    // asking the map.
    if (sync.nTrailCount > 0) {
        const S_VECTOR4 a = {from[0] / 1000.0f, from[1] / 1000.0f + kGroundProbeRise, from[2] / 1000.0f, 1.0f};
        const S_VECTOR4 b = {s[0] / 1000.0f, a.y + static_cast<float>(distance), s[2] / 1000.0f, 1.0f};
        straight = IsStepClear(a, b, sync.nReportedPiece, sync.nReportedAllLayers);
    }
    if (straight) {
        if (exact) {
            to[0] = s[0];
            to[1] = s[1];
            to[2] = s[2];
            return 0;
        }
        sync.anRouteDirections[0] = static_cast<uint8_t>(direction);
        sync.anRouteDistances[0] = static_cast<int16_t>(distance);
        // The remainder segment closes the rounding gap, so the target can stay as it was. The
        // result is 1 when the gap is under a unit and 2 when a second segment was needed.
        return AppendRouteRemainder(1, to, s);
    }

    // Around a corner: from the node, the farthest trail point that can be walked to in a
    // straight line becomes the next node, until the target itself can be reached.
    const int32_t target[3] = {to[0], to[1], to[2]};
    int32_t end[3] = {to[0], to[1], to[2]};
    std::memset(sync.anKeep, 0, sizeof(sync.anKeep));
    int32_t node[3] = {from[0], from[1], from[2]};
    // Piece and layer flag belong to the current node, not to the whole route. They are replaced
    // after each hop, because the next step query has to start on the ground that hop arrived at.
    int32_t piece = sync.nReportedPiece;
    int32_t allLayers = sync.nReportedAllLayers;
    float nodeGround = 0.0f;
    bool firstNode = true;
    int8_t lastDirection = 0;
    int32_t lastDistance = 0;
    int32_t k = 0;
    const int32_t count = sync.nTrailCount;
    do {
        const int32_t i = count - 1;
        if (i < k)
            break;
        const S_VECTOR4 a = {node[0] / 1000.0f, (firstNode ? node[1] / 1000.0f : nodeGround) + kGroundProbeRise,
                             node[2] / 1000.0f, 1.0f};
        int32_t reached = -1;
        int32_t e[3] = {};
        // Scans from the newest point backwards, so the first clear one is the farthest. With six
        // points and a first hop to index 2, the next node tries 5, 4 and 3.
        for (int32_t j = i; j >= k; --j) {
            int8_t dj = 0;
            int32_t lj = 0;
            GetHeadingAndDistance(dj, lj, static_cast<int32_t>(std::trunc(sync.afTrail[j][0])) - node[0] / 1000,
                                  static_cast<int32_t>(std::trunc(sync.afTrail[j][2])) - node[2] / 1000);
            // Scratch entries from k upwards are rewritten for each node. Those of kept points lie
            // below k and survive, so each still holds the leg measured from its own predecessor.
            sync.anScratchDirections[j] = static_cast<uint8_t>(dj);
            sync.anScratchDistances[j] = lj;
            StepAlongHeading(e, node, dj, lj);
            const S_VECTOR4 b = {e[0] / 1000.0f, std::trunc(node[1] / 1000.0f) + kGroundProbeRise + static_cast<float>(lj),
                                 e[2] / 1000.0f, 1.0f};
            if (IsStepClear(a, b, piece, allLayers)) {
                reached = j;
                break;
            }
        }
        // No remaining point can be walked to from this node, so the route is given up. The target
        // becomes the end of the straight segment, matching the direction and distance the caller
        // will send.
        if (reached < 0) {
            to[0] = s[0];
            to[1] = s[1];
            to[2] = s[2];
            return 0;
        }
        sync.anKeep[reached] = 1;
        S_COLLISION_HIT hit = MakeCollisionHit(0, static_cast<uint8_t>(piece), 1, allLayers != 0);
        const S_VECTOR4 probe = {e[0] / 1000.0f, e[1] / 1000.0f + kGroundProbeRise, e[2] / 1000.0f, 1.0f};
        // The ground under the new node supplies its height for the next queries. The lookup works
        // through hit, from which the piece and layer flag are then read back.
        nodeGround = ResolveGroundHeight(hit, probe, static_cast<uint8_t>(piece), allLayers, 0);
        piece = hit.nPiece;
        allLayers = hit.nFlags & 1;
        // The node is the stepped end point, not the trail point it aimed at. The next leg is thus
        // measured from where the coded route really is, and rounding errors don't add up from hop
        // to hop.
        node[0] = e[0];
        node[1] = static_cast<int32_t>(std::trunc(nodeGround * 1000.0f));
        node[2] = e[2];
        firstNode = false;
        k = reached + 1;
        // After every hop the target itself is tried. If the way is clear, this leg closes the
        // route and the remaining trail points are skipped.
        GetHeadingAndDistance(lastDirection, lastDistance, target[0] / 1000 - node[0] / 1000,
                              target[2] / 1000 - node[2] / 1000);
        int32_t last[3] = {};
        StepAlongHeading(last, node, lastDirection, lastDistance);
        const S_VECTOR4 from2 = {node[0] / 1000.0f, nodeGround + kGroundProbeRise, node[2] / 1000.0f, 1.0f};
        const S_VECTOR4 to2 = {last[0] / 1000.0f, nodeGround + kGroundProbeRise + static_cast<float>(lastDistance),
                               last[2] / 1000.0f, 1.0f};
        if (IsStepClear(from2, to2, piece, allLayers)) {
            end[0] = last[0];
            end[1] = last[1];
            end[2] = last[2];
            break;
        }
    } while (k < count);

    // Count first: only a route that fits the ten entries (with its last leg) is copied.
    int32_t n = 0;
    for (int32_t j = 0; j < count; ++j)
        n += sync.anKeep[j] ? 1 : 0;
    // The last leg is written at index n, so n must stay below the capacity: with ten entries,
    // nine kept points and the last leg just fit. A longer route falls back to the straight
    // segment.
    if (n == 0 || n >= kRouteCapacity) {
        to[0] = s[0];
        to[1] = s[1];
        to[2] = s[2];
        return 0;
    }
    int32_t r = 0;
    for (int32_t j = 0; j < count; ++j) {
        if (!sync.anKeep[j])
            continue;
        // Trail order is walking order, so going up through the kept marks packs the legs in the
        // sequence they must be walked.
        sync.anRouteDirections[r] = sync.anScratchDirections[j];
        sync.anRouteDistances[r] = static_cast<int16_t>(sync.anScratchDistances[j]);
        ++r;
    }
    sync.anRouteDirections[n] = static_cast<uint8_t>(lastDirection);
    sync.anRouteDistances[n] = static_cast<int16_t>(lastDistance);
    if (exact) {
        to[0] = end[0];
        to[1] = end[1];
        to[2] = end[2];
        return n + 1;
    }
    to[0] = target[0];
    to[1] = target[1];
    to[2] = target[2];
    // The count passed may already equal the capacity. The remainder is then left out rather than
    // written past the table.
    return AppendRouteRemainder(n + 1, to, end);
}

// Ends a movement: sends the route since the last reported start without a prediction, or only a
// new heading when the move is too small. During packet playback, or for an actor that is not a
// character, it returns before touching any state.
void CPlayerController::ReportOwnPosition(CMobileActor& actor, int32_t sendDirection, int32_t force)
{
    if (IsPacketPlaying())
        return;
    const CCharacter* character = AsCharacter(&actor);
    if (!character)
        return;
    S_POSITION_SYNC& s = m_Sync;
    s.nLastFacing = static_cast<int8_t>(m_nFacing);
    s.nTurnIndex = 0;
    s.nTurnCount = 0;
    std::memset(s.afTurnRates, 0, sizeof(s.afTurnRates));
    // The turn samples are cleared above, and this makes the next update empty the speed samples
    // as well, so a later prediction isn't built on the movement that has just ended.
    s.nSpeedIndex = -1;
    const int32_t dx = (actor.m_Position.x - actor.m_StartPosition.x) / 1000;
    const int32_t dz = (actor.m_Position.z - actor.m_StartPosition.z) / 1000;
    const int64_t squared = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dz) * dz;
    // A running prediction must always be closed by a report. A pending one needs more than 20
    // units of movement: 12 and 16 give exactly 400 and wait, 12 and 17 give 433 and are sent.
    bool report = s.nPredictionActive != 0 || (s.nPending != 0 && squared > 400);
    if ((force || (character->m_nStateWord & kReportWordBit)) && (dx != 0 || dz != 0))
        report = true;
    if (report) {
        s.nPending = 0;
        s.nPredictionActive = 0;
        const int32_t from[3] = {actor.m_StartPosition.x, actor.m_StartPosition.y, actor.m_StartPosition.z};
        int32_t to[3] = {actor.m_Position.x, actor.m_Position.y, actor.m_Position.z};
        int8_t direction = 0;
        int32_t distance = 0;
        const int32_t n = CompressRoute(from, to, direction, distance, 0);
        const int16_t dy = HeightChange(actor);
        if (m_pSocket) {
            if (n > 1)
                Register(m_pSocket->Request_6_45(n, s.anRouteDirections, s.anRouteDistances,
                                                 static_cast<uint8_t>(actor.m_nHeading), dy));
            else
                Register(m_pSocket->Request_6_18(static_cast<uint8_t>(direction), static_cast<int16_t>(distance),
                                                 static_cast<uint8_t>(actor.m_nHeading), dy));
            m_pSocket->Flush();
        }
        // The next report starts from the point this one described, which can differ from the real
        // position when CompressRoute fell back to the straight segment. Keeping the difference
        // lets the next route make up for it. This happens without a socket too.
        actor.m_StartPosition = {to[0], actor.m_Position.y, to[2]};
        s.nReportedDirection = actor.m_nHeading;
        s.nTrailCount = 0;
        return;
    }
    // A full report already carries the heading, so this separate request is needed only when none
    // was sent and the heading differs from the last reported one.
    if (sendDirection && actor.m_nHeading != s.nReportedDirection) {
        if (m_pSocket)
            Register(m_pSocket->Request_6_1(static_cast<uint8_t>(actor.m_nHeading)));
        s.nReportedDirection = actor.m_nHeading;
        s.nPending = 0;
    }
}

// Averages the sampled turn rates and scales them to the horizon, adding one half before cutting.
// Rates of 10 and 20 over 0.5 s give 7.5, sent as 8. Samples stay below 90 per second, so a
// half-second turn fits the signed byte.
int8_t CPlayerController::GetPredictedTurn(float horizon) const
{
    if (m_Sync.nTurnCount == 0)
        return 0;
    float sum = 0.0f;
    for (uint32_t i = 0; i < m_Sync.nTurnCount; ++i)
        sum += m_Sync.afTurnRates[i];
    return static_cast<int8_t>(std::trunc(sum / static_cast<float>(m_Sync.nTurnCount) * horizon + 0.5f));
}

// Divides total distance by total time, so long frames weigh more than short ones. Steps of 3 and
// 5 units in 0.1 s each give 40 units per second, or 20 for half a second. Returns 0 without
// samples or time.
int32_t CPlayerController::GetPredictedDistance(float horizon) const
{
    float distance = 0.0f;
    float time = 0.0f;
    for (uint32_t i = 0; i < m_Sync.nSpeedCount; ++i) {
        distance += m_Sync.afStepDistances[i];
        time += m_Sync.afStepTimes[i];
    }
    if (m_Sync.nSpeedCount == 0 || time == 0.0f)
        return 0;
    return static_cast<int32_t>(std::trunc(distance / time * horizon));
}

// Stores the expected next half second as one straight segment and returns the turn.
// ContinuePositionPrediction later compares the real movement with the end point kept here.
int8_t CPlayerController::PredictMovement(const int32_t position[3], int8_t facing, uint16_t distance)
{
    const int8_t c = GetPredictedTurn(0.5f);
    // The two steps together move the facing on by about half the turn, so one straight segment
    // stands in for the curve. Facing 88 with a turn of 8 gives 84, then 92, which wraps to -88.
    int32_t e0 = facing - c / 2;
    WrapPrediction(e0);
    int32_t e1 = e0 + c;
    WrapPrediction(e1);
    m_Sync.nPredictedDistance = distance;
    m_Sync.nPredictedTurn = c;
    m_Sync.nPredictedDirection = static_cast<int8_t>(e1 > 89 ? e1 - 180 : e1);
    int32_t end[3] = {};
    StepAlongHeading(end, position, static_cast<int8_t>(e1 > 89 ? e1 - 180 : e1), distance);
    m_Sync.nPredictedEndX = end[0];
    m_Sync.nPredictedEndZ = end[2];
    // The half second is counted from this prediction, so any time left over from the previous one
    // is dropped.
    m_Sync.fAccumulated = 0.0f;
    return c;
}

// kind 0: a single segment, 1: a route of n segments.
void CPlayerController::SendRouteReport(int32_t n, int8_t direction, int32_t distance, int8_t actorDirection,
                                        int16_t dy, int32_t facing, int8_t turn, int32_t predicted, int32_t kind)
{
    if (!m_pSocket)
        return;
    const uint8_t f = static_cast<uint8_t>(facing);
    const uint8_t a = static_cast<uint8_t>(actorDirection);
    const int16_t p = static_cast<int16_t>(predicted);
    const uint8_t t = static_cast<uint8_t>(turn);
    const uint8_t* dirs = m_Sync.anRouteDirections;
    const int16_t* dists = m_Sync.anRouteDistances;
    int serial = -1;
    // Two choices pick the request for either kind: movement by keys adds the actor's own heading,
    // and a nonzero turn adds the turn value.
    if (kind == 1) {
        if (m_nMovedByKeys)
            serial = turn ? m_pSocket->Request_6_47(n, dirs, dists, a, f, t, p, dy)
                          : m_pSocket->Request_6_46(n, dirs, dists, a, f, p, dy);
        else
            serial = turn ? m_pSocket->Request_6_43(n, dirs, dists, f, t, p, dy)
                          : m_pSocket->Request_6_42(n, dirs, dists, f, p, dy);
    } else {
        const uint8_t d = static_cast<uint8_t>(direction);
        const int16_t l = static_cast<int16_t>(distance);
        if (m_nMovedByKeys)
            serial = turn ? m_pSocket->Request_6_20(d, l, a, f, t, p, dy) : m_pSocket->Request_6_19(d, l, a, f, p, dy);
        else
            serial = turn ? m_pSocket->Request_6_16(d, l, f, t, p, dy) : m_pSocket->Request_6_15(d, l, f, p, dy);
    }
    Register(serial);
    m_pSocket->Flush();
}

// Opens a prediction once the actor is more than 20 units from the reported start. Below that only
// a changed heading is sent, and the start and trail are kept so that short moves add up.
void CPlayerController::SendPositionPrediction(CMobileActor& actor)
{
    S_POSITION_SYNC& s = m_Sync;
    const int32_t dx = (actor.m_Position.x - actor.m_StartPosition.x) / 1000;
    const int32_t dz = (actor.m_Position.z - actor.m_StartPosition.z) / 1000;
    if (static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dz) * dz < 401) {
        if (actor.m_nHeading != s.nReportedDirection) {
            if (m_pSocket)
                Register(m_pSocket->Request_6_1(static_cast<uint8_t>(actor.m_nHeading)));
            s.nReportedDirection = actor.m_nHeading;
            s.nPending = 0;
        }
        return;
    }
    const int32_t d = GetPredictedDistance(0.5f);
    if (d == 0) {
        // Without a measurable speed there is nothing to predict. The flag is set first because
        // ReportOwnPosition then sends the move whatever its length, and clears the flag again.
        s.nPredictionActive = 1;
        ReportOwnPosition(actor, 0, 0);
        return;
    }
    const int32_t from[3] = {actor.m_StartPosition.x, actor.m_StartPosition.y, actor.m_StartPosition.z};
    int32_t to[3] = {actor.m_Position.x, actor.m_Position.y, actor.m_Position.z};
    int8_t direction = 0;
    int32_t distance = 0;
    const int32_t n = CompressRoute(from, to, direction, distance, 0);
    // CompressRoute may have changed its target, so the prediction starts from a fresh copy of the
    // real position.
    const int32_t current[3] = {actor.m_Position.x, actor.m_Position.y, actor.m_Position.z};
    const int8_t c = PredictMovement(current, static_cast<int8_t>(m_nFacing), static_cast<uint16_t>(d));
    s.nPredictionActive = 1;
    SendRouteReport(n, direction, distance, actor.m_nHeading, HeightChange(actor), m_nFacing, c, d, n > 1 ? 1 : 0);
    actor.m_StartPosition = actor.m_Position;
    s.nTrailCount = 0;
    s.nPending = 0;
    // The new start is the real position, so the actor's own ground becomes the starting layer for
    // the next route check.
    s.nReportedPiece = actor.m_nGroundLayer;
    s.nReportedAllLayers = actor.m_nAllLayers;
}

// Runs while a prediction is active and ends in one of four ways: a cornered route with a new
// prediction, a short confirmation, an end-of-move report, or a single segment with a new
// prediction.
void CPlayerController::ContinuePositionPrediction(CMobileActor& actor)
{
    S_POSITION_SYNC& s = m_Sync;
    const int32_t from[3] = {actor.m_StartPosition.x, actor.m_StartPosition.y, actor.m_StartPosition.z};
    int32_t to[3] = {actor.m_Position.x, actor.m_Position.y, actor.m_Position.z};
    int8_t direction = 0;
    int32_t distance = 0;
    const int32_t n = CompressRoute(from, to, direction, distance, 1);
    const int32_t current[3] = {actor.m_Position.x, actor.m_Position.y, actor.m_Position.z};
    // In exact mode a straight way returns 0, so a count above 1 means the trail went around a
    // corner. The old straight prediction is then replaced without being compared.
    if (n > 1) {
        const int32_t d = GetPredictedDistance(0.5f);
        const int8_t c = PredictMovement(current, static_cast<int8_t>(m_nFacing), static_cast<uint16_t>(d));
        SendRouteReport(n, direction, distance, actor.m_nHeading, HeightChange(actor), m_nFacing, c, d, 1);
    } else {
        const float r = s.fAccumulated;
        const int32_t dx = (actor.m_Position.x - actor.m_StartPosition.x) / 1000;
        const int32_t dz = (actor.m_Position.z - actor.m_StartPosition.z) / 1000;
        // The update usually comes a little after the half second, with r holding the excess.
        // Scaling the movement back gives the place at the half second itself: 24 units in 0.6 s
        // become 20. PredictMovement clears that excess, so it has to be read before.
        const int32_t ex = actor.m_StartPosition.x / 1000 + static_cast<int32_t>(dx * 0.5f / (r + 0.5f));
        const int32_t ez = actor.m_StartPosition.z / 1000 + static_cast<int32_t>(dz * 0.5f / (r + 0.5f));
        const int64_t ox = ex - s.nPredictedEndX / 1000;
        const int64_t oz = ez - s.nPredictedEndZ / 1000;
        if (ox * ox + oz * oz < 401) {
            // The controller's own table of requests flushes after 6/17: the confirmation goes
            // out now rather than with the next batch.
            if (m_pSocket) {
                Register(m_pSocket->Request_6_17(HeightChange(actor)));
                m_pSocket->Flush();
            }
            // The confirmation carries only a height, so the new start is the predicted point
            // rather than the real one. The small difference stays in the next comparison instead
            // of being lost.
            actor.m_StartPosition = {s.nPredictedEndX, actor.m_Position.y, s.nPredictedEndZ};
            uint8_t piece = 8;
            int layers = 1;
            const int32_t reported[3] = {s.nPredictedEndX, actor.m_Position.y, s.nPredictedEndZ};
            // The actor's own layer belongs to its real position, so the ground is looked up again
            // at the predicted point.
            GetGroundLayerAt(reported, piece, layers);
            s.nReportedPiece = piece;
            s.nReportedAllLayers = layers;
            // Repeats the confirmed prediction for the next half second, with the same distance
            // and the heading turned once more: 85 with a turn of 8 gives 93, stored as -87. The
            // leftover time is kept here, so the half-second rhythm doesn't drift.
            int32_t h = s.nPredictedDirection + s.nPredictedTurn;
            WrapPrediction(h);
            s.nPredictedDirection = static_cast<int8_t>(h > 89 ? h - 180 : h);
            int32_t end[3] = {};
            const int32_t start[3] = {s.nPredictedEndX, 0, s.nPredictedEndZ};
            StepAlongHeading(end, start, s.nPredictedDirection, s.nPredictedDistance);
            s.nPredictedEndX = end[0];
            s.nPredictedEndZ = end[2];
            s.nTrailCount = 0;
            s.nPending = 0;
            return;
        }
        // The prediction missed because the actor covered less than 20 units. The prediction flag
        // is still set, so this call sends an end-of-move report and stops predicting.
        if (static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dz) * dz < 400) {
            ReportOwnPosition(actor, 0, 0);
            return;
        }
        const int32_t d = GetPredictedDistance(0.5f);
        const int8_t c = PredictMovement(current, static_cast<int8_t>(m_nFacing), static_cast<uint16_t>(d));
        SendRouteReport(0, direction, distance, actor.m_nHeading, HeightChange(actor), m_nFacing, c, d, 0);
    }
    actor.m_StartPosition = actor.m_Position;
    s.nReportedPiece = actor.m_nGroundLayer;
    s.nReportedAllLayers = actor.m_nAllLayers;
    s.nTrailCount = 0;
    s.nPending = 0;
}

// Takes one sample per frame and decides whether anything is sent. The samples come first because
// the prediction calls at the end read both rings, including this frame's values.
void CPlayerController::UpdatePositionSync(CMobileActor& actor, const CActorModel& model, float dt)
{
    S_POSITION_SYNC& s = m_Sync;
    const int8_t facing = static_cast<int8_t>(m_nFacing);
    if (s.nTurnIndex == -1) {
        s.nLastFacing = facing;
        s.nReportedDirection = facing;
        s.nTurnIndex = 0;
        s.nTurnCount = 0;
    } else if (dt > 0.0f) {
        // Only a frame with time gives a turn rate: dt = 0 would divide by zero.
        const float rate = static_cast<float>(facing - s.nLastFacing) / dt;
        // A fast turn makes the older rates useless, so the ring starts again. With dt 0.02 a
        // change of 1 gives 50 and is kept, while 2 gives 100 and clears it. Crossing from 89 to
        // -90 also counts as a large change.
        if (std::fabs(rate) >= 90.0f) {
            s.nTurnIndex = 0;
            s.nTurnCount = 0;
            std::memset(s.afTurnRates, 0, sizeof(s.afTurnRates));
        } else {
            s.afTurnRates[s.nTurnIndex] = rate;
            s.nTurnIndex = (s.nTurnIndex + 1) % kSyncRingSize;
            if (s.nTurnCount < kSyncRingSize)
                ++s.nTurnCount;
        }
    }
    s.nLastFacing = facing;
    if (s.nSpeedIndex == -1) {
        s.nSpeedIndex = 0;
        s.nSpeedCount = 0;
        std::memset(s.afStepDistances, 0, sizeof(s.afStepDistances));
        // Frames without horizontal movement add no sample, so pauses don't lower the measured
        // speed.
        std::memset(s.afStepTimes, 0, sizeof(s.afStepTimes));
    } else if (model.m_vPosition.x != s.fLastX || model.m_vPosition.z != s.fLastZ) {
        const float dx = model.m_vPosition.x - s.fLastX;
        const float dz = model.m_vPosition.z - s.fLastZ;
        s.afStepDistances[s.nSpeedIndex] = std::sqrt(dx * dx + dz * dz);
        s.afStepTimes[s.nSpeedIndex] = dt;
        s.nSpeedIndex = (s.nSpeedIndex + 1) % kSyncRingSize;
        if (s.nSpeedCount < kSyncRingSize)
            ++s.nSpeedCount;
    }
    s.fLastX = model.m_vPosition.x;
    s.fLastZ = model.m_vPosition.z;
    s.fAccumulated += dt;
    // A pending request runs the sync in every update until something clears it, without waiting
    // for the half second.
    bool run = s.nPending != 0;
    if (s.fAccumulated > 0.5f) {
        // Only one half second is taken off per update, and the rest is carried over: a 1.2 s
        // frame starting from zero leaves 0.7, which triggers again on the next update.
        s.fAccumulated -= 0.5f;
        run = true;
    }
    if (!run)
        return;
    if (s.nPredictionActive)
        ContinuePositionPrediction(actor);
    else
        SendPositionPrediction(actor);
}
