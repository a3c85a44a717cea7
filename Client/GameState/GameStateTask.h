#pragma once
// The game-state task (kTaskGameState): the own player's id and location, the map of every actor
// known to the client with its listed-actor maps, active lists and index table, the targets, the
// game clock and world values, and the feature states. A single static object that survives the
// tree. It serves the actor lookups of the cameras and the actor world of the actors.
//
// It takes no protocol record and sends no request: the record handlers (Client/Net/Handlers)
// decode the server's records and call it with plain values, and the actors' requests go out
// through the connection the game set-up installs.
//
// A game feature adds its state as a class of its own file pair derived from CFeatureState and
// one member of CFeatureStates (Client/GameState/FeatureStates.h); the state is cleared with the
// game state and reached through GetFeatureStates(). Nothing here changes for it.
#include <cstdint>
#include <vector>

#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Actor/PlayerController/TargetSelector.h"
#include "Client/Data/SkillBook.h"
#include "Client/GameState/ActorLookup.h"
#include "Client/GameState/ActorMap.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/GameState/Items/Inventory.h"
#include "Client/GameState/Items/ItemStorage.h"
#include "Client/GameState/Category11State.h"
#include "Client/GameState/TradeGrid.h"
#include "Client/GameState/ClanManager.h"
#include "Client/GameState/LoginFlowHost.h"
#include "Client/GameState/PartyManager.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Base/StateTask.h"

class CActor;
class CCharacter;
class CPlayerCharacter;
class IGameConnection;
struct S_MILLI_POINT;

// Decoded server lists the handlers hand over.
struct S_ACTOR_INDEX_LIST {
    int32_t nIdCount = 0;
    const int32_t* pIds = nullptr;
    int32_t nIndexCount = 0;
    const int16_t* pIndices = nullptr;
};

struct S_ACTOR_ID_LIST {
    int32_t nCount = 0;
    const int32_t* pIds = nullptr;
};

class CGameStateTask : public CStateTask, public IActorLookup, public IActorWorld {
public:
    static constexpr int32_t kIndexSlots = 4001;
    static constexpr int16_t kWorldState = 43;

    CGameStateTask();
    ~CGameStateTask() override;

    // Where the actors' requests go and the keep-alive delay comes from; the game set-up installs
    // the program's (null: none).
    void SetConnection(IGameConnection* connection) { m_pConnection = connection; }
    // The queued-text task (the request router's member): the first kind-0 message makes it a
    // child of this task, and clearing the game state detaches it again (null: none).
    void SetNoticeTextTask(CTaskNode* task) { m_pNoticeTexts = task; }

    // The own player's skill book.
    CSkillBook& GetSkillBook() { return m_SkillBook; }
    // The feature states, cleared with the game state.
    CFeatureStates& GetFeatureStates() { return m_FeatureStates; }
    const CFeatureStates& GetFeatureStates() const { return m_FeatureStates; }
    // The own character's items and the account's item storage.
    CInventory& GetInventory() { return m_Inventory; }
    const CInventory& GetInventory() const { return m_Inventory; }
    CItemStorage& GetItemStorage() { return m_ItemStorage; }
    const CItemStorage& GetItemStorage() const { return m_ItemStorage; }
    CCategory11State& GetCategory11State() { return m_Category11; }
    const CCategory11State& GetCategory11State() const { return m_Category11; }
    CTradeGrid& GetTradeGrid() { return m_TradeGrid; }
    const CTradeGrid& GetTradeGrid() const { return m_TradeGrid; }
    // The own party and raid.
    CPartyManager& GetPartyManager() { return m_PartyManager; }
    const CPartyManager& GetPartyManager() const { return m_PartyManager; }
    // The own clan, its member list and the clan-name cache.
    CClanManager& GetClanManager() { return m_ClanManager; }
    const CClanManager& GetClanManager() const { return m_ClanManager; }
    // The object the own player is linked to (0: none): the carrier the player control keeps; the
    // movement steps ignore notices for it.
    int32_t GetLinkedObjectId() const;

    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int OnControl(const S_TASK_MESSAGE& msg);

