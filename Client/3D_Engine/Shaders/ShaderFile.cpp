#include "Client/3D_Engine/Shaders/ShaderFile.h"

#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/Data/Files/InputStream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace qel2 {

namespace {

constexpr uint32_t kSetEntrySize[6] = {48, 4, 16, 8, 40, 4};
constexpr uint32_t kImageAt = (sizeof(CShaderFile) + 15) & ~15u;

uint32_t NonZero(uint32_t n) { return n ? n : 1; }

// True when [offset, offset + size) lies in an image of total bytes.
bool Inside(uint64_t offset, uint64_t size, uint64_t total) { return offset <= total && size <= total - offset; }

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Byte ranges [begin, end) of the image.
using ByteSpans = std::vector<std::pair<uint64_t, uint64_t>>;

// A version "0010" file gets the extra-stage value written into the sampler table of every pass
// entry after it has been checked. Those two bytes (+2 of each table) may lie in nothing else the
// readers read: a table laid over an accessory entry's record count, a pass entry's table offset
// or an instruction of a program would otherwise change, after the checks, what the readers and
// the device follow. reads holds everything else the readers read.
bool ExtraStageFieldsStayApart(ByteSpans& reads, const S_SHADER_PASS_ENTRY* pass, uint64_t entries)
{
    std::sort(reads.begin(), reads.end());
    ByteSpans merged;
    for (const auto& r : reads) {
        if (!merged.empty() && r.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    for (uint64_t i = 0; i < entries; ++i) {
        const uint64_t at = uint64_t(pass[i].nSamplerTable) + 2;
        // The first range ending after the field's first byte; the field meets it unless it
        // starts after the field's last byte.
        const auto it = std::upper_bound(merged.begin(), merged.end(), at,
                                         [](uint64_t v, const std::pair<uint64_t, uint64_t>& s) { return v < s.second; });
        if (it != merged.end() && it->first < at + 2)
            return false;
    }
    return true;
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
    // What the readers read, gathered only when the load writes into the image afterwards.
    const bool patched = h.nVersion == kShaderFileVersionMin && h.aSetCount[0];
    ByteSpans reads;
    auto read = [&](uint64_t at, uint64_t size) {
        if (patched && size)
            reads.emplace_back(at, at + size);
    };
    read(0, kHeaderSize);
    for (int k = 0; k < 6; ++k) {
        if (h.aSetCount[k] && !Inside(h.aSetOffset[k], uint64_t(h.aSetCount[k]) * kSetEntrySize[k], total))
            return false;
        read(h.aSetOffset[k], uint64_t(h.aSetCount[k]) * kSetEntrySize[k]);
    }
    if (h.nConstSetCount && h.nConstSetSize &&
        !Inside(h.nConstSetOffset, uint64_t(h.nConstSetCount) * h.nConstSetSize, total))
        return false;
    read(h.nConstSetOffset, uint64_t(h.nConstSetCount) * h.nConstSetSize);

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
    read(h.nPassTableOffset, entries * sizeof(S_SHADER_PASS_ENTRY));

    if (h.nVertexProgramCount &&
        !Inside(h.nVertexTableOffset, uint64_t(h.nVertexProgramCount) * sizeof(S_SHADER_PROGRAM_ENTRY), total))
        return false;
    if (h.nPixelProgramCount &&
        !Inside(h.nPixelTableOffset, uint64_t(h.nPixelProgramCount) * sizeof(S_SHADER_PROGRAM_ENTRY), total))
        return false;
    read(h.nVertexTableOffset, uint64_t(h.nVertexProgramCount) * sizeof(S_SHADER_PROGRAM_ENTRY));
    read(h.nPixelTableOffset, uint64_t(h.nPixelProgramCount) * sizeof(S_SHADER_PROGRAM_ENTRY));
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
        const uint64_t offset = p >> 1;
        const uint32_t length = offset % 4 == 0 && offset < total
                                    ? MeasureProgramTokens(m_pImage + offset, total - offset, (p & 1) != 0)
                                    : 0;
        walked += length;
        if (!length || walked > total / 2 + 1024)
            return false;
        read(offset, 4 * uint64_t(length));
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
        // The count and the records; the extra-stage field is the one the load writes.
        read(e.nSamplerTable, sizeof(t->nCount));
        read(uint64_t(e.nSamplerTable) + sizeof(S_SHADER_SAMPLER_TABLE), uint64_t(t->nCount) * sizeof(S_SHADER_SAMPLER_RECORD));
    }

    if (h.nAccessoryCount) {
        if (!Inside(h.nAccessoryTableOffset, uint64_t(h.nAccessoryCount) * 4, total))
            return false;
        read(h.nAccessoryTableOffset, uint64_t(h.nAccessoryCount) * 4);
        for (uint32_t i = 0; i < h.nAccessoryCount; ++i) {
            const uint64_t at = uint64_t(h.nAccessoryTableOffset) + ReadU32(At(h.nAccessoryTableOffset + 4 * i));
            if (!Inside(at, sizeof(S_SHADER_ACCESSORY_ENTRY), total))
                return false;
            const uint64_t records = ReadU32(At(static_cast<uint32_t>(at) + 8));
            const uint64_t name = at + sizeof(S_SHADER_ACCESSORY_ENTRY) + records * 8;
            if (name >= total)
                return false;
            // The name's terminator must lie in the image too.
            const void* end = std::memchr(m_pImage + name, 0, static_cast<size_t>(total - name));
            if (!end)
                return false;
            read(at, static_cast<uint64_t>(static_cast<const uint8_t*>(end) - m_pImage) + 1 - at);
        }
    }
    return !patched || ExtraStageFieldsStayApart(reads, pass, entries);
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

uint32_t CShaderFile::GetVertexProgramBytes(uint32_t index) const
{
    const S_SHADER_FILE_HEADER& h = GetHeader();
    return index < h.nVertexProgramCount ? h.nTotalSize - ReadU32(At(h.nVertexTableOffset + 8 * index)) : 0;
}

uint32_t CShaderFile::GetPixelProgramBytes(uint32_t index) const
{
    const S_SHADER_FILE_HEADER& h = GetHeader();
    return index < h.nPixelProgramCount ? h.nTotalSize - ReadU32(At(h.nPixelTableOffset + 8 * index)) : 0;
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
