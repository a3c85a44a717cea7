/*
 * Turns a mesh group of one queue item into shader state and Direct3D 9 draws. Both public draw
 * calls run the same loop: for each submesh it sets bones, light record, textures and named
 * constants, commits the shader, then binds streams and draws. The caller's S_PART_DRAW_STATE says
 * what to draw and remembers what was set last, so unchanged steps can be skipped. The bone
 * palette, the instance flag, the light switch and the counters are static and so shared by all
 * callers.
 */
#include "Client/Render/Field/ModelPartDrawer.h"

#include <cstring>

#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Shaders/ParamBlock.h"
#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Client/Render/Passes/RenderQueue.h"

bool CModelPartDrawer::s_bLightOverride = false;
int32_t CModelPartDrawer::s_nSkinRowMode = 0;
bool CModelPartDrawer::s_bInstancesBound = false;
float CModelPartDrawer::s_afPalette[kBonePaletteMatrices * 12] = {};
S_PART_DRAW_STATS CModelPartDrawer::s_Stats = {0, 0, 0, 0};

namespace {

constexpr uint32_t kSubmeshNoSkinning = 0x2;
constexpr uint32_t kSubmeshOwnLights = 0x1;
// One less than the name buffer in ApplyNamedConstants, which leaves room for the terminating
// zero.
constexpr uint32_t kMaxNameBytes = 63;

const S_MATRIX44 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Bytes of one element of a row type. An unknown type gives 0, which SetShaderConstant takes as a
// reason to refuse the row.
uint32_t TypeBytes(uint32_t type)
{
    switch (type) {
    case PARAM_FLOAT: return 4;
    case PARAM_FLOAT2: return 8;
    case PARAM_FLOAT3: return 12;
    case PARAM_FLOAT4: return 16;
    case PARAM_INT:
    case PARAM_BOOL: return 4;
    case PARAM_MATRIX: return 64;
    default: return 0;
    }
}

// Node matrix of a bone word: sign bit set = the linked model's nodes. Null outside the array.
const S_MATRIX44* BoneNode(const S_MATRIX44* nodes, const S_MATRIX44* linkedNodes, const qel2::CModelInstance* model,
                           uint32_t word)
{
    // The low 31 bits are the node index: word 0x80000005 means node 5 of the linked model, word 5
    // means node 5 of the model itself.
    const uint32_t n = word & 0x7FFFFFFFu;
    if (word & 0x80000000u) {
        const qel2::CModelInstance* linked = model->GetParent();
        return linked && linkedNodes && n < linked->GetMatrixCount() ? linkedNodes + n : nullptr;
    }
    return nodes && n < model->GetMatrixCount() ? nodes + n : nullptr;
}

// Reference matrix of a bone-list entry: sign bit set = the linked model's geometry.
const S_MATRIX44* ReferenceMatrix(const qel2::CModelData* geometry, const qel2::CModelData* linked, uint32_t word)
{
    const qel2::CModelData* from = (word & 0x80000000u) ? linked : geometry;
    const uint32_t n = word & 0x7FFFFFFFu;
    // The conditional binds loosest, so a missing geometry, a missing matrix array and an index
    // past its end all give null.
    return from && from->GetMatrices() && n < from->GetMatrixCount() ? from->GetMatrices() + n : nullptr;
}

// The skinning mode's extra key of an alpha-form group: word 2 of the cloth record the group draws
// (its count of 48-byte entries), 0 without that record. The key is a byte: larger counts stay
// non-zero.
uint8_t ClothSkinningKey(const qel2::CModelData& geometry, uint32_t record)
{
    const qel2::S_MODEL_CLOTH* cloth = geometry.GetCloth(record);
    if (!cloth)
        return 0;
    // A plain cast of 0x100 would give 0 and look like a missing record, so counts above 255 are
    // held at 255.
    return static_cast<uint8_t>(cloth->anData[2] > 0xFF ? 0xFF : cloth->anData[2]);
}

}  // namespace

