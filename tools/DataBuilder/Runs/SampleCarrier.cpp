/*
 * Scripts one carrier object into the replay of a single run; for another run the functions add
 * nothing. The index entry, the details and the shown notice set it up, and AddSampleCarrierLine,
 * called with a line number, then sends what changes at that line. Nothing is remembered between
 * calls: positions are worked out anew from the place, so the details and the later lines need the
 * same place.
 */
#include "tools/DataBuilder/Runs/SampleCarrier.h"

#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/Characters/SampleLooks.h"
#include "tools/DataBuilder/Runs/SampleMovement.h"
#include "tools/DataWriters/Messages/CarrierMessageWriters.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"

namespace tools {

namespace {

constexpr int32_t kId = static_cast<int32_t>(kSampleCarrierId);
// It faces +x, away from the player, and rolls that way.
constexpr int32_t kHeadingX = 1000, kHeadingZ = 0;
constexpr int32_t kPhaseValue = 1;

// Positions count in thousandths of a unit, hence the factor 1000: with ahead 600 the spot is
// place.x + 720000 and place.z - 80000. The height comes last because it is looked up at the
// finished x and z.
SampleSpot CarrierSpot(const SampleMovementPlace& place, int32_t ahead)
{
    SampleSpot p;
    p.x = place.x + (kSampleCarrierOffsetX + ahead) * 1000;
    p.z = place.z + kSampleCarrierOffsetZ * 1000;
    p.y = SampleFieldGroundAt(p.x, p.z);
    return p;
}

} // namespace

// The strides in AddSampleCarrierLine name the carrier by this index, not by its id, so both must
// use the same constant.
void AddSampleCarrierIndex(int run, std::vector<IndexPair>& index)
{
    if (run == kSampleCarrierRun)
        index.push_back({kId, kSampleCarrierIndex});
}

void AddSampleCarrierDetails(CReplayStreamWriter& w, int run, const SampleMovementPlace& place)
{
    if (run != kSampleCarrierRun)
        return;
    // The flags set below add up to 0xEBFF; 0x400 and 0x1000 stay clear.
    ObjectDetails d;
    // Position, heading, name, model, sides, state, gauges, its own id, relation, seats, phase.
    d.flags = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x800 | 0x2000 | 0x4000 | 0x8000;
    const SampleSpot at = CarrierSpot(place, 0);
    d.position[0] = at.x;
    d.position[1] = at.y;
    d.position[2] = at.z;
    d.q1 = SampleHeadingOf(kHeadingX, kHeadingZ);
    d.name = "Cart";
    d.r1 = static_cast<int16_t>(kSampleCarrierObjectType);
    d.sideValue = 1;
    d.q3 = 1;
    // State 2: the object stands with its model (state 1 would show only its state effect).
    d.mode = 2;
    d.g1 = d.g2 = 100;
    d.objectId = kId;
    d.relation = 1;
    d.seatMask = 0;
    d.phase = 1;
    w.ActorValue(0, 2, kSampleCarrierId);
    w.Received(0, WriteObjectDetailsReply(d));
}

void AddSampleCarrierShown(CReplayStreamWriter& w, int run)
{
    if (run == kSampleCarrierRun)
        w.Received(0, WriteActorListNotice(3, {kId}));
}

void AddSampleCarrierLine(CReplayStreamWriter& w, int run, int k, const SampleMovementPlace& place, uint32_t ownId)
{
    if (run != kSampleCarrierRun)
        return;
    const int32_t own = static_cast<int32_t>(ownId);
    // Read at every line of this run, so talkers needs a first entry even where the rider plays no
    // part.
    const int32_t rider = static_cast<int32_t>(place.talkers[0]);
    switch (k) {
    case kSampleCarrierReadyLine: w.Received(0, WriteCarrierPhase2Notice(kId, kPhaseValue)); break;
    case kSampleCarrierBoardLine: {
        CarrierEntry entry;
        entry.objectId = kId;
        entry.value1 = entry.value2 = kPhaseValue;
        entry.slot = 0;
        entry.seat = 0;
        entry.value3 = 1;
        entry.time1 = 30;
        entry.time2 = 80;
        entry.value4 = 1;
        w.Received(0, WriteCarrierEntryNotice(entry));
        break;
    }
    case kSampleCarrierRiderLine: w.Received(0, WriteCarrierSeatNotice(kId, rider, 1)); break;
    case kSampleCarrierOccupantLine: w.Received(0, WriteCarrierOccupantNotice(rider)); break;
    case kSampleCarrierSetOffLine: {
        const SampleSpot to = CarrierSpot(place, kSampleCarrierDistance);
        w.Received(0, WriteCarrierSetOffNotice(kId, to.x, to.y, to.z, kSampleCarrierTravelMs, kPhaseValue));
        break;
    }
    case kSampleCarrierLeaveLine:
        w.Received(0, WriteCarrierLeaveNotice(kId, own, 0, 0, 0, 0));
        w.Received(0, WriteCarrierLeaveNotice(kId, rider, 0, 0, 0, 0));
        break;
    case kSampleCarrierRestLine: w.Received(0, WriteCarrierObjectNotice(15, kId)); break;
    default: break;
    }
    // Once the riders are off it rolls one stride a line until it stands 600 units on.
    if (k >= kSampleCarrierLeaveLine && k < kSampleCarrierLeaveLine + kSampleCarrierStrides)
        w.Received(0, CPackedRunWriter()
                          .Leap(true, kSampleCarrierIndex,
                                static_cast<int16_t>(kSampleCarrierDistance / kSampleCarrierStrides), 0)
                          .Bytes());
}

} // namespace tools
