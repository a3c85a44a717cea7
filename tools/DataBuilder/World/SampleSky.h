#pragma once
// The sample sky: an environment table per zone of the sample zone table, the moon day table,
// the star points and the sky's texture sets.
namespace tools {

class CDataFolderWriter;

void AddSampleSky(CDataFolderWriter& writer);

} // namespace tools
