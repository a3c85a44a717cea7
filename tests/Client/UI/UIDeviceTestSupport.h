#pragma once
// A real window and Direct3D device under Wine for UI tests: the sample UI sheet loaded, the UI
// font, a UI manager with its input queue fed by the window's messages as the program's main
// window feeds it, frames drawn through the device, the back buffer read and kept as a BMP, and
// the X test tool for clicks and keys.
#include "Client/Base/GameClock.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/Draw/UITextureCache.h"
#include "Support/DevicePixels.h"
#include "Support/SmallDevice.h"
#include "UISampleSheetSupport.h"
#include "UIManagerTestSupport.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"
#include "tools/DataWriters/UISampleAtlas.h"
#include "tools/DataWriters/Tables/UITableWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace uidevice {

using namespace uitest;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kClear = 0xFF303030;

static CUIInput* s_pInput = nullptr;
static WNDPROC s_pfnOriginalProc = nullptr;

// Forwards mouse and key messages to the queue as the program's main window does.
static LRESULT CALLBACK ForwardingProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (s_pInput != nullptr) {
        const int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
        const uint16_t held = ((wp & MK_LBUTTON) ? uiinput::BUTTON_LEFT_HELD : 0) |
                              ((wp & MK_RBUTTON) ? uiinput::BUTTON_RIGHT_HELD : 0);
        switch (msg) {
        case WM_MOUSEMOVE: s_pInput->PushMouseEvent(uiinput::KIND_MOVE, held, x, y, 0); break;
        case WM_LBUTTONDOWN: s_pInput->PushMouseEvent(uiinput::KIND_LEFT_DOWN, 0, x, y, 0); break;
        case WM_LBUTTONUP: s_pInput->PushMouseEvent(uiinput::KIND_LEFT_UP, 0, x, y, 0); break;
        case WM_RBUTTONDOWN: s_pInput->PushMouseEvent(uiinput::KIND_RIGHT_DOWN, 0, x, y, 0); break;
        case WM_RBUTTONUP: s_pInput->PushMouseEvent(uiinput::KIND_RIGHT_UP, 0, x, y, 0); break;
        case WM_MOUSEWHEEL: {
            POINT p = {x, y};  // screen coordinates
            ScreenToClient(wnd, &p);
            s_pInput->PushMouseEvent(uiinput::KIND_WHEEL, 0, p.x, p.y, GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA);
            break;
        }
        case WM_KEYDOWN:
        case WM_KEYUP: {
            // The character of a key press, as the program's main window takes it.
            uint16_t character = 0;
            BYTE keys[256] = {};
            if (msg == WM_KEYDOWN && GetKeyboardState(keys) && !(GetKeyState(VK_CONTROL) & 0x8000)) {
                WORD ascii = 0;
                if (ToAsciiEx(static_cast<UINT>(wp), (static_cast<UINT>(lp) >> 16) & 0xFF, keys, &ascii, 0,
                              GetKeyboardLayout(0)) == 1)
                    character = static_cast<uint16_t>(ascii & 0xFF);
            }
            s_pInput->OnKeyMessage(msg, static_cast<int>(wp), character, (lp & (1 << 24)) != 0, (lp & (1 << 30)) != 0,
                                   (GetKeyState(VK_CONTROL) & 0x8000) != 0, (GetKeyState(VK_SHIFT) & 0x8000) != 0,
                                   false, false);
            break;
        }
        default: break;
        }
    }
    return CallWindowProcW(s_pfnOriginalProc, wnd, msg, wp, lp);
}

