/*
 * Answers the marker effects' questions about the game by reading the global actor world, actor
 * task, player controller, terrain and sound manager. The adapter holds no data of its own, so
 * every answer reflects the game at the moment of the call. Ring placement takes three steps: a
 * target record is copied out, its actor is looked up, and both go to the measuring call, which
 * returns a scale and a point or an unknown result. Queries that return false leave the caller's
 * output as it was.
 */
#include "Client/Visual/Effects/MarkerWorld.h"

#include <algorithm>
#include <cmath>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Data/Resources/CurrentTerrain.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Sound/SoundManager.h"
#include "Client/Visual/Field/FieldTask.h"

namespace {

// A character's ring is as wide as its model's largest extent over this.
constexpr float kCharacterRingUnit = 49.0f;
// Twice the character unit, so equal extents give an object half the scale: 98 across is 1.0 here
// and 2.0 for a character.
constexpr float kObjectRingUnit = 98.0f;

int32_t MapReplayedPlayer(int32_t id)
{
    // A recorded id of 0 means there is nothing to map, so id 0 is never turned into the own
    // player.
    const uint32_t recorded = GetReplayPlayerId();
    if (recorded != 0 && static_cast<uint32_t>(id) == recorded)
        return static_cast<int32_t>(GetActorWorld().OwnPlayerId());
    return id;
}

// An object target's ring spans the wider side of its shape's box on the ground plane (at most
// 500 for kind 11). Without the shape, or with a box that is not finite, the ring keeps the
// identity.
S_MARKER_SIZE MeasureObject(const S_MARKER_TARGET& target, const S_MARKER_ACTOR& actor)
{
    // Starts as unknown with scale 1; each early return below hands back exactly that, and nKnown
    // is set only after the last check.
    S_MARKER_SIZE size;
    CActor* found = GetActorWorld().FindWorldActor(actor.nId);
    const CObjectActor* object = found ? AsObjectActor(found) : nullptr;
    float boxMin[3];
    float boxMax[3];
    if (!object || !object->GetShapeBox(boxMin, boxMax))
        return size;
    // Only x and z count, so a tall, narrow object gets a narrow ring. A non-finite corner can
    // spoil this value, but the loop below rejects it before it is used.
    float extent = std::max(std::fabs(boxMax[2] - boxMin[2]), std::fabs(boxMax[0] - boxMin[0]));
    for (int i : {0, 2})
        if (!std::isfinite(boxMin[i]) || !std::isfinite(boxMax[i]))
            return size;
    // Two finite corners can still lie so far apart that their difference overflows to infinity.
    if (!std::isfinite(extent))
        return size;
    // A kind 11 box 700 wide is cut to 500 and gives a scale of about 5.1; another kind of that
    // width gets about 7.1.
    if (actor.nKind == 11)
        extent = std::min(extent, 500.0f);
    size.nKnown = 1;
    size.fScale = extent / kObjectRingUnit;
    // A kind 13-15 target's record is refreshed from its actor first: the actor's position.
    size.vPoint = target.nType == TARGET_TYPE_KIND13_15 ? actor.vPosition : target.vPosition;
    size.vPoint.w = 1.0f;
    return size;
}

// True for every non-negative id, and for negative ones whose bits 28 and 29 are clear; bit 30 is
// ignored. So 0x80000001 and 0xC0000001 pass, while 0x90000001 and 0xA0000001 do not.
bool IsPlayerCharacterId(int32_t id)
{
    return id >= 0 || (static_cast<uint32_t>(id) & 0xB0000000u) == 0x80000000u;
}

class CGameMarkerWorld : public IMarkerWorld {
public:
    int32_t OwnPlayerId() override { return static_cast<int32_t>(GetActorWorld().OwnPlayerId()); }

    bool GetTarget(int which, S_MARKER_TARGET& out) override
    {
        // The record is copied field by field, so the caller's copy does not follow later changes
        // of the target.
        const S_TARGET* target = GetActorWorld().GetTargetRecord(which);
        if (!target)
            return false;
        out.nId = target->nId;
        out.nType = target->nType;
        out.nFlagWord = target->nEngaged;
        out.vPosition = target->GetPositionVec4();
        return true;
    }

    bool FindActor(int32_t id, S_MARKER_ACTOR& out) override
    {
        CActor* actor = GetActorWorld().FindWorldActor(MapReplayedPlayer(id));
        if (!actor)
            return false;
        // Clears whatever a reused output held: for an actor that is no character, the state word
        // and the player flag then stay 0.
        out = S_MARKER_ACTOR();
        // The id found, not the id asked for: for a replayed player this is the own player's,
        // which the model lookup in MeasureTarget then uses.
        out.nId = actor->GetId();
        out.nKind = actor->GetKind();
        out.nHostile = actor->IsHostile() ? 1 : 0;
        if (const CCharacter* character = AsCharacter(actor)) {
            out.nStateWord = static_cast<int32_t>(character->m_nStateWord);
            out.nPlayerCharacter = IsPlayerCharacterId(out.nId) ? 1 : 0;
        }
        out.vPosition = actor->m_vPosition;
        return true;
    }

