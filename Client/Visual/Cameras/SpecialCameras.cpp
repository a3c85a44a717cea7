/*
 * Places the cameras that use preset poses: a timed move between two poses, fixed viewpoints, and
 * framings of a character. The moving and fixed cameras refresh their planes in Update, after any
 * matrix rebuild, because the planes are read from the matrices. For the character cameras,
 * FrameCharacter gathers the model position, character record and stage into an
 * S_CHARACTER_FRAMING, and Frame turns that into eye, target and field of view and rebuilds the
 * matrices. Frame does no lookups of its own.
 */
#include "Client/Visual/Cameras/SpecialCameras.h"

#include "Client/Actor/Models/ActorModels.h"
#include "Client/Actor/ActorTask.h"
#include "Client/GameState/ActorLookup.h"
#include "Client/Visual/Cameras/CharacterMakeStages.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

S_VECTOR4 Point(float x, float y, float z)
{
    return S_VECTOR4{x, y, z, 1.0f};
}

// p += k * u on x, y and z.
void MoveAlong(S_VECTOR4* p, const S_VECTOR4& u, float k)
{
    p->x += k * u.x;
    p->y += k * u.y;
    p->z += k * u.z;
}

// Unit direction from a to b (x, y, z; w = 0).
S_VECTOR4 UnitDirection(const S_VECTOR4& a, const S_VECTOR4& b)
{
    S_VECTOR4 d = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
    Vec4NormalizeXYZ(&d, d);
    return d;
}

S_VECTOR4 Lerp(const S_VECTOR4& a, const S_VECTOR4& b, float k)
{
    // k is not clamped, so a value above 1 runs past b; w is taken from a.
    return S_VECTOR4{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k, a.w};
}

// Offsets treat every sex code other than 2 as 1.
bool IsSecondSex(const S_CHARACTER_FRAMING& in)
{
    return in.nHasRecord != 0 && in.nSexCode == 2;
}

// Fills the lookups' answers for one framing; false without a model.
bool GatherFraming(int32_t id, int32_t stage, S_CHARACTER_FRAMING* out)
{
    *out = S_CHARACTER_FRAMING{};
    out->nStage = stage;
    out->vModelPosition = S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f};
    if (!GetActorModels().GetModelPosition(id, out->vModelPosition))
        return false;
    out->nHasRecord = GetActorLookup().FindCharacter(id, out->nSexCode, out->nHeightPercent) ? 1 : 0;
    if (!out->nHasRecord) {
        out->nSexCode = 1;
        out->nHeightPercent = 100;
    }
    return true;
}

}  // namespace

// ---- dolly camera ----

CDollyCamera::CDollyCamera()
    : m_nState(STATE_AT_START), m_vEndEye(Point(0.0f, 0.0f, 0.0f)),
      m_vEndTarget(Point(0.0f, 0.0f, 0.0f)), m_vStartEye(Point(25702.0f, 231.0f, 20061.0f)),
      m_vStartTarget(Point(24726.0f, 220.0f, 20404.0f)), m_fElapsed(0.0f), m_Completion()
{
    m_Completion.nKeep = 0;
    m_Completion.nDelay = 0;
    vEye = m_vStartEye;
    vTarget = m_vStartTarget;
    fFov = 30.0f * kDegreesToRadians;
    // The matrices show the start pose from the beginning, not the base camera's set-up pose,
    // in case the camera is drawn before its first move.
    UpdateMatrices(true, true);
}

void CDollyCamera::StartMove(const S_TASK_MESSAGE& completion)
{
    // The eye travels towards the target while the target only sinks from y 220 to 200. The
    // message is kept here and posted on arrival.
    m_nState = STATE_MOVING;
    m_vEndEye = Point(25344.0f, 215.0f, 20187.0f);
    m_vEndTarget = Point(24726.0f, 200.0f, 20404.0f);
    m_Completion = completion;
}

int32_t CDollyCamera::Update(float dt)
{
    if (m_nState == STATE_MOVING) {
        m_fElapsed += dt;
        if (m_fElapsed >= kMoveSeconds) {
            // The end pose is assigned outright, so a long last frame cannot overshoot it. Leaving
            // STATE_MOVING in the same step keeps later updates from posting the message again.
            vEye = m_vEndEye;
            vTarget = m_vEndTarget;
            m_nState = STATE_ARRIVED;
            PostTaskMessage(m_Completion);
        } else {
            // k reaches 1 at an elapsed time of 0.5. At 0.25 it is 0.5, which puts the eye's x at
            // 25702 - 358 x 0.5 = 25523.
            const float k = m_fElapsed * 2.0f;
            vEye = Lerp(m_vStartEye, m_vEndEye, k);
            vTarget = Lerp(m_vStartTarget, m_vEndTarget, k);
        }
        UpdateMatrices(true, true);
    }
    // Runs in every state, so the planes are valid before the move starts and after it ends.
    UpdateFrustum(1);
    return 0;
}

