#pragma once
// The camera settings file "CSF ": per-setting camera limits keyed by a setting id. The camera
// task keeps one set, loads it each time it builds its cameras and looks records up by id.
// Only the id, the far clip and the two pitch limits are used; the other fields are carried.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

// One record of the file, 36 bytes, little-endian.
struct S_CAMERA_SETTING {
    int32_t nId;            // +0  map key
    float fFarClip;         // +4  far clip distance
    float fNearClip;        // +8  carried unread (the game camera's construction near clip)
    float fFovDegrees;      // +12 carried unread (field of view in degrees)
    float fDistanceFactor;  // +16 carried unread
    float fMinPitch;        // +20 radians
    float fMaxPitch;        // +24 radians
    float fMinDistance;     // +28 carried unread
    float fMaxDistance;     // +32 carried unread
};
static_assert(sizeof(S_CAMERA_SETTING) == 36, "a camera setting record is 36 bytes");
static_assert(offsetof(S_CAMERA_SETTING, fMinPitch) == 20, "pitch limits at 20 and 24");

// The values a record has before the file's bytes are copied over it.
inline S_CAMERA_SETTING MakeDefaultCameraSetting()
{
    S_CAMERA_SETTING s;
    s.nId = 0;
    s.fFarClip = 40000.0f;
    s.fNearClip = 50.0f;
    s.fFovDegrees = 35.0f;
    s.fDistanceFactor = 1.0f;
    s.fMinPitch = -1.0471976f; // -60 degrees
    s.fMaxPitch = 1.527163f;   // 87.5 degrees
    s.fMinDistance = 10.0f;
    s.fMaxDistance = 1600.0f;
    return s;
}

constexpr uint32_t kCameraSettingsMagic = 0x20465343;   // "CSF "
constexpr uint32_t kCameraSettingsVersion = 0x30303130; // "0100"
constexpr uint32_t kCameraSettingsFileId = 0x04040009;

class CCameraSettingSet {
public:
    CCameraSettingSet() = default;
    ~CCameraSettingSet() { Clear(); }
    CCameraSettingSet(const CCameraSettingSet&) = delete;
    CCameraSettingSet& operator=(const CCameraSettingSet&) = delete;

    // 1 on success, 0 on failure. Records read before a failure stay in the set.
    int32_t Load(const void* buffer, int32_t size);
    void Clear();
    // The record with that id, or null.
    const S_CAMERA_SETTING* Find(int32_t id) const;

    int32_t GetCount() const { return m_nCount; }
    uint32_t GetVersion() const { return m_nVersion; }
    size_t GetRecordCount() const { return m_Records.size(); }

private:
    uint32_t m_nVersion = kCameraSettingsVersion;
    int32_t m_nCount = 0;
    std::map<int32_t, std::unique_ptr<S_CAMERA_SETTING>> m_Records;
};
