/*
 * Moves data between memory and a file through one buffer, either loading or storing, and builds
 * length-prefixed strings, counts and whole object graphs on Read() and Write(). WriteObject() and
 * ReadObject() number classes and objects in order of first appearance, in m_storeMap and
 * m_loadArray; a repeat is written as its number alone. Both sides must add entries in the same
 * order, or later numbers point at the wrong thing. Call Flush() or Close() before using the file
 * directly, since bytes may still sit in the buffer.
 */
#include "Platform/MFC/Archive.h"

#include <climits>
#include <cstring>

namespace {

// Values of the WORD tag in front of an object. Numbers below 0x7FFF stand for themselves, with
// the top bit set for a class; 0x7FFF says that a DWORD with the full number follows, and 0xFFFF
// that a new class record follows.
constexpr WORD wNullTag = 0;
constexpr WORD wNewClassTag = 0xFFFF;
constexpr WORD wClassTag = 0x8000;
constexpr DWORD dwBigClassTag = 0x80000000;
constexpr WORD wBigObjectTag = 0x7FFF;
constexpr DWORD nMaxMapCount = 0x3FFFFFFE;
constexpr UINT kMaxClassNameLength = 64;

} // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pFile(pFile), m_nMode(nMode), m_nBufSize(nBufSize < 128 ? 128 : static_cast<UINT>(nBufSize))
{
    if (!pFile)
        AfxThrowInvalidArgException();
    m_strFileName = pFile->GetFilePath();
    if (lpBuf) {
        m_lpBufStart = static_cast<BYTE*>(lpBuf);
        m_bUserBuf = TRUE;
    } else {
        m_lpBufStart = new BYTE[m_nBufSize];
        m_bUserBuf = FALSE;
    }
    m_lpBufCur = m_lpBufStart;
    // Loading starts with an empty buffer; storing with the whole buffer free.
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
    if (IsLoading())
        m_lpBufCur = m_lpBufMax;
}

// An archive that was not closed is closed here, unless bNoFlushOnDelete is set. The exception
// must not leave a destructor, so a failed last write goes unreported; callers who need to know
// call Close() themselves.
CArchive::~CArchive()
{
    if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (CException* e) {
            e->Delete();
        }
    }
    Abort();
}

void CArchive::Abort()
{
    if (!m_bUserBuf)
        delete[] m_lpBufStart;
    m_lpBufStart = m_lpBufCur = m_lpBufMax = nullptr;
    m_bUserBuf = TRUE;
    m_pFile = nullptr;
}

void CArchive::Close()
{
    if (m_pFile)
        Flush();
    m_pFile = nullptr;
}

// Example when loading: with 4096 bytes buffered and 100 of them used, the file seeks back by
// 3996, so another reader continues right after the 100th.
void CArchive::Flush()
{
    if (!m_pFile)
        return;
    if (IsStoring()) {
        if (m_lpBufCur != m_lpBufStart)
            m_pFile->Write(m_lpBufStart, static_cast<UINT>(m_lpBufCur - m_lpBufStart));
        m_lpBufCur = m_lpBufStart;
    } else if (m_lpBufMax != m_lpBufCur) {
        // Give back what was read ahead, so the file is positioned after the last byte used.
        m_pFile->Seek(-static_cast<LONGLONG>(m_lpBufMax - m_lpBufCur), CFile::current);
        m_lpBufCur = m_lpBufMax = m_lpBufStart;
    }
}

void CArchive::CheckLoading() const
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
}

