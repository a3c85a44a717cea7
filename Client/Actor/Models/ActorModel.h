#pragma once
// The actor model: the visual body of one shown actor. It is a model with parts (body, parts,
// motion controller, fade, light context) that the actor task owns by actor id and steps every
// frame: distance and level code, update (light set, fade, glow, shadow blend, motion), and the
// transform (pose, head turn, placement on the ground, cloth, parts, fade rule, tint flash, hit
// shake), after which the actor render passes ask it to submit itself. Its look (parts and
// motion descriptors) comes from the look factory; its appearance component answers the actor
// task's look messages. Frame and placement: ActorModel_Frame.cpp; points: ActorModel_Points.cpp.
#include <cfloat>
#include <cstdint>
#include <vector>

#include "Client/Actor/ActorEventSchedule.h"
#include "Client/Actor/Models/BoneController.h"
#include "Client/Actor/Models/PartedModel.h"
#include "Client/Actor/Models/PartTransformTable.h"
#include "Client/Actor/Drawing/RenderScratch.h"
#include "Client/Actor/Models/ColorFadeList.h"
#include "Client/Actor/Models/ModelBehaviour.h"
#include "Client/Render/Environment/LightPresets.h"
#include "Client/Base/VectorMath.h"

class CActor;
class IActorCamera;

// A model's pick shape: kind 0 an axis-aligned box (two corners), kind 1 an oriented ellipsoid
// (unit axes, an offset along those axes, half sizes and the centre it is offset from), kind 2
// none (a new shape).
struct S_PICK_SHAPE {
    int32_t nKind = 2;
    S_VECTOR4 vMin = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 vMax = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 avAxes[3] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
    S_VECTOR4 vOffset = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 vHalfSizes = {0.0f, 0.0f, 0.0f, 0.0f};
    S_VECTOR4 vCentre = {0.0f, 0.0f, 0.0f, 1.0f};
};

// Beyond this camera distance models are drawn with the far-detail flag.
constexpr float kFarDetailDistance = 3200.0f;

class CActorLook;
class CActorModel;

// The appearance component of a model: its kind and the operations the actor task's messages
// reach, handed on to the model's look; the colour operations accept the table's indexes only.
class CModelAppearance {
public:
    virtual ~CModelAppearance() = default;
    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }

    // These reach the owning model's look: an item put on with its colour (SetEquip), an item
    // kind taken off (RemoveItem), the weapons of the character (ApplyWeapons), the hair
    // (SetHair) and the face with its look byte (SetFace); 0 without a look or when it refuses.
    virtual int32_t ApplyEntryWithValue(int32_t code, int32_t value);
    virtual int32_t ApplyTypeCode(int32_t type, int32_t code);
    virtual int32_t ApplyWhole(int32_t code);
    virtual int32_t ApplyPartA(int32_t a, int32_t b);
    virtual int32_t ApplyPartB(int32_t a, int32_t b);
    void SetOwner(CActorModel* owner) { m_pOwner = owner; }
    virtual void SetStatePart(int32_t /*flag*/) {}
    // Colour <index> of both tables (0..44), colour <index + 20> of both (0..24), colour
    // <index + 12> of the first (0..32); 1 when taken, 0 for an index outside its range.
    int32_t SetColorPairA(int32_t index);
    int32_t SetColorPairB(int32_t index);
    int32_t SetColor(int32_t index);
    // The table index of the last pair and of the last single colour (-1 before any).
    int32_t GetPairIndex() const { return m_nPairIndex; }
    int32_t GetColorIndex() const { return m_nColorIndex; }
    int32_t GetModelNumber() const { return m_nModelNumber; }
    void SetModelNumber(int32_t n) { m_nModelNumber = n; }

private:
    CActorLook* OwnerLook() const;

    CActorModel* m_pOwner = nullptr;
    int32_t m_nKind = 0;
    int32_t m_nModelNumber = 0;
    int32_t m_nPairIndex = -1;
    int32_t m_nColorIndex = -1;
};

