// The game-state task's messages, clock, clearing and the services it offers the actors and the
// cameras. The actor map's operations are in GameStateTask_Actors.cpp.
#include "Client/GameState/GameStateTask.h"

#include "Client/Actor/ActorCamera.h"

#include "Client/GameState/HudNotice.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/GameClock.h"
#include "Client/GameState/GameConnection.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskMessage.h"
#include "Client/GameState/Category30Session.h"

#include <algorithm>
#include <iterator>

CGameStateTask g_GameStateTask;

namespace {
constexpr float kSecondsPerGameMinute = 2.5f;
constexpr int32_t kKeepAliveLimitMs = 30000;
constexpr int32_t kKeepAliveText = 150002;

// The connection while none is installed: nothing is sent and nothing is lost.
class CNoGameConnection : public IGameConnection {
};
CNoGameConnection s_NoConnection;
} // namespace

CGameStateTask::CGameStateTask()
    : CStateTask(kTaskGameState), m_pListedObjects(new CActorMap), m_pListedCharacters(new CActorMap)
{
    SetFlags(TASK_FLAG_KEPT);
    SetPriority(1002);
}

CGameStateTask::~CGameStateTask()
{
    ClearGameState();
    m_pListedObjects->Clear();
    m_pListedCharacters->Clear();
    delete m_pListedObjects;
    delete m_pListedCharacters;
}

void CGameStateTask::UpdateState()
{
    AdvanceGameClock();
    if (m_nState == kWorldState)
        StepWorld(g_afFrameDelta[0]);
    else
        PollLoginState();
}

int CGameStateTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    switch (msg.nKind) {
    case TASK_KIND_STATE:
        // The state is recorded; its starter runs.
        OnCommand(msg);
        break;
    case TASK_KIND_DATA:
        OnControl(msg);
        break;
    case TASK_KIND_NONE:
        m_ActiveByDistance.clear();
        AttachNoticeTexts();
        break;
    default:
        break;
    }
    return 1;
}

int CGameStateTask::OnControl(const S_TASK_MESSAGE& msg)
{
    switch (msg.nSubId) {
    case 0:
        // A text to show: the windows show the flow's outcome, so it is only counted here.
        m_nLastShownText = static_cast<int32_t>(msg.anParam[0]);
        ++m_nShownTextCount;
        break;
    case 1:
        // The login flow's delayed re-arm of the world-changed flag.
        m_bWorldChanged = true;
        break;
    case 2: SetAppearanceOverride(static_cast<int32_t>(msg.anParam[0]), static_cast<int32_t>(msg.anParam[1])); break;
    case 3: CopyTargetAppearance(); break;
    case 4:
        if (CCharacter* subject = FindOverrideSubject())
            subject->SetAppearanceOverride(0);
        break;
    case 5:
        for (CActor* actor : m_ActiveByDistance)
            if (CCharacter* character = AsCharacter(actor))
                character->SetAppearanceOverride(0);
        break;
    case 6: ArmPacketRecording(); break;
    case 7: StopPacketRecording(); break;
    case 8: StartPacketPlayback(); break;
    case 9: StopPacketPlayback(); break;
    case 13: SetOwnPlayerListedAsOther(1); break;
    case 14: SetOwnPlayerListedAsOther(0); break;
    default:
        // 10 to 12 act on states built with their features.
        break;
    }
    return 1;
}

CCharacter* CGameStateTask::FindOverrideSubject() const
{
    if (m_CurrentTarget.nId != 0) {
        CActor* target = FindActor(static_cast<uint32_t>(m_CurrentTarget.nId));
        return target ? AsCharacter(target) : nullptr;
    }
    return FindCharacter(m_nOwnPlayerId);
}

void CGameStateTask::SetAppearanceOverride(int32_t lookSource, int32_t value)
{
    if (lookSource != 2 && lookSource != 3)
        return;
    CCharacter* subject = FindOverrideSubject();
    if (!subject)
        return;
    subject->m_Override.nLookSource = lookSource;
    subject->m_Override.aEquipment[4].nItemId = static_cast<uint32_t>(value);
    subject->SetAppearanceOverride(1);
}

