#pragma once
// The field's typed binary resources (archive 2) as the program keeps them: a blob cache reads
// each file whole and the format's load callback checks and fixes it up in place
// (Client/Data/Formats/TypedBlocks.h); a block that fails a check is refused and counts as
// missing. The load callbacks of the field meshes and the object lists also make what the block
// stands for: device buffers and textures, and the map's placed objects.
#include "Client/Data/Formats/TypedBlocks.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/ResourceRef.h"

#include <cstdint>
#include <vector>

namespace qel2 {
class CDX9IndexStream;
class CDX9VertexStream;
} // namespace qel2

// ---- load and release callbacks of the blob caches
bool OnLoadMot(S_RESOURCE_BLOB& blob);
bool OnLoadTdf(S_RESOURCE_BLOB& blob);
void OnReleaseTdf(S_RESOURCE_BLOB& blob);
bool OnLoadOdf(S_RESOURCE_BLOB& blob);
void OnReleaseOdf(S_RESOURCE_BLOB& blob);
bool OnLoadMpf(S_RESOURCE_BLOB& blob);
bool OnLoadOlf(S_RESOURCE_BLOB& blob);
bool OnLoadOpf(S_RESOURCE_BLOB& blob);
bool OnLoadOgf(S_RESOURCE_BLOB& blob);
bool OnLoadTcf(S_RESOURCE_BLOB& blob);

// ---- getters: the fixed-up block of file 0x02GG0000 + n, loaded on first use, or null
std::uint8_t* GetMotResource(std::uint32_t n);
std::uint8_t* GetTdfResource(std::uint32_t n);   // n = 0: null
std::uint8_t* GetOdfResource(std::uint32_t n);   // n = 0: null
std::uint8_t* GetMpfResource(std::uint32_t n);
std::uint8_t* GetOlfResource(std::uint32_t n);
std::uint8_t* GetOpfResource(std::uint32_t n);
std::uint8_t* GetOgfResource(std::uint32_t n);
std::uint8_t* GetTcfResource(std::uint32_t n);   // n = 0: null

// ---- TDF10001: the device objects made for the field meshes at load
struct S_TDF_SUBMESH_OBJECTS {
    std::uint32_t nSubMesh = 0;                  // the sub-mesh's place in the block
    CResourceRef texture;                        // texture 0x02030000 + its number
    qel2::CDX9IndexStream* pIndices = nullptr;   // its 16-bit indices
    std::uint32_t nIndexCount = 0;               // sub-mesh +20
    // The texture lay-out of the sub-mesh's terrain layer, from two words no loader uses.
    std::int32_t nRotationType = 0;              // sub-mesh +12
    std::int32_t nTiling = 0;                    // sub-mesh +16
};
struct S_TDF_MESH_OBJECTS {
    std::uint32_t nNode = 0;                     // the mesh node's place in the block
    qel2::CDX9VertexStream* pVerticesA = nullptr;
    qel2::CDX9VertexStream* pVerticesB = nullptr;
    std::vector<S_TDF_SUBMESH_OBJECTS> subMeshes;   // the node's list, then the second list
};
struct S_TDF_DEVICE_OBJECTS {
    std::vector<S_TDF_MESH_OBJECTS> meshes;      // table order; null nodes are left out
};
// The device objects of TDF10001 n, or null when it is not loaded.
const S_TDF_DEVICE_OBJECTS* GetTdfDeviceObjects(std::uint32_t n);
// The texture level that field textures load at (a level drop of 0 to 2).
void SetFieldTextureLevel(int level);
int GetFieldTextureLevel();
// Acquires texture file id (type 0) into the holder at the given level.
void ApplyGlobalModelSlot(CResourceRef& holder, std::uint32_t id, int level);

// ---- ODF20001: the placed objects of a map's object list
// The placed object built for record index at load, or null.
void* GetOdfPlacedObject(std::uint32_t n, std::int32_t index);

// Builds and destroys the placed map objects of object records; the map-object code
// implements it and installs it at game set-up. Without one no object is built.
class IPlacedObjectBuilder {
public:
    // The object for a record, or null.
    virtual void* BuildPlacedObject(std::uint32_t objectId, std::uint32_t placementKey, std::uint32_t placementSet,
                                    std::uint32_t modelSet, const float transform[16]) = 0;
    // Detaches the record from its field node (class code 5, objectId; 0 for none) and
    // destroys the object (null for none).
    virtual void ReleasePlacedObject(std::uint32_t objectId, void* object) = 0;

protected:
    ~IPlacedObjectBuilder() = default;
};
// Installs the builder (null: none, no object is built); returns the previous one (null for none).
IPlacedObjectBuilder* SetPlacedObjectBuilder(IPlacedObjectBuilder* builder);

// ---- the map loader's current numbers
struct S_CURRENT_MAP_NUMBERS {
    std::uint32_t nObjectModelSet;        // MPF20001 of the object list
    std::uint32_t nObjectPlacementSet;    // OPF10001 of the object list
    std::uint32_t nTcfNumber;             // TCF10001 of the field
    std::uint32_t nDynamicModelSet;
    std::uint32_t nDynamicPlacementSet;
};
extern S_CURRENT_MAP_NUMBERS g_CurrentMapNumbers;
