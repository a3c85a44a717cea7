#pragma once
// Writers of the Data folder's binary formats: index tables, pack files, loose-file
// descriptors and compressed containers. Everything is built in memory; the tests use these
// for fixtures and CDataFolderWriter (DataFolderWriter.h) lays a whole folder out with them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Crc32(const void* data, std::size_t size);
void AppendU16(Bytes& out, std::uint16_t value);
void AppendU32(Bytes& out, std::uint32_t value);
void AppendPackedCount(Bytes& out, std::uint32_t value);
void AppendBytes(Bytes& out, const void* data, std::size_t size);

// XORs bytes with the index keystream as if they stood at startPosition of a table file.
void ScrambleIndexBytes(std::size_t startPosition, std::uint8_t* bytes, std::size_t count);

// Builds one index table. Records are collected unscrambled; Build scrambles the whole file,
// so the keystream position runs on across records exactly as the reader expects.
class CIndexTableWriter {
public:
    // Group header record: declared entry count and the pack name (relative to Data).
    void AddGroup(std::uint32_t declaredEntries, const std::string& packName);
    // Full-form entry record (id high, id low, entry number).
    void AddEntry(std::uint32_t id, std::uint32_t entryNumber);
    // A record with the given body; its CRC is computed.
    void AddRecord(const Bytes& body);
    // A record with a caller-chosen CRC word (for damaged fixtures).
    void AddRecordWithCrc(std::uint32_t crc, const Bytes& body);
    // Bytes placed as they are (still scrambled by Build), e.g. a hand-made length prefix.
    void AddPlainBytes(const Bytes& bytes);

    static Bytes GroupHeaderBody(std::uint32_t declaredEntries, const std::string& packName);
    static Bytes EntryBody(std::uint32_t id, std::uint32_t entryNumber);

    const Bytes& Plain() const { return m_Plain; }
    Bytes Build() const;

private:
    Bytes m_Plain;
};

// A pack file: escaped entry count, N + 1 absolute u32 offsets, then the entries back to
// back. Returns false (out untouched) when the pack would pass 4 GiB.
bool BuildPack(const std::vector<Bytes>& entries, Bytes& out);
// A pack header with the given offsets (count = offsets - 1) and no data; for fixtures.
Bytes BuildPackHeader(const std::vector<std::uint32_t>& offsets);

// A loose-file descriptor naming id and the path firstName + "/" + secondName (secondName
// alone when firstName is empty).
Bytes BuildLooseDescriptor(std::uint32_t id, const std::string& firstName,
                           const std::string& secondName, bool compact = false);

// A compressed container (12-byte header + zlib stream). Returns false when zlib fails or
// the sizes do not fit 32 bits.
bool BuildContainer(const void* data, std::size_t size, Bytes& out, int level = 6);

} // namespace tools
