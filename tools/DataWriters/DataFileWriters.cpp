#include "tools/DataWriters/DataFileWriters.h"

#include "Client/Data/DataFileFormat.h"

#include <zlib.h>

#include <cstring>
#include <limits>

namespace tools {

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
    const std::size_t n = datafile::EncodePackedCount(value, buf);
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
    Bytes body;
    AppendPackedCount(body, declaredEntries);
    AppendPackedCount(body, static_cast<std::uint32_t>(packName.size()));
    AppendBytes(body, packName.data(), packName.size());
    return body;
}

Bytes CIndexTableWriter::EntryBody(std::uint32_t id, std::uint32_t entryNumber)
{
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
    AppendPackedCount(m_plain, static_cast<std::uint32_t>(body.size() + datafile::kIndexRecordCrcSize));
    AppendU32(m_plain, crc);
    m_plain.insert(m_plain.end(), body.begin(), body.end());
}

void CIndexTableWriter::AddPlainBytes(const Bytes& bytes)
{
    m_plain.insert(m_plain.end(), bytes.begin(), bytes.end());
}

Bytes CIndexTableWriter::Build() const
{
    Bytes out = m_plain;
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
    const std::size_t countSize = datafile::EncodePackedCount(static_cast<std::uint32_t>(count), countBytes);
    std::uint64_t total = countSize + (count + 1) * 4;
    for (const Bytes& e : entries)
        total += e.size();
    if (total > std::numeric_limits<std::uint32_t>::max())
        return false;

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
    if (bound > std::numeric_limits<std::uint32_t>::max() - datafile::kContainerHeaderSize)
        return false;
    Bytes result;
    result.reserve(datafile::kContainerHeaderSize + bound);
    AppendU32(result, datafile::kContainerMagic);
    AppendU32(result, static_cast<std::uint32_t>(size));
    AppendU32(result, static_cast<std::uint32_t>(bound));
    result.insert(result.end(), packed.begin(), packed.begin() + bound);
    out.swap(result);
    return true;
}

} // namespace tools
