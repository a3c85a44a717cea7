/*
 * Gives the field module the game's cameras, scene, scene context, views, terrain resources and
 * render states. Calls that need the device fetch it from the graphics task each time and do
 * nothing without one. AcquireSceneContext has to succeed before BeginView can, and m_bViewOpen
 * pairs each successful scene begin with one end. For terrain, CreateTerrainResources makes the
 * vertex declaration that BeginLayerPass sets; BindTerrainStream then has to come before the
 * DrawTerrainLayer calls that index into the stream.
 */
#include "Client/Render/GameFieldHost.h"

#include "Client/3D_Engine/Camera.h"
#include "Client/3D_Engine/DX9Buffers.h"
#include "Client/3D_Engine/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene.h"
#include "Client/3D_Engine/SceneContext.h"
#include "Client/Render/GraphicsTask.h"
#include "Shared/StandIn.h"

namespace {

// Null until SetFieldCameraLookup installs a function; until then GetCamera returns null for each
// slot.
PFN_FIELD_CAMERA s_pfnCamera = nullptr;

constexpr int32_t kMapSceneContextKey = 1024;
// The engine's primitive index of triangle strips.
constexpr uint32_t kTriangleStrip = 4;
// Two directional lights, one hemisphere light and the ambient colour.
constexpr uint32_t kTerrainLightCounts = 0x9002;

// A queue that takes the parts and their primitive groups and draws nothing.
class CCountingMapQueue : public IMapQueue {
public:
    CCountingMapQueue(int32_t entries, int32_t items) : m_nEntries(entries), m_nItems(items) {}
    bool Begin(int32_t itemLimit) override
    {
        // A second Begin without an End is refused and leaves the open batch's allowance and count
        // as they are.
        if (m_bOpen)
            return false;
        m_bOpen = true;
        // A negative limit, or one above the capacity, means the full capacity: with 100 items, -1
        // and 500 both allow 100 parts, while 30 allows 30.
        m_nAllowance = itemLimit < 0 || itemLimit > m_nItems ? m_nItems : itemLimit;
        m_nUsed = 0;
        return true;
    }
    int32_t Push(const S_FIELD_MODEL_PART& part, uint32_t, int32_t, int32_t) override
    {
        if (!m_bOpen || m_nAllowance <= 0)
            return 0;
        --m_nAllowance;
        // The allowance falls by one for each part, but the used count grows by primitive groups:
        // two parts of 3 and 5 groups take 2 from the allowance and add 8 here.
        m_nUsed += static_cast<int32_t>(part.nPrimitiveGroups);
        return 1;
    }
    // Closes the batch but keeps the used count, so GetUsedEntries still answers until the next
    // Begin sets it to 0.
    void End() override { m_bOpen = false; }
    bool IsOpen() const override { return m_bOpen; }
    int32_t GetEntryCapacity() const override { return m_nEntries; }
    int32_t GetUsedEntries() const override { return m_nUsed; }
    void DrawRange(bool) override {}
    void Release() override { m_bOpen = false; }

private:
    int32_t m_nEntries;
    int32_t m_nItems;
    int32_t m_nAllowance = 0;
    int32_t m_nUsed = 0;
    bool m_bOpen = false;
};

// Asked for on each use instead of being kept, because the graphics task drops its device in
// Shutdown and a stored pointer would outlive it.
qel2::CDX9GraphicsDevice* Device()
{
    return g_GraphicsTask.GetDevice();
}

} // namespace

void SetFieldCameraLookup(PFN_FIELD_CAMERA lookup)
{
    s_pfnCamera = lookup;
}

CGameFieldHost& GetGameFieldHost()
{
    static CGameFieldHost s_Host;
    return s_Host;
}

CGameFieldHost::~CGameFieldHost()
{
    ReleaseTerrainResources();
    ReleaseSceneContext();
}

qel2::CCamera* CGameFieldHost::GetCamera(int32_t slot)
{
    // The lookup is called only for slots 0 to 6, so an installed function sees no other values.
    if (slot < 0 || slot > 6 || !s_pfnCamera)
        return nullptr;
    return s_pfnCamera(slot);
}

