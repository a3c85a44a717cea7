// TDF10001: the device objects made for the field meshes, and the field textures they hold.
#include "Client/Data/Resources/TypedResources.h"

#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"

namespace {

// Read each time a sub-mesh object is made, so a change reaches only blocks loaded after it;
// textures already held keep the level they were acquired with.
int s_nFieldTextureLevel = 0;

void AddSubMesh(std::uint8_t* block, std::uint8_t* subMesh, qel2::CDX9GraphicsDevice* device,
                S_TDF_MESH_OBJECTS& mesh)
{
    // A null entry is left out, so a place in subMeshes need not match the place in the block's
    // list; nSubMesh ties the object back to its bytes.
    if (!subMesh)
        return;
    mesh.subMeshes.emplace_back();
    S_TDF_SUBMESH_OBJECTS& objects = mesh.subMeshes.back();
    objects.nSubMesh = static_cast<std::uint32_t>(subMesh - block);
    std::uint16_t number;
    // The texture number is only 16 bits wide, and copying it avoids a cast that would assume
    // alignment.
    std::memcpy(&number, subMesh + 8, 2);
    ApplyGlobalModelSlot(objects.texture, kFieldTextureGroup + number, s_nFieldTextureLevel);
    objects.nRotationType = static_cast<std::int32_t>(ReadBlockWord(subMesh + 12));
    objects.nTiling = static_cast<std::int32_t>(ReadBlockWord(subMesh + 16));
    const std::uint32_t indices = ReadBlockWord(subMesh + 20);
    objects.nIndexCount = indices;
    // An index takes two bytes, so 36 indices read 72 bytes from behind the header. Without a
    // device or indices pIndices stays null while nIndexCount keeps the block's number, so test
    // the pointer before drawing.
    if (device && indices != 0)
        objects.pIndices = device->CreateIndexStream(subMesh + kTdfSubMeshHeaderSize, indices * 2, 1, 0);
}

// Null stands for no vertex block, no device or a count of zero; OnLoadTdf stores it as it is.
qel2::CDX9VertexStream* MakeVertices(std::uint8_t* vertexBlock, qel2::CDX9GraphicsDevice* device)
{
    if (!vertexBlock || !device)
        return nullptr;
    const std::uint32_t count = ReadBlockWord(vertexBlock + 8);
    if (count == 0)
        return nullptr;
    return device->CreateVertexStream(vertexBlock + kTdfVertexHeaderSize, count * kTdfVertexSize, 0);
}

} // namespace

void SetFieldTextureLevel(int level)
{
    s_nFieldTextureLevel = level;
}

int GetFieldTextureLevel()
{
    return s_nFieldTextureLevel;
}

void ApplyGlobalModelSlot(CResourceRef& holder, std::uint32_t id, int level)
{
    holder.Release();
    g_ResourceManager.Acquire(kResourceTypeTexture, id, holder, level);
}

bool OnLoadTdf(S_RESOURCE_BLOB& blob)
{
    // The size as declared before the fix-up, which may rewrite header bytes of overlapping
    // structures: the mesh table is the one the fix-up walked.
    const std::uint32_t size = blob.pBytes && blob.nSize >= kTypedHeaderSize ? GetBlockSize(blob.pBytes) : 0;
    if (!FixUpTdfBlock(blob.pBytes, blob.nSize))
        return false;
    std::uint8_t* block = blob.pBytes;
    const std::uint32_t tableAt = ReadBlockWord(block + 28);
    // A block without a mesh table still counts as loaded; it just gets no device objects.
    if (tableAt == 0 || tableAt >= size)
        return true;
    std::uint8_t* table = block + tableAt;

    // Device objects: vertex streams per node, a texture and an index stream per sub-mesh.
    qel2::CDX9GraphicsDevice* device = qel2::CDX9GraphicsDevice::GetInstance();
    auto* objects = new S_TDF_DEVICE_OBJECTS;
    const std::uint32_t meshes = BlockTableCount(table + 4);
    for (std::uint32_t k = 0; k < meshes; ++k) {
        // Table entries are 8 bytes apart from +12, so entry 2 has its offset word at +28.
        std::uint8_t* node = BlockWordTarget(block, table + 12 + 8 * k);
        if (!node)
            continue;
        objects->meshes.emplace_back();
        S_TDF_MESH_OBJECTS& mesh = objects->meshes.back();
        mesh.nNode = static_cast<std::uint32_t>(node - block);
        // The word at +52 leads to the second sub-mesh list and also decides whether the second
        // vertex block at +48 gets a stream.
        const bool hasSecond = ReadBlockWord(node + 52) != 0;
        mesh.pVerticesA = MakeVertices(BlockWordTarget(block, node + 44), device);
        if (hasSecond)
            mesh.pVerticesB = MakeVertices(BlockWordTarget(block, node + 48), device);
        const std::uint32_t subMeshes = ReadBlockWord(node + 64);
        for (std::uint32_t i = 0; i < subMeshes; ++i)
            AddSubMesh(block, BlockWordTarget(block, node + 68 + 4 * i), device, mesh);
        if (std::uint8_t* list = BlockWordTarget(block, node + 52)) {
            const std::uint32_t listCount = BlockTableCount(list + 4);
            for (std::uint32_t i = 0; i < listCount; ++i)
                AddSubMesh(block, BlockWordTarget(block, list + 8 + 4 * i), device, mesh);
        }
    }
    // From here the blob carries the objects, and OnReleaseTdf is what frees them.
    blob.pAttached = objects;
    return true;
}

void OnReleaseTdf(S_RESOURCE_BLOB& blob)
{
    auto* objects = static_cast<S_TDF_DEVICE_OBJECTS*>(blob.pAttached);
    blob.pAttached = nullptr;
    if (!objects)
        return;
    // The streams are raw pointers that the vectors' destructors would not release, so their
    // references must be given back before the delete.
    for (S_TDF_MESH_OBJECTS& mesh : objects->meshes) {
        qel2::ReleaseRef(mesh.pVerticesA);
        qel2::ReleaseRef(mesh.pVerticesB);
        for (S_TDF_SUBMESH_OBJECTS& subMesh : mesh.subMeshes) {
            subMesh.texture.Release();
            qel2::ReleaseRef(subMesh.pIndices);
        }
    }
    delete objects;
}

const S_TDF_DEVICE_OBJECTS* GetTdfDeviceObjects(std::uint32_t n)
{
    // Number 0 never reaches the cache. The returned objects belong to the blob and end with
    // OnReleaseTdf, so don't keep the pointer past that.
    if (n == 0)
        return nullptr;
    S_RESOURCE_BLOB* blob = g_MapDataCache.Get(kTdfGroup + n, OnLoadTdf, OnReleaseTdf);
    return blob ? static_cast<const S_TDF_DEVICE_OBJECTS*>(blob->pAttached) : nullptr;
}
