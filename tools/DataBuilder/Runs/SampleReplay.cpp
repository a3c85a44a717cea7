#include "tools/DataBuilder/Runs/SampleReplay.h"

#include <cmath>

#include "tools/DataBuilder/Characters/SampleAnimals.h"
#include "tools/DataBuilder/Runs/SampleCrowd.h"
#include "tools/DataBuilder/Runs/SampleDialogs.h"
#include "tools/DataBuilder/Effects/SampleEffectTables.h"
#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/Runs/SampleItems.h"
#include "tools/DataBuilder/Characters/SampleLooks.h"
#include "tools/DataBuilder/Runs/SampleMatch.h"
#include "tools/DataBuilder/Runs/SampleMovement.h"
#include "tools/DataBuilder/Runs/SampleCarrier.h"
#include "tools/DataBuilder/Runs/SampleClan.h"
#include "tools/DataBuilder/Runs/SampleLocations.h"
#include "tools/DataBuilder/Runs/SampleTimer.h"
#include "tools/DataBuilder/Runs/SampleWorldNotices.h"
#include "tools/DataBuilder/Runs/SampleClanRelation.h"
#include "tools/DataBuilder/Runs/SampleFriends.h"
#include "tools/DataBuilder/Runs/SampleIgnoreList.h"
#include "tools/DataBuilder/Runs/SampleNotices.h"
#include "tools/DataBuilder/Runs/SampleParty.h"
#include "tools/DataBuilder/Runs/SampleStorage.h"
#include "tools/DataBuilder/Runs/SampleTrade.h"
#include "tools/DataBuilder/Runs/SampleRaid.h"
#include "tools/DataBuilder/Runs/SamplePathWalker.h"
#include "tools/DataBuilder/Runs/SampleRecipes.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Messages/ActorPathWriters.h"
#include "tools/DataWriters/Messages/CharacterReplyWriters.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Messages/SceneScriptWriter.h"
#include "tools/DataWriters/Messages/TargetNoticeWriters.h"
#include "tools/DataWriters/Messages/TargetMessageWriters.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace tools {

