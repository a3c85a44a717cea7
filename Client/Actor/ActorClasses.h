#pragma once
// The actor class tree. Each class is reached through the factory and the kind casts of
// Client/Actor/ActorIds.h; what the classes add beyond the base actor grows with the features
// that use it.
#include <deque>
#include <memory>
#include <vector>

#include "Client/Actor/Actor.h"
#include "Client/Actor/MobileActor/ActionCommand.h"
#include "Client/Actor/MobileActor/ActionController.h"
#include "Client/Actor/ActorEventSchedule.h"
#include "Client/Actor/ActorVisual.h"
#include "Client/Actor/Collision/CollisionHit.h"
#include "Client/Actor/Characters/CharacterController.h"
#include "Client/Actor/Characters/ConditionList.h"
#include "Client/Actor/MobileActor/Heading.h"
#include "Client/Base/BodyValue.h"

class CSplinePath;
struct S_NTF_153_6;
struct S_NTF_129_76;

// An actor without conditions or movement.
// An effect emitter placed by the server: its effect row names the emitter table's row whose
// effects it starts while its details are loaded.
class CActorKind16 : public CActor {
public:
    explicit CActorKind16(int32_t id);

    // The emitter position (unsigned thousandths) and effect row, then the effect again.
    void ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed) override;
    void RemoveFromView(int32_t& done) override;
    void Leave(int32_t& deleteIt) override;
    // Effect commands 32 (start) and 63 of the row's effects; nothing without the table or row.
    void StartEffect(uint32_t value);
    void StopEffect();

    int32_t m_nEffectRow = 0;
};

// Actors with gauges, conditions and event schedules of their own.
class CActiveActor : public CActor {
public:
    using CActor::CActor;
    ~CActiveActor() override;

    void Update(float frameTime, CActor& reference) override;
    void ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed) override;
    void ApplyCharacterDetails(const S_RES_2_75& reply, int32_t& changed) override;
    void RemoveFromView(int32_t& done) override;
    // Puts (add != 0) or removes the conditions of count entries; skills the own skill book does
    // not know are skipped. The slot is slots[i], or i without a slot array.
    virtual void SetConditions(int32_t sourceId, const int32_t* slots, const uint16_t* skillIds,
                               const uint8_t* levels, const uint16_t* durations, uint32_t count, int32_t value,
                               int32_t add);
    virtual void OnKill(CActor& /*victim*/) {}
    virtual void Die(CActor* killer);
    virtual void OnActionStart(int32_t /*actionId*/, int32_t /*targetId*/, int32_t /*value*/) {}
    // The server's result of an attacker's action on this actor: the hit reaction, the hit
    // effect and the combat notice are timed to the attacker's motion when it still plays,
    // else sent at once.
    virtual void OnActionHit(int32_t actionId, int32_t attackerId, int32_t resultKind, int16_t value);
    // The same for a skill of a caster: the skill's effects by result kind, after the delays of
    // the actor's class.
    virtual void OnSkillHit(int32_t skillId, int32_t casterId, int32_t resultKind, int32_t value, int16_t value2);

    // Key 0: the oldest queued schedule; else the first with that key; null when none.
    CActorEventSchedule* FindSchedule(int32_t key) const;
    // Queues an action schedule (taking ownership) behind the others.
    void QueueSchedule(CActorEventSchedule* schedule);
    // Removes the oldest schedule from the queue and deletes it.
    void PopSchedule();
    size_t GetScheduleCount() const { return m_Schedules.size(); }
    // The schedule queued last; null when none.
    CActorEventSchedule* GetNewestSchedule() const { return m_Schedules.empty() ? nullptr : m_Schedules.back(); }
    CActorDelayedEvents* FindDelayedEvents(int32_t key) const;
    // Among the holders aimed at a target, the one with the most time left (the later on ties).
    CActorDelayedEvents* FindDelayedEventsForTarget(int32_t targetId) const;
    // Adds a delayed-events holder (taking ownership).
    void AddDelayedEvents(CActorDelayedEvents* holder) { m_DelayedEvents.push_back(holder); }
    size_t GetDelayedEventsCount() const { return m_DelayedEvents.size(); }
    // Runs at once the motion commands every schedule and holder still holds.
    virtual void FireAllMotionCommands();
    // Whether a condition lying on the actor has a skill id in 20001..20999 (25001..25999).
    bool HasConditionIn20000s() const;
    bool HasConditionIn25000s() const;

    int32_t m_nGauge1 = 0;
    int32_t m_nGauge1Max = 0;
    int32_t m_nGauge2 = 0;
    int32_t m_nGauge2Max = 0;
    int32_t m_nConditionsKnown = 0;
    CConditionList m_Conditions;
    int32_t m_nConditionsChanged = 0;

private:
    std::deque<CActorEventSchedule*> m_Schedules;      // oldest first
    std::vector<CActorDelayedEvents*> m_DelayedEvents;
};

// The hit-reaction command for a target: none for result kinds 18 and 19; else effect command
// 27 to the effect-command task with the target id and 1 for result kind 5.
bool MakeEffectCommand27(int32_t resultKind, const CActor& target, S_TASK_MESSAGE& out);
// The hit effect on a target (effect command 63 with the value 30): chosen by result kind, for
// kinds 1, 5 and 36 from the material pair of attacker and target. False when no effect.
bool MakeHitEffectCommand(const CActor* attacker, const CActor& target, S_TASK_MESSAGE& out, int32_t resultKind);

// Actors with a movement state.
class CMobileActor : public CActiveActor {
public:
    CMobileActor(int32_t kind, int32_t id);
    ~CMobileActor() override;

