/*
 * Serialises camera records into a byte vector, with the header built first and each record's
 * fields appended little-endian whatever the host's byte order.
 */
#include "tools/DataWriters/CameraSettingsWriter.h"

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
    // Copies the float's bit pattern, since a numeric cast would turn 1.5 into 1.
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}

} // namespace

std::vector<uint8_t> WriteCameraSettingsHeader(int32_t count, uint32_t magic, uint32_t version)
{
    std::vector<uint8_t> out;
    PutU32(out, magic);
    PutU32(out, version);
    // A negative count keeps its two's complement bits: -1 becomes FF FF FF FF.
    PutU32(out, static_cast<uint32_t>(count));
    return out;
}

std::vector<uint8_t> WriteCameraSettings(const std::vector<S_CAMERA_SETTING>& records)
{
    std::vector<uint8_t> out = WriteCameraSettingsHeader(static_cast<int32_t>(records.size()));
    for (const S_CAMERA_SETTING& r : records) {
        // Field order is the file layout: nine 4-byte values make 36 bytes.
        PutU32(out, static_cast<uint32_t>(r.nId));
        PutF32(out, r.fFarClip);
        PutF32(out, r.fNearClip);
        PutF32(out, r.fFovDegrees);
        PutF32(out, r.fDistanceFactor);
        PutF32(out, r.fMinPitch);
        PutF32(out, r.fMaxPitch);
        PutF32(out, r.fMinDistance);
        PutF32(out, r.fMaxDistance);
    }
    return out;
}

} // namespace tools
