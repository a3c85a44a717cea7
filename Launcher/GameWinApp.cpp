/*
 * Holds the launcher's resource DLL for as long as the application object lives and builds paths
 * in the program folder.
 */
#include "Launcher/GameWinApp.h"

#include "Shared/AppStart/ProgramFolder.h"

IMPLEMENT_DYNCREATE(CGameWinApp, CWinApp)

CGameWinApp::~CGameWinApp()
{
    if (m_hResourceModule)
        FreeLibrary(m_hResourceModule);
}

bool CGameWinApp::LoadResourceModule(const wchar_t* path)
{
    HMODULE module = LoadLibraryW(path);
    if (!module)
        return false;
    // The old DLL is freed only after the new one has loaded, so a failed load keeps the current
    // one.
    if (m_hResourceModule)
        FreeLibrary(m_hResourceModule);
    m_hResourceModule = module;
    return true;
}

HINSTANCE CGameWinApp::GetResourceHandle() const
{
    return m_hResourceModule ? m_hResourceModule : AfxGetResourceHandle();
}

void GetProgramFilePath(const wchar_t* fileName, std::wstring& path)
{
    GetProgramFolder(path);
    if (fileName)
        path += fileName;
}