namespace {

// Player ids are not negative; the recorded player is the own player of every run.
constexpr uint32_t kRecordedPlayer = 0x01000001u;
constexpr uint32_t kFirstStream = 0x05020065u;
constexpr uint32_t kFirstScript = 0x05020066u;
constexpr uint32_t kPreloadList = 0x05020064u;
// The location code of every run: the map number (the run zone) in its top twelve bits.
constexpr uint32_t kRunLocation = (kSampleRunZone << 20) | 1u;

struct RunShape {
    int32_t x, y, z;       // own placement, thousandths of a world unit
    uint8_t direction;
    int hour, minute;
    int weather;           // weather kind (1 clear, 2 cloudy, 3..5 rain, 6 snow) at the start
    int laterWeather;      // the kind the weather turns to early in the run
    int lengthTenths;      // the stream's last record comes 4.5 s after this
    const char* greeting;
    const char* weatherText;   // the system line that comes with the turn of the weather
    // The cameras' reach: their distances from the player scale with `reach`, their heights
    // above it with `rise`, and the follow camera at the end looks down at `pitch` radians.
    double reach, rise, pitch;
};

// The runs start on four places of field 1, each inside the terrain patch (y is filled in from
// the terrain grid): the village square at midday, a forest path at dusk, the lakeside at night
// in rain, and the market in the morning, where the crowd is. The cameras look down on the
// people from some 800 to 1000 units away, from further and higher in the market so that the
// crowd fills the picture, and lower on the forest path so that the trees rise behind them.
const RunShape kRunPlaces[4] = {
    {static_cast<int32_t>(kSampleFirstRunX * 1000), 0, static_cast<int32_t>(kSampleFirstRunZ * 1000), 10, 13, 30, 1, 2,
     250, "Good day from the village square.", "A few clouds drift over the roofs.", 1.0, 1.0, 0.56},
    {static_cast<int32_t>(kSampleSecondRunX * 1000), 0, static_cast<int32_t>(kSampleSecondRunZ * 1000), 40, 17, 57, 2,
     1, 300, "The forest path is quiet at dusk.", "The clouds part over the trees.", 0.85, 0.6, 0.4},
    {static_cast<int32_t>(kSampleThirdRunX * 1000), 0, static_cast<int32_t>(kSampleThirdRunZ * 1000), 70, 23, 10, 4, 5,
     280, "Rain on the lake tonight.", "The rain grows heavier.", 0.95, 0.85, 0.5},
    {static_cast<int32_t>(kSampleLastRunX * 1000), 0, static_cast<int32_t>(kSampleLastRunZ * 1000), 100, 9, 0, 1, 2,
     320, "The market square is busy today.", "Clouds come in from the hills.", 1.35, 1.45, 0.72},
};

RunShape Run(int run)
{
    RunShape s = kRunPlaces[run];
    s.y = SampleFieldGroundAt(s.x, s.z);
    return s;
}

std::string F(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%.2f", v);
    return buf;
}

// Scripts read their integers as signed 32-bit values, so an actor id goes in as the signed
// value with the same bits (an id with bit 31 set, such as 0x81000001, is "-2130706431").
std::string ActorIdText(uint32_t id)
{
    return std::to_string(static_cast<int32_t>(id));
}

// The three people who talk around the player in a run.
uint32_t TalkerId(int run, int i)
{
    return 0x01000010u + 4u * static_cast<uint32_t>(run) + static_cast<uint32_t>(i);
}

// The character who comes by in the middle of a run.
uint32_t VisitorId(int run)
{
    return 0x01000040u + static_cast<uint32_t>(run);
}

// Indices of the own player and the talkers in the actor index table.
constexpr int16_t kOwnIndex = 1;
int16_t TalkerIndex(int i)
{
    return static_cast<int16_t>(10 + i);
}

const char* const kTalkerNames[4][3] = {
    {"Mira", "Oskar", "Lene"},
    {"Tavi", "Brand", "Sefa"},
    {"Ilse", "Corin", "Yara"},
    {"Pell", "Noor", "Dagny"},
};

// The own player's full data: the placement of the run and the benchmark's fixed look (sex 1,
// body type 1, look bytes 1, shape weight 50), so the reply changes nothing the run shows.
std::vector<uint8_t> OwnPlayerReply(const RunShape& s, int run)
{
    OwnPlayerInfo r;
    r.value1 = 1;
    r.gauges = {800, 300, 1000, 400};
    r.worldStamp = static_cast<int32_t>(kRunLocation);
    r.x = s.x;
    r.y = s.y;
    r.z = s.z;
    r.moveSpeed = 5000;
    r.stateWord = 0x1A00;
    r.shapeWord = 50;
    r.bodyWord = 100;
    r.sex = 1;
    r.lookBytes = {1, 1, 1, 1, 1, 1, 1};
    r.bodyType = 1;
    r.direction = s.direction;
    r.nameFirst = "Runa";
    // The status card's stats: words A and B, then the stats of bonuses 4, 12, 7, 5, 8, 6, 9,
    // 10, 11 and 13 (little-endian words; bonus 4's and 6's count tenths), and the variant byte.
    r.block25 = {12, 0, 5, 0, 35, 0, 20, 0, 18, 0, 9, 0, 40, 0, 25, 0, 7, 0, 11, 0, 15, 0, 3, 0, 0};
    // The board already holds "Lost net" (row 2 of the entry table) when the run begins; the
    // errand of row 1 comes later by notice.
    r.list = {static_cast<int16_t>(0xC002)};
    // Three of the own player's codes hold a value and progress.
    r.codeValues = SampleCodeValues();
    r.codeBytes = SampleCodeBytes();
    r.ownIndex = kOwnIndex;
    SetSampleOwnClan(r, run);
    return WriteOwnPlayerInfoReply(r);
}

// The own player's skill slot sets: the current set (0) holds Slash (1001) in its first slot and
// First Aid (2001) in its second, both at level 1; the first production skill is learned at
// level 1.
std::vector<uint8_t> OwnSlotSetReply()
{
    SkillSlotsReply r;
    r.page = 0;
    r.pageSkills[0] = {1001, 2001};
    r.pageLevels[0] = {1, 1};
    r.marks = {{kSampleRecipeSkill, 0, 0, 1}};
    return WriteSkillSlotsReply(r);
}

SampleMovementPlace MovementPlace(int run, const RunShape& s)
{
    return {s.x, s.y, s.z, {TalkerId(run, 0), TalkerId(run, 1), TalkerId(run, 2)}, VisitorId(run), run == 0};
}

// A talker's details: the name, the look (the first talker a listed model, the others the
// body-data look with two items), relation, gauges, state word and a standing movement block
// where its walk around the own placement begins, on the ground.
std::vector<uint8_t> TalkerDetails(int run, int i, const RunShape& s)
{
    ActorDetails d = SamplePersonDetails();
    if (i == 0) {
        d.appearanceKind = 4;
        d.formShort1 = 912;   // the model table's look
        d.formShort2 = 1;     // item codes of the item table
        d.formShort3 = 2;
    } else {
        DressSamplePerson(d, i);
        if (d.equipment.empty()) {
            d.mask |= 1u << 10;
            d.equipment = {kSampleSwordItem, kSampleShieldItem, kSampleCapItem, 0, kSampleArmourItem, 0, 0, 0};
        }
    }
    // The second talker's details carry its (empty) condition list, so skill conditions that
    // land on it show. It wears the cap (the helmet's look) that its equipment notices take off
    // and put on again.
    if (i == 1) {
        d.mask |= 1u << 19;
        d.equipment.resize(8, 0);
        d.equipment[static_cast<size_t>(kSampleCapSlot)] = static_cast<int16_t>(kSampleCapItem);
    }
    d.nameFirst = kTalkerNames[run][i];
    d.words[0] = 400;   // gauges
    d.words[1] = 600;
    d.words[2] = 500;
    d.words[3] = 700;
    d.bytes12to14[0] = 1;   // relation: friendly
    d.stateWord = 0x1A00;
    const SampleSpot at = SampleWalkerSpot(MovementPlace(run, s), i, 0);
    d.position[0] = at.x;
    d.position[1] = at.y;
    d.position[2] = at.z;
    d.moveKind = 0;
    d.direction = static_cast<uint8_t>((s.direction + 45 * (i + 1)) % 180);
    return WriteActorDetailsReply(d);
}

// The last run's three scripted people: the program sends them to their scripted places (the
// first a hundred units on in x from where its record sends it, the other two to fixed points of
// the map) when a movement record gives them a destination in that run. The market lies around
// those points; each starts a few steps from its place and walks there, and the first one's record
// sends it to a point beside the other two, so that the three end up together wherever the run's
// place lies, and the market's camera turns to them there.
constexpr int kScriptedRun = 3;
constexpr uint32_t kScriptedPeople[3] = {0x818026C7u, 0x818026C5u, 0x818026C8u};
const char* const kScriptedNames[3] = {"Halvard", "Ismay", "Oren"};
constexpr int16_t kScriptedIndexFirst = 120;
// The program's fixed places of the second and third (thousandths) and the first one's shift.
constexpr int32_t kScriptedPlaceX = 116746000;
constexpr int32_t kScriptedPlaceZ[2] = {37142000, 37442000};
constexpr int32_t kScriptedShiftX = 100000;
// Where the first one's record sends it, whole units from the middle of the two fixed places.
constexpr int kScriptedGoal[2] = {-260, 0};
// Where each starts, whole units from the place it arrives at.
constexpr int kScriptedStart[3][2] = {{-120, 230}, {-230, -150}, {230, 150}};
constexpr int16_t kScriptedSpeed = 180;   // units per second: they walk

int16_t ScriptedIndex(int i)
{
    return static_cast<int16_t>(kScriptedIndexFirst + i);
}

// Where scripted person i arrives once the program has adjusted its destination (thousandths).
void ScriptedArrival(int i, int32_t& x, int32_t& z)
{
    if (i == 0) {
        x = kScriptedPlaceX + kScriptedGoal[0] * 1000 + kScriptedShiftX;
        z = (kScriptedPlaceZ[0] + kScriptedPlaceZ[1]) / 2 + kScriptedGoal[1] * 1000;
    } else {
        x = kScriptedPlaceX;
        z = kScriptedPlaceZ[i - 1];
    }
}

SampleScriptedWalk ScriptedWalk(int i)
{
    SampleScriptedWalk w;
    int32_t ax = 0, az = 0;
    ScriptedArrival(i, ax, az);
    w.startX = ax + kScriptedStart[i][0] * 1000;
    w.startZ = az + kScriptedStart[i][1] * 1000;
    // The record's own destination: the first one's before the program's shift, the others'
    // the fixed places themselves.
    w.goalX = i == 0 ? ax - kScriptedShiftX : ax;
    w.goalZ = az;
    return w;
}

// A scripted person's details: the name, the body-data look, friendly, standing on the ground
// at its start with a walking speed, facing the way it will walk.
std::vector<uint8_t> ScriptedPersonDetails(int i)
{
    ActorDetails d = SamplePersonDetails();
    DressSamplePerson(d, i);
    d.mask &= ~(1u << 10);
    d.equipment.clear();
    d.nameFirst = kScriptedNames[i];
    d.words[0] = 400;
    d.words[1] = 600;
    d.words[2] = 500;
    d.words[3] = 700;
    d.bytes12to14[0] = 1;
    d.stateWord = 0x1A00;
    const SampleScriptedWalk walk = ScriptedWalk(i);
    d.position[0] = walk.startX;
    d.position[2] = walk.startZ;
    d.position[1] = SampleFieldGroundAt(d.position[0], d.position[2]);
    d.moveKind = 0;
    d.value20 = kScriptedSpeed;
    d.direction = SampleHeadingOf(walk.goalX - walk.startX, walk.goalZ - walk.startZ);
    return WriteActorDetailsReply(d);
}

// One packed run with a chase of each scripted person toward its recorded goal; like the
// talkers' runs it registers their indices again first.
std::vector<uint8_t> ScriptedWalks()
{
    CPackedRunWriter run;
    for (int i = 0; i < 3; ++i)
        run.ActorIndexed(static_cast<int32_t>(kScriptedPeople[i]), ScriptedIndex(i));
    for (int i = 0; i < 3; ++i) {
        const SampleScriptedWalk walk = ScriptedWalk(i);
        run.Chase(ScriptedIndex(i), walk.goalX, SampleFieldGroundAt(walk.goalX, walk.goalZ), walk.goalZ);
    }
    return run.Bytes();
}

// Once on their way the first scripted person casts the talkers' skill at the second every four
// lines: the cast begins on one line and its result (a 3 s projectile and a hit) comes on the
// next, so that the market shows a non-player character's cast with its strike and effects.
constexpr uint16_t kScriptedCastSkill = 100;
constexpr int kScriptedCastFirstLine = 3;

std::vector<uint8_t> ScriptedCastStep(int line)
{
    const uint16_t caster = static_cast<uint16_t>(ScriptedIndex(0));
    const uint16_t target = static_cast<uint16_t>(ScriptedIndex(1));
    CPackedRunWriter run;
    if (line % 4 == kScriptedCastFirstLine % 4) {
        run.Cast(caster, target, kScriptedCastSkill, 2, 0);
    } else {
        run.Action(caster, kScriptedCastSkill, 30, target);
        run.Result(caster, target, kScriptedCastSkill, 1, 1, 24);
    }
    return run.Bytes();
}

// The sample effects the server places around the player through scene events, by the effect
// definitions that name them.
constexpr int32_t kSparksDefinition = static_cast<int32_t>(kSampleEffectDefinitionFirst);
constexpr int32_t kSmokeDefinition = static_cast<int32_t>(kSampleEffectDefinitionFirst + 1);
constexpr int32_t kRibbonDefinition = static_cast<int32_t>(kSampleEffectDefinitionFirst + 2);

// A scene event placing effect `definition` at (dx, up, dz) units from the own placement, `up`
// above the ground there.
std::vector<uint8_t> EffectNear(const RunShape& s, int32_t definition, int dx, int up, int dz)
{
    const int32_t x = s.x + dx * 1000, z = s.z + dz * 1000;
    return WriteSceneEffectNotice(definition, x, SampleFieldGroundAt(x, z) + up * 1000, z);
}

// A timed effect on an actor through a kind-1 scene event: the aura on the own player's chest
// (point set 1) and the hit flash on a talker's chest (point set 5). Each lasts 10 s.
constexpr int32_t kAuraDefinition = static_cast<int32_t>(kSampleEffectDefinitionFirst + 3);
constexpr int32_t kHitFlashDefinition = 2081;

std::vector<uint8_t> EffectOnActor(uint32_t actor, int32_t definition, int32_t pointSet)
{
    SceneEventNotice notice;
    notice.actorId = static_cast<int32_t>(actor);
    notice.kind = 1;
    notice.values = {definition, pointSet};
    return WriteSceneEventNotice(notice);
}

} // namespace

