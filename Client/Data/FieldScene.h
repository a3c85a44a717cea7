#pragma once
// What the field renderer reads of the loaded field: the placed objects in id order with their
// models, the second object map, the sound-and-effect points, the blocks the last cull saw (each
// a list of {block id, offset} pairs that resolve to objects or to terrain pieces), the terrain
// pieces with their layers, and the few counts and kinds that size and steer the field passes.
// The field task implements it and the game set-up installs it; tests install fixture fields.
// With nothing installed there is no field: no objects, no blocks, no terrain.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"
#include "Client/Data/Formats/FieldTree.h"

namespace qel2 {
class CCamera;
class CModelInstance;
class CDX9IndexStream;
class CDX9Texture;
class CDX9VertexStream;
struct S_DX9_TEX_ENTRY;
} // namespace qel2

// Material kinds of model parts: 0..44 index the map-object submit table; parts of any other
// kind are not drawn.
constexpr int32_t kFieldMaterialKinds = 45;

// One drawable part of a placed object's model.
struct S_FIELD_MODEL_PART {
    int32_t nMaterialKind = 0;                 // 0..44
    qel2::CModelInstance* pInstance = nullptr; // what a render queue draws; null while not loaded
    uint32_t nPass = 0;                        // part-list pass the queue reads (0 or 1)
    uint32_t nPrimitiveGroups = 0;             // opaque plus alpha groups of the drawn mesh level
    S_VECTOR4 vColour = {1.0f, 1.0f, 1.0f, 1.0f}; // written by the renderer before submission
    float fAlpha = 1.0f;                       // written by the renderer before submission
};

// Size classes of placed objects for the distance fade.
enum EFieldSizeClass : int32_t {
    FIELD_SIZE_FADES = 0, // fades out between 9900 and 11000 units
    FIELD_SIZE_KEEPS = 1, // never fades
};

// The per-frame drawing values of a placed object's model; the renderer reads and writes them.
struct S_FIELD_MODEL_STATE {
    float fDistance = 0.0f;      // to the camera's eye, from UpdateDistance
    float fFadeAlpha = 1.0f;     // 0 = invisible
    float fFadeTarget = 1.0f;
    float fAlpha = 1.0f;         // the model's own alpha (below 1 defers its decal parts)
    float fShaderBlend = 1.0f;   // weight of the near shader against the second shader
    int32_t nSizeClass = FIELD_SIZE_FADES;
    int32_t nSpecialCode = 0;    // non-zero: drawn by the special-object (water) pass
    bool bAlternateSet = false;  // the second shader comes from its alternate set
    bool bSplit = false;         // only the base kinds are drawn (far animated parts)
    bool bInView = false;
    bool bAllPartsLoaded = true;
};

// The model of a placed object.
class IFieldModel {
public:
    virtual ~IFieldModel() = default;

    virtual S_FIELD_MODEL_STATE& GetState() = 0;
    virtual uint32_t GetPartCount() const = 0;
    // Part index below GetPartCount(); null outside.
    virtual S_FIELD_MODEL_PART* GetPart(uint32_t index) = 0;
    // World-space bounding sphere (centre, radius) and box (min, max).
    virtual void GetBounds(S_VECTOR4& centre, float& radius, S_VECTOR4& boxMin, S_VECTOR4& boxMax) const = 0;
    // Advances the model's own animation.
    virtual void Animate(float seconds) = 0;
    // Distance from the camera's eye into the state.
    virtual void UpdateDistance(const qel2::CCamera& camera) = 0;
    // Level of detail and time update of a model about to be drawn.
    virtual void Update(float seconds) = 0;
    // The glow value g that tints its parts (g, g, g, 1).
    virtual float GetGlowValue() const = 0;
};

