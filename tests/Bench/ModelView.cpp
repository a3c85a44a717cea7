// Model viewer: opens a generated Data folder through the file-data manager, walks the sample
// character among the field objects and writes one BMP per frame (skinned with a small vertex
// shader, flat white on black, seen from the side and above). The body's cloth set (the cape) and
// the hair's (its ponytail, kept off the body's head and back) are settled and stepped as
// characters drive them while it walks; the cape is drawn as a triangle grid of its particles
// placed by the cape's anchor matrix, the hair skinned to the node matrices its ponytail writes.
// Usage: bench_ModelView [Data folder] [frames] [output prefix]
#include "Client/3D_Engine/Cloth/ClothObject.h"
#include "Client/3D_Engine/Cloth/ClothSet.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Scene/MotionData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/Data/FileDataManager.h"
#include "Support/SmallDevice.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/Characters/SampleMotions.h"
#include "tools/DataWriters/Models/BmpWriter.h"

#include <d3dx9.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSize = 256;

// Turns shader assembly text into the token array that the device's Create calls take. An error
// gives an empty vector, which main tests before using the tokens.
std::vector<DWORD> Assemble(const char* source)
{
    ID3DXBuffer* code = nullptr;
    std::vector<DWORD> out;
    // The buffer size is in bytes and a token has four, hence the division.
    if (SUCCEEDED(D3DXAssembleShader(source, UINT(std::strlen(source)), nullptr, nullptr, 0, &code, nullptr)) && code)
        out.assign(static_cast<const DWORD*>(code->GetBufferPointer()),
                   static_cast<const DWORD*>(code->GetBufferPointer()) + code->GetBufferSize() / 4);
    if (code)
        code->Release();
    return out;
}

// Skinned: the bone (three column rows from c4, by the blend index) then the view-projection
// columns c0-c3. Static: the same with the object's world rows in c4-c6.
const char kSkinnedVS[] =
    "vs_2_0\ndef c100, 765.01, 1, 0, 0\ndcl_position v0\ndcl_blendindices v1\n"
    "mul r0.x, v1.z, c100.x\nmova a0.x, r0.x\n"
    "dp4 r1.x, v0, c4[a0.x]\ndp4 r1.y, v0, c5[a0.x]\ndp4 r1.z, v0, c6[a0.x]\nmov r1.w, c100.y\n"
    "dp4 oPos.x, r1, c0\ndp4 oPos.y, r1, c1\ndp4 oPos.z, r1, c2\ndp4 oPos.w, r1, c3\n";
// Each dp4 with c4 to c6 gives one world coordinate; w is then set to 1 from c100, so the
// projection columns apply their translation too.
const char kStaticVS[] =
    "vs_2_0\ndef c100, 1, 0, 0, 0\ndcl_position v0\n"
    "dp4 r1.x, v0, c4\ndp4 r1.y, v0, c5\ndp4 r1.z, v0, c6\nmov r1.w, c100.x\n"
    "dp4 oPos.x, r1, c0\ndp4 oPos.y, r1, c1\ndp4 oPos.z, r1, c2\ndp4 oPos.w, r1, c3\n";

// Writes the matrix's columns out as shader registers, because a dp4 of a row vector with a column
// gives one output coordinate. A translation of 160 in m[3][0] lands in out[3], where the
// position's w of 1 adds it to x. Three rows do for an affine matrix; a perspective one needs
// four.
void Columns(const S_MATRIX44& m, float* out, int rows)
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = m.m[c][r];
}