SampleScriptedWalk SampleScriptedPersonWalk(int i)
{
    return ScriptedWalk(i);
}

SampleRunPlace SampleRunPlaceOf(int run)
{
    const RunShape s = Run(run);
    return {s.x, s.y, s.z};
}

SampleRunSky SampleRunSkyOf(int run)
{
    const RunShape& s = kRunPlaces[run];
    return {s.hour, s.minute, s.weather, s.laterWeather};
}

// The forest run, where the server moves the own player while the camera follows it.
constexpr int kOwnMoveRun = 1;
// When the server moves the own player and when it places it back (tenths of a second into the
// stream): the script's follow camera takes the own player at 29 s and has come round behind it
// two seconds later, so the view travels with the move and back with the placement.
constexpr int kOwnMoveAt = 310;
constexpr int kOwnPlaceBackAt = 335;

// In the forest run, once the camera follows the own player, the server moves it 300 units
// toward the talkers' ring and turns it (the view travels with it), and near the end places it
// back beside its start. Each order comes with the answer the client's report of it is given
// (6/10 on arrival, 6/3 for the placement). `now` is the stream's time after its last record;
// the result is the time after the moves.
int AddOwnPlayerMoves(CReplayStreamWriter& w, int run, int now, const RunShape& s)
{
    if (run != kOwnMoveRun)
        return now;
    w.Received(kOwnMoveAt - now, CPackedRunWriter().ForcedMove(s.x + 212132, s.z + 212132, 0xD3).Bytes());
    w.Received(0, WriteMoveAnswerReply(10, 0, 1));
    w.Received(kOwnPlaceBackAt - kOwnMoveAt, CPackedRunWriter().Place(kOwnIndex, s.x + 20000, s.y, s.z, s.direction).Bytes());
    w.Received(0, WriteMoveAnswerReply(3, 0, 1));
    return kOwnPlaceBackAt;
}

