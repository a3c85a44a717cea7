#include "tools/DataWriters/DataFileWriters.h"

#include "Client/Data/Formats/DataFileFormat.h" // the index keystream, a key the reader and the writer share

#include <zlib.h>

#include <cstring>
#include <limits>

namespace tools {

namespace {

// Index table record: escaped payload length, then the payload {u32 CRC-32 of the body, body}.
constexpr std::uint32_t kRecordCrcSize = 4;

// Compressed container header: +0 u32 magic (bytes 4D 57 43 1A), +4 u32 unpacked size,
// +8 u32 packed size (total length - 12); the zlib stream follows at +12.
constexpr std::uint32_t kContainerMagic = 0x1A43574D;
constexpr std::uint32_t kContainerHeaderSize = 12;

// Escaped count: a byte below 0xFF stands for itself; 0xFF + u16 (other than 0xFFFF); or
// 0xFF FF FF + u32. Writes 1, 3 or 7 bytes and returns how many.
std::size_t EncodeEscapedCount(std::uint32_t value, std::uint8_t out[7])
{
    if (value < 0xFF) {
        out[0] = static_cast<std::uint8_t>(value);
        return 1;
    }
    out[0] = 0xFF;
    if (value < 0xFFFF) {
        out[1] = static_cast<std::uint8_t>(value);
        out[2] = static_cast<std::uint8_t>(value >> 8);
        return 3;
    }
    out[1] = 0xFF;
    out[2] = 0xFF;
    for (int i = 0; i < 4; ++i)
        out[3 + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return 7;
}

} // namespace

std::uint32_t Crc32(const void* data, std::size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const Bytef* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        const uInt step = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        crc = crc32(crc, p, step);
        p += step;
        size -= step;
    }
    return static_cast<std::uint32_t>(crc);
}

void AppendU16(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendU32(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void AppendPackedCount(Bytes& out, std::uint32_t value)
{
    std::uint8_t buf[7];
    const std::size_t n = EncodeEscapedCount(value, buf);
    out.insert(out.end(), buf, buf + n);
}

void AppendBytes(Bytes& out, const void* data, std::size_t size)
{
    const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

void ScrambleIndexBytes(std::size_t startPosition, std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] ^= datafile::IndexKeystreamByte(startPosition + i);
}

Bytes CIndexTableWriter::GroupHeaderBody(std::uint32_t declaredEntries, const std::string& packName)
{
    // Escaped entry count, escaped name length, then the name without a terminator.
    Bytes body;
    AppendPackedCount(body, declaredEntries);
    AppendPackedCount(body, static_cast<std::uint32_t>(packName.size()));
    AppendBytes(body, packName.data(), packName.size());
    return body;
}

Bytes CIndexTableWriter::EntryBody(std::uint32_t id, std::uint32_t entryNumber)
{
    // +0 u16 id high, +2 u16 id low, +4 escaped entry number.
    Bytes body;
    AppendU16(body, static_cast<std::uint16_t>(id >> 16));
    AppendU16(body, static_cast<std::uint16_t>(id));
    AppendPackedCount(body, entryNumber);
    return body;
}

void CIndexTableWriter::AddGroup(std::uint32_t declaredEntries, const std::string& packName)
{
    AddRecord(GroupHeaderBody(declaredEntries, packName));
}

void CIndexTableWriter::AddEntry(std::uint32_t id, std::uint32_t entryNumber)
{
    AddRecord(EntryBody(id, entryNumber));
}

void CIndexTableWriter::AddRecord(const Bytes& body)
{
    AddRecordWithCrc(Crc32(body.data(), body.size()), body);
}

void CIndexTableWriter::AddRecordWithCrc(std::uint32_t crc, const Bytes& body)
{
    AppendPackedCount(m_Plain, static_cast<std::uint32_t>(body.size() + kRecordCrcSize));
    AppendU32(m_Plain, crc);
    m_Plain.insert(m_Plain.end(), body.begin(), body.end());
}

void CIndexTableWriter::AddPlainBytes(const Bytes& bytes)
{
    m_Plain.insert(m_Plain.end(), bytes.begin(), bytes.end());
}

Bytes CIndexTableWriter::Build() const
{
    Bytes out = m_Plain;
    ScrambleIndexBytes(0, out.data(), out.size());
    return out;
}

Bytes BuildPackHeader(const std::vector<std::uint32_t>& offsets)
{
    Bytes out;
    AppendPackedCount(out, offsets.empty() ? 0u : static_cast<std::uint32_t>(offsets.size() - 1));
    for (std::uint32_t off : offsets)
        AppendU32(out, off);
    return out;
}

bool BuildPack(const std::vector<Bytes>& entries, Bytes& out)
{
    const std::uint64_t count = entries.size();
    if (count >= 0xFFFFFFFFull)
        return false;
    std::uint8_t countBytes[7];
    const std::size_t countSize = EncodeEscapedCount(static_cast<std::uint32_t>(count), countBytes);
    std::uint64_t total = countSize + (count + 1) * 4;
    for (const Bytes& e : entries)
        total += e.size();
    if (total > std::numeric_limits<std::uint32_t>::max())
        return false;

    // Escaped entry count, N + 1 absolute u32 offsets, then the entries back to back.
    Bytes pack;
    pack.reserve(static_cast<std::size_t>(total));
    pack.insert(pack.end(), countBytes, countBytes + countSize);
    std::uint32_t offset = static_cast<std::uint32_t>(countSize + (count + 1) * 4);
    for (const Bytes& e : entries) {
        AppendU32(pack, offset);
        offset += static_cast<std::uint32_t>(e.size());
    }
    AppendU32(pack, offset);
    for (const Bytes& e : entries)
        pack.insert(pack.end(), e.begin(), e.end());
    out.swap(pack);
    return true;
}

Bytes BuildLooseDescriptor(std::uint32_t id, const std::string& firstName,
                           const std::string& secondName, bool compact)
{
    // +0 u32 CRC-32 of the rest; +4 u16 id high (full form only); then u16 id low and the two
    // NUL-terminated names.
    Bytes rest;
    if (!compact)
        AppendU16(rest, static_cast<std::uint16_t>(id >> 16));
    AppendU16(rest, static_cast<std::uint16_t>(id));
    AppendBytes(rest, firstName.data(), firstName.size());
    rest.push_back(0);
    AppendBytes(rest, secondName.data(), secondName.size());
    rest.push_back(0);

    Bytes out;
    AppendU32(out, Crc32(rest.data(), rest.size()));
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

bool BuildContainer(const void* data, std::size_t size, Bytes& out, int level)
{
    if (size > std::numeric_limits<std::uint32_t>::max())
        return false;
    uLongf bound = compressBound(static_cast<uLong>(size));
    Bytes packed(bound);
    if (compress2(packed.data(), &bound, static_cast<const Bytef*>(data), static_cast<uLong>(size), level) != Z_OK)
        return false;
    if (bound > std::numeric_limits<std::uint32_t>::max() - kContainerHeaderSize)
        return false;
    Bytes result;
    result.reserve(kContainerHeaderSize + bound);
    AppendU32(result, kContainerMagic);
    AppendU32(result, static_cast<std::uint32_t>(size));
    AppendU32(result, static_cast<std::uint32_t>(bound));
    result.insert(result.end(), packed.begin(), packed.begin() + bound);
    out.swap(result);
    return true;
}

} // namespace tools
