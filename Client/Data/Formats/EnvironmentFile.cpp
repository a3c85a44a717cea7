/*
 * Recognises an SZF header at the start of a buffer and returns where the body begins, pointing
 * into the caller's data.
 */
#include "Client/Data/Formats/EnvironmentFile.h"

#include <cstring>

const uint8_t* CheckSzfHeader(S_SZF_HEADER& copy, const uint8_t* data, size_t size)
{
    if (!data || size < 4)
        return nullptr;
    std::memcpy(copy.szMagic, data, 4);
    if (std::memcmp(copy.szMagic, "SZF ", 4) != 0)
        return nullptr;
    if (size >= 8)
        std::memcpy(copy.szVersion, data + 4, 4);
    if (size >= kSzfHeaderSize)
        std::memcpy(&copy.nWord, data + 8, 4);
    // Size is tested first, so a version that was never copied is not compared.
    if (size < kSzfHeaderSize || std::memcmp(copy.szVersion, "0111", 4) != 0)
        return nullptr;
    return data + kSzfHeaderSize;
}
