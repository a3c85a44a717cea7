/*
 * Answers the account data's questions from the application object: integers go through its
 * profile calls, account state and flag come from words it keeps. The application is looked up
 * afresh in each call, so having none is a normal case: reads give the fallback, writes are
 * dropped and both state questions answer false.
 */
#include "Client/App/Services/GameAccountProfile.h"

#include "Client/App/BenchmarkApp.h"

#include <windows.h>

namespace {

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    // The first call only measures. Because the length is passed explicitly, n counts no
    // terminator: "abc" gives 3, and the string supplies its own end.
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

CGameAccountProfile s_Profile;

} // namespace

int CGameAccountProfile::ReadProfileInt(const std::string& section, const std::string& name, int fallback)
{
    CBenchmarkApp* app = GetBenchmarkApp();
    return app ? static_cast<int>(app->GetProfileInt(Wide(section).c_str(), Wide(name).c_str(), fallback)) : fallback;
}

void CGameAccountProfile::WriteProfileInt(const std::string& section, const std::string& name, int value)
{
    if (CBenchmarkApp* app = GetBenchmarkApp())
        app->WriteProfileInt(Wide(section).c_str(), Wide(name).c_str(), value);
}

bool CGameAccountProfile::HasAccountState()
{
    CBenchmarkApp* app = GetBenchmarkApp();
    return app && app->HasAccountState();
}

bool CGameAccountProfile::IsAccountFlagSet()
{
    CBenchmarkApp* app = GetBenchmarkApp();
    return app && app->GetAccountFlag() != 0;
}

void InstallGameAccountData(IFileDataManager* files)
{
    GetAccountData().SetFiles(files);
    GetAccountData().SetProfile(files ? &s_Profile : nullptr);
}
