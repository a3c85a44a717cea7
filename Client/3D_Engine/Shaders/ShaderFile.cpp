#include "Client/3D_Engine/Shaders/ShaderFile.h"

#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/Data/Files/InputStream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace qel2 {

namespace {

constexpr uint32_t kSetEntrySize[6] = {48, 4, 16, 8, 40, 4};
constexpr uint32_t kImageAt = (sizeof(CShaderFile) + 15) & ~15u;

uint32_t NonZero(uint32_t n) { return n ? n : 1; }

constexpr uint32_t kConstantTableTag = 0x42415443u; // "CTAB"

// True when [offset, offset + size) lies in an image of total bytes.
bool Inside(uint64_t offset, uint64_t size, uint64_t total) { return offset <= total && size <= total - offset; }

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A zero-terminated string at offset inside a constant table of size bytes.
bool StringFits(const uint8_t* table, uint32_t size, uint32_t offset)
{
    if (offset >= size)
        return false;
    for (uint32_t i = offset; i < size; ++i)
        if (!table[i])
            return true;
    return false;
}

// Limits of a constant table's type tree: nesting depth and the constants the D3DX reader
// expands it into (every array element and structure member is one), so that a table whose
// type records point back at themselves or claim huge arrays is refused.
constexpr uint32_t kMaxTypeDepth = 8;
constexpr uint64_t kMaxExpandedConstants = 4096;

// Counts the constants one type record expands into; false when a record or a member list does
// not lie inside the table, or the limits are passed.
bool TypeFits(const uint8_t* table, uint32_t size, uint32_t offset, uint32_t depth, uint64_t& expanded)
{
    constexpr uint32_t kTypeInfoSize = 16, kMemberInfoSize = 8;
    if (depth > kMaxTypeDepth || !Inside(offset, kTypeInfoSize, size))
        return false;
    const uint8_t* t = table + offset;
    const uint16_t cls = ReadU16(t), type = ReadU16(t + 2), rows = ReadU16(t + 4), columns = ReadU16(t + 6);
    const uint32_t elements = std::max<uint32_t>(ReadU16(t + 8), 1);
    const uint32_t members = ReadU16(t + 10);
    const uint32_t memberAt = ReadU32(t + 12);
    if (cls > 5 || type > 20 || rows > 4 || columns > 4)
        return false;
    uint64_t perElement = 1;
    if (members) {
        if (!Inside(memberAt, uint64_t(members) * kMemberInfoSize, size))
            return false;
        for (uint32_t m = 0; m < members; ++m) {
            const uint8_t* info = table + memberAt + m * kMemberInfoSize;
            uint64_t sub = 0;
            if (!StringFits(table, size, ReadU32(info)) || !TypeFits(table, size, ReadU32(info + 4), depth + 1, sub))
                return false;
            perElement += sub;
            if (perElement > kMaxExpandedConstants)
                return false;
        }
    }
    expanded = perElement * elements + (elements > 1 ? 1 : 0);
    return expanded <= kMaxExpandedConstants;
}

// The constant table ("CTAB" comment) that D3DX reads before a program is used: header,
// constant records, names, type trees and default values must lie inside the comment.
bool ConstantTableFits(const uint8_t* table, uint32_t size)
{
    constexpr uint32_t kHeaderSize = 28, kConstantInfoSize = 20;
    if (size < kHeaderSize || ReadU32(table) != kHeaderSize)
        return false;
    if (!StringFits(table, size, ReadU32(table + 4)) || !StringFits(table, size, ReadU32(table + 24)))
        return false;
    const uint32_t count = ReadU32(table + 12);
    const uint32_t infoAt = ReadU32(table + 16);
    if (!count)
        return true;
    if (!Inside(infoAt, uint64_t(count) * kConstantInfoSize, size))
        return false;
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* c = table + infoAt + uint64_t(i) * kConstantInfoSize;
        const uint32_t registers = ReadU16(c + 8);
        const uint32_t defaults = ReadU32(c + 16);
        uint64_t expanded = 0;
        if (!StringFits(table, size, ReadU32(c)) || ReadU16(c + 4) > 3 ||
            !TypeFits(table, size, ReadU32(c + 12), 0, expanded))
            return false;
        if (defaults && !Inside(defaults, uint64_t(registers) * 16, size))
            return false;
        total += expanded;
        if (total > kMaxExpandedConstants)
            return false;
    }
    return true;
}

