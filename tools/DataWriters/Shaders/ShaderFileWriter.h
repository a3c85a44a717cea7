#pragma once
// Writes shader files ("LHSK"): the 176-byte header, the six parameter-set tables, the constant
// sets, the pass table, the sampler tables, the two program tables with their code, and the
// accessory offset table with its entries, each section at a 4-byte boundary in that order.
// Everything comes in as plain values; tests break files by patching the written bytes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct S_SHADER_WRITER_SAMPLER {
    int16_t nSlotA = 0;
    int16_t nSlotB = 0;
    int16_t nRelativeStage = 0;
    int16_t nCoordSlot = 0;
};

struct S_SHADER_WRITER_SAMPLER_TABLE {
    uint16_t nExtraStages = 0;
    std::vector<S_SHADER_WRITER_SAMPLER> records;
};

struct S_SHADER_WRITER_PASS {
    int16_t nVertexProgram = -1;
    int16_t nPixelProgram = -1;
    uint32_t nSamplerTable = 0; // index into the sampler tables
};

struct S_SHADER_WRITER_STAGE_SET {
    uint32_t nFlags = 0;
    uint32_t nStageCount = 0;
    std::array<std::array<int16_t, 2>, 8> ops = {}; // {colour, alpha} per stage
};

struct S_SHADER_WRITER_ACCESSORY {
    std::string name;
    uint8_t nFlags = 0;           // bit 1: required
    std::vector<uint8_t> records; // k x 8 bytes
};

struct S_SHADER_WRITER_DESC {
    std::array<char, 4> version = {'0', '1', '1', '0'};
    uint32_t nVertexProfile = 0;
    uint32_t nPixelProfile = 0;
    uint32_t nPassCount = 1;
    uint64_t nRowMask = 0;
    uint16_t nExtraStages = 0;
    std::vector<std::array<uint32_t, 12>> lightingSets;
    std::vector<uint32_t> set1;
    std::vector<std::array<uint32_t, 4>> skinningSets;
    std::vector<std::array<uint32_t, 2>> materialSets;
    std::vector<S_SHADER_WRITER_STAGE_SET> stageSets;
    std::vector<std::array<int8_t, 3>> set5;
    uint32_t nConstSetSize = 0;
    std::vector<std::vector<uint8_t>> constSets; // each nConstSetSize bytes
    // N0' x N1' x ... x NC' x P entries in pass-table order.
    std::vector<S_SHADER_WRITER_PASS> passes;
    std::vector<S_SHADER_WRITER_SAMPLER_TABLE> samplerTables;
    std::vector<std::vector<uint32_t>> vertexPrograms; // compiled code tokens
    std::vector<std::vector<uint32_t>> pixelPrograms;
    std::vector<S_SHADER_WRITER_ACCESSORY> accessories;
};

// Where the writer put each section (file offsets; 0 for an empty one).
struct S_SHADER_WRITER_LAYOUT {
    uint32_t aSetOffset[6] = {};
    uint32_t nConstSetOffset = 0;
    uint32_t nPassTableOffset = 0;
    std::vector<uint32_t> samplerTableOffsets;
    uint32_t nVertexTableOffset = 0;
    uint32_t nPixelTableOffset = 0;
    std::vector<uint32_t> vertexCodeOffsets;
    std::vector<uint32_t> pixelCodeOffsets;
    uint32_t nAccessoryTableOffset = 0;
    std::vector<uint32_t> accessoryOffsets;
    uint32_t nTotalSize = 0;
};

// Header fields by offset, for tests that break one.
constexpr uint32_t kShaderHeaderVersionAt = 4;
constexpr uint32_t kShaderHeaderTotalSizeAt = 8;
constexpr uint32_t kShaderHeaderPassCountAt = 60;
constexpr uint32_t kShaderHeaderSetCountAt = 72;       // + 4 x set
constexpr uint32_t kShaderHeaderConstSetCountAt = 96;
constexpr uint32_t kShaderHeaderConstSetSizeAt = 100;
constexpr uint32_t kShaderHeaderVertexCountAt = 104;
constexpr uint32_t kShaderHeaderPixelCountAt = 108;
constexpr uint32_t kShaderHeaderAccessoryCountAt = 112;
constexpr uint32_t kShaderHeaderSetOffsetAt = 120;      // + 4 x set
constexpr uint32_t kShaderHeaderConstSetOffsetAt = 144;
constexpr uint32_t kShaderHeaderPassTableAt = 148;
constexpr uint32_t kShaderHeaderVertexTableAt = 152;
constexpr uint32_t kShaderHeaderPixelTableAt = 156;
constexpr uint32_t kShaderHeaderAccessoryTableAt = 160;

// The name hash the files carry: h = h x 27 + signed byte.
uint32_t ShaderFileNameHash(const std::string& name);

std::vector<uint8_t> WriteShaderFile(const S_SHADER_WRITER_DESC& desc, S_SHADER_WRITER_LAYOUT* layout = nullptr);

// Overwrites a little-endian word or half-word of a written file (bounds are the caller's).
void PatchShaderFileU32(std::vector<uint8_t>& file, uint32_t offset, uint32_t value);
void PatchShaderFileU16(std::vector<uint8_t>& file, uint32_t offset, uint16_t value);

} // namespace tools
