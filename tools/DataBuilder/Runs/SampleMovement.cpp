#include "tools/DataBuilder/Runs/SampleMovement.h"

#include "tools/DataBuilder/Effects/SampleBeams.h"

#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Messages/TargetNoticeWriters.h"

#include <cmath>

namespace tools {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kVisitorArrives = 1;
constexpr uint16_t kCastSkill = 100;
constexpr uint16_t kWalkSpeed = 100;   // below 126: walk
constexpr uint16_t kRunSpeed = 160;    // 126 and up: run
// The fight's steps at which the third talker sits down and stands up again.
constexpr int kSeatedStep = 5;
constexpr int kStoodStep = 8;

using Point = SampleSpot;

Point RingPoint(const SampleMovementPlace& p, int who, int k)
{
    return SampleWalkerSpot(p, who, k);
}

// Whether the third talker sits through step k (from the step it sits down to the one it stands
// up in, whose movement comes before the fight's records): it keeps its place, turns to nobody
// and strikes nobody, so that its resting pose shows instead of its walk.
bool ThirdSeated(const SampleMovementPlace& p, int k)
{
    return p.fight && k >= kSeatedStep && k <= kStoodStep;
}

// Where the third talker sits while the first run's talkers fight: beside the own player, to one
// side of the picture. Every camera of the run's script looks at the own player, and the prompts
// the run opens while the talker sits stand over the middle of the screen, where the player is.
// While it sits the camera circles on the player's +z side, some 900 units away, so the seat lies
// 139 units to the player's +x (to the right in the picture) and 80 toward the camera: the
// talker is seen whole beside the prompt, not behind it.
Point SeatSpot(const SampleMovementPlace& p)
{
    constexpr int32_t kSeatAcrossX = 139000; // thousandths
    constexpr int32_t kSeatTowardZ = 80000;
    Point q;
    q.x = p.x + kSeatAcrossX;
    q.z = p.z + kSeatTowardZ;
    q.y = SampleFieldGroundAt(q.x, q.z);
    return q;
}

// How far round its ring a talker has walked by step k: the third holds its place while it sits
// and walks on from there once it has stood up.
int RingStep(const SampleMovementPlace& p, int who, int k)
{
    if (!p.fight || who != 2 || k < kSeatedStep)
        return k;
    return k <= kStoodStep ? kSeatedStep : k - (kStoodStep + 1 - kSeatedStep);
}

void Offset(const Point& from, const Point& to, int16_t out[3])
{
    out[0] = static_cast<int16_t>((to.x - from.x) / 1000);
    out[1] = static_cast<int16_t>((to.y - from.y) / 1000);
    out[2] = static_cast<int16_t>((to.z - from.z) / 1000);
}

std::vector<uint8_t> VisitorDetails(const SampleMovementPlace& p)
{
    ActorDetails d;
    d.serial = 0x0200;
    d.mask = (1u << 2) | (1u << 20);
    d.nameFirst = "Wanderer";
    const Point at = RingPoint(p, 3, 0);
    d.position[0] = at.x;
    d.position[1] = at.y;
    d.position[2] = at.z;
    d.moveKind = 0;
    return WriteActorDetailsReply(d);
}

} // namespace

// The talkers walk a ring of 250 units around the own placement, a third of the ring apart;
// the visitor walks a wider ring of 350 units between them and the field's objects. Step k is
// 30 degrees further on: about 130 units (talkers) or 180 units (visitor) every two seconds.
SampleSpot SampleWalkerSpot(const SampleMovementPlace& p, int who, int k)
{
    const bool visitor = who >= 3;
    const double radius = visitor ? 350000.0 : 250000.0;
    const double a = (k * 30 + (visitor ? 60 : who * 120)) * kPi / 180.0;
    SampleSpot q;
    q.x = p.x + static_cast<int32_t>(std::lround(radius * std::sin(a)));
    q.z = p.z + static_cast<int32_t>(std::lround(radius * std::cos(a)));
    q.y = SampleFieldGroundAt(q.x, q.z);
    return q;
}

uint8_t SampleHeadingOf(int32_t dx, int32_t dz)
{
    int h = static_cast<int>(std::lround(-std::atan2(static_cast<double>(dx), static_cast<double>(dz)) * 90.0 / kPi));
    if (h > 89)
        h -= 180;
    return static_cast<uint8_t>(static_cast<int8_t>(h));
}

