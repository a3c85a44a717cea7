#pragma once
// The account id and password the user typed, kept for the login requests only: sealed in memory
// with the system's per-process memory protection, never written to the profile, a log or the
// recorder, and wiped when replaced or cleared.
#include <cstdint>
#include <vector>

class CAccountCredentials {
public:
    CAccountCredentials() = default;
    ~CAccountCredentials() { Clear(); }
    CAccountCredentials(const CAccountCredentials&) = delete;
    CAccountCredentials& operator=(const CAccountCredentials&) = delete;

    // Keeps both texts (an empty or null text keeps nothing for that one).
    void SetAccount(const char* id, const char* password);
    // Copies the text with its terminator into out; its length, or 0 when nothing is kept or it
    // does not fit (out then holds an empty text).
    int GetAccountId(char* out, int capacity) const;
    int GetPassword(char* out, int capacity) const;
    bool HasAccount() const { return m_nIdLength > 0; }
    // Wipes both texts.
    void Clear();
    // Wipes the password alone; the account id stays.
    void ClearPassword();

private:
    struct S_SEALED
    {
        std::vector<uint8_t> bytes;   // a whole number of protection blocks
    };
    static void Seal(S_SEALED& sealed, int& length, const char* text);
    static int Open(const S_SEALED& sealed, int length, char* out, int capacity);
    static void Wipe(S_SEALED& sealed, int& length);

    S_SEALED m_Id;
    int m_nIdLength = 0;
    S_SEALED m_Password;
    int m_nPasswordLength = 0;
};
