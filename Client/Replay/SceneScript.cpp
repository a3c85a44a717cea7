/*
 * Plays a compiled scene script against elapsed time and moves the benchmark camera by it. Start
 * compiles the file into the command buffer, Run takes elapsed tenths of a second and executes the
 * records that have come due, and ApplyCamera works out the pose for a frame. The two sides meet
 * in the camera mode, its parameters and m_fElapsed: a camera record sets them, and ApplyCamera
 * goes on using them even after the script has stopped. The host must be set before Start, because
 * without it nothing is loaded.
 */
#include "Client/Replay/SceneScript.h"

#include "Shared/UString/UStringConvert.h"

#include <cstring>

// Blends x, y and z from a (t = 0) to b (t = 1) and takes w from a unblended. With a.x = 0, b.x =
// 8 and t = 0.25, x becomes 2.
S_VECTOR4* Vec4Lerp(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b, float t)
{
    const float s = 1.0f - t;
    out->x = a.x * s + b.x * t;
    out->y = a.y * s + b.y * t;
    out->z = a.z * s + b.z * t;
    out->w = a.w;
    return out;
}

// Running is set even when the file could not be read: the size is then 0 and Run stops the script
// when it enters its loop. Clearing the accumulator keeps time left over from an earlier script
// from bringing the first record forward.
void CSceneScript::Start(uint32_t fileId)
{
    Load(fileId);
    m_bRunning = true;
    m_nAccumulator = 0;
}

void CSceneScript::Load(uint32_t fileId)
{
    // Emptied before the read, so that a failed read leaves no records of the previous script to
    // run.
    m_nSize = 0;
    m_nPosition = 0;
    std::vector<uint8_t> bytes;
    if (!m_pHost || !m_pHost->ReadDataFile(fileId, bytes))
        return;
    LoadText(bytes.data(), bytes.size());
}

// The compiler returns the bytes it wrote, or 0 for a script it rejects, and that size bounds
// Run's reads of the buffer. The running flag and the accumulator are left alone; Start sets
// those.
void CSceneScript::LoadText(const uint8_t* text, size_t length)
{
    m_nPosition = 0;
    m_nSize = scene::CompileSceneScript(text, length, m_anBuffer, sizeof(m_anBuffer));
}

