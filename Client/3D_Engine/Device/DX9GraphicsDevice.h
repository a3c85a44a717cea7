#pragma once
// The engine's one Direct3D 9 device: creation, reset and device loss, the frame, the stack of
// render-target sets, the render-state cache, GPU resources, texture files and the 2D batch.
// The implementation is split by aspect: DX9GraphicsDevice.cpp (life cycle and frame),
// _Targets.cpp, _States.cpp, _Resources.cpp, _TextureFile.cpp and _Batch2D.cpp.
#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9Format.h"
#include "Client/3D_Engine/Device/DX9SentDevice.h"
#include "Client/3D_Engine/Device/DX9SentStates.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Device/DX9Surface.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Resource.h"

#include <d3d9.h>

#include <cstdint>

namespace qel2 {

class CDX9GraphicsDevice;
class CDX9System;
class IInputStream;

class IDX9DeviceLostResolver {
public:
    virtual ~IDX9DeviceLostResolver() = default;
    virtual void OnLost(CDX9GraphicsDevice* device) = 0;
    virtual void OnReset(CDX9GraphicsDevice* device) = 0;
};

// Owned by the caller, which keeps it alive as long as the device: it is read again at every
// reset and present.
struct S_DX9_DEVICE_DESC {
    uint32_t nRefreshRate = 0;
    int32_t nAdapter = 0; // -1: the last adapter
    HWND hFocusWindow = nullptr;
    HWND hDeviceWindow = nullptr;
    int32_t bWindowed = 1;
    D3DDEVTYPE eDeviceType = D3DDEVTYPE_HAL;
    DWORD dwBehaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;
    IDX9DeviceLostResolver* pResolver = nullptr;
    IDirect3D9* pD3D = nullptr; // created and written back here when null
    uint32_t nPoolSize = 0;
    D3DSWAPEFFECT eSwapEffect = D3DSWAPEFFECT_DISCARD;
    const RECT* pSourceRect = nullptr;
    const RECT* pDestRect = nullptr;
    HWND hDestWindowOverride = nullptr;
    uint32_t nQuadCount = 0;
};

// Presentation description: eleven 32-bit words, copied by value.
struct S_DX9_PRESENT_DESC {
    uint32_t nWidth;            // +0
    uint32_t nHeight;           // +4
    uint32_t nBackBufferCount;  // +8
    uint32_t nFormat;           // +12 format index, 1 or 33
    uint32_t nDepthFormat;      // +16 always used as 5
    uint32_t nInterval;         // +20 0 immediate, 1-4 vertical blanks
    uint32_t nWord6;            // +24 carried unchanged
    uint32_t nMultiSample;      // +28
    uint32_t nDepthWidth;       // +32
    uint32_t nDepthHeight;      // +36
    uint32_t nWord10;           // +40 carried unchanged
};
static_assert(sizeof(S_DX9_PRESENT_DESC) == 44, "present description is eleven words");

// Parameters of a creation hook; the Direct3D device comes first.
struct S_DX9_HOOK_PARAMS {
    IDirect3DDevice9* pDevice;
    CDX9GraphicsDevice* pOwner;
    uint32_t nSize;
    uint32_t nWidth;
    uint32_t nHeight;
    uint32_t nDepth;
    uint32_t nLevels;
    int32_t nFormat; // engine format index (index format index for index buffers)
    int32_t nMultiSample;
    int32_t nKind;
    uint32_t nCreationWord;
    int32_t nFlag;
};

typedef HRESULT (*PFN_DX9_CREATE_HOOK)(void** ppOut, const S_DX9_HOOK_PARAMS* params, uintptr_t context);

enum EDX9CreationHook : int {
    HOOK_VERTEX_BUFFER = 0,
    HOOK_INDEX_BUFFER,
    HOOK_SURFACE,
    HOOK_TEXTURE,
    HOOK_RENDER_TARGET_TEXTURE,
    HOOK_CUBE_TEXTURE,
    HOOK_VOLUME_TEXTURE,
    HOOK_VERTEX_BUFFER_28,
    HOOK_CUBE_RENDER_TARGET_TEXTURE,
    HOOK_COUNT
};

struct S_DX9_CREATION_HOOK {
    PFN_DX9_CREATE_HOOK pfnCreate;
    uintptr_t nContext;
};

// 2D vertex (28 bytes): position x, y, z, w; colour 0xAARRGGBB; u, v.
struct S_DX9_VERTEX_2D {
    float x, y, z, w; // +0
    uint32_t color;   // +16
    float u, v;       // +20
};
static_assert(sizeof(S_DX9_VERTEX_2D) == 28, "2D vertex is 28 bytes");

struct S_DX9_POINT2 {
    float x, y;
};

struct S_DX9_RECTF {
    float fLeft, fTop, fRight, fBottom;
};

// A UI colour as bytes.
struct S_DX9_COLOR_BYTES {
    uint8_t r, g, b, a;
};

constexpr int kMaxRenderTargets = 4;
constexpr int kSamplerStages = 8;
constexpr uint32_t kTargetStackWords = 256;
constexpr uint32_t kStandardBlendMode = 0x14510400;
constexpr uint32_t k2DVertexBufferBytes = 0x7000;
constexpr uint32_t k2DIndexBufferBytes = 3072;

// Engine clear flags: bit 3 colour, bit 4 depth, bit 5 stencil.
constexpr uint32_t kClearColor = 8;
constexpr uint32_t kClearDepth = 16;
constexpr uint32_t kClearStencil = 32;

struct S_DX9_RENDER_STATES {
    uint32_t nCullMode;
    uint32_t nFillMode;
    uint32_t nShadeMode;
    uint8_t bScissorTest;
    uint8_t bStencilEnable;
    uint8_t nStencilFunc;
    uint32_t nStencilRef;
    uint32_t nStencilMask;
    uint32_t nStencilWriteMask;
    uint8_t nStencilFail;
    uint8_t nStencilZFail;
    uint8_t nStencilPass;
    uint8_t bAlphaTest;
    uint8_t nAlphaFunc;
    uint8_t nAlphaRef;
    uint8_t bZEnable;
    uint8_t nZFunc;
    uint8_t bZWrite;
    uint8_t bAppliedZEnable;
    uint8_t bAppliedZWrite;
    uint8_t abAlphaBlend[4];
    uint32_t nBlendMode;
    // bit 0 colour, bit 1 alpha
    uint8_t anColorWrite[kMaxRenderTargets];
    uint8_t anAppliedColorWrite[kMaxRenderTargets];
    uint8_t nDepthBiasMode;
    float fSlopeScaleDepthBias;
    float fDepthBias;
    uint32_t nClipWord;
    float afClipPlanes[6][4];
    float fPointSize;
    uint32_t bPointSprite;
    float fMinZ;
    float fMaxZ;
    uint8_t nPixelFunction2D;
};

struct S_DX9_SAMPLER_CACHE {
    IDirect3DBaseTexture9* pTexture;
    uint32_t anWords[4]; // address/filter bytes, anisotropy/mip bytes, LOD bias, further word
    const S_DX9_TEX_ENTRY* pEntry;
};

struct S_DX9_STREAM_BINDING {
    CDX9VertexStream* pStream;
    uint32_t nStride;
    uint32_t nOffset;
};

// GT1G file header as read (versions up to "0400" have no extra block).
struct S_TEXTURE_FILE_HEADER {
    uint32_t nVersion; // 200, 300, 400 or 500
    uint32_t nHeaderSize;
    uint32_t nTextureCount;
    uint32_t nExtraSize;
};

// Largest texture sizes the device takes, from its caps.
struct S_TEXTURE_SIZE_LIMITS {
    uint32_t nMaxWidth;
    uint32_t nMaxHeight;
    uint32_t nMaxVolumeExtent;
};

// One texture of a GT1G file as its descriptor makes it, worked out before anything is created.
struct S_TEXTURE_FILE_PLAN {
    int nType;            // TEXTURE_2D, TEXTURE_CUBE or TEXTURE_VOLUME
    int nFormat;          // engine format index
    uint32_t nRemoved;    // levels dropped from the top
    uint32_t nLevels;     // levels created
    uint32_t nWidth;      // created size of the top level (a cube's height is its width)
    uint32_t nHeight;
    uint32_t nDepth;
    uint64_t nFileBytes;  // level data in the file: every stored level and face, dropped ones too
};

// A viewport with its depth range, in the order callers hand it over.
struct S_DX9_VIEWPORT_RECORD {
    uint32_t nWidth;
    uint32_t nHeight;
    int32_t nX;
    int32_t nY;
    float fMinZ;
    float fMaxZ;
};

class CDX9GraphicsDevice : public CResource {
public:
    // ---- life cycle and frame (DX9GraphicsDevice.cpp)
    static CDX9GraphicsDevice* Create(CDX9System* system, S_DX9_DEVICE_DESC* desc, IMemoryAllocator* allocator);
    static CDX9GraphicsDevice* GetInstance() { return s_pInstance; }
    void Destroy() override;