    // Actor map (ids from outside go through the replay id mapping).
    uint32_t MapId(uint32_t id) const
    {
        const uint32_t recorded = GetReplayPlayerId();
        return (recorded != 0 && id == recorded) ? m_nOwnPlayerId : id;
    }
    CActor* FindActor(uint32_t id) const;
    // The actor of an index table entry (0 above 4000 names none).
    CActor* FindActorByIndex(uint32_t index) const;
    CCharacter* FindCharacter(uint32_t id) const;
    // The subject of the appearance controls: the target's character while a target is held,
    // else the own player's.
    CCharacter* FindOverrideSubject() const;
    // Control 2: look source 2 or 3 with a model value over the subject's look.
    void SetAppearanceOverride(int32_t lookSource, int32_t value);
    // Control 3: the own player takes the target's look.
    void CopyTargetAppearance();
    // Passes the value to every actor's action controller (character make).
    void StepActorControllers(float value);
    CPlayerCharacter* FindActorCharacter(uint32_t id) const;
    CActor* GetPlayer() const;
    uint32_t GetIdFromIndex(uint32_t index) const
    {
        return index < static_cast<uint32_t>(kIndexSlots) ? MapId(m_anIndexTable[index]) : 0;
    }
    CActor* FindOrCreateActor(uint32_t id);
    CCharacter* FindOrCreateCharacter(uint32_t id);
    CPlayerCharacter* FindOrCreatePlayerCharacter(uint32_t id);
    void RemoveActor(uint32_t id);
    void AddActiveActor(CActor* actor);
    const std::vector<CActor*>& GetDepthSortedActors();
    const std::vector<CActor*>& GetActiveActors() const { return m_ActiveByDistance; }
    void RefreshActor(uint32_t id);
    void PurgeActors();
    // The scene script's removal of an actor from the view.
    void RemoveActorFromView(uint32_t id);
    bool IsActorHostile(uint32_t id) const;
    bool IsActorNonHostile(uint32_t id) const;

    // Server lists.
    void ApplyIndexList(const S_ACTOR_INDEX_LIST& list);
    void ApplyIndexEntry(int32_t id, int16_t index);
    void AddListedActors(const S_ACTOR_ID_LIST& list);
    void RemoveListedActors(const S_ACTOR_ID_LIST& list);
    void OnActorLeft(int32_t id);

    // The own player and the account.
    static constexpr int32_t kListedSlots = 3;
    // Entering a world (notice 129/51, or the replay's placement): the skill book and the actors of
    // the last world go, the current target is cleared, and the own player's actor (when there is
    // one) is placed at the point with the direction, in the location given.
    void EnterWorld(uint32_t location, const S_MILLI_POINT& point, uint8_t direction);
    // The own player's full information arrives (reply 2/4): the category-30 manager resets, the
    // skill book is built, and the own player's actor is made when missing and made active. The
    // actor, or null when there is none.
    CActor* PrepareOwnPlayer();
    // The dialog states from the own player's full information (after PrepareOwnPlayer has reset
    // them): a category-12 entry for each listed 16-bit id (at most kOwnEntryIds), the first
    // category-139 value, and the category-139 flags of the listed flag ids.
    static constexpr int kOwnEntryIds = 20;
    void FillOwnDialogStates(const int16_t* entryIds, int32_t entryCount, int32_t firstValue, const uint8_t* flagIds,
                             int32_t flagCount);
    // The own player's index (1 to 4000) names it in the index table; other values do nothing.
    void SetOwnIndex(int32_t index);
    // The listed characters (reply 2/7): every listed slot emptied and its actor removed.
    void ClearListedCharacters();
    // Slot 1 to 3 takes the character's id and value and its actor is made (CreateListedCharacter);
    // the actor, or null (and nothing for a slot outside 1 to 3).
    CActor* SetListedCharacter(int32_t slot, uint32_t id, int32_t value);
    // A local-player character for the list, only while the character preview is in its state
    // 1, 2, 39 or 40; null otherwise.
    CActor* CreateListedCharacter(uint32_t id);
    // Removes listed character n (0 to 2) and the preview actor 32 + n; nothing for other n.
    void RemoveSpecialActor(int32_t n);
    int32_t CountSpecialActors() const;
    // The id in slot n (0 to 2); 0 for other n.
    uint32_t GetSpecialActorId(int32_t n) const;
    // The order value listed with slot n (0 to 2); 0 for other n.
    int32_t GetSpecialActorValue(int32_t n) const { return (n >= 0 && n < kListedSlots) ? m_aListed[n].nValue : 0; }
    // Replies 2/5 and 2/6: the own timed values.
    void ApplyOwnStateValue(int32_t value);
    void ClearOwnStateValue();
    // Leaving the world: the own timers end and the root task cleans the world up once the
    // connection is closed (at once when there is none).
    void LeaveWorld();