// Forgets what was set last but leaves the group, model and item alone. With the shader pointer
// null, the bone check cannot match on the next draw.
void ResetPartDrawCache(S_PART_DRAW_STATE* state)
{
    state->pBoneItem = nullptr;
    state->pLightItem = nullptr;
    state->pBoneList = nullptr;
    state->pLightRecord = nullptr;
    state->pMaterial = nullptr;
    state->pTextures = nullptr;
    state->pShader = nullptr;
    state->nTextureOffset = -1;
}

void CModelPartDrawer::DrawModelPart(S_PART_DRAW_STATE* state, qel2::CDX9GraphicsDevice* device, qel2::CShader* shader)
{
    Draw(state, device, shader, false);
}

void CModelPartDrawer::DrawModelPartAlpha(S_PART_DRAW_STATE* state, qel2::CDX9GraphicsDevice* device,
                                          qel2::CShader* shader)
{
    Draw(state, device, shader, true);
}

void CModelPartDrawer::Draw(S_PART_DRAW_STATE* state, qel2::CDX9GraphicsDevice* device, qel2::CShader* shader,
                            bool alpha)
{
    const S_QUEUE_DRAW_ITEM* item = state->pItem;
    qel2::CModelInstance* model = state->pModel;
    const qel2::S_MODEL_ITEM* group = state->pGroup;
    if (!item || !model || !group || !shader || !device)
        return;
    const qel2::CModelData* geometry = model->GetModelData();
    if (!geometry)
        return;
    const qel2::S_MODEL_DRAW_INPUTS& inputs = model->GetDrawInputs();
    // Done once for the group, as its submeshes share the instance streams. With a count of 0 the
    // flag keeps its older value, which is harmless because BindPartStreams tests the count first.
    if (item->nInstanceCount != 0)
        BindInstanceStreams(state, device);

    // The group's palette slice of the external matrices, when the model has them.
    const float* external = nullptr;
    uint32_t externalLeft = 0;
    if (item->pExternalPalette) {
        external = item->pExternalPalette;
        // Matrices left from the group's offset on. With 100 external matrices and an offset of
        // 90, 10 are left and the cursor starts at float 1080; an offset past the end leaves 0 and
        // keeps the cursor at the start.
        externalLeft = inputs.nExternalCount > group->nPaletteOffset ? inputs.nExternalCount - group->nPaletteOffset : 0;
        external += size_t(group->nPaletteOffset < inputs.nExternalCount ? group->nPaletteOffset : 0) * 12;
    }
    const uint8_t alphaKey = alpha ? ClothSkinningKey(*geometry, group->nWord5) : 0;

    for (uint32_t s = 0; s < group->nSubmeshCount; ++s) {
        const qel2::S_MODEL_SUBMESH* batch = geometry->GetSubmesh(group->GetSubmeshes()[s]);
        if (!batch)
            continue;
        // The cursor and the remainder go by address, so each submesh continues where the one
        // before it stopped. A null cursor address selects the palette built from node matrices.
        ApplyBoneList(state, batch, shader, item->pExternalPalette ? &external : nullptr, &externalLeft, alphaKey);
        SelectLightRows(state, batch, shader);
        const qel2::S_MODEL_TEXTURE_LIST* material = geometry->GetTextureList(batch->anWord[6]);
        // The shader is not part of this test, so the cache has to be reset before another shader
        // is used, or that shader would miss its layers.
        if (material != state->pMaterial || inputs.pTextures != state->pTextures ||
            inputs.nTextureOffset != state->nTextureOffset) {
            SetMaterial(shader, material, inputs.pTextures, inputs.nTextureOffset);
            state->pMaterial = material;
            state->pTextures = inputs.pTextures;
            state->nTextureOffset = inputs.nTextureOffset;
        }
        ApplyNamedConstants(batch, shader, geometry);
        // The commit comes after the last constant is set and before BindPartStreams, which issues
        // the draws.
        shader->Commit();
        BindPartStreams(state, batch, device, geometry);
        // Set last, because the bone and light steps above compare it with the current shader to
        // find out whether their constants already went to it.
        state->pShader = shader;
    }
}

