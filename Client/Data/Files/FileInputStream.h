#pragma once
// A sized stream over a file on disk, read through the C runtime's low-level file calls.
#include "Client/Data/Files/InputStream.h"

#include <cstdint>

class CFileInputStream : public CSizedInputStream {
public:
    CFileInputStream() = default;
    // Does not close the file: owners call Close first (IFileDataManager::Close does).
    ~CFileInputStream() override = default;

    // Read-only, binary. Fails for a missing file and for one of 4 GiB or more.
    virtual bool Open(const wchar_t* path);
    // As Open, but others may not write the file while it is open (index tables, descriptors).
    bool OpenDenyWrite(const wchar_t* path);
    void Close() override;
    std::uint32_t Skip(std::uint32_t n) override;
    int ReadByte(std::uint8_t* out) override;
    std::uint32_t Read(void* dest, std::uint32_t offset, std::uint32_t length) override;
    std::uint32_t GetSize() override { return m_nSize; }
    bool GetBytesLeft(std::uint64_t* left) override;
    bool IsOpen() override { return m_nFile >= 0; }

private:
    bool OpenShared(const wchar_t* path, int share);

    std::uint32_t m_nSize = 0;
    int m_nFile = -1;
};
