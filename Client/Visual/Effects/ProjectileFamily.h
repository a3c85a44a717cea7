#pragma once
// Projectiles: arrows, thrown weapons and spells that fly from a point on the shooter's model to
// a point on a target actor, or to a fixed spot, along a shallow arc and then vanish. Each has a
// head effect (an instance of the effect-command task), a body model (an effect model), or
// both, and is driven by a type-0 record of the effect lists, whose callback moves it once a
// frame: flying, arriving, then fading its body for a second.
#include <cstdint>
#include <set>

#include "Client/Base/TaskMessage.h"
#include "Client/Base/VectorMath.h"

class CAttachmentPointMap;
class CEffectCommandTask;
class CEffectModel;
class CLaunchPointTable;
class IEffectActors;
class IProjectileWorld;
struct S_EFFECT_OBJ;

struct S_PROJECTILE {
    int32_t nTargetId = 0;    // homing: the target actor; 0 for a fixed destination
    int32_t nTargetBone = 0;  // homing: the bone the destination follows
    float fArcHeight = 0.0f;  // H: arc factor x start-to-destination distance at launch
    float fFlightTime = 0.0f; // seconds
    S_VECTOR4 vStart = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 vDirection = {1.0f, 0.0f, 0.0f, 0.0f}; // unit length
    // The fixed destination, or when homing the offset on the target bone.
    S_VECTOR4 vDestination = {0.0f, 0.0f, 0.0f, 1.0f};
    // The body model by its effect-model key (0 without a body): it is looked up whenever it
    // is used, so a body the effect-model registry let go is never touched.
    int32_t nBodyKey = 0;
    uint32_t nHead = 0;       // effect-command task handle, 0 without a head
    S_EFFECT_OBJ* pDriver = nullptr;
};

// How a projectile is launched besides its ends.
struct S_PROJECTILE_LAUNCH {
    int32_t nHeadDefinition = 0;
    int32_t nBodyNumber = 0;
    int32_t nPointSet = 0;      // the shooter's point set the shot leaves from
    int32_t nTimeFromDistance = 0;
    int32_t nOwnWeapon = 0;     // the body is the shooter's own weapon (its look's trail)
    int32_t nScatter = 0;       // lands on the ground near the target
    float fArcFactor = 0.05f;
};

class CProjectileFamily {
public:
    static constexpr int32_t kBoltHead = 2009;
    static constexpr int32_t kBoltBody = 1;
    static constexpr int32_t kBoltPointSet = 2;
    static constexpr int32_t kTargetPointSet = 5;
    static constexpr float kArcFactor = 0.05f;
    static constexpr uint32_t kBodyModelFiles = 0x05030000u;
    static constexpr uint32_t kBodyTextureFiles = 0x05040000u;

    explicit CProjectileFamily(CAttachmentPointMap& points) : m_pPoints(&points) {}
    ~CProjectileFamily();
    CProjectileFamily(const CProjectileFamily&) = delete;
    CProjectileFamily& operator=(const CProjectileFamily&) = delete;

    // The task whose effect lists and instances the projectiles use, the actors, the world and
    // the point table of command 35 (the program's by default).
    void SetTask(CEffectCommandTask* task) { m_pTask = task; }
    void SetActors(IEffectActors* actors) { m_pActors = actors; }
    void SetWorld(IProjectileWorld* world) { m_pWorld = world; }
    void SetPointTable(CLaunchPointTable* table) { m_pPointTable = table; }

    // Commands 29, 30, 34 and 35; false for any other.
    bool OnCommand(const S_TASK_MESSAGE& msg);

    // Each launches at most one projectile; a missing piece cancels it silently. The flight time
    // is in/out: with the time-from-distance flag the computed time is written back.
    bool LaunchProjectileAtActor(int32_t shooterId, int32_t targetId, const S_PROJECTILE_LAUNCH& launch,
                                 float& flightTime);
    bool LaunchProjectileAtPoint(int32_t shooterId, float x, float y, float z, const S_PROJECTILE_LAUNCH& launch,
                                 float& flightTime);

    // The point at t (0..1) of the arc from start to destination rising H / 2 above the straight
    // line at its middle, and the direction from the previous position (the previous direction
    // when the two are equal).
    static void ArcPosition(const S_VECTOR4& start, const S_VECTOR4& destination, float arcHeight, float t,
                            const S_VECTOR4& previousPosition, const S_VECTOR4& previousDirection,
                            S_VECTOR4& position, S_VECTOR4& direction);
    // Puts the body at the position along the direction with the head on its point 0, or the
    // head alone there without a body.
    void PlaceProjectile(S_PROJECTILE& projectile, const S_VECTOR4& position, const S_VECTOR4& direction);

    // The effect lists' per-frame callback of a driver record.
    static void UpdateProjectile(S_EFFECT_OBJ* driver, float dt);

    // Command 25 and teardown: every projectile's body and head are destroyed and its record
    // freed; a driver still in the lists is returned.
    void Clear();

    const std::set<S_PROJECTILE*>& GetProjectiles() const { return m_Projectiles; }
    // A driver's phase (0 flying, 1 arriving, 2 fading) and timer.
    static int32_t GetPhase(const S_EFFECT_OBJ* driver);
    static float GetTimer(const S_EFFECT_OBJ* driver);

private:
    void Step(S_EFFECT_OBJ* driver, S_PROJECTILE& projectile, float dt);
    // The homing destination this frame; false when the target's model is gone.
    bool ResolveDestination(const S_PROJECTILE& projectile, S_VECTOR4& out);
    // Body and head go, the record leaves the set and is freed, the driver is returned; a record
    // that is not in the set is ignored.
    void End(S_PROJECTILE* projectile);
    void ScatterOnGround(S_VECTOR4& point);
    // Steps 2 to 3 of a launch: the body's file ids and the start point; false when the shot has
    // neither head nor body or the shooter has no point to leave from.
    bool PrepareShot(int32_t shooterId, const S_PROJECTILE_LAUNCH& launch, int32_t& bodyModel, int32_t& bodyTexture,
                     S_VECTOR4& start);
    // A driver, a record, the body and the head; null (nothing kept) when a driver, memory or
    // both the head and the body are missing.
    S_PROJECTILE* CreateShot(const S_PROJECTILE_LAUNCH& launch, int32_t bodyModel, int32_t bodyTexture,
                             int32_t category, const S_VECTOR4& start, const S_VECTOR4& aim);
    // The record starts flying: the driver's timer, phase and callback, and the set.
    void StartShot(S_PROJECTILE* projectile);
    static CEffectModel* FindBody(const S_PROJECTILE& projectile);
    // The id the game state keeps for an actor id (the replayed player's maps to the own).
    int32_t ActorIdOf(int32_t id);
    // Category 2 when either actor is the own player, else 3.
    int32_t CategoryOf(int32_t a, int32_t b);

    CEffectCommandTask& Task() const;
    IEffectActors& Actors() const;
    IProjectileWorld& World() const;
    CLaunchPointTable& PointTable() const;

    std::set<S_PROJECTILE*> m_Projectiles;
    CAttachmentPointMap* m_pPoints;
    CEffectCommandTask* m_pTask = nullptr;
    IEffectActors* m_pActors = nullptr;
    IProjectileWorld* m_pWorld = nullptr;
    CLaunchPointTable* m_pPointTable = nullptr;
};
