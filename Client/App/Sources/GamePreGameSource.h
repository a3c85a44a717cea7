#pragma once
// The login-phase windows' view of the application: the login server's text and servers, the
// web authentication's notices and worlds, the account flag and id, and the account data's
// agreement text; the notices' read report goes through the login flow's host.
#include "Client/UI/Windows/PreGame/PreGameSource.h"

class CBenchmarkApp;
class CGameLoginFlowHost;

class CGamePreGameSource : public IPreGameSource {
public:
    CGamePreGameSource(CBenchmarkApp& app, CGameLoginFlowHost& host) : m_App(app), m_Host(host) {}

    const char* GetLoginServerText() override;
    int GetNoticeCount() override;
    const wchar_t* GetNoticeText(int index) override;
    void StartNoticeReadReport() override;
    int GetWorldCount() override;
    bool GetWorld(int index, S_WEB_WORLD_VIEW& out) override;
    bool IsAccountFlagSet() override;
    int FormatIdCode(uint32_t id, wchar_t* out) override;
    int GetServerCount() override;
    bool GetServer(int index, S_SERVER_VIEW& out) override;
    void GetAccountId(char* out, int capacity) override;
    const wchar_t* GetAgreementText() override;

private:
    CBenchmarkApp& m_App;
    CGameLoginFlowHost& m_Host;
};