// Draws all submeshes with the vertex shader the caller has set, which must match the choice of
// skin: the skinned shader with an instance, the static one with null. It also relies on c0 to c3
// already holding the view-projection columns. The world matrix is used only when skin is null.
void DrawModel(IDirect3DDevice9* dev, qel2::CModelData* model, const qel2::CModelInstance* skin, const S_MATRIX44& world)
{
    dev->SetVertexDeclaration(model->GetLayoutDeclaration(0)->GetDeclaration());
    dev->SetStreamSource(0, model->GetVertexStream(0)->GetBuffer(), 0, model->GetVertexStride(0));
    dev->SetIndices(model->GetIndexStream(0)->GetBuffer());
    for (uint32_t s = 0; s < model->GetSubmeshCount(); ++s) {
        const qel2::S_MODEL_SUBMESH* submesh = model->GetSubmesh(s);
        std::vector<float> rows;
        if (skin) {
            uint32_t entries = 0;
            // A palette entry is three words: the first picks one of the model's own matrices and
            // the third picks a node matrix of the instance. The middle word is not used here.
            const uint32_t* palette = model->GetPalette(submesh->anWord[2], &entries);
            // Twelve floats per entry are three registers, the spacing the skinned shader steps
            // by. Its factor 765.01 is just over 3 x 255, so an index input of 2/255 gives about 6
            // and addresses c10 to c12.
            rows.resize(entries * 12);
            for (uint32_t j = 0; j < entries; ++j) {
                S_MATRIX44 bone;
                MatrixMultiply(&bone, skin->GetNodeMatrices()[palette[3 * j + 2]], model->GetMatrices()[palette[3 * j]]);
                Columns(bone, &rows[j * 12], 3);
            }
        } else {
            rows.resize(12);
            Columns(world, rows.data(), 3);
        }
        // The count is in registers of four floats: two palette entries make 24 floats, so 6
        // registers, c4 to c9. Constants are set again for each submesh because each may name a
        // different palette.
        dev->SetVertexShaderConstantF(4, rows.data(), UINT(rows.size() / 4));
        const uint32_t* range = submesh->GetItems();
        // The words used are the lowest vertex, the vertex count, the first index and the index
        // count; 300 indices make 100 triangles.
        dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, range[1], range[2], range[3], range[4] / 3);
    }
}

// Two triangles per grid quad of the cape, in world space (the static shader's object rows are
// the identity).
void DrawCape(IDirect3DDevice9* dev, const qel2::CClothObject* cape, uint32_t width)
{
    // Particles are taken as stored row by row, so width must be the grid's real width and not
    // zero; 35 particles at width 5 would give 7 rows.
    const uint32_t height = cape->GetParticleCount() / width;
    const S_MATRIX44& anchor = cape->GetAnchorMatrix();
    std::vector<float> vertices;
    // Appends one particle moved from the anchor's space to the world: a row vector times the
    // matrix, with the anchor's fourth row added as the translation.
    auto put = [&](uint32_t k) {
        const S_VECTOR4& p = cape->GetPreviousPositions()[k];
        for (int c = 0; c < 3; ++c)
            vertices.push_back(p.x * anchor.m[0][c] + p.y * anchor.m[1][c] + p.z * anchor.m[2][c] + anchor.m[3][c]);
    };
    // Written as r + 1 < height because the values are unsigned: height - 1 would wrap at height
    // 0. A grid with a single row or column yields no triangles.
    for (uint32_t r = 0; r + 1 < height; ++r)
        for (uint32_t c = 0; c + 1 < width; ++c) {
            const uint32_t k = r * width + c;
            // With width 5 and k = 0 this gives the triangles 0, 1, 5 and 1, 6, 5, which share the
            // diagonal and turn the same way.
            for (uint32_t i : {k, k + 1, k + width, k + 1, k + width + 1, k + width})
                put(i);
        }
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    // Without this, c4 to c6 would still hold the bone rows of the model drawn before.
    dev->SetVertexShaderConstantF(4, identity, 3);
    // Replaces the vertex declaration of the last model; DrawModel sets its own again on each
    // call.
    dev->SetFVF(D3DFVF_XYZ);
    // Nine floats make a triangle and 12 bytes a vertex. The call leaves stream 0 unset in
    // Direct3D 9, which is harmless to DrawModel since it binds its stream each time.
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(vertices.size() / 9), vertices.data(), 12);
}

