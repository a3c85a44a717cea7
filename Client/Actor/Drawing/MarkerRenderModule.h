#pragma once
// The marker render module (render module type 5): the small animated marker models over the
// current target, the selected character, the ground point of a pending ground action and the
// heads of characters that ask for one. It decides which marker is drawn where, how large and
// how turned; the nine marker models, their pose, light sets and drawing are the draw host's
// (the game's is GameMarkerDrawHost.h), so that the choices can be checked without a device.
#include <cstdint>
#include <vector>

#include "Client/3D_Engine/Math/VectorTypes.h"
#include "Client/Render/Passes/RenderModules.h"

class CActor;
struct S_TARGET;

// The nine marker model instances.
enum EMarkerInstance : int32_t {
    MARKER_HOSTILE_TARGET = 0,
    MARKER_ENGAGED_TARGET = 1, // the target record's engaged word is set
    MARKER_OTHER_TARGET = 2,
    MARKER_SELECTION = 3,
    MARKER_GROUND_POINT = 4,
    MARKER_HEAD_FIRST = 5,     // 5..8: head markers of types 3, 2, 1 and 4
    MARKER_INSTANCE_COUNT = 9,
};

// The light set loaded into the markers' scene context before a marker draws.
enum EMarkerLights : int32_t {
    MARKER_LIGHTS_TARGET = 0, // target and selection markers
    MARKER_LIGHTS_GROUND = 1,
    MARKER_LIGHTS_HEAD = 2,
};

// The queue state value of a marker item: light mode 1 without fog; head markers take 16.
constexpr int16_t kMarkerStateValue = 17;
constexpr int16_t kHeadMarkerStateValue = 16;
// Head markers are asked for by every marked character in every actor update and live for one
// draw; a frame that is not drawn must not let them pile up.
constexpr int32_t kMaxHeadMarkers = 1024;

struct S_HEAD_MARKER {
    int32_t nType;        // 1..4
    S_VECTOR4 vPosition;
};

class IMarkerHost {
public:
    virtual ~IMarkerHost() = default;
    // Loads the nine models with their motions, the scene context, the pose buffer and the
    // queue; false when any of them fails.
    virtual bool LoadMarkers() = 0;
    virtual void ReleaseMarkers() = 0;
    virtual bool IsMarkerLoaded(int32_t instance) = 0;
    // Poses the marker model, places it by the matrix and draws it alone with a light set and a
    // queue state value through the slot's camera.
    virtual void DrawMarker(int32_t instance, const S_MATRIX44& matrix, int32_t lights, int16_t stateValue,
                            int32_t cameraSlot) = 0;
    // The eye of the slot's camera; false without one.
    virtual bool GetCameraEye(int32_t cameraSlot, S_VECTOR4& eye) = 0;
    // The current target (which 0) or the second target (which 1); null when there is none.
    virtual const S_TARGET* GetTarget(int which) = 0;
    virtual CActor* FindActor(int32_t id) = 0;
    // The marker point of a character's visual model; false when the model is missing or not
    // in view this frame.
    virtual bool GetCharacterMarkerPoint(int32_t id, S_VECTOR4& point) = 0;
    // The height of an object actor's box in the field's object table; false when unknown.
    virtual bool GetObjectBoxHeight(const CActor& actor, float& height) = 0;
    // The point of the target selector's pending ground action; false when none is pending.
    virtual bool GetPendingGroundPoint(S_VECTOR4& point) = 0;
    virtual float GetFrameDelta() = 0;
};

class CGameMarkerRenderModule : public CMarkerRenderModule {
public:
    explicit CGameMarkerRenderModule(IMarkerHost& host) : m_Host(host) { m_Heads.reserve(kMaxHeadMarkers); }
    ~CGameMarkerRenderModule() override;
    CGameMarkerRenderModule(const CGameMarkerRenderModule&) = delete;
    CGameMarkerRenderModule& operator=(const CGameMarkerRenderModule&) = delete;

    bool Init() override;
    void DrawMarkers(int32_t cameraSlot) override;
    void Release() override;
    // Queues a head marker of a type 1..4 for the next draw; false for other types and once the
    // list is full.
    bool AddHeadMarker(int32_t markerType, const S_VECTOR4& position) override;

    void DrawTargetMarker(int32_t cameraSlot);
    void DrawSelectionMarker(int32_t cameraSlot);
    void DrawGroundPointMarker(int32_t cameraSlot);
    void DrawHeadMarkers(int32_t cameraSlot);

    // The uniform scale of a target or selection marker at a distance from the eye: 0.5 at the
    // eye, growing linearly to 12.5 at 40000 units.
    static float MarkerScale(float distance);
    // Scale s, rotation about y by an angle (radians), placed at a position (row vectors).
    static S_MATRIX44 MarkerMatrix(float scale, float angle, const S_VECTOR4& position);

    const std::vector<S_HEAD_MARKER>& GetPendingHeadMarkers() const { return m_Heads; }
    float GetTurnAngle() const { return m_fTurn; }

private:
    // Advances the shared turn angle, then draws one target or selection marker at a point.
    void DrawTurning(int32_t instance, const S_VECTOR4& position, float eyeDistance, int32_t cameraSlot);
    // The target marker's point for target types other than characters; false: no marker.
    bool TargetPoint(const S_TARGET& target, const CActor& actor, const S_VECTOR4& eye, S_VECTOR4& point);

    IMarkerHost& m_Host;
    bool m_bLoaded = false;
    float m_fTurn = 0.0f;      // radians, shared by the target and selection markers
    float m_fBob = 0.0f;       // ground-point bob phase, -60..60
    float m_fHeadTurn = 0.0f;  // degrees
    std::vector<S_HEAD_MARKER> m_Heads;
};
