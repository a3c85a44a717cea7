#pragma once
// Shader files ("LHSK"): the compiled vertex and pixel programs of one material shader, the
// parameter-set tables whose entries select among them, the constant sets, the pass table with
// its sampler tables and the accessory entries. The loader reads the whole file into one block
// of engine memory and checks that every table it will hand out lies inside the image.
#include "Client/3D_Engine/Resource.h"

#include <cstddef>
#include <cstdint>

namespace qel2 {

class IInputStream;
class IMemoryAllocator;

// The 176-byte header; all numbers little-endian.
struct S_SHADER_FILE_HEADER {
    uint32_t nMagic;              // +0   "LHSK"
    uint32_t nVersion;            // +4   "0010" .. "0110" read as a number
    uint32_t nTotalSize;          // +8   whole file, header included
    uint8_t aUnused0[40];         // +12
    uint32_t nVertexProfile;      // +52  0 = no vertex programs needed
    uint32_t nPixelProfile;       // +56  0 = none
    uint32_t nPassCount;          // +60  P: passes per combination
    uint32_t nRowMaskLow;         // +64  control rows the programs read, bits 0-31
    uint32_t nRowMaskHigh;        // +68  bits 32-63
    uint32_t aSetCount[6];        // +72  N0 .. N5
    uint32_t nConstSetCount;      // +96  NC
    uint32_t nConstSetSize;       // +100 S
    uint32_t nVertexProgramCount; // +104
    uint32_t nPixelProgramCount;  // +108
    uint32_t nAccessoryCount;     // +112
    uint16_t nExtraStages;        // +116 version "0010": extra stages of every sampler table
    uint16_t nUnused1;            // +118
    uint32_t aSetOffset[6];       // +120 the six parameter-set tables
    uint32_t nConstSetOffset;     // +144
    uint32_t nPassTableOffset;    // +148
    uint32_t nVertexTableOffset;  // +152
    uint32_t nPixelTableOffset;   // +156
    uint32_t nAccessoryTableOffset; // +160 offsets of the entries, counted from this table
    uint8_t aUnused2[12];         // +164
};
static_assert(sizeof(S_SHADER_FILE_HEADER) == 176, "shader file header is 176 bytes");
static_assert(offsetof(S_SHADER_FILE_HEADER, nVertexProfile) == 52, "profiles at 52");
static_assert(offsetof(S_SHADER_FILE_HEADER, aSetOffset) == 120, "table offsets at 120");

// Parameter-set entries (and the keys they are matched against).
struct S_SHADER_LIGHTING_SET {
    uint32_t aWord[12]; // +0 flags, +4..+16 light counts, +20 main kind, +24 fog mode, +28 fog variant,
                        // +32 shadow mode, +36 +40 shadow values, +44 not compared
};
static_assert(sizeof(S_SHADER_LIGHTING_SET) == 48, "lighting entry is 48 bytes");

struct S_SHADER_SKINNING_SET {
    uint32_t nFlags;      // +0
    uint32_t nWeights;    // +4  weights per vertex
    uint32_t nBones;      // +8  0 = not indexed
    uint32_t nInfluences; // +12
};
static_assert(sizeof(S_SHADER_SKINNING_SET) == 16, "skinning entry is 16 bytes");

struct S_SHADER_MATERIAL_SET {
    uint32_t nFlags; // +0 bit k relaxes nibble k
    uint32_t nValue; // +4 16-bit source mask, one nibble per colour
};
static_assert(sizeof(S_SHADER_MATERIAL_SET) == 8, "material entry is 8 bytes");

struct S_SHADER_STAGE_OPS {
    int16_t nColour; // +0
    int16_t nAlpha;  // +2
};

struct S_SHADER_STAGE_SET {
    uint32_t nFlags;              // +0
    uint32_t nStageCount;         // +4
    S_SHADER_STAGE_OPS aOps[8];   // +8 pair i for stage i
};
static_assert(sizeof(S_SHADER_STAGE_SET) == 40, "texture-stage entry is 40 bytes");

struct S_SHADER_PASS_ENTRY {
    int16_t nVertexProgram;  // +0 -1 = none
    int16_t nPixelProgram;   // +2 -1 = none
    uint32_t nSamplerTable;  // +4 file offset of the pass's sampler table
};
static_assert(sizeof(S_SHADER_PASS_ENTRY) == 8, "pass entry is 8 bytes");

struct S_SHADER_SAMPLER_TABLE {
    uint16_t nCount;       // +0 records that follow
    uint16_t nExtraStages; // +2 stages used beyond the computed ones
};
static_assert(sizeof(S_SHADER_SAMPLER_TABLE) == 4, "sampler table header is 4 bytes");

struct S_SHADER_SAMPLER_RECORD {
    int16_t nSlotA;         // +0
    int16_t nSlotB;         // +2
    int16_t nRelativeStage; // +4
    int16_t nCoordSlot;     // +6
};
static_assert(sizeof(S_SHADER_SAMPLER_RECORD) == 8, "sampler record is 8 bytes");

struct S_SHADER_PROGRAM_ENTRY {
    uint32_t nCodeOffset; // +0
    uint32_t nUnused;     // +4
};
static_assert(sizeof(S_SHADER_PROGRAM_ENTRY) == 8, "program entry is 8 bytes");

struct S_SHADER_ACCESSORY_ENTRY {
    uint32_t nNameHash;   // +0 ShaderNameHash of the name
    uint8_t nFlags;       // +4 bit 1: required
    uint8_t aUnused[3];   // +5
    uint32_t nRecords;    // +8 k records of 8 bytes follow, then the zero-terminated name
};
static_assert(sizeof(S_SHADER_ACCESSORY_ENTRY) == 12, "accessory entry header is 12 bytes");

constexpr uint32_t kShaderFileMagic = 0x4B53484C;      // "LHSK"
constexpr uint32_t kShaderFileVersionMin = 0x30313030; // "0010"
constexpr uint32_t kShaderFileVersionMax = 0x30313130; // "0110"

// h = h x 27 + each byte read as a signed 8-bit number, kept to 32 bits.
uint32_t ShaderNameHash(const char* text);

// True for the version token of a vertex (pixel) program of a shader model Direct3D 9 defines:
// 1_1, 2_0, 2_x (2.1) and 3_0, and for pixel programs 1_2 to 1_4 as well.
bool IsKnownProgramVersion(uint32_t version, bool pixel);

// MeasureProgramTokens flag: the program goes to D3DX, which needs its constant table.
constexpr uint32_t kProgramNeedsConstantTable = 1;

// Tokens of the compiled program that starts at code (version token of the wanted kind,
// instructions, comments, end token), or 0 when the device or D3DX, reading it up to its end
// token, would read past bytes or read it differently: an unknown version, an instruction whose
// opcode, registers or length do not agree, a word inside an instruction whose low half is 0xFFFE
// (D3DX would take it for a comment), a constant table that does not hold together, or none where
// the flags ask for one. reason, when given, receives why (null when the program is sound).
uint32_t MeasureProgramTokens(const uint8_t* code, uint64_t bytes, bool pixel, uint32_t flags = 0,
                              const char** reason = nullptr);

class CShaderFile : public CResource {
public:
    static constexpr uint32_t kHeaderSize = 176;

