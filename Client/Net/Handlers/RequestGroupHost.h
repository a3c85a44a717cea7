#pragma once
// What the request router's group handlers take from the application: the session's login
// values and the character of the creation preview. Installed once at game set-up; without one
// the texts are empty and the values 0. Also the holder that carries the login texts into one
// request.
#include "Client/Net/SecretText.h"

#include <cstdint>

class IRequestGroupHost
{
public:
    // The session's account id and password, copied with their terminator into out: the length,
    // or 0 with an empty text when none is kept or it does not fit. The copy is the caller's to
    // wipe.
    virtual int GetAccountId(char* out, int capacity) { return NoText(out, capacity); }
    virtual int GetPassword(char* out, int capacity) { return NoText(out, capacity); }
    virtual int32_t GetSelectedWorldId() { return 0; }
    virtual int32_t GetClientValue() { return 0; }
    // The actor id of the character the creation preview shows; 0 for none.
    virtual uint32_t GetPreviewCharacterId() { return 0; }
    // The global choice value whose successor is request 2/2's option byte.
    virtual int32_t GetCreationChoice() { return 0; }

protected:
    ~IRequestGroupHost() = default;

private:
    static int NoText(char* out, int capacity)
    {
        if (out && capacity > 0)
            out[0] = 0;
        return 0;
    }
};

// The account id and password of one login request, taken from the host into this object's own
// arrays and zeroed when it ends: no plain copy of them outlives the request that carries them.
class CLoginTexts
{
public:
    // Room for any text the login window takes; a text too long for the request goes out empty.
    static constexpr int kBytes = 64;

    explicit CLoginTexts(IRequestGroupHost& host)
    {
        host.GetAccountId(m_szAccountId, kBytes);
        host.GetPassword(m_szPassword, kBytes);
    }
    ~CLoginTexts()
    {
        WipeSecretBytes(m_szAccountId, sizeof m_szAccountId);
        WipeSecretBytes(m_szPassword, sizeof m_szPassword);
    }
    CLoginTexts(const CLoginTexts&) = delete;
    CLoginTexts& operator=(const CLoginTexts&) = delete;

    const char* GetAccountId() const { return m_szAccountId; }
    const char* GetPassword() const { return m_szPassword; }

private:
    char m_szAccountId[kBytes] = {};
    char m_szPassword[kBytes] = {};
};

// Installs the host (null: none); the previous one is returned.
IRequestGroupHost* SetRequestGroupHost(IRequestGroupHost* host);
IRequestGroupHost& GetRequestGroupHost();

class CNetRequestTask;
// Gives the router the group handlers of groups 2, 3, 4, 14, 15, 22, 25, 28 and 32.
void InstallRequestGroups(CNetRequestTask& router);
