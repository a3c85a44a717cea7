/*
 * Creates, resets and shuts down the Direct3D 9 device and what is built on it: scene, shader
 * table, effect system, caches, event query and gamma ramp. Create builds them in order of
 * dependence, and Shutdown takes them down with the device near the end. A display change is not
 * carried out at once: ApplyWindowedOption and RequestDisplayMode store the wanted mode in the
 * m_nSaved fields and raise m_nResetPending, and UpdateState resets once the device is ready. The
 * resolver's OnLost frees device resources and copies the saved mode into m_Present before the
 * reset; OnReset follows it.
 */
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/WorldPostEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Client/3D_Engine/Device/DX9Format.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Base/GameClock.h"
#include "Client/Base/StartupSwitches.h"
#include "Client/Base/TaskMessage.h"
#include "Shared/StandIn/StandIn.h"

CGraphicsTask g_GraphicsTask;

// The position is the scene's pass number, as Create names the passes in this order: STD is 0,
// SHADOW is 6. Moving an entry renames passes.
const char* const kGraphicsPassNames[kGraphicsPassCount] = {
    "STD",  "STD-W0", "STD-W1", "STD-W2", "STD-W3", "STD-T0", "SHADOW", "CSTD",   "CSTD-W0", "CSTD-W1", "CSTD-W2",
    "CSTD-W3", "SCENERY", "CWATER", "SWATER", "TRUNK", "LEAF", "LOW", "LOW-W0", "LOW-W1", "LOW-W2", "LOW-W3"};

namespace {

// Positions in the user option block.
constexpr int kBrightnessOptionByte = 165;
constexpr int kGammaOptionByte = 166;
constexpr int kShadowOptionByte = 173; // render quality 0..3; 3 asks for the high-quality shadows

constexpr uint32_t kEngineHeapSize = 0x7800000;   // 120 MB for the engine system
constexpr uint32_t kDevicePoolSize = 0x1400000;   // 20 MB device pool
constexpr uint32_t kSceneBudget = 0x1e00000;      // 30 MB scene budget
constexpr uint32_t kQuadCount = 2000;

// The engine's format table by index; 0 where the index holds no format.
constexpr D3DFORMAT kFormatTable[kGraphicsFormatCount] = {
    D3DFMT_A8B8G8R8, D3DFMT_A8R8G8B8, D3DFMT_R32F, D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F, D3DFMT_D24S8,
    D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN,
    D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, D3DFMT_A8, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN,
    D3DFMT_D16, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5,
    D3DFMT_A4R4G4B4, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, D3DFMT_D24FS8, D3DFMT_UNKNOWN,
    D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, D3DFMT_G16R16, D3DFMT_UNKNOWN};

// Of these indices, 5, 20 and 31 hold a format in the table (D24S8, D16 and D24FS8).
// CheckMultiSample turns the empty ones away before it asks here.
bool IsDepthIndex(int index)
{
    return index == 5 || index == 19 || index == 20 || index == 21 || index == 31 || index == 32;
}

int ShaderLevel(DWORD version)
{
    // Direct3D keeps the shader kind in the high word and major and minor version in the low one:
    // 0xFFFE0300 becomes 0x300 and gives 5, 0xFFFF0200 gives 3, and anything below 2.0 gives 0.
    const DWORD v = version & 0xFFFF;
    return v >= 0x300 ? 5 : (v >= 0x200 ? 3 : 0);
}

} // namespace

void BuildIdentityGammaRamp(D3DGAMMARAMP& ramp)
{
    // 257 is 65535 / 255, so the 8-bit steps cover the whole 16-bit range: 0 stays 0, 128 becomes
    // 32896 and 255 becomes 65535.
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 257);
}