    // The login flow (GameStateTask_Login.cpp): the starter of the state a command names, the
    // poller of the current state, and the steps they share.
    int OnCommand(const S_TASK_MESSAGE& msg);
    void PollLoginState();
    void StartTimeout(int32_t state, int32_t textId);
    void CancelTimeout();
    int EnsureDisconnected();
    void WaitForDisconnectThen(const S_TASK_MESSAGE& msg);
    int ConnectPrimary();
    int ConnectSecure();
    int SendLoginRequest();
    void DropLoginRequest();
    // The UI's choice of a world: a different id marks the world as changed.
    void SelectWorld(int32_t worldId);
    void SetSelectedServer(int32_t server) { m_nSelectedServer = server; }
    int32_t GetSelectedWorld() const { return m_nSelectedWorld; }
    int32_t GetSelectedServer() const { return m_nSelectedServer; }
    bool IsWorldChanged() const { return m_bWorldChanged; }
    bool HasLoginRequest() const { return m_pLoginRequest != nullptr; }
    bool HasStepTimeout() const { return m_hStepTimeout != nullptr; }
    void ShowConnectStateError(int state);
    void ShowLoginResultError(int code);
    void ShowLoginStatusError(int code);
    void ShowWebAuthError(int code);
    // The last text a show-text control carried, and how many arrived (control 0 shows nothing).
    int32_t GetLastShownText() const { return m_nLastShownText; }
    int32_t GetShownTextCount() const { return m_nShownTextCount; }

    // Clock, world values and life cycle.
    void AdvanceGameClock();
    void ResetWorldValues();
    void ClearGameState();
    void SubscribeEvents();
    // The per-frame step of the world state.
    void StepWorld(float dt);
    // The keep-alive ring's worst delay is beyond 30 seconds: the connection counts as lost.
    static bool IsKeepAliveLost(int32_t worstDelayMs);

    uint32_t GetOwnPlayerId() const { return m_nOwnPlayerId; }
    void SetOwnPlayerId(uint32_t id) { m_nOwnPlayerId = id; }
    uint16_t GetGameHour() const { return m_nGameHour; }
    uint16_t GetGameMinute() const { return m_nGameMinute; }
    // The world time the server sent (category 24 replies and 146 notices): the server's day,
    // hour and minute are kept, and the game clock is set to them.
    void SetWorldTime(int32_t day, int16_t hour, int16_t minute);
    void SetWorldTimeValue(int32_t value) { m_nWorldTimeValue = value; }
    int32_t GetClockDay() const { return m_nClockDay; }
    int32_t GetServerDay() const { return m_nServerDay; }
    int16_t GetServerHour() const { return m_nServerHour; }
    int16_t GetServerMinute() const { return m_nServerMinute; }
    int32_t GetWorldTimeValue() const { return m_nWorldTimeValue; }
    bool IsIndexListReceived() const { return m_nIndexListReceived != 0; }
    const CActorMap& GetActorMap() const { return m_Actors; }
    const CActorMap& GetListedMap(int i) const { return i == 0 ? *m_pListedObjects : *m_pListedCharacters; }

