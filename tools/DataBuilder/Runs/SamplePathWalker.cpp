#include "tools/DataBuilder/Runs/SamplePathWalker.h"

#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/Characters/SampleLooks.h"
#include "tools/DataBuilder/Runs/SampleMovement.h"
#include "tools/DataWriters/Messages/ActorPathWriters.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"

namespace tools {

namespace {

// The path bends round the player's front on an arc, 120 units between points and 200 units
// away at its nearest: at 60 units a second each piece takes about the two seconds between
// the server's lines.
constexpr int32_t kPointSpacing = 120;
constexpr int32_t kNearest = 200;
// Start speed, corner speed, curvature limit and curvature weight of every piece: the walker
// keeps its pace round the gentle bends.
constexpr int16_t kPathParameters[4] = {60, 40, 5000, 1};
// Curve flags: bit 1 makes the first piece start from rest, so the walker stands until the
// server's go-ahead.
constexpr uint8_t kFirstPieceFromRest = 0x02;
// The profile of a further piece: 1 at a constant pace, 0 from rest (the last one, where the
// walker halts).
constexpr uint8_t kConstantPace = 1;
constexpr uint8_t kFromRest = 0;

} // namespace

SampleSpot SamplePathPoint(const SampleMovementPlace& place, int i)
{
    const int32_t dx = -3 * kPointSpacing + kPointSpacing * i;
    const int32_t dz = -kNearest + dx * dx / 1000;
    SampleSpot p;
    p.x = place.x + dx * 1000;
    p.z = place.z + dz * 1000;
    p.y = SampleFieldGroundAt(p.x, p.z);
    return p;
}

void AddSamplePathWalkerIndex(std::vector<IndexPair>& index)
{
    index.push_back({static_cast<int32_t>(kSamplePathWalkerId), kSamplePathWalkerIndex});
}

void AddSamplePathWalkerDetails(CReplayStreamWriter& w, const SampleMovementPlace& place)
{
    ObjectDetails d;
    d.flags = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x800 | 0x8000;
    const SampleSpot start = SamplePathPoint(place, 1);
    d.position[0] = start.x;
    d.position[1] = start.y;
    d.position[2] = start.z;
    d.q1 = SampleHeadingOf(kPointSpacing, 0);
    d.name = "Chest";
    d.r1 = static_cast<int16_t>(kSampleObjectType);
    d.sideValue = 1;
    d.q3 = 1;
    d.mode = 2;
    d.g1 = d.g2 = 100;
    d.relation = 1;
    d.q10 = 1;   // walks a server path
    w.ActorValue(0, 2, kSamplePathWalkerId);
    w.Received(0, WriteObjectDetailsReply(d));

    // The answer to the path query the details make the client send (the replay gives it the
    // query's serial).
    PathStart path;
    for (int i = 0; i < 5; ++i) {
        const SampleSpot p = SamplePathPoint(place, i);
        path.points[i][0] = p.x;
        path.points[i][1] = p.y;
        path.points[i][2] = p.z;
    }
    path.curveFlags = kFirstPieceFromRest;
    for (int i = 0; i < 4; ++i)
        path.parameters[i] = kPathParameters[i];
    w.Received(0, WritePathStartReply(0, 1, path));
}

void AddSamplePathWalkerShown(CReplayStreamWriter& w)
{
    w.Received(0, WriteActorListNotice(3, {static_cast<int32_t>(kSamplePathWalkerId)}));
}

void AddSamplePathWalkerStep(CReplayStreamWriter& w, const SampleMovementPlace& place, int k)
{
    if (k == kSamplePathGoLine) {
        w.Received(0, WritePathGoNotice(kSamplePathWalkerIndex));
        return;
    }
    if (k == kSamplePathTurnLine) {
        const SampleSpot halt = SamplePathPoint(place, kSamplePathPoints - 3);
        const uint8_t heading = SampleHeadingOf(place.x - halt.x, place.z - halt.z);
        w.Received(0, CPackedRunWriter().CarrierTurn(true, kSamplePathWalkerIndex, heading).Bytes());
        return;
    }
    const int point = 5 + k - kSamplePathFirstPointLine;
    if (point < 5 || point >= kSamplePathPoints)
        return;
    const SampleSpot p = SamplePathPoint(place, point);
    const uint8_t profile = point == kSamplePathPoints - 1 ? kFromRest : kConstantPace;
    w.Received(0, WritePathPointNotice(kSamplePathWalkerIndex, profile, p.x, p.y, p.z));
}

} // namespace tools
