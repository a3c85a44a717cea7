/*
 * Serves bytes at explicit offsets from either a caller's memory block or a Win32 file handle.
 * m_nKind is the whole open state: both open calls are refused unless it is KIND_NONE, Read
 * chooses its path by it, and Close sets it back. The use count is separate from the source and
 * changes only by interlocked operations.
 */
#include "Client/3D_Engine/Sound/SndFileReader.h"

#include "Client/3D_Engine/Sound/SndTypes.h"

#include <cstring>

CSndFileReader::~CSndFileReader()
{
    if (m_hFile != INVALID_HANDLE_VALUE) {
        if (!CloseHandle(m_hFile))
            m_nLastError = ::GetLastError();
        m_hFile = INVALID_HANDLE_VALUE;
    }
    m_nSize = 0;
    m_pMemory = nullptr;
    m_nKind = KIND_NONE;
}

int CSndFileReader::OpenMemory(const void* pData, uint32_t nSize)
{
    m_nLastError = 0;
    if (IsOpen())
        return SND_ERR_ALREADY_OPEN;
    if (!pData)
        return SND_ERR_ARGUMENT;
    m_pMemory = static_cast<const uint8_t*>(pData);
    m_nSize = nSize;
    m_nKind = KIND_MEMORY;
    return SND_OK;
}

int CSndFileReader::OpenFile(const char* pszPath)
{
    m_nLastError = 0;
    if (IsOpen())
        return SND_ERR_ALREADY_OPEN;
    if (!pszPath)
        return SND_ERR_ARGUMENT;
    HANDLE h = CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    m_nLastError = ::GetLastError();
    if (h == INVALID_HANDLE_VALUE)
        return SND_ERR_OPEN;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size)) {
        m_nLastError = ::GetLastError();
        CloseHandle(h);
        return SND_ERR_OPEN;
    }
    m_hFile = h;
    m_nSize = static_cast<uint64_t>(size.QuadPart);
    m_nKind = KIND_OTHER;

    // The kind follows the drive of the full path; UNC and device paths stay "other".
    char full[MAX_PATH];
    const DWORD n = GetFullPathNameA(pszPath, MAX_PATH, full, nullptr);
    // GetFullPathNameA answers the length without the terminator when the path fits, or the size
    // it needs when it does not, so n < MAX_PATH means that full is filled. "C:\snd\a.ogg" gives
    // the root "C:\", while "\\server\share" fails the colon test.
    if (n >= 3 && n < MAX_PATH && full[1] == ':' && full[2] == '\\' &&
        ((full[0] >= 'A' && full[0] <= 'Z') || (full[0] >= 'a' && full[0] <= 'z'))) {
        const char root[4] = {full[0], ':', '\\', 0};
        const UINT type = GetDriveTypeA(root);
        if (type == DRIVE_FIXED)
            m_nKind = KIND_FIXED;
        else if (type == DRIVE_CDROM)
            m_nKind = KIND_CDROM;
    }
    return SND_OK;
}

int CSndFileReader::Close()
{
    m_nLastError = 0;
    if (m_hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(m_hFile);
        m_nLastError = ::GetLastError();
        m_hFile = INVALID_HANDLE_VALUE;
    }
    m_pMemory = nullptr;
    m_nSize = 0;
    m_nKind = KIND_NONE;
    return SND_OK;
}

int CSndFileReader::Read(void* pDest, uint32_t nLength, uint64_t nOffset)
{
    m_nLastError = 0;
    if (!IsOpen())
        return SND_ERR_NO_SOURCE;
    if (!pDest)
        return SND_ERR_ARGUMENT;
    if (nLength == 0)
        return SND_OK;
    if (m_nKind == KIND_MEMORY) {
        if (!m_pMemory)
            return SND_ERR_NO_SOURCE;
        // Written so that offset + length cannot wrap.
        if (nOffset > m_nSize || nLength > m_nSize - nOffset)
            return SND_ERR_ARGUMENT;
        std::memcpy(pDest, m_pMemory + nOffset, nLength);
        return SND_OK;
    }
    // The offset travels with the request instead of through the handle's file position, so no
    // seek has to be paired with the read. Offset 0x100000010 splits into Offset 0x10 and
    // OffsetHigh 1.
    OVERLAPPED ov = {};
    ov.Offset = static_cast<DWORD>(nOffset);
    ov.OffsetHigh = static_cast<DWORD>(nOffset >> 32);
    DWORD got = 0;
    if (!ReadFile(m_hFile, pDest, nLength, &got, &ov)) {
        m_nLastError = ::GetLastError();
        return SND_ERR_READ;
    }
    // A short read is an error even though ReadFile succeeded; m_nLastError then stays 0.
    return got == nLength ? SND_OK : SND_ERR_READ;
}

const void* CSndFileReader::GetPointer(uint64_t nOffset) const
{
    if (m_nKind != KIND_MEMORY || !m_pMemory)
        return nullptr;
    // 32 bits reach any byte of a memory source, as OpenMemory takes a 32-bit size.
    return m_pMemory + static_cast<uint32_t>(nOffset);
}

bool CSndFileReader::IsBusy() const
{
    // Adding 0 reads the count atomically; the exchange needs write access, hence the mutable
    // field.
    return InterlockedExchangeAdd(&m_nUseCount, 0) > 0;
}

long CSndFileReader::AddUse()
{
    return InterlockedIncrement(&m_nUseCount);
}

long CSndFileReader::ReleaseUse()
{
    return InterlockedDecrement(&m_nUseCount);
}
