#pragma once
// The actor model as the actor task and the actors see it: its placement (kind, camera distance
// and level, position, facing), its visible flag, opacity and life state, detail flags, the
// appearance component with its colour operations, and the motion controller. This base draws
// nothing: its transform step submits no drawing, it has no model data, no pick shape and no
// height, so the actor task culls and lists it by position alone.
#include <cfloat>
#include <cstdint>

#include "Client/Actor/MotionController.h"
#include "Client/VectorMath.h"

class CActor;
class IActorCamera;

// The per-frame drawing scratch that every listed model allocates from.
struct S_RENDER_SCRATCH {
    uint8_t* pBuffer = nullptr;
    uint32_t nUsed = 0;
    uint32_t nCapacity = 0;
};

// A model's pick shape: kind 0 an axis-aligned box (two corners), kind 1 an ellipsoid with its
// own frame (rows of a 3 x 3 rotation), centre and three semi-axes.
struct S_PICK_SHAPE {
    int32_t nKind = 0;
    S_VECTOR4 vMin = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 vMax = {0.0f, 0.0f, 0.0f, 1.0f};
    float afFrame[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    S_VECTOR4 vCentre = {0.0f, 0.0f, 0.0f, 1.0f};
    float afAxes[3] = {0.0f, 0.0f, 0.0f};
};

// Beyond this camera distance models are drawn with the far-detail flag.
constexpr float kFarDetailDistance = 3200.0f;
// The colour tables' sizes behind the three colour operations.
constexpr int32_t kColorTableSize = 45;

// The appearance component of a model: its kind and the operations the actor task's messages
// reach. The base applies no parts; the colour operations accept the table's indexes only.
class CModelAppearance {
public:
    virtual ~CModelAppearance() = default;
    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }

    virtual int32_t ApplyEntryWithValue(int32_t /*code*/, int32_t /*value*/) { return 0; }
    virtual int32_t ApplyTypeCode(int32_t /*type*/, int32_t /*code*/) { return 0; }
    virtual int32_t ApplyWhole(int32_t /*code*/) { return 0; }
    virtual int32_t ApplyPartA(int32_t /*a*/, int32_t /*b*/) { return 0; }
    virtual int32_t ApplyPartB(int32_t /*a*/, int32_t /*b*/) { return 0; }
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
    int32_t m_nKind = 0;
    int32_t m_nModelNumber = 0;
    int32_t m_nPairIndex = -1;
    int32_t m_nColorIndex = -1;
};

// What every actor model places and measures.
class CModelPlacement {
public:
    // Distance from the camera eye to the position and its level trunc(distance / far x 1024),
    // at most 1023; without a camera the largest float and level 1023.
    void UpdateCameraDistance(const IActorCamera* camera);
    // The same measurement from an eye and far distance already read from the camera (a pass
    // over many models reads them once); returns the squared distance it took the root of.
    float SetCameraDistance(const S_VECTOR4& eye, float far);

    int32_t m_nModelKind = 0;
    float m_fCameraDistance = FLT_MAX;
    uint32_t m_nDistanceLevel = 1023;
    S_VECTOR4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 m_vFacing = {0.0f, 0.0f, 1.0f, 1.0f};
};

// Life states.
constexpr int32_t MODEL_LIFE_NEW = 0;
constexpr int32_t MODEL_LIFE_SHOWN = 1;
constexpr int32_t MODEL_LIFE_RELEASED = 2;

class CActorModel : public CModelPlacement {
public:
    // Opacity moves toward its target at this many units per second.
    static constexpr float kFadeRate = 2.0f;
    static constexpr int kLinkedModels = 5;

    CActorModel(int32_t actorId, int32_t modelKind);
    CActorModel(const CActorModel&) = delete;
    CActorModel& operator=(const CActorModel&) = delete;
    virtual ~CActorModel();

