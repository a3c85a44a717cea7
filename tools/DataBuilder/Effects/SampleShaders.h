#pragma once
// Sample shader files ("LHSK") of the benchmark's Data folder.

namespace tools {

class CDataFolderWriter;

// Adds the terrain shader 0x04010019: one vertex program over the 36-byte terrain vertex, a lit
// pixel program and a shadowed one, selected by two lighting entries (without and with shadow).
// A program that cannot be assembled is reported on stderr and the file left out.
// It then adds the material files of the other rows the main road draws (the sample water's
// files 41, 48, 42 and 50 with its step programs and animation, water 58, terrain 31 and 32, objects 28 and 29, "STD-T0" objects 56 and 57, far scenery 38
// and 49, trunks 40 and 52, leaves 39 and 51, actors 6, 26 and 27 ("STD"), 1, 30 and 33
// ("CSTD"), 54 and 55 ("LOW"), the actors' tint flashes 43 and 45, and 24, 37 and 36, which no
// renderer binds) and the shadow caster 20.
// Last come the plain programs of the pairs (compiled code as it is): the sky's vertex 8, 7, 35
// and 9 with pixel 2, 3, 34 and 4, the stars' 44 and the blob shadows' 47, then the effects'.
void AddSampleShaders(CDataFolderWriter& writer);
// The material files alone.
void AddSampleMaterialShaders(CDataFolderWriter& writer);
// The sky programs alone.
void AddSampleSkyPrograms(CDataFolderWriter& writer);
// The effects' programs alone: the beams' vertex 53, the streak field's vertex 16 with pixel 15
// and the flake field's vertex 17 (with the sky's pixel 4).
void AddSampleEffectPrograms(CDataFolderWriter& writer);

} // namespace tools