// Instruction opcodes with raw values after their destination register.
constexpr uint32_t kOpDcl = 31, kOpSgn = 34, kOpSinCos = 37, kOpDefB = 47, kOpDefI = 48, kOpDef = 81;
constexpr uint32_t kOpLast = 96; // the highest opcode of shader models 1 to 3
constexpr uint32_t kOpPhase = 0xFFFD;

// Parameter tokens of each opcode 0..96 in shader models 2 and 3 (destination and sources,
// without relative-address and predicate tokens); -1 where the opcode does not exist there.
constexpr int8_t kParamCount[kOpLast + 1] = {
    0, 2, 3, 3, 4, 3, 2, 2, 3, 3, 3, 3, 3, 3, 2, 2,     // 0 nop .. 15 log
    2, 3, 4, 2, 3, 3, 3, 3, 3, 1, 2, 2, 0, 0, 1, 2,     // 16 lit .. 31 dcl
    3, 3, 4, 2, 2, 4, 1, 0, 1, 2, 0, 0, 0, 2, 2, 2,     // 32 pow .. 47 defb
    5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 48 defi .. 63
    -1, 1, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 2,    // 64 texcoord .. 79 logp
    4, 5, -1, -1, -1, -1, -1, -1, 4, 3, 4, 2, 2, 5, 3, 3,          // 80 cnd .. 95 texldl
    1};                                                            // 96 breakp

// A register parameter: bit 31 set, a register type the shader models know and an index below
// that type's largest register file.
bool RegisterFits(uint32_t token, uint32_t major, bool pixel)
{
    if (!(token & 0x80000000u))
        return false;
    const uint32_t type = ((token >> 28) & 7) | ((token >> 8) & 0x18);
    const uint32_t index = token & 0x7FF;
    uint32_t limit = 0;
    switch (type) {
    case 0: limit = 32; break;                                           // temporaries
    case 1: limit = pixel ? (major >= 3 ? 10 : 2) : 16; break;           // inputs
    case 2: limit = pixel ? (major >= 3 ? 224 : (major >= 2 ? 32 : 8)) : 256; break; // constants
    case 3: limit = pixel ? 8 : 1; break;                                // textures / address
    case 4: limit = 3; break;                                            // position, fog, size
    case 5: limit = 2; break;                                            // colour outputs
    case 6: limit = 12; break;                                           // texture outputs
    case 7: case 14: limit = 16; break;                                  // integer, bool constants
    case 8: limit = 4; break;                                            // colour targets
    case 9: case 15: case 19: limit = 1; break;                          // depth, loop, predicate
    case 10: limit = 16; break;                                          // samplers
    case 17: limit = 2; break;                                           // position, face
    case 18: limit = 2048; break;                                        // labels
    default: return false;
    }
    return index < limit;
}