// Bends the identity ramp by the setting v: 50 leaves it straight, lower values darken the middle
// tones and higher ones brighten. Above 100 it returns false and leaves the ramp untouched.
bool BuildGammaRamp(int v, D3DGAMMARAMP& ramp)
{
    if (v > 100)
        return false;
    BuildIdentityGammaRamp(ramp);
    for (int i = 0; i < 256; ++i) {
        float delta;
        if (v < 50) {
            // The weight falls from 1 at v = 0 to nothing at 50. At 0 the curve is t squared, so
            // entry 128 drops from 32896 to about 16512. Entries 0 and 255 do not move, because t
            // * t - t is zero at both ends.
            const float k = 1.0f - static_cast<float>(v) / 50.0f;
            const float t = static_cast<float>(i) / 255.0f;
            delta = (t * t - t) * k;
        } else {
            // The weight rises from 0 at v = 50 to 1 at 100. At 100 even black is lifted: entry 0
            // gets 50 / 255 of the range, about 12850, while entry 255 keeps 65535.
            const float c = std::min(static_cast<float>(v - 50) / 50.0f, 1.0f);
            const float g = static_cast<float>(255 - i) / 255.0f;
            const float g4 = g * g * g * g;
            delta = c * (1.0f - g4 - static_cast<float>(i) / 255.0f +
                         50.0f * static_cast<float>(255 - i) / (255.0f * 255.0f));
        }
        const float value = static_cast<float>(ramp.red[i]) + delta * 65535.0f;
        // The brightening curve can pass the top: at v = 100, entry 204 comes to about 68000.
        // Clamping in the wider type keeps it from wrapping round to a dark value when it is cut
        // to 16 bits.
        const int64_t word = std::clamp<int64_t>(static_cast<int64_t>(value), 0, 65535);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(word);
    }
    return true;
}

// Settings below 50 give black and those above give white, with an alpha that grows with the
// distance from 50 up to 64 of 255: 25 gives black at 32, 100 gives white at 64. At 50 or above
// 100 it returns false and leaves argb alone, as there is nothing to draw.
bool GetBrightnessOverlayColour(int v, uint32_t& argb)
{
    if (v > 100 || v == 50)
        return false;
    const uint32_t rgb = v < 51 ? 0x000000u : 0xFFFFFFu;
    const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(std::abs(v - 50) / 50.0) * 64.0f);
    argb = (alpha << 24) | rgb;
    return true;
}

int FindFormatIndex(D3DFORMAT format)
{
    // The table's empty places hold this same value, so without the test an unknown format would
    // be found at index 9, the first of them. kGraphicsFormatCount is the answer for "not found".
    if (format == D3DFMT_UNKNOWN)
        return kGraphicsFormatCount;
    for (int i = 0; i < kGraphicsFormatCount; ++i)
        if (kFormatTable[i] == format)
            return i;
    return kGraphicsFormatCount;
}

CGraphicsTask::CGraphicsTask() : CStateTask(kTaskGraphics), m_Resolver(*this)
{
    SetFlags(TASK_FLAG_KEPT | TASK_FLAG_SORTED);
    SetPriority(1007);
    SetEnvironmentShadingDefaults(m_Shading);
    m_DeviceDesc.nRefreshRate = 0;
    m_DeviceDesc.bWindowed = 1;
    m_DeviceDesc.eDeviceType = D3DDEVTYPE_HAL;
    m_DeviceDesc.dwBehaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    m_DeviceDesc.eSwapEffect = D3DSWAPEFFECT_DISCARD;
    // Straight ramps to begin with, so that if Create fails after the device is up but before
    // SaveGammaRamp, Shutdown still has a usable ramp to write back.
    BuildIdentityGammaRamp(m_SavedGammaRamp);
    BuildIdentityGammaRamp(m_GammaRamp);
}

CGraphicsTask::~CGraphicsTask() = default;

HRESULT CGraphicsTask::QueryDeviceCaps(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) const
{
    // An installed hook answers in place of Direct3D, and the d3d pointer is then only handed on.
    if (m_D3DHooks.pfnGetDeviceCaps)
        return m_D3DHooks.pfnGetDeviceCaps(d3d, adapter, type, caps);
    return d3d->GetDeviceCaps(adapter, type, caps);
}