    // Expects the actor that FindActor returned for this target. The character type is tested
    // first, then the actor's kind, and only then the two object types; anything else stays
    // unknown.
    S_MARKER_SIZE MeasureTarget(const S_MARKER_TARGET& target, const S_MARKER_ACTOR& actor) override
    {
        S_MARKER_SIZE size;
        if (target.nType == TARGET_TYPE_CHARACTER) {
            CActorModel* model = g_ActorTask.FindActorModel(actor.nId);
            if (!model)
                return size;
            size.nKnown = 1;
            size.fScale = model->GetFirstPartExtent() / kCharacterRingUnit;
            model->GetMarkerPoint(size.vPoint);
            // Keeps the model point's x and z but replaces its height, so the ground is looked for
            // from 50 above the actor's own position.
            size.vPoint.y = actor.vPosition.y + 50.0f;
            size.vPoint.w = 1.0f;
            return size;
        }
        // These kinds get a fixed scale of 1 at the recorded position, whatever non-character type
        // the record has, and need no shape.
        if (actor.nKind == 4 || actor.nKind == 7 || actor.nKind == 8) {
            size.nKnown = 1;
            size.fScale = 1.0f;
            size.vPoint = target.vPosition;
            return size;
        }
        if (target.nType != TARGET_TYPE_OBJECT && target.nType != TARGET_TYPE_KIND13_15)
            return size;
        return MeasureObject(target, actor);
    }

    // The id is used as given, without the replay mapping that FindActor applies.
    bool GetLabelPoint(int32_t id, S_VECTOR4& out) override
    {
        CActorModel* model = g_ActorTask.FindActorModel(id);
        if (!model)
            return false;
        model->GetLabelPoint(out);
        out.w = 1.0f;
        return true;
    }

    bool GetWalkDestination(S_VECTOR4& point, S_VECTOR4& normal) override
    {
        if (g_PlayerController.GetState() != PLAYER_STATE_GO_TO_POINT)
            return false;
        point = g_PlayerController.GetDestination();
        point.w = 1.0f;
        // The normal the walk was ordered with, not the ground's under the point: on a bridge
        // or a roof the ground beneath is another surface.
        normal = g_PlayerController.GetDestinationNormal();
        // A direction has w 0, so a matrix's translation does not move it; the destination above
        // is a point and has 1.
        normal.w = 0.0f;
        return true;
    }

    float GetGroundHeight(const S_VECTOR4& probe, S_VECTOR4& normal) override
    {
        // The layer lookup takes whole thousandths: 12.5 becomes 12500. It has to run first,
        // because its piece and layer results are arguments of the height query.
        const int32_t at[3] = {static_cast<int32_t>(probe.x * 1000.0f), static_cast<int32_t>(probe.y * 1000.0f),
                               static_cast<int32_t>(probe.z * 1000.0f)};
        uint8_t piece = 0;
        int allLayers = 0;
        GetGroundLayerAt(at, piece, allLayers);
        S_COLLISION_HIT hit = {};
        // Straight up is the preset, which stands if the height query writes no normal.
        normal = {0.0f, 1.0f, 0.0f, 0.0f};
        // The leading colons reach the global function; without them the name would resolve to
        // this two-argument method.
        return ::GetGroundHeight(probe, piece, allLayers, hit, &normal);
    }

    float GetTerrainHeight(float x, float z) override { return ::GetTerrainHeight(x, z, nullptr); }

    // The field task's ground kind word: nothing sets it, so it stays 0 and the ground is the
    // terrain's.
    int32_t GetFieldGroundKind() override { return g_FieldTask.m_nGroundKind; }

    // The limit keeps the conversion inside 32 bits: 2.0e6 times 1000 is 2.0e9, below 2147483647.
    // Written as a negated less-than, the test also turns away NaN.
    bool GetTerrainCellKind(float x, float z, uint8_t& kind) override
    {
        // The grid is addressed in thousandths; a point too far out for that is outside it.
        if (!(std::fabs(x) < 2.0e6f) || !(std::fabs(z) < 2.0e6f))
            return false;
        uint8_t bytes[4] = {};
        if (!GetCurrentTerrainAreaBytes(static_cast<int32_t>(x * 1000.0f), static_cast<int32_t>(z * 1000.0f), bytes))
            return false;
        kind = bytes[1];
        return true;
    }

    void Play3DSound(uint32_t soundId, const S_VECTOR4& position, int32_t remap) override
    {
        // The sound's own distances apply.
        S_SOUND_PLACEMENT placement = {position, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 0.0f};
        g_SoundManager.Play3DSound(soundId, placement, remap, 1, 30.0f, 0);
    }

    Voice PlaySoundAt(uint32_t soundId, const S_VECTOR4& position, int32_t timed) override
    {
        return g_SoundManager.PlaySoundAt(soundId, position, timed, 30.0f);
    }

    // The manager is asked whether it still knows the handle, so one kept after its sound has
    // ended gives false.
    bool IsVoicePlaying(Voice voice) override
    {
        return voice && g_SoundManager.FindVoice(static_cast<S_SOUND_PLAY*>(voice), 0) != nullptr;
    }

    void SetVoicePosition(Voice voice, const S_VECTOR4& position) override
    {
        if (voice)
            g_SoundManager.SetVoicePosition(static_cast<S_SOUND_PLAY*>(voice), 0, position);
    }

    void StopVoice(Voice voice) override
    {
        // Looked up first, so stopping a sound that has already ended does nothing.
        if (voice && g_SoundManager.FindVoice(static_cast<S_SOUND_PLAY*>(voice), 0))
            g_SoundManager.StopHandle(static_cast<S_SOUND_PLAY*>(voice), 0);
    }

    // Without a model the request is dropped, not kept for later.
    void SetModelTimedWindow(int32_t id, float delay, float length) override
    {
        if (CActorModel* model = g_ActorTask.FindActorModel(id))
            model->SetTimedFlag(delay, length);
    }
};

} // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference and
// must not delete it.
IMarkerWorld& GetGameMarkerWorld()
{
    static CGameMarkerWorld s_World;
    return s_World;
}