    // IActorLookup
    bool FindActor(int32_t id, S_ACTOR_PLACEMENT& placement) const override;
    bool FindCharacter(int32_t id, int32_t& sexCode, int32_t& heightPercent) const override;
    // IActorWorld
    uint32_t OwnPlayerId() const override { return m_nOwnPlayerId; }
    uint16_t SendDetailRequest(bool objectRequest, uint32_t id, uint32_t mask) override;
    void FileDetailRequest(uint16_t serial, uint32_t id) override;
    bool ProjectCameraDepth(const S_VECTOR4& position, float& depth) const override;
    uint16_t SendPositionQuery(uint8_t query, uint32_t id) override;
    uint32_t GetActorIdFromIndex(uint32_t index) const override { return GetIdFromIndex(index); }
    CActor* FindWorldActor(int32_t id) const override { return FindActor(static_cast<uint32_t>(id)); }
    const std::vector<CActor*>* GetWorldActiveActors() const override { return &m_ActiveByDistance; }
    const std::vector<CActor*>* GetWorldDepthSortedActors() override { return &GetDepthSortedActors(); }
    bool KnowsSkill(int32_t skillId) const override
    {
        return m_SkillBook.FindSkill(static_cast<uint32_t>(skillId)) != nullptr;
    }
    const CSkillRecord* FindSkill(int32_t skillId) const override
    {
        return m_SkillBook.FindSkill(static_cast<uint32_t>(skillId));
    }
    CSkillRecord* FindOwnSkill(int32_t skillId) override { return m_SkillBook.FindSkill(static_cast<uint32_t>(skillId)); }
    bool BuildCombatNotice(S_TASK_MESSAGE& out, int32_t type, const int32_t* record) const override;
    int32_t GetTargetId(int which) const override { return which == 0 ? m_CurrentTarget.nId : m_SecondTarget.nId; }
    int32_t GetTargetSelectorMode() const override { return m_TargetSelector.GetMode(); }
    const S_TARGET* GetTargetRecord(int which) const override { return which == 0 ? &m_CurrentTarget : &m_SecondTarget; }
    S_TARGET* EditTargetRecord(int which) override { return which == 0 ? &m_CurrentTarget : &m_SecondTarget; }
    // As the player would clear it: the server is told, the event fires and an approach, attack
    // or action aimed at it ends; a target the server holds, or whose clear cannot be sent, stays.
    void ClearTarget() override { m_TargetSelector.ClearTarget(); }
    bool GetPendingGroundPoint(S_VECTOR4& point) const override { return m_TargetSelector.GetPendingGroundPoint(point); }
    uint32_t OwnLocation() const override { return m_nOwnLocation; }
    bool IsFourthReplayRun() const override { return IsPacketPlaying() && IsLastReplayRun(); }
    int32_t GetCategory33Word() const override { return m_FeatureStates.m_Category33.m_nActive; }
    int32_t GetCategory30Phase() const override { return m_FeatureStates.m_Category30.m_nPhase; }
    int32_t GetCategory30Kind() const override { return m_FeatureStates.m_Category30.m_nKind; }
    int32_t GetCategory30Flag() const override { return m_FeatureStates.m_Category30.m_nFlagWord; }
    void SetCategory30ObjectId(int32_t id) override { m_FeatureStates.m_Category30.m_nObjectId = id; }
    void AddWorldActiveActor(CActor* actor) override { AddActiveActor(actor); }
    void RefreshWorldActor(uint32_t id) override { RefreshActor(id); }
    bool AdjustReplayActorPosition(uint32_t id, int32_t position[3]) const override;
    bool AdjustLastRunActorTarget(uint32_t id, int32_t destination[3], int8_t& heading) const override;
    int32_t GetPartyMemberIds(int32_t* ids, int32_t capacity) const override;
    int32_t GetPartyMode() const override { return m_PartyManager.GetMode(); }
    bool IsOwnPlayerGroupLeader() const override;
    bool IsInRaidGrid(int32_t id) const override;
    bool IsOwnSlot0Shown() const override { return m_Inventory.m_anOwnShown[0] != 0; }
    int32_t CheckClanListRoom() const override { return m_ClanManager.CheckListRoom(); }
    int32_t CountOwnItem(int32_t itemId) const override { return m_Inventory.CountItem(itemId); }
    int32_t TakeOwnPendingUse(int32_t value) override { return m_Inventory.TakePendingUse(value); }
    int32_t CountPartyMembers() const override { return m_PartyManager.CountMembers(); }
    CActor* GetPartyMemberActor(int32_t slot) const override;
    bool GetOpenMatchArea(int32_t& areaKind, float& width, float& depth) const override;
    void ResetMatchArea() override { m_FeatureStates.m_Category30Session.Reset(); }
    void OnStateEffect(int32_t actorId, bool running) override;
    bool EndOfferFrom(uint32_t sourceId) override;
    int32_t FindNearestListedActor(const S_VECTOR4& point) const override
    {
        return static_cast<int32_t>(m_FeatureStates.m_Category30.FindNearestListedActor(point));
    }
    void RebuildClanNameCache() override { m_ClanManager.RebuildClanNameCache(); }
    bool TickGroupSkillDelays(int32_t membership, float dt) override;