    // Leaving the view or the world ends every running ground event.
    void RemoveFromView(int32_t& done) override;
    void Leave(int32_t& deleteIt) override;
    // A new index restarts the stale and refresh timers.
    void SetIndex(uint16_t index) override;
    // The position in an object-detail reply places the actor at rest there.
    void ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed) override;
    // The movement block of a character-detail reply: the positions, speed and heading, the
    // movement running now and the carrier the actor rides on.
    void ApplyCharacterDetails(const S_RES_2_75& reply, int32_t& changed) override;
    // Places the actor at rest, off any carrier, and moves its float position with it.
    void PlaceAt(const S_MILLI_POINT& point, int8_t heading);
    // Puts the actor on a carrier at an offset in the carrier's frame; placed at once when the
    // carrier is known and loaded.
    void AttachTo(int32_t carrierId, const S_MILLI_POINT& offset, uint8_t headingOffset, int32_t value);
    // The server's correction while the actor moves: near points are blended in, far ones
    // restart the running step from there.
    void OnPositionUpdate(const S_MILLI_POINT& point, int8_t heading);
    // A moving character that heard nothing from the server for four seconds asks where it is.
    void UpdateStaleTimer(float frameTime);
    // An actor outside the area listing asks for its position once its refresh timer runs out.
    void TickRefreshTimer(float frameTime);

    // Plays a motion through the action controller (its answer); 0 without one. Characters
    // add motions held by owners (options bit 0).
    virtual int32_t PlayAction(int32_t group, int32_t id, int32_t mode, int32_t flags, int32_t options,
                               int32_t owner);

    // Heading from a horizontal delta: integer part as heading, the rest as fraction.
    void SetHeadingFromDelta(float dx, float dz);
    // Adds to heading + fraction, wrapped into -90 to 90.
    void TurnBy(float delta);
    // Starts a turn to a heading over the given seconds; a zero-length turn ends the running one.
    void StartTurn(int8_t heading, float seconds);
    // Faces the face-target actor, or advances the running turn by the frame delta.
    void UpdateFacing(float frameTime);
    // Keeps facing an actor; clearing it while a turn runs finishes the turn at once.
    void SetFaceTarget(int32_t id);
    // Starts a move motion for a direction code; 0 when the actor cannot move or has no
    // action controller.
    int32_t StartMoveMotion(int32_t code, int32_t motion);
    // Ends the move motion when the actor can move.
    void CancelAction();
    // True while the motion last handed to the model (the controller's base motion) is a move
    // motion: every move motion plays with id 8, whatever its group.
    bool IsMoverInState8() const { return m_pController && m_pController->GetId(4) == 8; }
    virtual int32_t SetMoveDirection(int32_t /*code*/) { return 0; }
    // Ground events: gate surfaces and area codes the actor enters, stays on and leaves.
    virtual void OnEventBegin(int32_t /*code*/, const S_COLLISION_TRIANGLE* /*triangle*/, float /*value*/) {}
    virtual void OnEventEnd(int32_t /*code*/) {}
    virtual void OnEventRepeat(int32_t /*code*/, const S_COLLISION_TRIANGLE* /*triangle*/, float /*value*/) {}
    // Compares the hit's touch list with the stored one: repeats, ends and begins (ends before
    // begins with endFirst), then keeps the new list.
    void ApplyTouchList(const S_COLLISION_HIT& hit, int32_t endFirst);
    // The same for the four area bytes of the terrain cell, each sent as
    // 0x80000000 | position << 8 | byte.
    void ApplyAreaCodes(const uint8_t bytes[4], int32_t endFirst);
    // Every current gate event begins again.
    void RestartTouchEvents();
    // Every running ground event ends.
    void ClearGroundEvents();
    // The actor's action controller; null while it has none.
    IActionController* GetActionController() const { return m_pController; }
    void SetActionController(IActionController* controller) { m_pController = controller; }
    virtual int32_t PlayIdleAction() { return 0; }
    bool IsInForcedMove() const { return m_nMovementMode >= 5 && m_nMovementMode <= 7; }
    // The float position follows the position in thousandths, and the model (when there is one)
    // takes that position and the heading's facing.
    void SyncModel();
    // A position a notice gives: the refresh timer restarts; unless the actor is listed, the
    // position and heading are taken.
    void SetServerPosition(const S_MILLI_POINT& point, int8_t heading);
    // Places the actor at rest with separate server and own positions.
    void SetPositions(const S_MILLI_POINT& serverPoint, const S_MILLI_POINT& point, int8_t heading);
    // Places the actor at rest on the terrain layer without touching its carrier or model.
    void PlaceAtQuiet(const S_MILLI_POINT& point, int8_t heading);
    // The spline the actor walks in mode 17 (taking ownership; null drops it); null while none.
    void SetSplinePath(std::unique_ptr<CSplinePath> path);
    CSplinePath* GetSplinePath() const { return m_pSplinePath.get(); }
    // Stops the current mode where the actor stands.
    void StopMoving();
    // Puts the actor on the ground under its position.
    void SnapToGround();
    // Straight steps (mode 8): a step toward a point now, then one step length along the step
    // direction every half second.
    void StartStepAhead(const S_MILLI_POINT& point, int8_t heading, int8_t stepDirection, uint16_t stepLength);
    // Curved steps (mode 9): as straight steps, the step direction turning by a set amount.
    void StartStepCurve(const S_MILLI_POINT& point, int8_t heading, int8_t centreHeading, int8_t turnPerStep,
                        uint16_t stepLength);
    // Slide to a point over the given seconds without a walking motion (mode 7).
    void StartSlide(const S_MILLI_POINT& point, int8_t heading, float seconds);
    // Knock-back (mode 5): after the delay the actor slides back to the point over the duration.
    void StartKnockBack(const S_MILLI_POINT& point, float delay, float duration, int32_t quiet);
    // Dash (mode 6) to a point in 0.75 seconds with the run motion; the model's trail lasts
    // `trailTime` seconds.
    void StartDash(const S_MILLI_POINT& point, float trailTime);
    // Short slide (mode 12) to a point over half a second.
    void StartShortSlide(const S_MILLI_POINT& point, int8_t heading);
    // Places a rider on its carrier: the carrier offset turned by the carrier's heading, the
    // heading offset added to the carrier's heading.
    void PlaceOnCarrier(const CMobileActor& carrier);
    // Engage (mode 11): after a wait the actor approaches a point or an actor until within range.
    void StartEngagePoint(const S_MILLI_POINT& point, uint16_t range, uint16_t nearRange, int32_t kind);
    void StartEngageActor(int32_t targetId, uint16_t range, uint16_t nearRange, int32_t kind);
    void UpdateEngage(float frameTime);
    // Chase (mode 14): after a short wait the actor runs toward the point at its move speed.
    void StartChase(const S_MILLI_POINT& point);
    void UpdateChase(float frameTime);
    void UpdateKnockBack(float frameTime);
    void UpdateDash(float frameTime);
    void UpdateShortSlide(float frameTime);
    // Leap (mode 15, carriers): a one-second jump distance units forward (or backward) and
    // height units up; riders stop when it ends.
    void StartLeap(int32_t forward, int32_t distance, int32_t height);
    void UpdateLeap(float frameTime);
    // Turn in place (mode 16) to a heading over one second with the turning motion of the flag.
    void StartTurnInPlace(int32_t flag, int8_t heading);
    void UpdateTurnInPlace();
    // The facing direction of the heading and fraction.
    S_VECTOR4 GetForwardVector() const;
    // Sets the move direction and keeps the code; the previous code in the low byte.
    int32_t SwapMoveDirection(int32_t code);
    // Pull (mode 13): toward a point or an actor until within range, the shared pull point
    // following the actor; with hold the actor keeps its place and only faces it.
    void StartPullToPoint(const S_MILLI_POINT& point, uint16_t range, uint16_t margin, const S_MILLI_POINT& target,
                          int32_t hold);
    void StartPullToActor(int32_t targetId, uint16_t range, uint16_t margin, const S_MILLI_POINT& target,
                          int32_t hold);
    void UpdatePull(float frameTime);
    // The server's answer to a pull request: a moving actor heads for the point it gives, over
    // 1.5 seconds (1.0 fast), and the pull then walks that course.
    void Retarget(const S_MILLI_POINT& point, int32_t fast);
    // Whether a pull toward that point, or actor, with that range and margin runs already.
    bool IsPulledTo(const int32_t point[3], int32_t range, int32_t margin) const;
    bool IsPulledToward(int32_t targetId, int32_t range, int32_t margin) const;
    // Move to a point over half a second (mode 10), then stand.
    void StartMoveTo(const S_MILLI_POINT& point, int8_t heading);
    // The per-frame movement: the facing, then the step of the current mode.
    void UpdateMovement(float frameTime);
    // The step of modes 7 to 10 for one frame.
    void UpdateStepMove(float frameTime);
    void StepAhead();
    void StepCurve();
    void Arrive();
    void LandOnDestination();
    // Moves x and z by the velocity for t seconds and follows the ground under the step.
    void AdvanceOnGround(float t);
    void EndForcedMove();
    void ResetMode()
    {
        m_nTurning = 0;
        m_nMovementMode = 4;
    }

    S_MILLI_POINT m_Position;         // authoritative position in thousandths
    S_MILLI_POINT m_ServerPosition;   // where the last notice placed the actor
    S_MILLI_POINT m_StartPosition;
    S_MILLI_POINT m_Destination;
    S_MILLI_POINT m_Velocity;         // thousandths per second
    int32_t m_nMovementMode = 4;   // 4 idle
    int32_t m_nCarrierValue = 0;
    int32_t m_nCarrierId = 0;      // the actor this one rides on; 0 for none
    int32_t m_nFirstStep = 0;
    float m_fRemainingMoveTime = 0.0f;
    int8_t m_nStepDirection = 0;
    int8_t m_nStepTurn = 0;
    uint16_t m_nStepLength = 0;
    int32_t m_nSecondaryFlag = 0;
    float m_fStaleTimer = 4.0f;
    float m_fRefreshTimer = 4.0f;
    uint8_t m_nAllLayers = 1;
    float m_fHeadingFraction = 0.0f;
    float m_fTurnRate = 0.0f;      // heading units per second
    float m_fRemainingTurnTime = 0.0f;
    int8_t m_nTargetHeading = 0;
    int32_t m_nTurning = 0;
    uint8_t m_nMoveMotionCode = 0;
    int32_t m_nFaceTargetId = 0;
    uint8_t m_nGroundLayer = 8;   // the collision piece under the actor
    int32_t m_nKnockQuiet = 0;
    S_MILLI_POINT m_CarrierOffset;      // in the carrier's frame
    int8_t m_nCarrierHeadingOffset = 0;
    int32_t m_nTargetKind = 0;        // engage: 1 a point, 0 an actor
    int32_t m_nTargetActorId = 0;
    uint16_t m_nApproachRange = 0;
    uint16_t m_nInnerRange = 0;
    S_COLLISION_TOUCH_LIST m_Touch = {};   // the gate surfaces under the actor
    uint8_t m_anAreaCodes[4] = {0, 0, 0, 0};
    uint32_t m_nMoveSpeed = 0;        // units per second
    S_MILLI_POINT m_SecondaryPoint;   // blended into a chase while the secondary flag is set
    float m_fKnockDuration = 0.0f;
    int32_t m_nPullHold = 0;          // the pull keeps its place