// ---- fixed viewpoints ----

CFixedCamera::CFixedCamera(EViewpoint viewpoint)
{
    vEye = Point(30445.0f, 315.0f, 20112.0f);
    vTarget = Point(30029.0f, 285.0f, 19895.0f);
    fFov = 30.0f * kDegreesToRadians;
    // Any viewpoint other than VIEWPOINT_B keeps the pose set above. The matrices are not built
    // here; Update does that.
    if (viewpoint == VIEWPOINT_B) {
        vEye = Point(22611.0f, 200.0f, 13975.0f);
        vTarget = Point(21363.0f, 800.0f, 11676.0f);
        fFov = 40.0f * kDegreesToRadians;
    }
}

int32_t CFixedCamera::Update(float)
{
    // The order matters: the projection is built from the clip range, and the planes from the
    // finished view-projection matrix.
    ApplyClipRange();
    UpdateMatrices(true, true);
    UpdateFrustum(1);
    return 0;
}

CFixedCameraNear::CFixedCameraNear()
{
    vEye = Point(30445.0f, 125.0f, 20112.0f);
    vTarget = Point(30029.0f, 125.0f, 19895.0f);
    fFov = 30.0f * kDegreesToRadians;
    // Eye and target advance by the same 28 units, so the view direction stays. It is level, and
    // the eye ends near (30420.2, 125, 20099.1).
    const S_VECTOR4 u = UnitDirection(vEye, vTarget);
    MoveAlong(&vEye, u, 28.0f);
    MoveAlong(&vTarget, u, 28.0f);
    UpdateMatrices(true, true);
}

// ---- character cameras ----

float CharacterFramingHeight(const S_CHARACTER_FRAMING& in)
{
    if (in.nHasRecord == 0)
        return 150.0f;
    float height = 150.0f;
    if (in.nSexCode == 1)
        height = 184.0f;
    else if (in.nSexCode == 2)
        height = 182.0f;
    // Stage 3 ignores the character's height percentage. Elsewhere code 2 at 110 percent gives 182
    // x 1.1 = 200.2.
    if (in.nStage != 3)
        height = height * static_cast<float>(in.nHeightPercent) / 100.0f;
    return height;
}

int32_t CCharacterCamera::FrameCharacter(int32_t id, int32_t)
{
    const int32_t stage = GetCharacterMakePreviewStage();
    S_CHARACTER_FRAMING in;
    // Without a model the camera keeps its last pose and the answer is 0.
    if (!GatherFraming(id, stage, &in))
        return 0;
    return Frame(in);
}

int32_t CCharacterCamera::Frame(const S_CHARACTER_FRAMING& in)
{
    static constexpr float kDrop[4] = {0.0f, 15.0f, 15.0f, 95.0f};
    static constexpr float kMove[4] = {0.0f, 240.0f, 240.0f, -1000.0f};
    const int32_t s = in.nStage;
    // Stages outside 0 to 3 leave the camera as it is.
    if (s < 0 || s >= 4)
        return 0;
    const bool second = IsSecondSex(in);

    float drop = kDrop[s];
    if (second && s != 3)
        drop += 10.0f;
    const float yOffset = s == 3 ? 0.0f : 5.0f;

    S_VECTOR4 eye = Point(25344.0f, 165.0f, 20187.0f);
    S_VECTOR4 target = Point(24726.0f, 165.0f + yOffset, 20404.0f);
    fFov = 8.0f * kDegreesToRadians;

    // Taken before the target is put on the model, so u keeps the preset direction. A positive
    // kMove brings the eye closer; stage 3 backs it off by 1000.
    const S_VECTOR4 u = UnitDirection(eye, target);
    MoveAlong(&eye, u, kMove[s]);
    MoveAlong(&target, u, kMove[s]);

    // Ties the height to the model: in stage 1, code 1 at 100 percent puts the eye 184 - 15 = 169
    // above the model position, and code 2 puts it 182 - 25 = 157 above.
    eye.y = in.vModelPosition.y + CharacterFramingHeight(in) - drop;
    target.y = eye.y + 1.5f;
    target.x = in.vModelPosition.x;
    target.z = in.vModelPosition.z;

    if (s != 3) {
        // Swings the eye 10 degrees around the vertical axis through the target, keeping its
        // distance and height.
        S_VECTOR4 offset = {eye.x - target.x, eye.y - target.y, eye.z - target.z, 0.0f};
        Vec4RotateY(&offset, offset, 10.0f * kDegreesToRadians);
        eye.x = target.x + offset.x;
        eye.y = target.y + offset.y;
        eye.z = target.z + offset.z;
    }

    const S_VECTOR4 up = {0.0f, 1.0f, 0.0f, 0.0f};
    S_VECTOR4 side;
    Vec3Cross(&side, u, up);
    const float k = second ? -3.0f : 2.0f;
    // Eye and target shift together, which moves the character sideways in the picture without
    // turning the view. The sign of k sets the side.
    MoveAlong(&eye, side, k);
    MoveAlong(&target, side, k);

    vEye = eye;
    vTarget = target;
    return UpdateMatrices(true, true) ? 1 : 0;
}

