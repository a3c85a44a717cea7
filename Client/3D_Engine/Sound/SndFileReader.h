#pragma once
// Byte source of streamed sound: a file opened for reading or a block of memory owned by the
// caller, read at explicit 64-bit offsets so that several readers never share a position.
#include <windows.h>

#include <cstdint>

class CSndFileReader {
public:
    enum ESourceKind : uint32_t { KIND_NONE = 0, KIND_CDROM = 1, KIND_MEMORY = 2, KIND_FIXED = 3, KIND_OTHER = 4 };

    CSndFileReader() = default;
    CSndFileReader(const CSndFileReader&) = delete;
    CSndFileReader& operator=(const CSndFileReader&) = delete;
    virtual ~CSndFileReader();

    virtual int OpenMemory(const void* pData, uint32_t nSize);
    virtual int OpenFile(const char* pszPath);
    virtual int Close();
    virtual int Read(void* pDest, uint32_t nLength, uint64_t nOffset);
    virtual uint64_t GetSize() const { return m_nSize; }
    virtual const void* GetPointer(uint64_t nOffset) const;
    virtual uint32_t GetSourceKind() const { return m_nKind; }
    virtual bool IsOpen() const { return m_nKind != KIND_NONE; }
    virtual bool IsBusy() const;
    virtual bool IsMemory() const { return m_nKind == KIND_MEMORY; }
    virtual uint32_t GetLastError() const { return m_nLastError; }

    // Users of the reader (stream players); interlocked, independent of the source.
    long AddUse();
    long ReleaseUse();

private:
    uint64_t m_nSize = 0;
    const uint8_t* m_pMemory = nullptr;
    uint32_t m_nKind = KIND_NONE;
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    uint32_t m_nLastError = 0;
    mutable volatile LONG m_nUseCount = 0;
};
