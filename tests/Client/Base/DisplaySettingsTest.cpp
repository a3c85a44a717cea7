/*
 * Tests how the list of display modes is built from a Direct3D object, and the formatting,
 * comparing and look-up rules around it. A fake IDirect3D9 serves a fixed mode table, so the
 * results do not depend on the installed adapter; the last test takes the same path on the real
 * one. Modes and device capabilities become device combos, the combos become a sorted list with
 * windowed and full-screen entries, and that list is filtered and reversed for the application.
 */
#include "Client/Base/DisplaySettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// A Direct3D object with a fixed mode table: enough to pin the enumeration's ordering rules.
class CFakeDirect3D : public IDirect3D9 {
public:
    struct Mode {
        UINT width, height;
        D3DFORMAT format;
    };
    UINT adapters = 1;
    // The format of the current desktop mode. Only table modes in this format are also offered as
    // a window.
    D3DFORMAT desktopFormat = D3DFMT_X8R8G8B8;
    std::vector<Mode> modes;
    // While true, the reference device reports the null-reference capability; when false it is
    // listed as a device of its own beside the hardware one.
    bool refIsNull = true;

    // Keeps table order and repeated modes. The mode count and the enumeration both use it, so the
    // index range of one always fits the other.
    std::vector<Mode> ModesOf(D3DFORMAT f) const
    {
        std::vector<Mode> out;
        for (const Mode& m : modes)
            if (m.format == f)
                out.push_back(m);
        return out;
    }

    HRESULT WINAPI QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The counts are constants and nothing is ever deleted, since the tests keep this object on
    // the stack.
    ULONG WINAPI AddRef() override { return 1; }
    ULONG WINAPI Release() override { return 1; }
    HRESULT WINAPI RegisterSoftwareDevice(void*) override { return E_NOTIMPL; }
    UINT WINAPI GetAdapterCount() override { return adapters; }
    HRESULT WINAPI GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER9* id) override
    {
        *id = D3DADAPTER_IDENTIFIER9{};
        return D3D_OK;
    }
    UINT WINAPI GetAdapterModeCount(UINT, D3DFORMAT f) override { return static_cast<UINT>(ModesOf(f).size()); }
    HRESULT WINAPI EnumAdapterModes(UINT, D3DFORMAT f, UINT i, D3DDISPLAYMODE* m) override
    {
        const std::vector<Mode> list = ModesOf(f);
        if (i >= list.size())
            return D3DERR_INVALIDCALL;
        *m = D3DDISPLAYMODE{list[i].width, list[i].height, 60, list[i].format};
        return D3D_OK;
    }
    HRESULT WINAPI GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* m) override
    {
        *m = D3DDISPLAYMODE{1280, 1024, 60, desktopFormat};
        return D3D_OK;
    }
    HRESULT WINAPI CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return D3D_OK; }
    HRESULT WINAPI CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT f) override
    {
        // Only one depth format is accepted, which makes the depth format of each combo
        // predictable.
        return f == D3DFMT_D24S8 ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT WINAPI CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE, DWORD*) override
    {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT WINAPI CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override { return D3D_OK; }
    HRESULT WINAPI CheckDeviceFormatConversion(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT) override { return D3D_OK; }
    HRESULT WINAPI GetDeviceCaps(UINT, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        *caps = D3DCAPS9{};
        // Hardware transform and lighting is what lets a combo use hardware vertex processing, the
        // 0x40 in the behaviour flags checked below.
        caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        caps->VertexShaderVersion = D3DVS_VERSION(3, 0);
        caps->MaxVertexBlendMatrices = 4;
        if (type == D3DDEVTYPE_REF && refIsNull)
            caps->PrimitiveMiscCaps = D3DPMISCCAPS_NULLREFERENCE;
        return D3D_OK;
    }
    HMONITOR WINAPI GetAdapterMonitor(UINT) override { return nullptr; }
    HRESULT WINAPI CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice9**) override
    {
        return E_NOTIMPL;
    }
};

