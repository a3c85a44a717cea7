/*
 * Draws the terrain pieces of a scene's visible blocks through a host that supplies the resources,
 * cameras, shader passes and draw calls. Init must succeed before Draw can draw. Draw then culls
 * each piece against the field camera, sets the render states the pass needs and hands the piece's
 * streams to DrawStream, which draws the layers with a texture matrix each.
 */
#include "Client/Render/Field/TerrainLayerRenderer.h"

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/Render/ViewFrustum.h"

namespace {

S_MATRIX44 Identity()
{
    S_MATRIX44 m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}

S_MATRIX44 Multiply(const S_MATRIX44& a, const S_MATRIX44& b)
{
    // Starts at zero because the loops add into it. Being separate from a and b, it also allows a
    // result to be assigned back to an operand.
    S_MATRIX44 out = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out.m[r][c] += a.m[r][k] * b.m[k][c];
    return out;
}

// The quarter turns of the rotation types (types 4-7 repeat 0-3 after the mirror).
constexpr float kTurns[4][4] = {
    {1.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 1.0f, -1.0f, 0.0f},
    {-1.0f, 0.0f, 0.0f, -1.0f},
    {0.0f, -1.0f, -1.0f, 0.0f},
};

} // namespace

// Builds mirror, then scale, then turn. Type 5 with tiling 4 mirrors to -1 with offset 0.25,
// scales by 2 to -2 and 0.5, and turn 1 then moves both to the second column: m[0][1] is -2 and
// m[3][1] is 0.5.
S_MATRIX44 TerrainLayerTextureMatrix(int32_t rotationType, int32_t tiling)
{
    // Keeps the table index in range for any input: 9 becomes 1 and -1 becomes 7.
    const int32_t type = rotationType & 7;
    S_MATRIX44 m = Identity();
    if (type >= 4) {
        m.m[0][0] = -1.0f;
        m.m[3][0] = 0.25f;
    }
    // A tiling count of 0 has no finite scale; it draws like the largest tiles.
    const float scale = tiling >= 1 && tiling <= 8 ? 8.0f / static_cast<float>(tiling) : 8.0f;
    S_MATRIX44 s = Identity();
    s.m[0][0] = scale;
    s.m[1][1] = scale;
    m = Multiply(m, s);
    S_MATRIX44 turn = Identity();
    const float* t = kTurns[type & 3];
    turn.m[0][0] = t[0];
    turn.m[0][1] = t[1];
    turn.m[1][0] = t[2];
    turn.m[1][1] = t[3];
    return Multiply(m, turn);
}

// Describes a submesh as one layer that covers its whole index list from 0 and all vertexCount
// vertices.
S_TERRAIN_LAYER TerrainLayerOfSubMesh(const S_TDF_SUBMESH_OBJECTS& subMesh, qel2::CDX9Texture* texture,
                                      uint32_t vertexCount)
{
    S_TERRAIN_LAYER layer;
    layer.pTexture = texture;
    layer.nRotationType = subMesh.nRotationType;
    layer.nTiling = subMesh.nTiling;
    layer.nStartIndex = 0;
    layer.nIndexCount = subMesh.nIndexCount;
    layer.nMinVertex = 0;
    layer.nVertexCount = vertexCount;
    return layer;
}

CTerrainLayerRenderer::~CTerrainLayerRenderer()
{
    if (m_bResources)
        m_Host.ReleaseTerrainResources();
}

// May be called again: it does nothing once the resources exist and tries anew after a failure.
bool CTerrainLayerRenderer::Init()
{
    if (!m_bResources)
        m_bResources = m_Host.CreateTerrainResources();
    return m_bResources;
}

int32_t CTerrainLayerRenderer::GetShaderSlot() const
{
    switch (m_nVariant) {
    case FIELD_VARIANT_FIXED: return 11;
    case FIELD_VARIANT_SM3: return 9;
    default: return 10;
    }
}

void CTerrainLayerRenderer::DrawStream(const S_TERRAIN_STREAM& stream)
{
    // The indices come from the stream or from each layer.
    if (!stream.pVertices || !stream.pLayers)
        return;
    m_Host.BindTerrainStream(stream);
    // Layers are drawn from last to first. Testing before the decrement suits the unsigned
    // counter: 3 layers give 2, 1, 0 and 0 layers give none.
    for (uint32_t i = stream.nLayerCount; i-- > 0;) {
        const S_TERRAIN_LAYER& layer = stream.pLayers[i];
        m_Host.DrawTerrainLayer(layer, TerrainLayerTextureMatrix(layer.nRotationType, layer.nTiling));
    }
}

bool CTerrainLayerRenderer::Draw(int32_t pass, IFieldScene& scene, int32_t cameraSlot)
{
    // Cleared before the early returns, so the count belongs to the latest call even if it draws
    // nothing.
    m_nDrawnPieces = 0;
    if (pass != 1 && pass != 9)
        return true;
    if (!m_bResources)
        return false;
    qel2::CCamera* camera = m_Host.GetCamera(cameraSlot);
    qel2::CCamera* fieldCamera = m_Host.GetCamera(scene.GetCameraSlot());
    if (!camera || !fieldCamera)
        return false;
    const uint32_t passes = m_Host.BeginLayerShader(GetShaderSlot(), pass, *camera);
    if (passes == 0)
        return false;
    // Culling uses the scene's own camera, while the shader was started with the camera of the
    // requested slot.
    const CViewFrustum frustum(*fieldCamera);
    IMapStateSink& states = m_Host.GetStates();
    bool ok = true;
    for (uint32_t p = 0; p < passes; ++p) {
        m_Host.BeginLayerPass(p);
        for (uint32_t b = 0; b < scene.GetVisibleBlockCount(); ++b) {
            uint32_t count = 0;
            const S_FIELD_BLOCK_ENTRY* entries = scene.GetVisibleBlockPieces(b, count);
            for (uint32_t k = count; entries && k-- > 0;) {
                const S_TERRAIN_PIECE* piece = scene.ResolveTerrainPiece(entries[k]);
                if (!piece) {
                    // A piece that cannot be resolved makes the result false, but the others are
                    // still drawn.
                    ok = false;
                    continue;
                }
                if (frustum.TestSphere(piece->vCentre, piece->fRadius) == VIEW_OUTSIDE)
                    continue;
                // Needed for each piece, because the piece before it left blending and alpha test
                // on.
                if (pass == 9) {
                    states.SetColourWrite(true, true);
                    states.SetAlphaTest(false);
                    states.SetBlending(false);
                }
                states.SetDepthWrite(true);
                DrawStream(piece->base);
                if (pass == 9) {
                    m_Host.RestoreLayerEntry();
                    states.SetColourWrite(true, false);
                    states.SetBlending(true);
                    states.SetAlphaTest(true);
                } else {
                    // The blend stream is drawn over the base without writing depth. Pass 9 draws
                    // the base stream only.
                    states.SetDepthWrite(false);
                    DrawStream(piece->blend);
                }
                // Counts per shader pass, so a piece drawn in two passes adds 2.
                ++m_nDrawnPieces;
            }
        }
        m_Host.EndLayerPass();
    }
    // Undoes the colour write setting that the last piece left behind.
    if (pass == 9) {
        m_Host.RestoreLayerEntry();
        states.SetColourWrite(true, true);
    }
    m_Host.EndLayerShader();
    return ok;
}