namespace {

// The run in which the visitor offers items, and the lines of its offer, its end and its mark.
constexpr int kOfferRun = 1;
constexpr int kOfferLine = 3;
constexpr int kOfferEndLine = 5;
constexpr int kEndMarkLine = 6;

void AddOfferLines(CReplayStreamWriter& w, int line)
{
    const int32_t visitor = static_cast<int32_t>(VisitorId(kOfferRun));
    if (line == kOfferLine)
        w.Received(0, WriteOfferListNotice(22, visitor, {1001, 0, 1002}, {3, 0, 1}, {1, 0, 2}));
    if (line == kOfferEndLine)
        w.Received(0, WriteOfferEndNotice(true, visitor));
    if (line == kEndMarkLine)
        w.Received(0, WriteEndMarkNotice(visitor));
}

} // namespace

// The village run's chest: an object actor of kind 13 (id class 324) whose model key is the
// sample object type, standing in state 2 (the closed chest) inside the talkers' ring, between
// the own player and the cameras' first keys. The client asks for its details when the stream
// names it and builds its model from the reply.
constexpr int kChestRun = kSampleChestRun;
constexpr uint32_t kChestId = kSampleChestActorId;
constexpr int16_t kChestIndex = 30;

std::vector<uint8_t> ChestDetails(const RunShape& s)
{
    ObjectDetails d;
    d.flags = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x800 | 0x8000;
    d.position[0] = s.x + 110000;
    d.position[2] = s.z + 90000;
    d.position[1] = SampleFieldGroundAt(d.position[0], d.position[2]);
    d.q1 = static_cast<uint8_t>((s.direction + 90) % 180);
    d.name = "Chest";
    d.r1 = static_cast<int16_t>(kSampleObjectType);
    d.sideValue = 1;
    d.q3 = 1;
    d.mode = 2;
    d.g1 = d.g2 = 100;
    d.relation = 1;
    return WriteObjectDetailsReply(d);
}