int32_t CCharacterCloseCamera::FrameCharacter(int32_t id, int32_t)
{
    const int32_t stage = GetCharacterMakeCloseStage();
    S_CHARACTER_FRAMING in;
    if (!GatherFraming(id, stage, &in))
        return 0;
    // Only stage 1 reads the top point and the bone in Frame, so the other stages skip these
    // lookups.
    if (stage == 1) {
        in.vTopPoint = S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f};
        const CActorModel* model = g_ActorTask.FindActorModel(id);
        if (model)
            model->GetTopPoint(in.vTopPoint);
        if (in.nHasRecord != 0) {
            // The head bone of the character's skeleton.
            const int32_t bone = in.nSexCode == 1 ? 10 : 12;
            const S_MATRIX44* matrix = model ? model->GetBoneMatrix(bone) : nullptr;
            // Row 3 of the matrix holds the translation. With nHasBone 0, Frame keeps the target
            // it worked out from the preset direction.
            in.nHasBone = matrix ? 1 : 0;
            if (matrix)
                in.vBonePosition = {matrix->m[3][0], matrix->m[3][1], matrix->m[3][2], 1.0f};
        }
    }
    return Frame(in);
}

int32_t CCharacterCloseCamera::Frame(const S_CHARACTER_FRAMING& in)
{
    static constexpr float kDrop[3] = {0.0f, 5.0f, -190.0f};
    static constexpr float kMove[3] = {0.0f, 100.0f, 50.0f};
    const int32_t s = in.nStage;
    // Stages outside 0 to 2 leave the camera as it is and are answered as they came.
    if (s < 0 || s >= 3)
        return s;

    const float yOffset = s == 2 ? 0.0f : 5.0f;
    S_VECTOR4 eye = Point(25344.0f, 160.0f, 20187.0f);
    S_VECTOR4 target = Point(24726.0f, 160.0f + yOffset, 20404.0f);
    fFov = 11.0f * kDegreesToRadians;

    S_VECTOR4 u = UnitDirection(eye, target);
    // Turned before the move, so the eye's 100 units and the sideways shift below both follow the
    // rotated direction.
    if (s == 1)
        Vec4RotateY(&u, u, 40.5f * kDegreesToRadians);
    MoveAlong(&eye, u, kMove[s]);
    MoveAlong(&target, u, kMove[s]);

    // Stage 1 hangs the eye 5 below the model's top point. The others use absolute heights: stage
    // 2 gives 0 + 190 = 190, with the target at 191.5.
    const float base = s == 1 ? in.vTopPoint.y : 0.0f;
    eye.y = base - kDrop[s];
    target.y = eye.y + 1.5f;

    const S_VECTOR4 up = {0.0f, 1.0f, 0.0f, 0.0f};
    S_VECTOR4 side;
    Vec3Cross(&side, u, up);
    MoveAlong(&eye, side, 105.0f);
    MoveAlong(&target, side, 105.0f);

    // Replaces only the target, after the sideways shift, so the eye stays put and the view turns
    // to a point 4 above the bone.
    if (s == 1 && in.nHasRecord != 0 && in.nHasBone != 0) {
        target.x = in.vBonePosition.x;
        target.y = in.vBonePosition.y + 4.0f;
        target.z = in.vBonePosition.z;
    }

    vEye = eye;
    vTarget = target;
    return UpdateMatrices(true, true) ? 1 : 0;
}

// ---- the character-make stages ----

int32_t GetCharacterMakePreviewStage()
{
    // FrameCharacter asks for the stage on each call, so a changed mode reaches the pose at the
    // next framing.
    return GetCharacterMakeStages().GetMakeCameraMode();
}

int32_t GetCharacterMakeCloseStage()
{
    return GetCharacterMakeStages().GetSelectCameraMode();
}
