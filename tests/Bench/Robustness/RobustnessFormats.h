#pragma once
// The formats the robustness runner feeds: each with its seed images (made by the data writers),
// the fields worth mutating and a run function that drives the program's own reader.
#include "RobustnessCase.h"

#include <vector>

namespace robust {

// Data folder files: index tables, descriptors, packs, containers, text tables, data tables,
// texture files (header), camera settings, UI tables and cursor.
std::vector<SFormat> FileFormats();
// Texture files through a real device (needs a display).
SFormat TextureDeviceFormat();
// Shader files ("LHSK").
SFormat ShaderFileFormat();
// Streams: replay streams, scene scripts, CSV, protocol records, the network kit, profile texts.
std::vector<SFormat> StreamFormats();

// The actor and object detail replies (2/75, 33/19) through the record codec.
SFormat ActorDetailFormat();

// The field's typed resources (motion trees, meshes, object lists, model sets, placements,
// groups, terrain grids) and the zone table.
std::vector<SFormat> FieldFormats();

// Every format, in the order the runner takes them.
std::vector<SFormat> AllFormats();

// The texture file header format, whose seeds the device format shares.
SFormat TextureFormat();

} // namespace robust