// Sets the skinning mode for each submesh, then uploads its matrices unless the cache shows they
// are already in place. The mode is sent even when the upload is skipped, since weights and flags
// can differ between submeshes that share a bone list.
void CModelPartDrawer::ApplyBoneList(S_PART_DRAW_STATE* state, const qel2::S_MODEL_SUBMESH* batch,
                                     qel2::CShader* shader, const float** externalCursor, uint32_t* externalLeft,
                                     uint8_t alphaKey)
{
    const qel2::CModelInstance* model = state->pModel;
    const qel2::CModelData* geometry = model->GetModelData();
    uint32_t count = 0;
    const uint32_t* entries = geometry->GetPalette(batch->anWord[2], &count);
    if (!entries)
        count = 0;
    // The palette holds 64 matrices.
    if (count > kBonePaletteMatrices)
        count = kBonePaletteMatrices;
    const uint32_t weights = batch->anWord[4] > 3 ? 3 : batch->anWord[4];
    // A submesh flagged as unskinned reports 0 bones to the shader, yet its bone list is still
    // handled below.
    shader->SetSkinning(weights, (batch->anWord[0] & kSubmeshNoSkinning) ? 0 : count, alphaKey, 0);

    // Moves the external cursor past this submesh's matrices, also when nothing is uploaded, so
    // that the next one finds its own slice: after a submesh of 20 bones, one of 30 reads matrices
    // 20 to 49. The step never exceeds what is left.
    auto advance = [&]() {
        if (externalCursor && *externalCursor) {
            const uint32_t step = count < *externalLeft ? count : *externalLeft;
            *externalCursor += size_t(step) * 12;
            *externalLeft -= step;
        }
    };
    // The item is compared as well as the list, because the same list gives other matrices with
    // another item's nodes. With no bones the cache is left as it is and still describes the last
    // upload.
    if (count == 0 || (state->pBoneItem == state->pItem && state->pBoneList == entries && state->pShader == shader)) {
        advance();
        return;
    }
    qel2::CShaderStateManager* manager = shader->GetStateManager();
    CParamBlock* transforms = manager ? manager->GetBlock(qel2::SSB_TRANSFORMS) : nullptr;
    if (externalCursor && *externalCursor) {
        // The palette is handed over before the cursor moves, and clipped to the matrices left.
        UseExternalPalette(transforms, count < *externalLeft ? count : *externalLeft, *externalCursor);
        advance();
    } else {
        // Each bone-list entry takes three words, hence the step of 3.
        for (uint32_t i = 0; i < count; ++i)
            SetBoneMatrix(i, BoneMatrix(model, state->pItem->pNodes, state->pItem->pLinkedNodes, entries + i * 3));
        UploadBonePalette(transforms, 0, count);
    }
    state->pBoneItem = state->pItem;
    state->pBoneList = entries;
}

