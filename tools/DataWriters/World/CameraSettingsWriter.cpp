#include "tools/DataWriters/World/CameraSettingsWriter.h"

#include <cstring>

namespace tools {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}

} // namespace

std::vector<uint8_t> WriteCameraSettingsHeader(int32_t count, uint32_t magic, uint32_t version)
{
    std::vector<uint8_t> out;
    PutU32(out, magic);                          // +0 "CSF "
    PutU32(out, version);                        // +4 "0100"
    PutU32(out, static_cast<uint32_t>(count));   // +8 int32 record count
    return out;
}

std::vector<uint8_t> WriteCameraSettings(const std::vector<S_CAMERA_SETTING>& records)
{
    std::vector<uint8_t> out = WriteCameraSettingsHeader(static_cast<int32_t>(records.size()));
    for (const S_CAMERA_SETTING& r : records) {
        // One 36-byte record, from 12 + 36 * i.
        PutU32(out, static_cast<uint32_t>(r.nId)); // +0 int32 id
        PutF32(out, r.fFarClip);                   // +4 far clip
        PutF32(out, r.fNearClip);                  // +8 near clip (carried)
        PutF32(out, r.fFovDegrees);                // +12 field of view, degrees (carried)
        PutF32(out, r.fDistanceFactor);            // +16 distance factor (carried)
        PutF32(out, r.fMinPitch);                  // +20 minimum pitch, radians
        PutF32(out, r.fMaxPitch);                  // +24 maximum pitch, radians
        PutF32(out, r.fMinDistance);               // +28 minimum distance (carried)
        PutF32(out, r.fMaxDistance);               // +32 maximum distance (carried)
    }
    return out;
}

} // namespace tools
