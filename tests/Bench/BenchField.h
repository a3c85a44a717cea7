#pragma once
// The draw benches' generated field: sample models placed on a grid ahead of the camera (each
// model's groups as parts of one field object) and a grid of flat terrain pieces with two
// layers, served to the field host as the field scene.
#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/FileDataManager.h"
#include "Support/PlacedModel.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace bench_support {

// Loads the model files `ids` into the scene; false (with a line on stderr) when one does not
// load.
inline bool LoadModels(CFileDataManager& files, qel2::CScene* scene, const uint32_t* ids, int count,
                       qel2::CModelData** models)
{
    for (int i = 0; i < count; ++i) {
        models[i] = nullptr;
        if (CSizedInputStream* s = files.Open(ids[i])) {
            models[i] = scene->LoadModelData(s, 1);
            files.Close(s);
        }
        if (!models[i]) {
            std::fprintf(stderr, "sample model %08X did not load\n", ids[i]);
            return false;
        }
    }
    return true;
}

// A sample model placed as a bench object: its box 200 wide and 220 high on the point, its sphere
// 150 around the point 60 up, its distance to the camera kept. Every group but the first of a
// decal model draws as a decal; a water model goes to the special-object pass, which draws it
// with the water shaders.
inline std::unique_ptr<testing_support::CPlacedModel> MakeBenchModel(qel2::CModelData* data, const S_VECTOR4& at,
                                                                     bool decal, bool water = false)
{
    auto model = std::make_unique<testing_support::CPlacedModel>(data, at);
    model->SetBox({-100.0f, 0.0f, -100.0f, 1.0f}, {100.0f, 220.0f, 100.0f, 1.0f});
    model->SetSphere({0.0f, 60.0f, 0.0f, 1.0f}, 150.0f);
    model->TrackDistance();
    if (decal)
        for (uint32_t part = 1; part < model->GetPartCount(); ++part)
            model->GetPart(part)->nMaterialKind = 6;
    if (water)
        model->MakeWater();
    return model;
}

class CBenchField : public IFieldScene {
public:
    CBenchField() = default;
    CBenchField(const CBenchField&) = delete;
    CBenchField& operator=(const CBenchField&) = delete;
    ~CBenchField() override { ReleaseTerrain(); }

    bool IsVisible() const override { return true; }
    int32_t GetCameraSlot() const override { return 0; }
    uint32_t GetObjectCount() const override { return static_cast<uint32_t>(m_Models.size()); }
    IFieldModel* GetObjectModel(uint32_t index) override { return index < m_Models.size() ? m_Models[index].get() : nullptr; }
    uint32_t GetVisibleBlockCount() const override { return 1; }
    const S_FIELD_BLOCK_ENTRY* GetVisibleBlockPieces(uint32_t, uint32_t& count) const override
    {
        count = static_cast<uint32_t>(m_Entries.size());
        return m_Entries.data();
    }
    const S_TERRAIN_PIECE* ResolveTerrainPiece(const S_FIELD_BLOCK_ENTRY& entry) const override
    {
        return entry.nOffset >= 0 && static_cast<size_t>(entry.nOffset) < m_Pieces.size() ? &m_Pieces[entry.nOffset]
                                                                                          : nullptr;
    }

    // `count` objects on rows of 20, 300 units apart, the rows 600 units apart from 300 units
    // ahead of the camera (to about 12000 units at 400 objects); the first three models take turns and every
    // seventh object's later groups are decals.
    void PlaceObjectRows(qel2::CModelData* const* models, int count)
    {
        const int perRow = 20;
        for (int i = 0; i < count; ++i) {
            const float x = (static_cast<float>(i % perRow) - perRow / 2) * 300.0f;
            const float z = -300.0f - static_cast<float>(i / perRow) * 600.0f;
            m_Models.push_back(MakeBenchModel(models[i % 3], S_VECTOR4{x, 0.0f, z, 1.0f}, i % 7 == 1));
        }
    }

    // Terrain: 8 x 8 pieces of 1500 units at height 0, two layers each.
    void BuildTerrainGrid(qel2::CDX9GraphicsDevice* device)
    {
        struct S_VERTEX {
            float x, y, z, nx, ny, nz;
            uint32_t colour;
            float u, v;
        };
        const uint16_t indices[4] = {0, 1, 2, 3};
        m_pIndices = device->CreateIndexStream(indices, sizeof(indices), 1, 0);
        m_aLayers[0] = S_TERRAIN_LAYER{nullptr, 0, 4, 0, 4, 0, 4};
        m_aLayers[1] = S_TERRAIN_LAYER{nullptr, 5, 8, 0, 4, 0, 4};
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) {
                const float x0 = (i - 4) * 1500.0f, z0 = -j * 1500.0f;
                const S_VERTEX v[4] = {{x0, 0, z0 - 1500, 0, 1, 0, 0xFFFFFFFF, 0, 0},
                                       {x0 + 1500, 0, z0 - 1500, 0, 1, 0, 0xFFFFFFFF, 1, 0},
                                       {x0, 0, z0, 0, 1, 0, 0xFFFFFFFF, 0, 1},
                                       {x0 + 1500, 0, z0, 0, 1, 0, 0xFFFFFFFF, 1, 1}};
                m_Streams.push_back(device->CreateVertexStream(v, sizeof(v), 0));
                S_TERRAIN_PIECE piece;
                piece.vCentre = S_VECTOR4{x0 + 750.0f, 0.0f, z0 - 750.0f, 1.0f};
                piece.fRadius = 1070.0f;
                piece.base = S_TERRAIN_STREAM{m_Streams.back(), m_pIndices, m_aLayers, 2};
                m_Entries.push_back({1, static_cast<int32_t>(m_Pieces.size())});
                m_Pieces.push_back(piece);
            }
    }

    // Lets the terrain's buffers go (before the device goes).
    void ReleaseTerrain()
    {
        for (qel2::CDX9VertexStream* s : m_Streams)
            if (s)
                s->Release();
        m_Streams.clear();
        if (m_pIndices)
            m_pIndices->Release();
        m_pIndices = nullptr;
        m_Entries.clear();
        m_Pieces.clear();
    }

    std::vector<std::unique_ptr<testing_support::CPlacedModel>> m_Models;
    std::vector<S_FIELD_BLOCK_ENTRY> m_Entries;
    std::vector<S_TERRAIN_PIECE> m_Pieces;
    S_TERRAIN_LAYER m_aLayers[2];

private:
    std::vector<qel2::CDX9VertexStream*> m_Streams;
    qel2::CDX9IndexStream* m_pIndices = nullptr;
};

} // namespace bench_support