// The area starts at 0,0, so w and h are its width and height.
CDisplaySettings SettingsWithWorkArea(LONG w, LONG h)
{
    CDisplaySettings s;
    s.m_WorkArea = RECT{0, 0, w, h};
    return s;
}

struct Expected {
    uint32_t windowed, width, height, format;
};

void ExpectList(const CDisplayModeList& list, const std::vector<Expected>& expected)
{
    // Must stop here on a mismatch, as the loop indexes expected by the position in list. The
    // assertion leaves this helper only; the calling test goes on.
    ASSERT_EQ(expected.size(), list.size());
    size_t i = 0;
    for (const S_DISPLAY_MODE_ENTRY& e : list) {
        EXPECT_EQ(expected[i].windowed, e.nWindowed) << i;
        EXPECT_EQ(expected[i].width, e.combo.nWidth) << i;
        EXPECT_EQ(expected[i].height, e.combo.nHeight) << i;
        EXPECT_EQ(expected[i].format, e.combo.nFormat) << i;
        ++i;
    }
}

TEST(DisplaySettings, ConstructorDefaultsFormTheDeviceRequirementRecord)
{
    const CDisplaySettings s;
    // The two arguments lead the record and the rest comes from the constructor's defaults; the
    // closing 22 is D3DFMT_X8R8G8B8.
    EXPECT_EQ(L"0,0,1,0,0,800,600,1,1024,768,0,22", s.FormatDeviceRequirement(0, 0));
    EXPECT_EQ(L"-5,7,1,0,0,800,600,1,1024,768,0,22", s.FormatDeviceRequirement(-5, 7));
}

TEST(DisplaySettings, ModeLabelsAreRightAligned)
{
    S_DISPLAY_MODE_ENTRY e{};
    e.combo.nWidth = 800;
    e.combo.nHeight = 600;
    // Each number is padded to four places, so 800 gets one leading blank and 1024 none.
    EXPECT_EQ(" 800 x  600", FormatModeLabel(e));
    e.combo.nWidth = 1024;
    e.combo.nHeight = 768;
    EXPECT_EQ("1024 x  768", FormatModeLabel(e));
    e.combo.nWidth = 1280;
    e.combo.nHeight = 1024;
    EXPECT_EQ("1280 x 1024", FormatModeLabel(e));
}

TEST(DisplaySettings, BitsPerPixelFollowTheFormatTable)
{
    EXPECT_EQ(32, GetFormatBitsPerPixel(D3DFMT_X8R8G8B8));
    EXPECT_EQ(32, GetFormatBitsPerPixel(D3DFMT_D24S8));
    EXPECT_EQ(24, GetFormatBitsPerPixel(D3DFMT_R8G8B8));
    EXPECT_EQ(16, GetFormatBitsPerPixel(D3DFMT_R5G6B5));
    EXPECT_EQ(16, GetFormatBitsPerPixel(D3DFMT_UYVY));
    // Compressed formats count by block of 4 x 4 pixels: 16 bytes make 8 bits a pixel for DXT5, 8
    // bytes make 4 for DXT1.
    EXPECT_EQ(8, GetFormatBitsPerPixel(D3DFMT_DXT5));
    EXPECT_EQ(4, GetFormatBitsPerPixel(D3DFMT_DXT1));
    // A format outside the table gives 0, even one that does take 32 bits a pixel.
    EXPECT_EQ(0, GetFormatBitsPerPixel(D3DFMT_A8B8G8R8));
    EXPECT_EQ(0, GetFormatBitsPerPixel(D3DFMT_A16B16G16R16));
}

