#pragma once
// The launcher's application base: CWinApp plus an optional resource DLL (the skin), freed
// when the application object goes away.
#include <string>

#include "Platform/MFC/Afx.h"

class CGameWinApp : public CWinApp {
    DECLARE_DYNCREATE(CGameWinApp)
public:
    CGameWinApp() = default;
    ~CGameWinApp() override;

    // Loads the DLL at that path and keeps it; true when loaded.
    bool LoadResourceModule(const wchar_t* path);
    // The loaded DLL, else the module's current resource handle.
    HINSTANCE GetResourceHandle() const;

protected:
    HMODULE m_hResourceModule = nullptr;
};

// The launcher's folder followed by the file name.
void GetProgramFilePath(const wchar_t* fileName, std::wstring& path);
