// Frame windows built from resources. The test program carries no resources of its own, so the
// test writes a copy of itself with a menu, an icon and a title string under one id and loads
// that copy as the resource module, as a program's own resources would be found.
#include "Platform/MFC/Afx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr UINT IDR_TESTFRAME = 128;
constexpr UINT IDR_NOMENU = 129;
constexpr UINT ID_TEST_EXIT = 0xE141;

void PutWord(std::vector<BYTE>& v, WORD w)
{
    v.push_back(static_cast<BYTE>(w & 0xFF));
    v.push_back(static_cast<BYTE>(w >> 8));
}

void PutDword(std::vector<BYTE>& v, DWORD d)
{
    PutWord(v, static_cast<WORD>(d & 0xFFFF));
    PutWord(v, static_cast<WORD>(d >> 16));
}

void PutText(std::vector<BYTE>& v, const wchar_t* s, bool terminate)
{
    for (; *s; ++s)
        PutWord(v, static_cast<WORD>(*s));
    if (terminate)
        PutWord(v, 0);
}

// A menu template: one popup "&File" with one item "E&xit".
std::vector<BYTE> MenuResource()
{
    std::vector<BYTE> v;
    PutWord(v, 0); // version
    PutWord(v, 0); // header size
    PutWord(v, MF_POPUP | MF_END);
    PutText(v, L"&File", true);
    PutWord(v, MF_END);
    PutWord(v, static_cast<WORD>(ID_TEST_EXIT));
    PutText(v, L"E&xit", true);
    return v;
}

// The string block holding ids 128..143: 128 is the frame's title line, 129 another string.
std::vector<BYTE> StringBlock()
{
    std::vector<BYTE> v;
    const wchar_t* texts[16] = {L"Calyxo Test Frame\nDocument\nTest", L"No menu frame"};
    for (const wchar_t* t : texts) {
        PutWord(v, static_cast<WORD>(t ? wcslen(t) : 0));
        if (t)
            PutText(v, t, false);
    }
    return v;
}

// A 16 x 16 32-bit icon image and its group directory.
std::vector<BYTE> IconImage()
{
    std::vector<BYTE> v;
    PutDword(v, 40);
    PutDword(v, 16);
    PutDword(v, 32); // colour and mask images stacked
    PutWord(v, 1);
    PutWord(v, 32);
    for (int i = 0; i < 6; ++i)
        PutDword(v, 0);
    for (int i = 0; i < 16 * 16; ++i)
        PutDword(v, 0xFF3080C0);
    for (int i = 0; i < 16; ++i)
        PutDword(v, 0); // mask: all opaque
    return v;
}

std::vector<BYTE> IconGroup(DWORD imageSize)
{
    std::vector<BYTE> v;
    PutWord(v, 0);
    PutWord(v, 1); // icons
    PutWord(v, 1); // one image
    v.push_back(16);
    v.push_back(16);
    v.push_back(0);
    v.push_back(0);
    PutWord(v, 1);
    PutWord(v, 32);
    PutDword(v, imageSize);
    PutWord(v, 1); // image id
    return v;
}

// The resource copy: loaded once, unloaded and deleted when the test program ends.
struct ResourceCopy {
    TCHAR path[MAX_PATH] = {};
    HMODULE module = nullptr;
    ~ResourceCopy()
    {
        if (module)
            FreeLibrary(module);
        if (path[0])
            DeleteFile(path);
    }
};

