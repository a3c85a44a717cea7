#pragma once
// Sample UI content: the UI sheet texture 0x03000000, the image list 0x03030001, the frame skins
// 0x03030002, the texture list 0x03030003 and the cursor entry 0x03020001; the match's pictures and
// the entry tracker's banners, each with its words, are textures 0x03000010..0x03000016.
namespace tools {

class CDataFolderWriter;

// Adds the UI files to the writer; a file that cannot be made is reported on stderr.
void AddSampleUI(CDataFolderWriter& writer);

} // namespace tools
