/*
 * Computes the size of the single pool block that holds a loaded model, hands out pointers into it
 * and releases what it owns. The getters turn 32-bit offsets from the block start into pointers. A
 * section offset of 0 counts as zero entries, so the index test in a getter also protects the
 * table read behind it. Fixed-size records follow their section's count directly, while
 * variable-size ones are reached through a table of offsets. The destructor reads these same
 * tables, so it has to run while the block is still allocated.
 */
#include "Client/3D_Engine/Scene/ModelData.h"

#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Scene/Scene.h"

namespace qel2 {

namespace {

// A 4-byte stride, then the stream pointer: 8 bytes on 32-bit builds, 12 on 64-bit ones. There
// record 1 starts at section offset 4 + 12 = 16 and its pointer at 20, which is not 8-byte
// aligned, hence LoadBlockPointer.
constexpr uint32_t kVertexBufferRecord = 4 + sizeof(void*);

}  // namespace

uint32_t ModelBlockSize(const uint32_t f[32])
{
    // All arithmetic is unsigned and may pass below zero on the way. With all counts 0, e is -75
    // modulo 2^32, and 4 * e + 495 comes back to 195. 195 / 16 = 12, plus 2 gives 14 units, so 224
    // bytes. The 495 must therefore be added before the division. The result is a multiple of 16.
    const uint32_t a = f[6], b = f[13], c = f[2], d = f[16];
    uint32_t e = (f[21] + (3 * f[23] + f[19] + f[7] + f[28] - a - 3) * 2 + f[14] + f[11] - b - 1) * 3 +
                 ((f[26] + f[5] - 2) * 13 + 2 * b + f[10]) * 2 - 2;
    e = e + (f[17] + 2 * f[18] - d) * 5 + 14 * d + 7 * a + f[30] + f[27] + f[24] + f[20] + f[15] + f[12] + d + b + a;
    const uint32_t packed = (2 * f[0] + 2 * f[31] + 29 * c) & ~15u;
    return 16 * ((c * f[1] + 2 * f[22] + f[29]) * 3 + f[28] + (packed + 4 * e + f[9] + f[8] + 495) / 16 + 4 * f[4] +
                 4 * f[3] + 2 * f[25] + 2);
}

uint64_t ModelBlockWidening(const uint32_t f[32])
{
    // Adds nothing on 32-bit builds, where the head fits the 120 bytes and pointers take 4. On
    // 64-bit builds, 2 vertex buffers, 1 layout and 3 index buffers add 6 x 4 = 24 bytes besides
    // the wider head.
    uint64_t extra = sizeof(CModelData) > kModelHeadBytes32 ? sizeof(CModelData) - kModelHeadBytes32 : 0;
    // Vertex buffers (f6), layouts (f14) and index buffers (f15) each hold one object pointer.
    extra += uint64_t(sizeof(void*) - 4) * (uint64_t(f[6]) + f[14] + f[15]);
    return extra;
}

CModelData::CModelData(CScene* scene) : m_pScene(scene) {}

CModelData::~CModelData()
{
    // Null slots are skipped, so a block whose Direct3D objects were not all stored can still be
    // destroyed.
    for (uint32_t i = 0, n = GetIndexBufferCount(); i < n; ++i)
        if (CDX9IndexStream* s = GetIndexStream(i))
            s->Release();
    for (uint32_t i = 0, n = GetLayoutCount(); i < n; ++i)
        if (CDX9VertexDeclaration* d = GetLayoutDeclaration(i))
            d->Release();
    for (uint32_t i = 0, n = GetVertexBufferCount(); i < n; ++i)
        if (CDX9VertexStream* s = GetVertexStream(i))
            s->Release();
    ReleaseRef(m_pTextures);
    if (m_pExtra) {
        m_pScene->GetPool().Free(m_pExtra);
        m_pExtra = nullptr;
    }
}

void CModelData::Destroy()
{
    m_pScene->DestroyModelData(this);
}

void CModelData::SetBounds(const S_VECTOR4* minimum, const S_VECTOR4* maximum)
{
    if (minimum)
        m_vMin = *minimum;
    if (maximum)
        m_vMax = *maximum;
}

void CModelData::SetTextures(CDX9TexContext* textures)
{
    // The new set gains its reference before the old one loses its own, so setting the same set
    // again cannot free it in between.
    if (textures)
        textures->AddRef();
    ReleaseRef(m_pTextures);
    m_pTextures = textures;
}

uint32_t CModelData::GetGroupCount(int list) const
{
    // The group block starts with a 20-byte header instead of a lone count, so the missing section
    // is tested here rather than by BlockCount.
    if (!m_nGroups)
        return 0;
    const S_MODEL_GROUP_BLOCK* b = At<S_MODEL_GROUP_BLOCK>(m_nGroups);
    return list == 0 ? b->nList0 : b->nList1;
}

const S_MODEL_GROUP* CModelData::GetGroup(int list, uint32_t index) const
{
    if (index >= GetGroupCount(list))
        return nullptr;
    const S_MODEL_GROUP_BLOCK* b = At<S_MODEL_GROUP_BLOCK>(m_nGroups);
    // Each first-entry offset already points at its own list's part of the table, so the index
    // starts at 0 in both lists.
    const uint32_t* table = At<uint32_t>(list == 0 ? b->nFirstList0 : b->nFirstList1);
    return At<S_MODEL_GROUP>(table[index]);
}

const S_MODEL_ITEM* CModelData::GetItem(const S_MODEL_GROUP* group, uint32_t index) const
{
    // Both item kinds share one table: with nItems0 = 2 and nItems1 = 3, index 2 is the first item
    // of the second kind. A null group is accepted, so GetGroup's result can be passed straight
    // in.
    if (!group || index >= group->nItems0 + group->nItems1)
        return nullptr;
    return At<S_MODEL_ITEM>(group->GetItemOffsets()[index]);
}

uint32_t CModelData::GetVertexBufferCount() const
{
    return BlockCount(m_nVertexBuffers);
}

CDX9VertexStream* CModelData::GetVertexStream(uint32_t index) const
{
    if (index >= GetVertexBufferCount())
        return nullptr;
    return LoadBlockPointer<CDX9VertexStream>(At<uint8_t>(m_nVertexBuffers) + 4 + index * kVertexBufferRecord + 4);
}

uint32_t CModelData::GetVertexStride(uint32_t index) const
{
    if (index >= GetVertexBufferCount())
        return 0;
    return *reinterpret_cast<const uint32_t*>(At<uint8_t>(m_nVertexBuffers) + 4 + index * kVertexBufferRecord);
}

uint32_t CModelData::GetIndexBufferCount() const
{
    return BlockCount(m_nIndexBuffers);
}

CDX9IndexStream* CModelData::GetIndexStream(uint32_t index) const
{
    if (index >= GetIndexBufferCount())
        return nullptr;
    return LoadBlockPointer<CDX9IndexStream>(At<uint8_t>(m_nIndexBuffers) + 4 + index * sizeof(void*));
}

uint32_t CModelData::GetLayoutCount() const
{
    return BlockCount(m_nLayouts);
}

CDX9VertexDeclaration* CModelData::GetLayoutDeclaration(uint32_t index) const
{
    if (index >= GetLayoutCount())
        return nullptr;
    return LoadBlockPointer<CDX9VertexDeclaration>(At<uint8_t>(Table(m_nLayouts)[index]));
}

const uint32_t* CModelData::GetLayoutBuffers(uint32_t index, uint32_t* count) const
{
    if (index >= GetLayoutCount()) {
        *count = 0;
        return nullptr;
    }
    // A layout record holds the declaration pointer, the count, then the buffer indices; the
    // pointer's width shifts the other two.
    const uint8_t* p = At<uint8_t>(Table(m_nLayouts)[index]) + sizeof(void*);
    *count = *reinterpret_cast<const uint32_t*>(p);
    return reinterpret_cast<const uint32_t*>(p + 4);
}

uint32_t CModelData::GetMatrixCount() const
{
    return BlockCount(m_nMatrices);
}

const S_MATRIX44* CModelData::GetMatrices() const
{
    return m_nMatrices ? reinterpret_cast<const S_MATRIX44*>(At<uint8_t>(m_nMatrices) + 4) : nullptr;
}

uint32_t CModelData::GetPaletteCount() const
{
    return BlockCount(m_nPalettes);
}

const uint32_t* CModelData::GetPalette(uint32_t index, uint32_t* count) const
{
    // The count is set to 0 on failure too, so a loop over the entries needs no null test.
    if (index >= GetPaletteCount()) {
        *count = 0;
        return nullptr;
    }
    const uint32_t* p = At<uint32_t>(Table(m_nPalettes)[index]);
    *count = p[0];
    return p + 1;
}

uint32_t CModelData::GetRecord1Count() const
{
    return BlockCount(m_nRecords1);
}

const uint8_t* CModelData::GetRecords1() const
{
    return m_nRecords1 ? At<uint8_t>(m_nRecords1) + 4 : nullptr;
}

uint32_t CModelData::GetParamSetCount() const
{
    return BlockCount(m_nParamSets);
}

const S_MODEL_PARAM* CModelData::GetParamSet(uint32_t index, uint32_t* count) const
{
    if (index >= GetParamSetCount()) {
        *count = 0;
        return nullptr;
    }
    const uint32_t* p = At<uint32_t>(Table(m_nParamSets)[index]);
    *count = p[0];
    return reinterpret_cast<const S_MODEL_PARAM*>(p + 1);
}

uint32_t CModelData::GetTextureListCount() const
{
    return BlockCount(m_nTextureLists);
}

const S_MODEL_TEXTURE_LIST* CModelData::GetTextureList(uint32_t index) const
{
    if (index >= GetTextureListCount())
        return nullptr;
    // Records lie inline after the count: list 2 starts at 4 + 2 x 104 = 212 bytes into the
    // section.
    return reinterpret_cast<const S_MODEL_TEXTURE_LIST*>(At<uint8_t>(m_nTextureLists) + 4) + index;
}

uint32_t CModelData::GetSubmeshCount() const
{
    return BlockCount(m_nSubmeshes);
}

const S_MODEL_SUBMESH* CModelData::GetSubmesh(uint32_t index) const
{
    if (index >= GetSubmeshCount())
        return nullptr;
    // Submeshes vary in length with their trailing items, so they need the offset table.
    return At<S_MODEL_SUBMESH>(Table(m_nSubmeshes)[index]);
}

uint32_t CModelData::GetShapeGroupCount() const
{
    return BlockCount(m_nShapes);
}

const S_MODEL_SHAPE_GROUP* CModelData::GetShapeGroup(uint32_t index) const
{
    if (index >= GetShapeGroupCount())
        return nullptr;
    return reinterpret_cast<const S_MODEL_SHAPE_GROUP*>(At<uint8_t>(m_nShapes) + 4) + index;
}

uint32_t CModelData::GetPonytailCount() const
{
    return BlockCount(m_nPonytails);
}

const S_MODEL_PONYTAIL* CModelData::GetPonytail(uint32_t index) const
{
    if (index >= GetPonytailCount())
        return nullptr;
    return reinterpret_cast<const S_MODEL_PONYTAIL*>(At<uint8_t>(m_nPonytails) + 4) + index;
}

uint32_t CModelData::GetClothCount() const
{
    return BlockCount(m_nCloth);
}

const S_MODEL_CLOTH* CModelData::GetCloth(uint32_t index) const
{
    if (index >= GetClothCount())
        return nullptr;
    return reinterpret_cast<const S_MODEL_CLOTH*>(At<uint8_t>(m_nCloth) + 4) + index;
}

}  // namespace qel2