// Life states.
constexpr int32_t MODEL_LIFE_NEW = 0;
constexpr int32_t MODEL_LIFE_SHOWN = 1;
constexpr int32_t MODEL_LIFE_RELEASED = 2;

// The body's metrics: the first record of the look's base table row.
struct S_BODY_METRICS {
    uint16_t nBaseModelId;      // 0
    uint16_t nPad;              // 2
    int32_t nWord;              // 4
    int32_t anWeaponNodes[2];   // 8  left, right
    int32_t nHeadNode;          // 16
    int32_t nHeadPointNode;     // 20
    float fHeadPointHeight;     // 24
    float afExtents[3];         // 28
    float afCentre[3];          // 40
    float fScaleXZ;             // 52
    float fScaleY;              // 56
    int32_t nPickNode;          // 60
    float afPickOffset[3];      // 64
    float afPickHalfSize[3];    // 76
};
static_assert(sizeof(S_BODY_METRICS) == 88, "body metrics record");

class CModelAttachment;

// The hand slots of a model: four slots whose bones the model kinds fill; their effects come
// with the actor effect tree.
struct S_HAND_SLOTS {
    int32_t anBones[4] = {-1, -1, -1, -1};
    int32_t anMotionWords[4] = {0, 0, 0, 0};   // the started motion's hand-slot words
    // Each slot's second and third words: the effect pair the model kinds give the hands.
    int32_t anSecondWords[4] = {0, 0, 0, 0};
    int32_t anThirdWords[4] = {0, 0, 0, 0};
    int32_t nFlag = 0;
    // Where each slot's hand stands this frame (world space, w = 1), what its effects follow;
    // anHeld[i] is 0 while slot i has no bone or the body lacks that node.
    S_VECTOR4 avPoints[4] = {};
    int32_t anHeld[4] = {0, 0, 0, 0};
    void SetVariant(int32_t n) { nFlag = (n == 5 || n == 13) ? 1 : 0; }
    // Takes each slot's bone position from the body's node matrices of this frame.
    void Update(const CModelAttachment& body, float dt);
};

// A ground-fit rectangle: centre (x, z) and two half axes (x, z).
struct S_GROUND_RECT {
    float afCentre[2];
    float afAxisA[2];
    float afAxisB[2];
};

class CActorLook;
class CTaggedTableLeaf;
struct S_MOTION_QUERY;

// The program-wide show-all flag (1 at start): 0 shows other characters half transparent.
extern int32_t g_nShowAllActors;

class CActorModel : public CPartedModel {
public:
    static constexpr int kLinkedModels = 5;
    static constexpr float kEpsilon = 0.000011920929f;
    static constexpr float kDegrees = 0.017453292f;
    static constexpr uint32_t kDefaultLightSet = 0x1000;

    CActorModel(int32_t actorId, int32_t modelKind);
    ~CActorModel() override;

    // The actor must be a character (kinds 1..3). Sets the light context, body type, scale and
    // look, and the body shape; 0 for another actor and when the look cannot be made or
    // initialised.
    virtual int32_t Setup(CActor& actor, int32_t flags, int32_t scale, const void* bodyShapes, int32_t bodyType,
                          int32_t shapeWeight);
    // The look's part set becomes the model's parts (the body at once, the parts through the
    // loaders); false when the base skin has no model.
    bool SetLook(CActorLook* look);
    // Keeps the look (deleting the previous one) without applying its parts: looks register
    // with their model this way at the start of their initialisation.
    void KeepLook(CActorLook* look);
    CActorLook* GetLook() const { return m_pLook; }
    const S_BODY_METRICS* GetBodyRow() const;

    float SetCameraDistance(const S_VECTOR4& eye, float farDistance) override;
    void Update(float dt) override;
    virtual void SkipUpdate();
    virtual void UpdateTransform(float dt, S_RENDER_SCRATCH& scratch);
    void GetCenterOffset(S_VECTOR4& out) const override;
    void UpdateBounds() override;
    int32_t Draw(int32_t pass, int32_t& budget, CRenderQueue& queue) override;
    bool SetLightContext(uint32_t lightSet) override;
    int32_t UpdateParts(float dt, S_RENDER_SCRATCH& arena) override;
    int32_t IsDetailActive() const override;

