// GPU resource creation and destruction of CDX9GraphicsDevice.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"

#include "Client/3D_Engine/Device/DX9GraphicsDeviceLocal.h"

#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include <d3dx9shader.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace qel2 {

namespace {

// Element type index to D3DDECLTYPE; D3DDECLTYPE_UNUSED for the unsupported indices.
D3DDECLTYPE ElementTypeValue(uint8_t index)
{
    // The index cannot simply be cast: it agrees with D3DDECLTYPE for the low values but not
    // later, as D3DCOLOR is 14 here and 4 in Direct3D. Indices 4, 8, 9, 12 and those above 14 are
    // unsupported.
    switch (index) {
    case 0:
        return D3DDECLTYPE_FLOAT1;
    case 1:
        return D3DDECLTYPE_FLOAT2;
    case 2:
        return D3DDECLTYPE_FLOAT3;
    case 3:
        return D3DDECLTYPE_FLOAT4;
    case 5:
        return D3DDECLTYPE_UBYTE4;
    case 6:
        return D3DDECLTYPE_SHORT2;
    case 7:
        return D3DDECLTYPE_SHORT4;
    case 10:
        return D3DDECLTYPE_FLOAT16_2;
    case 11:
        return D3DDECLTYPE_FLOAT16_4;
    case 13:
        return D3DDECLTYPE_UBYTE4N;
    case 14:
        return D3DDECLTYPE_D3DCOLOR;
    default:
        return D3DDECLTYPE_UNUSED;
    }
}

// Counts levels down to 1x1, halving each side with rounding down and holding it at 1. 256x64
// gives 9 levels, the longer side deciding; 5x3 goes through 2x1 to 1x1 and gives 3.
uint32_t FullMipCount(uint32_t w, uint32_t h)
{
    uint32_t n = 1;
    while (w > 1 || h > 1) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        ++n;
    }
    return n;
}

