/*
 * Turns one mesh node of a TDF10001 block into the vertex streams and layers the terrain renderer
 * draws, and caches the result by block number and mesh index. Resolve fetches the block and its
 * device objects, reuses the cached record while both pointers still match, and otherwise has
 * Build refill it. Build follows the offsets stored in the node, and AddLayer turns a usable
 * sub-mesh into one layer. The finished piece points into the layer vectors of its own record, so
 * the two must live and die together.
 */
#include "Client/Visual/Field/FieldTerrainPieces.h"

#include <cmath>
#include <cstring>

#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Render/Field/TerrainLayerRenderer.h"

namespace {

// Byte offsets. The kNode values count from the mesh node, kSubMeshIndices from a sub-mesh, and
// kVertexCount and kVertices from a vertex block.
constexpr std::uint32_t kNodeVerticesA = 44;
constexpr std::uint32_t kNodeVerticesB = 48;
constexpr std::uint32_t kNodeSecondList = 52;
constexpr std::uint32_t kNodeSubMeshCount = 64;
constexpr std::uint32_t kNodeSubMeshes = 68;
constexpr std::uint32_t kSubMeshIndices = 48;
constexpr std::uint32_t kVertexCount = 8;
constexpr std::uint32_t kVertices = 12;

// The number fills the high half and the mesh the low half: number 3, mesh 2 gives
// 0x0000000300000002. Going through uint32_t first stops a sign extension from spilling into the
// other half.
std::uint64_t PieceKey(std::int32_t number, std::int32_t mesh)
{
    return (std::uint64_t(std::uint32_t(number)) << 32) | std::uint32_t(mesh);
}

// Device objects are matched to block data by the node's byte offset from the block start, so the
// caller passes node - block.
const S_TDF_MESH_OBJECTS* FindMesh(const S_TDF_DEVICE_OBJECTS& objects, std::uint32_t node)
{
    for (const S_TDF_MESH_OBJECTS& mesh : objects.meshes) {
        if (mesh.nNode == node)
            return &mesh;
    }
    return nullptr;
}

const S_TDF_SUBMESH_OBJECTS* FindSubMesh(const S_TDF_MESH_OBJECTS& mesh, std::uint32_t subMesh)
{
    for (const S_TDF_SUBMESH_OBJECTS& objects : mesh.subMeshes) {
        if (objects.nSubMesh == subMesh)
            return &objects;
    }
    return nullptr;
}

// A layer per sub-mesh whose device objects exist and whose indices all name vertices of the
// stream: an index past the vertices would make the device read outside the vertex buffer.
void AddLayer(std::uint8_t* block, std::uint8_t* subMesh, const S_TDF_MESH_OBJECTS& mesh, std::uint32_t vertices,
              std::vector<S_TERRAIN_LAYER>& layers)
{
    if (!subMesh)
        return;
    const S_TDF_SUBMESH_OBJECTS* objects = FindSubMesh(mesh, static_cast<std::uint32_t>(subMesh - block));
    if (!objects || !objects->pIndices)
        return;
    const std::uint32_t count = objects->nIndexCount;
    // One bad index drops the whole layer, while the piece keeps its other layers. Index i lies 48
    // + 2 * i bytes into the sub-mesh.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t index;
        std::memcpy(&index, subMesh + kSubMeshIndices + 2 * std::uint64_t(i), 2);
        if (index >= vertices)
            return;
    }
    S_TERRAIN_LAYER layer = TerrainLayerOfSubMesh(*objects, nullptr, vertices);
    layer.pIndices = objects->pIndices;
    // A loaded texture file is a texture context; the layer draws its first texture.
    if (auto* textures = dynamic_cast<qel2::CDX9TexContext*>(objects->texture.Get()))
        layer.pTextureEntry = textures->GetEntry(0);
    layers.push_back(layer);
}