IFieldScene& CGameFieldHost::GetScene()
{
    return GetFieldScene();
}

void CGameFieldHost::ReleaseWaterTextures()
{
    CALYXO_STAND_IN("water shaders: no reflection or refraction textures to release");
}

std::unique_ptr<IMapQueue> CGameFieldHost::CreateQueue(int32_t, int32_t, int32_t entries, int32_t items)
{
    CALYXO_STAND_IN("map-object queues: parts are counted, not drawn, until the render queue draws them");
    return std::make_unique<CCountingMapQueue>(entries, items);
}

bool CGameFieldHost::AcquireSceneContext()
{
    // A context already held is kept, so repeated calls succeed without asking the cache again.
    if (m_Context.Get())
        return true;
    return g_GraphicsTask.GetContextCache().Acquire(kMapSceneContextKey, m_Context);
}

void CGameFieldHost::ReleaseSceneContext()
{
    m_Context.Release();
}

bool CGameFieldHost::BeginView(const qel2::CCamera& camera)
{
    qel2::CScene* scene = g_GraphicsTask.GetScene();
    qel2::CSceneContext* context = m_Context.As<qel2::CSceneContext>();
    // Views do not nest: a second begin is refused while one is open. The flag takes the scene's
    // own result, so a failed begin leaves nothing for EndView to close.
    if (!scene || !context || m_bViewOpen)
        return false;
    m_bViewOpen = scene->Begin(camera, &scene->GetFog(), context);
    return m_bViewOpen;
}

void CGameFieldHost::EndView()
{
    // Makes an extra call harmless, so the scene's End runs only after a Begin that succeeded.
    if (!m_bViewOpen)
        return;
    if (qel2::CScene* scene = g_GraphicsTask.GetScene())
        scene->End();
    // Cleared even when the scene is already gone; otherwise a later BeginView would be refused
    // for good.
    m_bViewOpen = false;
}

void CGameFieldHost::RestoreDefaultStates()
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetDefaultRenderStates();
}

qel2::CShader* CGameFieldHost::GetTableShader(int32_t)
{
    CALYXO_STAND_IN("shader table: the field passes find no shader and draw nothing");
    return nullptr;
}

void CGameFieldHost::SetViewShader(int32_t viewSlot, qel2::CShader* shader)
{
    // Slots outside 0 to kViewSlots - 1 are ignored here and read back as null by GetViewShader.
    if (viewSlot >= 0 && viewSlot < kViewSlots)
        m_apViewShaders[viewSlot] = shader;
}

qel2::CShader* CGameFieldHost::GetViewShader(int32_t viewSlot)
{
    return viewSlot >= 0 && viewSlot < kViewSlots ? m_apViewShaders[viewSlot] : nullptr;
}

void CGameFieldHost::SetSceneryTransforms(const qel2::CCamera&)
{
    CALYXO_STAND_IN("far-scenery shader: no world, view and projection to set");
}

void CGameFieldHost::AdvanceShaderTime(float)
{
    CALYXO_STAND_IN("shader time: the world shaders' clock does not advance");
}

void CGameFieldHost::AdvanceWaterClocks(float)
{
    CALYXO_STAND_IN("water shaders: no clocks to advance");
}

void CGameFieldHost::UpdateSoundEffectPoint(S_SOUND_EFFECT_POINT&)
{
    CALYXO_STAND_IN("placed sounds and effects: the field's sound-and-effect points place nothing");
}