private:
    void StartPull(const S_MILLI_POINT& target, int32_t hold);

    IActionController* m_pController = nullptr;   // not owned
    std::unique_ptr<CSplinePath> m_pSplinePath;
};

// A character's look: the same block twice, the own look and the one that overrides it.
struct S_APPEARANCE {
    struct S_EQUIP {
        uint32_t nItemId = 0;
        uint32_t nValue = 0;
    };
    int32_t nLookSource = 5;   // 0 body data, 1 and 2 part list or fixed model, 3 model id; 5 unknown
    S_EQUIP aEquipment[11];
    int32_t nSexCode = 0;
    uint16_t nShapeWeight = 100;
    uint16_t nBodyValue = 100;   // model scale in percent
    uint8_t nBodyType = 0;
    uint8_t nLookByteA = 0;   // the second style of equipment entry 8's part
    uint8_t nLookByteB = 0;   // the tone
    uint8_t nLookFlag = 1;    // the style byte: the voice
    // What character make adds: the height slider the body value came from and the birth date.
    uint16_t nHeightSlider = 0;
    uint8_t nBirthMonth = 0;
    uint8_t nBirthDay = 0;
};

constexpr uint32_t kCharacterResetWord = 0x1A00;

// A motion that owners hold: it plays until its last owner lets it go.
struct S_MOTION_REQUEST {
    int32_t nGroup = 0;
    int32_t nId = 0;
    std::vector<uint32_t> owners;
};

// Characters keep their state interface on the character state word.
class CCharacter : public CMobileActor, private IActorState {
public:
    CCharacter(int32_t kind, int32_t id);
    ~CCharacter() override;

    void Update(float frameTime, CActor& reference) override;
    void ApplyCharacterDetails(const S_RES_2_75& reply, int32_t& changed) override;
    void RemoveFromView(int32_t& done) override;
    void Leave(int32_t& deleteIt) override;
    int32_t HasVisibleModel() override { return m_Visual.HasModel() ? 1 : 0; }
    int32_t IsVisibleFromCamera() override;
    int32_t IsInLineOfSight() override;
    uint16_t GetRadius() override { return m_nRadius; }
    void Die(CActor* killer) override;
    int32_t SetMoveDirection(int32_t direction) override;
    int32_t PlayIdleAction() override;

