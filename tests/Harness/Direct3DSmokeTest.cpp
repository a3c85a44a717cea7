// Direct3D 9 under this machine's Wine: a device on a window, a clear, a triangle drawn with
// assembled shaders whose constants are set by name, and the back buffer read back.
// Made with Direct3D alone, not SmallDevice: this checks the platform the engine stands on.
#include "Support/ShaderFiles.h"
#include "Support/TestWindow.h"

#include <d3d9.h>
#include <d3dx9.h>
#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// Renders one frame into a 64 by 64 back buffer and checks two of its pixels, one under the drawn
// geometry and one that shows only the clear colour. Control runs in a single line: device,
// shaders from prebuilt bytecode, constants found through each shader's own table, draw, then a
// copy into system memory, where ReadPixel decodes the pixels. A failed ASSERT ends the test on
// the spot, because later steps would use what that step was to make. SafeRelease drops one
// reference, nulls the pointer and passes over null; the Direct3D object is released last, just
// after the device.
template <class T> void SafeRelease(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

struct Pixel {
    int r, g, b;
};

// Pitch is the length of a row in bytes and may exceed width * 4, so rows are stepped with it. In
// X8R8G8B8 red sits in bits 16 to 23: 0x00FF8000 gives {255, 128, 0}. The x and y given must lie
// inside the locked surface.
Pixel ReadPixel(const D3DLOCKED_RECT& lr, int x, int y)
{
    const uint32_t v = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4);
    return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

} // namespace

TEST(Direct3DSmoke, DrawsShadedTriangleOverClearColourAndReadsItBack)
{
    const int W = 64, H = 64;
    testing_support::TestWindow window(W, H);
    ASSERT_NE(window.Handle(), nullptr);

    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr) << "Direct3DCreate9 failed: no OpenGL driver for Wine?";
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = W;
    pp.BackBufferHeight = H;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window.Handle();
    pp.Windowed = TRUE;
    // The depth buffer made here is what allows D3DCLEAR_ZBUFFER in the Clear below; without one
    // attached that flag makes Clear fail.
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9* dev = nullptr;
    HRESULT hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.Handle(),
                                   D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &pp, &dev);
    ASSERT_EQ(hr, D3D_OK);

    std::vector<uint32_t> vsCode = testing_support::LoadBuiltShader("SmokeTint");
    std::vector<uint32_t> psCode = testing_support::LoadBuiltShader("SmokeModulate");
    // An empty vector means that no bytecode was loaded, and it must be caught before data() goes
    // to Direct3D.
    ASSERT_FALSE(vsCode.empty());
    ASSERT_FALSE(psCode.empty());
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(dev->CreateVertexShader(reinterpret_cast<const DWORD*>(vsCode.data()), &vs), D3D_OK);
    ASSERT_EQ(dev->CreatePixelShader(reinterpret_cast<const DWORD*>(psCode.data()), &ps), D3D_OK);
    ID3DXConstantTable* vsTable = nullptr;
    ID3DXConstantTable* psTable = nullptr;
    // The names come from the constant table embedded in the bytecode, so shaders built without
    // that table would fail here.
    ASSERT_EQ(D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(vsCode.data()), &vsTable), D3D_OK);
    ASSERT_EQ(D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(psCode.data()), &psTable), D3D_OK);

    // Identity transform; tint (1, 0.5, 1) times colour (1, 1, 0) gives (255, 128, 0).
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXHANDLE hMat = vsTable->GetConstantByName(nullptr, "g_matW2C");
    D3DXHANDLE hTint = vsTable->GetConstantByName(nullptr, "g_vTint");
    D3DXHANDLE hColor = psTable->GetConstantByName(nullptr, "g_vColor");
    ASSERT_NE(hMat, nullptr);
    ASSERT_NE(hTint, nullptr);
    ASSERT_NE(hColor, nullptr);
    D3DXVECTOR4 tint(1.0f, 0.5f, 1.0f, 1.0f), color(1.0f, 1.0f, 0.0f, 1.0f);
    // The table writes the values into the device's constant registers, which do not belong to a
    // shader, so this can come before SetVertexShader and SetPixelShader.
    EXPECT_EQ(vsTable->SetMatrix(dev, hMat, &identity), D3D_OK);
    EXPECT_EQ(vsTable->SetVector(dev, hTint, &tint), D3D_OK);
    EXPECT_EQ(psTable->SetVector(dev, hColor, &color), D3D_OK);

    IDirect3DVertexDeclaration9* decl = nullptr;
    // One element: four floats at offset 0 of stream 0, so a vertex is 16 bytes and carries its
    // own w.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    ASSERT_EQ(dev->CreateVertexDeclaration(elements, &decl), D3D_OK);

    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    // With culling and depth testing off, neither winding nor z can hide the geometry, which
    // leaves the colour as the thing under test.
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetVertexDeclaration(decl);
    dev->SetVertexShader(vs);
    dev->SetPixelShader(ps);
    // A triangle over the left half of the target, in clip space.
    const float tri[] = {-1.0f, -1.0f, 0.5f, 1.0f, -1.0f, 1.0f, 0.5f, 1.0f, 0.0f, 1.0f, 0.5f, 1.0f,
                         -1.0f, -1.0f, 0.5f, 1.0f, 0.0f, 1.0f, 0.5f, 1.0f, 0.0f, -1.0f, 0.5f, 1.0f};
    // Two triangles of three vertices, 16 bytes each. Together they fill the rectangle from x = -1
    // to 0 over the full height, which is columns 0 to 31 of 64.
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, tri, 16), D3D_OK);
    ASSERT_EQ(dev->EndScene(), D3D_OK);

    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    // GetRenderTargetData needs a system memory surface of the same size and format as the back
    // buffer, so this must change together with the present parameters.
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(W, H, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    ASSERT_EQ(dev->GetRenderTargetData(back, copy), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Column 16 lies in the drawn half and column 48 in the cleared one. Both are read before
    // UnlockRect, after which pBits is no longer valid, and before Present, after which the
    // discard swap effect leaves the back buffer undefined.
    Pixel inside = ReadPixel(lr, 16, 32);
    Pixel outside = ReadPixel(lr, 48, 32);
    copy->UnlockRect();
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // Green is 0.5 * 255 = 127.5 and may round either way, hence the tolerance; the clear colour
    // passes through no shader and must match exactly.
    EXPECT_NEAR(inside.r, 255, 2);
    EXPECT_NEAR(inside.g, 128, 2);
    EXPECT_NEAR(inside.b, 0, 2);
    EXPECT_EQ(outside.r, 0);
    EXPECT_EQ(outside.g, 0);
    EXPECT_EQ(outside.b, 255);

    SafeRelease(copy);
    SafeRelease(back);
    SafeRelease(decl);
    SafeRelease(vsTable);
    SafeRelease(psTable);
    SafeRelease(vs);
    SafeRelease(ps);
    SafeRelease(dev);
    SafeRelease(d3d);
}

}  // namespace CALYXO_TEST_FILE