void CArchive::CheckStoring() const
{
    if (!IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
}

void CArchive::FillBuffer(UINT)
{
    // Keep unread bytes at the start, then fill the rest from the file.
    UINT left = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    if (left && m_lpBufCur != m_lpBufStart)
        memmove(m_lpBufStart, m_lpBufCur, left);
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + left;
    UINT got = m_pFile->Read(m_lpBufMax, m_nBufSize - left);
    m_lpBufMax += got;
}

// Returns fewer bytes than asked at the end of the file instead of throwing, so callers that need
// a full block must compare the count. A request for zero bytes returns before any check of mode
// or file.
UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (nMax == 0)
        return 0;
    CheckLoading();
    if (!m_pFile || !lpBuf)
        AfxThrowInvalidArgException();
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT total = 0;
    while (total < nMax) {
        if (m_lpBufCur == m_lpBufMax) {
            FillBuffer(nMax - total);
            if (m_lpBufCur == m_lpBufMax)
                break; // end of file
        }
        UINT n = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
        if (n > nMax - total)
            n = nMax - total;
        memcpy(out + total, m_lpBufCur, n);
        m_lpBufCur += n;
        total += n;
    }
    return total;
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    if (nMax == 0)
        return;
    CheckStoring();
    if (!m_pFile || !lpBuf)
        AfxThrowInvalidArgException();
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    while (nMax > 0) {
        UINT room = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
        // A buffer that was filled exactly stays unwritten until the next byte arrives. With an
        // empty 128-byte buffer, 300 bytes go in as 128, 128 and 44, with two flushes in between
        // and the 44 left for later.
        if (room == 0) {
            Flush();
            room = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
        }
        UINT n = nMax < room ? nMax : room;
        memcpy(m_lpBufCur, in, n);
        m_lpBufCur += n;
        in += n;
        nMax -= n;
    }
}

ULONGLONG CArchive::GetRemainingBytes() const
{
    ULONGLONG buffered = static_cast<ULONGLONG>(m_lpBufMax - m_lpBufCur);
    if (!m_pFile)
        return buffered;
    ULONGLONG length = m_pFile->GetLength();
    ULONGLONG pos = m_pFile->GetPosition();
    return buffered + (length > pos ? length - pos : 0);
}

UINT CArchive::GetObjectSchema()
{
    // Answered once per object: the next call gets "unknown".
    UINT n = m_nObjectSchema;
    m_nObjectSchema = 0xFFFFFFFF;
    return n;
}

void CArchive::WriteString(LPCTSTR lpsz)
{
    if (lpsz)
        Write(lpsz, static_cast<UINT>(_tcslen(lpsz) * sizeof(TCHAR)));
}

// Reads up to and including a line feed and keeps neither it nor a carriage return before it. An
// empty line gives TRUE with an empty string; FALSE means that not even one character was left.
BOOL CArchive::ReadString(CString& rString)
{
    rString.Empty();
    TCHAR ch;
    bool any = false;
    while (Read(&ch, sizeof(ch)) == sizeof(ch)) {
        any = true;
        if (ch == _T('\n'))
            break;
        rString += ch;
    }
    if (!any)
        return FALSE;
    if (!rString.IsEmpty() && rString[rString.GetLength() - 1] == _T('\r'))
        rString.Truncate(rString.GetLength() - 1);
    return TRUE;
}