void CGameStateTask::CopyTargetAppearance()
{
    if (m_CurrentTarget.nId == 0)
        return;
    CActor* targetActor = FindActor(static_cast<uint32_t>(m_CurrentTarget.nId));
    CCharacter* target = targetActor ? AsCharacter(targetActor) : nullptr;
    CCharacter* own = FindCharacter(m_nOwnPlayerId);
    if (!target || !own)
        return;
    const int32_t lookSource = target->GetEffectiveLookSource();
    own->m_Override = target->m_Base;
    own->m_Override.nLookSource = lookSource;
    own->SetAppearanceOverride(1);
}

void CGameStateTask::StepActorControllers(float value)
{
    for (const auto& entry : m_Actors) {
        CMobileActor* mobile = AsActorKinds1To17(entry.second);
        if (mobile && mobile->GetActionController())
            mobile->GetActionController()->Update(value);
    }
}

void CGameStateTask::SetWorldTime(int32_t day, int16_t hour, int16_t minute)
{
    m_nServerDay = day;
    m_nServerHour = hour;
    m_nServerMinute = minute;
    m_nClockDay = day;
    m_nGameHour = static_cast<uint16_t>(hour);
    m_nGameMinute = static_cast<uint16_t>(minute);
    m_fClockRemainder = 0.0f;
}

void CGameStateTask::AdvanceGameClock()
{
    m_fClockRemainder += g_afFrameDelta[0];
    while (m_fClockRemainder >= kSecondsPerGameMinute) {
        m_fClockRemainder -= kSecondsPerGameMinute;
        if (++m_nGameMinute >= 60) {
            m_nGameMinute = 0;
            m_nGameHour = static_cast<uint16_t>((m_nGameHour + 1) % 24);
        }
    }
}

void CGameStateTask::ResetWorldValues()
{
    m_nOwnPlayerId = 0;
    m_nOwnLocation = 0;
    m_nEnvironmentValue = 0;
    m_anEnvironmentWords[0] = m_anEnvironmentWords[1] = 0;
    m_anEnvironmentPair[0] = m_anEnvironmentPair[1] = 0;
    m_nGameHour = 0;
    m_nGameMinute = 0;
    m_fClockRemainder = 0.0f;
    m_nIndexListReceived = 0;
}

void CGameStateTask::ClearGameState()
{
    m_FeatureStates.ClearAll();
    m_Inventory.Clear();
    m_Inventory.Reset();
    m_ItemStorage.Clear();
    m_Category11.Clear();
    m_TradeGrid.Clear();
    m_CurrentTarget.Clear();
    m_SecondTarget.Clear();
    m_TargetSelector.Clear();
    // The party lets its members go while their actors still exist.
    m_PartyManager.ClearRaid();
    m_PartyManager.ResetRaid();
    m_ClanManager.ClearMemberList();
    m_ClanManager.Reset();
    m_ActiveByDistance.clear();
    m_ActiveByDepth.clear();
    DeleteAllActors();
    std::fill(std::begin(m_anIndexTable), std::end(m_anIndexTable), 0u);
    // Deleted here and not through the login host: the clear also runs at exit, when the host
    // may be gone. The host keeps its own copy of the request's pairs.
    delete m_pLoginRequest;
    m_pLoginRequest = nullptr;
    // Only a task still listed here is touched: the router that owns it may be gone at exit.
    if (m_pNoticeTexts && HasChild(m_pNoticeTexts)) {
        RemoveChild(m_pNoticeTexts);
        m_pNoticeTexts->ClearFlags(TASK_FLAG_BLOCKED);
    }
}

void CGameStateTask::AttachNoticeTexts()
{
    if (!m_pNoticeTexts || m_pNoticeTexts->GetParent())
        return;
    AddChild(m_pNoticeTexts);
    // Handed straight to the task, not through the tree.
    S_TASK_MESSAGE start(m_pNoticeTexts->GetAddress(), TASK_KIND_NONE, 0);
    m_pNoticeTexts->OnMessage(start);
}

