// CLocalPlayer: the own player's frame, its timers, its index and leaving, the lists it asks for
// again, its area events and the place check of an open match area.
#include "Client/Actor/ActorClasses.h"

#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorVisual.h"
#include "Client/Actor/Characters/CharacterController.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Actor/LocalPlayer/OwnPlayerWindows.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/StateEventRow.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"

namespace {

// While the detail byte is 1, holding this item keeps the own player out of the gates 500.
constexpr int32_t kGateItem = 7548;
// Party members count as near within 1500 units (squared, in the x-z plane).
constexpr float kNearbyPartySquared = 2250000.0f;
constexpr int32_t kFirstRefreshList = 35;
constexpr int32_t kLastRefreshList = 39;
// The match area's rectangle is tested at this height above the model's first node.
constexpr float kPlaceTestHeight = 100.0f;
constexpr int32_t kValidPlaceEffect = 51;
constexpr int32_t kInvalidPlaceEffect = 52;
// State events: bit 31 set, the kind in bits 8..15, the value in bits 0..7.
constexpr uint32_t kStateEventBit = 0x80000000u;
constexpr int32_t kFirstPlainEvent = 201;
constexpr int32_t kLastPlainEvent = 450;
// Sub-area events (state events of kind 2) carry the values 1..50; the state-event table keyed
// by (map number, sub-area) gives the area's music (column 1) and water level (column 2).
constexpr int32_t kSubAreaEventKind = 2;
constexpr int32_t kLastSubArea = 50;
constexpr int32_t kAreaMusicEffect = 71;
constexpr int32_t kWaterLevelCommand = 5;
// Codes 122 to 125 put the follow camera into their mode (camera command 0 takes it back); all
// but 123 also turn the ambient sound down.
constexpr int32_t kFirstCameraModeEvent = 122;
constexpr int32_t kLastCameraModeEvent = 125;
constexpr int32_t kCameraModeKeepsAmbience = 123;
constexpr int32_t kCameraDefaultCommand = 0;
constexpr int32_t kAmbienceEffect = 5;

// The value of a state event of kind 0; false for every other code.
bool IsAreaCodeEvent(int32_t code, int32_t& value)
{
    const uint32_t bits = static_cast<uint32_t>(code);
    if (!(bits & kStateEventBit) || ((bits >> 8) & 0xFFu) != 0)
        return false;
    value = static_cast<int32_t>(bits & 0xFFu);
    return true;
}

bool IsPlainEvent(int32_t code)
{
    return code >= kFirstPlainEvent && code <= kLastPlainEvent;
}

// The sub-area of a sub-area event; false for every other code.
bool IsSubAreaEvent(int32_t code, int32_t& subArea)
{
    const uint32_t bits = static_cast<uint32_t>(code);
    if (!(bits & kStateEventBit) || static_cast<int32_t>((bits >> 8) & 0xFFu) != kSubAreaEventKind)
        return false;
    subArea = static_cast<int32_t>(bits & 0xFFu);
    return subArea >= 1 && subArea <= kLastSubArea;
}

bool IsCameraModeEvent(int32_t code)
{
    return code >= kFirstCameraModeEvent && code <= kLastCameraModeEvent;
}

// The graphics task keeps the water level as the float bits of the payload; 0 means no water.
void SendWaterLevel(float level)
{
    S_TASK_MESSAGE msg(kTaskGraphics, TASK_KIND_DATA, kWaterLevelCommand, FloatToPayload(level));
    SendTaskMessage(msg);
}

void SendCameraCommand(int32_t command)
{
    S_TASK_MESSAGE msg(kTaskCamera, TASK_KIND_DATA, command);
    SendTaskMessage(msg);
}

// Motion groups of lying down: leaving the view in one of them is remembered.
bool IsDownGroup(int32_t group)
{
    return group == 49 || group == 288 || group == 289;
}

bool IsStandingGroup(int32_t group)
{
    return group == 0 || group == 42 || group == 43 || (group >= 320 && group <= 324);
}

} // namespace

void CLocalPlayer::SetTimers(float value)
{
    m_afTimers[0] = m_afTimers[1] = value;
    IActionController* controller = GetActionController();
    if (!controller)
        return;
    const int32_t id = controller->GetId(0);
    if (id < 3 || id > 5)
        controller->Play(38, 5, 2, 0);
}

