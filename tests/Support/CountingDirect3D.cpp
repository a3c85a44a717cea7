/*
 * Implements the wrapper methods that do more than count and forward. Create wraps the real
 * Direct3D, whose CreateDevice in turn hands out wrapped devices, so later device calls pass
 * through here. Test-set fields replace chosen answers, while texture and vertex constant calls
 * leave a record that the draw calls copy into the draw log. Calls are counted before anything
 * else happens, so failed and simulated ones count too.
 */
#include "Support/CountingDirect3D.h"

namespace test3d {

CCountingDirect3D* CCountingDirect3D::Create()
{
    IDirect3D9* real = Direct3DCreate9(D3D_SDK_VERSION);
    // The wrapper takes over the reference from Direct3DCreate9 and gives it back with its own
    // last Release.
    return real ? new CCountingDirect3D(real) : nullptr;
}

HRESULT STDMETHODCALLTYPE CCountingDirect3D::CreateDevice(UINT a0, D3DDEVTYPE a1, HWND a2, DWORD a3, D3DPRESENT_PARAMETERS* a4, struct IDirect3DDevice9** a5)
{
    Count("CreateDevice");
    IDirect3DDevice9* real = nullptr;
    const HRESULT hr = m_pReal->CreateDevice(a0, a1, a2, a3, a4, &real);
    if (FAILED(hr) || !real) {
        *a5 = nullptr;
        return hr;
    }
    // The wrapper's initial reference passes to the caller; m_pLastDevice adds none, so it is
    // valid only while someone holds the device.
    m_pLastDevice = new CCountingDevice(real);
    *a5 = m_pLastDevice;
    return hr;
}

HRESULT STDMETHODCALLTYPE CCountingDirect3D::CheckDeviceFormat(UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, DWORD a3,
                                                                D3DRESOURCETYPE a4, D3DFORMAT a5)
{
    Count("CheckDeviceFormat");
    // a5 is the format being asked about; the adapter format a2 plays no part in a refusal.
    if (m_RefusedFormats.count(a5) || (a4 == D3DRTYPE_TEXTURE && m_RefusedTextureFormats.count(a5)))
        return D3DERR_NOTAVAILABLE;
    return m_pReal->CheckDeviceFormat(a0, a1, a2, a3, a4, a5);
}

namespace {

// A real event query whose frame never reports done.
class CStalledQuery final : public IDirect3DQuery9 {
public:
    explicit CStalledQuery(IDirect3DQuery9* real) : m_pReal(real) {}
    virtual ~CStalledQuery() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return m_pReal->QueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nRef; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the object no longer exists after the delete.
        const ULONG n = --m_nRef;
        if (n == 0) {
            m_pReal->Release();
            delete this;
        }
        return n;
    }
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override { return m_pReal->GetDevice(device); }
    D3DQUERYTYPE STDMETHODCALLTYPE GetType() override { return m_pReal->GetType(); }
    DWORD STDMETHODCALLTYPE GetDataSize() override { return m_pReal->GetDataSize(); }
    HRESULT STDMETHODCALLTYPE Issue(DWORD flags) override { return m_pReal->Issue(flags); }
    // S_FALSE is a success code meaning not finished yet, so a FAILED check does not end a
    // caller's wait.
    HRESULT STDMETHODCALLTYPE GetData(void*, DWORD, DWORD) override { return S_FALSE; }

private:
    IDirect3DQuery9* m_pReal;
    ULONG m_nRef = 1;
};

} // namespace