void CGameStateTask::SubscribeEvents()
{
    static const struct {
        S_EVENT_ID event;
        int32_t nState;
    } kStarters[] = {
        {kEventLoginConnect, 1},       {kEventLoginAccount, 9}, {kEventLoginProceed, 12},
        {kEventAgreementAccepted, 16}, {kEventWorldChosen, 20}, {kEventServerChosen, 27},
        {kEventCharacterEntersWorld, 45},
    };
    for (const auto& starter : kStarters)
        g_EventBus.Subscribe(starter.event, S_TASK_MESSAGE(kTaskGameState, TASK_KIND_STATE, starter.nState), 0);
}

bool CGameStateTask::FindActor(int32_t id, S_ACTOR_PLACEMENT& placement) const
{
    CActor* actor = FindActor(static_cast<uint32_t>(id));
    if (!actor)
        return false;
    placement.vPosition = actor->m_vPosition;
    CMobileActor* mobile = AsActorKinds1To17(actor);
    placement.nGroundLayer = mobile ? mobile->m_nGroundLayer : 8;
    return true;
}

bool CGameStateTask::FindCharacter(int32_t id, int32_t& sexCode, int32_t& heightPercent) const
{
    const CCharacter* character = FindCharacter(static_cast<uint32_t>(id));
    if (!character)
        return false;
    sexCode = character->GetEffectiveSex();
    heightPercent = character->GetEffectiveBodyValue();
    return true;
}

IGameConnection& CGameStateTask::Connection() const
{
    return m_pConnection ? *m_pConnection : s_NoConnection;
}

uint16_t CGameStateTask::SendDetailRequest(bool objectRequest, uint32_t id, uint32_t mask)
{
    return Connection().SendDetailRequest(objectRequest, id, mask);
}

bool CGameStateTask::BuildCombatNotice(S_TASK_MESSAGE& out, int32_t type, const int32_t* record) const
{
    return BuildNoticeMessage(out, type, record);
}

uint16_t CGameStateTask::SendPositionQuery(uint8_t query, uint32_t id)
{
    return Connection().SendPositionQuery(query, id);
}

void CGameStateTask::FileDetailRequest(uint16_t serial, uint32_t id)
{
    Connection().FileDetailRequest(serial, id);
}

bool CGameStateTask::ProjectCameraDepth(const S_VECTOR4& position, float& depth) const
{
    S_MATRIX44 viewProjection;
    if (!GetActorCamera().GetViewProjection(viewProjection))
        return false;
    // The depth is the first component of the normalised position through the camera's
    // view-projection: a cheap key that orders actors by where they lie from the camera.
    S_VECTOR4 normalised = {position.x, position.y, position.z, 1.0f};
    if (normalised.x == 0.0f && normalised.y == 0.0f && normalised.z == 0.0f) {
        depth = 0.0f;
        return true;
    }
    Vec4NormalizeXYZ(&normalised, normalised);
    S_VECTOR4 projected;
    Vec4Transform(&projected, viewProjection, normalised);
    depth = projected.x;
    return true;
}

bool CGameStateTask::AdjustReplayActorPosition(uint32_t id, int32_t position[3]) const
{
    return ::AdjustReplayActorPosition(id, position);
}

bool CGameStateTask::AdjustLastRunActorTarget(uint32_t id, int32_t destination[3], int8_t& heading) const
{
    uint8_t direction = static_cast<uint8_t>(heading);
    if (!::AdjustLastRunActorTarget(id, destination, direction))
        return false;
    heading = static_cast<int8_t>(direction);
    return true;
}

int32_t CGameStateTask::GetPartyMemberIds(int32_t* ids, int32_t capacity) const
{
    return m_PartyManager.GetRefreshIds(ids, capacity);
}

bool CGameStateTask::IsOwnPlayerGroupLeader() const
{
    switch (m_PartyManager.GetMode()) {
    case CPartyManager::MODE_RAID: return m_PartyManager.IsPlayerRaidPartyLeader();
    case CPartyManager::MODE_PARTY: return m_PartyManager.IsPlayerLeader();
    default: return false;
    }
}

bool CGameStateTask::IsInRaidGrid(int32_t id) const
{
    if (m_PartyManager.GetMode() != CPartyManager::MODE_RAID)
        return false;
    int row = -1;
    int place = -1;
    return m_PartyManager.FindRaidMember(id, row, place) != nullptr;
}

CActor* CGameStateTask::GetPartyMemberActor(int32_t slot) const
{
    return m_PartyManager.GetMemberActor(slot);
}

