// The sample character drawn at two times of the walk with a small skinning shader: each frame's
// silhouette bounding box matches the CPU-skinned projection of the same palettes, and the two
// frames differ where the legs swing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <d3dx9.h>

#include "BmpFile.h"
#include "PoseFixture.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/Characters/SampleMotions.h"

namespace CALYXO_TEST_FILE {

namespace {

// Renders the sample body with a small skinning shader and checks the picture against the same
// skinning done on the CPU. The test loads the model and walk motion, poses an instance at two
// times and draws its submeshes with a palette of bone matrices. The same matrices project the
// source vertices, and both bounding boxes must agree within a pixel. Assemble turns shader text
// into tokens and gives an empty vector on failure, which the test asserts against before it
// creates shaders. Both frames are kept so that a last step can compare their lower halves.
std::vector<DWORD> Assemble(const char* source)
{
    ID3DXBuffer* code = nullptr;
    std::vector<DWORD> out;
    // The buffer size is in bytes and a shader token is four, hence the division by 4 for the end
    // pointer.
    if (SUCCEEDED(D3DXAssembleShader(source, UINT(std::strlen(source)), nullptr, nullptr, 0, &code, nullptr)) && code)
        out.assign(static_cast<const DWORD*>(code->GetBufferPointer()),
                   static_cast<const DWORD*>(code->GetBufferPointer()) + code->GetBufferSize() / 4);
    if (code)
        code->Release();
    return out;
}

// Position times the bone (three column rows from c4 on, chosen by the blend index in the colour's
// blue byte), then the view columns c0-c3.
const char kSkinningVS[] =
    "vs_2_0\n"
    "def c100, 765.01, 1, 0, 0\n"
    "dcl_position v0\n"
    "dcl_blendindices v1\n"
    "mul r0.x, v1.z, c100.x\n"
    "mova a0.x, r0.x\n"
    "dp4 r1.x, v0, c4[a0.x]\n"
    "dp4 r1.y, v0, c5[a0.x]\n"
    "dp4 r1.z, v0, c6[a0.x]\n"
    "mov r1.w, c100.y\n"
    "dp4 oPos.x, r1, c0\n"
    "dp4 oPos.y, r1, c1\n"
    "dp4 oPos.z, r1, c2\n"
    "dp4 oPos.w, r1, c3\n";

// The box starts inside out, so the first point sets all four sides. If nothing is drawn it keeps
// 1 << 20 and -1, which cannot come near a real projection, so a blank frame fails the comparison.
struct S_BOUNDS {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};

class SkinnedDrawTest : public test3d::PoseTest {};

TEST_F(SkinnedDrawTest, TheWalkingCharactersSilhouetteFollowsItsCpuSkinnedProjection)
{
    tools::S_M1G_MODEL source;
    qel2::CModelData* body = nullptr;
    // The source model stays at hand beside the loaded one because the CPU projection reads its
    // raw vertex and index arrays, while the draw uses the buffers built from the file.
    for (const auto& s : tools::SampleModelSources())
        if (s.first == tools::kSampleBodyModelId)
            source = s.second;
    for (const auto& f : tools::SampleModelFiles())
        if (f.first == tools::kSampleBodyModelId) {
            qel2::CByteArrayInputStream stream;
            stream.Open(f.second.data(), 0, uint32_t(f.second.size()));
            body = m_pScene->LoadModelData(&stream, 1);
        }
    ASSERT_NE(body, nullptr);
    m_Held.push_back(body);
    qel2::CMotionData* walk = nullptr;
    for (const auto& m : tools::SampleMotionSources())
        if (m.first == tools::kSampleWalkMotionId)
            walk = LoadMotion(tools::WriteMotionFile(m.second));
    ASSERT_NE(walk, nullptr);
    qel2::CModelInstance instance;
    instance.SetModelData(body);

    const std::vector<DWORD> vs = Assemble(kSkinningVS);
    const std::vector<DWORD> ps = Assemble("ps_2_0\ndef c0, 1, 1, 1, 1\nmov oC0, c0\n");
    ASSERT_FALSE(vs.empty());
    ASSERT_FALSE(ps.empty());
    IDirect3DDevice9* dev = m_pDevice->GetD3DDevice();
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    ASSERT_EQ(dev->CreateVertexShader(vs.data(), &vertexShader), D3D_OK);
    ASSERT_EQ(dev->CreatePixelShader(ps.data(), &pixelShader), D3D_OK);

    // A side view of the 180-unit figure (looking along -x), orthographic.
    D3DXMATRIX view, turn, scale;
    // With row vectors this quarter turn makes the new x equal to -z and the new depth equal to x.
    D3DXMatrixRotationY(&turn, -1.5707964f);
    // Together with the offsets below, heights 0 to 180 become 0 to 1.8 and then -0.9 to 0.9,
    // inside the clip range of -1 to 1. Depths of -200 to 200 become -0.5 to 0.5 and then 0 to 1.
    D3DXMatrixScaling(&scale, 1.0f / 100.0f, 1.0f / 100.0f, 1.0f / 400.0f);
    view = turn * scale;
    view._42 -= 0.9f;
    view._43 += 0.5f;
    float columns[16];
    // The shader forms each output component with one dp4, so a register has to hold a column of
    // the matrix; this loop transposes it.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            columns[r * 4 + c] = view.m[c][r];

    std::vector<std::vector<uint32_t>> frames;
    const S_MATRIX44* inverseBind = body->GetMatrices();
    const auto& vb = source.vertexBuffers[0];
    // Legs together, then a quarter cycle later at their widest (a side view would not tell the two
    // mirrored extremes apart).
    for (float t : {0.0f, 0.25f}) {
        // The order matters: the node matrices are built from the pose that this call samples, and
        // the palette below reads those node matrices.
        instance.SampleMotion(0, walk, t);
        instance.BuildNodeMatricesFromPose(instance.GetPose());
        const S_MATRIX44 world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        instance.UpdateWorldTransform(world);
        // The clear colour is 0 because the silhouette scan takes a non-zero pixel as drawn.
        ASSERT_TRUE(m_pDevice->BeginScene(qel2::kClearColor | qel2::kClearDepth, 0, 1.0f, 0));
        // The CPU side projects the vertices of triangles facing either way, so the draw must not
        // drop the back faces.
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZENABLE, FALSE);
        dev->SetVertexShader(vertexShader);
        dev->SetPixelShader(pixelShader);
        dev->SetVertexShaderConstantF(0, columns, 4);
        dev->SetVertexDeclaration(body->GetLayoutDeclaration(0)->GetDeclaration());
        dev->SetStreamSource(0, body->GetVertexStream(0)->GetBuffer(), 0, body->GetVertexStride(0));
        dev->SetIndices(body->GetIndexStream(0)->GetBuffer());
        S_BOUNDS cpu;
        for (uint32_t s = 0; s < body->GetSubmeshCount(); ++s) {
            const qel2::S_MODEL_SUBMESH* submesh = body->GetSubmesh(s);
            uint32_t entries = 0;
            // A palette entry is three words: the first picks the inverse-bind matrix and the
            // third the node matrix.
            const uint32_t* palette = body->GetPalette(submesh->anWord[2], &entries);
            // Bone j = inverse-bind matrix x node world matrix, sent as three column rows.
            std::vector<S_MATRIX44> bones(entries);
            std::vector<float> rows(entries * 12);
            for (uint32_t j = 0; j < entries; ++j) {
                MatrixMultiply(&bones[j], instance.GetNodeMatrices()[palette[3 * j + 2]], inverseBind[palette[3 * j]]);
                // The fourth column is not sent; the shader puts 1 in r1.w itself.
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 4; ++c)
                        rows[j * 12 + r * 4 + c] = bones[j].m[c][r];
            }
            // Three registers per entry from c4 on: two entries fill c4 to c9. At most 32 entries
            // fit below c100, where the shader keeps its own constants.
            dev->SetVertexShaderConstantF(4, rows.data(), entries * 3);
            const uint32_t* range = submesh->GetItems();
            // The range holds the lowest vertex, the vertex count, the first index and the index
            // count; dividing the last by 3 gives triangles.
            EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, range[1], range[2], range[3], range[4] / 3), D3D_OK);
            // The same vertices on the CPU, projected to pixel centres' space.
            for (uint32_t i = range[3]; i < range[3] + range[4]; ++i) {
                const uint32_t v = source.indexBuffers[0].indices[i];
                float p[3];
                std::memcpy(p, &vb.data[size_t(v) * vb.nStride], 12);
                // The blue byte of a D3DCOLOR comes first in memory, so this is the index the
                // shader reads as v1.z. There it arrives divided by 255, and 765.01 scales it to
                // three registers per bone: index 2 becomes just over 6.
                const uint32_t bone = vb.data[size_t(v) * vb.nStride + 32];
                const S_MATRIX44& b = bones[bone];
                float w[3], q[2];
                for (int c = 0; c < 3; ++c)
                    w[c] = p[0] * b.m[0][c] + p[1] * b.m[1][c] + p[2] * b.m[2][c] + b.m[3][c];
                for (int c = 0; c < 2; ++c)
                    q[c] = w[0] * view.m[0][c] + w[1] * view.m[1][c] + w[2] * view.m[2][c] + view.m[3][c];
                // Clip x of -1 to 1 maps to 0 to kWidth, so 0 lands in the middle. The next line
                // flips y, since rows count downwards.
                const int x = int(std::lround((q[0] + 1.0f) * 0.5f * kWidth));
                const int y = int(std::lround((1.0f - q[1]) * 0.5f * kHeight));
                cpu.x0 = std::min(cpu.x0, x);
                cpu.y0 = std::min(cpu.y0, y);
                cpu.x1 = std::max(cpu.x1, x);
                cpu.y1 = std::max(cpu.y1, y);
            }
        }
        // Unbinding makes the device drop its own references to the shaders, which are released at
        // the end of the test.
        dev->SetVertexShader(nullptr);
        dev->SetPixelShader(nullptr);
        m_pDevice->EndScene();
        const std::vector<uint32_t> px = ReadBackBuffer();
        ASSERT_EQ(px.size(), size_t(kWidth) * kHeight);
        S_BOUNDS gpu;
        for (int y = 0; y < int(kHeight); ++y)
            for (int x = 0; x < int(kWidth); ++x)
                if (px[y * kWidth + x]) {
                    gpu.x0 = std::min(gpu.x0, x);
                    gpu.y0 = std::min(gpu.y0, y);
                    // The far side is the pixel's outer edge, hence the + 1: a single pixel at x =
                    // 10 gives a box from 10 to 11.
                    gpu.x1 = std::max(gpu.x1, x + 1);
                    gpu.y1 = std::max(gpu.y1, y + 1);
                }
        // Pixel edges against rounded vertex positions: within one pixel.
        EXPECT_NEAR(gpu.x0, cpu.x0, 1) << "t = " << t;
        EXPECT_NEAR(gpu.x1, cpu.x1, 1) << "t = " << t;
        EXPECT_NEAR(gpu.y0, cpu.y0, 1) << "t = " << t;
        EXPECT_NEAR(gpu.y1, cpu.y1, 1) << "t = " << t;
        char name[64];
        std::snprintf(name, sizeof(name), "artefacts/SkinnedWalk_%03d.bmp", int(t * 100));
        EXPECT_TRUE(test3d::SaveBmp(std::filesystem::absolute(name), px, kWidth, kHeight));
        frames.push_back(px);
    }
    // The legs swing: the lower half of the two frames differs, the head rows barely.
    uint32_t lower = 0;
    // Counts the pixels covered in exactly one of the two frames; a pixel covered in both or in
    // neither adds nothing.
    for (uint32_t y = kHeight / 2; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            lower += (frames[0][y * kWidth + x] != 0) != (frames[1][y * kWidth + x] != 0);
    EXPECT_GT(lower, 20u);
    instance.ReleaseAll();
    vertexShader->Release();
    pixelShader->Release();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