ActorDetails SamplePersonDetails()
{
    ActorDetails d;
    d.mask = (1u << 0) | (1u << 2) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 12) | (1u << 18) |
             (1u << 20);
    d.look[0] = 100;
    d.look[1] = 100;
    d.look[2] = 50;
    return d;
}

int16_t SampleMovementIndex(int who)
{
    return static_cast<int16_t>(101 + who);
}

std::vector<uint8_t> SampleShownActors(const SampleMovementPlace& place)
{
    return WriteActorListNotice(3, {static_cast<int32_t>(place.talkers[0]), static_cast<int32_t>(place.talkers[1]),
                                    static_cast<int32_t>(place.talkers[2])});
}

void AddSampleMovementStep(CReplayStreamWriter& w, const SampleMovementPlace& p, int k)
{
    CPackedRunWriter run;
    const int16_t idx[4] = {SampleMovementIndex(0), SampleMovementIndex(1), SampleMovementIndex(2),
                            SampleMovementIndex(3)};
    // The talkers keep their indices registered (the index list may arrive after the first run).
    for (int i = 0; i < 3; ++i)
        run.ActorIndexed(static_cast<int32_t>(p.talkers[i]), idx[i]);
    const int walkers = k >= kVisitorArrives ? 4 : 3;
    for (int i = 0; i < walkers; ++i) {
        if (i == 2 && ThirdSeated(p, k))
            continue;
        Point from = RingPoint(p, i, RingStep(p, i, k));
        Point to = RingPoint(p, i, RingStep(p, i, k) + 1);
        // The third talker walks to its seat in the step before it sits, and from there back to
        // its ring in the step after it has stood up.
        const bool toSeat = i == 2 && p.fight && k == kSeatedStep - 1;
        if (toSeat)
            to = SeatSpot(p);
        if (i == 2 && p.fight && k == kStoodStep + 1)
            from = SeatSpot(p);
        int16_t d[3];
        Offset(from, to, d);
        const uint8_t heading = SampleHeadingOf(to.x - from.x, to.z - from.z);
        run.Reference(idx[i], from.x, from.y, from.z);
        const uint16_t speed = (k + i) % 2 == 1 ? kRunSpeed : kWalkSpeed;
        switch (i) {
        case 0: run.Step10(idx[i], d, heading, speed); break;
        case 1:
            if (k % 2 == 0)
                run.Step11(idx[i], d, heading, 2, speed);
            else
                run.Step13(idx[i], d, heading, heading, speed);
            break;
        case 2:
            // The way to the seat is a move that ends there: a step would carry the talker on
            // past it, running round until its next step, which comes only after it stands up.
            if (k % 3 == 0 || toSeat)
                run.Move12(idx[i], d, heading);
            else
                run.Step14(idx[i], d, heading, heading, 2, speed);
            break;
        default: run.Step10(idx[i], d, heading, kWalkSpeed); break;
        }
    }
    // Turns toward the player, a chase, casts and their results between the talkers.
    if (k % 2 == 1 && !ThirdSeated(p, k))
        run.Turn(idx[2], static_cast<uint8_t>(static_cast<int8_t>(-67)));
    if (k == 2) {
        const Point nearPoint = RingPoint(p, 0, 5);
        run.Chase(idx[0], nearPoint.x, nearPoint.y, nearPoint.z);
    }
    // A cast begins on odd steps and strikes a step later, so it is seen under way (with its
    // caster's light) for the two seconds between. The results carry their event code first and
    // the amount after the kind: the cast hits (code 1) and heals (code 5) by turns, the third
    // talker's plain action misses (code 4) and then hits, so every run floats each kind of
    // number over the second talker.
    constexpr int16_t kHitCode = 1;
    constexpr int16_t kMissCode = 4;
    constexpr int16_t kHealCode = 5;
    if (k % 2 == 0 && k > 0) {
        const bool heals = k % 4 == 0;
        run.Action(static_cast<uint16_t>(idx[0]), kCastSkill, 30, static_cast<uint16_t>(idx[1]));
        run.Result(static_cast<uint16_t>(idx[0]), static_cast<uint16_t>(idx[1]), kCastSkill,
                   heals ? kHealCode : kHitCode, 1, heals ? 18 : 30);
    }
    if (k % 2 == 1) {
        const bool misses = k % 4 == 1;
        run.Cast(static_cast<uint16_t>(idx[0]), static_cast<uint16_t>(idx[1]), kCastSkill, 2, 0);
        if (!ThirdSeated(p, k)) {
            run.Action(static_cast<uint16_t>(idx[2]), 0, 12, static_cast<uint16_t>(idx[1]));
            run.Result(static_cast<uint16_t>(idx[2]), static_cast<uint16_t>(idx[1]), 0, misses ? kMissCode : kHitCode, 0,
                       misses ? 0 : 12);
        }
    }
    if (k == 1) {
        run.Effect(static_cast<uint16_t>(idx[0]), static_cast<uint16_t>(idx[1]), kCastSkill, 1);
        run.WorldValue(static_cast<int32_t>(p.talkers[0]), 3);
        // The visitor arrives: registered under its index, then its details are asked for.
        run.ActorIndexed(static_cast<int32_t>(p.visitor), idx[3]);
    }
    w.Received(0, run.Bytes());
    if (k == kVisitorArrives) {
        w.ActorValue(0, 2, p.visitor);
        w.Received(0, VisitorDetails(p));
    }
    // The replay asks where two talkers are; the answers come as compact replies in a run.
    if (k == 2) {
        w.ActorValue(0, 3, p.talkers[1]);
        w.ActorValue(0, 4, p.talkers[2]);
        const Point a = RingPoint(p, 2, k + 1);
        CPackedRunWriter answers;
        answers.PositionReply(0x0101, 1, 0, 1, 10).ServerPositionReply(0x0102, a.x, a.y, a.z, 20);
        w.Received(1, answers.Bytes());
    }
}

