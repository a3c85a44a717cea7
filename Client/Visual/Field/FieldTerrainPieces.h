#pragma once
// The terrain pieces of the field as the terrain layer renderer draws them, made from the mesh
// nodes of the field's TDF10001 blocks: a piece is one mesh node, its base layers the node's own
// sub-meshes over vertex block A, its blend layers the second sub-mesh list over vertex block B.
// A layer is one sub-mesh: its texture, its index stream and the index range of its strip.
// Pieces are kept until Clear, and made again when their block was loaded anew.
#include <cstdint>
#include <map>
#include <vector>

#include "Client/Data/FieldScene.h"

struct S_TDF_DEVICE_OBJECTS;

class CFieldTerrainPieces {
public:
    // The piece of mesh-table entry `mesh` of TDF10001 block `number`; null when the block, the
    // entry or its vertices are missing.
    const S_TERRAIN_PIECE* Resolve(std::int32_t number, std::int32_t mesh);
    // Forgets every piece (their blocks are about to go).
    void Clear() { m_Pieces.clear(); }
    std::size_t GetCount() const { return m_Pieces.size(); }

private:
    struct S_PIECE_RECORD {
        const std::uint8_t* pBlock = nullptr;
        const S_TDF_DEVICE_OBJECTS* pObjects = nullptr;
        bool bValid = false;
        S_TERRAIN_PIECE piece;
        std::vector<S_TERRAIN_LAYER> base;
        std::vector<S_TERRAIN_LAYER> blend;
    };
    static bool Build(std::uint8_t* block, const S_TDF_DEVICE_OBJECTS& objects, std::int32_t mesh, S_PIECE_RECORD& record);

    std::map<std::uint64_t, S_PIECE_RECORD> m_Pieces;
};