// The sphere around the box of the vertices' positions.
void BoundVertices(const std::uint8_t* vertexBlock, std::uint32_t count, S_VECTOR4& centre, float& radius)
{
    // With no vertices the box stays at the origin and the radius is 0; otherwise vertex 0 seeds
    // both corners.
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (std::uint32_t i = 0; i < count; ++i) {
        float p[3];
        std::memcpy(p, vertexBlock + kVertices + std::uint64_t(i) * kTdfVertexSize, sizeof(p));
        for (int a = 0; a < 3; ++a) {
            lo[a] = i == 0 || p[a] < lo[a] ? p[a] : lo[a];
            hi[a] = i == 0 || p[a] > hi[a] ? p[a] : hi[a];
        }
    }
    centre = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f, 1.0f};
    const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    // Half the box diagonal: a box of 2 by 4 by 4 gives 0.5 * sqrt(36) = 3.
    radius = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

const S_TERRAIN_PIECE* CFieldTerrainPieces::Resolve(std::int32_t number, std::int32_t mesh)
{
    if (number <= 0 || mesh < 0)
        return nullptr;
    std::uint8_t* block = GetTdfResource(static_cast<std::uint32_t>(number));
    const S_TDF_DEVICE_OBJECTS* objects = GetTdfDeviceObjects(static_cast<std::uint32_t>(number));
    if (!block || !objects)
        return nullptr;
    // A new key gets a record with null pointers, which cannot match the block found above, so it
    // is built below. Map entries do not move when others are added, so a returned piece stays
    // valid until Clear or its own rebuild.
    S_PIECE_RECORD& record = m_Pieces[PieceKey(number, mesh)];
    // A block loaded anew (after the map cache let it go) has new device objects.
    if (record.pBlock != block || record.pObjects != objects) {
        // Build appends to the layer vectors, so the old layers must go first. A failed build is
        // remembered too: the same pointers then give null without another try.
        record = S_PIECE_RECORD();
        record.pBlock = block;
        record.pObjects = objects;
        record.bValid = Build(block, *objects, mesh, record);
    }
    return record.bValid ? &record.piece : nullptr;
}

bool CFieldTerrainPieces::Build(std::uint8_t* block, const S_TDF_DEVICE_OBJECTS& objects, std::int32_t mesh,
                                S_PIECE_RECORD& record)
{
    std::uint8_t* node = GetTdfMeshNode(block, mesh);
    if (!node)
        return false;
    const S_TDF_MESH_OBJECTS* meshObjects = FindMesh(objects, static_cast<std::uint32_t>(node - block));
    std::uint8_t* verticesA = BlockWordTarget(block, node + kNodeVerticesA);
    if (!meshObjects || !meshObjects->pVerticesA || !verticesA)
        return false;
    const std::uint32_t countA = ReadBlockWord(verticesA + kVertexCount);
    BoundVertices(verticesA, countA, record.piece.vCentre, record.piece.fRadius);

    const std::uint32_t subMeshes = ReadBlockWord(node + kNodeSubMeshCount);
    for (std::uint32_t i = 0; i < subMeshes; ++i)
        AddLayer(block, BlockWordTarget(block, node + kNodeSubMeshes + 4 * std::uint64_t(i)), *meshObjects, countA,
                 record.base);
    // The layer pointer is taken after the last push_back, since growth may move the vector's
    // storage. A piece without base layers still counts as valid.
    record.piece.base = {meshObjects->pVerticesA, nullptr, record.base.data(),
                         static_cast<std::uint32_t>(record.base.size())};

    // The second list holds its entry count at +4 and its sub-mesh offsets from +8. Blend layers
    // are optional: without the list, block B or its device buffer, the piece has its base alone.
    std::uint8_t* list = BlockWordTarget(block, node + kNodeSecondList);
    std::uint8_t* verticesB = BlockWordTarget(block, node + kNodeVerticesB);
    if (list && verticesB && meshObjects->pVerticesB) {
        // Blend indices address block B, so they are checked against its own count and not that of
        // block A.
        const std::uint32_t countB = ReadBlockWord(verticesB + kVertexCount);
        const std::uint32_t listCount = BlockTableCount(list + 4);
        for (std::uint32_t i = 0; i < listCount; ++i)
            AddLayer(block, BlockWordTarget(block, list + 8 + 4 * std::uint64_t(i)), *meshObjects, countB, record.blend);
        if (!record.blend.empty())
            record.piece.blend = {meshObjects->pVerticesB, nullptr, record.blend.data(),
                                  static_cast<std::uint32_t>(record.blend.size())};
    }
    return true;
}