// Sends one 16-word light record as a matrix to the shader's accessory block. Without the override
// the record goes out unchanged; with it, a copy is filled from the model's light words first. An
// index outside the table leaves the rows as they were.
void CModelPartDrawer::SelectLightRows(S_PART_DRAW_STATE* state, const qel2::S_MODEL_SUBMESH* batch,
                                       qel2::CShader* shader)
{
    qel2::CModelInstance* model = state->pModel;
    // The flag decides whose table the index refers to: the model's own or the linked model's.
    const qel2::CModelData* from =
        (batch->anWord[0] & kSubmeshOwnLights) ? model->GetModelData() : model->GetLinkedModelData();
    if (!from || !from->GetRecords1() || batch->anWord[3] >= from->GetRecord1Count())
        return;
    // Records are 64 bytes, so index 3 starts at byte 192. Word 7 is read below as an integer row
    // number, and the low half of word 15 as the kind.
    const uint32_t* record = reinterpret_cast<const uint32_t*>(from->GetRecords1() + size_t(batch->anWord[3]) * 64);
    CParamBlock* block = shader->GetAccessoryBlock();
    if (!s_bLightOverride) {
        if (record == state->pLightRecord && shader == state->pShader)
            return;
        if (block)
            block->SetMatrix(static_cast<int32_t>(record[7]), reinterpret_cast<const float*>(record));
        ++s_Stats.nLightRows;
        state->pLightRecord = record;
        return;
    }
    // Adjusted values depend on the model too, so the same record may be reused only for the same
    // model. The cached item is dereferenced here and must therefore still exist.
    if (record == state->pLightRecord && state->pLightItem && state->pLightItem->pModel == model)
        return;
    // The record adjusted from the model's light words.
    float copy[kLightRecordWords];
    // The record belongs to shared model data, so only a local copy is changed.
    std::memcpy(copy, record, sizeof(copy));
    const qel2::S_MODEL_DRAW_INPUTS& in = model->GetDrawInputs();
    if (in.nLightSlots != 0) {
        const uint32_t kind = record[15] & 0xFFFF;
        // Copies n light words over the copy. The calls below write words 0 to 2, 4 to 6 and 8 to
        // 10 only, so the row number in word 7 and the kind in word 15 survive.
        auto take = [&](int to, int from, int n) {
            for (int k = 0; k < n; ++k)
                copy[to + k] = in.afLightWords[from + k];
        };
        // The kind picks the source block: kind 0 puts words 28 to 30 into the first two rows and
        // 32 to 34 into the third. Kind 2 leaves the third row as recorded, and other kinds change
        // no row here.
        if (kind == 0) {
            take(0, 28, 3);
            take(4, 28, 3);
            take(8, 32, 3);
        } else if (kind == 1) {
            take(0, 36, 3);
            take(4, 36, 3);
            take(8, 40, 3);
        } else if (kind == 2) {
            take(0, 44, 3);
            take(4, 44, 3);
        }
    }
    // Outside the slot test, so this word is replaced even when the model has no light slots.
    copy[3] = in.afLightWords[61];
    if (block)
        block->SetMatrix(static_cast<int32_t>(record[7]), copy);
    ++s_Stats.nLightRows;
    state->pLightRecord = record;
    // Stored for its model pointer, which the override check above compares.
    state->pLightItem = state->pItem;
}

void CModelPartDrawer::ApplyNamedConstants(const qel2::S_MODEL_SUBMESH* batch, qel2::CShader* shader,
                                           const qel2::CModelData* geometry)
{
    uint32_t count = 0;
    const qel2::S_MODEL_PARAM* params = geometry->GetParamSet(batch->anWord[5], &count);
    for (uint32_t i = 0; params && i < count; ++i) {
        const qel2::S_MODEL_PARAM& p = params[i];
        // Kind 0 sets a constant row. Kind 1 goes to the shader's sampler/texture constant
        // setter, whose effect nothing describes, so it sets nothing, as other kinds do.
        if (p.nC != 0 || p.nNameLength == 0 || p.nNameLength > kMaxNameBytes || !p.nName || !p.nValue)
            continue;
        // The stored name comes with a length, so it is copied and terminated before it is used as
        // a C string.
        char name[kMaxNameBytes + 1];
        std::memcpy(name, geometry->At<char>(p.nName), p.nNameLength);
        name[p.nNameLength] = 0;
        // The result is ignored: a constant the shader does not have is passed over and the rest
        // are still set.
        SetShaderConstant(shader, static_cast<int32_t>(p.nD), p.nValueSize, geometry->At<uint8_t>(p.nValue), name);
    }
}

