#pragma once
// The account's client-side data: the account text and display text of the account resource
// (file 0x0403000A), the account id and the first world entry's key value, and the per-account
// confirmation kept in the profile under a value name made with SHA-1.
#include <cstdint>
#include <string>

class IFileDataManager;

// What the account data needs of the application: its profile and its account state.
class IAccountProfile {
public:
    virtual ~IAccountProfile() = default;
    virtual int ReadProfileInt(const std::string& section, const std::string& name, int fallback) = 0;
    virtual void WriteProfileInt(const std::string& section, const std::string& name, int value) = 0;
    // Login record 38 has been seen.
    virtual bool HasAccountState() = 0;
    // Login record 38's account flag.
    virtual bool IsAccountFlagSet() = 0;
};

class CAccountData {
public:
    // Reads the account resource through the installed files: 1 with the texts, the id and the
    // key value stored; 0 when the resource is missing or malformed.
    int Load(const char* accountId, int32_t keyValue);
    // The same from unpacked resource bytes: the account text up to its terminator, a
    // little-endian count n and n scrambled 16-bit units, all inside size.
    int LoadFromBytes(const uint8_t* data, uint32_t size, const char* accountId, int32_t keyValue);

    bool IsNone() const { return m_AccountText == "NONE"; }
    int IsConfirmed() const;
    void StoreConfirmation() const;
    // The 40 lower-case hex digits of SHA-1 over the 1024-byte block that starts with
    // "<account id>0<key value as 8 hex digits>" and is zero-filled.
    void GetProfileValueName(std::string& name) const;
    std::string GetProfileSection() const { return "Login\\" + m_AccountText; }

    const std::string& GetAccountId() const { return m_AccountId; }
    int32_t GetKeyValue() const { return m_nKeyValue; }
    const std::string& GetAccountText() const { return m_AccountText; }
    const std::wstring& GetDisplayText() const { return m_DisplayText; }

    void SetFiles(IFileDataManager* pFiles) { m_pFiles = pFiles; }
    void SetProfile(IAccountProfile* pProfile) { m_pProfile = pProfile; }

private:
    std::string m_AccountId;
    int32_t m_nKeyValue = 0;
    std::string m_AccountText;
    std::wstring m_DisplayText;
    IFileDataManager* m_pFiles = nullptr;
    IAccountProfile* m_pProfile = nullptr;
};

CAccountData& GetAccountData();