inline int RunXdotool(const std::wstring& args)
{
    const std::wstring path = L"Z:\\usr\\bin\\xdotool";
    std::wstring cmd = L"\"" + path + L"\" " + args;
    std::vector<wchar_t> buf(cmd.begin(), cmd.end());
    buf.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(path.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    for (;;) {
        const DWORD r = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 10000, QS_ALLINPUT);
        if (r != WAIT_OBJECT_0 + 1)
            break;
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

struct S_RGB {
    int r, g, b;
};

class UIDeviceTestBase : public ::testing::Test {
protected:
    UIDeviceTestBase() : input(&bindings) {}

    void SetUp() override
    {
        bindings.LoadDefaults();
        bindings.ApplyOptions();
        std::string why;
        ASSERT_TRUE(m_Gpu.Open(4000, why)) << why;
        m_pDevice = m_Gpu.Device();
        m_pDevice->SetDefaultRenderStates();

        ASSERT_NO_FATAL_FAILURE(uitest::LoadSampleUISheet(m_Files));
        g_UIRenderer.SetScreenSize(kWidth, kHeight);

        CUIElement::ResetGlobals();
        CUIMode::Get().Reset();
        g_UIWindowHistory.Clear();
        services.SetMainWindow(Window());
        m_pPrevServices = SetUIServices(&services);
        m_pPrevLinks = SetUIManagerLinks(&links);
        manager.SetInput(&input);
        g_RootTask.AddChild(&manager);
        manager.BuildUI();
        manager.Show();

        s_pInput = &input;
        s_pfnOriginalProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForwardingProc)));
        g_afFrameDelta[0] = 1.0f / 60.0f;
        g_afFrameDelta[1] = 1.0f;
    }

    void TearDown() override
    {
        if (s_pfnOriginalProc != nullptr)
            SetWindowLongPtrW(Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_pfnOriginalProc));
        s_pInput = nullptr;
        manager.Destroy();
        g_RootTask.RemoveChild(&manager);
        SetUIManagerLinks(m_pPrevLinks);
        SetUIServices(m_pPrevServices);
        CUIElement::ResetGlobals();
        g_UIRenderer.ReleaseCaches();
        g_UITextureCache.SetFileDataManager(nullptr);
        g_UIImageTable.Clear();
        m_Gpu.Close();
        m_pDevice = nullptr;
    }

    // One frame: the window's messages, the UI update (which drains the queue) and the drawing.
    void Frame()
    {
        testing_support::TestWindow::PumpMessages();
        manager.UpdateTree();
        m_bQueueEmptyAfterEveryFrame = m_bQueueEmptyAfterEveryFrame && input.GetEventCount() == 0;
        if (m_pDevice->BeginScene(63, kClear, 1.0f, 0)) {
            manager.DrawTree();
            m_pDevice->EndScene();
        }
    }
    // The tree drawn once as it stands (no update), read back.
    std::vector<uint32_t> Draw()
    {
        if (m_pDevice->BeginScene(63, kClear, 1.0f, 0)) {
            manager.DrawTree();
            m_pDevice->EndScene();
        }
        return ReadBackBuffer();
    }
    // Whether a pixel inside the element's rectangle passes the test.
    static bool AnyPixelIn(const std::vector<uint32_t>& px, const CUIElement* e, const std::function<bool(S_RGB)>& test)
    {
        const CUIPoint p = e->GetScreenPosition();
        for (int y = int(p.y); y < int(p.y + e->GetSize().y); ++y)
            for (int x = int(p.x); x < int(p.x + e->GetSize().x); ++x)
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && test(At(px, x, y)))
                    return true;
        return false;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            Frame();
            Sleep(5);
        }
    }
    HWND Window() const { return m_Gpu.Window(); }
    // A key posted straight to the test window, for when the X keyboard focus is held by another
    // test program's window on the same desktop; it takes the window's own input path.
    void PostKey(UINT vk)
    {
        const LPARAM lp = LPARAM(1) | (LPARAM(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16);
        PostMessageW(Window(), WM_KEYDOWN, vk, lp);
        Frames(3);
        PostMessageW(Window(), WM_KEYUP, vk, lp | LPARAM(0xC0000000u));
        Frames(3);
    }
    // A point of the element, as fractions of its size, in the window's client pixels.
    static CUIPoint PointIn(const CUIElement* e, float fx, float fy)
    {
        const CUIPoint p = e->GetScreenPosition();
        return CUIPoint(p.x + fx * e->GetSize().x, p.y + fy * e->GetSize().y);
    }
    // Mouse messages posted straight to the test window, as it gets them from the system; they
    // take the window's own input path while frames run.
    void PostMouseMove(const CUIPoint& p)
    {
        PostMessageW(Window(), WM_MOUSEMOVE, 0, MAKELPARAM(int(p.x), int(p.y)));
        Frames(3);
    }
    void PostClick(const CUIPoint& p)
    {
        PostMouseMove(p);
        PostMessageW(Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(int(p.x), int(p.y)));
        Frames(2);
        PostMessageW(Window(), WM_LBUTTONUP, 0, MAKELPARAM(int(p.x), int(p.y)));
        Frames(3);
    }
    POINT ScreenPoint(const CUIElement* e, float dx, float dy) const
    {
        const CUIPoint p = e->GetScreenPosition();
        POINT s = {LONG(p.x + dx), LONG(p.y + dy)};
        ClientToScreen(Window(), &s);
        return s;
    }
    void Xdo(const std::wstring& args)
    {
        RunXdotool(args);
        // The messages arrive while frames run.
        for (int i = 0; i < 6; ++i) {
            Sleep(30);
            Frame();
        }
    }
    void ClickAt(POINT p, int button = 1)
    {
        SetForegroundWindow(Window());
        Xdo(L"mousemove " + std::to_wstring(p.x) + L" " + std::to_wstring(p.y));
        Xdo(L"click " + std::to_wstring(button));
    }

    std::vector<uint32_t> ReadBackBuffer()
    {
        return testing_support::ReadBackBufferPixels(m_pDevice->GetD3DDevice()).pixels;
    }
    static std::wstring SaveBmp(const std::vector<uint32_t>& px, const wchar_t* name)
    {
        const std::wstring path = testing_support::ProgramFolder() + name;
        const uint32_t dataBytes = uint32_t(kWidth) * 3 * kHeight;
        BITMAPFILEHEADER fh = {};
        BITMAPINFOHEADER ih = {};
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof(fh) + sizeof(ih);
        fh.bfSize = fh.bfOffBits + dataBytes;
        ih.biSize = sizeof(ih);
        ih.biWidth = kWidth;
        ih.biHeight = kHeight;
        ih.biPlanes = 1;
        ih.biBitCount = 24;
        ih.biSizeImage = dataBytes;
        FILE* f = _wfopen(path.c_str(), L"wb");
        if (!f)
            return L"";
        fwrite(&fh, sizeof(fh), 1, f);
        fwrite(&ih, sizeof(ih), 1, f);
        for (int y = kHeight; y-- > 0;)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t p = px[size_t(y) * kWidth + x];
                const uint8_t bgr[3] = {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)};
                fwrite(bgr, 3, 1, f);
            }
        fclose(f);
        return path;
    }
    // Keeps a frame as a BMP under artefacts/ beside the test program (the folder is made when
    // missing) and returns its path, empty when it could not be written.
    static std::wstring SaveArtefact(const std::vector<uint32_t>& px, const wchar_t* name)
    {
        CreateDirectoryW((testing_support::ProgramFolder() + L"artefacts").c_str(), nullptr);
        return SaveBmp(px, (std::wstring(L"artefacts\\") + name).c_str());
    }
    // The pixels inside a rectangle of the frame (clipped to it) whose colour passes a test.
    template <class F>
    static int CountPixels(const std::vector<uint32_t>& px, int x0, int y0, int w, int h, F&& test)
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(kHeight, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(kWidth, x0 + w); ++x)
                n += test(At(px, x, y)) ? 1 : 0;
        return n;
    }
    static S_RGB At(const std::vector<uint32_t>& px, int x, int y)
    {
        const uint32_t p = px[size_t(y) * kWidth + size_t(x)];
        return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }

    CKeyBindings bindings;
    CUIInput input;
    CUIManager manager;
    CUIManagerServices services{manager};
    CFakeManagerLinks links;
    bool m_bQueueEmptyAfterEveryFrame = true;
    testing_support::SmallDevice m_Gpu{L"Calyxo UI device test", uint32_t(kWidth), uint32_t(kHeight)};
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr; // m_Gpu's device while it is open
    CMemoryFiles m_Files;

private:
    IUIServices* m_pPrevServices = nullptr;
    IUIManagerLinks* m_pPrevLinks = nullptr;
};

} // namespace uidevice