    bool Reset(const S_DX9_PRESENT_DESC& desc, bool full);
    bool BeginScene(uint32_t clearFlags, uint32_t color, float z, uint32_t stencil);
    void EndScene();
    void Present();
    void Clear(uint32_t clearFlags, uint32_t color, float z, uint32_t stencil);
    void InstallDefaultHooks();
    void SetHook(EDX9CreationHook hook, PFN_DX9_CREATE_HOOK fn, uintptr_t context);
    bool CheckRenderTargetFormat(int kind, int formatIndex, int flag);
    bool CheckMultiSample(int formatIndex, int multiSampleIndex);

    IDirect3D9* GetD3D() const { return m_pD3D; }
    IDirect3DDevice9* GetD3DDevice() const { return m_pD3DDevice; }
    CSafeMemoryAllocator& GetPool() { return m_Pool; }
    const S_DX9_PRESENT_DESC& GetPresentDesc() const { return m_PresentDesc; }
    S_DX9_DEVICE_DESC* GetDeviceDesc() const { return m_pDesc; }
    float GetRefreshRate() const { return m_fRefreshRate; }
    int GetRenderTargetSlots() const { return m_nRenderTargetSlots; }
    bool HasIndependentWriteMasks() const { return m_bIndependentWriteMasks; }
    bool IsLost() const { return m_bLost; }
    bool IsInScene() const { return m_bInScene; }
    uint32_t GetDrawCalls() const { return m_nDrawCalls; }
    uint32_t GetBatchFlushes() const { return m_nBatchFlushes; }
    uint32_t GetLastFrameDrawCalls() const { return m_nLastDrawCalls; }
    uint32_t GetLastFrameBatchFlushes() const { return m_nLastBatchFlushes; }
    int64_t GetLastPresentDuration() const { return m_nLastPresentDuration; }

