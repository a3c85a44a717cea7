#pragma once
// The field map's picture: the valley of field 1 seen from above (grass, the lake, the hill and
// the village square), a texture of its own shown whole as UI image kSampleFieldMapImage.
#include "tools/DataWriters/UISampleAtlas.h"

#include <string>

namespace tools {

class CDataFolderWriter;

bool AddSampleMapPicture(CDataFolderWriter& writer, S_UI_SAMPLE_SHEET& sheet, std::string& error);

} // namespace tools
