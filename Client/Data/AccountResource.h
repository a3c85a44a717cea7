#pragma once
// The account resource (file 0x0403000A): a compressed container read whole and unpacked.
#include <cstdint>
#include <vector>

class IFileDataManager;

constexpr uint32_t kAccountResourceId = 0x0403000A;

// The unpacked bytes; empty when the file is missing, too large or does not unpack.
std::vector<uint8_t> LoadAccountResource(IFileDataManager* files);