TEST(DisplaySettings, ComparesWiderThenHigherThenSmallerFormat)
{
    const CDisplaySettings s;
    // True means that the first mode goes before the second. Height counts only at equal width,
    // and the format value only when both are equal: 21 goes before 22.
    EXPECT_TRUE(s.CompareModes({1280, 720, 0, D3DFMT_X8R8G8B8}, {1024, 768, 0, D3DFMT_X8R8G8B8}));
    EXPECT_TRUE(s.CompareModes({1024, 768, 0, D3DFMT_X8R8G8B8}, {1024, 600, 0, D3DFMT_X8R8G8B8}));
    EXPECT_TRUE(s.CompareModes({1024, 768, 0, D3DFMT_A8R8G8B8}, {1024, 768, 0, D3DFMT_X8R8G8B8}));
    // Equal modes must compare false both ways, as a strict ordering for sorting requires.
    EXPECT_FALSE(s.CompareModes({1024, 768, 0, D3DFMT_X8R8G8B8}, {1024, 768, 0, D3DFMT_X8R8G8B8}));
}

TEST(DisplaySettings, FakeAdapterListsTheModesInTheApplicationsOrder)
{
    CFakeDirect3D d3d;
    // The table is built whole and moved in: assigning a brace list instantiates the vector's
    // assign, in which GCC 12 sees a null copy target that cannot occur (-Wnonnull).
    d3d.modes = std::vector<CFakeDirect3D::Mode>{
        {640, 480, D3DFMT_X8R8G8B8},   {800, 600, D3DFMT_X8R8G8B8},   {1024, 768, D3DFMT_X8R8G8B8},
        {1280, 1024, D3DFMT_X8R8G8B8}, {1024, 768, D3DFMT_A8R8G8B8}, {1024, 768, D3DFMT_R5G6B5},
        {800, 600, D3DFMT_X8R8G8B8}};
    const CDisplaySettings enumSettings = SettingsWithWorkArea(1280, 1024);
    CDisplayModeList temp;
    // Of the seven table rows, 640 x 480 and the repeated 800 x 600 fall away. The five left, plus
    // a window each for 1024 x 768 and 800 x 600 in the desktop format, make seven entries.
    enumSettings.BuildModeList(temp, &d3d);
    // Enumeration order: wider first; only the desktop format offers a window; nothing as wide
    // as the work area is windowed; 640 x 480 is below the minimum.
    ExpectList(temp, {{0, 1280, 1024, 22},
                      {0, 1024, 768, 21},
                      {1, 1024, 768, 22},
                      {0, 1024, 768, 22},
                      {0, 1024, 768, 23},
                      {1, 800, 600, 22},
                      {0, 800, 600, 22}});
    CDisplayModeList app;
    const CDisplaySettings current;
    // Seven entries less the one of format 23, D3DFMT_R5G6B5, leave six.
    EXPECT_EQ(6, RebuildDisplayModeList(app, &d3d, enumSettings, current));
    // The 16-bit mode is dropped; the rest stand reversed: smaller first, full screen before
    // window, X8R8G8B8 before A8R8G8B8 with the windowed entry between them.
    ExpectList(app, {{0, 800, 600, 22},
                     {1, 800, 600, 22},
                     {0, 1024, 768, 22},
                     {1, 1024, 768, 22},
                     {0, 1024, 768, 21},
                     {0, 1280, 1024, 22}});
    EXPECT_EQ(0, FindFullScreenMode(app, 6, 800, 600));
    // Entry 4 has the same size in the other 32-bit format, but the first match wins.
    EXPECT_EQ(2, FindFullScreenMode(app, 6, 1024, 768));
    EXPECT_EQ(5, FindFullScreenMode(app, 6, 1280, 1024));
    // The second argument limits the search: with 5 the entry at index 5 is not looked at.
    EXPECT_EQ(-1, FindFullScreenMode(app, 5, 1280, 1024));
    EXPECT_EQ(-1, FindFullScreenMode(app, 6, 1600, 1200));
}