    // ---- render-target stack (DX9GraphicsDevice_Targets.cpp)
    bool PushColorTargets(CDX9Surface* const* colors, uint32_t count, bool resetViewport);
    bool PushDepthTarget(CDX9Surface* depth, bool resetViewport);
    bool PushTargets(CDX9Surface* const* colors, CDX9Surface* depth, uint32_t count, bool resetViewport);
    void PopTargets();
    bool BeginColorTarget(CDX9Surface* const* colors, uint32_t count, bool resetViewport, uint32_t clearFlags,
                          uint32_t color);
    bool BeginDepthTarget(CDX9Surface* depth, bool resetViewport, uint32_t clearFlags, float z, uint32_t stencil);
    bool BeginTarget(CDX9Surface* const* colors, CDX9Surface* depth, uint32_t count, bool resetViewport,
                     uint32_t clearFlags, uint32_t color, float z, uint32_t stencil);
    void ApplyTargets();
    void ApplyViewport();
    uint32_t GetStackDepth() const { return m_nStackDepth; }
    uint32_t GetStackWordsUsed() const { return m_nStackUsed; }
    CDX9Surface* GetViewportSurface() const { return m_pViewportSurface; }
    CDX9Surface* GetDefaultDepthSurface() const;
    CDX9Surface* GetBackBufferSurface(uint32_t i) const;
    // Current set: colour target i (null past the count) and its depth surface.
    CDX9Surface* GetCurrentColorTarget(uint32_t i) const;
    CDX9Surface* GetCurrentDepthTarget() const;
    uint32_t GetCurrentColorCount() const;
    bool HasCurrentTargets() const { return m_pCurrentTargets != nullptr; }
    IDirect3DSurface9* CreateSurface(uint32_t width, uint32_t height, int formatIndex, int multiSampleIndex);
    CDX9Surface* WrapSurface(uint32_t width, uint32_t height, int formatIndex, int multiSampleIndex,
                             IDirect3DSurface9* surface, CDX9Surface* next, bool listed);
    // CreateSurface and WrapSurface as one listed surface (re-created by every reset).
    CDX9Surface* CreateListedSurface(uint32_t width, uint32_t height, int formatIndex, int multiSampleIndex);