bool CGameStateTask::GetOpenMatchArea(int32_t& areaKind, float& width, float& depth) const
{
    const CCategory30Session& session = m_FeatureStates.m_Category30Session;
    if (session.m_nState != 1)
        return false;
    // Column 7 of the place table's row for the area's place; 0 without the row.
    areaKind = session.LookUpAreaKind();
    width = session.m_fWidth;
    depth = session.m_fDepth;
    return true;
}

void CGameStateTask::OnStateEffect(int32_t actorId, bool running)
{
    CCategory30Session& session = m_FeatureStates.m_Category30Session;
    if (actorId == 0 || actorId != session.m_nSubjectId)
        return;
    if (running)
        session.m_nState = 2;
    else if (session.m_nState == 2)
        session.m_nState = 0;
}

bool CGameStateTask::EndOfferFrom(uint32_t sourceId)
{
    CCategory20State& offer = m_FeatureStates.m_Category20;
    if (sourceId == 0 || offer.GetSourceId() != sourceId)
        return false;
    offer.ClearEntries();
    return true;
}

bool CGameStateTask::TickGroupSkillDelays(int32_t membership, float dt)
{
    if (membership == 1) {
        m_PartyManager.TickRaidDelays(dt);
        return true;
    }
    if (membership == 2) {
        m_PartyManager.TickPartyDelays(dt);
        return true;
    }
    return false;
}

bool CGameStateTask::IsKeepAliveLost(int32_t worstDelayMs)
{
    return static_cast<float>(worstDelayMs) / 1000.0f > static_cast<float>(kKeepAliveLimitMs) / 1000.0f;
}

void CGameStateTask::StepWorld(float dt)
{
    if (g_RootTask.GetState() == 5 && IsKeepAliveLost(Connection().GetWorstKeepAliveDelay())) {
        S_TASK_MESSAGE text(kTaskGameState, TASK_KIND_DATA, 0, kKeepAliveText);
        SendTaskMessage(text);
        return;
    }

    // Refresh at most five listed actors a frame, the first map before the second.
    int taken = 0;
    for (CActorMap* listed : {m_pListedObjects, m_pListedCharacters}) {
        for (auto it = listed->begin(); it != listed->end() && taken < 5; ++taken) {
            const uint32_t id = it->first;
            if (!IsPacketPlaying() && m_nIndexListReceived && id != m_nOwnPlayerId) {
                if (CActor* actor = FindOrCreateActor(id)) {
                    int32_t changed = 0;
                    actor->RefreshDetails(changed);
                }
            }
            it = listed->Erase(it);
        }
    }

    if (CActor* own = GetPlayer()) {
        // The own player's step runs the item cooldowns on the same elapsed time.
        m_Inventory.TickCooldowns(dt);
        // ... and the friend list's refresh timer, which keeps falling below 0.
        m_FeatureStates.m_FriendList.CountDown(dt);
        // ... and the match's countdown, which stops at 0.
        m_FeatureStates.m_Category30.TickCountdown(dt);
        // ... and the category-37 timer, which goes on below 0 until the server stops it.
        m_FeatureStates.m_Category37.Tick(dt);
        for (CActor* actor : m_ActiveByDistance)
            actor->Update(dt, *own);
        std::stable_sort(m_ActiveByDistance.begin(), m_ActiveByDistance.end(), CompareActorDistance);
        m_nDepthListStale = 1;
    }

    if (m_CurrentTarget.nId != 0) {
        CActor* target = FindActor(static_cast<uint32_t>(m_CurrentTarget.nId));
        bool keep = target != nullptr;
        if (target && !target->AreDetailsLoaded()) {
            CPlayerCharacter* pc = AsPlayerCharacter(target);
            keep = pc && pc->GetPartyMembership() != 0;
        }
        // A target that vanished is let go as the player would let it go: unless the server
        // holds it, the clear goes to the server, a move aimed at it stops and the event fires.
        if (!keep) {
            m_TargetSelector.ClearTarget();
            return;
        }
    }
    // The targets' model refreshes, and the second target kept only while its action wants it.
    m_TargetSelector.Tick(dt);
    m_TargetSelector.CheckSecondTarget();
}