// The all-ones value of WORD and DWORD is reserved as the sign that a wider one follows. So 65534
// takes one WORD, while 65535 is written as the WORD 0xFFFF and then the DWORD 0x0000FFFF.
void CArchive::WriteCount(DWORD_PTR dwCount)
{
    if (dwCount < 0xFFFF) {
        *this << static_cast<WORD>(dwCount);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    if (dwCount < 0xFFFFFFFF) {
        *this << static_cast<DWORD>(dwCount);
        return;
    }
    *this << static_cast<DWORD>(0xFFFFFFFF);
    *this << static_cast<ULONGLONG>(dwCount);
}

DWORD_PTR CArchive::ReadCount()
{
    WORD w = 0;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD d = 0;
    *this >> d;
    if (d != 0xFFFFFFFF)
        return d;
    ULONGLONG q = 0;
    *this >> q;
    if (q > static_cast<ULONGLONG>(static_cast<DWORD_PTR>(-1)))
        AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
    return static_cast<DWORD_PTR>(q);
}

// Writes the length in the narrowest form that fits, from BYTE to ULONGLONG, with all ones as the
// step to the next width. The wide character mark comes first: a three-character wide string
// starts with the bytes FF FE FF 03, a narrow one of 300 characters with FF 2C 01.
void AFXAPI AfxWriteStringLength(CArchive& ar, UINT_PTR nLength, BOOL bUnicode)
{
    if (bUnicode) {
        ar << static_cast<BYTE>(0xFF);
        ar << static_cast<WORD>(0xFFFE);
    }
    if (nLength < 0xFF) {
        ar << static_cast<BYTE>(nLength);
        return;
    }
    ar << static_cast<BYTE>(0xFF);
    // 0xFFFE is excluded too, because in this place the reader takes it for the wide character
    // mark.
    if (nLength < 0xFFFE) {
        ar << static_cast<WORD>(nLength);
        return;
    }
    ar << static_cast<WORD>(0xFFFF);
    if (nLength < 0xFFFFFFFF) {
        ar << static_cast<DWORD>(nLength);
        return;
    }
    ar << static_cast<DWORD>(0xFFFFFFFF);
    ar << static_cast<ULONGLONG>(nLength);
}

UINT_PTR AFXAPI AfxReadStringLength(CArchive& ar, int& nCharSize)
{
    nCharSize = 1;
    BYTE b = 0;
    ar >> b;
    if (b < 0xFF)
        return b;
    WORD w = 0;
    ar >> w;
    if (w == 0xFFFE) {
        nCharSize = 2;
        ar >> b;
        if (b < 0xFF)
            return b;
        ar >> w;
    }
    if (w < 0xFFFF)
        return w;
    DWORD d = 0;
    ar >> d;
    if (d < 0xFFFFFFFF) {
        // String lengths are int, so a larger value from the file is refused before the callers
        // cast it.
        if (d > static_cast<DWORD>(INT_MAX))
            AfxThrowArchiveException(CArchiveException::genericException);
        return d;
    }
    ULONGLONG q = 0;
    ar >> q;
    if (q > static_cast<ULONGLONG>(INT_MAX))
        AfxThrowArchiveException(CArchiveException::genericException);
    return static_cast<UINT_PTR>(q);
}

namespace {

// Reads a string body of `length` characters of `charSize` bytes, after checking that the
// archive holds that many bytes.
template <typename Out> void ReadStringBody(CArchive& ar, UINT_PTR length, int charSize, Out& str)
{
    ULONGLONG bytes = static_cast<ULONGLONG>(length) * static_cast<ULONGLONG>(charSize);
    // Checked first so that a bad length prefix fails before it leads to an allocation of up to 4
    // GB.
    if (bytes > ar.GetRemainingBytes())
        AfxThrowArchiveException(CArchiveException::endOfFile);
    if (charSize == 2) {
        CStringW wide;
        wchar_t* p = wide.GetBufferSetLength(static_cast<int>(length));
        if (length && ar.Read(p, static_cast<UINT>(bytes)) != bytes)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        wide.ReleaseBuffer(static_cast<int>(length));
        str = wide;
    } else {
        CStringA narrow;
        char* p = narrow.GetBufferSetLength(static_cast<int>(length));
        if (length && ar.Read(p, static_cast<UINT>(bytes)) != bytes)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        narrow.ReleaseBuffer(static_cast<int>(length));
        // Narrow strings are in the process's ANSI code page.
        str = Out(CStringW(mfc_detail::StrTraits<wchar_t>::Convert(narrow.GetString(), narrow.GetLength(), CP_ACP)));
    }
}

} // namespace

CArchive& AFXAPI operator<<(CArchive& ar, const CStringW& str)
{
    AfxWriteStringLength(ar, static_cast<UINT_PTR>(str.GetLength()), TRUE);
    ar.Write(str.GetString(), static_cast<UINT>(str.GetLength()) * sizeof(wchar_t));
    return ar;
}

CArchive& AFXAPI operator<<(CArchive& ar, const CStringA& str)
{
    AfxWriteStringLength(ar, static_cast<UINT_PTR>(str.GetLength()), FALSE);
    ar.Write(str.GetString(), static_cast<UINT>(str.GetLength()));
    return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, CStringW& str)
{
    int charSize = 1;
    UINT_PTR length = AfxReadStringLength(ar, charSize);
    ReadStringBody(ar, length, charSize, str);
    return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, CStringA& str)
{
    int charSize = 1;
    UINT_PTR length = AfxReadStringLength(ar, charSize);
    if (charSize == 1) {
        ULONGLONG bytes = length;
        if (bytes > ar.GetRemainingBytes())
            AfxThrowArchiveException(CArchiveException::endOfFile);
        char* p = str.GetBufferSetLength(static_cast<int>(length));
        if (length && ar.Read(p, static_cast<UINT>(length)) != length)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        str.ReleaseBuffer(static_cast<int>(length));
    } else {
        CStringW wide;
        ReadStringBody(ar, length, charSize, wide);
        str = wide;
    }
    return ar;
}

CArchive& AFXAPI operator<<(CArchive& ar, const POINT& pt) { return ar << pt.x << pt.y; }
CArchive& AFXAPI operator>>(CArchive& ar, POINT& pt) { return ar >> pt.x >> pt.y; }
CArchive& AFXAPI operator<<(CArchive& ar, const SIZE& sz) { return ar << sz.cx << sz.cy; }
CArchive& AFXAPI operator>>(CArchive& ar, SIZE& sz) { return ar >> sz.cx >> sz.cy; }
CArchive& AFXAPI operator<<(CArchive& ar, const RECT& rc) { return ar << rc.left << rc.top << rc.right << rc.bottom; }
CArchive& AFXAPI operator>>(CArchive& ar, RECT& rc) { return ar >> rc.left >> rc.top >> rc.right >> rc.bottom; }

// Class records.
void CRuntimeClass::Store(CArchive& ar) const
{
    WORD len = static_cast<WORD>(strlen(m_lpszClassName));
    // The versionable flag stays out of the file; ReadClass() consults the flag of the running
    // program's class instead. The name is written without a terminator.
    ar << static_cast<WORD>(m_wSchema & ~VERSIONABLE_SCHEMA) << len;
    ar.Write(m_lpszClassName, len);
}

CRuntimeClass* PASCAL CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD schema = 0, len = 0;
    ar >> schema >> len;
    // The upper bound leaves room for the terminator added below. A null result, also for a name
    // FromName() does not find, becomes a badClass exception in ReadClass().
    if (len == 0 || len >= kMaxClassNameLength)
        return nullptr;
    char name[kMaxClassNameLength];
    if (ar.Read(name, len) != len)
        return nullptr;
    name[len] = 0;
    if (pwSchemaNum)
        *pwSchemaNum = schema;
    return FromName(name);
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    CheckStoring();
    if (!pClassRef || !pClassRef->IsSerializable())
        AfxThrowNotSupportedException();
    auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        DWORD index = it->second;
        // From 0x7FFF on the long form is needed: that value is the escape itself, and with the
        // class bit it would look like wNewClassTag. Class 3 is written as 0x8003, class 40000 as
        // 0x7FFF and then 0x80009C40.
        if (index < wBigObjectTag)
            *this << static_cast<WORD>(wClassTag | index);
        else {
            *this << wBigObjectTag;
            *this << static_cast<DWORD>(dwBigClassTag | index);
        }
        return;
    }
    *this << wNewClassTag;
    pClassRef->Store(*this);
    DWORD index = static_cast<DWORD>(m_storeMap.size()) + 1;
    if (index > nMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    m_storeMap[pClassRef] = index;
}