// A delay counts from the moment the previous record came due, and one step runs as many records
// as its time covers. With delays 10, 0 and 5 and a first step of 12, the first record leaves 2,
// the second runs at once and the third waits with 2 already counted.
void CSceneScript::Run(uint32_t elapsedTenths)
{
    // Time is not added up while there is no camera, so the script waits for one instead of
    // running a backlog of records when it appears.
    if (!m_bRunning || !m_pHost || !m_pHost->HasSceneCamera())
        return;
    m_nAccumulator += elapsedTenths;
    const float d = static_cast<float>(elapsedTenths);
    bool frozeThisStep = false;
    for (;;) {
        if (m_nPosition >= m_nSize) {
            m_bRunning = false;
            return;
        }
        uint8_t* rec = m_anBuffer + m_nPosition;
        // Size 0 means an unknown code or a record reaching past the compiled bytes; stopping here
        // keeps the copies below within the script.
        const size_t size = scene::SceneRecordSize(rec, m_nSize - m_nPosition);
        if (size == 0) {
            m_bRunning = false;
            return;
        }
        uint16_t delay;
        // Fields are copied out rather than read through a cast pointer: chat texts vary in
        // length, so a record can start at an unaligned address.
        std::memcpy(&delay, rec, 2);
        if (m_nAccumulator < delay)
            return;
        m_nAccumulator -= delay;
        switch (rec[2]) {
        case scene::CODE_SET: {
            scene::S_SCENE_SET key;
            std::memcpy(&key, rec, sizeof(key));
            m_nPosition += size;
            CameraKeySet(key);
            // CameraKeySet has just zeroed the time; going below zero by this step's seconds
            // offsets the frame time that the next ApplyCamera adds. A step of 2 tenths gives
            // -0.2, and a frame of 0.25 s then leaves 0.05.
            m_fElapsed -= d * 0.1f;
            break;
        }
        case scene::CODE_ATTACH: {
            scene::S_SCENE_ATTACH attach;
            std::memcpy(&attach, rec, sizeof(attach));
            m_nPosition += size;
            CameraAttach(attach);
            m_fElapsed -= d * 0.1f;
            break;
        }
        // Only this record asks for the next stream; a script that merely runs out of records just
        // stops.
        case scene::CODE_END:
            m_pHost->NextReplayStream();
            m_bRunning = false;
            return;
        case scene::CODE_SPECIAL1:
            // The last record stays current and runs again whenever its delay comes round;
            // once per step, so that a zero delay cannot spin.
            if (frozeThisStep)
                return;
            frozeThisStep = true;
            m_pHost->FreezePacketStream();
            break;
        case scene::CODE_ACTION: {
            scene::S_SCENE_ACTION r;
            std::memcpy(&r, rec, sizeof(r));
            m_nPosition += size;
            m_pHost->ActorMotion(r.actorId, r.motion);
            break;
        }
        case scene::CODE_SCENETIME: {
            scene::S_SCENE_TIME r;
            std::memcpy(&r, rec, sizeof(r));
            m_nPosition += size;
            m_pHost->SetSceneTime(r.hour, r.minute, r.weather);
            break;
        }
        case scene::CODE_CHAT: {
            scene::S_SCENE_CHAT r;
            std::memcpy(&r, rec, sizeof(r));
            wchar_t text[257] = {};
            // One unit stays 0 so the text is always terminated.
            Utf8ToUtf16(text, 256, reinterpret_cast<const char*>(rec + sizeof(r)), r.length);
            m_nPosition += size;
            m_pHost->ShowChat(r.actorId, text);
            break;
        }
        case scene::CODE_PATH: {
            scene::S_SCENE_PATH path;
            std::memcpy(&path, rec, sizeof(path));
            m_nPosition += size;
            CameraPath(path);
            m_fElapsed -= d * 0.1f;
            break;
        }
        case scene::CODE_REMOVE: {
            scene::S_SCENE_REMOVE r;
            std::memcpy(&r, rec, sizeof(r));
            m_nPosition += size;
            m_pHost->RemoveActor(r.actorId);
            break;
        }
        case scene::CODE_SOUND: {
            scene::S_SCENE_SOUND r;
            std::memcpy(&r, rec, sizeof(r));
            m_nPosition += size;
            m_pHost->PlayActorSound(r.actorId, r.sound);
            break;
        }
        default:
            m_bRunning = false;
            return;
        }
        // Stops in the same step as the last record. SPECIAL1 does not advance the position, so it
        // passes this test and the script stays running.
        if (m_nPosition >= m_nSize) {
            m_bRunning = false;
            return;
        }
    }
}

void CSceneScript::CameraKeySet(const scene::S_SCENE_SET& key)
{
    m_fElapsed = 0.0f;
    m_Key = key;
    m_nCameraMode = CAMERA_KEY;
    // A zero duration is a cut: the new pose is set first and then read back as the start pose,
    // which ApplyCamera holds. For a timed move the pose read back is the current one, where the
    // blend begins.
    if (m_pHost && key.duration == 0.0f) {
        S_VECTOR4 eye = {key.eye[0], key.eye[1], key.eye[2], 1.0f};
        S_VECTOR4 target = {key.target[0], key.target[1], key.target[2], 1.0f};
        m_pHost->SetCameraPose(eye, target);
    }
    if (m_pHost)
        m_pHost->GetCameraPose(m_vStartEye, m_vStartTarget);
}

void CSceneScript::CameraAttach(const scene::S_SCENE_ATTACH& attach)
{
    m_fElapsed = 0.0f;
    m_Attach = attach;
    // Read before FollowActor changes the camera, so that the blend starts from the view before
    // the switch.
    if (m_pHost)
        m_pHost->GetCameraPose(m_vStartEye, m_vStartTarget);
    m_nCameraMode = CAMERA_ATTACH;
    if (m_pHost)
        m_pHost->FollowActor(attach.actorId, attach.heading, attach.pitch, attach.distance);
}

