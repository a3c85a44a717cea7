#pragma once
// Writes camera settings files ("CSF ", version "0100"): a 12-byte header with the record
// count, then the 36-byte records in the order given. The records come in as the camera's own
// record type, but every field is written by name at its place in the file.
#include "Client/Data/Formats/CameraSettingSet.h"

#include <cstdint>
#include <vector>

namespace tools {

// The bytes "CSF " and "0100" read as little-endian words.
constexpr uint32_t kCameraSettingsFileMagic = 0x20465343;
constexpr uint32_t kCameraSettingsFileVersion = 0x30303130;

std::vector<uint8_t> WriteCameraSettings(const std::vector<S_CAMERA_SETTING>& records);

// The header alone with any count (for files whose count and records disagree).
std::vector<uint8_t> WriteCameraSettingsHeader(int32_t count, uint32_t magic = kCameraSettingsFileMagic,
                                               uint32_t version = kCameraSettingsFileVersion);

} // namespace tools