    // Actions and their results (Character_Actions.cpp): the motions go to the action
    // controller, the effects to the effect-command task, timed by the event schedules.
    virtual void StartAction(const S_ACTION_COMMAND& command, float time, int32_t variant);
    virtual void EndAction(const S_ACTION_COMMAND& command, int32_t mode);
    virtual void ApplyActionResult(const S_ACTION_COMMAND& command, int32_t a, int32_t b, int32_t c,
                                   int32_t duration);
    // The attacker side of a plain attack.
    void OnActionStart(int32_t actionId, int32_t targetId, int32_t delay) override;
    void OnActionHit(int32_t actionId, int32_t attackerId, int32_t resultKind, int16_t value) override;
    void OnSkillHit(int32_t skillId, int32_t casterId, int32_t useType, int32_t resultKind, int16_t value) override;
    int32_t PlayAction(int32_t group, int32_t id, int32_t mode, int32_t flags, int32_t options,
                       int32_t owner) override;
    // Lets an owner go of a held motion; false when no request held it (every request is then
    // dropped and the character rests).
    bool ReleaseMotion(int32_t group, int32_t id, int32_t mode, int32_t flags, uint32_t owner, int32_t scheduleKey);
    void ClearMotionRequests();
    const S_MOTION_REQUEST& GetCurrentRequest() const { return m_CurrentRequest; }
    const std::vector<S_MOTION_REQUEST>& GetQueuedRequests() const { return m_QueuedRequests; }
    const S_ACTION_COMMAND& GetCurrentAction() const { return m_CurrentAction; }
    // The own player's checks of a skill use keep the command they passed here.
    void SetCurrentAction(const S_ACTION_COMMAND& command) { m_CurrentAction = command; }
    // The hit reactions: false when the result kind shows none.
    bool MakeHitMotionCommand(int32_t resultKind, S_TASK_MESSAGE& out) const;
    bool MakeSkillHitMotionCommand(int32_t resultKind, int32_t skillId, S_TASK_MESSAGE& out) const;

    // Conditions (Character_Conditions.cpp).
    void SetConditions(int32_t sourceId, const int32_t* slots, const uint16_t* skillIds, const uint8_t* levels,
                       const uint16_t* values, uint32_t count, int32_t type, int32_t add) override;
    void RebuildConditionEffects();
    void AddConditionEffects(CActorEventSchedule* schedule, int32_t actorId, uint16_t skillId, float time,
                             int32_t type, uint8_t flagByte, int32_t isNew, CActorDelayedEvents* delayed);
    void AddConditionMotion(uint16_t skillId, int32_t slot, CActorEventSchedule* schedule,
                            CActorDelayedEvents* delayed);
    // True for the translucency condition 9007.
    bool RemoveConditionEffects(int32_t sourceId, int32_t actorId, uint16_t skillId);
    bool ReleaseConditionMotion(uint16_t skillId, int32_t slot);

    virtual int32_t WasDownWhenLeaving() { return 0; }
    virtual void SetResting(int32_t resting, int32_t fromServer);
    virtual void SetClassCode(int32_t /*code*/) {}
    virtual int32_t GetClassCode() const { return 0; }
    virtual int32_t GetSecondClassCode() const { return 0; }
    virtual void SetSecondClassCode(int32_t /*code*/) {}

    const S_APPEARANCE& GetEffectiveAppearance() const { return m_nOverride != 0 ? m_Override : m_Base; }
    int32_t GetEffectiveLookSource() const { return GetEffectiveAppearance().nLookSource; }
    // Item id of equipment slot 0..10; 0 outside.
    uint32_t GetEffectiveEquipId(int32_t slot) const;
    int32_t GetEffectiveSex() const { return GetEffectiveAppearance().nSexCode; }
    uint8_t GetEffectiveBodyType() const { return GetEffectiveAppearance().nBodyType; }
    uint16_t GetEffectiveBodyValue() const { return GetEffectiveAppearance().nBodyValue; }
    uint16_t GetEffectiveShapeWeight() const { return GetEffectiveAppearance().nShapeWeight; }
    uint8_t GetEffectiveLookByte() const { return GetEffectiveAppearance().nLookByteB; }
    // Stores the flag when it differs, then always makes the model again.
    void SetAppearanceOverride(int32_t on);
    // Asks for detail sections of this character; the serial, the own location code when the
    // character was seen elsewhere, the id for the own player.
    uint32_t RequestDetails(uint32_t mask);
    void ApplyStatusFlags(int32_t full, const uint32_t* newWord);
    void ResetMoveAndAction(int32_t mode);
    void Revive();
    void Reset();
    bool CanStartAction() const;
    // Whether the timed state of request 2/5 may start: not while dead or resting (posture 1
    // or 3) or acting (state bit 15); then only while the action controller's current motion
    // group is 0 (none), 42 or 43, or 320 to 324 with motion id 6.
    bool CanStartTimedState() const;
    uint8_t GetVisualAlpha() const;
    // The benchmark's own look: sex 1, body type 1, look byte and selections 1, move speed 0,
    // shape weight 50, the body value recomputed from the one held.
    void SetFixedLook();
    // Ground events (Character_Events.cpp): the ground kind the model steps on, the event slot
    // of area events 1..50 with its float from the state-event table, the seated blend of codes
    // 122, 127 and 128, and flag 451.
    void OnEventBegin(int32_t code, const S_COLLISION_TRIANGLE* triangle, float value) override;
    void OnEventEnd(int32_t code) override;
    void OnEventRepeat(int32_t code, const S_COLLISION_TRIANGLE* triangle, float value) override;
    CCharacterVisual& GetVisual() { return m_Visual; }
    int32_t GetPosture() const { return static_cast<int32_t>((m_nStateWord >> 8) & 3u); }
    // The list-state word: a requested and a loaded bit for each of the lists 35 to 39. 1 when
    // only the requested bit is set, 2 when only the loaded one is, 0 otherwise.
    int32_t GetListState(int32_t code) const;
    // Requested (state 1) becomes loaded; any other state is left as it is.
    void MarkListLoaded(int32_t code);
    // Both bits of the list cleared (a failed list reply lets the list be asked for again).
    void ClearListState(int32_t code);
    // Asks the request router for a list whose state is 0 and marks it requested.
    void RequestList(int32_t code);

