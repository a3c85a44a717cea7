#pragma once
// Sample textures of the benchmark's Data folder.
#include <string>

namespace tools {

class CDataFolderWriter;

// Adds the world textures 0x02030000 (the ground) and 0x02030001 (the path layer, with alpha). A
// texture that cannot be made is reported on stderr and left out (the writer keeps its own errors).
void AddSampleTextures(CDataFolderWriter& writer);

} // namespace tools
