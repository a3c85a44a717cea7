/*
 * Implements file access over three kinds of storage: a Windows handle, a block of memory, and a
 * run-time stream wrapped around a handle. CFile::Open reports failure by its result and an
 * optional CFileException, while the constructors taking a name and most later operations throw.
 * CStdioFile opens through CFile and then hands the handle to the stream, so from there on the
 * stream does the closing. CMemFile replaces the handle with a buffer, a position and a logical
 * size, and enlarges the buffer when a write or SetLength needs room.
 */
#include "Platform/MFC/File.h"

#include <fcntl.h>
#include <io.h>

#include <cstdlib>
#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// Must follow the failing call directly: any system call in between may replace the thread's last
// error.
[[noreturn]] void ThrowLastError(const CString& name)
{
    LONG err = static_cast<LONG>(::GetLastError());
    AfxThrowFileException(CFileException::OsErrorToException(err), err, name);
}

CString FullPath(LPCTSTR name)
{
    TCHAR full[MAX_PATH];
    DWORD n = ::GetFullPathName(name, MAX_PATH, full, nullptr);
    // 0 means failure. A result of MAX_PATH or more is the size that would have been needed, and
    // the buffer then holds no usable path, so the name is kept as given.
    if (n == 0 || n >= MAX_PATH)
        return CString(name);
    return CString(full);
}

} // namespace

CFile::CFile() : m_hFile(hFileNull) {}

CFile::CFile(HANDLE hFile) : m_hFile(hFile) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull)
{
    // Open fills this local record; what gets thrown is a new heap object with the same values,
    // because the catcher will delete it.
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile()
{
    // Closing here never throws: a destructor has no one to report to.
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        ::CloseHandle(m_hFile);
    m_hFile = hFileNull;
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // Filled in before the first check, so each failure path below only has to set the cause and
    // the system code.
    if (pError) {
        pError->m_cause = CFileException::none;
        pError->m_lOsError = 0;
        pError->m_strFileName = lpszFileName;
    }
    if (!lpszFileName || !*lpszFileName) {
        if (pError) {
            pError->m_cause = CFileException::badPath;
            pError->m_lOsError = ERROR_INVALID_NAME;
        }
        return FALSE;
    }
    // Reset before the attempt, so a failed open leaves the object without a handle and with
    // nothing to close.
    m_bCloseOnDelete = FALSE;
    m_hFile = hFileNull;
    m_strFileName = FullPath(lpszFileName);

    DWORD access = 0;
    // The access mode is in the lowest two bits and is a value, not a set of flags; the unused
    // combination is treated as reading.
    switch (nOpenFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default: access = GENERIC_READ; break;
    }
    DWORD share = 0;
    // The sharing mode is in bits 4 to 6, also as a single value. An unlisted value gets no
    // sharing, the strictest choice.
    switch (nOpenFlags & 0x70) {
    case shareCompat:
    case shareExclusive: share = 0; break;
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;
    }
    // Child processes can inherit the handle unless modeNoInherit is given.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, (nOpenFlags & modeNoInherit) == 0};
    DWORD create = OPEN_EXISTING;
    // modeNoTruncate counts only together with modeCreate: OPEN_ALWAYS keeps existing content,
    // while CREATE_ALWAYS empties the file. Without modeCreate the file must already exist.
    if (nOpenFlags & modeCreate)
        create = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (nOpenFlags & osNoBuffer)
        flags |= FILE_FLAG_NO_BUFFERING;
    if (nOpenFlags & osWriteThrough)
        flags |= FILE_FLAG_WRITE_THROUGH;
    if (nOpenFlags & osRandomAccess)
        flags |= FILE_FLAG_RANDOM_ACCESS;
    if (nOpenFlags & osSequentialScan)
        flags |= FILE_FLAG_SEQUENTIAL_SCAN;
    HANDLE h = ::CreateFile(lpszFileName, access, share, &sa, create, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (pError) {
            pError->m_lOsError = static_cast<LONG>(::GetLastError());
            pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
        }
        return FALSE;
    }
    m_hFile = h;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    if (!lpBuf)
        AfxThrowInvalidArgException();
    DWORD read = 0;
    if (!::ReadFile(m_hFile, lpBuf, nCount, &read, nullptr))
        ThrowLastError(m_strFileName);
    // May be less than nCount near the end of the file, and is 0 at the end; neither is an error.
    return read;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    if (!lpBuf)
        AfxThrowInvalidArgException();
    DWORD written = 0;
    if (!::WriteFile(m_hFile, lpBuf, nCount, &written, nullptr))
        ThrowLastError(m_strFileName);
    // A write can succeed and still store fewer bytes than asked. That is raised as a full disk,
    // with -1 because there is no system code for it.
    if (written != nCount)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // 0xFFFFFFFF marks an origin that is none of the three, which is rejected before the file is
    // touched.
    DWORD method = nFrom == begin ? FILE_BEGIN : nFrom == current ? FILE_CURRENT : nFrom == end ? FILE_END : 0xFFFFFFFF;
    if (method == 0xFFFFFFFF)
        AfxThrowInvalidArgException();
    LARGE_INTEGER dist, pos;
    dist.QuadPart = lOff;
    if (!::SetFilePointerEx(m_hFile, dist, &pos, method))
        ThrowLastError(m_strFileName);
    return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::GetPosition() const
{
    // Moving by zero from the current position changes nothing and returns where the pointer is.
    LARGE_INTEGER zero, pos;
    zero.QuadPart = 0;
    if (!::SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT))
        ThrowLastError(m_strFileName);
    return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(m_hFile, &size))
        ThrowLastError(m_strFileName);
    return static_cast<ULONGLONG>(size.QuadPart);
}

