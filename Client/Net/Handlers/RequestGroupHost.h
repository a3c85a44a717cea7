#pragma once
// What the request router's group handlers take from the application: the session's login
// values and the character of the creation preview. Installed once at game set-up; without one
// the texts are empty and the values 0.
#include <cstdint>

class IRequestGroupHost
{
public:
    virtual const char* GetAccountId() { return nullptr; }
    virtual const char* GetPassword() { return nullptr; }
    virtual int32_t GetSelectedWorldId() { return 0; }
    virtual int32_t GetClientValue() { return 0; }
    // The actor id of the character the creation preview shows; 0 for none.
    virtual uint32_t GetPreviewCharacterId() { return 0; }
    // The global choice value whose successor is request 2/2's option byte.
    virtual int32_t GetCreationChoice() { return 0; }

protected:
    ~IRequestGroupHost() = default;
};

// Installs the host (null: none); the previous one is returned.
IRequestGroupHost* SetRequestGroupHost(IRequestGroupHost* host);
IRequestGroupHost& GetRequestGroupHost();

class CNetRequestTask;
// Gives the router the group handlers of groups 2, 3, 4, 14, 15, 22, 25, 28 and 32.
void InstallRequestGroups(CNetRequestTask& router);