    // Reads one file from the stream into one block of the allocator; count 1, or null.
    static CShaderFile* Load(IInputStream* stream, IMemoryAllocator* allocator);
    void Destroy() override;

    const S_SHADER_FILE_HEADER& GetHeader() const { return *reinterpret_cast<const S_SHADER_FILE_HEADER*>(m_pImage); }
    const uint8_t* GetImage() const { return m_pImage; }
    uint32_t GetSize() const { return GetHeader().nTotalSize; }
    uint32_t GetPassCount() const { return GetHeader().nPassCount; }
    uint64_t GetRowMask() const { return (uint64_t(GetHeader().nRowMaskHigh) << 32) | GetHeader().nRowMaskLow; }
    uint32_t GetSetCount(int set) const { return set >= 0 && set < 6 ? GetHeader().aSetCount[set] : 0; }
    uint32_t GetVertexProgramCount() const { return GetHeader().nVertexProgramCount; }
    uint32_t GetPixelProgramCount() const { return GetHeader().nPixelProgramCount; }
    uint32_t GetConstSetCount() const { return GetHeader().nConstSetCount; }
    uint32_t GetConstSetSize() const { return GetHeader().nConstSetSize; }
    uint32_t GetAccessoryCount() const { return GetHeader().nAccessoryCount; }

