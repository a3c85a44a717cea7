// The load each generated run asks of Direct3D: writes the sample Data folder, starts the real
// application on it, applies a preset's options (the window keeps its size), plays the four runs
// and counts, per frame drawn while a run's scene script runs, the draws, the triangles they
// draw, the state calls (render, texture-stage and sampler states, textures, shaders, shader
// constants of every type, vertex declarations and formats, streams and indices) and those among them that set
// the value the device already holds (as this bench last saw it set), and the video memory in use
// (the drop of the device's available texture memory since the replay started), and the most
// actor models drawn in one frame. Prints one line per run, then the state calls of each run split
// by kind, each with its redundant share, and the calls that force depth off on purpose (counted
// apart). With "callers" it also prints where the redundant calls come from (return addresses).
// Usage: bench_run_load [1024|1280|800] [callers]
#include "Bench/D3DCallTiming.h"
#include "Client/Actor/Drawing/ActorRenderModule.h"
#include "Client/App/BenchmarkApp.h"
#include "Client/App/Benchmark/PresetChooserWindow.h"
#include "Client/App/Benchmark/PresetInfoPanel.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Replay/SceneScript.h"
#include "tools/DataBuilder/SampleData.h"

#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The kinds of state call counted apart.
enum EStateKind : int {
    STATE_RENDER,      // render states
    STATE_SAMPLER,     // sampler and texture-stage states
    STATE_TEXTURE,     // textures
    STATE_SHADER,      // vertex and pixel shaders
    STATE_CONSTANT,    // shader constant registers (four floats, four ints or one boolean each)
    STATE_DECLARATION, // vertex declarations and vertex formats
    STATE_STREAM,      // vertex streams
    STATE_INDICES,     // index buffers
    STATE_KIND_COUNT
};

const char* const kKindNames[STATE_KIND_COUNT] = {"render states", "sampler/stage states", "textures", "shaders",
                                                  "constant registers", "declarations", "streams", "indices"};

struct S_KIND_LOAD {
    uint64_t nCalls = 0;
    uint64_t nRedundant = 0;
};

// What one run asked, summed over its counted frames.
struct S_RUN_LOAD {
    uint64_t nFrames = 0;
    uint64_t nDraws = 0;
    uint64_t nTriangles = 0;
    uint64_t nStateCalls = 0;
    uint64_t nRedundant = 0;
    // Depth forced off around a surface copy: ZENABLE set TRUE and at once FALSE again, on
    // purpose, so that the device receives FALSE whatever it held; counted beside the others.
    uint64_t nForced = 0;
    uint64_t nVideoBytes = 0;   // the most in use at any counted frame
    uint64_t nModels = 0;       // the most actor models the actor render module collected in a frame
    S_KIND_LOAD aKinds[STATE_KIND_COUNT];
};

S_RUN_LOAD s_aRuns[4];
// The frame being drawn; added to the run when the frame is presented.
S_RUN_LOAD s_Frame;
uint32_t s_nAvailableAtStart = 0;
IDirect3DDevice9* s_pDevice = nullptr;

// The values this bench last saw set, so that a call setting the same value again counts as
// redundant. A key names the call and its slot; the value is the argument bytes. A device reset
// sets every state to Direct3D's defaults, so it empties the map (nothing counts as held).
std::map<uint64_t, std::string> s_Held;

// The last render state counted and the value its slot held before, to find the pairs of
// depth forced off.
bool s_bLastWasZEnableOn = false;
bool s_bZEnableHeldOffBefore = false;

// With "callers": where the redundant calls come from, as the first few return addresses of the
// call (module and offset), counted by kind.
bool s_bCallers = false;
std::map<std::string, uint64_t> s_Callers;

std::string CallerChain(int kind)
{
    void* frames[8] = {};
    const USHORT n = RtlCaptureStackBackTrace(3, 5, frames, nullptr);
    std::string chain = kKindNames[kind];
    for (USHORT i = 0; i < n; ++i) {
        HMODULE module = nullptr;
        char name[MAX_PATH] = "?";
        if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCSTR>(frames[i]), &module)) {
            GetModuleFileNameA(module, name, MAX_PATH);
        }
        const char* base = std::strrchr(name, '\\');
        char text[MAX_PATH + 32];
        std::snprintf(text, sizeof(text), " %s+0x%llx", base ? base + 1 : name,
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(frames[i]) -
                                                      reinterpret_cast<uintptr_t>(module)));
        chain += text;
    }
    return chain;
}

