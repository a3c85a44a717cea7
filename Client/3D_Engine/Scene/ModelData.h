#pragma once
// A model read from an "_M1G" file: one block of the scene pool with the head below at its start.
// Everything the reader keeps lies in the same block and is referred to by 32-bit offsets from
// the block start (0 = none), so the block holds the same bytes on 32- and 64-bit builds except
// for the Direct3D objects, whose pointers the block size widens for. Low records grow up from
// the head; node records, matrices, type-1 records, cloth particle positions and m-arrays,
// ponytail node entries and collision shapes grow down from the block end.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Client/3D_Engine/Resource.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

namespace qel2 {

class CScene;
class CDX9TexContext;
class CDX9VertexStream;
class CDX9IndexStream;
class CDX9VertexDeclaration;

constexpr uint32_t kMaxModelSkeletons = 8;
constexpr uint32_t kMaxTextureListItems = 8;
constexpr uint32_t kModelHeadBytes32 = 120; // the head on 32-bit builds, which the size rule covers

// Skeleton header (low): w0..w5, the node records and the index table that follows it.
struct S_MODEL_SKELETON {
    int16_t anWord[6];     // +0  w0..w5; w2 node count, w3 and w4 the table lengths, w5 recomputed
    uint32_t nNodes;       // +12 offset of the node records (top)
    // int16 index table of w3 + w4 entries follows, padded to 4 bytes.
    const int16_t* GetIndexTable() const { return reinterpret_cast<const int16_t*>(this + 1); }
};
static_assert(sizeof(S_MODEL_SKELETON) == 16, "skeleton header");

// Rest pose of one node, as stored in the file.
struct S_MODEL_NODE {
    float afScale[3];      // +0
    int32_t nParent;       // +12 negative = root
    float afRotation[4];   // +16 x, y, z, w
    float afTranslation[3];// +32
    float fExtra;          // +44
};
static_assert(sizeof(S_MODEL_NODE) == 48, "node record");

struct S_MODEL_GROUP_BLOCK {
    uint32_t nTotal;       // +0  groups of both lists
    uint32_t nList0;       // +4
    uint32_t nList1;       // +8
    uint32_t nFirstList0;  // +12 offset of the first list-0 entry of the table below
    uint32_t nFirstList1;  // +16 offset of the first list-1 entry
    // nTotal group offsets follow, list 0 first.
};
static_assert(sizeof(S_MODEL_GROUP_BLOCK) == 20, "mesh-group block header");

struct S_MODEL_GROUP {
    uint32_t nSkeleton;    // +0  offset of the skeleton header (and its index table)
    uint32_t nNodes;       // +4  offset of that skeleton's node records
    uint32_t nItems0;      // +8  g3
    uint32_t nItems1;      // +12 g4
    uint32_t nPaletteSize; // +16 palette entries of all items
    int32_t nRange0First;  // +20 g5
    uint32_t nRange0Count; // +24 g6
    int32_t nRange1First;  // +28 g7
    uint32_t nRange1Count; // +32 g8
    // g2, which nothing else reads: the material kind of a field object drawn with this group
    // (0..44; the map-object queues skip other values).
    uint32_t nMaterialKind; // +36
    // g3 + g4 item offsets follow.
    const uint32_t* GetItemOffsets() const { return reinterpret_cast<const uint32_t*>(this + 1); }
};
static_assert(sizeof(S_MODEL_GROUP) == 40, "mesh-group record");

struct S_MODEL_ITEM {
    uint32_t nPass;          // +0 pass index the name resolved to
    uint32_t nWord4;         // +4
    uint32_t nWord5;         // +8
    uint32_t nPaletteOffset; // +12
    uint32_t nSubmeshCount;  // +16
    // nSubmeshCount submesh indices follow.
    const uint32_t* GetSubmeshes() const { return reinterpret_cast<const uint32_t*>(this + 1); }
};
static_assert(sizeof(S_MODEL_ITEM) == 20, "mesh-group item");

// Texture list (104 bytes): k items of three words.
struct S_MODEL_TEXTURE_LIST {
    uint16_t nCount;         // +0 k
    uint16_t nA;             // +2
    uint16_t nB;             // +4
    uint16_t nPad;           // +6
    uint32_t anItems[kMaxTextureListItems][3]; // +8 word 0 of an item selects a texture of the model
};
static_assert(sizeof(S_MODEL_TEXTURE_LIST) == 104, "texture list");

struct S_MODEL_PARAM {
    uint32_t nValueSize;   // +0
    uint32_t nNameLength;  // +4
    uint32_t nC;           // +8
    uint32_t nD;           // +12
    uint32_t nName;        // +16 offset of the name bytes (not terminated)
    uint32_t nValue;       // +20 offset of the value bytes
};
static_assert(sizeof(S_MODEL_PARAM) == 24, "shader parameter");

struct S_MODEL_SUBMESH {
    uint32_t anWord[9];    // +0 word 2 palette, 5 parameter set, 6 material, 7 index buffer, 8 ranges
    // anWord[8] items of five words follow.
    const uint32_t* GetItems() const { return reinterpret_cast<const uint32_t*>(this + 1); }
};
static_assert(sizeof(S_MODEL_SUBMESH) == 36, "submesh header");

struct S_MODEL_SHAPE_GROUP {
    uint32_t nWord0;       // +0
    uint32_t nCount;       // +4
    uint32_t nShapes;      // +8 offset of nCount 96-byte shape records
};
static_assert(sizeof(S_MODEL_SHAPE_GROUP) == 12, "shape group");

struct S_MODEL_CLOTH {
    uint32_t anData[21];   // +0  the cloth record; 1 particles n, 2 m, 3 4 5 further counts
    uint32_t nPositions;   // +84 n x 16 bytes
    uint32_t nNeighbours;  // +88 n x 24 bytes
    uint32_t nMArray;      // +92 m x 48 bytes
    uint32_t nIndices34;   // +96 (word 3 + word 4) x 4 bytes
    uint32_t nIndices5;    // +100 word 5 x 4 bytes
};
static_assert(sizeof(S_MODEL_CLOTH) == 104, "cloth record");

struct S_MODEL_PONYTAIL {
    uint32_t anData[16];   // +0  the ponytail record; 2 n, 3 k
    uint32_t nNodes;       // +64 n x 32 bytes
    uint32_t nIndices;     // +68 k x 4 bytes
};
static_assert(sizeof(S_MODEL_PONYTAIL) == 72, "ponytail record");

class CModelData : public CResource {
public:
    // Destructor, then the block goes back to the scene pool.
    void Destroy() override;
    // Copies either point (null keeps the old one).
    void SetBounds(const S_VECTOR4* minimum, const S_VECTOR4* maximum);

