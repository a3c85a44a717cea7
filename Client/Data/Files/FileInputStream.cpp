/*
 * Reads a disk file through a C runtime descriptor, whose own file position is the only read
 * cursor. Both ways of opening differ just in the sharing mode and meet in OpenShared, which
 * closes any former file, measures the new one and stores the descriptor last. While no file is
 * open, reads and skips return 0 and GetBytesLeft returns false.
 */
#include "Client/Data/Files/FileInputStream.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>

bool CFileInputStream::Open(const wchar_t* path)
{
    return OpenShared(path, _SH_DENYNO);
}

bool CFileInputStream::OpenDenyWrite(const wchar_t* path)
{
    return OpenShared(path, _SH_DENYWR);
}

bool CFileInputStream::OpenShared(const wchar_t* path, int share)
{
    Close();
    // Close leaves the size alone, so it is cleared here; a failed open then reports 0 and not the
    // former file's size.
    m_nSize = 0;
    if (!path)
        return false;
    int handle = -1;
    if (_wsopen_s(&handle, path, _O_RDONLY | _O_BINARY, share, _S_IREAD) != 0 || handle < 0)
        return false;
    const __int64 end = _lseeki64(handle, 0, SEEK_END);
    // Measuring left the position at the end, so it must go back to 0 before the first read. The
    // size bound keeps the later cast to 32 bits exact.
    if (end < 0 || end > 0xFFFFFFFFll || _lseeki64(handle, 0, SEEK_SET) != 0) {
        _close(handle);
        return false;
    }
    m_nFile = handle;
    m_nSize = static_cast<std::uint32_t>(end);
    return true;
}

void CFileInputStream::Close()
{
    if (m_nFile >= 0)
        _close(m_nFile);
    m_nFile = -1;
}

std::uint32_t CFileInputStream::Skip(std::uint32_t n)
{
    if (m_nFile < 0)
        return 0;
    const __int64 before = _lseeki64(m_nFile, 0, SEEK_CUR);
    // Seeking past the end is allowed, so the result is the distance moved: at position 8 of a
    // 10-byte file, Skip(5) returns 5 and leaves position 13.
    const __int64 after = _lseeki64(m_nFile, static_cast<__int64>(n), SEEK_CUR);
    if (before < 0 || after < before)
        return 0;
    return static_cast<std::uint32_t>(after - before);
}

int CFileInputStream::ReadByte(std::uint8_t* out)
{
    if (m_nFile < 0)
        return 0;
    return _read(m_nFile, out, 1) == 1 ? 1 : 0;
}

std::uint32_t CFileInputStream::Read(void* dest, std::uint32_t offset, std::uint32_t length)
{
    if (m_nFile < 0)
        return 0;
    std::uint8_t* out = static_cast<std::uint8_t*>(dest) + offset;
    std::uint32_t total = 0;
    // _read takes an unsigned int but answers an int: large requests go in pieces.
    while (total < length) {
        const std::uint32_t step = (length - total) > 0x40000000u ? 0x40000000u : (length - total);
        const int got = _read(m_nFile, out + total, step);
        if (got <= 0)
            break;
        total += static_cast<std::uint32_t>(got);
        if (static_cast<std::uint32_t>(got) < step)
            break;
    }
    return total;
}

bool CFileInputStream::GetBytesLeft(std::uint64_t* left)
{
    if (!left || m_nFile < 0)
        return false;
    const __int64 position = _lseeki64(m_nFile, 0, SEEK_CUR);
    if (position < 0)
        return false;
    // A skip may have moved past the end; nothing is left there.
    *left = position < static_cast<__int64>(m_nSize) ? m_nSize - static_cast<std::uint64_t>(position) : 0;
    return true;
}