    virtual void RefreshMarker() {}
    virtual void UpdateMotionCue() {}
    virtual void RefreshAttachments() { ReapplyParts(); }
    virtual void RestartMotion() { ReplayMotion(); }
    virtual void SetAttachPreset(int32_t preset);
    virtual int32_t SetBodyShape(const void* data, int32_t bodyType, int32_t weight);
    virtual void SetObjectEffect(int32_t code, int32_t mode)
    {
        m_nEffectCode = code;
        m_nEffectMode = mode;
    }
    virtual int32_t SetObjectState(int32_t /*state*/) { return 0; }
    virtual void SetWeaponClass(int32_t /*itemCode*/) {}
    virtual void SetSecondWeaponClass(int32_t /*index*/) {}
    bool HasModelData() const { return m_Body.HasModel(); }
    // 0: head node y - position y (else as 1); 1: the top of the model's box; other: 0.
    virtual float GetHeight(int32_t which) const;
    // The largest extent of the body's box; 0 without a model.
    virtual float GetFirstPartExtent() const;
    // The world position of node 1; false without one.
    virtual bool GetNode1Position(S_VECTOR4& out) const;
    // The shape the actor picking tests the ray against: false for a model out of view, of an
    // actor that is not a character, or without the nodes and metrics a shape needs.
    // ActorModel_Pick.cpp.
    virtual bool BuildPickShape(S_PICK_SHAPE& shape);
    // Position + (0, 150, 0): what cameras look at and distances are measured from.
    virtual void GetReferencePoint(S_VECTOR4& out) const;
    // Motion (ActorModel_Motion.cpp). The request is {action, variant, weapon flag}: group, id
    // and mode of the actor code.
    virtual bool FindMotion(int32_t group, int32_t id, int32_t mode) const;
    // 1 when the motion started (PlayMotion gave 0).
    virtual int32_t PlayActionMotion(int32_t group, int32_t id, int32_t mode, int32_t user);
    // The motion set of the request's eight-key query (the body type key falls back to 0), or
    // null; the query is written when asked for.
    const CTaggedTableLeaf* FindMotionSet(const S_MOTION_STATE& request, S_MOTION_QUERY* query) const;
    // 0 started, 1 no engine model, 2 no motion set, 5 the controller refused.
    int32_t PlayMotion(const S_MOTION_STATE& request, int32_t blend, int32_t user = 0);
    // 1 when the current motion hides the weapons, else the current request played again.
    virtual int32_t ReplayMotion();
    // The current motion's entry, or the shared default entry.
    const uint8_t* GetMotionEntry() const;
    int32_t IsWeaponOut() const;
    void UpdateIdleGestures(float dt);
    // The random source of the idle gestures: a number 0..n-1.
    void SetRandomSource(int32_t (*random)(int32_t n)) { m_pfnRandom = random; }
    virtual int32_t GetFirstPartShape() const { return 0; }
    // What the kinds add: a pair of values by selector or key (both outs left as they are
    // here), the nearest-model step of the actor task, and the hand effects of a variant.
    virtual void GetKindParam(int32_t selector, int32_t& out, int32_t& second) const
    {
        (void)selector, (void)out, (void)second;
    }
    virtual void OnNearest() {}
    virtual void SetHandEffects(int32_t n) { (void)n; }