// Makes only what is not there yet, so it can be called again. When one of the two cannot be made,
// the other is kept and the next call tries just the one still lacking.
bool CGameFieldHost::CreateTerrainResources()
{
    qel2::CDX9GraphicsDevice* device = Device();
    qel2::CScene* scene = g_GraphicsTask.GetScene();
    if (!device || !scene)
        return false;
    if (!m_pTerrainDeclaration) {
        // 36-byte vertices: position, normal, colour, one texture coordinate.
        const qel2::S_DX9_VERTEX_ELEMENT elements[4] = {
            {0, 0, 2, 0, 0, 0},  // position, float3
            {0, 12, 2, 0, 3, 0}, // normal, float3
            {0, 24, 14, 0, 10, 0}, // colour, D3DCOLOR
            {0, 28, 1, 0, 5, 0}, // texture coordinate, float2
        };
        // The element offsets follow from the sizes: 12 bytes each for position and normal, 4 for
        // the colour, 8 for the texture coordinate, 36 in all. BindTerrainStream passes that 36 as
        // its stride, so the two have to change together.
        m_pTerrainDeclaration = device->CreateVertexDeclaration(elements, 4);
    }
    if (!m_TerrainContext.Get()) {
        // This context is made by the scene directly, unlike the one in AcquireSceneContext, which
        // comes from the context cache.
        if (qel2::CSceneContext* context = scene->CreateContext(kTerrainLightCounts))
            m_TerrainContext.Attach(nullptr, 0, context);
    }
    return m_pTerrainDeclaration && m_TerrainContext.Get();
}

void CGameFieldHost::ReleaseTerrainResources()
{
    if (m_pTerrainDeclaration)
        m_pTerrainDeclaration->Release();
    // Nulled so that a second release does nothing and CreateTerrainResources makes a new
    // declaration.
    m_pTerrainDeclaration = nullptr;
    m_TerrainContext.Release();
}

uint32_t CGameFieldHost::BeginLayerShader(int32_t tableSlot, int32_t, const qel2::CCamera&)
{
    // Without the layer shader of the table there is nothing to draw the layers with.
    return GetTableShader(tableSlot) ? 1 : 0;
}

void CGameFieldHost::BeginLayerPass(uint32_t)
{
    qel2::CDX9GraphicsDevice* device = Device();
    if (!device)
        return;
    device->SetVertexDeclaration(m_pTerrainDeclaration);
    device->SetCullMode(3); // counter-clockwise
}

void CGameFieldHost::EndLayerPass() {}

void CGameFieldHost::RestoreLayerEntry() {}

void CGameFieldHost::EndLayerShader()
{
    // EndView returns at once when no view is open, so this needs no check of its own.
    EndView();
}

void CGameFieldHost::BindTerrainStream(const S_TERRAIN_STREAM& stream)
{
    qel2::CDX9GraphicsDevice* device = Device();
    if (!device)
        return;
    // The stream stays bound for the layers drawn after it, whose start index and vertex range
    // count within these buffers.
    device->SetVertexStream(0, stream.pVertices, 36, 0);
    device->SetIndexStream(stream.pIndices);
}

void CGameFieldHost::DrawTerrainLayer(const S_TERRAIN_LAYER& layer, const S_MATRIX44&)
{
    qel2::CDX9GraphicsDevice* device = Device();
    // A strip needs three indices for its first triangle, and each further index adds one: 3
    // indices give 1 triangle, 10 give 8. Shorter layers are skipped.
    if (!device || layer.nIndexCount < 3)
        return;
    device->DrawIndexed(kTriangleStrip, layer.nMinVertex, layer.nVertexCount, layer.nStartIndex, layer.nIndexCount);
}

void CGameFieldHost::SetClockwiseCulling()
{
    // 2 is Direct3D's clockwise cull mode, the opposite of the 3 that BeginLayerPass sets; the
    // mode stays until another call changes it.
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetCullMode(2);
}

void CGameFieldHost::SetAlphaTest(bool on)
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetAlphaTestEnable(on);
}

void CGameFieldHost::SetBlending(bool on)
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetAlphaBlendEnable(0, on);
}

void CGameFieldHost::SetDepthWrite(bool on)
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetZWriteEnable(on);
}

void CGameFieldHost::SetDepthFunc(uint32_t cmp)
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetZFunc(cmp);
}

void CGameFieldHost::SetAlphaFunc(uint32_t cmp, uint32_t reference)
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetAlphaFunc(cmp, reference);
}

void CGameFieldHost::SetColourWrite(bool colour, bool alpha)
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetColorWriteEnable(0, colour, alpha);
}