std::vector<uint8_t> SampleReplayStream(int run)
{
    const RunShape s = Run(run);
    const bool market = run == kScriptedRun;
    CReplayStreamWriter w(kRecordedPlayer);
    // The placement comes before the start marker: its event arms the world entry's sound stop
    // before the marker's event starts the entry. Its location code names the run's map.
    w.Placement(0, kRunLocation, s.x, s.y, s.z, s.direction);
    w.StartMarker(0);
    // The own player's full data comes first, before the world entry's replies: the entry ends
    // by making the own player's model, which needs the look the data gives (in the first run
    // nothing else has given the own player one yet).
    w.Received(0, OwnPlayerReply(s, run));
    if (run == 0)
        w.Received(0, OwnSlotSetReply());
    AddSampleQueuedTexts(w, run);
    // The replies the world entry waits for (each held back until it asks): the weather, the
    // world time and the actor index table with the own player and the people who talk.
    const uint32_t others[3] = {TalkerId(run, 0), TalkerId(run, 1), TalkerId(run, 2)};
    w.Received(0, WriteWeatherReply(0, s.weather));
    w.Received(0, WriteWorldTimeReply(0, 7, 120 + run, static_cast<int16_t>(s.minute), static_cast<int16_t>(s.hour)));
    std::vector<IndexPair> index = {{static_cast<int32_t>(kRecordedPlayer), kOwnIndex}};
    for (int i = 0; i < 3; ++i)
        index.push_back({static_cast<int32_t>(others[i]), TalkerIndex(i)});
    AddSampleAnimalIndexPairs(run, index);
    if (run == kChestRun)
        index.push_back({static_cast<int32_t>(kChestId), kChestIndex});
    if (run == kSamplePathRun)
        AddSamplePathWalkerIndex(index);
    AddSampleCarrierIndex(run, index);
    if (market) {
        for (int i = 0; i < 3; ++i)
            index.push_back({static_cast<int32_t>(kScriptedPeople[i]), ScriptedIndex(i)});
        for (int i = 0; i < kSampleCrowdCount; ++i)
            index.push_back({static_cast<int32_t>(SampleCrowdId(i)), SampleCrowdIndex(i)});
    }
    w.Received(0, WriteIndexTableReply(0, index));
    // Each talker: the client asks for its details (kind 2) and the recorded reply answers that
    // request.
    for (int i = 0; i < 3; ++i) {
        w.ActorValue(0, 2, others[i]);
        w.Received(1, TalkerDetails(run, i, s));
    }
    const SampleMovementPlace moves = MovementPlace(run, s);
    AddSampleAnimalDetails(w, moves, run);
    if (run == kChestRun) {
        w.ActorValue(0, 2, kChestId);
        w.Received(0, ChestDetails(s));
    }
    if (run == kSamplePathRun)
        AddSamplePathWalkerDetails(w, moves);
    AddSampleCarrierDetails(w, run, moves);
    // The scripted people's and the crowd's replies follow their requests in the same step, so
    // that the run keeps its length.
    if (market) {
        for (int i = 0; i < 3; ++i) {
            w.ActorValue(0, 2, kScriptedPeople[i]);
            w.Received(0, ScriptedPersonDetails(i));
        }
        for (int i = 0; i < kSampleCrowdCount; ++i) {
            w.ActorValue(0, 2, SampleCrowdId(i));
            w.Received(0, SampleCrowdDetails(moves, i));
        }
    }
    // World entered, the own position and the world time.
    w.Received(1, CProtocolRecordWriter::Notice(129, 50).Record());
    w.Received(0, CProtocolRecordWriter::Notice(129, 51).I32(static_cast<int32_t>(kRunLocation)).I32(s.x).I32(s.y).I32(s.z).U8(s.direction).Record());
    w.Received(0, WriteWorldTimeNotice(120 + run, static_cast<int16_t>(s.minute), static_cast<int16_t>(s.hour)));
    w.Received(2, WriteSystemChat(s.greeting, true, 0));
    // In the first run the server opens a dialog right after the greeting.
    if (run == 0)
        AddSampleDialogOpening(w);
    // A few people around the player talk and change state through the run; one whispers
    // (shown only with a message window, declined without one) and the weather turns.
    // The talkers are listed as shown, so they move every frame; packed runs walk them about.
    w.Received(0, SampleShownActors(moves));
    AddSampleAnimalsShown(w, run);
    if (run == kChestRun)
        w.Received(0, WriteActorListNotice(3, {static_cast<int32_t>(kChestId)}));
    if (run == kSamplePathRun)
        AddSamplePathWalkerShown(w);
    AddSampleCarrierShown(w, run);
    // The scripted people and the crowd are listed as shown too, so that they move every frame.
    if (market) {
        w.Received(0, WriteActorListNotice(3, {static_cast<int32_t>(kScriptedPeople[0]),
                                               static_cast<int32_t>(kScriptedPeople[1]),
                                               static_cast<int32_t>(kScriptedPeople[2])}));
        w.Received(0, SampleCrowdShown());
    }
    // The server makes the second talker the current target with its four status values (its
    // gauges and their highest values), so the target marker stands over that talker.
    w.Received(0, WriteTargetNoticeWithTail(static_cast<int32_t>(others[1]), 400, 500, 600, 700, 0, 0, 0));
    // The own equipment and bag, and the item notices of the run.
    AddSampleItemRecords(w, run);
    const S_SAMPLE_PARTY_PEOPLE party = {kRecordedPlayer, "Runa", kRunLocation, {others[0], others[1], others[2]},
                                         {kTalkerNames[run][0], kTalkerNames[run][1], kTalkerNames[run][2]},
                                         VisitorId(run)};
    AddSamplePartyOpening(w, run, party);
    const S_SAMPLE_RAID_PEOPLE raid = {kRecordedPlayer, "Runa", kRunLocation, {others[0], others[1], others[2]},
                                       {kTalkerNames[run][0], kTalkerNames[run][1], kTalkerNames[run][2]},
                                       VisitorId(run)};
    AddSampleRaidOpening(w, run, raid);
    // The own player's friend list loads after the world entry.
    AddSampleFriendList(w, run, others[0], others[1], VisitorId(run));
    // ... and the ignore list after it.
    AddSampleIgnoreList(w, run, VisitorId(run));
    // The own clan's member list loads after the world entry.
    const S_SAMPLE_CLAN_PEOPLE clan = {{others[0], others[1], others[2]},
                                       {kTalkerNames[run][0], kTalkerNames[run][1], kTalkerNames[run][2]},
                                       VisitorId(run)};
    AddSampleClanOpening(w, run, clan);
    // ... and the clan's relation with another clan after it.
    AddSampleClanRelationOpening(w, run);
    // The location codes the world entry asked for.
    AddSampleLocationCodes(w, run);
    int t = 3;
    int line = 0;
    while (t < s.lengthTenths - 10) {
        const uint32_t who = others[line % 3];
        const std::string text = "Line " + std::to_string(line + 1) + " of run " + std::to_string(run + 1);
        // In the forest run the server takes the controls around one line and gives them back.
        const bool controlsTaken = run == kOwnMoveRun && line == 5;
        if (controlsTaken)
            w.Received(0, CPackedRunWriter().ControlsTaken(s.x, s.y, s.z).Bytes());
        w.Received(15, WriteChatFromActor(1, static_cast<int32_t>(who), text));
        if (run == 0)
            AddSampleDialogLine(w, line);
        else
            AddSamplePromptLine(w, run, line);
        AddSampleNoticeLine(w, run, line);
        AddSamplePartyLine(w, run, line, party);
        AddSampleRaidLine(w, run, line, raid);
        AddSampleFriendLine(w, run, line);
        AddSampleStorageLine(w, run, line);
        AddSampleTradeLine(w, run, line, others, TalkerIndex(1));
        AddSampleIgnoreLine(w, run, line);
        AddSampleMatchLine(w, run, line, others);
        AddSampleCarrierLine(w, run, line, moves, kRecordedPlayer);
        AddSampleTimerLine(w, run, line);
        AddSampleWorldNoticeLine(w, run, line, kRecordedPlayer, others[0]);
        AddSampleClanLine(w, run, line, clan);
        AddSampleClanRelationLine(w, run, line);
        if (controlsTaken)
            w.Received(0, CPackedRunWriter().ControlsGiven(s.x, s.y, s.z).Bytes());
        // In the first run the second talker channels (state bit 0x20000000) from the second
        // line to the seventh, while its beam joins it to the first talker.
        const uint32_t channelling = run == 0 && who == others[1] && line >= 1 && line < 7 ? 0x20000000u : 0u;
        w.Received(5, WriteStateWordNotice(static_cast<int32_t>(who),
                                           0x1A00u | static_cast<uint32_t>(line & 3) | channelling));
        // Half-way through the first run the server moves the target from the second talker to
        // the first.
        if (run == 0 && line == 6) {
            w.Received(0, CProtocolRecordWriter::Notice(143, 41).Record());
            w.Received(0, CProtocolRecordWriter::Notice(143, 1).I32(static_cast<int32_t>(others[0])).I32(400).I32(400).Record());
        }
        // The server's scene events light the place up: a ribbon that circles the player for the
        // rest of the run, a spark burst beside the player every line and a smoke trail thrown
        // up every other line, between the player and the talkers' ring.
        if (line == 0)
            w.Received(0, EffectNear(s, kRibbonDefinition, 0, 10, 0));
        static const int kSparkSpots[3][2] = {{150, -120}, {-130, -150}, {60, 170}};
        const int* spot = kSparkSpots[line % 3];
        w.Received(0, EffectNear(s, kSparksDefinition, spot[0], 120, spot[1]));
        if (line % 2 == 0)
            w.Received(0, EffectNear(s, kSmokeDefinition, -60, 20, -160));
        // The own player's aura, renewed every fourth line (8 s) before its 10 s end, and a hit
        // flash on the talker who just spoke every third line.
        if (line % 4 == 0)
            w.Received(0, EffectOnActor(kRecordedPlayer, kAuraDefinition, 1));
        if (line % 3 == 1)
            w.Received(0, EffectOnActor(who, kHitFlashDefinition, 5));
        AddSampleMovementStep(w, moves, line);
        // In the first run the own player's gauges change every other line (notice 129/48 with
        // the four gauge bits, which also carry bonuses 0 and 1), so the status card follows them.
        if (run == 0 && line % 2 == 1)
            w.Received(0, CProtocolRecordWriter::Notice(129, 48)
                              .I32(0x1E)
                              .I32(300 - 20 * line)
                              .I32(800 - 40 * line)
                              .I32(400)
                              .I32(1000)
                              .I32(0)
                              .I32(0)
                              .Record());
        // In the first run the talkers fight, and the first says a line of its own.
        if (run == 0) {
            AddSampleFightStep(w, moves, line);
            if (line == 2)
                w.Received(0, WriteActorLineNotice(SampleMovementIndex(0), "Not bad. Again!"));
            // The first talker picks up two herbs after its line (a system line names them).
            if (line == 3)
                w.Received(0, WriteActorItemNotice(static_cast<int32_t>(others[0]), kSampleHerb, 2));
            // After the skill hit the recorded session holds the answers to a status refresh of
            // the second talker (its gauges now lower) and to a status query. Replies of this
            // category are not held back: they play when due and take the serial of a request
            // the client made meanwhile, or none.
            if (line == 4) {
                w.Received(0, WriteTargetStatusReply(0x0301, 1, 1, 250, 600, static_cast<int32_t>(others[1]), {500, 700}));
                w.Received(0, WriteTargetAnswerReply(2, 0x0302, 1));
            }
        }
        AddSampleAnimalStep(w, moves, run, line);
        if (run == kSamplePathRun)
            AddSamplePathWalkerStep(w, moves, line);
        // In the village the chest opens a while after the talkers' fight has begun.
        if (run == kChestRun && line == kSampleChestOpenLine)
            w.Received(0, WriteObjectStateNotice(static_cast<int32_t>(kChestId), kSampleChestOpenState, 1));
        // In the forest run the visitor offers the player two things a while after arriving,
        // takes the offer back two lines later and then gets its end mark.
        if (run == kOfferRun)
            AddOfferLines(w, line);
        AddSampleCapChange(w, others[1], line);
        if (run == kSampleItemOfferRun && line == kSampleCapOnLine)
            AddSampleItemOffer(w, VisitorId(run));
        if (market)
            AddSampleCrowdStep(w, moves, line);
        // Early in the last run the scripted people set off.
        if (market && line == 1)
            w.Received(0, ScriptedWalks());
        if (market && line >= kScriptedCastFirstLine &&
            (line % 4 == kScriptedCastFirstLine % 4 || line % 4 == (kScriptedCastFirstLine + 1) % 4))
            w.Received(0, ScriptedCastStep(line));
        t += 20;
        ++line;
        if (line == 2) {
            w.Received(3, WriteChatFromActor(3, static_cast<int32_t>(others[1]), "Psst, over here."));
            w.Received(2, WriteSystemChat(s.weatherText, true, 5));
            w.Received(2, WriteWeatherNotice(s.laterWeather));
            t += 7;
        }
    }
    AddSampleMovementEnd(w, moves);
    if (run == 0)
        t += AddSampleDialogClosing(w);
    AddSampleMatchClosing(w, run);
    // The time moves on near the end of the run.
    const int later = (s.hour * 60 + s.minute + 10) % (24 * 60);
    w.Received(5, WriteWorldTimeValueNotice(120 + run, 7, static_cast<int16_t>(later % 60), static_cast<int16_t>(later / 60)));
    t = AddOwnPlayerMoves(w, run, t + 5, s);
    // The raid ends 3 s before the run's last record.
    const int raidEnd = s.lengthTenths + 15;
    if (run == kSampleRaidRun && t < raidEnd) {
        AddSampleRaidEnd(w, run, raidEnd - t);
        t = raidEnd;
    }
    w.Received(s.lengthTenths + 45 - t, WriteSystemChat("See you.", false, 0));
    return w.Bytes();
}

