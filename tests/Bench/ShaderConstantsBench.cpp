// Draws N small triangles per frame that differ only in their local-to-world rows ("mL2W"), in
// the same run three ways: through the state manager's parameter blocks and Commit (only the
// changed rows are sent), through a material shader's Commit over the same file, and by setting
// every constant of both programs through their D3DX constant tables before each draw. Prints the CPU microseconds per draw of each (this
// process's CPU time, which under Wine includes the renderer's threads).
// Usage: bench_ShaderConstantsBench [draws per frame] [frames]
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderConstMap.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Support/ShaderFiles.h"
#include "Support/SmallDevice.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qel2;

namespace {

// The program opens a small device, loads one shader file and creates its vertex and pixel
// programs, then hands three frame lambdas in turn to one timing lambda. The three share the
// device, the triangle, the vertex declaration and the row generator, so they differ in how
// constants reach the programs. The two block paths also share the state manager and its transform
// block, while the direct path first takes its programs off the manager. Each lambda binds its
// whole state at the start of a frame, which lets them follow one another in any order.
constexpr uint32_t kSize = 64;

// Sums kernel and user time of the whole process in units of 100 ns, so ten units make one
// microsecond. Time spent waiting does not count, unlike with a wall clock.
uint64_t ProcessCpu100ns()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. High 1 and low 5 give 4294967301.
    auto v = [](const FILETIME& f) { return (static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    return v(kernel) + v(user);
}

struct S_VERTEX {
    float x, y, z;
};

// Every constant of a program's table set from one buffer, as a renderer without blocks would.
struct S_DIRECT_TABLE {
    // May be null; handles is then empty, so the draw loops never reach this pointer.
    ID3DXConstantTable* pTable = nullptr;
    std::vector<D3DXHANDLE> handles;
    // Runs parallel to handles: entry i is the size in bytes of the constant behind handles[i],
    // and the two must grow together.
    std::vector<UINT> bytes;
};

// Lists the top-level constants of one program with their sizes. Samplers are left out because
// they name texture stages and have no value to copy from the float buffer. Without a table or its
// description the lists come back empty, and the direct path then sets nothing for that program.
S_DIRECT_TABLE CollectConstants(CDX9ShaderConstTable* program)
{
    S_DIRECT_TABLE t;
    t.pTable = program->GetConstantTable();
    D3DXCONSTANTTABLE_DESC desc;
    if (!t.pTable || FAILED(t.pTable->GetDesc(&desc)))
        return t;
    for (UINT i = 0; i < desc.Constants; ++i) {
        D3DXHANDLE h = t.pTable->GetConstant(nullptr, i);
        D3DXCONSTANT_DESC c;
        // In and out value: it tells D3DX that there is room for one description, and must be set
        // again for each constant because the call overwrites it.
        UINT n = 1;
        if (h && SUCCEEDED(t.pTable->GetConstantDesc(h, &c, &n)) && c.RegisterSet != D3DXRS_SAMPLER) {
            t.handles.push_back(h);
            t.bytes.push_back(c.Bytes);
        }
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t draws = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 500;
    const uint32_t frames = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 40;
    testing_support::SmallDevice gpu(L"ShaderConstantsBench", kSize);
    std::string why;
    if (!gpu.Open(64, why, 64u * 1048576u, 8u * 1048576u)) {
        std::fprintf(stderr, "ShaderConstantsBench: %s\n", why.c_str());
        return 1;
    }
    CDX9GraphicsDevice* device = gpu.Device();
    device->SetDefaultRenderStates();

    std::vector<uint8_t> bytes = testing_support::LoadBuiltShaderFile("StateShader");
    CByteArrayInputStream stream;
    // The file stays null when the bytes are empty or the stream does not open; the check below
    // covers both cases together with a failed load.
    CShaderFile* file = !bytes.empty() && stream.Open(bytes.data(), 0, static_cast<uint32_t>(bytes.size()))
                            ? CShaderFile::Load(&stream, &device->GetPool())
                            : nullptr;
    CShaderStateManager* manager = CShaderStateManager::Create(device, nullptr);
    if (!file || !manager) {
        std::fprintf(stderr, "ShaderConstantsBench: no shader file (bin/shaders/StateShader.lhsk)\n");
        return 1;
    }
    CDX9HLVertexShader* vs = device->CreateVertexShader(reinterpret_cast<const DWORD*>(file->GetVertexProgramCode(0)));
    CDX9HLPixelShader* ps = device->CreatePixelShader(reinterpret_cast<const DWORD*>(file->GetPixelProgramCode(0)));
    CShaderConstMap* vmap = CShaderConstMap::Create(manager->CountVertexHandles(file), vs, &device->GetPool());
    CShaderConstMap* pmap = CShaderConstMap::Create(manager->CountPixelHandles(file), ps, &device->GetPool());
    // The order matters: the binds run only after all four pointers are known to be set, and the
    // maps were sized by handle counts taken from this same file.
    if (!vs || !ps || !vmap || !pmap || !manager->BindVertexHandles(vmap, file) || !manager->BindPixelHandles(pmap, file)) {
        std::fprintf(stderr, "ShaderConstantsBench: cannot create the programs\n");
        return 1;
    }

    S_CAMERA camera = {};
    camera.fNear = 1;
    camera.fFar = 100;
    // With the rest zero this scales x, y, z and w alike, so a point multiplied by it is unchanged
    // after the divide by w: 0.1 becomes 0.01 with w 0.1, which is 0.1 again.
    for (int i = 0; i < 4; ++i)
        camera.mViewProjection.m[i][i] = 0.1f;
    S_VECTOR4 dirs[2] = {{0, -1, 0, 0}, {1, 1, 1, 1}};
    // Holds pointers to dirs and camera rather than copies, so both must live as long as the set
    // is in use.
    S_LIGHT_SET lights = {};
    lights.nDirCount = 1;
    lights.pDirLights = dirs;
    lights.pCamera = &camera;

    IDirect3DDevice9* d3d = device->GetD3DDevice();
    IDirect3DVertexDeclaration9* decl = nullptr;
    // One three-float position at offset 0, which must match the layout of S_VERTEX, whose size is
    // the stride of the draws.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    d3d->CreateVertexDeclaration(elements, &decl);
    const S_VERTEX tri[3] = {{0, 0, 0.5f}, {0.1f, 0, 0.5f}, {0, 0.1f, 0.5f}};

    // Fills three rows of four: an identity with a shift in the last column. Draw 5 gets x 0.05
    // and y -0.05; draw 97 starts again at 0. Neighbouring draws in a frame therefore always
    // differ, and no draw can reuse the rows of the one before.
    auto localRows = [](uint32_t i, float rows[12]) {
        const float t = static_cast<float>(i % 97) * 0.01f;
        const float r[12] = {1, 0, 0, t, 0, 1, 0, -t, 0, 0, 1, 0};
        for (int k = 0; k < 12; ++k)
            rows[k] = r[k];
    };

    // Light set, programs and declaration are bound once per frame. Inside the loop the rows must
    // be written before Commit, and Commit must precede the draw, or the triangle would use the
    // rows of an earlier one.
    auto frameThroughBlocks = [&] {
        manager->SetCurrentShader(reinterpret_cast<CShader*>(&lights), nullptr, nullptr, nullptr, file->GetRowMask());
        manager->SetLightSet(&lights);
        manager->SetVertexProgram(vmap);
        manager->SetPixelProgram(pmap);
        d3d->SetVertexDeclaration(decl);
        CParamBlock* transforms = manager->GetBlock(SSB_TRANSFORMS);
        float rows[12];
        for (uint32_t i = 0; i < draws; ++i) {
            localRows(i, rows);
            transforms->SetVectorArray(TR_L2W, 0, 3, rows);
            manager->PackLights(1, 0, 0, 0);
            manager->Commit();
            // The vertices come straight from tri, so no vertex buffer is needed, and one triangle
            // per call keeps the cost on the constants and the call itself.
            d3d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(S_VERTEX));
        }
    };

    CShader* shader = CShader::Create<CShader>(device, nullptr, file, manager, true);
    if (!shader) {
        std::fprintf(stderr, "ShaderConstantsBench: cannot create the material shader\n");
        return 1;
    }
    // Begin and SetPass frame the loop and End closes it. The rows go into the same manager's
    // transform block as above, but the shader's own Commit sends them and the loop makes no
    // PackLights call.
    auto frameThroughShader = [&] {
        manager->SetLightSet(&lights);
        shader->Begin();
        shader->SetPass(0);
        d3d->SetVertexDeclaration(decl);
        CParamBlock* transforms = manager->GetBlock(SSB_TRANSFORMS);
        float rows[12];
        for (uint32_t i = 0; i < draws; ++i) {
            localRows(i, rows);
            transforms->SetVectorArray(TR_L2W, 0, 3, rows);
            shader->Commit();
            d3d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(S_VERTEX));
        }
        shader->End();
    };

    // The handles are gathered once, before any timing, so looking them up is not charged to the
    // direct path.
    S_DIRECT_TABLE vdirect = CollectConstants(vs);
    S_DIRECT_TABLE pdirect = CollectConstants(ps);
    // 1024 floats, or 4096 bytes: the upper limit for the size of any one constant, since each
    // SetValue reads from the start of this buffer.
    std::vector<float> values(4 * 256, 0.5f);
    auto frameDirect = [&] {
        manager->SetVertexProgram(nullptr);
        manager->SetPixelProgram(nullptr);
        device->SetVertexShader(vs);
        device->SetPixelShader(ps);
        d3d->SetVertexDeclaration(decl);
        float rows[12];
        for (uint32_t i = 0; i < draws; ++i) {
            localRows(i, rows);
            // Only the first twelve floats change. Every constant reads the same start, so a
            // 64-byte one gets the twelve row values and then four of 0.5; the values are filler,
            // the amount sent is what counts.
            for (int k = 0; k < 12; ++k)
                values[k] = rows[k];
            for (size_t c = 0; c < vdirect.handles.size(); ++c)
                vdirect.pTable->SetValue(d3d, vdirect.handles[c], values.data(), vdirect.bytes[c]);
            for (size_t c = 0; c < pdirect.handles.size(); ++c)
                pdirect.pTable->SetValue(d3d, pdirect.handles[c], values.data(), pdirect.bytes[c]);
            d3d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(S_VERTEX));
        }
    };