    // ---- render-state cache and bindings (DX9GraphicsDevice_States.cpp)
    HRESULT SetAlphaBlendEnable(uint32_t slot, bool enable);
    HRESULT SetScissorTestEnable(bool enable);
    HRESULT SetZEnable(bool enable);
    HRESULT SetZWriteEnable(bool enable);
    HRESULT SetZFunc(uint32_t cmp);
    HRESULT SetAlphaTestEnable(bool enable);
    HRESULT SetAlphaFunc(uint32_t cmp, uint32_t reference);
    HRESULT SetColorWriteEnable(uint32_t slot, bool color, bool alpha);
    HRESULT SetBlendMode(uint32_t mode);
    HRESULT SetScissorRect(const S_DX9_RECT& rect);
    void SetDefaultRenderStates();
    HRESULT SetCullMode(uint32_t mode);
    HRESULT SetFillMode(uint32_t mode);
    HRESULT SetShadeMode(uint32_t mode);
    HRESULT SetClipPlaneEnable(uint32_t clipWord);
    HRESULT SetClipPlane(uint32_t index, const float plane[4]);
    HRESULT SetPointSize(float size);
    HRESULT SetPointSpriteEnable(bool enable);
    HRESULT SetStencilEnable(bool enable);
    HRESULT SetStencilFunc(uint32_t cmp, uint32_t reference, uint32_t mask);
    HRESULT SetStencilOps(uint32_t fail, uint32_t zfail, uint32_t pass);
    HRESULT SetStencilWriteMask(uint32_t mask);
    HRESULT SetDepthBiasMode(uint32_t mode);
    HRESULT SetDepthBias(float slopeScale, float bias);
    void SetViewportDepthRange(float minZ, float maxZ);
    // The current viewport: the current surface's rectangle and the depth range. False (the
    // record untouched) without a current surface.
    bool GetViewport(S_DX9_VIEWPORT_RECORD& out) const;
    // Flushes a pending batch and sets the current surface's viewport and the depth range.
    void SetViewport(const S_DX9_VIEWPORT_RECORD& viewport);
    const S_DX9_RENDER_STATES& GetStates() const { return m_States; }
    // Direct3D values as the device holds them: the drawing code that sets Direct3D states the
    // cache above has no entry for (texture stages, fog, lighting, raw shaders and buffers) sets
    // them here, so that a held value is not sent again. A pending 2D batch is not flushed.
    CDX9SentStates& GetSentStates() { return m_Sent; }
    // The device to hand D3DX's constant tables and other helpers that set state on a device:
    // their state calls go through the record above. Null without a Direct3D device.
    IDirect3DDevice9* GetStateDevice() { return m_pD3DDevice ? &m_SentDevice : nullptr; }