// Copies the initial bytes into a new vertex or index buffer; dynamic buffers are locked with
// discard. False when the lock fails.
template <class BUFFER>
bool FillNewBuffer(BUFFER* buffer, const void* data, uint32_t size, bool dynamic)
{
    // Without initial data the buffer is left unfilled and still counts as a success. Otherwise
    // data must hold at least size bytes.
    if (!data)
        return true;
    void* p = nullptr;
    if (FAILED(buffer->Lock(0, 0, &p, dynamic ? D3DLOCK_DISCARD : 0)))
        return false;
    std::memcpy(p, data, size);
    buffer->Unlock();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Streams

CDX9VertexStream* CDX9GraphicsDevice::CreateVertexStream(const void* data, uint32_t size, int kind)
{
    // An empty stream is refused. Kind 1 makes the stream dynamic, which decides both the lock
    // flag for the first fill and whether it joins the device's list.
    if (!m_pD3DDevice || size == 0)
        return nullptr;
    CDX9VertexStream* s = PoolNew<CDX9VertexStream>();
    if (!s)
        return nullptr;
    s->m_pDevice = this;
    s->m_nSize = size;
    s->m_bDynamic = (kind == 1);
    if (FAILED(CreateVertexBufferFor(&s->m_pBuffer, size, kind)) || !s->m_pBuffer) {
        s->m_pBuffer = nullptr;
        PoolDelete(s);
        return nullptr;
    }
    if (!FillNewBuffer(s->m_pBuffer, data, size, s->m_bDynamic)) {
        SafeReleaseCom(s->m_pBuffer);
        PoolDelete(s);
        return nullptr;
    }
    // Linking comes after the last step that can fail, so the error paths above can free the
    // object without unlinking it. The list takes no reference; the single one set below belongs
    // to the caller.
    if (s->m_bDynamic) {
        s->m_pNext = m_pDynamicVertexStreams;
        m_pDynamicVertexStreams = s;
    }
    s->SetRefCount(1);
    return s;
}

CDX9IndexStream* CDX9GraphicsDevice::CreateIndexStream(const void* data, uint32_t size, int indexFormat, int kind)
{
    // Index format 1 means 16-bit and 2 means 32-bit indices; other values are refused before
    // anything is allocated.
    if (!m_pD3DDevice || size == 0 || (indexFormat != 1 && indexFormat != 2))
        return nullptr;
    CDX9IndexStream* s = PoolNew<CDX9IndexStream>();
    if (!s)
        return nullptr;
    s->m_pDevice = this;
    s->m_nFormat = indexFormat == 2 ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
    s->m_nElementSize = indexFormat == 2 ? 4 : 2;
    // Rounds down: 10 bytes of 32-bit indices count as 2 elements, although the buffer is still
    // created with all 10 bytes.
    s->m_nElementCount = size / s->m_nElementSize;
    s->m_bDynamic = (kind == 1);
    if (FAILED(CreateIndexBufferFor(&s->m_pBuffer, size, indexFormat, kind)) || !s->m_pBuffer) {
        s->m_pBuffer = nullptr;
        PoolDelete(s);
        return nullptr;
    }
    if (!FillNewBuffer(s->m_pBuffer, data, size, s->m_bDynamic)) {
        SafeReleaseCom(s->m_pBuffer);
        PoolDelete(s);
        return nullptr;
    }
    if (s->m_bDynamic) {
        s->m_pNext = m_pDynamicIndexStreams;
        m_pDynamicIndexStreams = s;
    }
    s->SetRefCount(1);
    return s;
}

// The object lives in the device's pool, so the device has to free it. After this call the object
// no longer exists and must not be touched.
void CDX9VertexStream::Destroy()
{
    m_pDevice->DestroyVertexStream(this);
}

void CDX9IndexStream::Destroy()
{
    m_pDevice->DestroyIndexStream(this);
}

void CDX9GraphicsDevice::DestroyVertexStream(CDX9VertexStream* s)
{
    // Only dynamic streams were linked at creation. Unlinking has to come before PoolDelete, or
    // the list would keep a pointer into freed memory and the next walk would follow it.
    if (s->m_bDynamic)
        UnlinkFromList(m_pDynamicVertexStreams, s);
    SafeReleaseCom(s->m_pBuffer);
    PoolDelete(s);
}

void CDX9GraphicsDevice::DestroyIndexStream(CDX9IndexStream* s)
{
    if (s->m_bDynamic)
        UnlinkFromList(m_pDynamicIndexStreams, s);
    SafeReleaseCom(s->m_pBuffer);
    PoolDelete(s);
}

// ---------------------------------------------------------------------------------------------
// Declarations

uint32_t CDX9GraphicsDevice::HashVertexElements(const S_DX9_VERTEX_ELEMENT* elements, uint32_t count)
{
    // Each byte is weighted with a rising power of 31, and the first is also added once
    // unweighted: leading bytes 1 and 2 contribute 1 + 31 + 2 * 961 = 1954. Bytes are signed, so
    // 0xFF counts as -1, and sums wrap at 32 bits. An empty list hashes to 0.
    const auto* bytes = reinterpret_cast<const int8_t*>(elements);
    const uint32_t n = count * sizeof(S_DX9_VERTEX_ELEMENT);
    if (n == 0)
        return 0;
    uint32_t h = static_cast<uint32_t>(static_cast<int32_t>(bytes[0]));
    uint32_t m = 1;
    for (uint32_t i = 0; i < n; ++i) {
        m *= 31u;
        h += static_cast<uint32_t>(static_cast<int32_t>(bytes[i])) * m;
    }
    return h;
}

// Returns a shared declaration for equal element lists, otherwise a new one; either way the caller
// owns one reference to release. Null comes back for a missing device or list, too many elements,
// an unsupported type or a stream number out of range.
CDX9VertexDeclaration* CDX9GraphicsDevice::CreateVertexDeclaration(const S_DX9_VERTEX_ELEMENT* elements,
                                                                   uint32_t count)
{
    if (!m_pD3DDevice || !elements || count > static_cast<uint32_t>(kMaxVertexElements))
        return nullptr;
    const uint32_t hash = HashVertexElements(elements, count);
    // Shared by element list; the hash only narrows the search, since two lists can share one.
    for (CDX9VertexDeclaration* d = m_pDeclarations; d; d = d->m_pNext) {
        if (d->m_nHash == hash && d->m_nElementCount == count &&
            std::memcmp(d->m_aElements, elements, count * sizeof(S_DX9_VERTEX_ELEMENT)) == 0) {
            // The list of declarations holds no reference of its own, so a hit must add one for
            // the new user.
            d->AddRef();
            return d;
        }
    }
    D3DVERTEXELEMENT9 out[kMaxVertexElements + 1];
    uint32_t usedMask = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // The stream number is tested before it is used as a shift count and a mask bit below.
        // Nothing has been allocated yet, so a plain return is enough.
        const D3DDECLTYPE type = ElementTypeValue(elements[i].nType);
        if (type == D3DDECLTYPE_UNUSED || elements[i].nStream >= kMaxVertexStreams)
            return nullptr;
        out[i] = {elements[i].nStream, elements[i].nOffset, static_cast<BYTE>(type), D3DDECLMETHOD_DEFAULT,
                  elements[i].nUsage, elements[i].nUsageIndex};
        usedMask |= 1u << elements[i].nStream;
    }
    // The array has one place more than kMaxVertexElements for this end marker, which Direct3D
    // needs to find the end of the list.
    out[count] = D3DDECL_END();
    CDX9VertexDeclaration* d = PoolNew<CDX9VertexDeclaration>();
    if (!d)
        return nullptr;
    d->m_pDevice = this;
    if (FAILED(m_pD3DDevice->CreateVertexDeclaration(out, &d->m_pDecl)) || !d->m_pDecl) {
        d->m_pDecl = nullptr;
        PoolDelete(d);
        return nullptr;
    }
    // Turns the mask into an ascending list of the streams in use, padded with 0xFF. Elements on
    // streams 2, 0 and 2 give the mask 5 and the list 0, 2, 0xFF and so on.
    int n = 0;
    for (uint32_t sIdx = 0; sIdx < static_cast<uint32_t>(kMaxVertexStreams); ++sIdx)
        if (usedMask & (1u << sIdx))
            d->m_anStreams[n++] = static_cast<uint8_t>(sIdx);
    for (; n < kMaxVertexStreams; ++n)
        d->m_anStreams[n] = 0xFF;
    d->m_nHash = hash;
    std::memcpy(d->m_aElements, elements, count * sizeof(S_DX9_VERTEX_ELEMENT));
    d->m_nElementCount = count;
    d->SetRefCount(1);
    d->m_pNext = m_pDeclarations;
    m_pDeclarations = d;
    return d;
}

