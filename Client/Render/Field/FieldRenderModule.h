#pragma once
// The field render module (module type 1): owns a terrain layer renderer and a map-object
// renderer of its variant, hands each world pass to the renderers that draw it, and keeps the
// two box tables the shadow pass fills for the map objects.
#include <cstdint>
#include <memory>
#include <vector>

#include "Client/3D_Engine/Math/VectorTypes.h"
#include "Client/Render/Field/MapObjectRenderer.h"
#include "Client/Render/Passes/RenderModuleFactory.h"
#include "Client/Render/Field/TerrainLayerRenderer.h"

// Everything the field module's two renderers draw through, plus the water shaders' texture
// release after the water pass.
class IFieldDrawHost : public IMapRenderHost, public ITerrainDrawHost {
public:
    qel2::CCamera* GetCamera(int32_t slot) override = 0;
    IMapStateSink& GetStates() override = 0;
    // The shaders in the view's two water slots drop their reflection and second textures.
    virtual void ReleaseWaterTextures() = 0;
    // The field the module draws.
    virtual IFieldScene& GetScene() = 0;
};

// A box the shadow pass fills: corners and a matrix of its own.
struct S_FIELD_BOX_RECORD {
    S_VECTOR4 vMin;
    S_VECTOR4 vMax;
    S_MATRIX44* pMatrix; // points into the table's matrix buffer
    int32_t anWords[3];
};

class CFieldBoxTable {
public:
    // Replaces the records with n new ones, each with its own matrix; false (and empty) for
    // n = 0 or when memory runs out.
    bool Allocate(uint32_t n);
    void Free();
    uint32_t GetCount() const { return static_cast<uint32_t>(m_Records.size()); }
    S_FIELD_BOX_RECORD* GetRecords() { return m_Records.data(); }

private:
    std::vector<S_FIELD_BOX_RECORD> m_Records;
    std::vector<S_MATRIX44> m_Matrices;
};

constexpr uint32_t kFieldBoxRecords = 150;

class CFieldRenderModule : public CRenderModule {
public:
    CFieldRenderModule(EFieldVariant variant, IFieldDrawHost& host) : m_nVariant(variant), m_Host(host) {}
    ~CFieldRenderModule() override;
    CFieldRenderModule(const CFieldRenderModule&) = delete;
    CFieldRenderModule& operator=(const CFieldRenderModule&) = delete;

    // Makes and initialises both renderers (and the shader model 2 variant's box tables); false
    // when any fails. What was made stays until Release or destruction.
    virtual bool Create();
    virtual void Release();
    // Draws a world pass; 1 for the passes only the terrain draws, the map-object result for
    // theirs, 0 for passes the field has nothing in.
    virtual int32_t Draw(int32_t pass, int32_t cameraSlot, bool update, float frameSeconds);

    // Grows a box table to the field's live count + 50 when the live count has reached it.
    bool EnsureBoxTables();

    EFieldVariant GetVariant() const { return m_nVariant; }
    CMapObjectRenderer* GetMapObjectRenderer() { return m_pObjects.get(); }
    CTerrainLayerRenderer* GetTerrainRenderer() { return m_pTerrain.get(); }
    CFieldBoxTable& GetBoxTable(int which) { return which == 0 ? m_BoxTable1 : m_BoxTable2; }

private:
    EFieldVariant m_nVariant;
    IFieldDrawHost& m_Host;
    std::unique_ptr<CTerrainLayerRenderer> m_pTerrain;
    std::unique_ptr<CMapObjectRenderer> m_pObjects;
    CFieldBoxTable m_BoxTable1;
    CFieldBoxTable m_BoxTable2;
};

// The game's field modules, made by the render-module factory against the game's field host and
// not yet created (Create makes their renderers); null when out of memory.
CRenderModule* CreateFieldModuleShader2();
CRenderModule* CreateFieldModuleFixed();
CRenderModule* CreateFieldModuleShader3();