    HRESULT SetVertexStream(uint32_t slot, CDX9VertexStream* stream, uint32_t stride, uint32_t offset);
    HRESULT SetVertexDeclaration(CDX9VertexDeclaration* decl);
    HRESULT SetIndexStream(CDX9IndexStream* stream);
    HRESULT SetVertexShader(CDX9HLVertexShader* shader);
    HRESULT SetPixelShader(CDX9HLPixelShader* shader);
    HRESULT SetTexContext(uint32_t stage, const S_DX9_TEX_ENTRY* entry);
    uint32_t UnbindTexture(IDirect3DBaseTexture9* texture);
    // Unbinds every stage whose cached entry is one of count entries from first (entries about
    // to be freed); returns the stages' mask.
    uint32_t ForgetSamplerEntries(const S_DX9_TEX_ENTRY* first, uint32_t count);
    CDX9VertexDeclaration* GetCurrentDeclaration() const { return m_pDeclaration; }
    CDX9IndexStream* GetCurrentIndexStream() const { return m_pIndexStream; }
    CDX9HLVertexShader* GetCurrentVertexShader() const { return m_pVertexShader; }
    CDX9HLPixelShader* GetCurrentPixelShader() const { return m_pPixelShader; }
    const S_DX9_STREAM_BINDING& GetStreamBinding(uint32_t slot) const { return m_aStreams[slot & 15]; }
    const S_DX9_SAMPLER_CACHE& GetSamplerCache(uint32_t stage) const { return m_aSamplers[stage & 7]; }

    HRESULT SetVertexShaderVector(D3DXHANDLE handle, const float v[4]);
    HRESULT SetVertexShaderMatrix(D3DXHANDLE handle, const float m[16]);
    HRESULT SetPixelShaderVector(D3DXHANDLE handle, const float v[4]);
    // Through the current pixel shader's constant table: count two-component values, count
    // scalars, count four-component vectors (DX9GraphicsDevice_PostEffect.cpp).
    HRESULT SetPixelShaderFloat2(D3DXHANDLE handle, const float v[2]);
    HRESULT SetPixelShaderFloat2Array(D3DXHANDLE handle, uint32_t count, const float* v);
    HRESULT SetPixelShaderFloatArray(D3DXHANDLE handle, uint32_t count, const float* v);
    HRESULT SetPixelShaderVectorArray(D3DXHANDLE handle, uint32_t count, const float* v);
    // The same through the current vertex shader's constant table: count scalars, count
    // four-component vectors, one scalar, count two-component values (count x 8 bytes).
    HRESULT SetVertexShaderFloatArray(D3DXHANDLE handle, uint32_t count, const float* v);
    HRESULT SetVertexShaderVectorArray(D3DXHANDLE handle, uint32_t count, const float* v);
    HRESULT SetVertexShaderFloat(D3DXHANDLE handle, float v);
    HRESULT SetVertexShaderFloat2Array(D3DXHANDLE handle, uint32_t count, const float* v);
    // A render-target texture format the adapter takes for the requested index (the variant
    // indices 9 to 13 and 16 to 18 fall back to their plain formats), or kFormatNotInTable.
    int SelectRenderTargetFormat(int formatIndex);

    HRESULT Draw(uint32_t primitiveType, uint32_t startVertex, uint32_t vertexCount);
    HRESULT DrawIndexed(uint32_t primitiveType, uint32_t minVertex, uint32_t vertexCount, uint32_t startIndex,
                        uint32_t indexCount);
    HRESULT DrawInstanced(uint32_t primitiveType, uint32_t instanceCount);
    static uint32_t PrimitiveCount(uint32_t primitiveType, uint32_t count);

    void ApplyAllStates();
    void ResetStateCache();

    // ---- GPU resources (DX9GraphicsDevice_Resources.cpp)
    CDX9VertexStream* CreateVertexStream(const void* data, uint32_t size, int kind);
    CDX9IndexStream* CreateIndexStream(const void* data, uint32_t size, int indexFormat, int kind);
    CDX9VertexDeclaration* CreateVertexDeclaration(const S_DX9_VERTEX_ELEMENT* elements, uint32_t count);
    // Shaders with their constant tables; null when refused. The program's version must be one
    // the device reports. A program read from outside comes with its bytes and is first walked as
    // the device and D3DX will read it, constant table required (MeasureProgramTokens); the
    // programs built into the executable come without.
    CDX9HLVertexShader* CreateVertexShader(const DWORD* code);
    CDX9HLPixelShader* CreatePixelShader(const DWORD* code);
    CDX9HLVertexShader* CreateVertexShader(const DWORD* code, uint64_t bytes);
    CDX9HLPixelShader* CreatePixelShader(const DWORD* code, uint64_t bytes);
    // True when the device runs programs of this version token (its caps' shader versions).
    bool RunsProgramVersion(uint32_t version) const;
    CDX9Texture* CreateTexture(uint32_t width, uint32_t height, uint32_t levels, int formatIndex,
                               uint32_t creationWord);
    CDX9Texture* CreateRenderTargetTexture(uint32_t width, uint32_t height, uint32_t levels, int formatIndex);
    CDX9TexContext* CreateTexContext(uint32_t textureCount, uint32_t entryCount, uint32_t extraSize);
    static uint32_t HashVertexElements(const S_DX9_VERTEX_ELEMENT* elements, uint32_t count);

