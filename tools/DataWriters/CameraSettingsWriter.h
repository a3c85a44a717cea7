#pragma once
// Writes camera settings files ("CSF ", version "0100"): a 12-byte header with the record
// count, then the 36-byte records in the order given.
#include "Client/Render/CameraSettingSet.h"

#include <cstdint>
#include <vector>

namespace tools {

std::vector<uint8_t> WriteCameraSettings(const std::vector<S_CAMERA_SETTING>& records);

// The header alone with any count (for files whose count and records disagree).
std::vector<uint8_t> WriteCameraSettingsHeader(int32_t count, uint32_t magic = kCameraSettingsMagic,
                                               uint32_t version = kCameraSettingsVersion);

} // namespace tools