void CountState(int kind, uint32_t call, uint32_t slot, const void* value, size_t size)
{
    ++s_Frame.nStateCalls;
    ++s_Frame.aKinds[kind].nCalls;
    const uint64_t key = static_cast<uint64_t>(call) << 32 | slot;
    const std::string bytes(static_cast<const char*>(value), size);
    auto it = s_Held.find(key);
    const bool held = it != s_Held.end() && it->second == bytes;
    if (call == 57 && slot == D3DRS_ZENABLE) {
        DWORD v;
        std::memcpy(&v, value, sizeof(v));
        const bool heldOff = it != s_Held.end() && it->second == std::string(4, '\0');
        if (v == FALSE && s_bLastWasZEnableOn && s_bZEnableHeldOffBefore) {
            // The second half of depth forced off: counted apart, with its first half.
            s_Frame.nForced += 2;
            s_bLastWasZEnableOn = false;
            s_Held[key] = bytes;
            return;
        }
        s_bLastWasZEnableOn = v != FALSE;
        s_bZEnableHeldOffBefore = heldOff;
    } else {
        s_bLastWasZEnableOn = false;
    }
    if (held) {
        ++s_Frame.nRedundant;
        ++s_Frame.aKinds[kind].nRedundant;
        if (s_bCallers)
            ++s_Callers[CallerChain(kind)];
    } else {
        s_Held[key] = bytes;
    }
}

// Shader constants: one state per register (four floats, four ints or one BOOL).
void CountConstants(uint32_t call, UINT first, const void* values, UINT count, size_t size)
{
    for (UINT r = 0; r < count; ++r)
        CountState(STATE_CONSTANT, call, first + r, static_cast<const char*>(values) + size * r, size);
}

uint64_t Triangles(D3DPRIMITIVETYPE type, UINT count)
{
    return type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN ? count : 0;
}

void EndFrame();

#define COUNTED_METHOD(NAME, SLOT, PARAMS, ARGS, BODY) D3D_WRAPPED_METHOD(Counted, NAME, SLOT, PARAMS, ARGS, BODY)

COUNTED_METHOD(Reset, 16, (IDirect3DDevice9 * d, D3DPRESENT_PARAMETERS* p), (d, p), s_Held.clear())
COUNTED_METHOD(Present, 17, (IDirect3DDevice9 * d, const RECT* a, const RECT* b, HWND c, const RGNDATA* e),
               (d, a, b, c, e), EndFrame())
COUNTED_METHOD(SetRenderState, 57, (IDirect3DDevice9 * d, D3DRENDERSTATETYPE s, DWORD v), (d, s, v),
               CountState(STATE_RENDER, 57, s, &v, sizeof(v)))
COUNTED_METHOD(SetTexture, 65, (IDirect3DDevice9 * d, DWORD s, IDirect3DBaseTexture9* t), (d, s, t),
               CountState(STATE_TEXTURE, 65, s, &t, sizeof(t)))
COUNTED_METHOD(SetTextureStageState, 67, (IDirect3DDevice9 * d, DWORD s, D3DTEXTURESTAGESTATETYPE t, DWORD v),
               (d, s, t, v), CountState(STATE_SAMPLER, 67, s << 8 | t, &v, sizeof(v)))
COUNTED_METHOD(SetSamplerState, 69, (IDirect3DDevice9 * d, DWORD s, D3DSAMPLERSTATETYPE t, DWORD v), (d, s, t, v),
               CountState(STATE_SAMPLER, 69, s << 8 | t, &v, sizeof(v)))
COUNTED_METHOD(DrawPrimitive, 81, (IDirect3DDevice9 * d, D3DPRIMITIVETYPE t, UINT s, UINT n), (d, t, s, n),
               (++s_Frame.nDraws, s_Frame.nTriangles += Triangles(t, n)))
COUNTED_METHOD(DrawIndexedPrimitive, 82,
               (IDirect3DDevice9 * d, D3DPRIMITIVETYPE t, INT b, UINT m, UINT n, UINT s, UINT c), (d, t, b, m, n, s, c),
               (++s_Frame.nDraws, s_Frame.nTriangles += Triangles(t, c)))