// The file is cut or extended at its current position, so this moves there first and leaves the
// position at the new end.
void CFile::SetLength(ULONGLONG dwNewLen)
{
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    if (!::SetEndOfFile(m_hFile))
        ThrowLastError(m_strFileName);
}

void CFile::Flush()
{
    if (m_hFile != hFileNull && !::FlushFileBuffers(m_hFile))
        ThrowLastError(m_strFileName);
}

// The object is put in its closed state before anything is thrown, so a failed close is not tried
// again by the destructor. The name is copied first because the member is emptied but the
// exception still needs it.
void CFile::Close()
{
    BOOL failed = FALSE;
    if (m_hFile != hFileNull)
        failed = !::CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    CString name = m_strFileName;
    m_strFileName.Empty();
    if (failed)
        ThrowLastError(name);
}

// Closes like Close() but ignores failure, so it never throws.
void CFile::Abort()
{
    if (m_hFile != hFileNull)
        ::CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_strFileName.Empty();
}

// The caller owns the returned object. Both handles refer to the same open file and share one file
// pointer, so a Seek or Read through one moves the other.
CFile* CFile::Duplicate() const
{
    HANDLE dup = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), m_hFile, ::GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS))
        ThrowLastError(m_strFileName);
    CFile* f = new CFile(dup);
    f->m_bCloseOnDelete = m_bCloseOnDelete;
    f->m_strFileName = m_strFileName;
    return f;
}

// The system takes 64-bit values as two halves: position 0x100000005 is passed as low 5 and high
// 1. UnlockRange must be given the same range that was locked.
void CFile::LockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    if (!::LockFile(m_hFile, static_cast<DWORD>(dwPos), static_cast<DWORD>(dwPos >> 32), static_cast<DWORD>(dwCount),
                    static_cast<DWORD>(dwCount >> 32)))
        ThrowLastError(m_strFileName);
}

void CFile::UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    if (!::UnlockFile(m_hFile, static_cast<DWORD>(dwPos), static_cast<DWORD>(dwPos >> 32), static_cast<DWORD>(dwCount),
                      static_cast<DWORD>(dwCount >> 32)))
        ThrowLastError(m_strFileName);
}

namespace {

// Common to both GetStatus forms. Only the low byte of the attributes fits m_attribute, so 0x2020
// is stored as 0x20.
void FillStatus(const WIN32_FILE_ATTRIBUTE_DATA& data, CFileStatus& rStatus)
{
    rStatus.m_size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    rStatus.m_attribute = static_cast<BYTE>(data.dwFileAttributes & 0xFF);
    rStatus.m_ctime = CTime(data.ftCreationTime);
    rStatus.m_atime = CTime(data.ftLastAccessTime);
    rStatus.m_mtime = CTime(data.ftLastWriteTime);
    // A creation or access time that comes out as zero is replaced by the modification time.
    if (rStatus.m_ctime.GetTime() == 0)
        rStatus.m_ctime = rStatus.m_mtime;
    if (rStatus.m_atime.GetTime() == 0)
        rStatus.m_atime = rStatus.m_mtime;
}

} // namespace