    // Points (w = 1).
    void GetTopPoint(S_VECTOR4& out) const;
    void GetHeadPoint(S_VECTOR4& out) const;
    void GetMarkerPoint(S_VECTOR4& out) const;
    // Where the actor's name plate stands: 1 for a character of actor kind 2 on a look without
    // a label bone (its point is raised by a fixed 25), else 0.
    virtual int32_t GetLabelPoint(S_VECTOR4& out) const;
    // The marker offset of this frame: raised by 50 while the marker module shows a head marker
    // over this model (actors of kind 3 with a marker type), else none.
    void UpdateMarkerOffset();
    virtual void GetBodyCenter(S_VECTOR4& out) const;
    // The box of the listed nodes' translations (negative and absent nodes skipped; all the
    // level's nodes when nodes is null); false without a model or without any node.
    bool GetNodeBox(S_VECTOR4& minimum, S_VECTOR4& maximum, const int32_t* nodes, int32_t count) const;
    void GetCenterPoint(S_VECTOR4& out) const;
    S_VECTOR4 GetScaleVector() const;
    S_VECTOR4 GetTurnedFacing() const;
    // The body's node matrix or null.
    const S_MATRIX44* GetBoneMatrix(int32_t node) const;
    void UpdateBoneBounds();
    bool HasBoneBounds() const;
    void ClearBoneBounds();

    int32_t GetActorId() const { return m_nActorId; }
    int32_t GetLifeState() const { return m_nLifeState; }
    // 0: base alpha and target 1; 1: target takes the base alpha; 2: both 0 (fading out).
    void SetLifeState(int32_t state);
    // Base alpha and target.
    void SetAlpha(float alpha);
    float GetAlpha() const { return m_fAlpha; }
    // The far flag (second level of detail) and the opaque-pass flag: 1 draws the solid model in
    // pass 1, 0 in pass 8.
    void SetDetailFlags(int32_t farFlag, int32_t opaquePass);
    void SetPlacement(float x, float y, float z, int8_t heading);
    void SetMotionModeEnabled(int32_t flag) { m_nMotionModeEnabled = flag; }
    void SetScale(int32_t percent);
    // Degrees in, previous degrees out.
    float SetTurnAngle(float degrees);
    void SetHeadLean(float degrees);
    void SetShadowStrength(float v);
    float GetShadowStrength() const;
    void StartHitShake(float amplitude, int32_t mode, float duration, float period);
    void SetGlowOverride(int32_t on, const S_VECTOR4& colour);
    void SetLookAtTarget(int32_t id, int32_t mode);
    // When the body or a part still loads, the part set is applied again at once.
    void ReapplyParts();
    CModelAppearance* GetAppearance() { return &m_Appearance; }
    const CModelAppearance* GetAppearance() const { return &m_Appearance; }
    CBoneController& GetBoneController() { return m_Bones; }
    CColorFadeList& GetColorFades() { return m_ColorFades; }
    CModelBehaviour& GetBehaviour() { return m_Behaviour; }
    // The ground kind (1..14) the model stands on: the footstep codes of its kind and whether it
    // walks in water.
    void SetGroundKind(int32_t kind);
    CModelLightSet& GetLightSet() { return m_LightSet; }
    // The extra transforms of single model parts.
    CPartTransformTable& GetPartTransforms() { return m_PartTransforms; }
    const CPartTransformTable& GetPartTransforms() const { return m_PartTransforms; }
    // The head node of the look's skeleton for the head turn (-1 when none).
    int32_t GetHeadTurnNode() const;
    int32_t GetGenderIndex() const;

    // The ground-fit: height and normal from the rectangle's corners; false when refused.
    static bool FitGround(const S_GROUND_RECT& rect, float startHeight, float referenceHeight, float tolerance,
                          float& height, S_VECTOR4& normal);

    float m_fAlpha = 1.0f;           // base alpha
    int32_t m_nFarChanged = 0;
    int32_t m_anMotionInfo[3] = {0, 0, 0};   // group, id and mode of the motion playing
    S_VECTOR4 m_vUp = {0.0f, 1.0f, 0.0f, 0.0f};
    int32_t m_anLinkedModels[kLinkedModels] = {};
    int32_t m_nParentLink = 0;
    uint16_t m_anMaterials[2] = {0, 0};   // the hit materials: as attacker, as target
    int32_t m_nEffectCode = 0;
    int32_t m_nEffectMode = 0;
    int32_t m_nSetupFlags = 0;
    int32_t m_nScale = 100;
    int32_t m_nBodyType = 0;
    int32_t m_nShapeWeight = 100;
    int32_t m_nAttachPreset = 0;
    int32_t m_nMotionModeEnabled = 1;
    int32_t m_nPlaced = 0;   // placed by hand (character make) rather than by its actor
    uint32_t m_nUpdates = 0;
    uint32_t m_nSkips = 0;
    uint32_t m_nTransforms = 0;