// Binds the submesh's declaration, vertex streams and indices, then draws its primitive ranges. It
// returns false only when the declaration or the index stream is missing; skipped ranges still
// give true.
bool CModelPartDrawer::BindPartStreams(const S_PART_DRAW_STATE* state, const qel2::S_MODEL_SUBMESH* batch,
                                       qel2::CDX9GraphicsDevice* device, const qel2::CModelData* geometry)
{
    const uint32_t layout = batch->anWord[1];
    qel2::CDX9VertexDeclaration* declaration = geometry->GetLayoutDeclaration(layout);
    qel2::CDX9IndexStream* indices = geometry->GetIndexStream(batch->anWord[7]);
    if (!declaration || !indices)
        return false;
    device->SetVertexDeclaration(declaration);
    uint32_t streams = 0;
    const uint32_t* buffers = geometry->GetLayoutBuffers(layout, &streams);
    for (uint32_t i = 0; buffers && i < streams && i < 16; ++i)
        device->SetVertexStream(i, geometry->GetVertexStream(buffers[i]), geometry->GetVertexStride(buffers[i]), 0);
    if (device->GetCurrentIndexStream() != indices)
        device->SetIndexStream(indices);
    // Vertices every bound stream holds: a range may use no more.
    uint64_t vertices = buffers && streams ? ~uint64_t(0) : 0;
    // The shortest stream sets the limit: 4800 bytes at stride 32 hold 150 vertices and 1600 bytes
    // at stride 16 hold 100, so 100 counts. A missing stream or a zero stride gives 0 and rules
    // out ranges that use vertices.
    for (uint32_t i = 0; buffers && i < streams && i < 16; ++i) {
        const qel2::CDX9VertexStream* stream = geometry->GetVertexStream(buffers[i]);
        const uint32_t stride = geometry->GetVertexStride(buffers[i]);
        const uint64_t n = stream && stride ? stream->GetSize() / stride : 0;
        if (n < vertices)
            vertices = n;
    }
    const uint64_t indexCount = indices->GetElementCount();
    const uint32_t* ranges = batch->GetItems();
    const bool instanced = state->pModel->GetDrawInputs().pInstanceData != nullptr;
    for (uint32_t r = 0; r < batch->anWord[8]; ++r) {
        // A range is five words: the primitive type, a pair checked against the vertices and a
        // pair checked against the indices. The sums are made in 64 bits, so 0xFFFFFFFF plus 1 is
        // rejected and does not wrap to 0.
        const uint32_t* w = ranges + size_t(r) * 5;
        // Ranges outside the index or vertex streams are not drawn.
        if (w[0] > 5 || uint64_t(w[3]) + w[4] > indexCount || uint64_t(w[1]) + w[2] > vertices)
            continue;
        // The model's instance data, not the count, selects instancing, so such a model with no
        // instances or with unbound streams draws nothing and does not fall back to a plain draw.
        if (instanced) {
            if (state->pItem->nInstanceCount <= 0 || !s_bInstancesBound)
                continue;
            device->DrawInstanced(w[0], static_cast<uint32_t>(state->pItem->nInstanceCount));
        } else {
            device->DrawIndexed(w[0], w[1], w[2], w[3], w[4]);
        }
        ++s_Stats.nDraws;
    }
    return true;
}