    // Entry i of parameter set k (48, 4, 16, 8, 40 or 4 bytes), or null past the set's count.
    const uint8_t* GetSetEntry(int set, uint32_t index) const;
    const uint8_t* GetConstSet(uint32_t index) const;

    // Best entries for a key; -1 (and exact false) when the set has no entries.
    int32_t FindParamSet0(const S_SHADER_LIGHTING_SET& key, bool* exact) const;
    int32_t FindParamSet1(uint32_t key, bool* exact) const;
    int32_t FindParamSet2(const S_SHADER_SKINNING_SET& key, bool* exact) const;
    int32_t FindParamSet3(const S_SHADER_MATERIAL_SET& key, bool* exact) const;
    int32_t FindParamSet4(const S_SHADER_STAGE_SET& key, bool* exact) const;
    int32_t FindParamSet5(const int8_t key[3], bool* exact) const;

    // Entry number of a combination and pass (64-bit; past GetPassEntryCount for bad indices).
    uint64_t GetPassIndex(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3, uint32_t i4, uint32_t i5, uint32_t ic,
                          uint32_t p) const;
    // The pass-0 entry of a combination, its P passes following; null outside the table.
    const S_SHADER_PASS_ENTRY* GetPassEntry(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3, uint32_t i4,
                                            uint32_t i5, uint32_t ic) const;
    uint64_t GetPassEntryCount() const { return m_nPassEntries; }
    // The sampler table a pass entry names (checked at load).
    const S_SHADER_SAMPLER_TABLE* GetSamplerTable(const S_SHADER_PASS_ENTRY* pass) const;
    const S_SHADER_SAMPLER_RECORD* GetSamplerRecords(const S_SHADER_SAMPLER_TABLE* table) const
    {
        return reinterpret_cast<const S_SHADER_SAMPLER_RECORD*>(table + 1);
    }
    // Compiled program code (DWORD tokens), null past the count.
    const uint32_t* GetVertexProgramCode(uint32_t index) const;
    const uint32_t* GetPixelProgramCode(uint32_t index) const;
    // Bytes of the image from a program's code to its end (checked at load), 0 past the count.
    uint32_t GetVertexProgramBytes(uint32_t index) const;
    uint32_t GetPixelProgramBytes(uint32_t index) const;
    // Accessory entry i with its name, null past the count.
    const S_SHADER_ACCESSORY_ENTRY* GetAccessoryEntry(uint32_t index, const char** name) const;
    // Accessory rows and object bytes the entries need with the registered creators (objects
    // rounded to 16 bytes each); false when a required entry has no creator.
    bool MeasureAccessories(uint32_t* rows, uint32_t* bytes) const;

private:
    CShaderFile() = default;
    ~CShaderFile() override = default;
    bool Validate();
    void PatchSamplerTables();
    const uint8_t* At(uint32_t offset) const { return m_pImage + offset; }

    IMemoryAllocator* m_pAllocator = nullptr;
    uint32_t m_nUnused = 0;
    uint64_t m_nPassEntries = 0;
    uint8_t* m_pImage = nullptr; // follows the object in the same block
};

} // namespace qel2
