/*
 * Opens a file by id, checks its size against the limit before reserving memory, reads it in one
 * call and hands the stream back.
 */
#include "Client/Data/Files/WholeFileRead.h"

#include <new>

bool ReadWholeDataFile(IFileDataManager& files, std::uint32_t fileId, std::vector<std::uint8_t>& bytes,
                       std::uint32_t maxSize)
{
    bytes.clear();
    CSizedInputStream* stream = files.Open(fileId);
    if (!stream)
        return false;
    const std::uint32_t size = stream->GetSize();
    bool ok = size <= maxSize;
    if (ok) {
        try {
            bytes.assign(size, 0);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (ok && size > 0)
        ok = stream->Read(bytes.data(), 0, size) == size;
    // Reached after a refused size, a failed allocation or a short read too, so the stream goes
    // back in those cases as well.
    files.Close(stream);
    if (!ok)
        bytes.clear();
    return ok;
}