void CArchive::WriteObject(const CObject* pOb)
{
    CheckStoring();
    if (!pOb) {
        *this << wNullTag;
        return;
    }
    // Objects are recognised by address, so one that was written must stay alive until the archive
    // is done; another object at the same address would be stored as a repeat.
    auto it = m_storeMap.find(pOb);
    if (it != m_storeMap.end()) {
        DWORD index = it->second;
        if (index < wBigObjectTag)
            *this << static_cast<WORD>(index);
        else {
            *this << wBigObjectTag;
            *this << index;
        }
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    // Taken after WriteClass(), which may have used a number itself. For the first object its
    // class gets 1 and the object 2; with nothing nested, a second object of that class writes
    // 0x8001 and gets 3.
    DWORD index = static_cast<DWORD>(m_storeMap.size()) + 1;
    if (index > nMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    // Entered before Serialize(), so that an object that leads back to itself is written as a
    // number instead of recursing without end.
    m_storeMap[pOb] = index;
    const_cast<CObject*>(pOb)->Serialize(*this);
}

// Returns the class when a class record or class number follows, and null for a null or object
// tag, whose value the caller then finds in pObTag.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    CheckLoading();
    if (m_loadArray.empty()) {
        // Index 0 is the null tag.
        m_loadArray.push_back(nullptr);
        m_loadIsClass.push_back(false);
        m_loadSchema.push_back(0);
    }
    WORD tag = 0;
    *this >> tag;
    DWORD obTag;
    if (tag == wBigObjectTag) {
        *this >> obTag;
    } else {
        // Widens the short form to the long one by moving the class bit from bit 15 to bit 31:
        // 0x8003 becomes 0x80000003, while the object tag 5 stays 5.
        obTag = (static_cast<DWORD>(tag & wClassTag) << 16) | (tag & ~wClassTag);
    }
    if (pObTag)
        *pObTag = obTag;
    CRuntimeClass* pClass = nullptr;
    UINT schema = 0;
    if (tag == wNewClassTag) {
        pClass = CRuntimeClass::Load(*this, &schema);
        if (!pClass)
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        // A versionable class accepts any stored schema and can ask for it through
        // GetObjectSchema(); other classes need an exact match.
        if ((pClass->m_wSchema & VERSIONABLE_SCHEMA) == 0 && pClass->m_wSchema != schema)
            AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
        if (m_loadArray.size() > nMaxMapCount)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        m_loadArray.push_back(pClass);
        m_loadIsClass.push_back(true);
        m_loadSchema.push_back(schema);
    } else if (obTag & dwBigClassTag) {
        DWORD index = obTag & ~dwBigClassTag;
        // m_loadArray holds classes and objects as untyped pointers, so the flag must be checked
        // before the cast.
        if (index == 0 || index >= m_loadArray.size() || !m_loadIsClass[index])
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        pClass = static_cast<CRuntimeClass*>(const_cast<void*>(m_loadArray[index]));
        schema = m_loadSchema[index];
    } else {
        return nullptr; // an object tag: no class follows
    }
    if (pClassRefRequested && !pClass->IsDerivedFrom(pClassRefRequested))
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    if (pSchema)
        *pSchema = schema;
    return pClass;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    CheckLoading();
    UINT schema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClass = ReadClass(pClassRefRequested, &schema, &obTag);
    if (!pClass) {
        // Null, or an object read before.
        if (obTag == 0)
            return nullptr;
        if (obTag >= m_loadArray.size() || m_loadIsClass[obTag])
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        CObject* pOb = static_cast<CObject*>(const_cast<void*>(m_loadArray[obTag]));
        if (pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        return pOb;
    }
    CObject* pOb = pClass->CreateObject();
    if (!pOb)
        AfxThrowMemoryException();
    // Takes its slot before Serialize(), at the same point as in WriteObject(), so the numbers
    // agree and nested references back to this object resolve.
    m_loadArray.push_back(pOb);
    m_loadIsClass.push_back(false);
    m_loadSchema.push_back(schema);
    // Serialize() may read nested objects through this function, so the outer object's schema is
    // put back afterwards.
    UINT saved = m_nObjectSchema;
    m_nObjectSchema = schema;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        m_loadArray.back() = nullptr;
        delete pOb;
        m_nObjectSchema = saved;
        throw;
    }
    m_nObjectSchema = saved;
    return pOb;
}
