// The sample models read through the data-file manager from a written Data folder: buffer bytes,
// declarations, passes and the body's skeleton as written; each model drawn in bind pose with a
// small test shader covers the same pixels as a projection of its triangles on the processor.
// The frames are kept under artefacts/.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <d3dx9.h>
#include <gtest/gtest.h>

#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Data/FileDataManager.h"
#include "BmpFile.h"
#include "DeviceFixture.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

using test3d::SaveBmp;

// The position in this table is the pass number: SetUp registers name i as pass i, and the loading
// test turns an item's pass number back into a name here. The count 22 is repeated in both places
// and has to change with the table.
const char* const kPassNames[22] = {"STD", "STD-W0", "STD-W1", "STD-W2", "STD-W3", "STD-T0", "SHADOW", "CSTD",
                                    "CSTD-W0", "CSTD-W1", "CSTD-W2", "CSTD-W3", "SCENERY", "CWATER", "SWATER",
                                    "TRUNK", "LEAF", "LOW", "LOW-W0", "LOW-W1", "LOW-W2", "LOW-W3"};

// Translates the writer's element type into the Direct3D type expected in the loaded declaration.
// 0 to 3 stand for one to four floats; other values are expected as D3DCOLOR, so a layout using a
// further type needs its own case.
D3DDECLTYPE TypeOf(uint8_t engineType)
{
    switch (engineType) {
    case 0: return D3DDECLTYPE_FLOAT1;
    case 1: return D3DDECLTYPE_FLOAT2;
    case 2: return D3DDECLTYPE_FLOAT3;
    case 3: return D3DDECLTYPE_FLOAT4;
    default: return D3DDECLTYPE_D3DCOLOR;
    }
}

// Turns shader assembly text into program words. A failure gives an empty vector, which the caller
// has to check before creating a shader from it.
std::vector<DWORD> Assemble(const char* source)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    std::vector<DWORD> out;
    if (SUCCEEDED(D3DXAssembleShader(source, UINT(std::strlen(source)), nullptr, nullptr, 0, &code, &errors)) && code) {
        // The buffer size is in bytes, so dividing by 4 gives the number of words to copy.
        out.assign(static_cast<const DWORD*>(code->GetBufferPointer()),
                   static_cast<const DWORD*>(code->GetBufferPointer()) + code->GetBufferSize() / 4);
    }
    // Either buffer can be left null, depending on how the assembly went, so each is released on
    // its own check.
    if (code)
        code->Release();
    if (errors)
        errors->Release();
    return out;
}

// A turned orthographic view that fits the model's bounds into the frame.
S_MATRIX44 ViewOf(const tools::S_M1G_MODEL& m)
{
    // c becomes the centre of the bounds and h the largest half extent over the three axes, so one
    // scale fits every direction.
    float c[3], h = 0.0f;
    for (int a = 0; a < 3; ++a) {
        c[a] = 0.5f * (m.boundsMin[a] + m.boundsMax[a]);
        h = std::fmax(h, 0.5f * (m.boundsMax[a] - m.boundsMin[a]));
    }
    D3DXMATRIX t, ry, rx, s, out;
    D3DXMatrixTranslation(&t, -c[0], -c[1], -c[2]);
    D3DXMatrixRotationY(&ry, 0.5f);
    D3DXMatrixRotationX(&rx, 0.3f);
    // The factor 1.8 leaves room for the turn. A cube's corner lies about 1.73 h from the centre
    // and so lands at about 0.96, inside the view's edge at 1.
    const float k = 1.0f / (h * 1.8f);
    // Depth is squeezed to a quarter and then moved by 0.5. That same corner distance gives at
    // most 0.24, so depths stay between about 0.26 and 0.74, within Direct3D's range of 0 to 1.
    D3DXMatrixScaling(&s, k, k, k * 0.25f);
    // Row vectors are multiplied from the left, so the model is centred first, then turned about y
    // and x, then scaled. Turning before centring would swing it away from the middle.
    out = t * ry * rx * s;
    out._43 += 0.5f;
    S_MATRIX44 r;
    std::memcpy(&r, &out, sizeof(r));
    return r;
}