void CDX9VertexDeclaration::Destroy()
{
    m_pDevice->DestroyDeclaration(this);
}

void CDX9GraphicsDevice::DestroyDeclaration(CDX9VertexDeclaration* d)
{
    // Taken off the list first, so that CreateVertexDeclaration cannot find and share a
    // declaration that is being freed.
    UnlinkFromList(m_pDeclarations, d);
    SafeReleaseCom(d->m_pDecl);
    PoolDelete(d);
}

// ---------------------------------------------------------------------------------------------
// Shaders

namespace {

// The size CreateHLShader gets for a program built into the executable: not walked again.
constexpr uint64_t kBuiltInProgram = ~uint64_t(0);

} // namespace

bool CDX9GraphicsDevice::RunsProgramVersion(uint32_t version) const
{
    // The high word of a version token names the stage, 0xFFFF for pixel programs, and the low
    // word holds major and minor version. A 3.0 pixel program, 0xFFFF0300, is refused on a device
    // reporting 0xFFFF0200, since 0x300 exceeds 0x200. A reported value of 0 matches no stage and
    // refuses everything.
    const bool pixel = (version >> 16) == 0xFFFFu;
    const uint32_t reported = pixel ? m_nPixelShaderVersion : m_nVertexShaderVersion;
    return IsKnownProgramVersion(version, pixel) && (reported >> 16) == (version >> 16) &&
           (version & 0xFFFF) <= (reported & 0xFFFF);
}