COUNTED_METHOD(DrawPrimitiveUP, 83, (IDirect3DDevice9 * d, D3DPRIMITIVETYPE t, UINT n, const void* v, UINT s),
               (d, t, n, v, s), (++s_Frame.nDraws, s_Frame.nTriangles += Triangles(t, n)))
COUNTED_METHOD(DrawIndexedPrimitiveUP, 84,
               (IDirect3DDevice9 * d, D3DPRIMITIVETYPE t, UINT m, UINT v, UINT n, const void* i, D3DFORMAT f,
                const void* data, UINT s),
               (d, t, m, v, n, i, f, data, s), (++s_Frame.nDraws, s_Frame.nTriangles += Triangles(t, n)))
COUNTED_METHOD(SetVertexDeclaration, 87, (IDirect3DDevice9 * d, IDirect3DVertexDeclaration9* v), (d, v),
               CountState(STATE_DECLARATION, 87, 0, &v, sizeof(v)))
COUNTED_METHOD(SetFVF, 89, (IDirect3DDevice9 * d, DWORD f), (d, f), CountState(STATE_DECLARATION, 89, 0, &f, sizeof(f)))
COUNTED_METHOD(SetVertexShader, 92, (IDirect3DDevice9 * d, IDirect3DVertexShader9* v), (d, v),
               CountState(STATE_SHADER, 92, 0, &v, sizeof(v)))
COUNTED_METHOD(SetVertexShaderConstantF, 94, (IDirect3DDevice9 * d, UINT r, const float* v, UINT n), (d, r, v, n),
               CountConstants(94, r, v, n, 4 * sizeof(float)))
COUNTED_METHOD(SetVertexShaderConstantI, 96, (IDirect3DDevice9 * d, UINT r, const int* v, UINT n), (d, r, v, n),
               CountConstants(96, r, v, n, 4 * sizeof(int)))
COUNTED_METHOD(SetVertexShaderConstantB, 98, (IDirect3DDevice9 * d, UINT r, const BOOL* v, UINT n), (d, r, v, n),
               CountConstants(98, r, v, n, sizeof(BOOL)))
COUNTED_METHOD(SetStreamSource, 100, (IDirect3DDevice9 * d, UINT s, IDirect3DVertexBuffer9* b, UINT o, UINT t),
               (d, s, b, o, t), ([&] {
                   const uintptr_t v[3] = {reinterpret_cast<uintptr_t>(b), o, t};
                   CountState(STATE_STREAM, 100, s, v, sizeof(v));
               }()))
COUNTED_METHOD(SetIndices, 104, (IDirect3DDevice9 * d, IDirect3DIndexBuffer9* i), (d, i),
               CountState(STATE_INDICES, 104, 0, &i, sizeof(i)))
COUNTED_METHOD(SetPixelShader, 107, (IDirect3DDevice9 * d, IDirect3DPixelShader9* p), (d, p),
               CountState(STATE_SHADER, 107, 0, &p, sizeof(p)))
COUNTED_METHOD(SetPixelShaderConstantF, 109, (IDirect3DDevice9 * d, UINT r, const float* v, UINT n), (d, r, v, n),
               CountConstants(109, r, v, n, 4 * sizeof(float)))
COUNTED_METHOD(SetPixelShaderConstantI, 111, (IDirect3DDevice9 * d, UINT r, const int* v, UINT n), (d, r, v, n),
               CountConstants(111, r, v, n, 4 * sizeof(int)))
COUNTED_METHOD(SetPixelShaderConstantB, 113, (IDirect3DDevice9 * d, UINT r, const BOOL* v, UINT n), (d, r, v, n),
               CountConstants(113, r, v, n, sizeof(BOOL)))

#undef COUNTED_METHOD