// The direction (y up) from the runs' place toward the sun at the hour of the daylight runs, as
// the sample environment's sun path places it in the program: the village square at 13:30 and
// the market at 09:00. On the forest path the sun sets early in the run (18:00): the direction
// points low over the horizon where its glow is. Null for the night run.
const double* SunDirectionOfRun(int run)
{
    static const double kSun[4][3] = {
        {-0.068, 0.980, 0.187}, {-0.880, 0.160, 0.441}, {0, 0, 0}, {0.231, 0.891, 0.390}};
    return run == 2 ? nullptr : kSun[run];
}

// How each run's cameras keep clear of the houses, stalls and tree crowns around its place: the
// opening keys and the ring around the player come nearer by `pull` and rise higher by `lift`
// (over the run's reach and rise), the low shot toward the sun stands `lowReach` units from the
// player, and the follow camera at the end looks on from `followYaw` (radians: 0 puts the eye on
// the player's -z side, a quarter turn on its +x side).
struct RunCamera {
    double pull, lift, lowReach, followYaw;
};
// The steepest the low shot looks up (radians, 6 degrees): with the cameras' 35-degree field of
// view the horizon stays in the upper half and the people's chests, 40 units below the eye and a
// few hundred units ahead, in the lower half.
constexpr double kLowShotMostRise = 6.0 * 3.14159265358979323846 / 180.0;
// The square's tall house stands in the ring's way north of the place: the ring goes over its
// roof, the low shot keeps short of the houses south of the place and the follow camera looks on
// from the open north-west. On the forest path the ring keeps inside the trees west of the path;
// in the market the low shot stays in the street between the stalls.
const RunCamera kRunCameras[4] = {
    {1.0, 1.3, 300.0, -2.36}, {0.9, 1.0, 520.0, 0.5}, {1.0, 1.0, 520.0, 0.5}, {1.0, 1.0, 300.0, 0.5}};