    S_APPEARANCE m_Base;
    S_APPEARANCE m_Override;
    int32_t m_nOverride = 0;
    uint32_t m_nLocationCode = 0;
    uint32_t m_nDetailByte = 0;
    int32_t m_nEventSlot = 0;       // the value of the last area event 1..50
    float m_fEventSlotFloat = 0.0f; // column 2 of that sub-area's state-event row
    // The sub-area the character stands in: the value of its last area event (0 none).
    int32_t GetSubArea() const { return m_nEventSlot; }
    int32_t m_nEventFlag451 = 0;    // 1 between the begin and end of event 451
    uint32_t m_nStateWord = kCharacterResetWord;
    uint16_t m_nRadius = 0;
    int32_t m_nRestingHeld = 0;
    uint32_t m_nDeathScheduleId = 0;
    float m_fDeathTimer = 0.0f;
    int32_t m_nDeathMotionId = 0;
    int32_t m_nBodyTurn = 0;   // the model's upper-body turn for diagonal and sideways moves
    uint16_t m_nListState = 0;
    // The head marker shown over the character (1..4; 0 none) and the raised name plate: while
    // the flag is set the plate stands at least at that height.
    int32_t m_nMarkerType = 0;
    int32_t m_nRaisedLabel = 0;
    float m_fRaisedLabelHeight = 0.0f;
    // The end effect a start of variant 2 or 3 prepared, played once by the end of that action.
    uint32_t m_nPendingEndAction = 0;
    uint32_t m_nPendingEndEffect = 0;
    // Set by the server's end notice for the character; its reset clears it.
    int32_t m_nEndMark = 0;

protected:
    int32_t IsDead() const override { return (m_nStateWord & 0x300u) == 0x100u; }
    // Places a message by the schedule rule: on the delayed events when given, at a time on a new
    // schedule, else at every key of the running one.
    static void Place(CActorDelayedEvents* delayed, CActorEventSchedule* schedule, int32_t isNew, float time,
                      const S_TASK_MESSAGE& msg, int32_t sendFlag);
    // Starts a new schedule when the character has none running and queues it.
    void StartAndQueue(CActorEventSchedule* schedule);
    // What a skill's result shows of its caster: the strike motion on a new schedule, the flash,
    // the cast, impact and follow-up effects, the projectile or area effect of a duration and the
    // delayed events its hits wait on. A non-player caster flashes for every skill and starts its
    // follow-up at once.
    void ShowSkillResult(const S_ACTION_COMMAND& command, int32_t a, int32_t b, int32_t c, int32_t duration,
                         bool nonPlayer);
    // Plays and forgets the effect that waited for this character's details.
    void PlayPendingEffect();
    // The remembered pending effect of a detail reply: kept for a target not loaded yet.
    void KeepPendingEffect(const S_RES_2_75& reply);
    // Resets the block and fills it from the appearance of a detail reply (bit 0's groups).
    void ApplyAppearance(const S_RES_2_75& reply, bool guest, S_APPEARANCE& look);

private:
    int32_t GetAuxState() const override { return (m_nStateWord >> 24) & 1u; }
    int32_t CanAct() const override { return !IsDead() && (m_nStateWord & 0x7B0000u) == 0; }
    int32_t CanMove() const override { return !IsDead() && (m_nStateWord & 0x207B0000u) == 0; }
    void UpdateDeathFallback(float dt);

    void QueueRequest(const S_MOTION_REQUEST& request);

    CCharacterVisual m_Visual;
    CCharacterActionController m_Controller;
    S_ACTION_COMMAND m_CurrentAction;
    S_MOTION_REQUEST m_CurrentRequest;
    std::vector<S_MOTION_REQUEST> m_QueuedRequests;
};

// The item table's column 32 for an item code; 0 without the table or the row.
uint32_t ItemCodeToId(uint16_t code);

class CPlayerCharacter : public CCharacter {
public:
    explicit CPlayerCharacter(int32_t id) : CPlayerCharacter(2, id) {}

    int32_t GetCursorShape() override;
    // Ends the action and shows the skill's result on its target, timed by a new schedule.
    void ApplyActionResult(const S_ACTION_COMMAND& command, int32_t a, int32_t b, int32_t c,
                           int32_t duration) override;
    // Writes at most capacity interaction codes; their number.
    int32_t GetMenuCommands(int32_t* codes, int32_t capacity);
    int32_t GetMenuCommands(int32_t* codes) override { return GetMenuCommands(codes, 9); }
    void ApplyCharacterDetails(const S_RES_2_75& reply, int32_t& changed) override;
    void RemoveFromView(int32_t& done) override;
    void SetIndex(uint16_t index) override;
    // Conditions as for any character; once loaded, a condition of the special ranges plays its
    // motion at once when added and the rest motion when removed.
    void SetConditions(int32_t sourceId, const int32_t* slots, const uint16_t* skillIds, const uint8_t* levels,
                       const uint16_t* values, uint32_t count, int32_t type, int32_t add) override;
    // Party and raid members stay known when they leave.
    void Leave(int32_t& deleteIt) override;
    void SetClassCode(int32_t code) override;
    int32_t GetClassCode() const override { return m_nClassCode; }

    int32_t GetPartyMembership() const { return m_nPartyMembership; }
    virtual void SetPartyMembership(int32_t mark) { m_nPartyMembership = mark; }
    const wchar_t* GetTitle() const { return m_szTitle; }
    // The title text: at most 10 units, terminated.
    void SetTitle(const wchar_t* text);
    // The 41-unit text: at most 40 units of the given text are kept, terminated.
    void SetText(const wchar_t* text);
    const wchar_t* GetText() const { return m_szText; }

    uint8_t m_nShowFlagA = 1;
    uint8_t m_nShowFlagB = 1;
    int32_t m_nClanId = 0;
    uint8_t m_nClanMark = 0;
    uint32_t m_nTitleFlags = 0;
    float m_fSkillDelay = 0.0f;
    // The number the party panel shows for a member (its level), from the party notices.
    int32_t m_nLevel = 0;
    uint16_t m_anLevelWords[3] = {};
    uint8_t m_nLevelByte = 0;
    // Look bytes 3 and 4 from an inspection of the character.
    uint8_t m_anLookBytes[2] = {};
    // The seat this character holds on the carrier of m_nCarrierId; -1 for none.
    int32_t m_nSeat = -1;

protected:
    CPlayerCharacter(int32_t kind, int32_t id);

private:
    int32_t m_nPartyMembership = 0;   // 0 none, 1 own raid, 2 own party
    int32_t m_nClassCode = 0;
    wchar_t m_szTitle[11] = {};
    wchar_t m_szText[41] = {};
};

// The own player: never asks for its own details. Beside the player character it keeps the
// values that the server sends about the own character only.
class CLocalPlayer : public CPlayerCharacter {
public:
    static constexpr int kCodeCount = 18;
    static constexpr int kSlotPages = 8;
    static constexpr int kSlotsPerPage = 15;

    explicit CLocalPlayer(int32_t id);

    // Stores the mark and keeps the leader bits of the title flags in step: while 0x2 (the own
    // player leads a group) mark 0 sets 0x4, mark 1 or 2 sets 0x8; without it both are cleared.
    // Mark 0 fires the own-leadership event.
    void SetPartyMembership(int32_t mark) override;

    // Both timers take the value; the action controller then plays motion (38, 5) unless its
    // current motion id is 3 to 5.
    void SetTimers(float value);
    void ClearTimers();
    // Both timers 0 and the action controller back to its rest motion.
    void ClearTimersAndRest();

