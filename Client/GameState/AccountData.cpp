/*
 * Unpacks the account resource into two texts and keeps a per-account confirmation in the profile.
 * Load fetches the bytes and LoadFromBytes parses them; the account text then names the profile
 * section, while the id and key value are hashed into the value name. SetFiles belongs before
 * Load, and SetProfile before the confirmation calls, which do nothing or answer 0 without a
 * profile.
 */
#include "Client/GameState/AccountData.h"

#include "Client/Data/AccountResource.h"

#include <openssl/evp.h>

#include <cstdio>
#include <vector>

namespace {
constexpr size_t kHashedBytes = 1024;
} // namespace

int CAccountData::Load(const char* accountId, int32_t keyValue)
{
    m_DisplayText.clear();
    const std::vector<uint8_t> unpacked = LoadAccountResource(m_pFiles);
    if (unpacked.empty())
        return 0;
    return LoadFromBytes(unpacked.data(), static_cast<uint32_t>(unpacked.size()), accountId, keyValue);
}

int CAccountData::LoadFromBytes(const uint8_t* data, uint32_t size, const char* accountId, int32_t keyValue)
{
    // Only the display text is dropped up front: after a failure the account text, id and key
    // value of an earlier load remain.
    m_DisplayText.clear();
    if (!data)
        return 0;
    uint32_t end = 0;
    while (end < size && data[end] != 0)
        ++end;
    if (end >= size)
        return 0;   // no terminator inside the resource
    const uint32_t countAt = end + 1;
    if (static_cast<uint64_t>(countAt) + 4 > size)
        return 0;
    const uint32_t n = uint32_t(data[countAt]) | (uint32_t(data[countAt + 1]) << 8) |
                       (uint32_t(data[countAt + 2]) << 16) | (uint32_t(data[countAt + 3]) << 24);
    const uint32_t unitsAt = countAt + 4;
    // The 64-bit sum cannot wrap for a huge n, and the check stands before reserve, so a bad count
    // never asks for that much memory.
    if (static_cast<uint64_t>(unitsAt) + 2ull * n > size)
        return 0;   // the units would run past the end
    std::wstring display;
    display.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t unit = static_cast<uint16_t>(data[unitsAt + 2 * i] | (data[unitsAt + 2 * i + 1] << 8));
        // Each unit is XORed with n + i, cut to 16 bits: with n = 2, a first unit stored as 0x4A
        // gives 0x4A ^ 2 = 0x48, the letter H.
        display.push_back(static_cast<wchar_t>(static_cast<uint16_t>(unit ^ static_cast<uint16_t>(n + i))));
    }
    m_AccountText.assign(reinterpret_cast<const char*>(data), end);
    m_DisplayText = display;
    m_AccountId = accountId ? accountId : "";
    m_nKeyValue = keyValue;
    return 1;
}

int CAccountData::IsConfirmed() const
{
    if (!m_pProfile)
        return 0;
    // A set account flag overrides the profile; while the account state is not there yet, the
    // stored value decides.
    if (m_pProfile->HasAccountState() && m_pProfile->IsAccountFlagSet())
        return 0;
    std::string name;
    GetProfileValueName(name);
    return m_pProfile->ReadProfileInt(GetProfileSection(), name, 0);
}

void CAccountData::StoreConfirmation() const
{
    if (!m_pProfile || IsNone() || !m_pProfile->HasAccountState() || m_pProfile->IsAccountFlagSet())
        return;
    std::string name;
    GetProfileValueName(name);
    m_pProfile->WriteProfileInt(GetProfileSection(), name, 1);
}

void CAccountData::GetProfileValueName(std::string& name) const
{
    // The text is cut to the block; the hash always runs over the whole 1024 bytes.
    char block[kHashedBytes + 1] = {};
    // Id abc with key value 26 gives abc00000001a. Changing this format or the zero fill changes
    // the names, and confirmations already stored would no longer be found.
    std::snprintf(block, sizeof block, "%s0%08x", m_AccountId.c_str(), static_cast<uint32_t>(m_nKeyValue));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    name.clear();
    if (!EVP_Digest(block, kHashedBytes, digest, &length, EVP_sha1(), nullptr))
        return;
    static const char kDigits[] = "0123456789abcdef";
    for (unsigned int i = 0; i < length; ++i) {
        name.push_back(kDigits[digest[i] >> 4]);
        name.push_back(kDigits[digest[i] & 15]);
    }
}

CAccountData& GetAccountData()
{
    static CAccountData s_Data;
    return s_Data;
}