    S_MOTION_STATE m_CurrentMotion;   // {action, variant, weapon flag, ...}
    float m_afShadowBlend[4] = {0.0f, 1.0f, 1.0f, 0.5f};   // weight, previous, current, rate
    S_VECTOR4 m_aBoneBounds[2] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    S_VECTOR4 m_vMarkerOffset = {0.0f, 0.0f, 0.0f, 1.0f};
    S_HAND_SLOTS m_HandSlots;
    int32_t m_nNearby = 0;
    std::vector<S_VECTOR4> m_BodyScales;   // one scale vector per bone
    float m_fTurnAngle = 0.0f;
    float m_fLabelHeight = 0.0f;
    float m_fBodySize = 0.0f;
    float m_fModelScale = 0.0f;
    int32_t m_nPlacementMode = 0;
    int32_t m_nLabelBone = 0;
    int32_t m_nCastsShadow = 1;
    int32_t m_nDetailEnabled = 1;
    int32_t m_nOpaquePass = 1;
    int32_t m_nGlowOverride = 0;
    int32_t m_nKeepPlacement = 1;
    S_SPECIAL_NODE_SLOTS m_SpecialBones = {{-1, -1}, {-1, -1}};
    int32_t m_nMotionDrivesPlacement = 1;
    int32_t m_anHitSoundKinds[2] = {0, 0};
    // Hit shake.
    float m_fShakeDuration = 0.0f;
    float m_fShakeElapsed = 0.0f;
    float m_fShakePeriod = 0.0f;
    float m_fShakePhase = 0.0f;
    float m_fShakeAmplitude = 0.0f;
    float m_fShakeSign = 1.0f;
    int32_t m_nShakeActive = 0;
    int32_t m_nShakeMode = 0;
    int32_t m_anLookAt[2] = {0, 0};
    CPartTransformTable m_PartTransforms;
    float m_fHeadYaw = 0.0f;
    S_VECTOR4 m_vProjected = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_anTiltFlags[2] = {0, 0};
    // Motion: the current entry, the idle gestures.
    const uint8_t* m_pMotionEntry = nullptr;
    float m_afIdleInterval[2] = {0.0f, 0.0f};
    float m_fIdleCountdown = 0.0f;
    class CMotionLayer* m_pIdleGesture = nullptr;
    int32_t m_nIdleGesturesOn = 0;
    int32_t m_nIdleGestures = 0;       // gestures started
    int32_t m_nLastGestureFile = 0;    // motion file of the last one

private:
    void TakePlacementFromMotion(const uint8_t* entry, int32_t action, int32_t variant);
    int32_t (*m_pfnRandom)(int32_t n) = nullptr;

    void StepHitShake(float dt);
    void ApplyFadeRule();
    void TakeLookAtTarget();
    void TurnHead(float dt);
    void Place();
    bool FitGroundForMode(S_VECTOR4& pivot, float& height, S_VECTOR4& normal);
    void ApplyTint(float dt);
    void RunBehaviour(float dt);
    void ReleaseLook();

    int32_t m_nActorId;
    int32_t m_nLifeState = MODEL_LIFE_NEW;
    CModelAppearance m_Appearance;
    CBoneController m_Bones;
    CModelLightSet m_LightSet;
    CColorFadeList m_ColorFades;
    CModelBehaviour m_Behaviour;
    CActorLook* m_pLook = nullptr;
    std::vector<S_MATRIX44> m_SavedNodes;   // the ground fit's saved pose, sized once
};