void CModelPartDrawer::BindInstanceStreams(const S_PART_DRAW_STATE* state, qel2::CDX9GraphicsDevice* device)
{
    // Cleared first, so that every early return below leaves the instanced draws disabled.
    s_bInstancesBound = false;
    const qel2::S_MODEL_INSTANCE_DATA* data = state->pModel->GetDrawInputs().pInstanceData;
    if (!data || data->nSet > 1 || data->nStreamCount > qel2::kInstanceStreamCount)
        return;
    // First and count are read as unsigned 16-bit values. First 10 and count 5 give a last of 15;
    // at stride 64 the stream must hold 960 bytes and is bound at byte 640.
    const uint32_t first = static_cast<uint16_t>(state->pItem->nFirstInstance);
    const uint64_t last = uint64_t(first) + static_cast<uint16_t>(state->pItem->nInstanceCount);
    // Every stream must hold the instances drawn, or none is bound and nothing is drawn.
    for (uint32_t i = 0; i < data->nStreamCount; ++i) {
        const qel2::CDX9VertexStream* stream = data->apStreams[data->nSet][i];
        if (!stream || data->anSlots[i] >= 16 || uint64_t(data->anStrides[data->nSet][i]) * last > stream->GetSize())
            return;
    }
    for (uint32_t i = 0; i < data->nStreamCount; ++i) {
        const uint32_t stride = data->anStrides[data->nSet][i];
        device->SetVertexStream(data->anSlots[i], data->apStreams[data->nSet][i], stride,
                                static_cast<uint32_t>(uint64_t(stride) * first));
    }
    s_bInstancesBound = true;
}

// ---------------------------------------------------------------------------------------------
// Constants, palette and material

bool CModelPartDrawer::NamesEqual(const char* a, const char* b)
{
    // A null name equals nothing, not even another null.
    return a && b && std::strcmp(a, b) == 0;
}

int32_t CModelPartDrawer::FindConstant(const CParamBlock* block, int32_t hint, const char* name)
{
    if (!block)
        return -1;
    if (!name) {
        // Without a name only the global index can answer.
        const uint32_t global = static_cast<uint32_t>(hint) & 0xFF;
        // Hint 0x105 gives row 5 if the block has more than five rows; a negative hint gives -1.
        return hint >= 0 && global < block->GetRowCount() ? static_cast<int32_t>(global) : -1;
    }
    return block->FindRow(hint, name);
}

bool CModelPartDrawer::SetShaderConstant(qel2::CShader* shader, int32_t hint, uint32_t bytes, const void* values,
                                         const char* name)
{
    CParamBlock* block = shader ? shader->GetAccessoryBlock() : nullptr;
    const int32_t row = FindConstant(block, hint, name);
    if (row < 0 || !values)
        return false;
    const S_PARAM_ROW* r = block->GetRow(row);
    const uint32_t size = r ? TypeBytes(r->nType) : 0;
    // Too few bytes for one element would make the setter read past the values.
    if (!size || bytes < size)
        return false;
    // A single row ignores surplus bytes. An array row takes whole elements only: 40 bytes for a
    // FLOAT4 row set two elements and drop the last 8 bytes.
    if (r->nArrayCount == 0)
        block->SetValue(row, r->nType, values);
    else
        block->SetArrayByType(row, r->nType, bytes / size, values);
    return true;
}

void CModelPartDrawer::SetBoneMatrix(uint32_t i, const S_MATRIX44& m)
{
    if (i >= kBonePaletteMatrices)
        return;
    // Changes only the static palette; the shader sees it after UploadBonePalette.
    PackBoneMatrix(s_afPalette + size_t(i) * 12, m);
}

void CModelPartDrawer::PackBoneMatrix(float* out, const S_MATRIX44& m)
{
    // Transposes while packing, so m[3][0], m[3][1] and m[3][2] end up as the fourth float of the
    // three rows. Column 3 of m is dropped, which makes 12 floats of 16.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 4; ++c)
            out[row * 4 + c] = m.m[c][row];
}

S_MATRIX44 CModelPartDrawer::BoneMatrix(const qel2::CModelInstance* model, const S_MATRIX44* nodes,
                                        const S_MATRIX44* linkedNodes, const uint32_t* entry)
{
    const uint32_t r = entry[0], e = entry[1], f = entry[2];
    // Whole words are compared, sign bit included, so node 5 of the model and node 5 of the linked
    // model count as different. The reference word is not used here.
    if (e == f) {
        const S_MATRIX44* m = BoneNode(nodes, linkedNodes, model, e);
        return m ? *m : kIdentity;
    }
    const S_MATRIX44* node = BoneNode(nodes, linkedNodes, model, f);
    const S_MATRIX44* reference = ReferenceMatrix(model->GetModelData(), model->GetLinkedModelData(), r);
    S_MATRIX44 bone = kIdentity;
    // Both factors are needed; with only one of them the bone stays identity.
    if (node && reference)
        MatrixMultiply(&bone, *node, *reference);
    return bone;
}