// A shader of either stage with its constant table; the device keeps one reference for it. The
// program is refused before the device or D3DX sees it when the device does not run its version
// or, given its bytes, when either would read it past them or differently from the check.
template <class SHADER, class D3DSHADER>
SHADER* CDX9GraphicsDevice::CreateHLShader(const DWORD* code, uint64_t bytes,
                                           HRESULT (STDMETHODCALLTYPE IDirect3DDevice9::*create)(const DWORD*, D3DSHADER**))
{
    if (!m_pD3DDevice || !code)
        return nullptr;
    const bool pixel = std::is_same<SHADER, CDX9HLPixelShader>::value;
    const char* problem = nullptr;
    // Built-in programs skip this walk over the tokens but still go through the version test
    // below.
    if (bytes != kBuiltInProgram && !MeasureProgramTokens(reinterpret_cast<const uint8_t*>(code), bytes, pixel,
                                       kProgramNeedsConstantTable, &problem)) {
        DebugPrint("shader: %s program refused: %s\n", pixel ? "pixel" : "vertex", problem);
        return nullptr;
    }
    // RunsProgramVersion accepts tokens of both stages, so the second test is needed to refuse a
    // vertex program passed for a pixel shader and the reverse.
    if (!RunsProgramVersion(static_cast<uint32_t>(code[0])) || (code[0] >> 16) != (pixel ? 0xFFFFu : 0xFFFEu)) {
        DebugPrint("shader: %s program refused: version %u.%u is not one the device runs\n", pixel ? "pixel" : "vertex",
                   unsigned((code[0] >> 8) & 0xFF), unsigned(code[0] & 0xFF));
        return nullptr;
    }
    SHADER* s = PoolNew<SHADER>();
    if (!s)
        return nullptr;
    s->m_pOwner = this;
    // Both calls must return exactly S_OK; other success codes count as failure too. If the shader
    // was made but its constant table was not, the shader is released again, so no half-built
    // object leaves this function.
    if ((m_pD3DDevice->*create)(code, &s->m_pShader) != S_OK ||
        D3DXGetShaderConstantTable(code, &s->m_pConstantTable) != S_OK) {
        SafeReleaseCom(s->m_pShader);
        SafeReleaseCom(s->m_pConstantTable);
        PoolDelete(s);
        return nullptr;
    }
    // The shader holds its own reference to the Direct3D device, which DestroyShader gives back.
    m_pD3DDevice->AddRef();
    s->m_pD3DDevice = m_pD3DDevice;
    s->SetRefCount(1);
    return s;
}

// No size is known here, so the caller must pass a complete, well-formed program: its tokens are
// not measured. Programs read from data belong in the overload that takes a byte count.
CDX9HLVertexShader* CDX9GraphicsDevice::CreateVertexShader(const DWORD* code)
{
    return CreateHLShader<CDX9HLVertexShader>(code, kBuiltInProgram, &IDirect3DDevice9::CreateVertexShader);
}

CDX9HLPixelShader* CDX9GraphicsDevice::CreatePixelShader(const DWORD* code)
{
    return CreateHLShader<CDX9HLPixelShader>(code, kBuiltInProgram, &IDirect3DDevice9::CreatePixelShader);
}

CDX9HLVertexShader* CDX9GraphicsDevice::CreateVertexShader(const DWORD* code, uint64_t bytes)
{
    return CreateHLShader<CDX9HLVertexShader>(code, bytes, &IDirect3DDevice9::CreateVertexShader);
}

CDX9HLPixelShader* CDX9GraphicsDevice::CreatePixelShader(const DWORD* code, uint64_t bytes)
{
    return CreateHLShader<CDX9HLPixelShader>(code, bytes, &IDirect3DDevice9::CreatePixelShader);
}

void CDX9HLVertexShader::ReleaseShader()
{
    SafeReleaseCom(m_pShader);
}

void CDX9HLPixelShader::ReleaseShader()
{
    SafeReleaseCom(m_pShader);
}

void CDX9ShaderConstTable::Destroy()
{
    m_pOwner->DestroyShader(this);
}

// Serves both stages through their common base, undoing what CreateHLShader took: the device
// reference, the constant table, the shader and the pool memory.
void CDX9GraphicsDevice::DestroyShader(CDX9ShaderConstTable* s)
{
    SafeReleaseCom(s->m_pD3DDevice);
    SafeReleaseCom(s->m_pConstantTable);
    // The Direct3D shader pointer is a member of the stage class, so that class releases it, and
    // this has to happen before the destructor ends the object.
    s->ReleaseShader();
    s->~CDX9ShaderConstTable();
    m_Pool.Free(s);
}

// ---------------------------------------------------------------------------------------------
// Textures

