/*
 * Draws the world into an off-screen colour target, measures how much of the sun shows in it, and
 * runs the HDR or the bloom chain over the result. Within a frame BeginWorldTarget comes first,
 * then the world is drawn, then DrawGlare, then ApplyPostEffects; they share the world colour and
 * depth references, the mode and the flag that says a target is pushed. The quad and lens flare
 * come from InitPostEffects, while MakeChains creates a chain on the first frame that needs it.
 * Every failure falls back to a plainer picture: no antialiasing, no glare, no chain or no
 * off-screen target at all.
 */
#include "Client/Render/Passes/WorldPostEffects.h"

#include <cmath>
#include <cstring>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9Format.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Device/DX9Surface.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Sky/LensFlare.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Base/StartupSwitches.h"
#include "Client/Base/VectorMath.h"

// Its constructor fills only parameter words and touches no device, so it can run during static
// initialisation, before the engine exists.
CWorldPostEffects g_WorldPostEffects;

namespace {

// Engine clear flags: colour of the bound targets, depth and stencil.
constexpr uint32_t kClearAll = 63;
// Blend words of the device: add with (source alpha, one) and (destination alpha, one).
constexpr uint32_t kAddSourceAlphaOne = 0x04110400u;
constexpr uint32_t kAddDestAlphaOne = 0x04110800u;
// The device's 2D mode that multiplies the texture by the vertex colour.
constexpr uint32_t kPixelTextureTimesColour = 3;
constexpr uint32_t kSunSampleSize = 256;

// Order matters, since the words are addressed by index: SetToneParameters later replaces entries
// 3, 4 and 18 (0.9, 3.0 and 0.4 here) and SetHdrParameter12 replaces entry 12 (3.0). The other
// entries keep these values.
const float kHdrInitial[kHdrParameterCount - 1] = {0.0f, 0.65f, 1.5f,  0.9f,  3.0f, 1.0f,  3.0f,
                                                   0.016667f, 1.0f, 0.2f, 1.5f, 0.5f, 3.0f, 0.025f,
                                                   0.5f, 0.1f, 0.2f, 0.2f, 0.4f, 0.35f, 1.0f};

// Corners run upper left, lower left, upper right, lower right, in clip space from -1 to 1, with v
// = 0 at the top edge. The positions are already in clip space, so the quad covers the whole
// target whatever its size.
const S_SCREEN_QUAD_VERTEX kQuad[4] = {
    {-1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    {-1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    {1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    {1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
};

// Copies the bits instead of converting the number, so 1.0f becomes 0x3F800000 and not 1. The HDR
// words are held as integers because the last one is a bit pattern rather than a float; memcpy
// keeps the reinterpretation within the language's aliasing rules.
uint32_t FloatWord(float f)
{
    uint32_t w = 0;
    std::memcpy(&w, &f, sizeof(w));
    return w;
}

float WordFloat(uint32_t w)
{
    float f = 0.0f;
    std::memcpy(&f, &w, sizeof(f));
    return f;
}

// An empty reference gives null, so callers need only one test before a copy.
IDirect3DSurface9* D3DSurfaceOf(const CResourceRef& ref)
{
    const qel2::CDX9Surface* s = ref.As<qel2::CDX9Surface>();
    return s ? s->GetSurface() : nullptr;
}

// White leaves the texture unchanged in the mode that multiplies texture by vertex colour, so this
// is a plain stretch of the bound texture over width x height.
void DrawWhiteQuad2D(qel2::CDX9GraphicsDevice* device, float width, float height)
{
    const qel2::S_DX9_RECTF rect = {0.0f, 0.0f, width, height};
    const qel2::S_DX9_RECTF uv = {0.0f, 0.0f, 1.0f, 1.0f};
    device->DrawRect2D(rect, uv, 0xFFFFFFFFu, 0.0f);
}

} // namespace

float ClampRange(float lo, float x, float hi)
{
    const float raised = x > lo ? x : lo;
    return raised < hi ? raised : hi;
}

// The rectangle is a quarter of the screen in each direction. A sun at the centre (x = 0, y = 0, w
// = 1) gives u 0.375 to 0.625 and v 0.35 to 0.6. The upper bounds start from the unclamped
// minimum, so the rectangle shrinks at an edge instead of sliding inwards: x / w = -1 gives u 0 to
// 0.125, and x / w = -2 gives 0 to 0, which DownsampleSunRegion rejects as empty. A zero w cannot
// be divided by and also gives the empty rectangle.
S_GLARE_RECT GlareRectFromSun(float x, float y, float w)
{
    S_GLARE_RECT r = {0.0f, 0.0f, 0.0f, 0.0f};
    if (w == 0.0f)
        return r;
    const float uMin = (x / w + 1.0f) * 0.5f - 0.125f;
    const float vMin = (0.75f - y / w) * 0.5f - 0.025f;
    r.uMin = ClampRange(0.0f, uMin, 1.0f);
    r.vMin = ClampRange(0.0f, vMin, 1.0f);
    r.uMax = ClampRange(0.0f, uMin + 0.25f, 1.0f);
    r.vMax = ClampRange(0.0f, vMin + 0.25f, 1.0f);
    return r;
}

void ForceDepthOff(qel2::CDX9GraphicsDevice* device)
{
    // Enabling first makes the second call a real change of state, so it cannot be skipped as
    // redundant.
    device->SetZEnable(true);
    device->SetZEnable(false);
}

bool CopySurface(qel2::CDX9GraphicsDevice* device, IDirect3DSurface9* source, IDirect3DSurface9* dest)
{
    if (!device || !device->GetD3DDevice() || !source || !dest)
        return false;
    ForceDepthOff(device);
    // Null rectangles mean both whole surfaces. With a multisampled source this call also resolves
    // the samples, which is how an antialiased world target becomes an ordinary texture that the
    // bloom chain can sample.
    const HRESULT hr = device->GetD3DDevice()->StretchRect(source, nullptr, dest, nullptr, D3DTEXF_NONE);
    ForceDepthOff(device);
    return SUCCEEDED(hr);
}

CWorldPostEffects::CWorldPostEffects()
{
    for (int i = 0; i < kHdrParameterCount - 1; ++i)
        m_anHdr[i] = FloatWord(kHdrInitial[i]);
    m_anHdr[kHdrParameterCount - 1] = 0xFFFFFFFFu;
}

CWorldPostEffects::~CWorldPostEffects()
{
    // The engine may be gone at exit: only the program's own objects go here.
    delete m_pLensFlare;
}

float CWorldPostEffects::GetHdrParameter(int index) const
{
    // The last word is excluded as well as indices out of range: all bits set is not a number when
    // read as a float, so index 21 returns 0.
    return index >= 0 && index < kHdrParameterCount - 1 ? WordFloat(m_anHdr[index]) : 0.0f;
}

qel2::S_HDR_PARAMS CWorldPostEffects::HdrParams() const
{
    static_assert(sizeof(qel2::S_HDR_PARAMS) == (kHdrParameterCount - 1) * sizeof(float),
                  "the chain reads the record's first 21 words");
    qel2::S_HDR_PARAMS params;
    // A raw copy, so the field order of the record must match the word indices used in the
    // setters; the assertion above checks only the total size.
    std::memcpy(&params, m_anHdr, sizeof(params));
    return params;
}

void CWorldPostEffects::SetToneParameters(float a, float b, float c)
{
    // The bloom chain gets scaled values while the HDR words keep the plain ones: a = 2 and b =
    // 0.9 give a bright scale of 2.6 and a threshold of 0.45, but words 4 and 3 hold 2 and 0.9.
    // Both sets are written whatever the mode, so a change of mode finds current values.
    m_Bloom.fBrightScale = a * 1.3f;
    m_Bloom.fBrightThreshold = b * 0.5f;
    m_Bloom.fBloomScale = c;
    m_anHdr[18] = FloatWord(c);
    m_anHdr[4] = FloatWord(a);
    m_anHdr[3] = FloatWord(b);
}

void CWorldPostEffects::SetHdrParameter12(float x)
{
    m_anHdr[12] = FloatWord(x);
}

void CWorldPostEffects::SetPostEffectMode(int32_t mode)
{
    // Safe graphics mode overrides the requested mode and also bars both chains.
    if (IsSafeGraphicsMode()) {
        m_nMode = POST_EFFECT_NONE;
        m_bHdrAllowed = m_bBloomAllowed = false;
        return;
    }
    m_nMode = mode;
    // Choosing a mode lifts the bar that MakeChains sets after a failed creation, so this call is
    // what allows another attempt. Chains that already exist are left alone; the one not selected
    // merely stops being used.
    m_bHdrAllowed = m_bBloomAllowed = true;
}

bool CWorldPostEffects::InitPostEffects(qel2::CDX9GraphicsDevice* device, int32_t a, int32_t b)
{
    if (!device)
        return false;
    m_bInitialised = true;
    S_GRAPHICS_CAPS caps;
    m_nSupported = g_GraphicsTask.GetCaps(caps) ? caps.nPsLevel : 0;
    // Set-up replaces any tone values already stored in the bloom record, but leaves the HDR words
    // as they are. SetToneParameters never touches the star scale or the two switches, so those
    // keep the values given here.
    m_Bloom.fBrightScale = 0.7f;
    m_Bloom.fBrightThreshold = 0.15f;
    m_Bloom.fBloomScale = 0.15f;
    m_Bloom.fStarScale = 0.01f;
    m_Bloom.bBloom = 1;
    m_Bloom.bStar = 1;
    // A second set-up starts from nothing.
    ReleaseQuad();
    // The offsets 0, 8 and 16 are those of position, texture coordinate and colour in
    // S_SCREEN_QUAD_VERTEX; the structure, this table and kQuad have to change together.
    const qel2::S_DX9_VERTEX_ELEMENT elements[3] = {
        {0, 0, 1, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 8, 1, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0, 16, 3, 0, D3DDECLUSAGE_COLOR, 0},
    };
    m_pQuadDeclaration = device->CreateVertexDeclaration(elements, 3);
    if (!m_pQuadDeclaration)
        return false;
    m_pQuadStream = device->CreateVertexStream(kQuad, sizeof(kQuad), 0);
    if (!m_pQuadStream) {
        ReleaseQuad();
        return false;
    }
    delete m_pLensFlare;
    m_pLensFlare = new CLensFlare;
    m_pLensFlare->Init(device, a, b);
    // Programs that are not available yet do not fail the set-up, because DrawScreenQuad asks for
    // them again. Only an available source with an incomplete set does.
    if (m_pPrograms && m_pPrograms->AreEffectShadersAvailable() && !PickUpPrograms())
        return false;
    return true;
}

bool CWorldPostEffects::PickUpPrograms()
{
    if (!m_pPrograms || !m_pPrograms->AreEffectShadersAvailable())
        return false;
    // The vertex program doubles as the mark that the whole set was taken. That holds because the
    // set is fetched into a local and stored only once its four members are known to be present.
    if (m_Programs.pQuadVertex)
        return true;
    // The effect programs may be made after the set-up (the scene draws its first world frame
    // before the effect list has its shaders): they are taken when first needed.
    S_SCREEN_QUAD_PROGRAMS programs;
    if (!m_pPrograms->GetPrograms(programs) || !programs.pQuadVertex || !programs.pColourPixel ||
        !programs.hColour || !programs.pTexturePixel)
        return false;
    m_Programs = programs;
    return true;
}

// Forgets the picked-up programs too, so the next DrawScreenQuad has to fetch them again from the
// installed source.
void CWorldPostEffects::ReleaseQuad()
{
    if (m_pQuadDeclaration) {
        m_pQuadDeclaration->Release();
        m_pQuadDeclaration = nullptr;
    }
    if (m_pQuadStream) {
        m_pQuadStream->Release();
        m_pQuadStream = nullptr;
    }
    m_Programs = S_SCREEN_QUAD_PROGRAMS();
}

void CWorldPostEffects::ReleaseColourTargetForGood()
{
    if (m_WorldColour.IsEmpty())
        return;
    g_GraphicsTask.GetSurfaceCache().Remove(m_WorldColour);
    m_WorldColour.Release();
}

void CWorldPostEffects::ReleaseDepthTargetForGood()
{
    if (m_WorldDepth.IsEmpty())
        return;
    g_GraphicsTask.GetSurfaceCache().Remove(m_WorldDepth);
    m_WorldDepth.Release();
}

void CWorldPostEffects::ReleaseAllPostEffects()
{
    // A target still pushed is popped before the surfaces behind it are given back. The flag is
    // cleared even when there is no device left to pop from.
    if (m_bTargetBound) {
        if (qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice())
            device->PopTargets();
        m_bTargetBound = false;
    }
    ReleaseQuad();
    if (m_pLensFlare) {
        m_pLensFlare->Release();
        delete m_pLensFlare;
        m_pLensFlare = nullptr;
    }
    g_GraphicsTask.GetSurfaceCache().Release(m_WorldColour);
    g_GraphicsTask.GetSurfaceCache().Release(m_WorldDepth);
    ReleasePostEffects();
    m_nSupported = 0;
    m_bInitialised = false;
}

// The permission flags stay as they were: a chain that worked is made again by the next
// MakeChains, while one that had failed waits for SetPostEffectMode.
void CWorldPostEffects::ReleasePostEffects()
{
    if (m_pHdr) {
        m_pHdr->Release();
        m_pHdr = nullptr;
    }
    if (m_pBloom) {
        m_pBloom->Release();
        m_pBloom = nullptr;
    }
}

bool CWorldPostEffects::ChooseHdrFormat(int& formatIndex) const
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    IDirect3D9* d3d = device ? device->GetD3D() : nullptr;
    IDirect3DDevice9* d3dDevice = device ? device->GetD3DDevice() : nullptr;
    if (!d3d || !d3dDevice)
        return false;
    D3DDEVICE_CREATION_PARAMETERS params = {};
    if (FAILED(d3dDevice->GetCreationParameters(&params)))
        return false;
    D3DDISPLAYMODE mode = {};
    // The format check needs the adapter's display format. The present format stands in for it
    // when the display mode cannot be read.
    D3DFORMAT display = qel2::FormatFromIndex(static_cast<int>(g_GraphicsTask.GetPresentDesc().nFormat));
    if (SUCCEEDED(d3d->GetAdapterDisplayMode(params.AdapterOrdinal, &mode)))
        display = mode.Format;
    const struct {
        D3DFORMAT format;
        int index;
    } choices[] = {{D3DFMT_A16B16G16R16F, qel2::FORMAT_A16B16G16R16F}, {D3DFMT_A8R8G8B8, qel2::FORMAT_A8R8G8B8}};
    // The first hit wins, so the floating-point format is preferred and the 8-bit one is the
    // fallback. When neither passes, formatIndex is left untouched.
    for (const auto& c : choices)
        if (SUCCEEDED(d3d->CheckDeviceFormat(params.AdapterOrdinal, params.DeviceType, display,
                                             D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, c.format))) {
            formatIndex = c.index;
            return true;
        }
    return false;
}

bool CWorldPostEffects::DrawScreenQuad(qel2::CDX9GraphicsDevice* device, float value)
{
    if (!device || !m_pQuadDeclaration || !m_pQuadStream || !PickUpPrograms())
        return false;
    device->SetVertexShader(m_Programs.pQuadVertex);
    device->SetPixelShader(m_Programs.pColourPixel);
    // The colour program reads only the fourth component.
    const float colour[4] = {0.0f, 0.0f, 0.0f, value};
    device->SetPixelShaderVector(m_Programs.hColour, colour);
    // With blending off the value replaces the alpha instead of mixing with it. With depth testing
    // and depth writes off, the quad reaches every pixel and leaves the world's depth intact for
    // the sun glow drawn afterwards.
    device->SetAlphaTestEnable(false);
    device->SetAlphaBlendEnable(0, false);
    device->SetZWriteEnable(false);
    device->SetZEnable(false);
    device->SetColorWriteEnable(0, false, true);
    device->SetVertexDeclaration(m_pQuadDeclaration);
    device->SetVertexStream(0, m_pQuadStream, sizeof(S_SCREEN_QUAD_VERTEX), 0);
    device->Draw(4, 0, 4);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetDefaultRenderStates();
    return true;
}

void CWorldPostEffects::MakeChains(qel2::CDX9GraphicsDevice* device, uint32_t width, uint32_t height)
{
    qel2::CDX9System* system = qel2::CDX9System::GetInstance();
    qel2::IMemoryAllocator* heap = system ? &system->GetMainHeap() : nullptr;
    // Tried only while no chain exists and none has failed. Each failure clears the permission
    // flag, so a device that cannot run the chain is not asked again every frame. The order of the
    // tests matters: ChooseHdrFormat must fill format before Create reads it.
    if (m_nMode == POST_EFFECT_HDR && !m_pHdr && m_bHdrAllowed) {
        int format = 0;
        if (m_nSupported == 0 || !heap || !ChooseHdrFormat(format))
            m_bHdrAllowed = false;
        else if (!(m_pHdr = qel2::CPostEffectHDR::Create(device, heap, static_cast<int32_t>(width),
                                                         static_cast<int32_t>(height), true, false, true, format)))
            m_bHdrAllowed = false;
    }
    if (m_nMode == POST_EFFECT_BLOOM_STAR && !m_pBloom && m_bBloomAllowed) {
        if (m_nSupported == 0 || !heap)
            m_bBloomAllowed = false;
        else if (!(m_pBloom = qel2::CPostEffectBloomStar::Create(device, heap, static_cast<int32_t>(width),
                                                                 static_cast<int32_t>(height), 0)))
            m_bBloomAllowed = false;
    }
}

bool CWorldPostEffects::BindWorldTarget(qel2::CDX9GraphicsDevice* device, qel2::CDX9Surface* colour,
                                        qel2::CDX9Surface* depth)
{
    // The flag records whether this push succeeded, so PopWorldTarget never pops a target that was
    // not pushed.
    m_bTargetBound = device->BeginTarget(&colour, depth, 1, true, kClearAll, 0, 1.0f, 0);
    return m_bTargetBound;
}

void CWorldPostEffects::PopWorldTarget(qel2::CDX9GraphicsDevice* device)
{
    if (!m_bTargetBound)
        return;
    device->PopTargets();
    m_bTargetBound = false;
}

void CWorldPostEffects::BeginWorldTarget(qel2::CDX9GraphicsDevice* device)
{
    if (!device)
        return;
    CSurfaceCache& cache = g_GraphicsTask.GetSurfaceCache();
    const uint32_t width = g_GraphicsTask.GetPresentDesc().nWidth;
    const uint32_t height = g_GraphicsTask.GetPresentDesc().nHeight;
    int antialias = g_GraphicsTask.GetAntialiasLevel();
    // A frame that ended early may still have its target bound and hold its targets.
    PopWorldTarget(device);

    MakeChains(device, width, height);
    // The mode alone is not enough: when the chain could not be made, the frame takes the ordinary
    // 8-bit path below, antialiasing included.
    const bool hdr = m_nMode == POST_EFFECT_HDR && m_pHdr;
    // Direct3D 9 wants the colour and depth surfaces bound together to have the same
    // multisampling, so an antialiased colour target needs a depth surface of its own. If none can
    // be had, the level drops to 0 and the default depth surface serves. HDR targets are always
    // made without multisampling.
    if (antialias > 0 && !hdr) {
        // A depth surface still held goes back first, so that the lookup lends it again instead
        // of leaving its entry lent for good.
        cache.Release(m_WorldDepth);
        if (!cache.Acquire(device, m_WorldDepth, width, height, qel2::FORMAT_D24S8, antialias))
            antialias = 0;
    } else {
        ReleaseDepthTargetForGood();
    }

    if (hdr) {
        int format = qel2::FORMAT_A16B16G16R16F;
        if (!ChooseHdrFormat(format))
            format = qel2::FORMAT_A16B16G16R16F;
        const qel2::CDX9Surface* held = m_WorldColour.As<qel2::CDX9Surface>();
        // A held target of another format is of no more use and leaves the cache altogether; one
        // of the right format is only given back, so the lookup below can lend it again.
        if (held && held->GetFormat() != format)
            ReleaseColourTargetForGood();
        else
            cache.Release(m_WorldColour);
        if (!cache.Acquire(device, m_WorldColour, width, height, format, 0))
            return;
        BindWorldTarget(device, m_WorldColour.As<qel2::CDX9Surface>(), device->GetDefaultDepthSurface());
        return;
    }
    // An off-screen target is needed for any one of three reasons: glare, antialiasing or a
    // working bloom chain. With glare on and antialiasing at 0, for example, the world goes into a
    // plain 8-bit target with the default depth surface.
    if (!m_bGlare && antialias == 0 && !(m_nMode == POST_EFFECT_BLOOM_STAR && m_pBloom)) {
        // The world goes straight to the back buffer.
        ReleaseColourTargetForGood();
        return;
    }
    cache.Release(m_WorldColour);
    if (!cache.Acquire(device, m_WorldColour, width, height, qel2::FORMAT_A8R8G8B8, antialias))
        return;
    qel2::CDX9Surface* depth = m_WorldDepth.As<qel2::CDX9Surface>();
    BindWorldTarget(device, m_WorldColour.As<qel2::CDX9Surface>(), depth ? depth : device->GetDefaultDepthSurface());
}

void CWorldPostEffects::DownsampleSunRegion(qel2::CDX9GraphicsDevice* device, S_RENDER_TARGET& out,
                                            const CResourceRef& source, const S_GLARE_RECT& rect)
{
    out = S_RENDER_TARGET();
    IDirect3DSurface9* sourceSurface = D3DSurfaceOf(source);
    if (!device || !device->GetCurrentColorTarget(0) || !sourceSurface)
        return;
    CRenderTargetCache& cache = g_GraphicsTask.GetTargetCache();
    // Only alpha is written in the reduction passes, since that channel carries the sun's
    // visibility.
    device->SetColorWriteEnable(0, false, true);
    device->SetAlphaBlendEnable(0, false);
    device->SetAlphaTestEnable(false);
    const float width = static_cast<float>(g_GraphicsTask.GetPresentDesc().nWidth);
    const float height = static_cast<float>(g_GraphicsTask.GetPresentDesc().nHeight);
    // Texture coordinates become pixels by truncation: on a 1280 wide screen u 0.375 to 0.625
    // gives columns 480 to 800. An empty or inverted rectangle fails the test below, and out stays
    // empty.
    int32_t x0 = static_cast<int32_t>(width * rect.uMin);
    int32_t y0 = static_cast<int32_t>(height * rect.vMin);
    const int32_t x1 = static_cast<int32_t>(width * rect.uMax);
    const int32_t y1 = static_cast<int32_t>(height * rect.vMax);
    x0 = x0 < 0 ? 0 : x0;
    y0 = y0 < 0 ? 0 : y0;
    S_RENDER_TARGET previous;
    if (x0 < x1 && y0 < y1 && x1 > 0 && y1 > 0 &&
        cache.Acquire(device, previous, kSunSampleSize, kSunSampleSize, 1, qel2::FORMAT_A8R8G8B8)) {
        const RECT from = {x0, y0, x1, y1};
        const qel2::CDX9Texture* first = previous.texture.As<qel2::CDX9Texture>();
        qel2::CDX9Surface* firstSurface = first ? first->GetLevelSurface(0) : nullptr;
        bool ok = firstSurface && SUCCEEDED(device->GetD3DDevice()->StretchRect(sourceSurface, &from,
                                                                               firstSurface->GetSurface(), nullptr,
                                                                               D3DTEXF_NONE));
        // The 256 x 256 copy shrinks by four in each direction per pass: 64, 16, then 4. Exactly
        // one target is carried from pass to pass in previous; it goes back to the cache once it
        // has been read, and the new one takes its place. A failed bind still makes that exchange,
        // and the next pass then stops on ok.
        for (uint32_t size : {64u, 16u, 4u}) {
            S_RENDER_TARGET next;
            if (!ok || !cache.Acquire(device, next, size, size, 1, qel2::FORMAT_A8R8G8B8)) {
                ok = false;
                break;
            }
            if (g_GraphicsTask.BindColourTarget(next, 1, 0, 0)) {
                if (device->Begin2D()) {
                    device->SetPixelFunction(kPixelTextureTimesColour, nullptr);
                    device->SetTexContext(0, nullptr);
                    device->SetTexContext(0, &previous.texture.As<qel2::CDX9Texture>()->GetEntry());
                    DrawWhiteQuad2D(device, static_cast<float>(size), static_cast<float>(size));
                    device->End2D();
                    // The texture is unbound before it returns to the cache, where a later pass
                    // may receive it as a render target.
                    device->SetTexContext(0, nullptr);
                }
                g_GraphicsTask.RestoreRenderTargets();
            } else {
                ok = false;
            }
            cache.Release(previous.texture);
            previous = next;
            next.texture.Release();
        }
        // On success the last target passes to the caller, who must give it back to the target
        // cache, as DrawGlare does at its end. On failure it is given back here.
        if (ok)
            out = previous;
        else
            cache.Release(previous.texture);
        previous.texture.Release();
    }
    device->SetDefaultRenderStates();
}

void CWorldPostEffects::DrawGlare(qel2::CDX9GraphicsDevice* device, CSkyModule* sky, int32_t cameraSlot,
                                  qel2::CCamera* camera)
{
    if (!device || !m_bGlare || !g_GraphicsTask.IsEnvironmentVisible())
        return;
    // The camera and slot are those the world was just drawn with, so the sun's rectangle and its
    // glow fall where the world target shows the sun.
    if (camera) {
        // A point one unit along the sun's local y axis. Its w of 1 lets the translation in the
        // matrices apply, and after the view-projection step p holds clip coordinates, whose
        // division by w is left to GlareRectFromSun.
        S_VECTOR4 p = {0.0f, 1.0f, 0.0f, 1.0f};
        Vec4Transform(&p, g_EnvironmentTask.GetSun().GetWorldMatrix(), p);
        Vec4Transform(&p, camera->mViewProjection, p);
        m_LastGlare = GlareRectFromSun(p.x, p.y, p.w);
    }
    // The sun's visibility is measured in the world target's alpha, which starts from 0 here.
    // Without the quad that clears it the world's own alpha (1 on solid ground) would pass for
    // sunlight and tint the whole picture with the flare's colours: no glare then.
    if (!DrawScreenQuad(device, 0.0f))
        return;
    // Depth testing comes back on after the quad, so that world geometry in front of the sun can
    // hide the glow and lower the measured visibility.
    device->SetZEnable(true);
    // The world's slot, not slot 0: the glow must land where the measurement looks.
    if (sky)
        sky->DrawSunGlow(cameraSlot, 0);
    if (!camera)
        return;
    S_RENDER_TARGET measured;
    DownsampleSunRegion(device, measured, m_WorldColour, m_LastGlare);
    qel2::CDX9Texture* sample = measured.texture.As<qel2::CDX9Texture>();
    // Without a measurement and without a lens flare there is nothing to draw.
    if ((sample || (m_pLensFlare && m_pLensFlare->HasTextures())) && device->Begin2D()) {
        device->SetPixelFunction(kPixelTextureTimesColour, nullptr);
        device->SetTexContext(0, nullptr);
        // No measurement (an empty rectangle or no target) adds no glare.
        if (sample) {
            // Adds the reduced measurement to the alpha of the whole target, leaving colour alone.
            // The lens flare pass can then read the sun's visibility at any pixel, not just near
            // the sun.
            device->SetTexContext(0, &sample->GetEntry());
            device->SetAlphaTestEnable(false);
            device->SetAlphaBlendEnable(0, true);
            device->SetBlendMode(kAddSourceAlphaOne);
            device->SetColorWriteEnable(0, false, true);
            device->SetZWriteEnable(false);
            DrawWhiteQuad2D(device, static_cast<float>(g_GraphicsTask.GetPresentDesc().nWidth),
                            static_cast<float>(g_GraphicsTask.GetPresentDesc().nHeight));
        }
        device->End2D();
        device->SetTexContext(0, nullptr);
        // The write masks now swap: colour is written and alpha is kept, because the blend reads
        // the visibility from destination alpha and drawing must not change it. An alpha of 0.5
        // adds half of a flare's colour, and an alpha of 0 adds none.
        device->SetColorWriteEnable(0, true, false);
        device->SetAlphaBlendEnable(0, true);
        device->SetBlendMode(kAddDestAlphaOne);
        if (m_pLensFlare)
            m_pLensFlare->Draw(device, *camera);
        device->SetDefaultRenderStates();
    }
    if (!measured.texture.IsEmpty())
        g_GraphicsTask.GetTargetCache().Release(measured.texture);
}

void CWorldPostEffects::ApplyHdr(qel2::CDX9GraphicsDevice* device)
{
    // The world surface must stop being the render target before it is copied. ApplyPostEffects
    // has already checked m_pHdr, which is used here without another test.
    PopWorldTarget(device);
    const qel2::CDX9Surface* world = m_WorldColour.As<qel2::CDX9Surface>();
    if (!world || !device->GetBackBufferSurface(0))
        return;
    // The source copy takes the world target's format: StretchRect does not promise a conversion
    // from a floating-point surface to an 8-bit one.
    qel2::CDX9PostEffectHDRImplement* chain = m_pHdr->GetImplement();
    if (!chain || !m_pHdr->CreateSource(world->GetFormat()))
        return;
    qel2::CDX9Texture* copy = chain->GetSceneCopy();
    qel2::CDX9Surface* copySurface = copy ? copy->GetLevelSurface(0) : nullptr;
    if (!copySurface || !CopySurface(device, world->GetSurface(), copySurface->GetSurface()) ||
        !chain->Begin(0, 0, 1.0f, 0))
        return;
    m_pHdr->Render(HdrParams());
    // The chain wrote the back buffer; the world target is done with. (When the chain could not
    // run, the target stays held and the scene render task copies the plain world instead.)
    g_GraphicsTask.GetSurfaceCache().Release(m_WorldColour);
}

void CWorldPostEffects::ApplyBloom(qel2::CDX9GraphicsDevice* device)
{
    // Popped so that the surface can be copied, then bound again below as the target the bloom is
    // added to.
    PopWorldTarget(device);
    qel2::CDX9Surface* world = m_WorldColour.As<qel2::CDX9Surface>();
    qel2::CDX9PostEffectBloomStar* chain = m_pBloom->GetImplement();
    if (!world || !chain || !m_pBloom->CreateSource())
        return;
    qel2::CDX9Texture* source = chain->GetSource();
    qel2::CDX9Surface* sourceSurface = source ? source->GetLevelSurface(0) : nullptr;
    if (!sourceSurface || !CopySurface(device, world->GetSurface(), sourceSurface->GetSurface()))
        return;
    // The bloom is added onto the world target, which the scene render task then copies.
    qel2::CDX9Surface* depth = m_WorldDepth.As<qel2::CDX9Surface>();
    qel2::CDX9Surface* colours[1] = {world};
    // The clear flags are 0 here, unlike in BindWorldTarget: clearing would erase the world image
    // the bloom is added onto. This push has its own PopTargets below and does not go through
    // m_bTargetBound, which is already false.
    if (!device->BeginTarget(colours, depth ? depth : device->GetDefaultDepthSurface(), 1, true, 0, 0, 1.0f, 0))
        return;
    if (m_pBloom->Begin(0, 0, 1.0f, 0))
        m_pBloom->Render(m_Bloom);
    device->PopTargets();
}

void CWorldPostEffects::ApplyPostEffects(qel2::CDX9GraphicsDevice* device)
{
    if (!device)
        return;
    // The chain pointer is tested along with the mode because creation may have failed; the frame
    // then only unbinds its target and the world is shown without the effect.
    if (m_nMode == POST_EFFECT_HDR && m_pHdr)
        ApplyHdr(device);
    else if (m_nMode == POST_EFFECT_BLOOM_STAR && m_pBloom)
        ApplyBloom(device);
    else
        // The scene render task copies the world target to the back buffer once, after the
        // overlay joined it.
        PopWorldTarget(device);
    device->SetDefaultRenderStates();
}
