// The application's profile: the INI file named after the program while no registry key is
// set, and the registry under Software\<key>\<application name> after SetRegistryKey.
#include "Platform/MFC/Afx.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// An application object initialised as WinMain would, without running it.
class CProfileApp : public CWinApp {
public:
    CProfileApp() { AfxWinInit(::GetModuleHandle(nullptr), nullptr, const_cast<LPTSTR>(_T("")), SW_HIDE); }
    ~CProfileApp() override { AfxWinTerm(); }
};

CString ProgramName()
{
    TCHAR path[MAX_PATH];
    GetModuleFileName(nullptr, path, MAX_PATH);
    CString name(path);
    name = name.Mid(name.ReverseFind(_T('\\')) + 1);
    return name.Left(name.ReverseFind(_T('.')));
}

TEST(Profile, WithoutARegistryKeyEntriesLiveInAnIniFileNamedAfterTheProgram)
{
    CProfileApp app;
    ASSERT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(CString(app.m_pszExeName), ProgramName());
    EXPECT_EQ(CString(app.m_pszProfileName), ProgramName() + _T(".INI"));
    EXPECT_EQ(app.m_pszRegistryKey, nullptr);
    // Without a title string the application is named after the program.
    EXPECT_EQ(CString(AfxGetAppName()), ProgramName());

    // A bare INI name lives in the Windows folder.
    TCHAR winDir[MAX_PATH];
    ASSERT_GT(GetWindowsDirectory(winDir, MAX_PATH), 0u);
    CString iniPath = CString(winDir) + _T("\\") + app.m_pszProfileName;
    DeleteFile(iniPath);

    EXPECT_EQ(app.GetProfileInt(_T("Window"), _T("Missing"), 17), 17u);
    EXPECT_EQ(app.GetProfileString(_T("Window"), _T("Missing")), _T(""));
    EXPECT_EQ(app.GetProfileString(_T("Login"), _T("Server"), _T("default.host")), _T("default.host"));

    EXPECT_TRUE(app.WriteProfileString(_T("Window"), _T("MainWndPos"), _T("10,20,1024,768,0")));
    EXPECT_TRUE(app.WriteProfileInt(_T("Window"), _T("DeviceRequirement"), -3));
    EXPECT_EQ(app.GetProfileString(_T("Window"), _T("MainWndPos")), _T("10,20,1024,768,0"));
    EXPECT_EQ(static_cast<int>(app.GetProfileInt(_T("Window"), _T("DeviceRequirement"), 0)), -3);

    // The file is a plain INI file that other readers see the same way.
    TCHAR raw[64] = {};
    GetPrivateProfileString(_T("Window"), _T("DeviceRequirement"), _T(""), raw, 64, iniPath);
    EXPECT_STREQ(raw, _T("-3"));
    EXPECT_NE(GetFileAttributes(iniPath), INVALID_FILE_ATTRIBUTES);

    // Binary entries: two letters per byte, low four bits first.
    BYTE data[] = {0x12, 0xAB, 0x00, 0xFF};
    EXPECT_TRUE(app.WriteProfileBinary(_T("Window"), _T("Blob"), data, sizeof(data)));
    EXPECT_EQ(app.GetProfileString(_T("Window"), _T("Blob")), _T("CBLKAAPP"));
    BYTE* back = nullptr;
    UINT n = 0;
    ASSERT_TRUE(app.GetProfileBinary(_T("Window"), _T("Blob"), &back, &n));
    ASSERT_EQ(n, 4u);
    EXPECT_EQ(memcmp(back, data, 4), 0);
    delete[] back;
    app.WriteProfileString(_T("Window"), _T("Bad"), _T("ZZ"));
    EXPECT_FALSE(app.GetProfileBinary(_T("Window"), _T("Bad"), &back, &n));
    EXPECT_EQ(back, nullptr);

    // Long values are read whole.
    CString longValue(_T('v'), 3000);
    app.WriteProfileString(_T("Window"), _T("Long"), longValue);
    EXPECT_EQ(app.GetProfileString(_T("Window"), _T("Long")), longValue);

    // A null value removes the entry.
    EXPECT_TRUE(app.WriteProfileString(_T("Window"), _T("MainWndPos"), nullptr));
    EXPECT_EQ(app.GetProfileString(_T("Window"), _T("MainWndPos"), _T("gone")), _T("gone"));
    DeleteFile(iniPath);
}

TEST(Profile, ALaterApplicationObjectStandsInUntilItIsDestroyed)
{
    CWinApp outer(_T("outer"));
    EXPECT_EQ(AfxGetApp(), &outer);
    {
        CWinApp inner(_T("inner"));
        EXPECT_EQ(AfxGetApp(), &inner);
        EXPECT_STREQ(AfxGetAppName(), _T("inner"));
    }
    EXPECT_EQ(AfxGetApp(), &outer);
}

TEST(Profile, ARegistryKeyMovesTheProfileIntoTheRegistry)
{
    CProfileApp app;
    app.SetRegistryKey(_T("CalyxoMfcProfileTest"));
    EXPECT_EQ(CString(app.m_pszRegistryKey), _T("CalyxoMfcProfileTest"));
    EXPECT_EQ(CString(app.m_pszProfileName), CString(AfxGetAppName()));

    EXPECT_TRUE(app.WriteProfileInt(_T("Window"), _T("DeviceRequirement"), 7));
    EXPECT_TRUE(app.WriteProfileString(_T("Login"), _T("Server"), _T("example:7000")));
    EXPECT_EQ(app.GetProfileInt(_T("Window"), _T("DeviceRequirement"), 0), 7u);
    EXPECT_EQ(app.GetProfileString(_T("Login"), _T("Server")), _T("example:7000"));

    CString keyPath = CString(_T("Software\\CalyxoMfcProfileTest\\")) + AfxGetAppName() + _T("\\Window");
    DWORD value = 0, size = sizeof(value), type = 0;
    ASSERT_EQ(RegGetValue(HKEY_CURRENT_USER, keyPath, _T("DeviceRequirement"), RRF_RT_ANY, &type, &value, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 7u);

    BYTE data[] = {1, 2, 3};
    EXPECT_TRUE(app.WriteProfileBinary(_T("Window"), _T("Blob"), data, 3));
    BYTE* back = nullptr;
    UINT n = 0;
    ASSERT_TRUE(app.GetProfileBinary(_T("Window"), _T("Blob"), &back, &n));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(back[2], 3);
    delete[] back;

    // An entry of the wrong type reads as the default.
    EXPECT_EQ(app.GetProfileInt(_T("Login"), _T("Server"), 99), 99u);
    HKEY app_key = app.GetAppRegistryKey();
    ASSERT_NE(app_key, nullptr);
    RegCloseKey(app_key);
    RegDeleteTree(HKEY_CURRENT_USER, _T("Software\\CalyxoMfcProfileTest"));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