namespace {

// Sets the sampler defaults and the description of a 2D texture. Width and height are narrowed to
// 16 bits, which is why the creating methods refuse sizes above 0xFFFF.
void FillDefaultEntry(S_DX9_TEX_ENTRY& e, uint32_t width, uint32_t height, uint32_t levels, int formatIndex)
{
    e.nAddressUV = 0x11; // CLAMP, CLAMP
    e.nAddressW = 0;
    e.nFilter = 0x11;    // LINEAR, LINEAR
    e.nMipFilter = levels > 1 ? 2 : 0;
    e.nMaxAnisotropy = 0;
    e.nMaxMipLevel = 0;
    e.fMipLodBias = 0.0f;
    e.nWidth = static_cast<uint16_t>(width);
    e.nHeight = static_cast<uint16_t>(height);
    e.nDepth = 1;
    // Packs the format index into bits 0 to 7, the texture type from bit 8 and the level count
    // into bits 11 to 15. Nine levels add 9 << 11 = 0x4800. Sizes up to 0xFFFF need at most 16
    // levels, so five bits are enough.
    e.nFormatWord = static_cast<uint16_t>((formatIndex & 0xFF) | (TEXTURE_2D << 8) | ((levels & 31) << 11));
}

} // namespace

CDX9Texture* CDX9GraphicsDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, int formatIndex,
                                               uint32_t creationWord)
{
    if (!m_pD3DDevice || FormatFromIndex(formatIndex) == D3DFMT_UNKNOWN || width == 0 || height == 0 ||
        width > 0xFFFF || height > 0xFFFF)
        return nullptr;
    CDX9Texture* t = PoolNew<CDX9Texture>();
    if (!t)
        return nullptr;
    t->m_pDevice = this;
    S_DX9_HOOK_PARAMS p = {};
    p.nWidth = width;
    p.nHeight = height;
    p.nLevels = levels;
    p.nFormat = formatIndex;
    p.nCreationWord = creationWord;
    IDirect3DTexture9* tex = nullptr;
    // The hook's result is tested as well as its return code, because a success that leaves no
    // texture must also fail the creation.
    if (FAILED(CallHook(HOOK_TEXTURE, reinterpret_cast<void**>(&tex), p)) || !tex) {
        PoolDelete(t);
        return nullptr;
    }
    t->m_Entry.pTexture = tex;
    // The level count is read back from the texture, since a request for 0 levels makes Direct3D
    // build the full chain.
    FillDefaultEntry(t->m_Entry, width, height, tex->GetLevelCount(), formatIndex);
    t->SetRefCount(1);
    return t;
}

CDX9Texture* CDX9GraphicsDevice::CreateRenderTargetTexture(uint32_t width, uint32_t height, uint32_t levels,
                                                           int formatIndex)
{
    if (!m_pD3DDevice || FormatFromIndex(formatIndex) == D3DFMT_UNKNOWN || width == 0 || height == 0 ||
        width > 0xFFFF || height > 0xFFFF)
        return nullptr;
    const uint32_t full = FullMipCount(width, height);
    // The surface wrappers share the texture's memory block, so their number must be fixed before
    // the texture exists. For 256x64, a request for 0 or 12 levels reserves 9 wrappers, a request
    // for 3 reserves 3.
    const uint32_t maxLevels = (levels == 0 || levels > full) ? full : levels;
    const uint32_t objectSize = PoolObjectSize(sizeof(CDX9Texture));
    CDX9Texture* t = PoolNew<CDX9Texture>(maxLevels * PoolObjectSize(sizeof(CDX9Surface)));
    if (!t)
        return nullptr;
    t->m_pDevice = this;
    S_DX9_HOOK_PARAMS p = {};
    p.nWidth = width;
    p.nHeight = height;
    p.nLevels = levels;
    p.nFormat = formatIndex;
    p.nFlag = 0;
    IDirect3DTexture9* tex = nullptr;
    if (FAILED(CallHook(HOOK_RENDER_TARGET_TEXTURE, reinterpret_cast<void**>(&tex), p)) || !tex) {
        PoolDelete(t);
        return nullptr;
    }
    // Taking the smaller count keeps the loop below inside the space reserved behind the object,
    // whatever number of levels the hook delivers.
    const uint32_t count = std::min<uint32_t>(tex->GetLevelCount(), maxLevels);
    t->m_Entry.pTexture = tex;
    FillDefaultEntry(t->m_Entry, width, height, count, formatIndex);
    t->m_bRenderTarget = true;
    // The array starts behind the padded object size, the same offset at which PoolNew placed the
    // extra bytes.
    t->m_pLevelSurfaces = reinterpret_cast<CDX9Surface*>(reinterpret_cast<uint8_t*>(t) + objectSize);
    t->m_nLevelSurfaces = count;
    for (uint32_t i = 0; i < count; ++i) {
        CDX9Surface* s = new (&t->m_pLevelSurfaces[i]) CDX9Surface();
        s->m_pDevice = this;
        // Marks the wrapper as living inside the texture's block. It has no pool allocation of its
        // own; DestroyTexture ends it together with the texture.
        s->m_bPartOfTexture = true;
        IDirect3DSurface9* level = nullptr;
        tex->GetSurfaceLevel(i, &level);
        s->Init(level, formatIndex, 0);
        s->SetRefCount(1);
    }
    t->m_pNextRenderTarget = m_pRenderTargetTextures;
    m_pRenderTargetTextures = t;
    t->SetRefCount(1);
    return t;
}