    template <class T> T* At(uint32_t offset) const
    {
        return offset ? reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(const_cast<CModelData*>(this)) + offset)
                      : nullptr;
    }

    // Groups of a list (0 or 1) and the total.
    uint32_t GetGroupCount(int list) const;
    const S_MODEL_GROUP* GetGroup(int list, uint32_t index) const;
    const S_MODEL_ITEM* GetItem(const S_MODEL_GROUP* group, uint32_t index) const;

    uint32_t GetVertexBufferCount() const;
    CDX9VertexStream* GetVertexStream(uint32_t index) const;
    uint32_t GetVertexStride(uint32_t index) const;
    uint32_t GetIndexBufferCount() const;
    CDX9IndexStream* GetIndexStream(uint32_t index) const;
    uint32_t GetLayoutCount() const;
    CDX9VertexDeclaration* GetLayoutDeclaration(uint32_t index) const;
    // Vertex-buffer indices of a layout.
    const uint32_t* GetLayoutBuffers(uint32_t index, uint32_t* count) const;
    uint32_t GetMatrixCount() const;
    const S_MATRIX44* GetMatrices() const;
    uint32_t GetPaletteCount() const;
    // Entries (three words each) of a palette.
    const uint32_t* GetPalette(uint32_t index, uint32_t* count) const;
    uint32_t GetRecord1Count() const;
    const uint8_t* GetRecords1() const;
    uint32_t GetParamSetCount() const;
    const S_MODEL_PARAM* GetParamSet(uint32_t index, uint32_t* count) const;
    uint32_t GetTextureListCount() const;
    const S_MODEL_TEXTURE_LIST* GetTextureList(uint32_t index) const;
    uint32_t GetSubmeshCount() const;
    const S_MODEL_SUBMESH* GetSubmesh(uint32_t index) const;
    uint32_t GetShapeGroupCount() const;
    const S_MODEL_SHAPE_GROUP* GetShapeGroup(uint32_t index) const;
    uint32_t GetPonytailCount() const;
    const S_MODEL_PONYTAIL* GetPonytail(uint32_t index) const;
    uint32_t GetClothCount() const;
    const S_MODEL_CLOTH* GetCloth(uint32_t index) const;