// Writes the sample models into a temporary Data folder and reads them back through the file
// manager and a scene, so each test sees what survived the whole round trip. The folder is rebuilt
// for every test and removed after it.
class SampleModelTest : public test3d::DeviceTest {
protected:
    void SetUp() override
    {
        test3d::DeviceTest::SetUp();
        m_pScene = qel2::CreateScene(m_pDevice, 1u << 20, nullptr);
        ASSERT_NE(m_pScene, nullptr);
        for (int i = 0; i < 22; ++i)
            m_pScene->SetPassName(i, kPassNames[i]);
        wchar_t base[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, base);
        // The process id in the name keeps test processes running at the same time out of each
        // other's folder.
        m_Folder = std::filesystem::path(base) / (L"calyxo_models_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        // Clears what an earlier process with the same id may have left. With an error code
        // passed, a failed removal does not throw.
        std::filesystem::remove_all(m_Folder, ec);
        tools::CDataFolderWriter writer(m_Folder.string());
        tools::AddSampleModels(writer);
        std::string error;
        // The folder has to be finished before its index tables are opened on the next line.
        ASSERT_TRUE(writer.Finish(error)) << error;
        m_Files.OpenIndexTables(m_Folder.wstring());
    }
    void TearDown() override
    {
        // The scene is null if SetUp stopped early. It goes before the base class tears down the
        // device it was created on.
        if (m_pScene)
            m_pScene->Release();
        test3d::DeviceTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(m_Folder, ec);
    }

    // Returns null when the id cannot be opened or the model does not load. The stream is closed
    // in either outcome of the load, and the caller releases the model.
    qel2::CModelData* LoadById(uint32_t id)
    {
        CSizedInputStream* stream = m_Files.Open(id);
        if (!stream)
            return nullptr;
        qel2::CModelData* model = m_pScene->LoadModelData(stream, 1);
        m_Files.Close(stream);
        return model;
    }

    // Pixels inside any triangle of the model under the view, at pixel centres.
    std::vector<uint8_t> CpuCoverage(const tools::S_M1G_MODEL& m, const S_MATRIX44& view)
    {
        // One byte per pixel, row by row, 1 where a triangle covers the pixel's centre.
        // Overlapping triangles set the same 1, so the sum over the picture counts pixels and not
        // layers.
        std::vector<uint8_t> cover(kWidth * kHeight, 0);
        const auto& vb = m.vertexBuffers[0];
        auto screen = [&](uint32_t index, float& x, float& y) {
            float p[3];
            // The position is taken from the first 12 bytes of the vertex, found at index times
            // stride.
            std::memcpy(p, &vb.data[size_t(index) * vb.nStride], 12);
            float q[2];
            // The view is orthographic, so w stays 1 and no division is needed. Row 3 of the
            // matrix adds the translation.
            for (int c = 0; c < 2; ++c)
                q[c] = p[0] * view.m[0][c] + p[1] * view.m[1][c] + p[2] * view.m[2][c] + view.m[3][c];
            x = (q[0] + 1.0f) * 0.5f * kWidth;
            // Clip space points up while picture rows run down: y = 1 falls on row 0 and y = -1 on
            // kHeight.
            y = (1.0f - q[1]) * 0.5f * kHeight;
        };
        const auto& idx = m.indexBuffers[0].indices;
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            float x[3], y[3];
            for (int k = 0; k < 3; ++k)
                screen(idx[t + k], x[k], y[k]);
            // Twice the signed area; its sign tells the winding on screen.
            const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
            // Corners on one line enclose nothing, yet a pixel centre on that line would give
            // three zero edge values and pass the test below.
            if (std::fabs(area) < 1e-6f)
                continue;
            for (uint32_t py = 0; py < kHeight; ++py)
                for (uint32_t px = 0; px < kWidth; ++px) {
                    const float cx = px + 0.5f, cy = py + 0.5f;
                    float e[3];
                    for (int k = 0; k < 3; ++k) {
                        const int j = (k + 1) % 3;
                        // Each value tells on which side of edge k the centre lies. Multiplying by
                        // the winding's sign makes inside positive for both windings, which
                        // matches drawing with culling off.
                        e[k] = ((x[j] - x[k]) * (cy - y[k]) - (cx - x[k]) * (y[j] - y[k])) * (area > 0 ? 1.0f : -1.0f);
                    }
                    // Zero counts as inside, so a centre exactly on an edge is covered. Direct3D
                    // gives such a centre to one side only, a difference the drawing test
                    // tolerates at the silhouette.
                    if (e[0] >= 0 && e[1] >= 0 && e[2] >= 0)
                        cover[py * kWidth + px] = 1;
                }
        }
        return cover;
    }

    qel2::CScene* m_pScene = nullptr;
    std::filesystem::path m_Folder;
    CFileDataManager m_Files;
};

}  // namespace

