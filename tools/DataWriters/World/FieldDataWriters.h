#pragma once
// Writers of the field's typed binary resources (archive 2) and of the zone table. Each lays
// out its block from the file's first byte: the 8-character tag at 0, the block size at 8, the
// format's header words, then its tables in the order given, with every offset word written as
// the format stores it (from the block start, or from the table or node it stands in).
#include "tools/DataWriters/DataFileWriters.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

// MOT10001: a data block and a node tree; node 0 is the root.
struct S_MOT_NODE_DESC {
    std::array<float, 6> box{};                                       // +0: min x, y, z, max x, y, z
    std::array<int, 8> children{{-1, -1, -1, -1, -1, -1, -1, -1}};   // node indices, -1 none
    std::array<Bytes, 3> data;                                        // empty: none
};
Bytes BuildMot(const Bytes& dataBlock, const std::vector<S_MOT_NODE_DESC>& nodes);
// The field's use of a MOT10001 placement octree: the data block {int32 id-B counter}; a node's
// lists A and B {uint32 count, count x {int32 block id, int32 offset}}; its effect entries
// {uint32 count, count x {uint32 effect set, uint32 active, float x, y, z}}.
Bytes FieldIdCounterBlock(std::int32_t nextIdB);
Bytes FieldBlockList(const std::vector<std::array<std::int32_t, 2>>& entries);
struct S_FIELD_EFFECT_DESC {
    std::uint32_t nEffectSet = 0;
    std::uint32_t nActive = 1;
    std::array<float, 3> position{};
};
Bytes FieldEffectList(const std::vector<S_FIELD_EFFECT_DESC>& entries);

// TDF10001: a mesh table of nodes with vertex blocks (36-byte vertices) and sub-meshes.
struct S_TDF_SUBMESH_DESC {
    std::uint16_t nTexture = 0;               // +8: texture file 0x02030000 + number
    std::vector<std::uint16_t> indices;       // +20 their count, +48 the indices
    // Two otherwise free words of the sub-mesh hold how its terrain layer lays its texture.
    std::uint32_t nRotationType = 0;          // +12: 0..7, quarter turns, 4-7 mirrored in u
    std::uint32_t nTiling = 0;                // +16: repeats across the piece; 0 is read as 8
};
// A 36-byte field vertex as nine 32-bit words: position (+0), normal (+12), the 32-bit colour
// (+24, its bits carried in the seventh float), texture coordinates (+28).
std::array<float, 9> TdfVertex(float x, float y, float z, float nx, float ny, float nz, std::uint32_t colour, float u,
                               float v);
// Indices of a grid of vertices (`stride` to a row) as one triangle strip: the quads of columns
// [i0, i1) and rows [j0, j1), row after row, joined by two repeated indices. With x growing along
// a row and z from row to row, every triangle keeps the turn that the terrain draw does not cull
// when seen from above.
std::vector<std::uint16_t> TdfGridStrip(int stride, int i0, int i1, int j0, int j1);
struct S_TDF_MESH_DESC {
    std::vector<std::array<float, 9>> verticesA;
    std::vector<std::array<float, 9>> verticesB;   // used with a second list only
    std::vector<S_TDF_SUBMESH_DESC> subMeshes;      // the node's own list (word 64 on)
    std::vector<S_TDF_SUBMESH_DESC> secondList;     // word 52's list; empty: none
};
Bytes BuildTdf(const std::vector<S_TDF_MESH_DESC>& meshes);

// ODF20001: object records of 120 bytes.
struct S_ODF_RECORD_DESC {
    std::uint32_t nObjectId = 0;
    std::uint32_t nPlacementKey = 0;
    std::uint32_t nState = 1;
    std::array<float, 10> box{};              // min, max, centre (x, y, z each), half diagonal
    std::array<float, 16> transform{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
};
Bytes BuildOdf(const std::vector<S_ODF_RECORD_DESC>& records);

// MPF20001: model records {model number, texture numbers}.
struct S_MPF_MODEL_DESC {
    std::uint16_t nModel = 0;                 // model file 0x02070000 + number
    std::vector<std::uint32_t> textures;      // texture files 0x02030000 + number
};
Bytes BuildMpf(const std::vector<S_MPF_MODEL_DESC>& models);
// Where model record i of BuildMpf stands in the block (an OPF part's word 0).
std::uint32_t MpfModelOffset(const std::vector<S_MPF_MODEL_DESC>& models, std::size_t i);

// OLF10001: one table at the offset word 12.
Bytes BuildOlf(const Bytes& table);
// The field's object list table: uint32 count, then count x {uint32 object id, uint32 key}.
Bytes OlfObjectTable(const std::vector<std::array<std::uint32_t, 2>>& objects);

// OPF10001: key -> placement entry.
struct S_OPF_ENTRY_DESC {
    std::uint32_t nKey = 0;
    std::array<float, 3> boxMin{};            // +4
    std::array<float, 3> boxMax{};            // +16
    std::uint32_t nType = 1;                  // +28
    std::uint32_t nAux = 0;                   // +32
    std::uint32_t nGroup = 0;                 // +40
    std::array<std::uint32_t, 7> stateKeys{}; // +56: keys of states 1..7
    std::vector<std::array<std::uint32_t, 2>> parts;   // +88: {model record offset, variant}
};
Bytes BuildOpf(const std::vector<S_OPF_ENTRY_DESC>& entries);

// OGF10001: entries with a 16-bit id at +4 and their own bytes after it.
struct S_OGF_ENTRY_DESC {
    std::uint32_t nIdWord = 0;                // +4, of which the low 16 bits are the id
    Bytes extra;                              // from +8
};
Bytes BuildOgf(const std::vector<S_OGF_ENTRY_DESC>& entries);

// TCF10001: a coarse grid (no blocks) and a height grid of rows x columns cells.
struct S_TCF_DESC {
    std::uint32_t nCoarseSizeX = 64000, nCoarseSizeZ = 64000;
    std::uint32_t nCoarseRows = 0, nCoarseColumns = 0;
    std::vector<Bytes> coarseBlocks;          // rows x columns blocks (empty: offsets 0)
    std::uint32_t nCellSizeX = 4000, nCellSizeZ = 4000;
    std::uint32_t nRows = 0, nColumns = 0;
    std::vector<std::int32_t> heights;        // (rows + 1) x (columns + 1), thousandths
    std::vector<std::uint8_t> flags;          // rows x columns: 0, 1 diagonals, 2 hole
};
Bytes BuildTcf(const S_TCF_DESC& desc);

// The zone table: count at 16, 40-byte records from 20.
struct S_ZONE_DESC {
    std::uint32_t nZoneId = 0;
    std::uint32_t nTerrainBlockSet = 0;
    std::uint32_t nEnvironment = 0;
    std::uint32_t nObjectBlockSet = 0;
    // The map entry of the zone's map.
    std::uint32_t nPlacement = 0;
    std::uint32_t nObjectList = 0;
    std::uint32_t nCreationValue = 0;
    std::uint32_t nObjectType = 0;
    std::uint32_t nTerrain = 0;
    std::uint32_t nFurther = 0;
};
// The header's word at 12 holds the water level of the table's zones (float bits; 0 = none).
Bytes BuildZoneTable(const std::vector<S_ZONE_DESC>& zones, float waterLevel = 0.0f);

} // namespace tools