    // The own player's frame (LocalPlayer_Update.cpp): the gate flag, the character's update,
    // the party members nearby, the death countdown, the group's skill delays, the slot states,
    // the cast countdown, timer B and, while a match area is open, the place check.
    void Update(float frameTime, CActor& reference) override;
    // A nonzero index is only stored; index 0 (the player is out of the view) asks again for
    // the lists 35 to 39.
    void SetIndex(uint16_t index) override;
    // The own player is never deleted: its ground events and move end, and it stands up.
    void Leave(int32_t& deleteIt) override;
    int32_t WasDownWhenLeaving() override { return m_nDownWhenLeaving; }
    // The own player is always shown and always in its own sight.
    int32_t IsVisibleFromCamera() override { return 1; }
    int32_t IsInLineOfSight() override { return 1; }
    // Death, rest and placement (LocalPlayer_State.cpp). Dying clears every target id, ends the
    // player control's state, plays the death jingle, fires the own death, closes an open match
    // area and lets the match board forget a pending leave.
    void Die(CActor* killer) override;
    // The rest music follows the posture; beginning to rest fires its event.
    void SetResting(int32_t resting, int32_t fromServer) override;
    // Where the server puts the own player on entering a world: the location, the position and
    // heading at rest, the same for the player control; the windows see the change.
    void ApplyPlacement(uint32_t location, const S_MILLI_POINT& point, int8_t heading);
    // Asks the request router for list 35..39 (request 3072 + code) unless exactly one of its
    // two refresh bits is set; other codes do nothing.
    void RequestRefresh(int32_t code);
    // Standing still with nothing under way: not dead, not resting, not acting, and the action
    // controller's current motion one of the standing ones (group 0, 42, 43 or 320..324, id 6).
    bool IsStandingIdle() const;
    // The state events of kind 0 name the area the player stands in; those of kind 2 (1..50)
    // the sub-area, whose music and water level come from the state-event table; codes 122 to
    // 125 put the follow camera into their mode; codes 201..450 are the plain events.
    void OnEventBegin(int32_t code, const S_COLLISION_TRIANGLE* triangle, float value) override;
    void OnEventEnd(int32_t code) override;
    void OnEventRepeat(int32_t code, const S_COLLISION_TRIANGLE* triangle, float value) override;
    // Whether the own place suits the open match area (its kind, the object at the own position
    // for kind 3, and no wall across the area's rectangle).
    bool IsMatchPlaceValid(int32_t areaKind, float width, float depth) const;

    // Seconds shown while dead, lowered by the frame time while the posture is dead.
    float m_fDeathCountdown = 0.0f;
    // Set while the party count is on: the own player counts its party members nearby.
    int32_t m_nPartyWordA = 0;
    // The party members within 1500 units of the party's first member.
    uint8_t m_nNearbyPartyCount = 0;
    // The last plain event code 201..450 that began, and the value of the last state event of
    // kind 0 (the area the player stands in); 0 when it ended.
    int32_t m_nEventCode = 0;
    int32_t m_nAreaCode = 0;
    // 1 when the player left the view during motion group 49, 288 or 289.
    int32_t m_nDownWhenLeaving = 0;
    // Page 0..7 of the skill slots: fifteen skill ids and their levels.
    void SetSlotPage(int32_t page, const int32_t* skillIds, const uint8_t* levels);
    void SetByte7(int32_t index, uint8_t value);
    void SetByte5(int32_t index, uint8_t value);
    // The skill id and level of slot 0..14 of the current page; 0 outside.
    int32_t GetSlotSkillId(int32_t slot) const;
    uint8_t GetSlotSkillLevel(int32_t slot) const;
    // The code byte of a category code (MapCategoryCode); 0 for a code without one.
    uint8_t GetCodeByte(int32_t code) const;
    // Entry 0..13 of the stat-bonus table; 0 beyond, and a set beyond is ignored.
    int32_t GetStatBonus(int32_t index) const;
    void SetStatBonus(int32_t index, int32_t value);
    // The byte of code 1..25 of the code table; other codes read 0 and are not stored.
    uint8_t GetCodeTableByte(int32_t code) const;
    void SetCodeTableByte(int32_t code, uint8_t value);
    // The own appearance override from notice 129/76 (LocalPlayer_Appearance.cpp).
    using CCharacter::SetAppearanceOverride;
    void SetAppearanceOverride(const S_NTF_129_76& record);

    // The money; learning a skill-book slot pays the slot's value from it.
    int32_t m_nMoney = 0;
    // The point balance the learned-skill window shows: a word of its own beside the money. No
    // record the client receives carries it, so it keeps its initial 0.
    int32_t m_nPointBalance = 0;
    // Added to a skill's range (the skill book's column 1 with the bonus).
    uint16_t m_nRangeBonus = 0;
    int32_t m_anCodeValues[kCodeCount] = {};
    uint8_t m_anCodeBytes[kCodeCount] = {};
    // The code whose byte changed last (notice 150/39), and the first-group code (1..6).
    int32_t m_nCurrentCode = 0;
    int32_t m_nFirstGroupCode = 0;
    wchar_t m_szShortText[11] = {};
    wchar_t m_szLongText[41] = {};
    // The 25-byte block of the own-player information, kept whole.
    uint8_t m_anStatBlock[25] = {};
    float m_afTimers[2] = {};
    uint8_t m_nSlotPage = 0;
    int32_t m_anSlotSkills[kSlotPages][kSlotsPerPage] = {};
    uint8_t m_anSlotLevels[kSlotPages][kSlotsPerPage] = {};
    uint8_t m_anBytes7[7] = {};
    uint8_t m_anBytes5[5] = {};
    // The own mode of notice 129/35: two flags, whether it is on, its value byte and amount.
    uint8_t m_anModeFlags[2] = {};
    int32_t m_nModeActive = 0;
    uint8_t m_nModeValue = 0;
    float m_fModeAmount = 0.0f;
    // The actor the own player is linked to (notice 129/61).
    uint32_t m_nLinkedActorId = 0;
    // The own party mode word: 0 none, 1 in a party, 2 in a raid (kept by the party handling).
    int32_t m_nPartyMode = 0;
    // The 14 stat words (stat 1 at index 0), the stat-bonus table and the 25-entry code table.
    int16_t m_anStatWords[14] = {};
    int32_t m_anStatBonuses[14] = {};
    uint8_t m_anCodeTable[25] = {};

    // Casts (LocalPlayer_Casts.cpp). The own skills show their visuals from the own request
    // (StartCast); what the server starts is shown only for the special ranges and variants 2
    // and 3. Ending and results run the slot countdowns.
    void StartAction(const S_ACTION_COMMAND& command, float time, int32_t variant) override;
    void EndAction(const S_ACTION_COMMAND& command, int32_t mode) override;
    void ApplyActionResult(const S_ACTION_COMMAND& command, int32_t a, int32_t b, int32_t c,
                           int32_t duration) override;
    // A skill cost scaled by the cost percent.
    int32_t ScaleCost(int32_t cost) const { return cost * static_cast<int32_t>(m_nCostPercent) / 100; }
    // For slots 0..9 of the page other than the one holding (id, level): a level entry not
    // counting down loses its countdown; and every one runs again.
    void ResetOtherSlots(int32_t skillId, uint8_t level);
    void RunOtherSlots(int32_t skillId, uint8_t level);
    // Slots 0..9 of the page with a skill whose countdown is below x take x as a shared
    // countdown; nothing for x of 0 or less.
    void StartSharedCountdown(float x);
    // The own request's cast: the cast motion and effects when the skill has a cast time, and
    // the engaged and current target ids for a skill aimed at an enemy.
    void StartCast(const S_ACTION_COMMAND& command);
    // The server's cast time (tenths of a second) for the command; modes 1 and 2 start the
    // slot's countdown at value and the shared countdown, mode 3 takes the skill's own cast time.
    void ApplyCastTime(const S_ACTION_COMMAND& command, int32_t time, int32_t value, int32_t mode);
    // Conditions as for any player; an own special-range condition also asks for a position
    // synchronisation.
    void SetConditions(int32_t sourceId, const int32_t* slots, const uint16_t* skillIds, const uint8_t* levels,
                       const uint16_t* values, uint32_t count, int32_t type, int32_t add) override;