TEST(DisplaySettings, ASecondAdapterOrTheReferenceDeviceAddsNoDuplicates)
{
    CFakeDirect3D d3d;
    d3d.adapters = 2;
    d3d.refIsNull = false;
    d3d.modes = std::vector<CFakeDirect3D::Mode>{{800, 600, D3DFMT_X8R8G8B8}};
    std::vector<S_DEVICE_COMBO> combos;
    // Two adapters with a hardware and a reference device each make four combos, ordered by
    // adapter and then by device type.
    EXPECT_EQ(4, EnumerateDeviceCombos(combos, &d3d, CDisplaySettings()));
    // 0x40 for hardware vertex processing and 0x04 for multithreaded use.
    EXPECT_EQ(0x44u, combos[0].nBehavior);
    EXPECT_EQ(static_cast<uint32_t>(D3DFMT_D24S8), combos[0].nDepthFormat);
    EXPECT_EQ(2u, combos[1].nDeviceType);
    EXPECT_EQ(1u, combos[2].nAdapter);
    CDisplayModeList list;
    // All four combos offer 800 x 600, yet the list has it just twice, as a window and full
    // screen, and the entry kept is that of adapter 0.
    EXPECT_EQ(2, SettingsWithWorkArea(1280, 1024).BuildModeList(list, &d3d));
    EXPECT_EQ(0u, list.front().combo.nAdapter);
}

TEST(DisplaySettings, WithoutDirect3DNothingChanges)
{
    // Filled beforehand, to show that a null object leaves the old entries in place while the
    // count returned is 0.
    std::vector<S_DEVICE_COMBO> combos(3);
    EXPECT_EQ(0, EnumerateDeviceCombos(combos, nullptr, CDisplaySettings()));
    EXPECT_EQ(3u, combos.size());
    CDisplayModeList app(2);
    // Here the size of the untouched list comes back, not 0.
    EXPECT_EQ(2, RebuildDisplayModeList(app, nullptr, CDisplaySettings(), CDisplaySettings()));
}

// The real Direct3D 9 of the test environment, on Wine's virtual desktop of 1280 x 1024.
TEST(DisplaySettings, RealAdapterOffersTheStandardModes)
{
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, d3d) << "Direct3D 9 is not available in this environment";
    const CDisplaySettings enumSettings;
    const CDisplaySettings current;
    CDisplayModeList app;
    const int count = RebuildDisplayModeList(app, d3d, enumSettings, current);
    // The list holds its modes by value, so the Direct3D object can go before they are read.
    d3d->Release();
    ASSERT_GE(count, 3);
    for (const S_DISPLAY_MODE_ENTRY& e : app) {
        EXPECT_GE(e.combo.nWidth, 800u);
        EXPECT_GE(e.combo.nHeight, 600u);
        EXPECT_EQ(32, GetFormatBitsPerPixel(e.combo.nFormat));
    }
    const int i800 = FindFullScreenMode(app, static_cast<uint32_t>(count), 800, 600);
    const int i1024 = FindFullScreenMode(app, static_cast<uint32_t>(count), 1024, 768);
    const int i1280 = FindFullScreenMode(app, static_cast<uint32_t>(count), 1280, 1024);
    // Smallest first: 800 x 600 full screen is the very first entry, a real mode at index 0.
    EXPECT_EQ(0, i800);
    // As 800 x 600 stands at 0, this also fails when a mode is not found, since the look-up then
    // gives -1.
    EXPECT_GT(i1024, i800);
    EXPECT_GT(i1280, i1024);
    EXPECT_EQ(1u, std::next(app.begin(), 1)->nWindowed);
    // As large as the desktop: offered full screen only.
    const bool windowed1280 = std::any_of(app.begin(), app.end(), [](const S_DISPLAY_MODE_ENTRY& e) {
        return e.nWindowed && e.combo.nWidth == 1280 && e.combo.nHeight == 1024;
    });
    EXPECT_FALSE(windowed1280);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