    // Runs one frame before reading the clock, so first-use work stays out of the figure.
    // Clearing, presenting and message pumping are inside the timed loop and are spread over the
    // draws. With 500 draws and 40 frames, 1000000 units are 100000 microseconds over 20000 draws,
    // or 5.00 per draw.
    auto measure = [&](auto drawFrame) {
        device->BeginScene(63, 0xFF000000, 1.0f, 0);
        drawFrame();
        device->EndScene();
        device->Present();
        const uint64_t c0 = ProcessCpu100ns();
        for (uint32_t n = 0; n < frames; ++n) {
            device->BeginScene(63, 0xFF000000, 1.0f, 0);
            drawFrame();
            device->EndScene();
            device->Present();
            testing_support::TestWindow::PumpMessages();
        }
        const uint64_t c1 = ProcessCpu100ns();
        return static_cast<double>(c1 - c0) / 10.0 / (static_cast<double>(frames) * draws);
    };
    // Each way twice, alternating, so neither pays alone for the renderer warming up; the
    // second round is reported.
    double blocks = measure(frameThroughBlocks);
    double throughShader = measure(frameThroughShader);
    double direct = measure(frameDirect);
    blocks = measure(frameThroughBlocks);
    throughShader = measure(frameThroughShader);
    direct = measure(frameDirect);
    std::printf("%u draws per frame, %u frames\n", draws, frames);
    std::printf("parameter blocks and Commit: %8.2f CPU microseconds per draw\n", blocks);
    std::printf("material shader Commit:      %8.2f CPU microseconds per draw\n", throughShader);
    std::printf("every constant through D3DX: %8.2f CPU microseconds per draw\n", direct);
    // Below 1 the blocks are cheaper: 2.00 against 8.00 prints 0.25. The guard covers a direct
    // time of zero, which a very short run can give because process times advance in coarse steps.
    std::printf("ratio: %.2f (shader %.2f)\n", direct > 0 ? blocks / direct : 0.0,
                direct > 0 ? throughShader / direct : 0.0);

    // Device and manager let go of the programs, maps and light set before these are released.
    // Each map goes back to the pool it was created from.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    manager->SetVertexProgram(nullptr);
    manager->SetPixelProgram(nullptr);
    manager->SetCurrentShader(nullptr, nullptr, nullptr, nullptr, 0);
    shader->Release();
    vmap->Destroy(&device->GetPool());
    pmap->Destroy(&device->GetPool());
    vs->Release();
    ps->Release();
    decl->Release();
    file->Release();
    manager->Release();
    return 0;
}