// Checks the parameter tokens of the instruction at token i; next receives the token after it.
bool InstructionFits(const uint8_t* p, uint32_t i, uint32_t words, uint32_t major, bool pixel, uint32_t* next)
{
    const uint32_t token = ReadU32(p + 4 * i);
    const uint32_t op = token & 0xFFFF;
    if (token & 0x80000000u)
        return false;
    if (major < 2) {
        // Shader model 1 has no lengths: parameter tokens carry bit 31.
        if (op > kOpLast && op != kOpPhase)
            return false;
        uint32_t k = i + 1;
        for (; k < words && (ReadU32(p + 4 * k) & 0x80000000u); ++k)
            if (op != kOpDef && op != kOpDcl && !RegisterFits(ReadU32(p + 4 * k), major, pixel))
                return false;
        *next = k;
        return true;
    }
    if (op > kOpLast || kParamCount[op] < 0)
        return false;
    const uint32_t length = (token >> 24) & 0xF;
    if (length > words - i - 1)
        return false;
    const uint32_t end = i + 1 + length;
    uint32_t k = i + 1;
    if (op == kOpDef || op == kOpDefI || op == kOpDefB) {
        // The destination, then raw values.
        if (length != uint32_t(kParamCount[op]) || !RegisterFits(ReadU32(p + 4 * k), major, pixel))
            return false;
        *next = end;
        return true;
    }
    if (op == kOpDcl) {
        // The usage token, then the declared register.
        if (length != 2 || !(ReadU32(p + 4 * k) & 0x80000000u) || !RegisterFits(ReadU32(p + 4 * (k + 1)), major, pixel))
            return false;
        *next = end;
        return true;
    }
    // sincos and sgn take two scratch registers in shader model 2 only.
    const uint32_t params = (op == kOpSinCos || op == kOpSgn) && length < 4 ? 2 : uint32_t(kParamCount[op]);
    for (uint32_t n = 0; n < params; ++n) {
        if (k >= end)
            return false;
        const uint32_t param = ReadU32(p + 4 * k++);
        if (!RegisterFits(param, major, pixel))
            return false;
        // A relative-addressed register is followed by its address register.
        if (param & 0x2000) {
            if (k >= end || !RegisterFits(ReadU32(p + 4 * k++), major, pixel))
                return false;
        }
    }
    // A predicated instruction carries its predicate register last.
    if (token & 0x10000000u) {
        if (k >= end || !RegisterFits(ReadU32(p + 4 * k++), major, pixel))
            return false;
    }
    if (k != end)
        return false;
    *next = end;
    return true;
}

// Length in tokens of the compiled program at offset, or 0 when its token stream (version token,
// instructions, comments, end token) does not end inside the image, an instruction names an
// opcode or register the shader models lack or does not match its length, or a constant table
// in it does not hold together.
uint32_t ProgramLength(const uint8_t* image, uint32_t offset, uint32_t total, bool pixel)
{
    if (offset % 4 || !Inside(offset, 8, total))
        return 0;
    const uint32_t words = (total - offset) / 4;
    const uint8_t* p = image + offset;
    const uint32_t version = ReadU32(p);
    if ((version >> 16) != (pixel ? 0xFFFFu : 0xFFFEu))
        return 0;
    const uint32_t major = (version >> 8) & 0xFF;
    if (major < 1 || major > 3)
        return 0;
    uint32_t i = 1;
    while (i < words) {
        const uint32_t token = ReadU32(p + 4 * i);
        if (token == 0x0000FFFFu)
            return i + 1;
        if ((token & 0xFFFF) == 0xFFFE) {
            const uint32_t length = (token >> 16) & 0x7FFF;
            if (length > words - i - 1)
                return 0;
            if (length >= 1 && ReadU32(p + 4 * (i + 1)) == kConstantTableTag &&
                !ConstantTableFits(p + 4 * (i + 2), 4 * (length - 1)))
                return 0;
            i += 1 + length;
            continue;
        }
        uint32_t next = 0;
        if (!InstructionFits(p, i, words, major, pixel, &next))
            return 0;
        i = next;
    }
    return 0;
}

} // namespace

uint32_t ShaderNameHash(const char* text)
{
    uint32_t h = 0;
    if (!text)
        return 0;
    for (const char* c = text; *c; ++c)
        h = h * 27u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*c)));
    return h;
}

uint32_t MeasureProgramTokens(const uint8_t* code, uint64_t bytes, bool pixel)
{
    if (!code || bytes > 0x7FFFFFFF)
        return 0;
    return ProgramLength(code, 0, static_cast<uint32_t>(bytes), pixel);
}