    // Slot states (LocalPlayer_SlotStates.cpp). For slots 0..9 of the current page and the set
    // group skills: the level entry's countdown runs down by dt and its flag byte is worked out
    // again (0x1 not usable by the class, 0x4 counting down, 0x10 second gauge below the cost,
    // 0x20 current target out of range, 0x40 skill type disabled).
    void UpdateSlotStates(float dt);
    void UpdateSlotState(float dt, int32_t skillId, uint8_t level);
    // The second class code the inventory derives from the item in equipment slot 1.
    void SetSecondClassCode(int32_t code) override { m_nSecondClassCode = code; }
    int32_t GetSecondClassCode() const override { return m_nSecondClassCode; }
    int32_t m_nSecondClassCode = 0;

    // Target ids: the current and last target become id, the old current one the previous.
    void SetCurrentTarget(int32_t id);
    // The engaged target as well; the current target record is marked engaged when it is id.
    void SetEngagedTarget(int32_t id);
    void ClearEngagedTarget();
    enum { TARGET_ENGAGED = 0, TARGET_LAST = 1, TARGET_CURRENT = 2, TARGET_PREVIOUS = 3 };
    int32_t GetTargetId(int32_t which) const { return which >= 0 && which < 4 ? m_anTargetIds[which] : 0; }

    uint16_t m_nCostPercent = 100;
    float m_fCastTime = 0.0f;
    float m_fCastCountdown = 0.0f;
    int32_t m_anTargetIds[4] = {};   // engaged, last, current, previous
    // Whole units by the kind of the item in inventory slot 0 (400, 800 or 4000): the distance
    // an attack-follow resumes at after an action.
    int32_t m_nApproachDistance = 0;

    // Slot edits and own skill uses (LocalPlayer_Skills.cpp). Slots 0..14 of the current page;
    // other slot numbers are ignored.
    void SetSlotSkill(int32_t slot, int32_t skillId, uint8_t level);
    void SwapSlots(int32_t slotA, int32_t slotB);
    // Empties every slot of every page holding that id with that level (nothing for 0 or 0).
    void ClearSkillFromSlots(int32_t skillId, uint8_t level);
    // One of slots 0..9 of the current page has a skill whose level entry counts down.
    bool IsAnySlotCountingDown() const;
    // Why a skill use is blocked: 1 resting, 6 a slot counting down, 7 acting (state bit
    // 0x8000), 0 not blocked.
    int32_t GetActionBlockCode() const;
    // The group skill at index 0..2 of the three-entry skill table; 0 outside.
    int32_t GetGroupSkill(int32_t index) const;
    // The three skills of the own group (columns 11 to 13 of an action group row) and whether
    // they are set.
    int32_t m_nGroupSkillsSet = 0;
    int32_t m_anGroupSkills[3] = {};
    // The key of the restriction table row that decides which restricted skills (class 101 to
    // 105) the player may use.
    int32_t m_nRestrictionKey = 0;

private:
    // Fills the fields of the command that are 0 from the current action.
    S_ACTION_COMMAND Complete(const S_ACTION_COMMAND& command) const;
    // The last step of an ended or applied action: the player control's action end, and the
    // inventory's pending item use taken when it is this action's skill.
    void FinishOwnAction(int32_t actionId);
};

// The entry 0..17 of the own player's code tables for the category codes 1-6, 51-57 and
// 101-105; -1 for any other code.
int32_t MapCategoryCode(int32_t code);

// The non-player characters.
class CCharacterKind3 : public CCharacter {
public:
    explicit CCharacterKind3(int32_t id);

    int32_t GetCursorShape() override;
    int32_t GetMenuCommands(int32_t* codes) override;
    void ApplyCharacterDetails(const S_RES_2_75& reply, int32_t& changed) override;
    // Always done: the caller drops the character from the active lists.
    void RemoveFromView(int32_t& done) override;
    // Ends the action and shows the skill's result as a player character does.
    void ApplyActionResult(const S_ACTION_COMMAND& command, int32_t a, int32_t b, int32_t c,
                           int32_t duration) override;
    // Effect command 65 with kind 27 for this id, at once.
    void SendEffect27();

    uint8_t m_nTypeByte = 0;
    uint8_t m_nSecondTypeByte = 0;
    int32_t m_nKind3Value = 0;
};

// Object actors keep their state interface on the object state. What tells the kinds apart is
// which commands they offer, which details they ask for, how they test visibility and what they
// announce when they die.
class CObjectActor : public CMobileActor, private IActorState {
public:
    CObjectActor(int32_t kind, int32_t id);
    ~CObjectActor() override;

    int32_t GetCursorShape() override;
    // Writes the offered command codes (at most 8) and answers their number.
    int32_t GetMenuCommands(int32_t* codes) override;
    // The keys, targetable flag, state and extra value; once loaded, the display value and the
    // model (or, in state 1, the state effect).
    void ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed) override;
    void RemoveFromView(int32_t& done) override;
    void Leave(int32_t& deleteIt) override;
    void ApplyObjectState(const S_NTF_153_6& notice) override;
    // True while some placed part has a model standing in the field (one faded to alpha 0 too).
    int32_t HasVisibleModel() override;
    // The generic camera and line-of-sight tests aimed at the raised point.
    int32_t IsVisibleFromCamera() override;
    int32_t IsInLineOfSight() override;

    // The value the windows show for the object in its state; 0 when there is none.
    int32_t GetDisplayValue() const;
    bool OffersCommand12() const;
    bool OffersCommand13() const;
    // The object's position raised by half its model's height plus one; false without the
    // model resource.
    bool GetRaisedPoint(S_VECTOR4& point) const;
    // The two corners of the box of the object's shape (its entry of the current field's object
    // geometry); false without the resource, the entry or the box.
    bool GetShapeBox(float boxMin[3], float boxMax[3]) const;

    uint16_t m_nModelKey = 0;   // the entry of the object geometry the holder builds from
    uint16_t m_nClassKey = 0;   // row key in the object tables; also names the hit material

    int32_t m_nObjectState = 0;
    int32_t m_nObjectStateWord = 0;
    int32_t m_nStateEffectHandle = 0;
    int32_t m_nCollisionShape = 0;
    int32_t m_nCollisionRegistered = 0;
    // One record per placed map object the holder made: handle, element index, group 1..7.
    struct S_PLACED_PART {
        int32_t nHandle;
        int32_t nElement;
        int32_t nGroup;
    };
    std::vector<S_PLACED_PART> m_PlacedParts;
    int32_t m_nTargetable = 1;
    int32_t m_nExtraValue = 0;
    // The interaction commands the kind offers, set by the constructors.
    int32_t m_nOffers19 = 0;
    int32_t m_nOffers12 = 0;
    int32_t m_nOffers14 = 0;
    int32_t m_nOffers13 = 0;
    int32_t m_nOffers11 = 0;
    int32_t m_nOffers22 = 0;