// Returns 0 on success, otherwise the number of the step that failed, from 1 (no Direct3D) to 10
// (no effect system). Nothing is undone on failure: what was already made stays in the members for
// Shutdown to release.
int CGraphicsTask::Create(const S_GRAPHICS_STARTUP& startup)
{
    m_Present.nInterval = IsVSyncEnabled() ? 1 : 0;
    const int backBuffers = GetBackBufferSwitch();
    // Switch values 1 and 2 ask for 2 and 3 back buffers; any other value gives 1.
    m_Present.nBackBufferCount = (backBuffers == 1 || backBuffers == 2) ? backBuffers + 1 : 1;
    m_Present.nWidth = static_cast<uint32_t>(startup.nWidth);
    m_Present.nHeight = static_cast<uint32_t>(startup.nHeight);
    m_Present.nWord6 = 9;

    HWND window = static_cast<HWND>(startup.hWnd);
    m_DeviceDesc.nAdapter = 0;
    m_DeviceDesc.hFocusWindow = m_DeviceDesc.hDeviceWindow = window;
    m_DeviceDesc.bWindowed = startup.nFullScreen ? 0 : 1;
    m_DeviceDesc.eDeviceType = static_cast<D3DDEVTYPE>(startup.nWord);
    // In Direct3D's creation flags both values include multithreaded use (4); safe mode adds
    // software vertex processing (0x20), normal mode hardware (0x40). CheckCaps may still change
    // hardware to software.
    m_DeviceDesc.dwBehaviorFlags = IsSafeGraphicsMode() ? 0x24 : 0x44;
    m_DeviceDesc.pResolver = &m_Resolver;
    m_DeviceDesc.nQuadCount = kQuadCount;

    if (!m_DeviceDesc.pD3D)
        m_DeviceDesc.pD3D = ::Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_DeviceDesc.pD3D)
        return 1;
    m_DeviceDesc.nPoolSize = kDevicePoolSize;
    // Has to run before the device is created, because it may rewrite the behaviour flags in the
    // description that Create passes on.
    if (!CheckCaps(m_DeviceDesc))
        return 2;

    // The engine block starts zeroed and is kept for the whole process.
    if (!m_pEngineHeap)
        m_pEngineHeap = std::calloc(1, kEngineHeapSize);
    if (m_pEngineHeap && !m_pSystem)
        m_pSystem = qel2::CDX9System::Create(m_pEngineHeap, kEngineHeapSize);
    if (!m_pSystem)
        return 3;
    m_pDevice = qel2::CDX9GraphicsDevice::Create(m_pSystem, &m_DeviceDesc, nullptr);
    if (!m_pDevice)
        return 4;

    const D3DFORMAT displayFormat = static_cast<D3DFORMAT>(g_UserOptions.DisplayFormat);
    const int formatIndex = FindFormatIndex(displayFormat);
    if (formatIndex == kGraphicsFormatCount)
        return 5;
    // Two notations are kept: m_Present holds the engine's table index, m_nSavedFormat the
    // Direct3D value. OnLost converts the second to the first before each reset.
    m_Present.nFormat = static_cast<uint32_t>(formatIndex);
    m_nSavedFormat = static_cast<int32_t>(displayFormat);
    m_Present.nDepthFormat = qel2::FORMAT_D24S8;
    if (FAILED(m_DeviceDesc.pD3D->CheckDeviceFormat(0, m_DeviceDesc.eDeviceType, displayFormat,
                                                    D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8)))
        return 6;

    m_nAntialiasLevel = SelectAntialiasLevel(GetAntialiasLevel(), formatIndex);
    // The selected level is only remembered in m_nAntialiasLevel; the back buffer itself is made
    // without multisampling.
    m_Present.nMultiSample = 0;

    if (!m_pDevice->Reset(m_Present, true))
        return 7;
    CreateEventQuery();
    // From here on the saved fields describe the running mode. The display-change methods compare
    // against them to tell whether anything has to be reset.
    m_nSavedFullScreen = startup.nFullScreen;
    m_nSavedHeight = startup.nHeight;
    m_nSavedWidth = startup.nWidth;
    m_pDevice->SetDefaultRenderStates();

    m_pScene = qel2::CreateScene(m_pDevice, kSceneBudget, &m_pSystem->GetMainHeap());
    if (!m_pScene)
        return 8;
    // The cache gets its scene here and loses it in Shutdown before the scene is released, so it
    // does not hold a scene that is gone.
    m_ContextCache.SetScene(m_pScene);
    {
        CResourceManager* resources = m_pResources ? m_pResources : &g_ResourceManager;
        m_ShaderTable.SetSources(m_pSystem, m_pDevice, resources->GetFileDataManager());
        if (!m_ShaderTable.Build())
            return 9;
    }
    for (int i = 0; i < kGraphicsPassCount; ++i)
        m_pScene->SetPassName(i, kGraphicsPassNames[i]);
    m_pEffectSystem = qel2::CreateEffectSystem(m_pDevice, &m_EffectParams, &m_pSystem->GetMainHeap());
    if (!m_pEffectSystem)
        return 10;

    // The order matters: applying the option overwrites the device's ramp, and Shutdown needs the
    // one that was there before.
    SaveGammaRamp();
    ApplyGammaOption();
    // The map collision keeps its blocks in growing containers: there is no fixed pool of
    // collision query nodes to size here.
    m_nEngineReady = 1;
    return 0;
}