CShaderFile* CShaderFile::Load(IInputStream* stream, IMemoryAllocator* allocator)
{
    if (!stream || !allocator)
        return nullptr;
    S_SHADER_FILE_HEADER header;
    if (stream->Read(&header, 0, kHeaderSize) != kHeaderSize)
        return nullptr;
    if (header.nMagic != kShaderFileMagic || header.nVersion < kShaderFileVersionMin ||
        header.nVersion > kShaderFileVersionMax || header.nTotalSize <= kHeaderSize)
        return nullptr;
    // Refuse a size the stream cannot deliver before allocating for it.
    uint64_t left = 0;
    if (stream->GetBytesLeft(&left) && uint64_t(header.nTotalSize) - kHeaderSize > left)
        return nullptr;
    const uint64_t blockSize = uint64_t(kImageAt) + header.nTotalSize;
    if (blockSize > 0xFFFFFFF0u)
        return nullptr;
    void* memory = allocator->Alloc(static_cast<uint32_t>(blockSize));
    if (!memory)
        return nullptr;
    CShaderFile* file = new (memory) CShaderFile();
    file->m_pAllocator = allocator;
    file->m_pImage = static_cast<uint8_t*>(memory) + kImageAt;
    std::memcpy(file->m_pImage, &header, kHeaderSize);
    const uint32_t body = header.nTotalSize - kHeaderSize;
    if (stream->Read(file->m_pImage, kHeaderSize, body) != body || !file->Validate()) {
        file->~CShaderFile();
        allocator->Free(memory);
        return nullptr;
    }
    if (header.nVersion == kShaderFileVersionMin)
        file->PatchSamplerTables();
    file->m_nRefCount = 1;
    return file;
}

void CShaderFile::Destroy()
{
    IMemoryAllocator* a = m_pAllocator;
    this->~CShaderFile();
    if (a)
        a->Free(this);
}