// Fetches the finished picture for saving, with the undefined top byte of each pixel cleared. An
// empty vector stands for failure.
std::vector<uint32_t> ReadBack(IDirect3DDevice9* dev)
{
    std::vector<uint32_t> px;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return px;
    D3DSURFACE_DESC d;
    back->GetDesc(&d);
    D3DLOCKED_RECT lr;
    // The render target is copied to system memory first, where it can be locked; size and format
    // must equal the source's.
    if (SUCCEEDED(dev->CreateOffscreenPlainSurface(d.Width, d.Height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(dev->GetRenderTargetData(back, copy)) && SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
        px.resize(size_t(d.Width) * d.Height);
        // Source rows lie Pitch bytes apart, which can be more than Width * 4, so one copy of the
        // whole block would not do.
        for (UINT y = 0; y < d.Height; ++y)
            std::memcpy(&px[size_t(y) * d.Width], static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch, d.Width * 4);
        for (uint32_t& p : px)
            p &= 0xFFFFFF;
        copy->UnlockRect();
    }
    if (copy)
        copy->Release();
    back->Release();
    return px;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : "Data";
    const int frames = argc > 2 ? std::atoi(argv[2]) : 8;
    const std::string prefix = argc > 3 ? argv[3] : "modelview_";
    CFileDataManager files;
    files.OpenIndexTables(std::wstring(folder.begin(), folder.end()));
    testing_support::SmallDevice device(L"modelview", kSize);
    std::string why;
    if (!device.Open(16, why)) {
        std::fprintf(stderr, "no device: %s\n", why.c_str());
        return 1;
    }
    qel2::CScene* scene = qel2::CreateScene(device.Device(), 2u << 20, nullptr);
    if (!scene) {
        std::fprintf(stderr, "no scene\n");
        return 1;
    }
    const char* passes[] = {"STD", "STD-W0", "STD-W1", "STD-W2", "STD-W3", "STD-T0", "SHADOW", "CSTD",
                            "CSTD-W0", "CSTD-W1", "CSTD-W2", "CSTD-W3", "SCENERY", "CWATER", "SWATER", "TRUNK",
                            "LEAF", "LOW", "LOW-W0", "LOW-W1", "LOW-W2", "LOW-W3"};
    // A pass is known by its index, so the order of the array matters, and the bound must equal
    // its 22 entries. The names are set before any model is loaded.
    for (int i = 0; i < 22; ++i)
        scene->SetPassName(i, passes[i]);
    // Gives null both for a file that does not open and for a failed load; the stream is closed in
    // either of the load's outcomes. All results are tested together below.
    auto loadModel = [&](uint32_t id) -> qel2::CModelData* {
        CSizedInputStream* s = files.Open(id);
        if (!s)
            return nullptr;
        qel2::CModelData* m = scene->LoadModelData(s, 1);
        files.Close(s);
        return m;
    };
    qel2::CModelData* body = loadModel(tools::kSampleBodyModelId);
    qel2::CModelData* hair = loadModel(tools::kSampleHairModelId);
    qel2::CModelData* objects[3] = {loadModel(tools::kSampleTreeModelId), loadModel(tools::kSampleRockModelId),
                                    loadModel(tools::kSampleWallModelId)};
    qel2::CMotionData* walk = nullptr;
    if (CSizedInputStream* s = files.Open(tools::kSampleWalkMotionId)) {
        walk = scene->LoadMotionData(s);
        files.Close(s);
    }
    if (!body || !hair || !walk || !objects[0] || !objects[1] || !objects[2]) {
        std::fprintf(stderr, "the sample models or the walk motion did not load from %s\n", folder.c_str());
        return 1;
    }
    qel2::CModelInstance character, hairPart;
    character.SetModelData(body);
    hairPart.SetModelData(hair);
    // Ties the hair to the character, whose matrices are therefore built before the hair's, here
    // and in each step of the walk.
    hairPart.SetParent(&character);
    // Backing store of the cloth heap, 2,097,152 bytes. Both cloth sets are made from that heap,
    // so the vector must keep its size and outlive them.
    std::vector<uint8_t> clothMemory(2u << 20);
    qel2::CMemoryAllocator clothHeap;
    clothHeap.Init(clothMemory.data(), uint32_t(clothMemory.size()), 4, 4, 16);
    character.BuildNodeMatrices();
    qel2::CClothSet* clothSet = qel2::CClothSet::Create(&character, &character, &clothHeap, 0);
    qel2::CClothObject* cape = clothSet ? clothSet->GetCloth(0) : nullptr;
    if (clothSet) {
        clothSet->SetAccelerationLimitEnabled(true);
        clothSet->SetAccelerationLimits(72000.0f, 2827.4333f);
        clothSet->SetActive(true);
        clothSet->ResetAll();
    }
    // A missing cape or ponytail is only reported; the walk is still drawn and can still end with
    // success.
    if (!cape)
        std::fprintf(stderr, "the sample body has no cape to simulate\n");
    hairPart.BuildNodeMatrices();
    qel2::CClothSet* hairSet = qel2::CClothSet::Create(&hairPart, &hairPart, &clothHeap, 0);
    if (hairSet) {
        hairSet->BindParentModel(body);
        hairSet->SetAccelerationLimitEnabled(true);
        hairSet->SetAccelerationLimits(72000.0f, 2827.4333f);
        hairSet->SetActive(true);
        hairSet->ResetAll();
    }
    if (!hairSet || hairSet->GetPonytailCount() == 0)
        std::fprintf(stderr, "the sample hair has no ponytail to simulate\n");

    IDirect3DDevice9* dev = device.Device()->GetD3DDevice();
    IDirect3DVertexShader9 *skinned = nullptr, *still = nullptr;
    IDirect3DPixelShader9* white = nullptr;
    const std::vector<DWORD> a = Assemble(kSkinnedVS), b = Assemble(kStaticVS),
                             c = Assemble("ps_2_0\ndef c0, 1, 1, 1, 1\nmov oC0, c0\n");
    // The empty tests come first, so no Create call is handed the tokens of a shader that failed
    // to assemble.
    if (a.empty() || b.empty() || c.empty() || FAILED(dev->CreateVertexShader(a.data(), &skinned)) ||
        FAILED(dev->CreateVertexShader(b.data(), &still)) || FAILED(dev->CreatePixelShader(c.data(), &white))) {
        std::fprintf(stderr, "shaders did not assemble\n");
        return 1;
    }
    // Looking down at the path from the side and above, perspective.
    D3DXMATRIX view, proj, vp;
    const D3DXVECTOR3 eye(520, 320, 420), at(0, 60, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, 0.9f, 1.0f, 10.0f, 3000.0f);
    // View comes before projection because positions are row vectors, which matches the
    // column-wise dp4 in the shaders.
    vp = view * proj;
    S_MATRIX44 viewProjection;
    // Both types are taken to hold 16 floats in the same row order, so the bytes are copied as
    // they are.
    std::memcpy(&viewProjection, &vp, sizeof(vp));
    float vpColumns[16];
    // All four columns are needed here, as the fourth gives the w of the perspective divide.
    Columns(viewProjection, vpColumns, 4);
    const float placements[3][3] = {{-150, 0, -120}, {160, 0, 60}, {0, 0, -250}};
    int written = 0;
    for (int f = 0; f < frames; ++f) {
        S_MATRIX44 world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        // Four cloth frames of 1/32 s between pictures 1/8 s apart.
        for (int sub = 1; sub <= 4; ++sub) {
            // Frame 1, step 4 gives (1 + 1) / 8 = 0.25 s, which puts the character at z = -200 +
            // 30 = -170. Neighbouring steps lie 1/32 s apart, the same time the cloth is stepped
            // by.
            const float t = (float(f) + float(sub) / 4.0f) / 8.0f;
            world.m[3][2] = -200.0f + 120.0f * t;  // a step is about 120 units per cycle
            // Passes only the fraction of t, so the motion repeats while the position goes on: t =
            // 1.25 samples at 0.25.
            character.SampleMotion(0, walk, t - float(int(t)));
            character.BuildNodeMatricesFromPose(character.GetPose());
            character.UpdateWorldTransform(world);
            // The cloth steps after the pose and the world transform are in place, so it follows
            // this moment's body. The very first step of the run covers 0.1 s, the others 1/32 s.
            if (clothSet)
                clothSet->Step(f == 0 && sub == 1 ? 0.1f : 1.0f / 32.0f);
            // The hair follows the head; its ponytail then writes the chain's node matrices.
            hairPart.BuildNodeMatrices();
            hairPart.UpdateWorldTransform(world);
            if (hairSet)
                hairSet->Step(f == 0 && sub == 1 ? 0.1f : 1.0f / 32.0f);
        }
        // A failed BeginScene ends the run early, and the shortfall in written pictures gives exit
        // code 1.
        if (!device.Device()->BeginScene(qel2::kClearColor | qel2::kClearDepth, 0x203040, 1.0f, 0))
            break;
        // Culling is off so that the cape, a single layer of triangles, shows from both sides.
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZENABLE, TRUE);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        dev->SetPixelShader(white);
        dev->SetVertexShader(still);
        dev->SetVertexShaderConstantF(0, vpColumns, 4);
        for (int k = 0; k < 3; ++k) {
            S_MATRIX44 place = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
            place.m[3][0] = placements[k][0];
            place.m[3][2] = placements[k][2];
            DrawModel(dev, objects[k], nullptr, place);
        }
        // Changing the shader keeps the constants, so the view-projection columns in c0 to c3
        // serve the skinned models as well.
        dev->SetVertexShader(skinned);
        // DrawModel does not use world when given an instance; the place of the character comes
        // through its node matrices.
        DrawModel(dev, body, &character, world);
        DrawModel(dev, hair, &hairPart, world);
        if (cape) {
            dev->SetVertexShader(still);
            DrawCape(dev, cape, tools::kSampleCapeWidth);
        }
        // Unbinds the shaders, so the device holds no reference to them when they are released at
        // the end.
        dev->SetVertexShader(nullptr);
        dev->SetPixelShader(nullptr);
        device.Device()->EndScene();
        const std::vector<uint32_t> px = ReadBack(dev);
        char name[32];
        std::snprintf(name, sizeof(name), "%03d.bmp", f);
        const std::string path = prefix + name;
        // Only a full 256 x 256 picture that was also saved is counted.
        if (px.size() == size_t(kSize) * kSize && bmp::SaveBmp24(std::wstring(path.begin(), path.end()), kSize, kSize, px))
            ++written;
    }
    std::printf("%d frames written as %s###.bmp\n", written, prefix.c_str());
    // The cloth sets go first, while the instances they were made on and the heap memory still
    // exist.
    if (clothSet)
        clothSet->Destroy();
    if (hairSet)
        hairSet->Destroy();
    // The instances let go of their models before main gives up its own references, and the scene
    // that loaded them follows last.
    character.ReleaseAll();
    hairPart.ReleaseAll();
    skinned->Release();
    still->Release();
    white->Release();
    for (qel2::CModelData* m : objects)
        m->Release();
    body->Release();
    hair->Release();
    walk->Release();
    scene->Release();
    device.Close();
    // Zero only if each requested picture was written; being asked for zero frames also counts as
    // success.
    return written == frames ? 0 : 1;
}
