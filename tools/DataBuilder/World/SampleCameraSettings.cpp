/*
 * Serialises a single camera setting, the defaults with a few overrides, and hands the bytes to
 * the writer.
 */
#include "tools/DataBuilder/World/SampleCameraSettings.h"

#include "tools/DataWriters/World/CameraSettingsWriter.h"
#include "tools/DataWriters/DataFolderWriter.h"

namespace tools {

void AddSampleCameraSettings(CDataFolderWriter& writer)
{
    // Fields not assigned below keep their defaults; pitch limits are in radians, so 80 degrees is
    // 80 * pi / 180 = 1.3962634.
    S_CAMERA_SETTING setting = MakeDefaultCameraSetting();
    setting.nId = 0;
    setting.fFarClip = 30000.0f;
    setting.fMinPitch = -0.7853982f; // -45 degrees
    setting.fMaxPitch = 1.3962634f;  // 80 degrees
    writer.AddFile(kCameraSettingsFileId, WriteCameraSettings({setting}));
}

} // namespace tools
