/*
 * Routes the launcher's shell calls through one replaceable object, the system's own until
 * SetShellActions() installs another, and builds page addresses from kWebSiteHost.
 */
#include "Launcher/ShellActions.h"

#include <shellapi.h>

namespace {

class CSystemShellActions : public IShellActions {
public:
    INT_PTR FindProgramFor(const wchar_t* document, wchar_t* result) override
    {
        return reinterpret_cast<INT_PTR>(::FindExecutableW(document, nullptr, result));
    }
    INT_PTR OpenDocument(HWND owner, const wchar_t* verb, const wchar_t* file, int show) override
    {
        return reinterpret_cast<INT_PTR>(::ShellExecuteW(owner, verb, file, nullptr, nullptr, show));
    }
};

CSystemShellActions g_SystemShellActions;
IShellActions* g_pShellActions = nullptr;

} // namespace

IShellActions& GetShellActions()
{
    return g_pShellActions ? *g_pShellActions : g_SystemShellActions;
}

void SetShellActions(IShellActions* actions)
{
    // Only the pointer is kept, so the object must outlive its use here or be replaced with null
    // first.
    g_pShellActions = actions;
}

std::wstring WebPageAddress(const wchar_t* path)
{
    return std::wstring(kWebSiteHost) + (path ? path : L"");
}