    CScene* GetScene() const { return m_pScene; }
    const S_VECTOR4& GetMinimum() const { return m_vMin; }
    const S_VECTOR4& GetMaximum() const { return m_vMax; }
    // The texture set the model's users bind (one reference held).
    CDX9TexContext* GetTextures() const { return m_pTextures; }
    void SetTextures(CDX9TexContext* textures);
    // An extra block of the scene pool the model's users keep with the model; freed with it.
    void* GetExtraBlock() const { return m_pExtra; }
    void SetExtraBlock(void* block) { m_pExtra = block; }

private:
    friend class CScene;
    friend class CModelFileReader;
    explicit CModelData(CScene* scene);
    ~CModelData() override;
    uint32_t BlockCount(uint32_t offset) const { return offset ? *At<uint32_t>(offset) : 0; }
    const uint32_t* Table(uint32_t offset) const { return At<uint32_t>(offset) + 1; }

    CScene* m_pScene;
    CDX9TexContext* m_pTextures = nullptr;
    S_VECTOR4 m_vMin = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 m_vMax = {0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t m_nGroups = 0;
    uint32_t m_nIndexBuffers = 0;
    uint32_t m_nVertexBuffers = 0;
    uint32_t m_nLayouts = 0;
    uint32_t m_nMatrices = 0;
    uint32_t m_nPalettes = 0;
    uint32_t m_nRecords1 = 0;
    uint32_t m_nParamSets = 0;
    uint32_t m_nTextureLists = 0;
    uint32_t m_nSubmeshes = 0;
    uint32_t m_nShapes = 0;
    uint32_t m_nPonytails = 0;
    uint32_t m_nCloth = 0;
    void* m_pExtra = nullptr;
    int32_t m_nMinusOne = -1;
    uint32_t m_anWords[2] = {0, 0};
    uint16_t m_nOne = 1;
};
#if !defined(_WIN64)
static_assert(sizeof(CModelData) <= kModelHeadBytes32, "the size rule covers the head on 32-bit builds");
#endif

// Pointers stored in the block may sit at 4-byte boundaries on 64-bit builds.
template <class T> inline T* LoadBlockPointer(const void* at)
{
    T* p;
    std::memcpy(&p, at, sizeof(p));
    return p;
}
template <class T> inline void StoreBlockPointer(void* at, T* p)
{
    std::memcpy(at, &p, sizeof(p));
}

// Block bytes the "FM1G" counts ask for (modulo 2^32), as on 32-bit builds.
uint32_t ModelBlockSize(const uint32_t counts[32]);
// What this build adds to it: the wider head and the Direct3D object pointers.
uint64_t ModelBlockWidening(const uint32_t counts[32]);

}  // namespace qel2