// Fails only when there is no Direct3D object or its caps cannot be read. Weak shader support is
// no failure; it moves vertex processing to software.
bool CGraphicsTask::CheckCaps(qel2::S_DX9_DEVICE_DESC& desc)
{
    if (!desc.pD3D)
        return false;
    D3DCAPS9 caps = {};
    if (FAILED(QueryDeviceCaps(desc.pD3D, static_cast<UINT>(desc.nAdapter), desc.eDeviceType, &caps)))
        return false;
    // One shader version below 2.0, vertex or pixel, is enough for the change: 0xFFFE0101 masks to
    // 0x101, which is under 0x200.
    if ((desc.dwBehaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) &&
        ((caps.VertexShaderVersion & 0xFFFF) < 0x200 || (caps.PixelShaderVersion & 0xFFFF) < 0x200))
        desc.dwBehaviorFlags = (desc.dwBehaviorFlags & ~static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING)) |
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    return true;
}

bool CGraphicsTask::GetCaps(S_GRAPHICS_CAPS& caps) const
{
    // Set first, so a caller that gets false back finds these defaults and not leftover values.
    caps = {3, 0, 0, 0};
    if (!m_pDevice || !m_pDevice->GetD3DDevice())
        return false;
    IDirect3DDevice9* d = m_pDevice->GetD3DDevice();
    D3DDEVICE_CREATION_PARAMETERS params = {};
    D3DCAPS9 d3dCaps = {};
    if (FAILED(d->GetCreationParameters(&params)) || FAILED(d->GetDeviceCaps(&d3dCaps)))
        return false;
    if (params.BehaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING)
        caps.nVertexProcessing = 0;
    else if (params.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
        caps.nVertexProcessing = 1;
    else if (params.BehaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING)
        caps.nVertexProcessing = 2;
    caps.nVsLevel = ShaderLevel(d3dCaps.VertexShaderVersion);
    caps.nPsLevel = ShaderLevel(d3dCaps.PixelShaderVersion);
    // High quality takes three things together: the option at 3, and both vertex and pixel shaders
    // at level 5, which is version 3.0 or higher.
    caps.nHighQuality = (g_UserOptions.OptionBytes[kShadowOptionByte] == 3 && caps.nVsLevel == 5 && caps.nPsLevel == 5);
    // Comes last so that safe mode overrides whatever the device reported. The call still
    // succeeds.
    if (IsSafeGraphicsMode())
        caps = {1, 0, 0, 0};
    return true;
}

bool CGraphicsTask::CheckMultiSample(int formatIndex, int level) const
{
    // Indices outside the table and its empty places are refused before Direct3D is asked
    // anything.
    if (formatIndex < 0 || formatIndex >= kGraphicsFormatCount || kFormatTable[formatIndex] == D3DFMT_UNKNOWN ||
        !m_DeviceDesc.pD3D)
        return false;
    const D3DFORMAT format = kFormatTable[formatIndex];
    const D3DMULTISAMPLE_TYPE type = qel2::MultiSampleFromIndex(level);
    HRESULT hr;
    if (m_D3DHooks.pfnCheckMultiSample)
        hr = m_D3DHooks.pfnCheckMultiSample(m_DeviceDesc.pD3D, format, m_DeviceDesc.bWindowed, type);
    else
        hr = m_DeviceDesc.pD3D->CheckDeviceMultiSampleType(static_cast<UINT>(m_DeviceDesc.nAdapter),
                                                          m_DeviceDesc.eDeviceType, format, m_DeviceDesc.bWindowed,
                                                          type, nullptr);
    if (FAILED(hr))
        return false;
    // Multisampling support alone does not settle it: the format must also work as a surface with
    // an X8R8G8B8 display mode, and depth formats are asked about as depth-stencil surfaces.
    return SUCCEEDED(m_DeviceDesc.pD3D->CheckDeviceFormat(static_cast<UINT>(m_DeviceDesc.nAdapter),
                                                         m_DeviceDesc.eDeviceType, D3DFMT_X8R8G8B8,
                                                         IsDepthIndex(formatIndex) ? D3DUSAGE_DEPTHSTENCIL : 0,
                                                         D3DRTYPE_SURFACE, format));
}

int CGraphicsTask::SelectAntialiasLevel(int asked, int formatIndex) const
{
    // Any setting other than 1 or 2 counts as 0, no antialiasing.
    const int requested = asked == 1 ? 1 : (asked == 2 ? 2 : 0);
    const int supported = CheckMultiSample(formatIndex, 2) ? 2 : (CheckMultiSample(formatIndex, 1) ? 1 : 0);
    // The lower of the two wins: asking for 2 where only 1 is supported gives 1, and asking for 1
    // where 2 is supported stays at 1.
    return std::min(requested, supported);
}

bool CGraphicsTask::CreateEventQuery()
{
    // Lets go of the old query first, so that a repeated call neither leaks it nor keeps its
    // issued flag.
    ReleaseEventQuery();
    if (!m_pDevice || !m_pDevice->GetD3DDevice())
        return false;
    IDirect3DDevice9* d = m_pDevice->GetD3DDevice();
    // A null result pointer only asks whether the query type is supported and creates nothing.
    // When it is not, m_pEventQuery stays null and IsGpuIdle reports idle each time.
    if (FAILED(d->CreateQuery(D3DQUERYTYPE_EVENT, nullptr)))
        return true; // no event queries: frames are not throttled
    return SUCCEEDED(d->CreateQuery(D3DQUERYTYPE_EVENT, &m_pEventQuery));
}

void CGraphicsTask::ReleaseEventQuery()
{
    if (m_pEventQuery)
        m_pEventQuery->Release();
    m_pEventQuery = nullptr;
    // The flag belongs to the query just released; left set, it would make IsGpuIdle poll a new
    // query that was never issued.
    m_nQueryIssued = 0;
}

// Polls without blocking: the first call of a wait places a marker after the commands given so
// far, and later calls ask about that same marker until the GPU has passed it.
bool CGraphicsTask::IsGpuIdle()
{
    if (!m_pEventQuery)
        return true;
    // A lost device finishes nothing it was given: the frame goes on to the present, which
    // brings the device back and makes a new query. Waiting here would keep the present from
    // ever running.
    IDirect3DDevice9* d = m_pDevice ? m_pDevice->GetD3DDevice() : nullptr;
    if (!d || d->TestCooperativeLevel() != D3D_OK) {
        m_nQueryIssued = 0;
        return true;
    }
    if (!m_nQueryIssued) {
        m_pEventQuery->Issue(D3DISSUE_END);
        m_nQueryIssued = 1;
    }
    DWORD data = 0;
    // The flush sends queued commands to the GPU; without it the marker might never be reached.
    // Only S_FALSE means still busy, so an error ends the wait instead of holding up the frames.
    if (m_pEventQuery->GetData(&data, sizeof(data), D3DGETDATA_FLUSH) == S_FALSE)
        return false;
    m_nQueryIssued = 0;
    return true;
}

void CGraphicsTask::AbandonGpuWait()
{
    // The query that did not signal is not asked again: the next frame waits on a new one.
    if (m_pEventQuery)
        CreateEventQuery();
}

int CGraphicsTask::BeginScene()
{
    if (!m_pDevice)
        return 0;
    return m_pDevice->BeginScene(63, 0xff000000, 1.0f, 0) ? 1 : 0;
}

void CGraphicsTask::EndScene()
{
    if (m_pDevice)
        m_pDevice->EndScene();
}

int CGraphicsTask::Present()
{
    if (!m_pDevice)
        return 0;
    m_pDevice->Present();
    return 1;
}

void CGraphicsTask::DrawBrightnessOverlay(int brightness)
{
    uint32_t argb = 0;
    // The colour function returns false for a setting of 50 or above 100, which skips the whole
    // draw.
    if (!m_pDevice || !GetBrightnessOverlayColour(brightness, argb))
        return;
    if (!m_pDevice->Begin2D())
        return;
    m_pDevice->FlushBatch();
    m_pDevice->SetTexContext(0, nullptr);
    m_pDevice->SetAlphaBlendEnable(0, true);
    const qel2::S_DX9_RECTF rect = {0.0f, 0.0f, static_cast<float>(m_Present.nWidth),
                                    static_cast<float>(m_Present.nHeight)};
    const qel2::S_DX9_RECTF uv = {0.0f, 0.0f, 1.0f, 1.0f};
    m_pDevice->DrawRect2D(rect, uv, qel2::CDX9GraphicsDevice::SwapRedBlue(argb), 0.0f);
    m_pDevice->End2D();
    // The overlay turned blending on and unbound the texture of stage 0; the defaults go back so
    // that later drawing does not inherit this.
    m_pDevice->SetDefaultRenderStates();
}

// The effect host draws after the brightness rectangle, so its overlays are not darkened or
// lightened by it.
void CGraphicsTask::DrawFrameOverlays(int brightness)
{
    DrawBrightnessOverlay(brightness);
    if (m_pEffectHost && m_pDevice)
        m_pEffectHost->DrawScreenOverlays(m_pDevice);
}

void CGraphicsTask::SaveGammaRamp()
{
    if (m_pDevice && m_pDevice->GetD3DDevice())
        m_pDevice->GetD3DDevice()->GetGammaRamp(0, &m_SavedGammaRamp);
}

void CGraphicsTask::ApplyGammaOption()
{
    // An option byte above 100 builds no ramp, so the device keeps the one it has.
    if (!BuildGammaRamp(g_UserOptions.OptionBytes[kGammaOptionByte], m_GammaRamp))
        return;
    if (m_pDevice && m_pDevice->GetD3DDevice())
        m_pDevice->GetD3DDevice()->SetGammaRamp(0, D3DSGR_CALIBRATE, &m_GammaRamp);
}

void CGraphicsTask::ApplyWindowedOption()
{
    // Compared with the window mode the device's next reset makes (the current one when none is
    // pending): a mode chosen and taken back before that reset (a preset given back when its runs
    // cannot start) must take the pending change back too.
    const int fullScreen = g_UserOptions.FullScreen ? 1 : 0;
    if (fullScreen == (m_nSavedFullScreen ? 1 : 0))
        return;
    if (!m_pDevice || !m_pDevice->GetD3DDevice())
        return;
    m_nSavedFullScreen = fullScreen;
    m_nSavedWidth = g_UserOptions.DisplayWidth;
    m_nSavedHeight = g_UserOptions.DisplayHeight;
    // The new mode is already stored at this point. With the device not ready no reset is
    // requested here, but OnLost picks up the stored mode whenever it next runs.
    if (m_pDevice->GetD3DDevice()->TestCooperativeLevel() != D3D_OK) {
        m_nResetPending = 0;
        return;
    }
    m_nResetPending = 1;
    // Only on the way to full screen, and before the reset, while the window still has its
    // windowed position.
    if (fullScreen && m_Hooks.pfnSaveWindowPosition)
        m_Hooks.pfnSaveWindowPosition();
}

// Returns 1 on each path, whether the mode is unchanged, the device is absent or not ready, or a
// reset was queued, so the result does not tell whether a change is coming.
int CGraphicsTask::RequestDisplayMode(int width, int height, int format)
{
    if ((width == m_nSavedWidth && height == m_nSavedHeight && format == m_nSavedFormat) || !m_pDevice ||
        !m_pDevice->GetD3DDevice())
        return 1;
    if (m_pDevice->GetD3DDevice()->TestCooperativeLevel() != D3D_OK) {
        m_nResetPending = 0;
        return 1;
    }
    if (m_DeviceDesc.bWindowed && m_DeviceDesc.hDeviceWindow)
        ::ShowWindow(m_DeviceDesc.hDeviceWindow, SW_HIDE);
    m_nSavedWidth = width;
    m_nSavedHeight = height;
    m_nSavedFormat = format;
    // Unbinds the textures of all eight stages, so that none stays bound across the coming reset.
    for (uint32_t stage = 0; stage < 8; ++stage)
        m_pDevice->SetTexContext(stage, nullptr);
    m_nResetPending = 1;
    if (!m_nSavedFullScreen && m_Hooks.pfnSaveWindowPosition)
        m_Hooks.pfnSaveWindowPosition();
    return 1;
}

void CGraphicsTask::UpdateState()
{
    // When the device is not ready the request stays pending and is tried again at the next
    // update.
    if (m_nResetPending && m_pDevice && m_pDevice->GetD3DDevice() &&
        m_pDevice->GetD3DDevice()->TestCooperativeLevel() == D3D_OK) {
        // Has to come before Reset for two reasons: Direct3D 9 refuses a reset while default-pool
        // resources are alive, and OnLost is what writes the new mode into m_Present.
        m_Resolver.OnLost(m_pDevice);
        // On failure the pending flag stays set, so the next update goes through OnLost and Reset
        // again.
        if (m_pDevice->Reset(m_Present, true)) {
            m_Resolver.OnReset(m_pDevice);
            // The cameras take their aspect from the new size, for example 1280 / 720, about 1.78.
            // The height test avoids a division by zero.
            if (m_Hooks.pfnSetCameraAspects && m_Present.nHeight != 0)
                m_Hooks.pfnSetCameraAspects(static_cast<float>(m_Present.nWidth) /
                                            static_cast<float>(m_Present.nHeight));
            m_nResetPending = 0;
        }
    }
    m_ContextCache.Age(g_afFrameDelta[1]);
    if (m_Hooks.pfnUpdateSound)
        m_Hooks.pfnUpdateSound(g_afFrameDelta[1]);
}

void CGraphicsTask::CResolver::OnLost(qel2::CDX9GraphicsDevice* device)
{
    // An event query counts among the device's resources and has to be gone before the reset;
    // OnReset makes a new one.
    m_Task.ReleaseEventQuery();
    m_Task.m_TargetCache.Clear();
    m_Task.m_AuxTargetCache.Clear();
    m_Task.m_SurfaceCache.Clear();
    // The post-effect chains are made again at the new size on their next frame.
    g_WorldPostEffects.ReleasePostEffects();
    if (m_Task.m_Hooks.pfnOnDeviceLost)
        m_Task.m_Hooks.pfnOnDeviceLost();
    qel2::S_DX9_PRESENT_DESC& present = m_Task.m_Present;
    // A saved size of zero or less leaves the present description at its earlier value, separately
    // for width and height.
    if (m_Task.m_nSavedWidth > 0)
        present.nWidth = static_cast<uint32_t>(m_Task.m_nSavedWidth);
    if (m_Task.m_nSavedHeight > 0)
        present.nHeight = static_cast<uint32_t>(m_Task.m_nSavedHeight);
    // Turns the saved Direct3D value back into the engine's index: D3DFMT_X8R8G8B8, which is 22,
    // becomes 33.
    present.nFormat = device ? static_cast<uint32_t>(FindFormatIndex(static_cast<D3DFORMAT>(m_Task.m_nSavedFormat)))
                             : 0x7fffffffu;
    m_Task.m_DeviceDesc.bWindowed = m_Task.m_nSavedFullScreen ? 0 : 1;
    // Called after the present description and window mode are updated but before the reset, so
    // the window can be made to fit the coming mode.
    if (m_Task.m_Hooks.pfnPrepareWindow)
        m_Task.m_Hooks.pfnPrepareWindow(m_Task.m_nSavedFullScreen, m_Task.m_nSavedWidth, m_Task.m_nSavedHeight);
}

void CGraphicsTask::CResolver::OnReset(qel2::CDX9GraphicsDevice* device)
{
    if (m_Task.m_Hooks.pfnOnDeviceReset)
        m_Task.m_Hooks.pfnOnDeviceReset();
    // Replaces the query OnLost released; without it IsGpuIdle would report idle each time and
    // frames would no longer be throttled.
    m_Task.CreateEventQuery();
    if (m_Task.m_Hooks.pfnRestoreWindow)
        m_Task.m_Hooks.pfnRestoreWindow(m_Task.m_nSavedFullScreen, m_Task.m_nSavedWidth, m_Task.m_nSavedHeight);
}

bool CGraphicsTask::GetBackBufferSize(uint32_t& width, uint32_t& height) const
{
    if (!m_pDevice) {
        width = height = 0;
        return false;
    }
    width = m_Present.nWidth;
    height = m_Present.nHeight;
    // A device with a zero width or height also counts as having no size, although both values are
    // filled in.
    return width != 0 && height != 0;
}

// The size after a pending reset, otherwise the current one. With 1920 x 1080 requested over a
// running 1280 x 720, this gives 1920 x 1080 while GetBackBufferSize keeps giving 1280 x 720 until
// OnLost copies the saved size.
bool CGraphicsTask::GetNextBackBufferSize(uint32_t& width, uint32_t& height) const
{
    if (!m_nResetPending || m_nSavedWidth <= 0 || m_nSavedHeight <= 0)
        return GetBackBufferSize(width, height);
    if (!m_pDevice) {
        width = height = 0;
        return false;
    }
    width = static_cast<uint32_t>(m_nSavedWidth);
    height = static_cast<uint32_t>(m_nSavedHeight);
    return true;
}

CResourceManager& CGraphicsTask::GetResourceManager() const
{
    return m_pResources ? *m_pResources : g_ResourceManager;
}

// Takes things down in reverse dependence: zone, shaders and resources first, then contexts and
// effect system, then scene and target caches, and after those the device, the engine system and
// Direct3D.
void CGraphicsTask::Shutdown()
{
    ReleaseZone();
    // The ramp found at start-up can only be written back while the device still exists.
    if (m_pDevice && m_pDevice->GetD3DDevice())
        m_pDevice->GetD3DDevice()->SetGammaRamp(0, D3DSGR_CALIBRATE, &m_SavedGammaRamp);
    // Sound first: its banks and music live in the sound device's pool, so the cached
    // resources go before the sound objects and the engine system are released.
    if (m_Hooks.pfnStopSound)
        m_Hooks.pfnStopSound();
    m_ShaderTable.Release();
    m_ShaderTable.SetSources(nullptr, nullptr, nullptr);
    // The world targets, the chains, the screen quad and the lens flare's textures are made on
    // this device: they go before it, whether or not the effect-command task let them go.
    g_WorldPostEffects.ReleaseAllPostEffects();
    (m_pResources ? m_pResources : &g_ResourceManager)->ClearAll();
    // The cached contexts belong to the scene, so they go before it is released below.
    m_ContextCache.Clear();
    m_ContextCache.SetScene(nullptr);
    qel2::ReleaseRef(m_pEffectSystem);
    if (m_Hooks.pfnReleaseSound)
        m_Hooks.pfnReleaseSound();
    qel2::ReleaseRef(m_pScene);
    m_TargetCache.Clear();
    m_AuxTargetCache.Clear();
    m_SurfaceCache.Clear();
    qel2::ReleaseRef(m_pDevice);
    if (m_pSystem)
        m_pSystem->Release();
    m_pSystem = nullptr;
    ReleaseEventQuery();
    if (m_DeviceDesc.pD3D)
        m_DeviceDesc.pD3D->Release();
    // Nulled so that a later Create makes a new Direct3D object instead of using the released one.
    m_DeviceDesc.pD3D = nullptr;
    m_nEngineReady = 0;
}