HMODULE ResourceModule()
{
    static ResourceCopy copy;
    static HMODULE module = [] {
        TCHAR self[MAX_PATH], dir[MAX_PATH];
        TCHAR* path = copy.path;
        GetModuleFileName(nullptr, self, MAX_PATH);
        GetTempPath(MAX_PATH, dir);
        if (!GetTempFileName(dir, _T("res"), 0, path) || !CopyFile(self, path, FALSE))
            return static_cast<HMODULE>(nullptr);
        HANDLE update = BeginUpdateResource(path, TRUE);
        if (!update)
            return static_cast<HMODULE>(nullptr);
        const WORD lang = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
        std::vector<BYTE> menu = MenuResource();
        std::vector<BYTE> strings = StringBlock();
        std::vector<BYTE> icon = IconImage();
        std::vector<BYTE> group = IconGroup(static_cast<DWORD>(icon.size()));
        bool ok = UpdateResource(update, RT_MENU, MAKEINTRESOURCE(IDR_TESTFRAME), lang, menu.data(), static_cast<DWORD>(menu.size())) &&
                  UpdateResource(update, RT_STRING, MAKEINTRESOURCE(IDR_TESTFRAME / 16 + 1), lang, strings.data(),
                                 static_cast<DWORD>(strings.size())) &&
                  UpdateResource(update, RT_ICON, MAKEINTRESOURCE(1), lang, icon.data(), static_cast<DWORD>(icon.size())) &&
                  UpdateResource(update, RT_GROUP_ICON, MAKEINTRESOURCE(IDR_TESTFRAME), lang, group.data(),
                                 static_cast<DWORD>(group.size()));
        if (!EndUpdateResource(update, !ok) || !ok)
            return static_cast<HMODULE>(nullptr);
        copy.module = LoadLibraryEx(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        return copy.module;
    }();
    return module;
}

// Points the framework at the resource copy for one test.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_hModule = ResourceModule();
        ASSERT_NE(m_hModule, nullptr) << "the resource copy of the test program could not be written";
        AfxSetResourceHandle(m_hModule);
    }
    void TearDown() override { AfxSetResourceHandle(nullptr); }
    HMODULE m_hModule = nullptr;
};

CString WindowText(HWND hWnd)
{
    TCHAR text[256] = {};
    GetWindowText(hWnd, text, 256);
    return text;
}

TEST_F(FrameTest, LoadFrameTakesMenuIconAndTitleFromTheResourceId)
{
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(IDR_TESTFRAME));
    HWND hWnd = frame->GetSafeHwnd();
    ASSERT_NE(hWnd, nullptr);
    // The title is the first line of string 128.
    EXPECT_EQ(frame->GetTitle(), _T("Calyxo Test Frame"));
    EXPECT_EQ(WindowText(hWnd), _T("Calyxo Test Frame"));
    // The menu of id 128.
    HMENU menu = GetMenu(hWnd);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetMenuItemID(popup, 0), ID_TEST_EXIT);
    // A window class registered with the icon of id 128.
    EXPECT_NE(GetClassLongPtr(hWnd, GCLP_HICON), 0);
    TCHAR cls[128] = {};
    GetClassName(hWnd, cls, 128);
    EXPECT_EQ(CString(cls).Left(4), _T("Afx:"));
    // The frame's default style and the client edge the frame adds.
    EXPECT_TRUE(frame->GetStyle() & WS_CAPTION);
    EXPECT_TRUE(frame->GetExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(frame->GetStyle() & FWS_ADDTOTITLE);
    frame->DestroyWindow();
    EXPECT_FALSE(IsWindow(hWnd));
}

