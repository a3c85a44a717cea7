#pragma once
// Sample shader files ("LHSK") of the benchmark's Data folder.

namespace tools {

class CDataFolderWriter;

// Adds the terrain shader 0x04010019: one vertex program over the 36-byte terrain vertex, a lit
// pixel program and a shadowed one, selected by two lighting entries (without and with shadow).
// A program that cannot be assembled is reported on stderr and the file left out.
void AddSampleShaders(CDataFolderWriter& writer);

} // namespace tools
