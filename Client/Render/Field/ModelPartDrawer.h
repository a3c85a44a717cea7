#pragma once
// Draws one queue entry: every submesh of a mesh-group item of a model part. For each submesh it
// uploads the bone palette, sends the light record, applies the material, sets the named
// constants, commits the shader and issues the indexed draws (instanced where the model has
// instance streams). What it set last (bone list, light record, material, shader) is cached so
// consecutive submeshes of one draw item repeat none of it.
//
// Model data indices are checked: a bone list of more than 64 entries is clipped to 64; entries
// naming nodes, reference matrices or textures outside their arrays are left at identity or
// skipped; submeshes, layouts, palettes, light records and streams outside their tables are not
// drawn, nor are primitive ranges past the index or vertex streams, nor instances past the
// instance streams.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

namespace qel2 {
class CDX9GraphicsDevice;
class CDX9TexContext;
class CModelData;
class CModelInstance;
class CShader;
struct S_MODEL_ITEM;
struct S_MODEL_SUBMESH;
struct S_MODEL_TEXTURE_LIST;
}  // namespace qel2

class CParamBlock;
struct S_QUEUE_DRAW_ITEM;

constexpr uint32_t kBonePaletteMatrices = 64;
constexpr uint32_t kLightRecordWords = 16;

// The part drawer's state and cache (the front of the range state the queue drawing keeps).
struct S_PART_DRAW_STATE {
    const qel2::S_MODEL_ITEM* pGroup;
    qel2::CModelInstance* pModel;
    const S_QUEUE_DRAW_ITEM* pItem;
    // Cache: cleared before each shader pass.
    const S_QUEUE_DRAW_ITEM* pBoneItem;
    const S_QUEUE_DRAW_ITEM* pLightItem;
    const uint32_t* pBoneList;
    const uint32_t* pLightRecord;
    const qel2::S_MODEL_TEXTURE_LIST* pMaterial;
    qel2::CDX9TexContext* pTextures;
    qel2::CShader* pShader;
    int32_t nTextureOffset;  // -1 after a reset
};

void ResetPartDrawCache(S_PART_DRAW_STATE* state);

// Counts of the work the drawer did (for tests and benches).
struct S_PART_DRAW_STATS {
    uint32_t nPaletteUploads;
    uint32_t nLightRows;
    uint32_t nMaterials;
    uint32_t nDraws;
};

class CModelPartDrawer {
public:
    // Opaque forms (0 and 2) and the alpha form (1).
    static void DrawModelPart(S_PART_DRAW_STATE* state, qel2::CDX9GraphicsDevice* device, qel2::CShader* shader);
    static void DrawModelPartAlpha(S_PART_DRAW_STATE* state, qel2::CDX9GraphicsDevice* device, qel2::CShader* shader);

    // The actor renderer's switch: light records adjusted from each model's light words.
    static void SetLightOverride(bool on) { s_bLightOverride = on; }
    static bool GetLightOverride() { return s_bLightOverride; }
    // Which shader rows receive a part's skin diffuse and specular colours: mode 0 (the shader
    // variants) rows 5 and 6, after the five scattering rows; mode 1 (fixed function) rows 0
    // and 1, "SknDif" and "SknSpc". The actor renderer sets it as it binds its shaders.
    static void SetSkinRowMode(int32_t mode) { s_nSkinRowMode = mode == 1 ? 1 : 0; }
    static int32_t GetSkinRowMode() { return s_nSkinRowMode; }
    static int32_t GetSkinDiffuseRow() { return s_nSkinRowMode == 1 ? 0 : 5; }
    static int32_t GetSkinSpecularRow() { return s_nSkinRowMode == 1 ? 1 : 6; }

    // Named constants of a shader's accessory block. FindConstant: the hint's low byte is a row
    // index (the answer when name is null and the row exists), its high bits an index within a
    // descriptor node; -1 when nothing matches, and for a null name with a hint past the rows.
    static int32_t FindConstant(const CParamBlock* block, int32_t hint, const char* name);
    static bool NamesEqual(const char* a, const char* b);
    // Sets a row of the shader's accessory block from bytes of values (an array row takes as
    // many elements as the bytes hold); false when no row matches or the bytes are too few.
    static bool SetShaderConstant(qel2::CShader* shader, int32_t hint, uint32_t bytes, const void* values,
                                  const char* name);

    // Bone palette: row 0 ("mL2W") of the state manager's transform block, 64 matrices of
    // three rows. SetBoneMatrix(i >= 64) is ignored.
    static void SetBoneMatrix(uint32_t i, const S_MATRIX44& m);
    // One palette matrix: the first three columns of m as three rows of four floats.
    static void PackBoneMatrix(float* out, const S_MATRIX44& m);
    // The bone matrix of a bone-list entry {r, e, f} over a model's node matrices and its linked
    // model's (sign bit of e and f): node e when e = f, else node f after reference matrix r;
    // identity where a node or the reference is missing.
    static S_MATRIX44 BoneMatrix(const qel2::CModelInstance* model, const S_MATRIX44* nodes,
                                 const S_MATRIX44* linkedNodes, const uint32_t* entry);
    static void UploadBonePalette(CParamBlock* transforms, uint32_t first, uint32_t count);
    static void UseExternalPalette(CParamBlock* transforms, uint32_t count, const float* data);
    static const float* GetBonePalette() { return s_afPalette; }

    // Copies the material into the shader's draw inputs (texture numbers moved by offset);
    // false when the shader refused it.
    static bool SetMaterial(qel2::CShader* shader, const qel2::S_MODEL_TEXTURE_LIST* material,
                            qel2::CDX9TexContext* textures, int32_t offset);

    static const S_PART_DRAW_STATS& GetStats() { return s_Stats; }
    static void ResetStats() { s_Stats = S_PART_DRAW_STATS{0, 0, 0, 0}; }

private:
    static void Draw(S_PART_DRAW_STATE* state, qel2::CDX9GraphicsDevice* device, qel2::CShader* shader, bool alpha);
    static void ApplyBoneList(S_PART_DRAW_STATE* state, const qel2::S_MODEL_SUBMESH* batch, qel2::CShader* shader,
                              const float** externalCursor, uint32_t* externalLeft, uint8_t alphaKey);
    static void SelectLightRows(S_PART_DRAW_STATE* state, const qel2::S_MODEL_SUBMESH* batch, qel2::CShader* shader);
    static void ApplyNamedConstants(const qel2::S_MODEL_SUBMESH* batch, qel2::CShader* shader,
                                    const qel2::CModelData* geometry);
    static bool BindPartStreams(const S_PART_DRAW_STATE* state, const qel2::S_MODEL_SUBMESH* batch,
                                qel2::CDX9GraphicsDevice* device, const qel2::CModelData* geometry);
    static void BindInstanceStreams(const S_PART_DRAW_STATE* state, qel2::CDX9GraphicsDevice* device);

    static bool s_bLightOverride;
    static int32_t s_nSkinRowMode;
    static bool s_bInstancesBound;
    static float s_afPalette[kBonePaletteMatrices * 12];
    static S_PART_DRAW_STATS s_Stats;
};