    // (actor, flags 2048 or 0x3000, scale in percent, body-shape data, body type, shape weight);
    // nonzero on success. The base keeps the values.
    virtual int32_t Setup(CActor& actor, int32_t flags, int32_t scale, const void* bodyShapes, int32_t bodyType,
                          int32_t shapeWeight);
    // Advances the motion controller and the opacity for the frame.
    virtual void Update(float dt);
    // Instead of Update on a model that is not drawn: the opacity still moves, pending motion
    // commands are flushed.
    virtual void SkipUpdate();
    // Per-frame transform and draw submission from the scratch; the base submits nothing.
    virtual void UpdateTransform(float dt, S_RENDER_SCRATCH& scratch);
    virtual void RefreshMarker() {}
    virtual void UpdateMotionCue() {}
    virtual void RefreshAttachments() {}
    virtual void RestartMotion() {}
    virtual void SetAttachPreset(int32_t preset) { m_nAttachPreset = preset; }
    virtual int32_t SetBodyShape(const void* data, int32_t bodyType, int32_t weight);
    virtual void SetObjectEffect(int32_t code, int32_t mode)
    {
        m_nEffectCode = code;
        m_nEffectMode = mode;
    }
    virtual int32_t SetObjectState(int32_t /*state*/) { return 0; }
    virtual void SetWeaponClass(int32_t /*itemCode*/) {}
    virtual void SetSecondWeaponClass(int32_t /*index*/) {}
    // Whether model data are loaded (none in the base) and what they give.
    virtual bool HasModelData() const { return false; }
    virtual float GetHeight(int32_t /*which*/) const { return 0.0f; }
    // The largest extent of the first part; 0 without model data.
    virtual float GetFirstPartExtent() const { return 0.0f; }
    // The world position of node 1; false without one.
    virtual bool GetNode1Position(S_VECTOR4& /*out*/) const { return false; }
    // The model's pick shape; false when it has none.
    virtual bool BuildPickShape(S_PICK_SHAPE& /*shape*/) const { return false; }
    // The point the visibility and line-of-sight tests aim at: the position raised by half the
    // model's height.
    virtual void GetReferencePoint(S_VECTOR4& out) const;
    // Whether the model's motion set holds (group, id, mode); none without model data.
    virtual bool FindMotion(int32_t /*group*/, int32_t /*id*/, int32_t /*mode*/) const { return false; }
    // Plays the motion an action controller hands over, with the controller's node as the user
    // value of its end report; 0 when the model lacks it. The motion info records what plays.
    virtual int32_t PlayActionMotion(int32_t group, int32_t id, int32_t mode, int32_t user);
    // The collision file index of the first part (object models); 0 without model data.
    virtual int32_t GetFirstPartShape() const { return 0; }

    int32_t GetActorId() const { return m_nActorId; }
    int32_t GetLifeState() const { return m_nLifeState; }
    // 0: alpha and target 1; 1: target takes the alpha; 2: alpha and target 0.
    void SetLifeState(int32_t state);
    // Sets the alpha and the target opacity.
    void SetAlpha(float alpha);
    void SetDetailFlags(int32_t far, int32_t near);
    void SetPlacement(float x, float y, float z, int8_t heading);
    void SetMotionModeEnabled(int32_t flag) { m_nMotionModeEnabled = flag; }
    CModelAppearance* GetAppearance() { return &m_Appearance; }
    const CModelAppearance* GetAppearance() const { return &m_Appearance; }
    CMotionController& GetMotionController() { return m_Motion; }

    int32_t m_nVisible = 0;
    float m_fOpacity = 0.0f;
    float m_fAlpha = 1.0f;
    float m_fTargetOpacity = 1.0f;
    int32_t m_nFar = 0;
    int32_t m_nNear = 0;
    int32_t m_nFarChanged = 0;
    int32_t m_nFootsteps = 0;
    int32_t m_anMotionInfo[3] = {0, 0, 0};   // group, id and mode of the motion playing
    S_VECTOR4 m_vUp = {0.0f, 1.0f, 0.0f, 1.0f};
    int32_t m_anLinkedModels[kLinkedModels] = {};
    int32_t m_nParentLink = 0;
    uint16_t m_anMaterials[2] = {0, 0};   // the hit materials: as attacker, as target
    // The knock-back block the behaviour component plays out.
    int32_t m_nKnockActive = 0;
    int32_t m_anKnockCodes[2] = {0, 0};
    float m_fKnockTimer = 0.0f;
    float m_fKnockDuration = 0.0f;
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

private:
    void StepOpacity(float dt);

    int32_t m_nActorId;
    int32_t m_nLifeState = MODEL_LIFE_NEW;
    CModelAppearance m_Appearance;
    CMotionController m_Motion;
};