HRESULT STDMETHODCALLTYPE CCountingDevice::CreateQuery(D3DQUERYTYPE a0, IDirect3DQuery9** a1)
{
    Count("CreateQuery");
    const HRESULT hr = m_pReal->CreateQuery(a0, a1);
    // Event queries made (not the support probe without an out pointer) are counted apart.
    if (SUCCEEDED(hr) && a1 && *a1 && a0 == D3DQUERYTYPE_EVENT) {
        // This second name also enters TotalCalls, so a made event query adds 2 there.
        Count("EventQueryMade");
        // The flag is read only at creation: clearing it later does not free queries already
        // stalled.
        if (m_bStallEventQueries)
            *a1 = new CStalledQuery(*a1);
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE CCountingDevice::TestCooperativeLevel()
{
    Count("TestCooperativeLevel");
    if (m_hrCooperativeLevel != D3D_OK)
        return m_hrCooperativeLevel;
    return m_pReal->TestCooperativeLevel();
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetDeviceCaps(D3DCAPS9* a0)
{
    Count("GetDeviceCaps");
    const HRESULT hr = m_pReal->GetDeviceCaps(a0);
    // The real call fills the whole structure first; only these four fields are then replaced.
    if (SUCCEEDED(hr) && a0 && m_bFakeShaderCaps) {
        a0->VertexShaderVersion = m_nFakeVertexShaderVersion;
        a0->PixelShaderVersion = m_nFakePixelShaderVersion;
        a0->VS20Caps.Caps = m_nFakeVS20Caps;
        a0->PS20Caps.Caps = m_nFakePS20Caps;
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetTexture(DWORD a0, IDirect3DBaseTexture9* a1)
{
    Count("SetTexture");
    if (a0 == 0)
        m_pStage0 = a1;
    return m_pReal->SetTexture(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetVertexShaderConstantF(UINT a0, const float* a1, UINT a2)
{
    Count("SetVertexShaderConstantF");
    // Each register takes four floats: with a0 = 4 and a2 = 2, floats 0..3 go to register 4 and
    // 4..7 to register 5. This is recorded even while nothing is watched, so a later watch finds
    // the current value.
    for (UINT i = 0; a1 && i < a2; ++i)
        m_VertexConstants[a0 + i] = {a1[4 * i], a1[4 * i + 1], a1[4 * i + 2], a1[4 * i + 3]};
    return m_pReal->SetVertexShaderConstantF(a0, a1, a2);
}

// Runs before the draw is forwarded, so the log holds failed draws too. The UP draw variants are
// only counted and do not appear in it.
void CCountingDevice::LogDraw(bool indexed, UINT vertices, UINT primitives)
{
    if (m_nWatched < 0)
        return;
    // A watched register that was never set is logged as four zeros.
    auto it = m_VertexConstants.find(static_cast<UINT>(m_nWatched));
    m_Draws.push_back({indexed, m_pStage0, it == m_VertexConstants.end() ? std::array<float, 4>{} : it->second,
                       vertices, primitives});
}

HRESULT STDMETHODCALLTYPE CCountingDevice::DrawPrimitive(D3DPRIMITIVETYPE a0, UINT a1, UINT a2)
{
    Count("DrawPrimitive");
    LogDraw(false, 0, a2);
    return m_pReal->DrawPrimitive(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE a0, INT a1, UINT a2, UINT a3, UINT a4,
                                                                 UINT a5)
{
    Count("DrawIndexedPrimitive");
    // a3 is the number of vertices spanned and a5 the number of primitives.
    LogDraw(true, a3, a5);
    return m_pReal->DrawIndexedPrimitive(a0, a1, a2, a3, a4, a5);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::Reset(D3DPRESENT_PARAMETERS* a0)
{
    Count("Reset");
    const HRESULT hr = m_pReal->Reset(a0);
    // After a failed Reset the simulated cooperative level stays in force.
    if (SUCCEEDED(hr))
        m_hrCooperativeLevel = D3D_OK;
    return hr;
}

HRESULT STDMETHODCALLTYPE CCountingDevice::Present(const RECT * a0, const RECT * a1, HWND a2, const RGNDATA * a3)
{
    Count("Present");
    // With 2 set, two presents fail and the third reaches the device. TestCooperativeLevel is not
    // affected; its answer is set separately.
    if (m_nSimulatedLostPresents > 0) {
        --m_nSimulatedLostPresents;
        return D3DERR_DEVICELOST;
    }
    return m_pReal->Present(a0, a1, a2, a3);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetRenderState(D3DRENDERSTATETYPE a0, DWORD a1)
{
    Count("SetRenderState");
    // Counts calls, not changes: setting the same value twice gives 2.
    ++m_RenderStates[a0];
    return m_pReal->SetRenderState(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetTextureStageState(DWORD a0, D3DTEXTURESTAGESTATETYPE a1, DWORD a2)
{
    Count("SetTextureStageState");
    // The key is the state alone, so the same state set on stages 0 and 1 counts as 2.
    ++m_StageStates[a1];
    return m_pReal->SetTextureStageState(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetSamplerState(DWORD a0, D3DSAMPLERSTATETYPE a1, DWORD a2)
{
    Count("SetSamplerState");
    // Summed over all samplers in the same way.
    ++m_SamplerStates[a1];
    return m_pReal->SetSamplerState(a0, a1, a2);
}

} // namespace test3d