bool Redirect(IDirect3DDevice9* device)
{
    return d3dtiming::PatchMethodTable(device, 120, [](void** table) {
        D3D_REDIRECT(Counted, Reset)
        D3D_REDIRECT(Counted, Present)
        D3D_REDIRECT(Counted, SetRenderState)
        D3D_REDIRECT(Counted, SetTexture)
        D3D_REDIRECT(Counted, SetTextureStageState)
        D3D_REDIRECT(Counted, SetSamplerState)
        D3D_REDIRECT(Counted, DrawPrimitive)
        D3D_REDIRECT(Counted, DrawIndexedPrimitive)
        D3D_REDIRECT(Counted, DrawPrimitiveUP)
        D3D_REDIRECT(Counted, DrawIndexedPrimitiveUP)
        D3D_REDIRECT(Counted, SetVertexDeclaration)
        D3D_REDIRECT(Counted, SetFVF)
        D3D_REDIRECT(Counted, SetVertexShader)
        D3D_REDIRECT(Counted, SetVertexShaderConstantF)
        D3D_REDIRECT(Counted, SetVertexShaderConstantI)
        D3D_REDIRECT(Counted, SetVertexShaderConstantB)
        D3D_REDIRECT(Counted, SetStreamSource)
        D3D_REDIRECT(Counted, SetIndices)
        D3D_REDIRECT(Counted, SetPixelShader)
        D3D_REDIRECT(Counted, SetPixelShaderConstantF)
        D3D_REDIRECT(Counted, SetPixelShaderConstantI)
        D3D_REDIRECT(Counted, SetPixelShaderConstantB)
    });
}

// A frame counts for the run playing while its scene script runs (its loading and fades do not).
void EndFrame()
{
    const int run = CPacketRecorder::Instance().GetRunIndex();
    if (IsPacketPlaying() && !IsBenchmarkFinished() && GetSceneScript().IsRunning() && run >= 0 && run < 4) {
        S_RUN_LOAD& r = s_aRuns[run];
        ++r.nFrames;
        r.nDraws += s_Frame.nDraws;
        r.nTriangles += s_Frame.nTriangles;
        r.nStateCalls += s_Frame.nStateCalls;
        r.nRedundant += s_Frame.nRedundant;
        r.nForced += s_Frame.nForced;
        for (int k = 0; k < STATE_KIND_COUNT; ++k) {
            r.aKinds[k].nCalls += s_Frame.aKinds[k].nCalls;
            r.aKinds[k].nRedundant += s_Frame.aKinds[k].nRedundant;
        }
        const uint32_t available = s_pDevice ? s_pDevice->GetAvailableTextureMem() : 0;
        const uint64_t used = s_nAvailableAtStart > available ? s_nAvailableAtStart - available : 0;
        if (used > r.nVideoBytes)
            r.nVideoBytes = used;
        if (auto* module = dynamic_cast<CGameActorRenderModule*>(g_SceneRenderTask.GetActorRenderer()))
            if (static_cast<uint64_t>(module->GetCollectedCount()) > r.nModels)
                r.nModels = static_cast<uint64_t>(module->GetCollectedCount());
    }
    s_Frame = S_RUN_LOAD();
}

class CRunLoadApp : public CBenchmarkApp {
public:
    CRunLoadApp(std::wstring root, int preset) : m_Root(std::move(root)), m_nPreset(preset) {}

    const char* GetMutexName() override { return m_Mutex.c_str(); }
    const char* GetMainWindowClassName() override { return "Calyxo Run Load Bench MainFrame"; }
    bool OpenIndexTables() override { return GetFileDataManager().OpenIndexTables(m_Root); }
    void SaveProfile() override {}
    void ReportBootError(int code) override { m_nBootError = code; }

    BOOL OnIdleHook(LONG lCount) override
    {
        const BOOL more = CBenchmarkApp::OnIdleHook(lCount);
        const DWORD now = GetTickCount();
        // The start screen's zone is entered: apply the preset's options and start the runs, as
        // the start screen's preset button would (the window keeps its size).
        if (!m_bStarted && g_GraphicsTask.GetState() == 2 && ++m_nFramesInZone > 30) {
            m_bStarted = true;
            m_dwStarted = now;
            qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
            s_pDevice = device ? device->GetD3DDevice() : nullptr;
            if (!s_pDevice || !Redirect(s_pDevice)) {
                std::fprintf(stderr, "bench_run_load: cannot count the Direct3D calls\n");
                PostQuitMessage(1);
                return more;
            }
            ApplyPreset(nullptr, m_nPreset, -1);
            s_nAvailableAtStart = s_pDevice->GetAvailableTextureMem();
            StartBenchmarkReplay();
        }
        if (m_bStarted && !m_bDone && (IsBenchmarkFinished() || now - m_dwStarted > 300000)) {
            m_bDone = true;
            m_bFinished = IsBenchmarkFinished();
            PostQuitMessage(0);
        }
        return more;
    }