TEST_F(FrameTest, AddToTitleKeepsTheFrameTitleWhileWithoutItTheTextStays)
{
    CFrameWnd* withTitle = new CFrameWnd;
    ASSERT_TRUE(withTitle->LoadFrame(IDR_TESTFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    withTitle->SetWindowText(_T("Changed"));
    withTitle->ActivateFrame(SW_SHOWNOACTIVATE);
    EXPECT_EQ(WindowText(withTitle->GetSafeHwnd()), _T("Calyxo Test Frame"));
    withTitle->DestroyWindow();

    CFrameWnd* plain = new CFrameWnd;
    ASSERT_TRUE(plain->LoadFrame(IDR_TESTFRAME, WS_OVERLAPPEDWINDOW));
    plain->SetWindowText(_T("Own title"));
    plain->ActivateFrame(SW_SHOWNOACTIVATE);
    EXPECT_EQ(WindowText(plain->GetSafeHwnd()), _T("Own title"));
    plain->DestroyWindow();
}

// An application that handles a menu command the frame does not.
class CCommandApp : public CWinApp {
public:
    int m_nExits = 0;
    afx_msg void OnAppExit() { ++m_nExits; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandApp, CWinApp)
    ON_COMMAND(ID_TEST_EXIT, OnAppExit)
END_MESSAGE_MAP()

TEST_F(FrameTest, IdlePassRestoresTheTitleAndCommandsReachTheApplication)
{
    CCommandApp app;
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(IDR_TESTFRAME));
    app.m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOWNOACTIVATE);
    frame->SetWindowText(_T("Changed"));
    // The first idle pass after creation brings the frame's title back.
    app.OnIdle(0);
    EXPECT_EQ(WindowText(frame->GetSafeHwnd()), _T("Calyxo Test Frame"));
    // A menu command the frame has no entry for goes on to the application's map.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_TEST_EXIT, 0), 0);
    EXPECT_EQ(app.m_nExits, 1);
    frame->DestroyWindow();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// A frame that changes its creation parameters, as the program's main frame does.
class CStyledFrame : public CFrameWnd {
public:
    static int s_destroyed;
    ~CStyledFrame() override { ++s_destroyed; }
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        if (!CFrameWnd::PreCreateWindow(cs))
            return FALSE;
        cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
        cs.dwExStyle |= WS_EX_APPWINDOW;
        cs.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | FWS_ADDTOTITLE;
        cs.lpszClass = AfxRegisterWndClass(0, nullptr, nullptr, AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_TESTFRAME) : nullptr);
        return TRUE;
    }
};
int CStyledFrame::s_destroyed = 0;

TEST_F(FrameTest, PreCreateWindowChangesTheStylesAndClassOfTheFrame)
{
    CStyledFrame* frame = new CStyledFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_TESTFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    DWORD style = frame->GetStyle();
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_EQ(frame->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    EXPECT_TRUE(frame->GetExStyle() & WS_EX_APPWINDOW);
    // Greying the system menu's Close item, as the program does.
    CMenu* sys = frame->GetSystemMenu(FALSE);
    ASSERT_NE(sys, nullptr);
    sys->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_TRUE(sys->GetMenuState(SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    int before = CStyledFrame::s_destroyed;
    frame->DestroyWindow();
    EXPECT_EQ(CStyledFrame::s_destroyed, before + 1); // the frame deleted itself
}

TEST_F(FrameTest, FrameWithoutItsMenuResourceFailsAndDeletesItself)
{
    int before = CStyledFrame::s_destroyed;
    CStyledFrame* frame = new CStyledFrame;
    EXPECT_FALSE(frame->LoadFrame(IDR_NOMENU));
    EXPECT_EQ(CStyledFrame::s_destroyed, before + 1);
}

class CRefusingFrame : public CStyledFrame {
public:
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRefusingFrame, CStyledFrame)
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(FrameTest, FrameRefusingItsCreationFailsAndDeletesItself)
{
    int before = CStyledFrame::s_destroyed;
    CRefusingFrame* frame = new CRefusingFrame;
    EXPECT_FALSE(frame->LoadFrame(IDR_TESTFRAME));
    EXPECT_EQ(CStyledFrame::s_destroyed, before + 1);
}

TEST_F(FrameTest, StringResourcesLoadFromTheResourceModule)
{
    CString s;
    EXPECT_TRUE(s.LoadString(IDR_NOMENU));
    EXPECT_EQ(s, _T("No menu frame"));
    EXPECT_FALSE(s.LoadString(130));
    CStringA narrow;
    EXPECT_TRUE(narrow.LoadString(IDR_NOMENU));
    EXPECT_STREQ(narrow, "No menu frame");
}

} // namespace

}  // namespace CALYXO_TEST_FILE