    uint32_t m_nOwnLocation = 0;
    S_TARGET m_CurrentTarget;
    S_TARGET m_SecondTarget;
    // Selects and clears the two records above; the server's lock lives in it.
    CTargetSelector m_TargetSelector{m_CurrentTarget, m_SecondTarget};
    int32_t m_nEnvironmentValue = 0;
    // The chat-related bytes and text (at most 10 units) of the last inspected character.
    uint8_t m_anChatBytes[2] = {};
    wchar_t m_szChatText[11] = {};
    // The actor the actor panel shows; 0 until a panel sets it.
    int32_t m_nActorPanelId = 0;
    uint16_t m_anEnvironmentWords[2] = {};
    int32_t m_anEnvironmentPair[2] = {};
    int32_t m_nWeather = 0;
    // The value of the last skill notice 150/50, read by the windows.
    int32_t m_nSkillNoticeValue = 0;
    // The second value of the last notice 139/17; request 11/48 sends it.
    int32_t m_nNoticeValue = 0;
    // The three search values: a reset of the search form sets them to 0, and nothing else in
    // the client reads or writes them.
    int32_t m_anSearchValues[3] = {};

private:
    // The login flow's steps.
    int StartLoginState(const S_TASK_MESSAGE& msg);
    void PollLoginAnswer(int32_t next);
    void PollSecureConnect(int32_t next, int32_t errorCommand);
    void PollSecureAnswer(int32_t waiting, int32_t answered, int32_t next, int32_t errorCommand);
    int SendSecureStep(int kind, int32_t timeoutState, int32_t errorCommand);
    void FailSecureStep(int32_t window, int32_t textId);
    void PostCommand(int32_t state, intptr_t firstWord = 0);
    void SendCommand(int32_t state);
    void ShowText(int32_t textId);
    void OpenWindow(int32_t window, intptr_t value, bool post = false);
    void AfterDisconnectCommand(int32_t state, intptr_t lastWord);
    void AfterDisconnectOpenWindow(int32_t window, intptr_t value);

    void DeleteActor(CActor* actor);
    void RemoveFromActiveLists(CActor* actor);
    CActorMap& ListedMapFor(uint32_t id);
    void ClearTargetsFor(uint32_t id);
    void DeleteAllActors();
    void AttachNoticeTexts();

    IGameConnection& Connection() const;

    IGameConnection* m_pConnection = nullptr;
    CTaskNode* m_pNoticeTexts = nullptr;
    uint32_t m_nOwnPlayerId = 0;
    CActorMap m_Actors;
    CActorMap* m_pListedObjects;
    CActorMap* m_pListedCharacters;
    std::vector<CActor*> m_ActiveByDistance;
    int32_t m_nDepthListStale = 1;
    std::vector<CActor*> m_ActiveByDepth;
    uint32_t m_anIndexTable[kIndexSlots] = {};
    int32_t m_nServerDay = 0;
    int16_t m_nServerHour = 0;
    int16_t m_nServerMinute = 0;
    int32_t m_nWorldTimeValue = 0;
    int32_t m_nClockDay = 0;
    uint16_t m_nGameHour = 0;
    uint16_t m_nGameMinute = 0;
    float m_fClockRemainder = 0.0f;
    int32_t m_nIndexListReceived = 0;
    CSkillBook m_SkillBook;
    CFeatureStates m_FeatureStates;
    CInventory m_Inventory{*this};
    CItemStorage m_ItemStorage{*this};
    CCategory11State m_Category11{*this};
    CTradeGrid m_TradeGrid{*this};
    // After the actor map: its destructor may still remove listed actors.
    CPartyManager m_PartyManager{*this};
    CClanManager m_ClanManager{*this};
    struct S_LISTED_SLOT {
        uint32_t nId = 0;
        int32_t nValue = 0;
    };
    S_LISTED_SLOT m_aListed[kListedSlots];

    // The login flow's own fields.
    bool m_bConnectFromStart = false;
    std::vector<S_LOGIN_VALUE_PAIR>* m_pLoginRequest = nullptr;
    bool m_bWorldChanged = false;
    int32_t m_nSelectedWorld = 0;
    int32_t m_nSelectedServer = 0;
    void* m_hStepTimeout = nullptr;
    int32_t m_nLastShownText = 0;
    int32_t m_nShownTextCount = 0;
};

extern CGameStateTask g_GameStateTask;
