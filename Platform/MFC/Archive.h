#pragma once
// CArchive: the framework's binary serialisation over a CFile, little-endian, buffered.
//
// Formats written (and read back):
// - numbers: their bytes, little-endian;
// - counts (WriteCount): u16 below 0xFFFF, else u16 0xFFFF then u32 (then u64 when that is
//   0xFFFFFFFF too);
// - wide strings: byte 0xFF, u16 0xFFFE (the wide marker), then the length in UTF-16 units
//   (one byte below 0xFF; else byte 0xFF and u16 below 0xFFFE; else u16 0xFFFF and u32; u32
//   0xFFFFFFFF then u64), then the units; narrow strings: the length without the marker, then
//   the bytes. Reading accepts either width and converts to the string's own width (ANSI
//   code page);
// - objects (WriteObject / ReadObject): u16 0 for null; u16 0xFFFF, schema u16, name length u16
//   and the class name for a class not seen before; u16 0x8000 | index for a known class; u16
//   index for an object already written; then the object's Serialize.
//
// Errors: reading past the end throws CArchiveException(endOfFile); a string or count longer
// than the bytes left in the file throws the same before anything is allocated; a length that
// does not fit in 31 bits throws CArchiveException(genericException).
#include "Platform/MFC/File.h"

#include <map>
#include <vector>

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    BOOL IsBufferEmpty() const { return m_lpBufCur == m_lpBufMax; }
    CFile* GetFile() const { return m_pFile; }
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    // Raw bytes: Read answers how many bytes it could read (short at the end, no exception).
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    void Flush();
    void Close();
    void Abort();

    // Text lines of the program's characters: WriteString writes the text as it is;
    // ReadString reads up to a line feed and drops the line end.
    void WriteString(LPCTSTR lpsz);
    BOOL ReadString(CString& rString);

    void WriteCount(DWORD_PTR dwCount);
    DWORD_PTR ReadCount();

    void WriteObject(const CObject* pOb);
    CObject* ReadObject(const CRuntimeClass* pClass);
    void WriteClass(const CRuntimeClass* pClassRef);
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr, DWORD* pObTag = nullptr);

    // Bytes left to read (the buffer plus the rest of the file); used to check lengths read
    // from the archive before allocating for them.
    ULONGLONG GetRemainingBytes() const;

    // Text pointers are not numbers: refuse them rather than storing a bool.
    CArchive& operator<<(const char*) = delete;
    CArchive& operator<<(const wchar_t*) = delete;

    // Numbers.
    CArchive& operator<<(bool b) { return WriteRaw(static_cast<BYTE>(b ? 1 : 0)); }
    CArchive& operator<<(char v) { return WriteRaw(v); }
    CArchive& operator<<(signed char v) { return WriteRaw(v); }
    CArchive& operator<<(unsigned char v) { return WriteRaw(v); }
    CArchive& operator<<(wchar_t v) { return WriteRaw(v); }
    CArchive& operator<<(short v) { return WriteRaw(v); }
    CArchive& operator<<(unsigned short v) { return WriteRaw(v); }
    CArchive& operator<<(int v) { return WriteRaw(v); }
    CArchive& operator<<(unsigned int v) { return WriteRaw(v); }
    CArchive& operator<<(long v) { return WriteRaw(static_cast<int32_t>(v)); }
    CArchive& operator<<(unsigned long v) { return WriteRaw(static_cast<uint32_t>(v)); }
    CArchive& operator<<(long long v) { return WriteRaw(v); }
    CArchive& operator<<(unsigned long long v) { return WriteRaw(v); }
    CArchive& operator<<(float v) { return WriteRaw(v); }
    CArchive& operator<<(double v) { return WriteRaw(v); }

    CArchive& operator>>(bool& b) { BYTE v = 0; ReadRaw(v); b = v != 0; return *this; }
    CArchive& operator>>(char& v) { return ReadRaw(v); }
    CArchive& operator>>(signed char& v) { return ReadRaw(v); }
    CArchive& operator>>(unsigned char& v) { return ReadRaw(v); }
    CArchive& operator>>(wchar_t& v) { return ReadRaw(v); }
    CArchive& operator>>(short& v) { return ReadRaw(v); }
    CArchive& operator>>(unsigned short& v) { return ReadRaw(v); }
    CArchive& operator>>(int& v) { return ReadRaw(v); }
    CArchive& operator>>(unsigned int& v) { return ReadRaw(v); }
    CArchive& operator>>(long& v) { int32_t t = 0; ReadRaw(t); v = t; return *this; }
    CArchive& operator>>(unsigned long& v) { uint32_t t = 0; ReadRaw(t); v = t; return *this; }
    CArchive& operator>>(long long& v) { return ReadRaw(v); }
    CArchive& operator>>(unsigned long long& v) { return ReadRaw(v); }
    CArchive& operator>>(float& v) { return ReadRaw(v); }
    CArchive& operator>>(double& v) { return ReadRaw(v); }

    // Objects.
    friend CArchive& operator<<(CArchive& ar, const CObject* pOb) { ar.WriteObject(pOb); return ar; }
    friend CArchive& operator>>(CArchive& ar, CObject*& pOb) { pOb = ar.ReadObject(nullptr); return ar; }
    friend CArchive& operator>>(CArchive& ar, const CObject*& pOb) { pOb = ar.ReadObject(nullptr); return ar; }

    CObject* m_pDocument = nullptr;

private:
    template <typename T> CArchive& WriteRaw(T v)
    {
        Write(&v, sizeof(v));
        return *this;
    }
    template <typename T> CArchive& ReadRaw(T& v)
    {
        if (Read(&v, sizeof(v)) != sizeof(v))
            AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
        return *this;
    }
    void FillBuffer(UINT nAdditionalNeeded);
    void CheckLoading() const;
    void CheckStoring() const;

    CFile* m_pFile;
    UINT m_nMode;
    UINT m_nBufSize;
    BYTE* m_lpBufStart;
    BYTE* m_lpBufCur;
    BYTE* m_lpBufMax;
    BOOL m_bUserBuf;
    UINT m_nObjectSchema = 0xFFFFFFFF;
    CString m_strFileName;

    // Object and class indices of the object records (one counter for both, from 1).
    std::map<const void*, DWORD> m_storeMap;
    std::vector<const void*> m_loadArray; // index -> CObject* or CRuntimeClass*
    std::vector<bool> m_loadIsClass;
    std::vector<UINT> m_loadSchema;
};

// Lengths of serialised strings (see the format above).
void AFXAPI AfxWriteStringLength(CArchive& ar, UINT_PTR nLength, BOOL bUnicode);
UINT_PTR AFXAPI AfxReadStringLength(CArchive& ar, int& nCharSize);

CArchive& AFXAPI operator<<(CArchive& ar, const CStringW& str);
CArchive& AFXAPI operator<<(CArchive& ar, const CStringA& str);
CArchive& AFXAPI operator>>(CArchive& ar, CStringW& str);
CArchive& AFXAPI operator>>(CArchive& ar, CStringA& str);

class CPoint;
class CSize;
class CRect;
CArchive& AFXAPI operator<<(CArchive& ar, const POINT& pt);
CArchive& AFXAPI operator>>(CArchive& ar, POINT& pt);
CArchive& AFXAPI operator<<(CArchive& ar, const SIZE& sz);
CArchive& AFXAPI operator>>(CArchive& ar, SIZE& sz);
CArchive& AFXAPI operator<<(CArchive& ar, const RECT& rc);
CArchive& AFXAPI operator>>(CArchive& ar, RECT& rc);
