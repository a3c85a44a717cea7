#pragma once
// The six cameras of camera slots 1 to 6 besides the follow camera: a dolly camera that moves
// between two poses of the character-make preview, three fixed viewpoints of the benchmark's
// map and two cameras that frame one character for the preview. The positions are world
// coordinates of the benchmark's map; another map needs other values.
#include <cstdint>

#include "Client/Base/TaskMessage.h"
#include "Client/Base/VectorMath.h"
#include "Client/Visual/Cameras/GameCamera.h"

// Rotate, Zoom and SetTarget do nothing, SetUserPair does nothing and GetUserPairFirst answers
// 0 in all special cameras; the character cameras replace SetTarget.
class CSpecialCamera : public CGameCamera {
public:
    void Rotate(float, float) override {}
    void Zoom(float, int32_t, int32_t) override {}
    int32_t SetTarget(int32_t, int32_t) override { return 0; }
};

// Slot 1: moves from its start pose to its end pose in 0.5 s once a move starts, then posts the
// completion message it was given.
class CDollyCamera : public CSpecialCamera {
public:
    enum EState : int32_t {
        STATE_NONE = 0,
        STATE_AT_START = 1,
        STATE_MOVING = 2,
        STATE_ARRIVED = 3,
    };
    static constexpr float kMoveSeconds = 0.5f;

    CDollyCamera();
    // Starts the move and keeps the message to post on arrival. The elapsed time is not reset
    // (deliberately): a second move arrives at the next update.
    void StartMove(const S_TASK_MESSAGE& completion);
    int32_t Update(float dt) override;

    int32_t GetState() const { return m_nState; }
    float GetElapsed() const { return m_fElapsed; }

private:
    int32_t m_nState;
    S_VECTOR4 m_vEndEye;
    S_VECTOR4 m_vEndTarget;
    S_VECTOR4 m_vStartEye;
    S_VECTOR4 m_vStartTarget;
    float m_fElapsed;
    S_TASK_MESSAGE m_Completion;
};

// Slots 2 and 6: a fixed viewpoint whose update applies the clip range and rebuilds matrices
// and frustum every frame.
class CFixedCamera : public CSpecialCamera {
public:
    enum EViewpoint : int32_t {
        VIEWPOINT_A = 0,  // slot 2
        VIEWPOINT_B = 1,  // slot 6
    };
    explicit CFixedCamera(EViewpoint viewpoint = VIEWPOINT_A);
    int32_t Update(float dt) override;
};

// Slot 5: a low viewpoint built once; its update does nothing, so it never changes.
class CFixedCameraNear : public CFixedCamera {
public:
    CFixedCameraNear();
    int32_t Update(float) override { return 0; }
};

// What framing a character needs to know of it: gathered through the lookups below by
// FrameCharacter, or given directly.
struct S_CHARACTER_FRAMING {
    int32_t nStage;          // preview stage (the first or the second, by camera)
    S_VECTOR4 vModelPosition;  // the character model's position
    int32_t nHasRecord;      // 0 when there is no character record
    int32_t nSexCode;        // as stored (the override's when the override flag is set)
    int32_t nHeightPercent;  // the 16-bit height percentage (likewise)
    S_VECTOR4 vTopPoint;     // the model's top point (close camera, stage 1)
    int32_t nHasBone;        // the model has the framing bone (close camera, stage 1)
    S_VECTOR4 vBonePosition; // that bone's world translation
};

// Slot 3: frames the character for the preview's main stages 0 to 3.
class CCharacterCamera : public CSpecialCamera {
public:
    CCharacterCamera() = default;
    int32_t SetTarget(int32_t id, int32_t flag) override { return FrameCharacter(id, flag); }
    // Frames the character of this actor id; without a model (or at a stage past 3) the camera
    // stays as it was and the answer is 0, else the matrix update's result.
    int32_t FrameCharacter(int32_t id, int32_t ignored);
    int32_t Frame(const S_CHARACTER_FRAMING& in);
};

// Slot 4: frames the character close up for the preview's second stages 0 to 2.
class CCharacterCloseCamera : public CSpecialCamera {
public:
    CCharacterCloseCamera() = default;
    int32_t SetTarget(int32_t id, int32_t flag) override { return FrameCharacter(id, flag); }
    // Without a model: 0 and no change; at a stage past 2: the stage and no change; else the
    // matrix update's result.
    int32_t FrameCharacter(int32_t id, int32_t ignored);
    int32_t Frame(const S_CHARACTER_FRAMING& in);
};

// Character height used for framing: 184 (sex code 1), 182 (sex code 2), 150 for any other code
// or without a record; scaled by the height percentage unless the stage is 3.
float CharacterFramingHeight(const S_CHARACTER_FRAMING& in);

// The preview task's make-camera mode (0 to 3) and select-camera mode (0 to 2) that the
// character cameras frame by (CharacterMakeStages.h).
int32_t GetCharacterMakePreviewStage();
int32_t GetCharacterMakeCloseStage();
