#pragma once
// How the rest of the program reads data files: by 32-bit file id, either at once as a
// stream (Open/Close) or in the background through a request object (Load).
#include "Client/Data/Files/InputStream.h"

#include <cstdint>

class CRefBuffer;

// The callbacks of one background read.
class IFileRequest {
public:
    // The request is over; the object may delete itself.
    virtual int Finish(std::uint32_t id) = 0;
    // Loader thread: read what is wanted from the opened stream into buffer; true on success.
    virtual bool Read(std::uint32_t id, CSizedInputStream* stream, CRefBuffer& buffer) = 0;
    // Main thread: the bytes are there.
    virtual void OnLoaded(std::uint32_t id, CRefBuffer& buffer) = 0;
    // Main thread: 1 not found or not queued; 6 cannot open; 7 cannot read.
    virtual void OnFailed(std::uint32_t id, int code) = 0;
    // Nonzero when nobody wants the result any more; the read is then skipped.
    virtual int IsAbandoned(std::uint32_t id) = 0;

protected:
    ~IFileRequest() = default;
};

class IFileDataManager {
public:
    // Queues a background read; the request learns the result through its callbacks.
    virtual int Load(std::uint32_t id, IFileRequest* request) = 0;
    // A stream over the file, or null; hand it back to Close.
    virtual CSizedInputStream* Open(std::uint32_t id) = 0;
    // Closes and deletes a stream from Open.
    virtual void Close(CSizedInputStream* stream) = 0;

protected:
    ~IFileDataManager() = default;
};
