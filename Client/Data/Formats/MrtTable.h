#pragma once
// The MRT table ("MRT "): one global map from a pair of 16-bit values, packed as
// a x 65536 + b, to a 32-bit value. Main thread only.
#include <cstddef>
#include <cstdint>

class IFileDataManager;

constexpr uint32_t kMrtFileId = 0x06000005u;
constexpr uint32_t kMrtHeaderSize = 8;
constexpr uint32_t kMrtEntrySize = 8;

// Reads the file whole and, when its magic is "MRT " and its entry count fits the file, replaces
// the map with its entries (a later entry with the same key wins). 1 on success; 0 leaves the
// map as it was.
int LoadMrtTable(IFileDataManager& files, uint32_t fileId = kMrtFileId);
// The same from a file already in memory.
int LoadMrtTableImage(const uint8_t* data, size_t size);
// The value of key a x 65536 + b, or 0 when either value is above 65535 or the key is absent.
uint32_t FindMrtValue(uint32_t a, uint32_t b);
void ClearMrtTable();
size_t GetMrtEntryCount();