    // ---- texture files (DX9GraphicsDevice_TextureFile.cpp)
    // Null on any failure, and for a stream that cannot tell how many bytes it holds: each
    // texture is created only once its level data is known to be in the file.
    CDX9TexContext* LoadTextureFile(IInputStream* stream, uint32_t levelDrop, uint32_t maxSizeExponent);
    static bool ReadTextureFileHeader(IInputStream* stream, S_TEXTURE_FILE_HEADER* header);
    static uint32_t ReduceTextureLevels(uint32_t* word0, uint32_t levelDrop, uint32_t maxSizeExponent);
    // Checks a descriptor's word 0 without a device: a known type and format, every level
    // within the loader's bounds, the created size within the limits, and all its level data
    // within the bytesLeft the file still holds. Fills the plan and returns true when it loads.
    static bool PlanTextureFromFile(uint32_t word0, uint32_t levelDrop, uint32_t maxSizeExponent,
                                    const S_TEXTURE_SIZE_LIMITS& limits, uint64_t bytesLeft,
                                    S_TEXTURE_FILE_PLAN* plan);
    const S_TEXTURE_SIZE_LIMITS& GetTextureSizeLimits() const { return m_TextureLimits; }

    // ---- 2D batch (DX9GraphicsDevice_Batch2D.cpp)
    bool Begin2D();
    void End2D();
    bool DrawQuad2D(const S_DX9_POINT2 pos[4], const S_DX9_POINT2 uv[4], const uint32_t argb[4], float z);
    bool DrawRect2D(const S_DX9_RECTF& rect, const S_DX9_RECTF& uv, uint32_t abgr, float z);
    bool DrawQuadCorners2D(const S_DX9_POINT2 pos[4], const S_DX9_POINT2 uv[4], uint32_t abgr, float z);
    bool DrawQuadColors2D(const S_DX9_POINT2 pos[4], const S_DX9_POINT2 uv[4], const S_DX9_COLOR_BYTES colors[4],
                          float z);
    bool DrawTriangle2D(const S_DX9_POINT2 pos[3], const S_DX9_POINT2 uv[3], const S_DX9_COLOR_BYTES colors[3],
                        float z);
    void FlushBatch();
    // The cache's one rule for a plain render state: an unchanged value sends nothing; a changed
    // one flushes the 2D batch, is stored and is sent once.
    template <class T> HRESULT SetCachedRenderState(T& cached, T value, D3DRENDERSTATETYPE state, DWORD sent)
    {
        if (cached == value)
            return D3D_OK;
        FlushBatch();
        cached = value;
        return m_Sent.SetRenderState(state, sent);
    }
    void SetPixelFunction(uint32_t function, CDX9HLPixelShader* custom);
    void Set2DVertexShader(CDX9HLVertexShader* shader);
    bool Is2D() const { return m_b2D; }
    uint32_t GetBatchVertexCount() const { return m_nBatchVertices; }
    uint32_t GetBatchFirstVertex() const { return m_nFirstVertex; }
    bool IsBatchLocked() const { return m_pLockedVertices != nullptr; }

    // 0xAABBGGRR to 0xAARRGGBB.
    static uint32_t SwapRedBlue(uint32_t c) { return (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF); }

private:
    // Empties one sampler stage (texture and entry) and adds it to mask.
    void ClearSamplerStage(uint32_t stage, uint32_t& mask);
    friend class CDX9Surface;
    friend class CDX9VertexStream;
    friend class CDX9IndexStream;
    friend class CDX9VertexDeclaration;
    friend class CDX9ShaderConstTable;
    friend class CDX9Texture;
    friend class S_DX9_GD_TEX_CTX_LIST;
    friend class CDX9TexContext;