TEST_F(SampleModelTest, EverySampleModelLoadsFromTheDataFolderAsWritten)
{
    for (const auto& source : tools::SampleModelSources()) {
        const tools::S_M1G_MODEL& m = source.second;
        qel2::CModelData* model = LoadById(source.first);
        ASSERT_NE(model, nullptr) << std::hex << source.first;
        ASSERT_EQ(model->GetVertexBufferCount(), 1u);
        const uint32_t bytes = uint32_t(m.vertexBuffers[0].data.size());
        void* p = nullptr;
        IDirect3DVertexBuffer9* vb = model->GetVertexStream(0)->GetBuffer();
        // Offset 0 and size 0 lock the whole buffer, which is then compared byte for byte with
        // what the writer was given.
        ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(std::memcmp(p, m.vertexBuffers[0].data.data(), bytes), 0);
        vb->Unlock();
        IDirect3DIndexBuffer9* ib = model->GetIndexStream(0)->GetBuffer();
        ASSERT_EQ(ib->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
        // Indices are read back as 16-bit values. The message carries the position of the first
        // one that differs.
        for (size_t i = 0; i < m.indexBuffers[0].indices.size(); ++i)
            ASSERT_EQ(static_cast<const uint16_t*>(p)[i], m.indexBuffers[0].indices[i]) << i;
        ib->Unlock();

        D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
        UINT count = MAXD3DDECLLENGTH;
        ASSERT_EQ(model->GetLayoutDeclaration(0)->GetDeclaration()->GetDeclaration(elements, &count), D3D_OK);
        const auto& written = m.layouts[0].elements;
        // Direct3D counts the end marker as an element, hence one more than was written.
        ASSERT_EQ(count, written.size() + 1);
        for (size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(elements[i].Offset, written[i].nOffset);
            EXPECT_EQ(elements[i].Type, TypeOf(written[i].nType));
            EXPECT_EQ(elements[i].Usage, written[i].nUsage);
        }
        // Every item names one of the 22 passes, and the group names match the writer's.
        ASSERT_EQ(model->GetGroupCount(0), m.groups.size());
        for (uint32_t g = 0; g < model->GetGroupCount(0); ++g) {
            // The first item of the group stands for it. Its pass number is checked against 22
            // before it is used as an index into the name table.
            const qel2::S_MODEL_ITEM* item = model->GetItem(model->GetGroup(0, g), 0);
            ASSERT_LT(item->nPass, 22u);
            EXPECT_STREQ(kPassNames[item->nPass], m.groups[g].items[0].pass.c_str());
        }
        model->Release();
    }
}

TEST_F(SampleModelTest, TheBodyCarriesSixtyNodesTheirInverseBindMatricesAndFourCollisionShapes)
{
    qel2::CModelData* model = LoadById(tools::kSampleBodyModelId);
    ASSERT_NE(model, nullptr);
    const qel2::S_MODEL_GROUP* body = model->GetGroup(0, 0);
    // The group holds a reference to its skeleton, which At resolves inside the model's data. Word
    // 2 of the skeleton is the node count.
    const qel2::S_MODEL_SKELETON* skeleton = model->At<qel2::S_MODEL_SKELETON>(body->nSkeleton);
    EXPECT_EQ(skeleton->anWord[2], int16_t(tools::kSampleBodyNodeCount));
    // Stops the test on a wrong count, so that matrix 5 below is known to exist.
    ASSERT_EQ(model->GetMatrixCount(), tools::kSampleBodyNodeCount);
    // Node 5 (the head) sits at height 158: its inverse bind takes that back out.
    EXPECT_EQ(model->GetMatrices()[5].m[3][1], -158.0f);
    EXPECT_EQ(model->GetGroupCount(0), 3u) << "body and head, and the far level's body";
    // Also an assertion that stops, since groups 0 to 2 are read next. Their counts are 4, 1 and
    // 2.
    ASSERT_EQ(model->GetShapeGroupCount(), 3u) << "all four, then the cape's torso and thigh groups";
    EXPECT_EQ(model->GetShapeGroup(0)->nCount, 4u);
    EXPECT_EQ(model->GetShapeGroup(1)->nCount, 1u);
    EXPECT_EQ(model->GetShapeGroup(2)->nCount, 2u);
    EXPECT_EQ(model->GetClothCount(), 1u);
    const float* head = model->At<float>(model->GetShapeGroup(0)->nShapes);
    EXPECT_FLOAT_EQ(head[8], 12.0f) << "unit axes scaled to the sphere's radius";
    model->Release();
}

TEST_F(SampleModelTest, EachModelDrawnInBindPoseCoversItsProjectedTriangles)
{
    // Each output component is the dot product of the position with one constant, so c0 to c3 must
    // hold the columns of the view matrix. The position's missing w is filled with 1 by Direct3D.
    const std::vector<DWORD> vs = Assemble("vs_2_0\ndcl_position v0\ndp4 oPos.x, v0, c0\ndp4 oPos.y, v0, c1\n"
                                           "dp4 oPos.z, v0, c2\ndp4 oPos.w, v0, c3\n");
    // Every drawn pixel becomes white, so it can be told from the cleared background by being
    // nonzero.
    const std::vector<DWORD> ps = Assemble("ps_2_0\ndef c0, 1, 1, 1, 1\nmov oC0, c0\n");
    ASSERT_FALSE(vs.empty());
    ASSERT_FALSE(ps.empty());
    IDirect3DDevice9* dev = m_pDevice->GetD3DDevice();
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    ASSERT_EQ(dev->CreateVertexShader(vs.data(), &vertexShader), D3D_OK);
    ASSERT_EQ(dev->CreatePixelShader(ps.data(), &pixelShader), D3D_OK);
    for (const auto& source : tools::SampleModelSources()) {
        const tools::S_M1G_MODEL& m = source.second;
        qel2::CModelData* model = LoadById(source.first);
        ASSERT_NE(model, nullptr);
        const S_MATRIX44 view = ViewOf(m);
        float columns[16];
        // Transposes the view for the shader: columns[3], the last component of c0, is
        // view.m[3][0], the translation in x.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                columns[r * 4 + c] = view.m[c][r];
        // Clearing to 0 is what lets the comparison below read any nonzero pixel as drawn.
        ASSERT_TRUE(m_pDevice->BeginScene(qel2::kClearColor | qel2::kClearDepth, 0, 1.0f, 0));
        // With culling, depth test and blending off, each triangle leaves its mark whatever its
        // winding or order, as CpuCoverage assumes.
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZENABLE, FALSE);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        dev->SetVertexShader(vertexShader);
        dev->SetPixelShader(pixelShader);
        dev->SetVertexShaderConstantF(0, columns, 4);
        // The model's own declaration, stride and buffers are used, so a wrong offset or stride
        // would show as a wrong silhouette.
        dev->SetVertexDeclaration(model->GetLayoutDeclaration(0)->GetDeclaration());
        dev->SetStreamSource(0, model->GetVertexStream(0)->GetBuffer(), 0, model->GetVertexStride(0));
        dev->SetIndices(model->GetIndexStream(0)->GetBuffer());
        for (uint32_t s = 0; s < model->GetSubmeshCount(); ++s) {
            // kind, first vertex, vertex count, first index, index count
            const uint32_t* range = model->GetSubmesh(s)->GetItems();
            ASSERT_EQ(range[0], 3u);
            EXPECT_EQ(range[2], m.vertexBuffers[0].nCount);
            // Indices are used without a base offset, and the index count is divided by three: 36
            // indices draw 12 triangles.
            EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, range[1], range[2], range[3], range[4] / 3), D3D_OK);
        }
        // Unbound before the scene ends, so the device no longer holds the test's shaders when
        // they are released after the loop.
        dev->SetVertexShader(nullptr);
        dev->SetPixelShader(nullptr);
        m_pDevice->EndScene();
        const std::vector<uint32_t> px = ReadBackBuffer();
        ASSERT_EQ(px.size(), size_t(kWidth) * kHeight);
        char name[64];
        std::snprintf(name, sizeof(name), "artefacts/SampleModel_%08X.bmp", source.first);
        EXPECT_TRUE(SaveBmp(std::filesystem::absolute(name), px, kWidth, kHeight));

        // A pixel may differ only on the silhouette's edge, where a neighbour's coverage differs.
        const std::vector<uint8_t> cpu = CpuCoverage(m, view);
        uint32_t covered = 0, mismatched = 0;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const uint8_t want = cpu[y * kWidth + x];
                covered += want;
                const uint8_t got = px[y * kWidth + x] != 0 ? 1 : 0;
                if (got == want)
                    continue;
                bool edge = false;
                // Looks at the 3x3 block around the pixel on the processor's side. A gap in the
                // middle of the body finds nine equal values and counts as a mismatch, while a
                // pixel beside the outline finds a differing one and is let off. Neighbours
                // outside the picture are skipped.
                for (int dy = -1; dy <= 1 && !edge; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = int(x) + dx, ny = int(y) + dy;
                        if (nx >= 0 && ny >= 0 && nx < int(kWidth) && ny < int(kHeight) && cpu[ny * kWidth + nx] != want)
                            edge = true;
                    }
                if (!edge)
                    ++mismatched;
            }
        // Slender pieces (a staff, a sword) fill only a sliver of the frame.
        EXPECT_GT(covered, kWidth * kHeight / 200) << std::hex << source.first;
        EXPECT_EQ(mismatched, 0u) << std::hex << source.first;
        model->Release();
    }
    vertexShader->Release();
    pixelShader->Release();
}

}  // namespace CALYXO_TEST_FILE