void CLocalPlayer::ClearTimers()
{
    m_afTimers[0] = m_afTimers[1] = 0.0f;
}

void CLocalPlayer::ClearTimersAndRest()
{
    ClearTimers();
    if (IActionController* controller = GetActionController())
        controller->PlayRest(2, 0);
}

void CLocalPlayer::Update(float frameTime, CActor& reference)
{
    IActorWorld& world = GetActorWorld();
    SetGate500Flag(m_nDetailByte == 1 && world.CountOwnItem(kGateItem) > 0 ? 0 : 1);
    CPlayerCharacter::Update(frameTime, reference);

    // The party members near the party's first member, counted while the party count is on.
    if (m_nPartyWordA != 0) {
        m_nNearbyPartyCount = 0;
        const CActor* first = world.GetPartyMemberActor(0);
        if (first && first->AreDetailsLoaded()) {
            const int32_t members = world.CountPartyMembers();
            for (int32_t slot = 0; slot < members; ++slot) {
                CActor* actor = world.GetPartyMemberActor(slot);
                const CCharacter* member = actor ? AsCharacter(actor) : nullptr;
                if (!member || !member->AreDetailsLoaded() || member->m_nLocationCode != m_nLocationCode)
                    continue;
                const float dx = member->m_vPosition.x - first->m_vPosition.x;
                const float dz = member->m_vPosition.z - first->m_vPosition.z;
                if (dx * dx + dz * dz <= kNearbyPartySquared)
                    ++m_nNearbyPartyCount;
            }
        }
    }
    UpdateCameraDepth();

    if (IsDead() && m_fDeathCountdown > 0.0f) {
        m_fDeathCountdown -= frameTime;
        if (m_fDeathCountdown < 0.0f)
            m_fDeathCountdown = 0.0f;
    }
    // In a party or raid the group's step lowers every member's skill delay, this one's included.
    if (!world.TickGroupSkillDelays(GetPartyMembership(), frameTime) && m_fSkillDelay > 0.0f) {
        m_fSkillDelay -= frameTime;
        if (m_fSkillDelay <= 0.0f)
            m_fSkillDelay = 0.0f;
    }
    UpdateSlotStates(frameTime);
    if ((m_nStateWord & 0x8000u) && m_fCastCountdown > 0.0f) {
        m_fCastCountdown -= frameTime;
        if (m_fCastCountdown <= 0.0f)
            m_fCastCountdown = 0.0f;
    }
    if (m_afTimers[1] > 0.0f) {
        m_afTimers[1] -= frameTime;
        if (m_afTimers[1] <= 0.0f) {
            m_afTimers[1] = 0.0f;
            g_EventBus.Fire(kEventOwnTimerExpired, 0);
        }
    }

    // While a match area is open the own place is checked every frame.
    int32_t areaKind = 0;
    float width = 0.0f, depth = 0.0f;
    if (m_nAreaCode != 0 && world.GetOpenMatchArea(areaKind, width, depth)) {
        const bool valid = IsMatchPlaceValid(areaKind, width, depth);
        SendEffectCommand(valid ? kValidPlaceEffect : kInvalidPlaceEffect, 0);
        GetOwnPlayerWindows().OnMatchPlaceChecked(valid);
    }
}

bool CLocalPlayer::IsMatchPlaceValid(int32_t areaKind, float width, float depth) const
{
    if (areaKind != m_nAreaCode || m_nAreaCode == 1)
        return false;
    IActorWorld& world = GetActorWorld();
    if (m_nAreaCode == 3) {
        // An object in its shown states 5 to 7 and of the own variant must stand at the place.
        const int32_t id = world.FindNearestListedActor(m_vPosition);
        CActor* actor = id != 0 ? world.FindWorldActor(id) : nullptr;
        const CObjectActor* object = actor ? AsObjectActor(actor) : nullptr;
        if (!object || object->m_nObjectState < 5 || object->m_nObjectState > 7 || object->m_nVariant != m_nVariant)
            return false;
    }
    const CActorModel* model = GetModel();
    const S_MATRIX44* node = model ? model->GetBoneMatrix(0) : nullptr;
    if (!node)
        return true;
    // The area's rectangle around the model: no wall may cross between any two corners.
    const float hw = width * 0.5f, hd = depth * 0.5f;
    const S_VECTOR4 local[4] = {{-hw, kPlaceTestHeight, -hd, 1.0f},
                                {hw, kPlaceTestHeight, -hd, 1.0f},
                                {hw, kPlaceTestHeight, hd, 1.0f},
                                {-hw, kPlaceTestHeight, hd, 1.0f}};
    S_VECTOR4 corners[4];
    for (int i = 0; i < 4; ++i)
        Vec4Transform(&corners[i], *node, local[i]);
    IMapCollision& collision = GetMapCollision();
    for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 4; ++b) {
            S_COLLISION_HIT hit = MakeCollisionHit(0, m_nGroundLayer, 1, true);
            if (collision.QueryGround(corners[a], corners[b], hit) == 0)
                return false;
        }
    }
    return true;
}

