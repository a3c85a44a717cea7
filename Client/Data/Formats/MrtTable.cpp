/*
 * Keeps one process-wide map from packed pairs to values, filled from a file image. LoadMrtTable
 * fetches the bytes and LoadMrtTableImage checks them before replacing the map that FindMrtValue
 * searches.
 */
#include "Client/Data/Formats/MrtTable.h"

#include "Client/Data/Files/WholeFileRead.h"

#include <cstring>
#include <map>
#include <vector>

namespace {

std::map<uint32_t, uint32_t> s_MrtMap;

uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

int LoadMrtTableImage(const uint8_t* data, size_t size)
{
    if (!data || size < kMrtHeaderSize || std::memcmp(data, "MRT ", 4) != 0)
        return 0;
    // A count larger than the file holds is refused before anything is replaced.
    const uint32_t count = ReadU32(data + 4);
    // Dividing the bytes left avoids overflow in count x 8. A 24-byte image admits (24 - 8) / 8 =
    // 2 entries; surplus bytes are ignored.
    if (count > (size - kMrtHeaderSize) / kMrtEntrySize)
        return 0;
    s_MrtMap.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = data + kMrtHeaderSize + static_cast<size_t>(i) * kMrtEntrySize;
        s_MrtMap[ReadU32(e)] = ReadU32(e + 4);
    }
    return 1;
}

int LoadMrtTable(IFileDataManager& files, uint32_t fileId)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeDataFile(files, fileId, bytes))
        return 0;
    return LoadMrtTableImage(bytes.data(), bytes.size());
}

uint32_t FindMrtValue(uint32_t a, uint32_t b)
{
    // Without this check the pairs (0, 65536) and (1, 0) would both form key 65536.
    if (a > 0xFFFF || b > 0xFFFF)
        return 0;
    const auto it = s_MrtMap.find(a * 65536u + b);
    return it == s_MrtMap.end() ? 0 : it->second;
}

void ClearMrtTable()
{
    s_MrtMap.clear();
}

size_t GetMrtEntryCount()
{
    return s_MrtMap.size();
}
