/*
 * Builds a small windowed device for each test and takes it down again. SetUp works in order of
 * need: window, engine system, counting Direct3D, device, then a reset to the wanted presentation.
 * Tests drive the engine through m_pDevice and look at its calls through m_pCounting. Pixels are
 * read from the real device behind the wrapper, so reading them does not disturb the counts.
 * TearDown releases in reverse and checks that both singletons are gone.
 */
#pragma once
// A real Direct3D 9 device made through the engine, over a counting wrapper, for the device,
// state, resource, texture and 2D tests.
// Its own device, not SmallDevice's: the tests count the calls through the wrapper, watch the
// lost-device resolver and make the device again from the description they change.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Support/CountingDirect3D.h"
#include "Support/TestWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace test3d {

// Only counts the two callbacks and ignores the device it is given; it neither frees nor rebuilds
// resources.
class CRecordingResolver : public qel2::IDX9DeviceLostResolver {
public:
    void OnLost(qel2::CDX9GraphicsDevice*) override { ++m_nLost; }
    void OnReset(qel2::CDX9GraphicsDevice*) override { ++m_nReset; }
    int m_nLost = 0;
    int m_nReset = 0;
};

class DeviceTest : public ::testing::Test {
protected:
    static constexpr uint32_t kWidth = 64;
    static constexpr uint32_t kHeight = 64;

    void SetUp() override
    {
        m_pWindow = std::make_unique<testing_support::TestWindow>(kWidth, kHeight);
        ASSERT_NE(m_pWindow->Handle(), nullptr);
        m_SystemBlock.resize(kBlockSize);
        // The system is created inside this block, so the vector must not be resized while the
        // system exists.
        m_pSystem = qel2::CDX9System::Create(m_SystemBlock.data(), kBlockSize);
        ASSERT_NE(m_pSystem, nullptr);
        m_pD3D = CCountingDirect3D::Create();
        ASSERT_NE(m_pD3D, nullptr) << "Direct3DCreate9 failed: no OpenGL driver for Wine?";
        m_Desc.hFocusWindow = m_pWindow->Handle();
        m_Desc.hDeviceWindow = m_pWindow->Handle();
        m_Desc.bWindowed = 1;
        m_Desc.pD3D = m_pD3D;
        m_Desc.pResolver = &m_Resolver;
        m_Desc.nPoolSize = 4u * 1048576u;
        m_Desc.nQuadCount = 2000;
        m_pDevice = qel2::CDX9GraphicsDevice::Create(m_pSystem, &m_Desc, nullptr);
        ASSERT_NE(m_pDevice, nullptr);
        m_Present = {kWidth, kHeight, 1, qel2::FORMAT_X8R8G8B8, 5, 0, 0, 0, kWidth, kHeight, 0};
        ASSERT_TRUE(m_pDevice->Reset(m_Present, true));
        // A copy of the pointer: a test that makes the device again has to fetch it again from the
        // wrapper.
        m_pCounting = m_pD3D->m_pLastDevice;
        ASSERT_NE(m_pCounting, nullptr);
        m_pDevice->SetDefaultRenderStates();
    }

    void TearDown() override
    {
        // TearDown also runs when an ASSERT ended SetUp early, so each pointer may still be null.
        if (m_pDevice)
            m_pDevice->Release();
        if (m_pD3D)
            m_pD3D->Release();
        if (m_pSystem)
            m_pSystem->Release();
        EXPECT_EQ(qel2::CDX9GraphicsDevice::GetInstance(), nullptr);
        EXPECT_EQ(qel2::CDX9System::GetInstance(), nullptr);
    }

    // Reads the first back buffer into 0x00RRGGBB pixels.
    std::vector<uint32_t> ReadBackBuffer()
    {
        // Stays empty when a call fails, so callers should check the size before indexing.
        std::vector<uint32_t> pixels;
        IDirect3DDevice9* dev = m_pCounting->Real();
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        if (FAILED(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
            return pixels;
        D3DSURFACE_DESC d;
        back->GetDesc(&d);
        // GetRenderTargetData needs a system-memory surface of the back buffer's size and format,
        // so the format here has to agree with the one in m_Present.
        if (SUCCEEDED(dev->CreateOffscreenPlainSurface(d.Width, d.Height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                       nullptr)) &&
            SUCCEEDED(dev->GetRenderTargetData(back, copy))) {
            D3DLOCKED_RECT lr;
            if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
                pixels.resize(d.Width * d.Height);
                // Rows are Pitch bytes apart, which may be more than width x 4. At width 64, pixel
                // (3, 2) is read at 2 x Pitch + 12 and stored at index 131. The mask clears the
                // unused top byte.
                for (UINT y = 0; y < d.Height; ++y)
                    for (UINT x = 0; x < d.Width; ++x)
                        pixels[y * d.Width + x] =
                            *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4) &
                            0xFFFFFF;
                copy->UnlockRect();
            }
        }
        if (copy)
            copy->Release();
        back->Release();
        return pixels;
    }

    static constexpr uint32_t kBlockSize = 8u * 1048576u;
    std::unique_ptr<testing_support::TestWindow> m_pWindow;
    std::vector<uint8_t> m_SystemBlock;
    qel2::CDX9System* m_pSystem = nullptr;
    CCountingDirect3D* m_pD3D = nullptr;
    CCountingDevice* m_pCounting = nullptr;
    CRecordingResolver m_Resolver;
    qel2::S_DX9_DEVICE_DESC m_Desc;
    qel2::S_DX9_PRESENT_DESC m_Present = {};
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr;
};

} // namespace test3d