void CSceneScript::CameraPath(const scene::S_SCENE_PATH& path)
{
    if (m_pHost)
        m_pHost->GetCameraPose(m_vStartEye, m_vStartTarget);
    m_fElapsed = 0.0f;
    m_nCameraMode = CAMERA_PATH;
    // ApplyCamera computes a path's view from these four points alone, so it does not blend in
    // from the current pose.
    std::memcpy(m_afPathPosition, path.position, sizeof(m_afPathPosition));
    std::memcpy(m_afPathTarget, path.target, sizeof(m_afPathTarget));
    m_fPathDuration = path.duration;
    m_nPathEasing = path.easing;
}

void CSceneScript::ApplyCamera(S_VECTOR4& eye, S_VECTOR4& target, float frameSeconds)
{
    // Once the benchmark is finished the time stands still, and a timed move stays at the fraction
    // it had reached.
    if (!m_pHost || !m_pHost->IsBenchmarkFinished())
        m_fElapsed += frameSeconds;
    // Drops what is left of the negative offset from Run, since SceneEase does not clamp values
    // below 0.
    if (m_fElapsed < 0.0f)
        m_fElapsed = 0.0f;
    switch (m_nCameraMode) {
    case CAMERA_KEY:
        if (m_Key.duration == 0.0f) {
            eye = m_vStartEye;
            target = m_vStartTarget;
        } else {
            const float t = scene::SceneEase(m_Key.easing, m_fElapsed / m_Key.duration);
            const S_VECTOR4 keyEye = {m_Key.eye[0], m_Key.eye[1], m_Key.eye[2], 1.0f};
            const S_VECTOR4 keyTarget = {m_Key.target[0], m_Key.target[1], m_Key.target[2], 1.0f};
            Vec4Lerp(&eye, m_vStartEye, keyEye, t);
            Vec4Lerp(&target, m_vStartTarget, keyTarget, t);
        }
        break;
    case CAMERA_ATTACH:
        // eye and target come in holding the follow camera's pose, which is the moving end of this
        // blend. With a zero duration, or once the ease reaches 1, its x, y and z pass through
        // unchanged.
        if (m_Attach.duration != 0.0f) {
            const float t = scene::SceneEase(m_Attach.easing, m_fElapsed / m_Attach.duration);
            const S_VECTOR4 followEye = eye, followTarget = target;
            Vec4Lerp(&eye, m_vStartEye, followEye, t);
            Vec4Lerp(&target, m_vStartTarget, followTarget, t);
        }
        break;
    case CAMERA_PATH:
        // A zero duration leaves the incoming pose as it is and avoids the division. Otherwise eye
        // and target run along separate curves with the same t.
        if (m_fPathDuration != 0.0f) {
            const float t = scene::SceneEase(m_nPathEasing, m_fElapsed / m_fPathDuration);
            float p[3];
            scene::SceneSegmentPoint(m_afPathPosition, t, p);
            eye.x = p[0];
            eye.y = p[1];
            eye.z = p[2];
            scene::SceneSegmentPoint(m_afPathTarget, t, p);
            target.x = p[0];
            target.y = p[1];
            target.z = p[2];
        }
        break;
    default:
        break;
    }
}

// Built on the first call; the functions below share its one buffer, position and running flag.
CSceneScript& GetSceneScript()
{
    static CSceneScript script;
    return script;
}

void StartSceneScript(uint32_t fileId) { GetSceneScript().Start(fileId); }
void LoadSceneScript(uint32_t fileId) { GetSceneScript().Load(fileId); }
void RunSceneScript(uint32_t elapsedTenths) { GetSceneScript().Run(elapsedTenths); }
void StopSceneScript() { GetSceneScript().Stop(); }