// Returns a borrowed pointer without adding a reference, so it is valid only as long as the
// texture. A level past the count gives null.
CDX9Surface* CDX9Texture::GetLevelSurface(uint32_t level) const
{
    return level < m_nLevelSurfaces ? &m_pLevelSurfaces[level] : nullptr;
}

// Returns the row pitch in bytes, or 0 on failure, in which case *bits is not written. Rows must
// be stepped by this pitch, which can be larger than the width times the pixel size. Mode 0 locks
// for reading only.
int CDX9Texture::LockRect(void** bits, uint32_t level, int mode)
{
    IDirect3DTexture9* tex = GetTexture2D();
    if (!tex || m_Entry.GetType() != TEXTURE_2D)
        return 0;
    DWORD flags = 0;
    if (mode == 0)
        flags = D3DLOCK_READONLY;
    else if (mode == 1 && m_bRenderTarget)
        flags = D3DLOCK_NOOVERWRITE;
    D3DLOCKED_RECT lr;
    if (FAILED(tex->LockRect(level, &lr, nullptr, flags)))
        return 0;
    *bits = lr.pBits;
    return lr.Pitch;
}

void CDX9Texture::Destroy()
{
    m_pDevice->DestroyTexture(this);
}

void CDX9GraphicsDevice::DestroyTexture(CDX9Texture* t)
{
    // The device must let go of the texture and of the entry's address before either goes away,
    // since the entry is part of the object freed below.
    if (t->m_Entry.pTexture)
        UnbindTexture(t->m_Entry.pTexture);
    ForgetSamplerEntries(&t->m_Entry, 1);
    if (t->m_bRenderTarget) {
        // Render targets are chained through m_pNextRenderTarget, so UnlinkFromList, which follows
        // m_pNext, cannot be used here.
        for (CDX9Texture** pp = &m_pRenderTargetTextures; *pp; pp = &(*pp)->m_pNextRenderTarget) {
            if (*pp == t) {
                *pp = t->m_pNextRenderTarget;
                break;
            }
        }
    }
    // The wrappers were built by placement new, so their destructors are called by hand; their
    // memory goes with the texture's block in PoolDelete.
    for (uint32_t i = 0; i < t->m_nLevelSurfaces; ++i) {
        SafeReleaseCom(t->m_pLevelSurfaces[i].m_pSurface);
        t->m_pLevelSurfaces[i].~CDX9Surface();
    }
    SafeReleaseCom(t->m_Entry.pTexture);
    PoolDelete(t);
}

// ---------------------------------------------------------------------------------------------
// Texture contexts