std::string SampleReplayScript(int run)
{
    const RunShape s = Run(run);
    const RunCamera& cam = kRunCameras[run];
    CSceneScriptWriter w;
    // The sum of the delays of the rows that emit a record: END comes half a second after the
    // stream's last record (lengthTenths + 45), so every recorded record plays before the run
    // ends. SS and the first two SC rows emit nothing, so their times count for nothing.
    int used = 0;
    auto row = [&](int time, const std::string& command, const std::vector<std::string>& params) {
        w.Row(time, command, params);
        used += time;
    };
    const double cx = s.x / 1000.0, cy = s.y / 1000.0, cz = s.z / 1000.0;
    const double r = s.reach * cam.pull, up = s.rise * cam.lift;
    // The cameras look at the own player's chest (90 units above its feet) from 800 to 1000
    // units away and 30 to 35 degrees above, scaled by the run's reach and rise and by its
    // camera's pull and lift, so the people around the player stay in the picture and the ground
    // fills it up to its top edge.
    const double ty = cy + 90;
    // Open on a fixed key, blend to a second key, then fly a spline path around the player.
    // A scene time stops the sky's clock, so the dusk run leaves it to the server's clock.
    if (run != kSampleDuskRun)
        row(0, "SCENETIME", {std::to_string(s.hour), std::to_string(s.minute), std::to_string(s.weather)});
    row(0, "SET", {F(cx - 600 * r), F(ty + 520 * up), F(cz - 600 * r), F(cx), F(ty), F(cz), "0", "0"});
    row(20, "SET", {F(cx + 450 * r), F(ty + 480 * up), F(cz - 650 * r), F(cx), F(ty), F(cz), "3.0", "3"});
    // Over 45 characters: the speaker's balloon shows three lines. A talker says it: the own
    // player is not listed as another actor during the replay, so it is neither drawn nor given
    // a balloon.
    row(10, "CHAT", {ActorIdText(TalkerId(run, 0)), "Let's go. Stay close; the path turns steep past the bridge."});
    // The people who talk in the stream gesture as they speak (the idle-variant motions).
    for (int i = 0; i < 3; ++i)
        row(0, "ACTION", {ActorIdText(TalkerId(run, i)), std::to_string(320 + (run + i) % 5)});
    w.Row(0, "SS", {std::to_string(int(cx - 640 * r)), std::to_string(int(ty + 560 * up)),
                     std::to_string(int(cz - 640 * r)), std::to_string(int(cx)), std::to_string(int(ty)),
                     std::to_string(int(cz))});
    const int ring[5][2] = {{40, -20}, {30, 30}, {-20, 40}, {-40, -10}, {10, -40}};
    for (int i = 0; i < 5; ++i) {
        const std::vector<std::string> point = {
            std::to_string(int(cx + 22 * r * ring[i][0])), std::to_string(int(ty + (540 + 20 * i) * up)),
            std::to_string(int(cz + 22 * r * ring[i][1])), std::to_string(int(cx)), std::to_string(int(ty)),
            std::to_string(int(cz)), "6", "3"};
        if (i < 2)
            w.Row(0, "SC", point);
        else
            row(i == 2 ? 30 : 60, "SC", point);
    }
    // In the market the camera then turns to where the three scripted people arrive and watches
    // them take their places for three seconds, when those places lie in the market; a run whose
    // place lies elsewhere keeps its camera on its own place.
    if (run == kScriptedRun) {
        double mx = 0, mz = 0;
        for (int i = 0; i < 3; ++i) {
            int32_t ax = 0, az = 0;
            ScriptedArrival(i, ax, az);
            mx += ax / 3000.0;
            mz += az / 3000.0;
        }
        if (std::hypot(mx - cx, mz - cz) > kSampleScriptedShotReach) {
            mx = cx;
            mz = cz;
        }
        const double my = SampleFieldGroundAt(static_cast<int32_t>(mx * 1000), static_cast<int32_t>(mz * 1000)) / 1000.0 + 90;
        row(20, "SET", {F(mx + 520), F(my + 430), F(mz - 560), F(mx), F(my), F(mz), "2.0", "3"});
        row(30, "CHAT", {ActorIdText(kScriptedPeople[1]), "Here we are, just in time for the market."});
    }
    row(run == kScriptedRun ? 10 : 40, "SOUND", {ActorIdText(kRecordedPlayer), "1"});
    // The camera then swings round behind the player, low, and looks past the people toward
    // the sun's side of the sky (its direction at the run's hour), so the sky, the clouds and
    // the glow over the horizon are in the picture above the people; it holds there for four
    // seconds. It looks up no more than kLowShotMostRise: the sun stands high by day, and a view
    // raised toward it showed nothing but sky.
    int sunShot = 0;
    if (const double* sun = SunDirectionOfRun(run)) {
        const double h = std::sqrt(sun[0] * sun[0] + sun[2] * sun[2]);
        const double bx = sun[0] / h, bz = sun[2] / h;
        const double rise = std::min(sun[1] / h, std::tan(kLowShotMostRise));
        constexpr double kAhead = 1500.0;   // how far past the player the camera looks
        row(10, "SET", {F(cx - cam.lowReach * bx), F(ty + 40), F(cz - cam.lowReach * bz), F(cx + kAhead * bx),
                        F(ty + 40 + (kAhead + cam.lowReach) * rise), F(cz + kAhead * bz), "2.0", "3"});
        sunShot = 60;
    } else {
        // At night the camera drops low over the water's edge and looks past the people along
        // the shore, the rain falling between.
        row(10, "SET", {F(cx + 380 * s.reach), F(ty + 60), F(cz + 420 * s.reach), F(cx - 300), F(ty + 20), F(cz - 200), "2.5",
                        "3"});
        sunShot = 50;
    }
    // At last the camera follows the own player from 800 units (scaled by the run's reach), at
    // the run's pitch.
    row(sunShot, "ATTACH", {ActorIdText(kRecordedPlayer), F(cam.followYaw), F(s.pitch), F(800 * s.reach), "2.0", "2"});
    // In the last run one of the talkers walks out of view.
    if (run == 3)
        row(0, "REMOVE", {ActorIdText(TalkerId(run, 2))});
    w.Row(s.lengthTenths + 50 - used, "END");
    return w.Text();
}

