/*
 * Turns failures into message text and supplies the functions that throw them. ReportError asks
 * the virtual GetErrorMessage for a text and shows a fallback when there is none; the derived
 * classes answer through CopyMessage, which owns the buffer rules. File and archive exceptions
 * build their text from a cause number, used as an index into a table, and a file name.
 * OsErrorToException supplies such cause numbers from Windows error codes.
 */
#include "Platform/MFC/Exception.h"

#include "Platform/MFC/WinApp.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {

// Shared tail of the GetErrorMessage overrides. The help context is zeroed even when there is no
// buffer to fill, and FALSE then tells the caller that no text was written.
BOOL CopyMessage(LPCTSTR text, LPTSTR out, UINT max, PUINT help)
{
    if (help)
        *help = 0;
    if (!out || max == 0)
        return FALSE;
    // max counts the terminating zero, and longer text is cut: with max 5, "Out of memory."
    // becomes "Out " plus the terminator.
    lstrcpyn(out, text, static_cast<int>(max));
    return TRUE;
}

} // namespace

void CException::Delete()
{
    // The object may be gone after this call, so a catcher must not use the pointer again. Objects
    // with m_bAutoDelete FALSE are left to their owner.
    if (m_bAutoDelete)
        delete this;
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (lpszError && nMaxError)
        *lpszError = 0;
    if (pnHelpContext)
        *pnHelpContext = 0;
    // The base class has no text of its own; FALSE makes ReportError use its fallback.
    return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    TCHAR text[512];
    if (GetErrorMessage(text, 512))
        return AfxMessageBox(text, nType);
    CString fallback;
    // Id 0 means that no message was given, so the string table is not searched. An id that cannot
    // be loaded ends in the same fixed text.
    if (nMessageID == 0 || !fallback.LoadString(nMessageID))
        fallback = _T("An unsupported operation was attempted.");
    return AfxMessageBox(fallback, nType);
}

BOOL CMemoryException::GetErrorMessage(LPTSTR e, UINT n, PUINT h) const
{
    return CopyMessage(_T("Out of memory."), e, n, h);
}

BOOL CNotSupportedException::GetErrorMessage(LPTSTR e, UINT n, PUINT h) const
{
    return CopyMessage(_T("An unsupported operation was attempted."), e, n, h);
}

BOOL CInvalidArgException::GetErrorMessage(LPTSTR e, UINT n, PUINT h) const
{
    return CopyMessage(_T("Encountered an improper argument."), e, n, h);
}

BOOL CResourceException::GetErrorMessage(LPTSTR e, UINT n, PUINT h) const
{
    return CopyMessage(_T("A required resource was unavailable."), e, n, h);
}

BOOL CFileException::GetErrorMessage(LPTSTR e, UINT n, PUINT h) const
{
    // Indexed by the cause enum of CFileException, so the entries must keep its order and number:
    // badSeek is 9 and picks "Seek failed on". A new cause needs an entry here and, if it comes
    // last, a new upper bound in the check below.
    static const TCHAR* const causes[] = {
        _T("No error occurred"), _T("An unknown error occurred while accessing"),
        _T("was not found"), _T("contains an incorrect path"),
        _T("could not be opened because there are too many open files"), _T("Access to was denied"),
        _T("An incorrect file handle was associated with"), _T("could not be removed because it is the current directory"),
        _T("could not be created because the directory is full"), _T("Seek failed on"),
        _T("A hardware I/O error was reported while accessing"), _T("A sharing violation occurred while accessing"),
        _T("A locking violation occurred while accessing"), _T("Disk full while accessing"),
        _T("An attempt was made to access beyond the end of")};
    // A cause outside the table, for example 99, is reported as genericException instead of
    // reading past the array.
    int cause = (m_cause >= 0 && m_cause <= endOfFile) ? m_cause : genericException;
    CString text;
    text.Format(_T("%s %s."), causes[cause], m_strFileName.IsEmpty() ? _T("an unnamed file") : m_strFileName.GetString());
    return CopyMessage(text, e, n, h);
}

int PASCAL CFileException::OsErrorToException(LONG lOsError)
{
    // Several system codes share one cause, so the mapping cannot be reversed; callers that need
    // the exact code keep it in m_lOsError. Codes not listed become genericException.
    switch (lOsError) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_CANNOT_MAKE: return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE: return hardIO;
    default: return genericException;
    }
}

BOOL CArchiveException::GetErrorMessage(LPTSTR e, UINT n, PUINT h) const
{
    // Same arrangement as the file causes: the order follows the enum of CArchiveException, from
    // none (0) to bufferFull (8).
    static const TCHAR* const causes[] = {
        _T("No error occurred"), _T("An unexpected error occurred while reading"),
        _T("Tried to write to an archive opened for loading:"), _T("Unexpected end of archive"),
        _T("Tried to read from an archive opened for storing:"), _T("Invalid format in"),
        _T("Unexpected object found in"), _T("Unexpected object schema found in"), _T("Archive buffer full:")};
    int cause = (m_cause >= 0 && m_cause <= bufferFull) ? m_cause : genericException;
    CString text;
    text.Format(_T("%s %s."), causes[cause], m_strFileName.IsEmpty() ? _T("an unnamed file") : m_strFileName.GetString());
    return CopyMessage(text, e, n, h);
}

// Each of these throws a pointer to a new object, which the catcher releases with Delete().
void AFXAPI AfxThrowMemoryException() { throw new CMemoryException; }
void AFXAPI AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AFXAPI AfxThrowInvalidArgException() { throw new CInvalidArgException; }
void AFXAPI AfxThrowResourceException() { throw new CResourceException; }
void AFXAPI AfxThrowUserException() { throw new CUserException; }
void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}
void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}