// Describes the open file through its handle. Without a handle it returns FALSE, but m_szFullName
// is already set from the stored name.
BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    rStatus = CFileStatus();
    lstrcpyn(rStatus.m_szFullName, m_strFileName, MAX_PATH);
    if (m_hFile == hFileNull)
        return FALSE;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(m_hFile, &info))
        return FALSE;
    // The handle query uses another structure, so its fields are copied over to let FillStatus
    // serve both forms.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    data.dwFileAttributes = info.dwFileAttributes;
    data.ftCreationTime = info.ftCreationTime;
    data.ftLastAccessTime = info.ftLastAccessTime;
    data.ftLastWriteTime = info.ftLastWriteTime;
    data.nFileSizeHigh = info.nFileSizeHigh;
    data.nFileSizeLow = info.nFileSizeLow;
    FillStatus(data, rStatus);
    return TRUE;
}

// Describes a file by name without opening it; when the file cannot be queried, the full path is
// still filled in.
BOOL PASCAL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    rStatus = CFileStatus();
    if (!lpszFileName)
        return FALSE;
    CString full = FullPath(lpszFileName);
    lstrcpyn(rStatus.m_szFullName, full, MAX_PATH);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesEx(lpszFileName, GetFileExInfoStandard, &data))
        return FALSE;
    FillStatus(data, rStatus);
    return TRUE;
}

CString CFile::GetFileName() const
{
    // Either separator may come last: for "C:\a/b.txt" the positions are 2 and 4, so the name
    // starts at 5. With no separator both are -1 and the whole string is returned.
    int slash = m_strFileName.ReverseFind(_T('\\'));
    int slash2 = m_strFileName.ReverseFind(_T('/'));
    if (slash2 > slash)
        slash = slash2;
    return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(_T('.'));
    // Only the last extension is dropped, so "a.tar.gz" gives "a.tar". A dot in first place does
    // not count, and ".cfg" stays whole.
    return dot > 0 ? name.Left(dot) : name;
}

void PASCAL CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    if (!::MoveFile(lpszOldName, lpszNewName))
        ThrowLastError(lpszOldName);
}

void PASCAL CFile::Remove(LPCTSTR lpszFileName)
{
    if (!::DeleteFile(lpszFileName))
        ThrowLastError(lpszFileName);
}

// CMemFile.
CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(0)
{
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    if (m_lpBuffer)
        Close();
}

// Frees a buffer the file owned before taking the new one. With nGrowBytes 0 the block counts as
// existing content of nBufferSize bytes; otherwise it is spare capacity and the file starts empty.
void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    if (m_lpBuffer && m_bAutoDelete)
        free(m_lpBuffer);
    m_lpBuffer = lpBuffer;
    m_nBufferSize = nBufferSize;
    m_nGrowBytes = nGrowBytes;
    m_nPosition = 0;
    m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
    // A fixed block stays the caller's; a growable one is reallocated, so it must come from
    // malloc, and it becomes the file's.
    m_bAutoDelete = nGrowBytes != 0;
}

// Hands the buffer to the caller, who must then release it if it was growable; the file is empty
// afterwards.
BYTE* CMemFile::Detach()
{
    BYTE* p = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nFileSize = 0;
    m_nBufferSize = 0;
    m_nPosition = 0;
    return p;
}

BOOL CMemFile::Open(LPCTSTR, UINT, CFileException*)
{
    // A memory file has no name to open.
    ::OutputDebugStringA("CMemFile::Open is not supported\n");
    return FALSE;
}