void CLocalPlayer::SetIndex(uint16_t index)
{
    if (index != 0) {
        m_nIndex = index;
        m_nDownWhenLeaving = 0;
        return;
    }
    CPlayerCharacter::SetIndex(0);
    for (int32_t code = kFirstRefreshList; code <= kLastRefreshList; ++code)
        RequestRefresh(code);
}

void CLocalPlayer::Leave(int32_t& deleteIt)
{
    ClearGroundEvents();
    if (!IsDead())
        CancelAction();
    const CActorModel* model = GetModel();
    m_nDownWhenLeaving = model && IsDownGroup(model->m_anMotionInfo[0]) ? 1 : 0;
    g_EventBus.Fire(kEventOwnPlayerLeftView, 0);
    deleteIt = 0;
    GetActorWorld().RebuildClanNameCache();
    CCharacter::SetResting(0, 1);
}

void CLocalPlayer::RequestRefresh(int32_t code)
{
    // The refresh bits are the character's list-state bits: a list asked for and not answered
    // yet (or answered and not asked for again) is left alone.
    RequestList(code);
}

bool CLocalPlayer::IsStandingIdle() const
{
    const int32_t posture = GetPosture();
    if (posture == 1 || posture == 3 || (m_nStateWord & 0x8000u) != 0)
        return false;
    const IActionController* controller = GetActionController();
    return controller && IsStandingGroup(controller->GetGroup(0)) && controller->GetId(0) == 6;
}

void CLocalPlayer::OnEventBegin(int32_t code, const S_COLLISION_TRIANGLE* triangle, float value)
{
    CPlayerCharacter::OnEventBegin(code, triangle, value);
    int32_t subArea = 0;
    if (IsSubAreaEvent(code, subArea)) {
        GetOwnPlayerWindows().OnSubAreaEntered();
        const CTableRowRef row = FindStateEventRow(m_nLocationCode, subArea);
        if (row.IsValid()) {
            if (const int32_t music = row.GetInt(1))
                SendEffectCommand(kAreaMusicEffect, 1, music);
            SendWaterLevel(row.GetFloat(2));
        }
    } else if (IsCameraModeEvent(code)) {
        if (code != kCameraModeKeepsAmbience)
            SendEffectCommand(kAmbienceEffect, 1);
        SendCameraCommand(code);
    } else if (IsPlainEvent(code)) {
        m_nEventCode = code;
    }
}

void CLocalPlayer::OnEventEnd(int32_t code)
{
    CPlayerCharacter::OnEventEnd(code);
    int32_t area = 0;
    if (IsAreaCodeEvent(code, area)) {
        m_nAreaCode = 0;
    } else if (IsSubAreaEvent(code, area)) {
        SendEffectCommand(kAreaMusicEffect, 0);
        SendWaterLevel(0.0f);
    } else if (IsCameraModeEvent(code)) {
        SendCameraCommand(kCameraDefaultCommand);
        SendEffectCommand(kAmbienceEffect, 0);
    } else if (IsPlainEvent(code)) {
        m_nEventCode = 0;
    }
}

void CLocalPlayer::OnEventRepeat(int32_t code, const S_COLLISION_TRIANGLE* triangle, float value)
{
    CPlayerCharacter::OnEventRepeat(code, triangle, value);
    int32_t area = 0;
    if (IsAreaCodeEvent(code, area))
        m_nAreaCode = area;
}
