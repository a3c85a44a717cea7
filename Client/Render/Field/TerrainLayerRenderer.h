#pragma once
// The terrain layer renderer of the field module: draws the layers of the terrain pieces of the
// field's visible blocks with the variant's layer shader, each layer with its texture and a
// texture matrix built from its rotation type and tiling count; the base layers with depth
// writes, then (in the world pass) the blend layers over them without.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Render/Field/MapObjectRenderer.h"

// The texture matrix of a layer: mirrored in u for rotation types 4-7, scaled by 8 / tiling
// (8 for a tiling of 0 or above 8), then turned by the type's quarter turn. Types use their low
// three bits.
S_MATRIX44 TerrainLayerTextureMatrix(int32_t rotationType, int32_t tiling);

// The layer a field-mesh sub-mesh draws as: the given texture, the rotation type and tiling
// count that the sub-mesh keeps in its words +12 and +16, and its whole index list as one strip
// over the node's vertexCount vertices.
S_TERRAIN_LAYER TerrainLayerOfSubMesh(const S_TDF_SUBMESH_OBJECTS& subMesh, qel2::CDX9Texture* texture,
                                      uint32_t vertexCount);

// What the terrain layer renderer draws through: the variant's layer shader bound into view
// slot 0 with the view begun, its passes, and the device. The field module's host gives the
// game's; tests record.
class ITerrainDrawHost {
public:
    virtual ~ITerrainDrawHost() = default;
    virtual qel2::CCamera* GetCamera(int32_t slot) = 0;
    // Makes the vertex declaration and the light context; false when either cannot be made.
    virtual bool CreateTerrainResources() = 0;
    virtual void ReleaseTerrainResources() = 0;
    // Binds the layer shader of the table slot into view slot 0 (pass 1: entry 0 of parameter
    // set 5, pass 9: entry 1), turns blending on, loads the shading record's lights and begins
    // the view with the camera; returns the shader's pass count, 0 when there is no shader.
    virtual uint32_t BeginLayerShader(int32_t tableSlot, int32_t pass, const qel2::CCamera& camera) = 0;
    // One pass of the shader: declaration, counter-clockwise culling, identity world matrix,
    // white material of power 30.
    virtual void BeginLayerPass(uint32_t index) = 0;
    virtual void EndLayerPass() = 0;
    // Called in pass 9 once a piece's base layers are drawn and again at the end of the pass,
    // where that pass is done with the parameter entry it selected. A host may put its own
    // selection back here; the game's host has nothing to put back (see CGameFieldHost).
    virtual void RestoreLayerEntry() = 0;
    virtual void EndLayerShader() = 0;
    virtual IMapStateSink& GetStates() = 0;
    // The stream's vertices (stride 36) and indices.
    virtual void BindTerrainStream(const S_TERRAIN_STREAM& stream) = 0;
    // Texture, texture matrix, commit and one indexed strip draw of the layer.
    virtual void DrawTerrainLayer(const S_TERRAIN_LAYER& layer, const S_MATRIX44& textureMatrix) = 0;
};

class CTerrainLayerRenderer {
public:
    CTerrainLayerRenderer(EFieldVariant variant, ITerrainDrawHost& host) : m_nVariant(variant), m_Host(host) {}
    virtual ~CTerrainLayerRenderer();
    CTerrainLayerRenderer(const CTerrainLayerRenderer&) = delete;
    CTerrainLayerRenderer& operator=(const CTerrainLayerRenderer&) = delete;

    virtual bool Init();
    // Pass 1 (world) or 9 (refraction); other passes draw nothing. True on success.
    virtual bool Draw(int32_t pass, IFieldScene& scene, int32_t cameraSlot);

    // Shader-table slot of the variant's layer shader.
    int32_t GetShaderSlot() const;
    uint32_t GetDrawnPieces() const { return m_nDrawnPieces; }

private:
    void DrawStream(const S_TERRAIN_STREAM& stream);

    EFieldVariant m_nVariant;
    ITerrainDrawHost& m_Host;
    bool m_bResources = false;
    uint32_t m_nDrawnPieces = 0;
};
