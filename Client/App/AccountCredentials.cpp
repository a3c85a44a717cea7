/*
 * Keeps two texts encrypted in memory and decrypts them only into a caller's buffer. Seal and Open
 * do the work for both, and a stored length above 0 marks a text as present, because the sealed
 * bytes are padded and do not show where it ends.
 */
#include "Client/App/AccountCredentials.h"

#include <windows.h>
#include <dpapi.h>

#include <cstring>

void CAccountCredentials::SetAccount(const char* id, const char* password)
{
    Seal(m_Id, m_nIdLength, id);
    Seal(m_Password, m_nPasswordLength, password);
}

int CAccountCredentials::GetAccountId(char* out, int capacity) const
{
    return Open(m_Id, m_nIdLength, out, capacity);
}

int CAccountCredentials::GetPassword(char* out, int capacity) const
{
    return Open(m_Password, m_nPasswordLength, out, capacity);
}

void CAccountCredentials::Clear()
{
    Wipe(m_Id, m_nIdLength);
    ClearPassword();
}

void CAccountCredentials::ClearPassword()
{
    Wipe(m_Password, m_nPasswordLength);
}

void CAccountCredentials::Seal(S_SEALED& sealed, int& length, const char* text)
{
    // Wiping first means that a null, empty or overlong text still removes the previous one.
    Wipe(sealed, length);
    const size_t n = text ? std::strlen(text) : 0;
    if (n == 0 || n > 0x10000)
        return;
    const size_t block = CRYPTPROTECTMEMORY_BLOCK_SIZE;
    // The system call works on whole blocks of 16 bytes, so 20 characters take 32 bytes, zero
    // padded.
    sealed.bytes.assign((n + block - 1) / block * block, 0);
    std::memcpy(sealed.bytes.data(), text, n);
    if (!CryptProtectMemory(sealed.bytes.data(), static_cast<DWORD>(sealed.bytes.size()),
                            CRYPTPROTECTMEMORY_SAME_PROCESS)) {
        // Nothing is kept in the clear when the system cannot seal it.
        Wipe(sealed, length);
        return;
    }
    length = static_cast<int>(n);
}

int CAccountCredentials::Open(const S_SEALED& sealed, int length, char* out, int capacity)
{
    if (!out || capacity < 1)
        return 0;
    out[0] = '\0';
    // A length equal to the capacity is refused too, since the terminator needs a place.
    if (length <= 0 || length >= capacity)
        return 0;
    // Decryption works in place, so it runs on a copy and the member stays sealed.
    std::vector<uint8_t> copy(sealed.bytes);
    int result = 0;
    if (CryptUnprotectMemory(copy.data(), static_cast<DWORD>(copy.size()), CRYPTPROTECTMEMORY_SAME_PROCESS)) {
        std::memcpy(out, copy.data(), static_cast<size_t>(length));
        out[length] = '\0';
        result = length;
    }
    SecureZeroMemory(copy.data(), copy.size());
    return result;
}

void CAccountCredentials::Wipe(S_SEALED& sealed, int& length)
{
    if (!sealed.bytes.empty())
        SecureZeroMemory(sealed.bytes.data(), sealed.bytes.size());
    // clear() alone would leave the old bytes in the heap.
    sealed.bytes.clear();
    length = 0;
}
