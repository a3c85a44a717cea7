#pragma once
// Reading a data file whole, by file id, into memory.
#include "Client/Data/Files/IFileDataManager.h"

#include <cstdint>
#include <vector>

// True when the file exists, is at most maxSize bytes, memory for it was had and every byte
// was read (an empty file gives true and no bytes). On failure bytes is left empty.
bool ReadWholeDataFile(IFileDataManager& files, std::uint32_t fileId, std::vector<std::uint8_t>& bytes,
                       std::uint32_t maxSize = 0xFFFFFFFFu);