void CModelPartDrawer::UploadBonePalette(CParamBlock* transforms, uint32_t first, uint32_t count)
{
    ++s_Stats.nPaletteUploads;
    if (!transforms || first >= kBonePaletteMatrices)
        return;
    // The subtraction cannot wrap, as first is already known to be below 64. First 60 with count
    // 10 becomes count 4.
    if (count > kBonePaletteMatrices - first)
        count = kBonePaletteMatrices - first;
    // The whole palette is given as the source, but only the touched part is marked, in rows of
    // three per matrix: first 2 and count 5 mark 15 rows from row 6.
    transforms->SetArray(qel2::TR_L2W, s_afPalette, sizeof(s_afPalette));
    transforms->MarkRange(qel2::TR_L2W, first * 3, count * 3);
}

void CModelPartDrawer::UseExternalPalette(CParamBlock* transforms, uint32_t count, const float* data)
{
    ++s_Stats.nPaletteUploads;
    if (!transforms || !data || count == 0)
        return;
    if (count > kBonePaletteMatrices)
        count = kBonePaletteMatrices;
    // A matrix is 12 floats or 48 bytes, so 20 matrices are 960 bytes and 60 rows. The data goes
    // to the block directly and the static palette is not changed.
    transforms->SetArray(qel2::TR_L2W, const_cast<float*>(data), count * 48);
    transforms->MarkRange(qel2::TR_L2W, 0, count * 3);
}

bool CModelPartDrawer::SetMaterial(qel2::CShader* shader, const qel2::S_MODEL_TEXTURE_LIST* material,
                                   qel2::CDX9TexContext* textures, int32_t offset)
{
    ++s_Stats.nMaterials;
    if (!shader)
        return false;
    // Each texture item of the material becomes a layer on the next fixed stage; items naming a
    // texture outside the set (after the offset) are left out.
    qel2::S_SHADER_TEXTURE_LAYERS layers = {};
    layers.nExtraLayer = -1;
    // A null material gives no layers but is still sent, so the shader gets an empty list.
    const uint32_t n = material ? (material->nCount < qel2::kMaxTextureListItems ? material->nCount
                                                                                  : qel2::kMaxTextureListItems)
                                : 0;
    for (uint32_t t = 0; t < n; ++t) {
        // Added in 64 bits so that a negative offset shows up as a negative number. The upper
        // bound is needed because the layer keeps the number in 16 bits.
        const int64_t texture = int64_t(material->anItems[t][0]) + offset;
        if (texture < 0 || texture > 0xFFFF || (textures && uint64_t(texture) >= textures->GetTextureCount()))
            continue;
        // Indexed by the layers kept and not by t, so a skipped item leaves no gap: if items 0 and
        // 2 are usable they become layers 0 and 1.
        qel2::S_SHADER_TEXTURE_LAYER& layer = layers.aLayers[layers.nCount];
        layer.nTexture = static_cast<uint16_t>(texture);
        layer.nCoord = static_cast<uint16_t>(layers.nCount);
        layer.nSlot = static_cast<uint16_t>(layers.nCount);
        layer.nColourOp = static_cast<int16_t>(material->anItems[t][1]);
        layer.nAlphaOp = static_cast<int16_t>(material->anItems[t][2]);
        ++layers.nCount;
    }
    layers.nFixed = layers.nCount;
    // The offset is already in the texture numbers.
    return shader->SetTextureLayers(&layers, textures, 0);
}