    CDX9GraphicsDevice() = default;
    ~CDX9GraphicsDevice() override = default;

    void ReleaseDeviceObjects(bool full);
    void ReleaseVideoMemory(bool full);
    bool RecreateVideoMemory(bool full);
    bool Create2DObjects();
    bool CreateQuadIndexBuffer();
    bool CreateDefaultTargets();
    void ReleaseDefaultTargets();
    void ClearTargetStack();
    bool PushRecord(CDX9Surface* const* colors, uint32_t count, CDX9Surface* depth, bool resetViewport);
    void UpdateViewportSurface(CDX9Surface* previousFirstColor, bool resetViewport);
    HRESULT SendColorWrite(uint32_t slot);
    HRESULT CallHook(EDX9CreationHook hook, void** out, S_DX9_HOOK_PARAMS& params);
    HRESULT CreateVertexBufferFor(IDirect3DVertexBuffer9** out, uint32_t size, int kind);
    HRESULT CreateIndexBufferFor(IDirect3DIndexBuffer9** out, uint32_t size, int indexFormat, int kind);
    void Choose2DDeclaration();
    bool Lock2D(uint32_t vertices, uint32_t limit);
    bool Append2D(const S_DX9_VERTEX_2D* v, uint32_t count, bool quad);
    void Apply2DPixelFunction();
    template <class T> T* PoolNew(uint32_t extra = 0);
    template <class T> void PoolDelete(T* object);
    template <class T> static void UnlinkFromList(T*& head, T* item);
    HRESULT SetDepthState(uint8_t& wanted, uint8_t& applied, bool enable, D3DRENDERSTATETYPE state);
    template <class SHADER, class D3DSHADER>
    SHADER* CreateHLShader(const DWORD* code, uint64_t bytes,
                           HRESULT (STDMETHODCALLTYPE IDirect3DDevice9::*create)(const DWORD*, D3DSHADER**));

    // Destruction of the resource wrappers.
    void DestroySurface(CDX9Surface* s);
    void DestroyVertexStream(CDX9VertexStream* s);
    void DestroyIndexStream(CDX9IndexStream* s);
    void DestroyDeclaration(CDX9VertexDeclaration* d);
    void DestroyShader(CDX9ShaderConstTable* s);
    void DestroyTexture(CDX9Texture* t);
    void DestroyTexContextList(S_DX9_GD_TEX_CTX_LIST* l);
    void DestroyTexContext(CDX9TexContext* c);

    // Texture-file steps.
    bool CreateAndReadTexture(IInputStream* stream, const S_TEXTURE_FILE_PLAN& plan, uint32_t word0, uint32_t word1,
                              S_DX9_TEX_ENTRY* entry);

    static CDX9GraphicsDevice* s_pInstance;

    // Identity
    IMemoryAllocator* m_pAllocator = nullptr;
    S_DX9_DEVICE_DESC* m_pDesc = nullptr;
    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pD3DDevice = nullptr;
    UINT m_nAdapter = 0;
    CDX9System* m_pSystem = nullptr;
    CSafeMemoryAllocator m_Pool;

    // Capabilities
    int m_nRenderTargetSlots = 1;
    bool m_bIndependentWriteMasks = false;
    // Until the caps are read: sizes every Direct3D 9 device takes.
    S_TEXTURE_SIZE_LIMITS m_TextureLimits = {2048, 2048, 256};
    // Shader version tokens from the caps; until they are read no program is run.
    uint32_t m_nVertexShaderVersion = 0;
    uint32_t m_nPixelShaderVersion = 0;

    S_DX9_PRESENT_DESC m_PresentDesc = {640, 480, 2, 0, 5, 1, 9, 0, 640, 480, 0};
    float m_fRefreshRate = 0.0f;