// Every table, pass entry, sampler table, program and accessory entry must lie in the image.
bool CShaderFile::Validate()
{
    const S_SHADER_FILE_HEADER& h = GetHeader();
    const uint64_t total = h.nTotalSize;
    for (int k = 0; k < 6; ++k)
        if (h.aSetCount[k] && !Inside(h.aSetOffset[k], uint64_t(h.aSetCount[k]) * kSetEntrySize[k], total))
            return false;
    if (h.nConstSetCount && h.nConstSetSize &&
        !Inside(h.nConstSetOffset, uint64_t(h.nConstSetCount) * h.nConstSetSize, total))
        return false;

    // Pass entries: N0' x ... x N5' x NC' x P, stopping as soon as the product cannot fit.
    uint64_t entries = h.nPassCount;
    const uint32_t factors[7] = {NonZero(h.aSetCount[0]), NonZero(h.aSetCount[1]), NonZero(h.aSetCount[2]),
                                 NonZero(h.aSetCount[3]), NonZero(h.aSetCount[4]), NonZero(h.aSetCount[5]),
                                 NonZero(h.nConstSetCount)};
    for (uint32_t f : factors) {
        entries *= f;
        if (entries > total / sizeof(S_SHADER_PASS_ENTRY))
            return false;
    }
    m_nPassEntries = entries;
    if (entries && (h.nPassTableOffset % 4 || !Inside(h.nPassTableOffset, entries * sizeof(S_SHADER_PASS_ENTRY), total)))
        return false;

    if (h.nVertexProgramCount &&
        !Inside(h.nVertexTableOffset, uint64_t(h.nVertexProgramCount) * sizeof(S_SHADER_PROGRAM_ENTRY), total))
        return false;
    if (h.nPixelProgramCount &&
        !Inside(h.nPixelTableOffset, uint64_t(h.nPixelProgramCount) * sizeof(S_SHADER_PROGRAM_ENTRY), total))
        return false;
    // Each distinct program is walked once, and all walks together may not read much more than
    // the image, so that programs overlapping on purpose cannot make the check run for long.
    std::vector<uint64_t> programs; // offset << 1 | pixel
    programs.reserve(uint64_t(h.nVertexProgramCount) + h.nPixelProgramCount);
    for (uint32_t i = 0; i < h.nVertexProgramCount; ++i)
        programs.push_back(uint64_t(ReadU32(At(h.nVertexTableOffset + 8 * i))) << 1);
    for (uint32_t i = 0; i < h.nPixelProgramCount; ++i)
        programs.push_back((uint64_t(ReadU32(At(h.nPixelTableOffset + 8 * i))) << 1) | 1);
    std::sort(programs.begin(), programs.end());
    programs.erase(std::unique(programs.begin(), programs.end()), programs.end());
    uint64_t walked = 0;
    for (uint64_t p : programs) {
        const uint32_t length = ProgramLength(m_pImage, static_cast<uint32_t>(p >> 1), h.nTotalSize, (p & 1) != 0);
        walked += length;
        if (!length || walked > total / 2 + 1024)
            return false;
    }

    const S_SHADER_PASS_ENTRY* pass = entries ? reinterpret_cast<const S_SHADER_PASS_ENTRY*>(At(h.nPassTableOffset)) : nullptr;
    for (uint64_t i = 0; i < entries; ++i) {
        const S_SHADER_PASS_ENTRY& e = pass[i];
        if (e.nVertexProgram >= 0 && uint32_t(e.nVertexProgram) >= h.nVertexProgramCount)
            return false;
        if (e.nPixelProgram >= 0 && uint32_t(e.nPixelProgram) >= h.nPixelProgramCount)
            return false;
        if (e.nSamplerTable % 4 || !Inside(e.nSamplerTable, sizeof(S_SHADER_SAMPLER_TABLE), total))
            return false;
        const S_SHADER_SAMPLER_TABLE* t = reinterpret_cast<const S_SHADER_SAMPLER_TABLE*>(At(e.nSamplerTable));
        if (!Inside(uint64_t(e.nSamplerTable) + sizeof(S_SHADER_SAMPLER_TABLE),
                    uint64_t(t->nCount) * sizeof(S_SHADER_SAMPLER_RECORD), total))
            return false;
    }

    if (h.nAccessoryCount) {
        if (!Inside(h.nAccessoryTableOffset, uint64_t(h.nAccessoryCount) * 4, total))
            return false;
        for (uint32_t i = 0; i < h.nAccessoryCount; ++i) {
            const uint64_t at = uint64_t(h.nAccessoryTableOffset) + ReadU32(At(h.nAccessoryTableOffset + 4 * i));
            if (!Inside(at, sizeof(S_SHADER_ACCESSORY_ENTRY), total))
                return false;
            const uint64_t records = ReadU32(At(static_cast<uint32_t>(at) + 8));
            const uint64_t name = at + sizeof(S_SHADER_ACCESSORY_ENTRY) + records * 8;
            if (name >= total)
                return false;
            // The name's terminator must lie in the image too.
            if (!std::memchr(m_pImage + name, 0, static_cast<size_t>(total - name)))
                return false;
        }
    }
    return true;
}

// Version "0010" files: the header's extra-stage value goes into every distinct sampler table
// that the first N0 x N1' x ... x NC' x P pass entries name (none when N0 is 0).
void CShaderFile::PatchSamplerTables()
{
    const S_SHADER_FILE_HEADER& h = GetHeader();
    const uint64_t entries = h.aSetCount[0] ? m_nPassEntries : 0;
    if (!entries)
        return;
    // Writing the same value into a table that several entries share changes nothing more, so
    // every entry's table is written without looking for earlier ones.
    const S_SHADER_PASS_ENTRY* pass = reinterpret_cast<const S_SHADER_PASS_ENTRY*>(At(h.nPassTableOffset));
    for (uint64_t i = 0; i < entries; ++i)
        reinterpret_cast<S_SHADER_SAMPLER_TABLE*>(m_pImage + pass[i].nSamplerTable)->nExtraStages = h.nExtraStages;
}

const uint8_t* CShaderFile::GetSetEntry(int set, uint32_t index) const
{
    if (set < 0 || set >= 6 || index >= GetHeader().aSetCount[set])
        return nullptr;
    return At(GetHeader().aSetOffset[set] + index * kSetEntrySize[set]);
}

