#pragma once
// The scene script of a benchmark run: compiled once when the run's world entry takes place,
// then advanced by the packet player's step with the same elapsed time as the message stream.
// Camera commands set a camera program that the follow camera applies every frame.
#include "Client/Replay/SceneScriptCompiler.h"
#include "Client/Base/VectorMath.h"

#include <cstdint>
#include <vector>


// What the script reaches outside itself.
class ISceneScriptHost {
public:
    virtual ~ISceneScriptHost() = default;
    virtual bool ReadDataFile(uint32_t fileId, std::vector<uint8_t>& bytes) = 0;
    // The follow camera of player slot 0.
    virtual bool HasSceneCamera() = 0;
    virtual void GetCameraPose(S_VECTOR4& eye, S_VECTOR4& target) = 0;
    virtual void SetCameraPose(const S_VECTOR4& eye, const S_VECTOR4& target) = 0;
    // The follow camera follows the actor; its current and target heading, pitch and distance.
    virtual void FollowActor(int32_t actorId, float heading, float pitch, float distance) = 0;
    virtual bool IsBenchmarkFinished() = 0;
    virtual void NextReplayStream() = 0;
    virtual void FreezePacketStream() = 0;
    virtual void ActorMotion(int32_t actorId, int32_t motion) = 0;
    // The environment task: weather, then time of day.
    virtual void SetSceneTime(int32_t hour, int32_t minute, int32_t weather) = 0;
    // A floating chat text of kind 3 over the actor.
    virtual void ShowChat(int32_t actorId, const wchar_t* text) = 0;
    virtual void RemoveActor(int32_t actorId) = 0;
    virtual void PlayActorSound(int32_t actorId, int32_t sound) = 0;
};

S_VECTOR4* Vec4Lerp(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b, float t);

class CSceneScript {
public:
    enum CameraMode { CAMERA_KEY = 0, CAMERA_ATTACH = 1, CAMERA_PATH = 8, CAMERA_NONE = 11 };

    void SetHost(ISceneScriptHost* host) { m_pHost = host; }

    void Start(uint32_t fileId);
    void Load(uint32_t fileId);
    // Compiles script text directly (Load does this with the file's bytes).
    void LoadText(const uint8_t* text, size_t length);
    void Run(uint32_t elapsedTenths);
    void Stop() { m_bRunning = false; }

    // Every frame, after the follow camera has computed its own pose into eye and target.
    void ApplyCamera(S_VECTOR4& eye, S_VECTOR4& target, float frameSeconds);

    void CameraKeySet(const scene::S_SCENE_SET& key);
    void CameraAttach(const scene::S_SCENE_ATTACH& attach);
    void CameraPath(const scene::S_SCENE_PATH& path);

    bool IsRunning() const { return m_bRunning; }
    size_t GetSize() const { return m_nSize; }
    size_t GetPosition() const { return m_nPosition; }
    int GetCameraMode() const { return m_nCameraMode; }
    float GetElapsed() const { return m_fElapsed; }
    const uint8_t* GetBuffer() const { return m_anBuffer; }

private:
    ISceneScriptHost* m_pHost = nullptr;
    uint8_t m_anBuffer[scene::kCommandBufferSize] = {};
    size_t m_nSize = 0;
    size_t m_nPosition = 0;
    uint32_t m_nAccumulator = 0;
    bool m_bRunning = false;

    int m_nCameraMode = CAMERA_NONE;
    float m_fElapsed = 0.0f;
    scene::S_SCENE_SET m_Key = {};
    scene::S_SCENE_ATTACH m_Attach = {};
    float m_fPathDuration = 0.0f;
    int m_nPathEasing = 0;
    float m_afPathPosition[4][3] = {};
    float m_afPathTarget[4][3] = {};
    S_VECTOR4 m_vStartEye = {};
    S_VECTOR4 m_vStartTarget = {};
};

// The process's scene script.
CSceneScript& GetSceneScript();
void StartSceneScript(uint32_t fileId);
void LoadSceneScript(uint32_t fileId);
void RunSceneScript(uint32_t elapsedTenths);
void StopSceneScript();