// Ensures capacity only; the logical size is set by the callers. A fixed block (m_nGrowBytes 0)
// cannot grow, so asking for more throws.
void CMemFile::GrowFile(SIZE_T dwNewLen)
{
    if (dwNewLen <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0)
        AfxThrowMemoryException();
    SIZE_T newSize = m_nBufferSize;
    // Grows in whole steps: with steps of 1024, an empty buffer and 2500 bytes needed, the size
    // becomes 3072. The check stops the sum from wrapping round, which would keep the loop from
    // ending properly.
    while (newSize < dwNewLen) {
        if (newSize > static_cast<SIZE_T>(-1) - m_nGrowBytes)
            AfxThrowMemoryException();
        newSize += m_nGrowBytes;
    }
    // The result goes into a local first, because a failed realloc leaves the old block valid and
    // still owned by m_lpBuffer.
    BYTE* p = static_cast<BYTE*>(realloc(m_lpBuffer, newSize));
    if (!p)
        AfxThrowMemoryException();
    m_lpBuffer = p;
    m_nBufferSize = newSize;
    m_bAutoDelete = TRUE;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    // The position may lie past the end after a Seek; reading there gives 0 bytes, and the
    // subtraction below relies on this check.
    if (nCount == 0 || m_nPosition >= m_nFileSize)
        return 0;
    if (!lpBuf)
        AfxThrowInvalidArgException();
    SIZE_T n = m_nFileSize - m_nPosition;
    if (n > nCount)
        n = nCount;
    memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    if (!lpBuf)
        AfxThrowInvalidArgException();
    // Keeps the end position from wrapping to a small number that would pass the capacity test.
    if (m_nPosition > static_cast<SIZE_T>(-1) - nCount)
        AfxThrowFileException(CFileException::badSeek);
    SIZE_T endPos = m_nPosition + nCount;
    if (endPos > m_nBufferSize)
        GrowFile(endPos);
    memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = endPos;
    // Overwriting inside the file leaves its size alone; only a write past the end extends it.
    if (m_nPosition > m_nFileSize)
        m_nFileSize = m_nPosition;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // -1 marks an unknown origin. With a size of 100, an offset of -30 from the end gives 70.
    LONGLONG base = nFrom == begin ? 0 : nFrom == current ? static_cast<LONGLONG>(m_nPosition)
                                     : nFrom == end     ? static_cast<LONGLONG>(m_nFileSize)
                                                        : -1;
    if (base < 0)
        AfxThrowInvalidArgException();
    LONGLONG pos = base + lOff;
    if (pos < 0)
        AfxThrowFileException(CFileException::badSeek);
    // A position past the end is allowed and allocates nothing; the buffer grows when something is
    // written there.
    m_nPosition = static_cast<SIZE_T>(pos);
    return static_cast<ULONGLONG>(m_nPosition);
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen > m_nBufferSize)
        GrowFile(static_cast<SIZE_T>(dwNewLen));
    // Shortening pulls the position back to the new end. The buffer itself is not shrunk.
    if (dwNewLen < m_nPosition)
        m_nPosition = static_cast<SIZE_T>(dwNewLen);
    m_nFileSize = static_cast<SIZE_T>(dwNewLen);
}

void CMemFile::Close()
{
    // A fixed block belongs to the caller and is merely forgotten.
    if (m_lpBuffer && m_bAutoDelete)
        free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_nPosition = 0;
}

CFile* CMemFile::Duplicate() const
{
    AfxThrowNotSupportedException();
}

void CMemFile::LockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

void CMemFile::UnlockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

// CStdioFile.
CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    // Abort also clears m_hFile, so the CFile destructor that runs next does not close the handle
    // a second time.
    if (m_pStream && m_bCloseOnDelete)
        Abort();
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    m_pStream = nullptr;
    // The handle is opened by CFile (same sharing and creation rules), then wrapped in a
    // run-time stream; appending without truncation starts at the beginning, as CFile does.
    if (!CFile::Open(lpszFileName, nOpenFlags & ~static_cast<UINT>(typeText), pError))
        return FALSE;
    // Text is the default; typeBinary turns line-end conversion off.
    m_bText = (nOpenFlags & typeBinary) == 0;
    int oflag = 0;
    const char* mode = "rb";
    switch (nOpenFlags & 3) {
    case modeRead:
        oflag = _O_RDONLY;
        mode = "rb";
        break;
    case modeWrite:
        oflag = _O_WRONLY;
        mode = "wb";
        break;
    default:
        oflag = _O_RDWR;
        mode = "r+b";
        break;
    }
    oflag |= _O_BINARY; // line ends are handled by ReadString and WriteString
    // On success the descriptor owns the handle, and once _fdopen succeeds the stream owns the
    // descriptor.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(m_hFile), oflag);
    if (fd == -1 || !(m_pStream = _fdopen(fd, mode))) {
        // Closing the descriptor closes the handle too, so the handle is closed directly only when
        // no descriptor was made.
        if (fd != -1)
            _close(fd);
        else
            ::CloseHandle(m_hFile);
        m_hFile = hFileNull;
        if (pError) {
            pError->m_cause = CFileException::tooManyOpenFiles;
            pError->m_lOsError = 0;
        }
        return FALSE;
    }
    return TRUE;
}

