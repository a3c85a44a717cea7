#pragma once
// The account data's view of the program: the application's registry profile and the account
// state of login record 38. Installed with the data files at game set-up.
#include "Client/GameState/AccountData.h"

class IFileDataManager;

class CGameAccountProfile : public IAccountProfile {
public:
    int ReadProfileInt(const std::string& section, const std::string& name, int fallback) override;
    void WriteProfileInt(const std::string& section, const std::string& name, int value) override;
    bool HasAccountState() override;
    bool IsAccountFlagSet() override;
};

// Gives the account data the files and the profile (null files take both away again).
void InstallGameAccountData(IFileDataManager* files);