    // Reset lists
    CDX9VertexStream* m_pDynamicVertexStreams = nullptr;
    CDX9IndexStream* m_pDynamicIndexStreams = nullptr;
    CDX9Texture* m_pRenderTargetTextures = nullptr;
    CDX9Surface* m_pSurfaces = nullptr;
    S_DX9_GD_TEX_CTX_LIST* m_pTexContextLists = nullptr;
    CDX9VertexDeclaration* m_pDeclarations = nullptr;

    // Default target set and what Direct3D currently has.
    CDX9Surface* m_pDefaultDepth = nullptr;
    CDX9Surface* m_apBackBuffers[4] = {};
    uint32_t m_nBackBufferCount = 0;
    bool m_bHaveDefaultTargets = false;
    IDirect3DSurface9* m_pAppliedDepth = nullptr;
    IDirect3DSurface9* m_apAppliedColors[kMaxRenderTargets] = {};
    uint32_t m_nAppliedColorCount = 0;

    // Target stack: records {has depth, colour count, depth, colours..., size word}.
    uintptr_t* m_pTargetStack = nullptr;
    uint32_t m_nStackUsed = 0;
    uintptr_t* m_pCurrentTargets = nullptr;
    CDX9Surface* m_pViewportSurface = nullptr;
    uint32_t m_nStackDepth = 0;

    bool m_bViewportDirty = false;
    bool m_bTargetsDirty = false;
    bool m_bInScene = false;
    bool m_bLost = false;

    // Cached state and bindings
    S_DX9_RENDER_STATES m_States = {};
    // Below the caches: what the Direct3D device holds (every send goes through it).
    CDX9SentStates m_Sent;
    CDX9SentDevice m_SentDevice;
    S_DX9_STREAM_BINDING m_aStreams[kMaxVertexStreams] = {};
    CDX9VertexDeclaration* m_pDeclaration = nullptr;
    CDX9IndexStream* m_pIndexStream = nullptr;
    CDX9HLVertexShader* m_pVertexShader = nullptr;
    CDX9HLPixelShader* m_pPixelShader = nullptr;
    S_DX9_SAMPLER_CACHE m_aSamplers[kSamplerStages] = {};

    // Shared quad index buffer
    IDirect3DIndexBuffer9* m_pQuadIndexBuffer = nullptr;
    uint32_t m_nQuadCount = 0;

    // 2D batch
    IDirect3DVertexDeclaration9* m_p2DDeclPretransformed = nullptr;
    IDirect3DVertexDeclaration9* m_p2DDeclTransformed = nullptr;
    IDirect3DVertexBuffer9* m_p2DVertexBuffer = nullptr;
    IDirect3DIndexBuffer9* m_p2DIndexBuffer = nullptr;
    S_DX9_VERTEX_2D* m_pLockedVertices = nullptr;
    uint16_t* m_pLockedIndices = nullptr;
    uint32_t m_nFirstVertex = 0;
    uint32_t m_nFirstIndex = 0;
    uint32_t m_nBatchVertices = 0;
    uint32_t m_nBatchIndices = 0;
    uint32_t m_nBatchTriangles = 0;
    D3DPRIMITIVETYPE m_nBatchType = D3DPT_TRIANGLELIST;
    bool m_b2D = false;
    bool m_b2DBindBuffers = false;
    bool m_b2DChooseDecl = false;
    CDX9HLPixelShader* m_pCustom2DPixelShader = nullptr;
    IDirect3DPixelShader9* m_pApplied2DPixelShader = nullptr;
    CDX9HLVertexShader* m_pSaved2DVertexShader = nullptr;
    CDX9HLPixelShader* m_pSaved2DPixelShader = nullptr;
    CDX9HLVertexShader* m_p2DVertexShader = nullptr;
    bool m_b2DRestoreZEnable = false;
    bool m_b2DRestoreZWrite = false;

    // Statistics
    uint32_t m_nDrawCalls = 0;
    uint32_t m_nBatchFlushes = 0;
    uint32_t m_nLastDrawCalls = 0;
    uint32_t m_nLastBatchFlushes = 0;
    int64_t m_nLastPresentDuration = 0;

    S_DX9_CREATION_HOOK m_aHooks[HOOK_COUNT] = {};
};

} // namespace qel2
