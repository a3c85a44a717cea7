#pragma once
// Time spent inside Direct3D for the draw benches: Redirect puts a timing wrapper into the
// device's method table for the calls a frame makes, and every wrapped call adds its
// performance-counter ticks to s_nInside and counts itself in s_nCalls.
#include <windows.h>
#include <d3d9.h>

#include <cstdint>

namespace d3dtiming {

inline LARGE_INTEGER s_Frequency;
inline int64_t s_nInside = 0; // performance-counter ticks spent inside the wrapped calls
inline uint64_t s_nCalls = 0;

struct S_TIMED {
    S_TIMED() { QueryPerformanceCounter(&t0); }
    ~S_TIMED()
    {
        LARGE_INTEGER t1;
        QueryPerformanceCounter(&t1);
        s_nInside += t1.QuadPart - t0.QuadPart;
        ++s_nCalls;
    }
    LARGE_INTEGER t0;
};

// A wrapped method: its slot in the device's method table, the real function (s_pfn<NAME>) and
// the wrapper <PREFIX><NAME>, which runs BODY and then the real call. Benches that wrap the calls
// for another end than timing (bench_run_load counts them) define theirs with it too.
#define D3D_WRAPPED_METHOD(PREFIX, NAME, SLOT, PARAMS, ARGS, BODY)                               \
    using PFN_##NAME = HRESULT(STDMETHODCALLTYPE*) PARAMS;                                     \
    inline PFN_##NAME s_pfn##NAME = nullptr;                                                   \
    inline HRESULT STDMETHODCALLTYPE PREFIX##NAME PARAMS                                       \
    {                                                                                          \
        BODY;                                                                                  \
        return s_pfn##NAME ARGS;                                                               \
    }                                                                                          \
    constexpr int kSlot##NAME = SLOT;

// Puts the wrapper <PREFIX><NAME> into the method table `table`, keeping the real function.
#define D3D_REDIRECT(PREFIX, NAME)                                                              \
    s_pfn##NAME = reinterpret_cast<PFN_##NAME>(table[kSlot##NAME]);                            \
    table[kSlot##NAME] = reinterpret_cast<void*>(&PREFIX##NAME);

// Runs patch(table) on the device's method table with its first `slots` entries writable.
template <typename PATCH>
bool PatchMethodTable(IDirect3DDevice9* device, size_t slots, PATCH&& patch)
{
    void** table = *reinterpret_cast<void***>(device);
    DWORD old = 0;
    if (!VirtualProtect(table, slots * sizeof(void*), PAGE_READWRITE, &old))
        return false;
    patch(table);
    VirtualProtect(table, slots * sizeof(void*), old, &old);
    return true;
}

// Each timed method.
#define TIMED_METHOD(NAME, SLOT, PARAMS, ARGS) D3D_WRAPPED_METHOD(Timed, NAME, SLOT, PARAMS, ARGS, S_TIMED timed)

TIMED_METHOD(Present, 17, (IDirect3DDevice9 * d, const RECT* a, const RECT* b, HWND c, const RGNDATA* e), (d, a, b, c, e))
TIMED_METHOD(BeginScene, 41, (IDirect3DDevice9 * d), (d))
TIMED_METHOD(EndScene, 42, (IDirect3DDevice9 * d), (d))
TIMED_METHOD(Clear, 43, (IDirect3DDevice9 * d, DWORD n, const D3DRECT* r, DWORD f, D3DCOLOR c, float z, DWORD s),
             (d, n, r, f, c, z, s))
TIMED_METHOD(SetRenderState, 57, (IDirect3DDevice9 * d, D3DRENDERSTATETYPE s, DWORD v), (d, s, v))
TIMED_METHOD(SetTexture, 65, (IDirect3DDevice9 * d, DWORD s, IDirect3DBaseTexture9* t), (d, s, t))
TIMED_METHOD(SetTextureStageState, 67, (IDirect3DDevice9 * d, DWORD s, D3DTEXTURESTAGESTATETYPE t, DWORD v), (d, s, t, v))
TIMED_METHOD(SetSamplerState, 69, (IDirect3DDevice9 * d, DWORD s, D3DSAMPLERSTATETYPE t, DWORD v), (d, s, t, v))
TIMED_METHOD(DrawPrimitive, 81, (IDirect3DDevice9 * d, D3DPRIMITIVETYPE t, UINT s, UINT n), (d, t, s, n))
TIMED_METHOD(DrawIndexedPrimitive, 82,
             (IDirect3DDevice9 * d, D3DPRIMITIVETYPE t, INT b, UINT m, UINT n, UINT s, UINT c), (d, t, b, m, n, s, c))
TIMED_METHOD(DrawPrimitiveUP, 83, (IDirect3DDevice9 * d, D3DPRIMITIVETYPE t, UINT n, const void* v, UINT s),
             (d, t, n, v, s))
TIMED_METHOD(SetVertexDeclaration, 87, (IDirect3DDevice9 * d, IDirect3DVertexDeclaration9* v), (d, v))
TIMED_METHOD(SetVertexShader, 92, (IDirect3DDevice9 * d, IDirect3DVertexShader9* v), (d, v))
TIMED_METHOD(SetVertexShaderConstantF, 94, (IDirect3DDevice9 * d, UINT r, const float* v, UINT n), (d, r, v, n))
TIMED_METHOD(SetStreamSource, 100, (IDirect3DDevice9 * d, UINT s, IDirect3DVertexBuffer9* b, UINT o, UINT t),
             (d, s, b, o, t))
TIMED_METHOD(SetIndices, 104, (IDirect3DDevice9 * d, IDirect3DIndexBuffer9* i), (d, i))
TIMED_METHOD(SetPixelShader, 107, (IDirect3DDevice9 * d, IDirect3DPixelShader9* p), (d, p))
TIMED_METHOD(SetPixelShaderConstantF, 109, (IDirect3DDevice9 * d, UINT r, const float* v, UINT n), (d, r, v, n))
// Calls of the passes that draw into targets of their own, and the remaining constant setters
// (which D3DX's constant tables call for integer and boolean constants).
TIMED_METHOD(StretchRect, 34,
             (IDirect3DDevice9 * d, IDirect3DSurface9* s, const RECT* a, IDirect3DSurface9* t, const RECT* b,
              D3DTEXTUREFILTERTYPE f),
             (d, s, a, t, b, f))
TIMED_METHOD(ColorFill, 35, (IDirect3DDevice9 * d, IDirect3DSurface9* s, const RECT* r, D3DCOLOR c), (d, s, r, c))
TIMED_METHOD(SetRenderTarget, 37, (IDirect3DDevice9 * d, DWORD i, IDirect3DSurface9* s), (d, i, s))
TIMED_METHOD(SetDepthStencilSurface, 39, (IDirect3DDevice9 * d, IDirect3DSurface9* s), (d, s))
TIMED_METHOD(SetViewport, 47, (IDirect3DDevice9 * d, const D3DVIEWPORT9* v), (d, v))
TIMED_METHOD(SetClipPlane, 55, (IDirect3DDevice9 * d, DWORD i, const float* p), (d, i, p))
TIMED_METHOD(SetScissorRect, 75, (IDirect3DDevice9 * d, const RECT* r), (d, r))
TIMED_METHOD(SetVertexShaderConstantI, 96, (IDirect3DDevice9 * d, UINT r, const int* v, UINT n), (d, r, v, n))
TIMED_METHOD(SetVertexShaderConstantB, 98, (IDirect3DDevice9 * d, UINT r, const BOOL* v, UINT n), (d, r, v, n))
TIMED_METHOD(SetStreamSourceFreq, 102, (IDirect3DDevice9 * d, UINT s, UINT f), (d, s, f))
TIMED_METHOD(SetPixelShaderConstantI, 111, (IDirect3DDevice9 * d, UINT r, const int* v, UINT n), (d, r, v, n))
TIMED_METHOD(SetPixelShaderConstantB, 113, (IDirect3DDevice9 * d, UINT r, const BOOL* v, UINT n), (d, r, v, n))

#undef TIMED_METHOD

inline bool Redirect(IDirect3DDevice9* device)
{
    return PatchMethodTable(device, 110, [](void** table) {
        D3D_REDIRECT(Timed, Present)
        D3D_REDIRECT(Timed, BeginScene)
        D3D_REDIRECT(Timed, EndScene)
        D3D_REDIRECT(Timed, Clear)
        D3D_REDIRECT(Timed, SetRenderState)
        D3D_REDIRECT(Timed, SetTexture)
        D3D_REDIRECT(Timed, SetTextureStageState)
        D3D_REDIRECT(Timed, SetSamplerState)
        D3D_REDIRECT(Timed, DrawPrimitive)
        D3D_REDIRECT(Timed, DrawIndexedPrimitive)
        D3D_REDIRECT(Timed, DrawPrimitiveUP)
        D3D_REDIRECT(Timed, SetVertexDeclaration)
        D3D_REDIRECT(Timed, SetVertexShader)
        D3D_REDIRECT(Timed, SetVertexShaderConstantF)
        D3D_REDIRECT(Timed, SetStreamSource)
        D3D_REDIRECT(Timed, SetIndices)
        D3D_REDIRECT(Timed, SetPixelShader)
        D3D_REDIRECT(Timed, SetPixelShaderConstantF)
    });
}

// The further calls above, for benches whose passes switch targets (to be called beside Redirect).
inline bool RedirectTargetCalls(IDirect3DDevice9* device)
{
    return PatchMethodTable(device, 120, [](void** table) {
        D3D_REDIRECT(Timed, StretchRect)
        D3D_REDIRECT(Timed, ColorFill)
        D3D_REDIRECT(Timed, SetRenderTarget)
        D3D_REDIRECT(Timed, SetDepthStencilSurface)
        D3D_REDIRECT(Timed, SetViewport)
        D3D_REDIRECT(Timed, SetClipPlane)
        D3D_REDIRECT(Timed, SetScissorRect)
        D3D_REDIRECT(Timed, SetVertexShaderConstantI)
        D3D_REDIRECT(Timed, SetVertexShaderConstantB)
        D3D_REDIRECT(Timed, SetStreamSourceFreq)
        D3D_REDIRECT(Timed, SetPixelShaderConstantI)
        D3D_REDIRECT(Timed, SetPixelShaderConstantB)
    });
}

// The calling thread's CPU time (kernel and user) in 100 ns units.
inline uint64_t ThreadCpu100ns()
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto v = [](const FILETIME& f) { return (static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    return v(kernel) + v(user);
}

// The whole process's CPU time (kernel and user, every thread) in 100 ns units: beside the
// calling thread's, it gives the time of the threads the runtime and the renderer work on.
inline uint64_t ProcessCpu100ns()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto v = [](const FILETIME& f) { return (static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    return v(kernel) + v(user);
}

// Per-frame times of `frames` calls of frame() (the caller warms up first): the wall clock, the
// time inside the wrapped calls, the calling thread's CPU time and the program's own time (the
// wall clock outside Direct3D). The counters of the wrapped calls start from zero.
struct S_FRAME_TIMES {
    double fWallMs = 0.0;
    double fInsideMs = 0.0;
    double fCpuMs = 0.0;
    double fOwnMs = 0.0;
};

template <typename FRAME>
S_FRAME_TIMES TimeFrames(int frames, FRAME&& frame)
{
    s_nInside = 0;
    s_nCalls = 0;
    LARGE_INTEGER t0, t1;
    const uint64_t cpu0 = ThreadCpu100ns();
    QueryPerformanceCounter(&t0);
    for (int n = 0; n < frames; ++n)
        frame();
    QueryPerformanceCounter(&t1);
    const uint64_t cpu1 = ThreadCpu100ns();
    const double toMs = 1000.0 / static_cast<double>(s_Frequency.QuadPart);
    S_FRAME_TIMES t;
    t.fWallMs = static_cast<double>(t1.QuadPart - t0.QuadPart) * toMs / frames;
    t.fInsideMs = static_cast<double>(s_nInside) * toMs / frames;
    t.fCpuMs = static_cast<double>(cpu1 - cpu0) / 10000.0 / frames;
    t.fOwnMs = t.fWallMs - t.fInsideMs;
    return t;
}

} // namespace d3dtiming