// One textured layer of a terrain piece: an index range of a strip over the piece's vertices.
struct S_TERRAIN_LAYER {
    qel2::CDX9Texture* pTexture = nullptr;
    int32_t nRotationType = 0; // 0..7 (other values use their low three bits)
    int32_t nTiling = 8;       // repeats across the piece; 0 and above 8 use scale 8
    uint32_t nStartIndex = 0;
    uint32_t nIndexCount = 0;  // indices of the strip
    uint32_t nMinVertex = 0;
    uint32_t nVertexCount = 0;
    qel2::CDX9IndexStream* pIndices = nullptr; // the layer's own indices; null: the stream's
    qel2::S_DX9_TEX_ENTRY* pTextureEntry = nullptr; // a loaded texture's entry; null: pTexture's
};

// A stream of 36-byte terrain vertices with its index stream and its layers.
struct S_TERRAIN_STREAM {
    qel2::CDX9VertexStream* pVertices = nullptr;
    qel2::CDX9IndexStream* pIndices = nullptr;
    const S_TERRAIN_LAYER* pLayers = nullptr;
    uint32_t nLayerCount = 0;
};

// A terrain piece: its bounding sphere, base layers and (optionally) blend layers.
struct S_TERRAIN_PIECE {
    S_VECTOR4 vCentre = {};
    float fRadius = 0.0f;
    S_TERRAIN_STREAM base;
    S_TERRAIN_STREAM blend; // pVertices null: none
};

// An entry of the sound-and-effect point map.
struct S_SOUND_EFFECT_POINT {
    int32_t nObjectId = 0;
    int32_t nEffectSetId = 0;
    int32_t nEnabled = 0;
    S_VECTOR4 vPosition = {};
    S_MATRIX44 mWorld = {};
};

class IFieldScene {
public:
    virtual ~IFieldScene() = default;

    // The field task's visible flag: the field passes are drawn only while it is set.
    virtual bool IsVisible() const { return false; }
    // The camera slot the field culls for, 0..6; 7 = none.
    virtual int32_t GetCameraSlot() const { return 7; }
    // Map kind (3 = no reflections and no object shadows).
    virtual int32_t GetMapKind() const { return 1; }

    // The placed objects in id order; the first GetSceneryCount() of them are the far scenery.
    virtual uint32_t GetObjectCount() const { return 0; }
    virtual IFieldModel* GetObjectModel(uint32_t index) { (void)index; return nullptr; }
    virtual uint32_t GetSceneryCount() const { return 0; }
    // The second object map.
    virtual uint32_t GetSecondObjectCount() const { return 0; }
    virtual IFieldModel* GetSecondObjectModel(uint32_t index) { (void)index; return nullptr; }
    // The sound-and-effect points.
    virtual uint32_t GetSoundEffectPointCount() const { return 0; }
    virtual S_SOUND_EFFECT_POINT* GetSoundEffectPoint(uint32_t index) { (void)index; return nullptr; }

    // The blocks the last cull saw: block i lists count {block id, offset} pairs of its objects,
    // and of its terrain pieces.
    virtual uint32_t GetVisibleBlockCount() const { return 0; }
    virtual const S_FIELD_BLOCK_ENTRY* GetVisibleBlockObjects(uint32_t index, uint32_t& count) const
    {
        (void)index;
        count = 0;
        return nullptr;
    }
    virtual const S_FIELD_BLOCK_ENTRY* GetVisibleBlockPieces(uint32_t index, uint32_t& count) const
    {
        (void)index;
        count = 0;
        return nullptr;
    }
    // Null when the pair does not resolve (the pass then fails).
    virtual IFieldModel* ResolveBlockObject(const S_FIELD_BLOCK_ENTRY& entry) { (void)entry; return nullptr; }
    virtual const S_TERRAIN_PIECE* ResolveTerrainPiece(const S_FIELD_BLOCK_ENTRY& entry) const
    {
        (void)entry;
        return nullptr;
    }

    // The two live counts that size the field module's box tables.
    virtual int32_t GetLiveCount(int32_t which) const { (void)which; return 0; }
    // Culls the field again for another camera (the water reflection's mirrored one).
    virtual void RefreshVisibility(const qel2::CCamera& camera) { (void)camera; }
};

// The installed field; never null (an empty field when none is installed).
IFieldScene& GetFieldScene();
// Installs the field (null restores the empty one); returns the previous one (null for it).
IFieldScene* SetFieldScene(IFieldScene* pScene);
