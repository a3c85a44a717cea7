#pragma once
// An engine device on a window of its own (64 x 64 unless told), for tests and benches that need
// a real device (reading textures and models, loading resources, drawing and reading back,
// timing draws): the engine system over its own block (8 MB unless told), a device pool (4 MB
// unless told), a windowed X8R8G8B8 back buffer of the window's size. Header only, so programs
// that never make a device do not link the engine for it.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Support/TestWindow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class SmallDevice {
public:
    explicit SmallDevice(const wchar_t* title = L"Calyxo test", uint32_t size = 64) : SmallDevice(title, size, size) {}
    SmallDevice(const wchar_t* title, uint32_t width, uint32_t height)
        : m_Window(static_cast<int>(width), static_cast<int>(height), title), m_nWidth(width), m_nHeight(height)
    {
    }
    ~SmallDevice() { Close(); }
    SmallDevice(const SmallDevice&) = delete;
    SmallDevice& operator=(const SmallDevice&) = delete;

    // The swap effect of the device Open creates (discard unless told); a copy keeps the back
    // buffer's picture after Present, so a test can read back what was presented.
    void SetSwapEffect(D3DSWAPEFFECT effect) { m_Desc.eSwapEffect = effect; }
    // The window Open puts the device on instead of its own (a test's main frame); the back
    // buffer keeps the size given at construction.
    void SetDeviceWindow(HWND window) { m_hDeviceWindow = window; }
    // The Direct3D object Open makes the device through instead of one of its own (a counting
    // wrapper): its reference passes to this object, which Close releases.
    void UseDirect3D(IDirect3D9* d3d) { m_Desc.pD3D = d3d; }

    // Creates the system and the device with room for quadCount 2D quads; false with the reason.
    bool Open(uint32_t quadCount, std::string& why, uint32_t blockBytes = 8u * 1048576u,
              uint32_t poolBytes = 4u * 1048576u)
    {
        const HWND window = m_hDeviceWindow ? m_hDeviceWindow : m_Window.Handle();
        if (!window) {
            why = "no window";
            return false;
        }
        m_Block.resize(blockBytes);
        m_pSystem = qel2::CDX9System::Create(m_Block.data(), static_cast<uint32_t>(m_Block.size()));
        if (!m_pSystem) {
            why = "no engine system";
            return false;
        }
        m_Desc.hFocusWindow = m_Desc.hDeviceWindow = window;
        m_Desc.bWindowed = 1;
        m_Desc.nPoolSize = poolBytes;
        m_Desc.nQuadCount = quadCount;
        m_pDevice = qel2::CDX9GraphicsDevice::Create(m_pSystem, &m_Desc, nullptr);
        if (!m_pDevice) {
            why = "no Direct3D 9 device: no OpenGL driver for Wine?";
            return false;
        }
        const uint32_t w = m_nWidth, h = m_nHeight;
        const qel2::S_DX9_PRESENT_DESC present = {w, h, 1, qel2::FORMAT_X8R8G8B8, 5, 0, 0, 0, w, h, 0};
        if (!m_pDevice->Reset(present, true)) {
            why = "the device did not reset";
            return false;
        }
        return true;
    }

    // Releases the device, Direct3D and the system, in that order.
    void Close()
    {
        if (m_pDevice)
            m_pDevice->Release();
        m_pDevice = nullptr;
        if (m_Desc.pD3D)
            m_Desc.pD3D->Release();
        m_Desc.pD3D = nullptr;
        if (m_pSystem)
            m_pSystem->Release();
        m_pSystem = nullptr;
    }

    qel2::CDX9GraphicsDevice* Device() const { return m_pDevice; }
    qel2::CDX9System* System() const { return m_pSystem; }
    HWND Window() const { return m_hDeviceWindow ? m_hDeviceWindow : m_Window.Handle(); }

private:
    TestWindow m_Window;
    HWND m_hDeviceWindow = nullptr;
    uint32_t m_nWidth;
    uint32_t m_nHeight;
    std::vector<uint8_t> m_Block;
    qel2::CDX9System* m_pSystem = nullptr;
    qel2::S_DX9_DEVICE_DESC m_Desc;
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr;
};

} // namespace testing_support