BOOL CStdioFile::ReadString(CString& rString)
{
    rString.Empty();
    if (!m_pStream)
        return FALSE;
    std::string line;
    // An int, so that EOF stays distinct from a byte of value 0xFF.
    int c;
    // Tells an empty line from the end of the file: "\n" alone returns TRUE with an empty string,
    // while no bytes at all returns FALSE. A last line without a newline is still returned.
    bool any = false;
    while ((c = fgetc(m_pStream)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line += static_cast<char>(c);
    }
    if (ferror(m_pStream))
        AfxThrowFileException(CFileException::genericException, _doserrno, m_strFileName);
    if (!any)
        return FALSE;
    // The '\n' was not stored, so a text line "ab\r\n" has become "ab\r" and loses its '\r' here;
    // in binary mode the '\r' stays.
    if (m_bText && !line.empty() && line.back() == '\r')
        line.pop_back();
    rString = CString(line.c_str(), static_cast<int>(line.size()));
    return TRUE;
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (!lpsz || nMax == 0)
        return nullptr;
    CString line;
    if (!ReadString(line))
        return nullptr;
    // The whole line has been consumed, so at most nMax - 1 characters are returned and the next
    // call starts at the following line.
    lstrcpyn(lpsz, line, static_cast<int>(nMax));
    return lpsz;
}

void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (!lpsz || !m_pStream)
        return;
    // The file holds narrow characters, so the text is converted before line ends are expanded and
    // lengths are counted.
    CStringA text(lpsz);
    // "a\nb" is written as "a\r\nb". Callers pass a bare '\n', since an existing "\r\n" would get
    // a second '\r'.
    if (m_bText)
        text.Replace("\n", "\r\n");
    if (!text.IsEmpty() && fwrite(text.GetString(), 1, static_cast<size_t>(text.GetLength()), m_pStream) != static_cast<size_t>(text.GetLength()))
        AfxThrowFileException(CFileException::diskFull, _doserrno, m_strFileName);
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    size_t n = fread(lpBuf, 1, nCount, m_pStream);
    // Bytes read before an error are still returned; the exception comes only when there are none.
    if (n == 0 && ferror(m_pStream))
        AfxThrowFileException(CFileException::genericException, _doserrno, m_strFileName);
    return static_cast<UINT>(n);
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount && fwrite(lpBuf, 1, nCount, m_pStream) != nCount)
        AfxThrowFileException(CFileException::diskFull, _doserrno, m_strFileName);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // An origin other than begin or current counts from the end, unlike CFile::Seek, which rejects
    // unknown values.
    int origin = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : SEEK_END;
    if (_fseeki64(m_pStream, lOff, origin) != 0)
        AfxThrowFileException(CFileException::badSeek, _doserrno, m_strFileName);
    return static_cast<ULONGLONG>(_ftelli64(m_pStream));
}

ULONGLONG CStdioFile::GetPosition() const
{
    LONGLONG p = _ftelli64(m_pStream);
    if (p < 0)
        AfxThrowFileException(CFileException::invalidFile, _doserrno, m_strFileName);
    return static_cast<ULONGLONG>(p);
}

ULONGLONG CStdioFile::GetLength() const
{
    // Bytes still in the stream's buffer are not yet part of the file's size, so they are written
    // out before the handle is asked.
    fflush(m_pStream);
    return CFile::GetLength();
}

void CStdioFile::Flush()
{
    // Passes buffered bytes to the system; it does not call FlushFileBuffers as CFile::Flush does.
    if (m_pStream && fflush(m_pStream) != 0)
        AfxThrowFileException(CFileException::diskFull, _doserrno, m_strFileName);
}

// fclose writes the remaining buffer, so an earlier write may only fail here. The members are
// reset before the throw, because the stream is gone either way, and the name is emptied last
// because the exception uses it.
void CStdioFile::Close()
{
    int r = 0;
    if (m_pStream)
        r = fclose(m_pStream); // closes the handle as well
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    if (r != 0)
        AfxThrowFileException(CFileException::diskFull, _doserrno, m_strFileName);
    m_strFileName.Empty();
}

// Buffered data is still written by fclose, but its result is ignored, which lets the destructor
// call this without throwing.
void CStdioFile::Abort()
{
    if (m_pStream)
        fclose(m_pStream);
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}
