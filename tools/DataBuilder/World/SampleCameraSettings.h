#pragma once
// The benchmark's camera settings file.

namespace tools {

class CDataFolderWriter;

// Adds file 0x04040009 with the record of setting id 0, which the follow camera's default
// view uses: far clip 30000, pitch limits -45 and 80 degrees.
void AddSampleCameraSettings(CDataFolderWriter& writer);

} // namespace tools