CDX9TexContext* CDX9GraphicsDevice::CreateTexContext(uint32_t textureCount, uint32_t entryCount, uint32_t extraSize)
{
    // Counts come from texture files: keep every block size inside 32 bits.
    constexpr uint32_t kLimit = 0x10000000u;
    // Each part may take at most 0x10000000 bytes, so entries plus extra data reach at most
    // 0x20000000, and neither the products nor the sums below can wrap.
    if (textureCount > kLimit / sizeof(void*) || entryCount > kLimit / sizeof(S_DX9_TEX_ENTRY) || extraSize > kLimit)
        return nullptr;
    S_DX9_GD_TEX_CTX_LIST* list = nullptr;
    // With no entries there is no list block, and extraSize then has no effect.
    if (entryCount > 0) {
        const uint32_t entriesBytes = entryCount * static_cast<uint32_t>(sizeof(S_DX9_TEX_ENTRY));
        list = PoolNew<S_DX9_GD_TEX_CTX_LIST>(entriesBytes + extraSize);
        if (!list)
            return nullptr;
        list->m_pDevice = this;
        list->m_nEntryCount = entryCount;
        // One block holds the list object, padded to 16 bytes, then the entries, then the extra
        // data. A single PoolDelete therefore frees all three, and pointers to entries die with
        // the list.
        list->m_pEntries = reinterpret_cast<S_DX9_TEX_ENTRY*>(reinterpret_cast<uint8_t*>(list) +
                                                              PoolObjectSize(sizeof(S_DX9_GD_TEX_CTX_LIST)));
        list->m_pExtra = extraSize ? reinterpret_cast<uint8_t*>(list->m_pEntries) + entriesBytes : nullptr;
        list->m_nExtraSize = extraSize;
        // This first reference passes to the context created below. If that allocation fails,
        // releasing it destroys the list and takes it off the device's chain again.
        list->SetRefCount(1);
        list->m_pNext = m_pTexContextLists;
        if (m_pTexContextLists)
            m_pTexContextLists->m_pPrev = list;
        m_pTexContextLists = list;
    }
    CDX9TexContext* c = PoolNew<CDX9TexContext>(textureCount * static_cast<uint32_t>(sizeof(S_DX9_TEX_ENTRY*)));
    if (!c) {
        if (list)
            list->Release();
        return nullptr;
    }
    c->m_pDevice = this;
    c->m_nTextureCount = textureCount;
    c->m_pList = list;
    c->m_ppEntries = reinterpret_cast<S_DX9_TEX_ENTRY**>(reinterpret_cast<uint8_t*>(c) +
                                                         PoolObjectSize(sizeof(CDX9TexContext)));
    // Slots beyond the entry count stay null: 4 textures with 3 entries leave the last slot empty.
    // With 2 textures and 5 entries, the last three are reachable only through the list.
    for (uint32_t i = 0; i < textureCount; ++i)
        c->m_ppEntries[i] = (list && i < entryCount) ? &list->m_pEntries[i] : nullptr;
    c->SetRefCount(1);
    return c;
}

void CDX9TexContext::Destroy()
{
    m_pDevice->DestroyTexContext(this);
}

void S_DX9_GD_TEX_CTX_LIST::Destroy()
{
    m_pDevice->DestroyTexContextList(this);
}

// Gives up the context's reference to the list rather than freeing it, so the textures stay as
// long as something else still holds the list.
void CDX9GraphicsDevice::DestroyTexContext(CDX9TexContext* c)
{
    ReleaseRef(c->m_pList);
    PoolDelete(c);
}

void CDX9GraphicsDevice::DestroyTexContextList(S_DX9_GD_TEX_CTX_LIST* l)
{
    // Runs while the entries still exist, because it works on their addresses, and those become
    // invalid with the PoolDelete at the end.
    ForgetSamplerEntries(l->m_pEntries, l->m_nEntryCount);
    for (uint32_t i = 0; i < l->m_nEntryCount; ++i) {
        S_DX9_TEX_ENTRY& e = l->m_pEntries[i];
        // Entries start zeroed, so one that was never given a texture is skipped. The others are
        // unbound from the device before their texture is released.
        if (e.pTexture) {
            UnbindTexture(e.pTexture);
            SafeReleaseCom(e.pTexture);
        }
    }
    // The chain is doubly linked, so no walk is needed. A list without a predecessor is the head,
    // and the device's pointer then moves on to the next one.
    if (l->m_pPrev)
        l->m_pPrev->m_pNext = l->m_pNext;
    else if (m_pTexContextLists == l)
        m_pTexContextLists = l->m_pNext;
    if (l->m_pNext)
        l->m_pNext->m_pPrev = l->m_pPrev;
    PoolDelete(l);
}

} // namespace qel2