    int m_nBootError = 0;
    bool m_bFinished = false;

private:
    std::wstring m_Root;
    int m_nPreset;
    std::string m_Mutex = "Calyxo Run Load Bench Mutex " + std::to_string(GetCurrentProcessId());
    int m_nFramesInZone = 0;
    bool m_bStarted = false;
    bool m_bDone = false;
    DWORD m_dwStarted = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const int width = argc > 1 ? std::atoi(argv[1]) : 1280;
    s_bCallers = argc > 2 && std::strcmp(argv[2], "callers") == 0;
    const int preset = width == 1024 ? PRESET_1024 : width == 800 ? PRESET_800 : PRESET_1280;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"calyxo-run-load-" + std::to_wstring(GetCurrentProcessId());
    std::filesystem::remove_all(root);
    std::string error;
    if (!tools::BuildSampleData(std::filesystem::path(root).string(), error)) {
        std::fprintf(stderr, "bench_run_load: %s\n", error.c_str());
        return 1;
    }
    bool finished = false;
    {
        CRunLoadApp app(root, preset);
        app.m_hInstance = GetModuleHandle(nullptr);
        if (!app.InitInstance()) {
            std::fprintf(stderr, "bench_run_load: boot error %d\n", app.m_nBootError);
            return 1;
        }
        app.Run();
        finished = app.m_bFinished;
    }
    std::printf("bench_run_load: preset %d, the four generated runs%s\n", width == 1024 || width == 800 ? width : 1280,
                finished ? "" : " (the benchmark did not finish)");
    std::printf("  run  frames  draws/frame  triangles/frame  state calls/frame  redundant  video memory  actors drawn\n");
    for (int run = 0; run < 4; ++run) {
        const S_RUN_LOAD& r = s_aRuns[run];
        const double n = r.nFrames ? static_cast<double>(r.nFrames) : 1.0;
        std::printf("  %3d  %6llu  %11.0f  %15.0f  %17.0f  %8.1f%%  %9.1f MB  %12llu\n", run + 1,
                    static_cast<unsigned long long>(r.nFrames), r.nDraws / n, r.nTriangles / n, r.nStateCalls / n,
                    r.nStateCalls ? 100.0 * static_cast<double>(r.nRedundant) / static_cast<double>(r.nStateCalls) : 0.0,
                    static_cast<double>(r.nVideoBytes) / (1024.0 * 1024.0), static_cast<unsigned long long>(r.nModels));
    }
    // The state calls split by kind: per run, calls a frame and the share that set a held value.
    std::printf("  state calls a frame by kind (redundant share)\n  run");
    for (const char* name : kKindNames)
        std::printf("  %20s", name);
    std::printf("  %20s\n", "depth forced off");
    for (int run = 0; run < 4; ++run) {
        const S_RUN_LOAD& r = s_aRuns[run];
        const double n = r.nFrames ? static_cast<double>(r.nFrames) : 1.0;
        std::printf("  %3d", run + 1);
        for (const S_KIND_LOAD& k : r.aKinds) {
            const double share =
                k.nCalls ? 100.0 * static_cast<double>(k.nRedundant) / static_cast<double>(k.nCalls) : 0.0;
            std::printf("  %11.0f (%5.1f%%)", k.nCalls / n, share);
        }
        std::printf("  %20.1f\n", r.nForced / n);
    }
    if (s_bCallers) {
        // The callers of the most redundant calls, the busiest first.
        std::vector<std::pair<uint64_t, std::string>> callers;
        for (const auto& c : s_Callers)
            callers.emplace_back(c.second, c.first);
        std::sort(callers.rbegin(), callers.rend());
        std::printf("  redundant calls by caller (kind, return addresses)\n");
        for (size_t i = 0; i < callers.size() && i < 40; ++i)
            std::printf("  %10llu  %s\n", static_cast<unsigned long long>(callers[i].first), callers[i].second.c_str());
    }
    std::filesystem::remove_all(root);
    return finished ? 0 : 1;
}