const uint8_t* CShaderFile::GetConstSet(uint32_t index) const
{
    const S_SHADER_FILE_HEADER& h = GetHeader();
    if (index >= h.nConstSetCount || !h.nConstSetSize)
        return nullptr;
    return At(static_cast<uint32_t>(h.nConstSetOffset + uint64_t(index) * h.nConstSetSize));
}

uint64_t CShaderFile::GetPassIndex(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3, uint32_t i4, uint32_t i5,
                                   uint32_t ic, uint32_t p) const
{
    const S_SHADER_FILE_HEADER& h = GetHeader();
    uint64_t n = i0;
    n = n * NonZero(h.aSetCount[1]) + i1;
    n = n * NonZero(h.aSetCount[2]) + i2;
    n = n * NonZero(h.aSetCount[3]) + i3;
    n = n * NonZero(h.aSetCount[4]) + i4;
    n = n * NonZero(h.aSetCount[5]) + i5;
    n = n * NonZero(h.nConstSetCount) + ic;
    return n * h.nPassCount + p;
}

const S_SHADER_PASS_ENTRY* CShaderFile::GetPassEntry(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3, uint32_t i4,
                                                     uint32_t i5, uint32_t ic) const
{
    const S_SHADER_FILE_HEADER& h = GetHeader();
    // Indices past their set would name another combination's entries.
    if (i0 >= NonZero(h.aSetCount[0]) || i1 >= NonZero(h.aSetCount[1]) || i2 >= NonZero(h.aSetCount[2]) ||
        i3 >= NonZero(h.aSetCount[3]) || i4 >= NonZero(h.aSetCount[4]) || i5 >= NonZero(h.aSetCount[5]) ||
        ic >= NonZero(h.nConstSetCount) || !h.nPassCount)
        return nullptr;
    const uint64_t index = GetPassIndex(i0, i1, i2, i3, i4, i5, ic, 0);
    if (index >= m_nPassEntries)
        return nullptr;
    return reinterpret_cast<const S_SHADER_PASS_ENTRY*>(At(h.nPassTableOffset)) + index;
}

const S_SHADER_SAMPLER_TABLE* CShaderFile::GetSamplerTable(const S_SHADER_PASS_ENTRY* pass) const
{
    return pass ? reinterpret_cast<const S_SHADER_SAMPLER_TABLE*>(At(pass->nSamplerTable)) : nullptr;
}

const uint32_t* CShaderFile::GetVertexProgramCode(uint32_t index) const
{
    const S_SHADER_FILE_HEADER& h = GetHeader();
    if (index >= h.nVertexProgramCount)
        return nullptr;
    return reinterpret_cast<const uint32_t*>(At(ReadU32(At(h.nVertexTableOffset + 8 * index))));
}

const uint32_t* CShaderFile::GetPixelProgramCode(uint32_t index) const
{
    const S_SHADER_FILE_HEADER& h = GetHeader();
    if (index >= h.nPixelProgramCount)
        return nullptr;
    return reinterpret_cast<const uint32_t*>(At(ReadU32(At(h.nPixelTableOffset + 8 * index))));
}

const S_SHADER_ACCESSORY_ENTRY* CShaderFile::GetAccessoryEntry(uint32_t index, const char** name) const
{
    const S_SHADER_FILE_HEADER& h = GetHeader();
    if (index >= h.nAccessoryCount)
        return nullptr;
    const uint32_t at = h.nAccessoryTableOffset + ReadU32(At(h.nAccessoryTableOffset + 4 * index));
    const S_SHADER_ACCESSORY_ENTRY* e = reinterpret_cast<const S_SHADER_ACCESSORY_ENTRY*>(At(at));
    if (name)
        *name = reinterpret_cast<const char*>(At(at + static_cast<uint32_t>(sizeof(S_SHADER_ACCESSORY_ENTRY)) + e->nRecords * 8));
    return e;
}

} // namespace qel2
