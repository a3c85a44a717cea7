/*
 * Runs the field's terrain and map-object renderers behind one module. Create builds and
 * initialises them, Draw routes a pass number to one or both, and Release drops them with the box
 * tables. Draw tolerates missing renderers, so it may be called before Create or after Release.
 */
#include "Client/Render/Field/FieldRenderModule.h"

#include <new>

#include "Client/Render/Field/GameFieldHost.h"

bool CFieldBoxTable::Allocate(uint32_t n)
{
    Free();
    if (n == 0)
        return false;
    try {
        m_Matrices.resize(n);
        m_Records.resize(n);
    } catch (const std::bad_alloc&) {
        // The matrices may already have grown when the second resize throws; freeing both keeps
        // the two buffers in step.
        Free();
        return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
        m_Records[i] = S_FIELD_BOX_RECORD{};
        // Taken only after both resizes, since growing the vector would move the matrices and
        // leave these pointers dangling.
        m_Records[i].pMatrix = &m_Matrices[i];
    }
    return true;
}

void CFieldBoxTable::Free()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<S_FIELD_BOX_RECORD>().swap(m_Records);
    std::vector<S_MATRIX44>().swap(m_Matrices);
}

CFieldRenderModule::~CFieldRenderModule()
{
    Release();
}

bool CFieldRenderModule::Create()
{
    bool ok = true;
    if (!m_pTerrain)
        m_pTerrain = std::make_unique<CTerrainLayerRenderer>(m_nVariant, m_Host);
    // Init stands left of && so it runs even after an earlier failure.
    ok = m_pTerrain->Init() && ok;
    if (!m_pObjects)
        m_pObjects = std::make_unique<CMapObjectRenderer>(m_nVariant, m_Host);
    ok = m_pObjects->Init() && ok;
    if (m_nVariant == FIELD_VARIANT_SM2) {
        ok = m_BoxTable1.Allocate(kFieldBoxRecords) && ok;
        ok = m_BoxTable2.Allocate(kFieldBoxRecords) && ok;
    }
    return ok;
}

void CFieldRenderModule::Release()
{
    m_pTerrain.reset();
    if (m_pObjects)
        m_pObjects->Release();
    m_pObjects.reset();
    m_BoxTable1.Free();
    m_BoxTable2.Free();
}

int32_t CFieldRenderModule::Draw(int32_t pass, int32_t cameraSlot, bool update, float frameSeconds)
{
    IFieldScene& scene = m_Host.GetScene();
    auto objects = [&]() -> int32_t {
        return m_pObjects && m_pObjects->Draw(pass, scene, cameraSlot, update, frameSeconds) ? 1 : 0;
    };
    auto terrain = [&]() {
        if (m_pTerrain)
            m_pTerrain->Draw(pass, scene, cameraSlot);
    };
    // The fixed variant draws objects, not terrain, in pass 9, and its pass 7 skips the water
    // texture release below.
    if (m_nVariant == FIELD_VARIANT_FIXED && (pass == 7 || pass == 9))
        return objects();
    switch (pass) {
    case 0: case 1: case 2:
        terrain();
        objects();
        return 1;
    case 3: case 5: case 6:
        return objects();
    case 7: {
        const int32_t result = objects();
        m_Host.ReleaseWaterTextures();
        return result;
    }
    case 9:
        terrain();
        return 1;
    default:
        return 0;
    }
}

// With 150 records, 149 live objects change nothing and 150 give a new table of 200. Growing
// discards the old records, so pointers from GetRecords go stale.
bool CFieldRenderModule::EnsureBoxTables()
{
    const IFieldScene& scene = m_Host.GetScene();
    bool ok = true;
    CFieldBoxTable* tables[2] = {&m_BoxTable1, &m_BoxTable2};
    for (int i = 0; i < 2; ++i) {
        const int32_t live = scene.GetLiveCount(i);
        if (live >= 0 && static_cast<uint32_t>(live) >= tables[i]->GetCount())
            ok = tables[i]->Allocate(static_cast<uint32_t>(live) + 50) && ok;
    }
    return ok;
}

namespace {

// Only built here: the scene render task runs Create once the engine is there, and keeps the
// module when that fails.
CRenderModule* CreateFieldModule(EFieldVariant variant)
{
    return new (std::nothrow) CFieldRenderModule(variant, GetGameFieldHost());
}

} // namespace

CRenderModule* CreateFieldModuleShader2()
{
    return CreateFieldModule(FIELD_VARIANT_SM2);
}

CRenderModule* CreateFieldModuleFixed()
{
    return CreateFieldModule(FIELD_VARIANT_FIXED);
}

CRenderModule* CreateFieldModuleShader3()
{
    return CreateFieldModule(FIELD_VARIANT_SM3);
}
