#pragma once
// Client/Data/Files/ holds the streams every reader takes, the reference-counted buffer and the
// file-data interface, below everything else of Data.
//
// The sequential input interface every file reader uses, and the sized stream that the
// data-file manager hands out.
#include <cstdint>

namespace qel2 {

class IInputStream {
public:
    virtual ~IInputStream() = default;
    virtual void Close() {}
    // Reads up to n bytes one at a time and stops at the first failure.
    virtual std::uint32_t Skip(std::uint32_t n);
    // Nonzero when a byte was read.
    virtual int ReadByte(std::uint8_t* out) = 0;
    // Reads up to length bytes into dest + offset; returns how many were read.
    virtual std::uint32_t Read(void* dest, std::uint32_t offset, std::uint32_t length);
    // Stores the bytes still to be read and returns true, when the stream knows them; readers
    // check sizes taken from the data against it before they allocate.
    virtual bool GetBytesLeft(std::uint64_t* left);
};

} // namespace qel2

class CSizedInputStream : public qel2::IInputStream {
public:
    virtual std::uint32_t GetSize() = 0;
    virtual bool IsOpen() = 0;
};