void AddSampleReplay(CDataFolderWriter& writer)
{
    for (int run = 0; run < 4; ++run) {
        writer.AddFile(kFirstStream + 2u * run, SampleReplayStream(run));
        const std::string script = SampleReplayScript(run);
        writer.AddFile(kFirstScript + 2u * run, script.data(), script.size());
    }
}

void AddSamplePreloadList(CDataFolderWriter& writer)
{
    std::vector<uint32_t> ids;
    for (uint32_t run = 0; run < 4; ++run) {
        ids.push_back(kFirstStream + 2u * run);
        ids.push_back(kFirstScript + 2u * run);
    }
    // Then the larger packed files, largest first: the field, the models, their textures and
    // motions, the sky's and the effects' images. The program draws the loading frame once for
    // each listed file whose turn comes after the dots moved on (every half second), so the list
    // holds enough of them to keep the frame up for a few seconds while it opens them, and stops
    // at a total that keeps the start-up short.
    std::vector<std::pair<size_t, uint32_t>> larger;
    for (uint32_t id : writer.PackedFileIds()) {
        if (id == kPreloadList || (id >= kFirstStream && id < kFirstStream + 8u))
            continue;
        const Bytes* bytes = writer.FindFile(id);
        if (bytes && bytes->size() >= kSamplePreloadSmallest)
            larger.emplace_back(bytes->size(), id);
    }
    std::stable_sort(larger.begin(), larger.end(),
                     [](const std::pair<size_t, uint32_t>& a, const std::pair<size_t, uint32_t>& b) {
                         return a.first > b.first;
                     });
    size_t total = 0;
    for (const auto& entry : larger) {
        if (total + entry.first > kSamplePreloadBudget || ids.size() >= kSamplePreloadMostFiles)
            break;
        total += entry.first;
        ids.push_back(entry.second);
    }
    std::vector<uint8_t> preload;
    for (uint32_t id : ids)
        for (int i = 0; i < 4; ++i)
            preload.push_back(static_cast<uint8_t>(id >> (8 * i)));
    writer.AddFile(kPreloadList, preload);
}

} // namespace tools