void AddSampleMovementEnd(CReplayStreamWriter& w, const SampleMovementPlace& p)
{
    CPackedRunWriter run;
    run.ActorRemoved(static_cast<int32_t>(p.visitor));
    w.Received(0, run.Bytes());
}

void AddSampleFightStep(CReplayStreamWriter& w, const SampleMovementPlace& p, int k)
{
    const int16_t first = SampleMovementIndex(0);
    const int16_t second = SampleMovementIndex(1);
    const int16_t third = SampleMovementIndex(2);
    constexpr int16_t kSkill = 1001;   // its condition shows the skill's two effects
    // The stance skill's condition (type 1, slot 1): the second talker takes its stance with the
    // skill's flash, and keeps it until the condition is taken off.
    constexpr int16_t kStanceSkill = 101;
    constexpr uint8_t kStanceType = 1;
    constexpr uint8_t kStanceSlot = 1;
    CPackedRunWriter run;
    switch (k) {
    case 1:
        AddStrikeItem(run, first, second, 35, 1);
        // The second talker channels at the first: a beam joins them while it channels.
        run.Action(static_cast<uint16_t>(second), static_cast<uint16_t>(kSampleChannelSkill), 0,
                   static_cast<uint16_t>(first));
        break;
    case 2: AddStrikeItem(run, second, first, 28, 1); break;
    case 3:
        AddSkillResultItem(run, first, second, kSkill, 20, 1);
        AddSkillHitItem(run, first, second, 0, 30, kSkill);
        break;
    case 4: AddConditionItem(run, first, second, kSkill, 60, 1, 0, 0); break;
    case kSeatedStep: AddSeatedItem(run, third); break;
    case 6: AddConditionItem(run, first, second, kStanceSkill, 40, 1, kStanceType, kStanceSlot); break;
    case 7: {
        AddScenePlayItem(run, first, second, 4);
        const int16_t values[4] = {0, 0, 0, 0};
        AddCombatSignalItem(run, values, 0, 0);
        AddMoneyItem(run, 0, 250);
        break;
    }
    case kStoodStep: AddStoodItem(run, third); break;
    case 9: AddConditionEndItem(run, first, second, kSkill, 1, 0); break;
    case 10: AddConditionEndItem(run, first, second, kStanceSkill, 1, kStanceSlot); break;
    default: return;
    }
    w.Received(0, run.Bytes());
}

} // namespace tools