protected:
    // The generic tests of a point: the camera's view to it, and the pick ray toward it.
    int32_t IsPointVisibleFromCamera(const S_VECTOR4& point) const;
    int32_t IsPointInLineOfSight(const S_VECTOR4& point) const;
    // Sends the object's display value to its window controller when it has one.
    void ShowDisplayValue() const;
    // Effect command 63 with the effect and this id, at once.
    void SendDeathEffect(int32_t effect) const;

    CObjectVisual m_ObjectVisual;

private:
    int32_t IsDead() const override { return m_nObjectState == 8; }
    int32_t GetAuxState() const override { return m_nObjectStateWord; }
    int32_t CanAct() const override { return !IsDead(); }
    int32_t CanMove() const override { return !IsDead(); }
};

class CActorKind9_10 : public CObjectActor {
public:
    CActorKind9_10(int32_t kind, int32_t id);
};

class CActorKind6 : public CActorKind9_10 {
public:
    explicit CActorKind6(int32_t id) : CActorKind6(6, id, true) {}

protected:
    // The derived kinds leave out the interaction flags and ask for their own details.
    CActorKind6(int32_t kind, int32_t id, bool interactive);
};

class CActorKind11_17 : public CActorKind6 {
public:
    CActorKind11_17(int32_t kind, int32_t id);
    // Ids with both top bits set are always in sight.
    int32_t IsInLineOfSight() override;
};

class CActorKind5 : public CActorKind11_17 {
public:
    explicit CActorKind5(int32_t id) : CActorKind11_17(5, id) { m_nTargetable = 0; }
};

class CActorKind8_18 : public CActorKind11_17 {
public:
    // Kind 8 offers command 22; kind 18 does not.
    CActorKind8_18(int32_t kind, int32_t id) : CActorKind11_17(kind, id) { m_nOffers22 = kind == 8 ? 1 : 0; }
};

class CActorKind12 : public CActorKind11_17 {
public:
    explicit CActorKind12(int32_t id) : CActorKind11_17(12, id) {}
    void ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed) override;

    int32_t m_nKind12Byte = 0;
};

class CActorKind7 : public CActorKind9_10 {
public:
    explicit CActorKind7(int32_t id);
    void Die(CActor* killer) override;
};

class CActorKind4 : public CActorKind9_10 {
public:
    explicit CActorKind4(int32_t id);
    // The first model announces the object to the category-30 manager.
    void ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed) override;
    // Both tests aim at the point of the object's collision block nearest the own player.
    int32_t IsVisibleFromCamera() override;
    int32_t IsInLineOfSight() override;
    void Die(CActor* killer) override;

private:
    bool FindNearestBlockPoint(const CActor& own, S_VECTOR4& point) const;
};

class CActorKind13_15 : public CObjectActor {
public:
    static constexpr int32_t kSeats = 10;

    CActorKind13_15(int32_t kind, int32_t id);
    void Update(float frameTime, CActor& reference) override;
    // The object's details, then the operating state and, outside state 1, the riders.
    void ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed) override;
    // The carrier's model is its own holder's, not a placed object.
    int32_t HasVisibleModel() override { return m_ModelVisual.HasModel() ? 1 : 0; }
    // Both tests aim at the held model.
    int32_t IsVisibleFromCamera() override;
    int32_t IsInLineOfSight() override;
    // Seats emptied, state 8 and the wreck's effect.
    void Die(CActor* killer) override;
    // Empties the ten rider seats.
    void ClearRiders();
    // States 1 to 4 store the state and values and play the state's motion; others nothing.
    void SetOperatingState(int32_t state, int32_t a, int32_t b);
    void SetOperatingState1();
    void SetOperatingState2(int32_t a, int32_t b);
    void SetOperatingState3();
    void SetOperatingState4(int32_t a, int32_t b);
    int32_t GetOperatingState() const { return m_nOperatingState; }
    // False for a seat above 9.
    bool SetRider(int32_t id, uint8_t seat);
    // Clears the first seat holding the id; false when none does.
    bool RemoveRider(int32_t id);
    // Places every rider in the carrier's frame of up and forward.
    void PlaceRiders(const S_VECTOR4& up, const S_VECTOR4& forward);
    // Riders run forward (or backward) with the carrier's leap.
    void RunRiders(int32_t forward);
    // Riders on the positive side run forward when the flag is set, the others backward; the
    // other way round without it.
    void RunRidersBySide(int32_t flag);
    void StopRiders();
    // The characters seated, seat 9 down to 0, details loaded; their number.
    int32_t FindRiders(CCharacter** riders) const;

    int32_t m_anRiders[kSeats] = {};
    int32_t m_nSeatValue = 0;   // the value the own player's entry notice gives the object
    int32_t m_nOperatingState = 0;
    int32_t m_nOperatingA = 0;
    int32_t m_nOperatingB = 0;

private:
    CActorKind13_15Visual m_ModelVisual;
    CObjectActionController m_Controller;
};

// The kind casts that every received movement and skill record asks, inline; the other casts
// are declared in Client/Actor/ActorIds.h.
inline CCharacter* AsCharacter(CActor* a)
{
    const int32_t k = a->GetKind();
    return k >= 1 && k <= 3 ? static_cast<CCharacter*>(a) : nullptr;
}

inline CMobileActor* AsActorKinds1To17(CActor* a)
{
    const int32_t k = a->GetKind();
    return k >= 1 && k <= 17 && k != 16 ? static_cast<CMobileActor*>(a) : nullptr;
}

inline CActiveActor* AsActorKindsExcept5_8_11_12(CActor* a)
{
    const int32_t k = a->GetKind();
    return k >= 1 && k <= 15 && k != 5 && k != 8 && k != 11 && k != 12 ? static_cast<CActiveActor*>(a) : nullptr;
}
