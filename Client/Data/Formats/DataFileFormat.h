#pragma once
// Client/Data/Formats/ holds pure readers of outside bytes: they take a stream or a byte block,
// check every count and offset, and include no window, device or game header.
//
// Constants of the Data folder's file formats, shared by the program's readers and the
// sample-data writers (tools/DataWriters). Header only, no Windows header: the writers link
// nothing of the client.
#include <cstddef>
#include <cstdint>

namespace datafile {

// Index tables: every byte of a table file is XORed with this repeating keystream, starting
// at its first byte at the start of each file.
constexpr char kIndexKeystreamText[] = "Calyxo data index: each record rides on this 57-byte key.";
constexpr std::size_t kIndexKeystreamLength = sizeof(kIndexKeystreamText) - 1;
static_assert(kIndexKeystreamLength == 57, "the index keystream is 57 bytes");

inline std::uint8_t IndexKeystreamByte(std::size_t position)
{
    return static_cast<std::uint8_t>(kIndexKeystreamText[position % kIndexKeystreamLength]);
}

// A record's payload is a CRC-32 word followed by the body, so a payload must exceed 4 bytes.
constexpr std::uint32_t kIndexRecordCrcSize = 4;

// Six archives, one index table and one loose-file map each; the archive number is the
// file id's high byte.
constexpr int kArchiveCount = 6;
constexpr const char* kIndexTableNames[kArchiveCount] = {
    "0001.tbl", "0002.tbl", "0003.tbl", "0004.tbl", "0005.tbl", "0006.tbl"};
constexpr const char kDataFolderName[] = "Data";
// Loose-file descriptors ("*.dat") live in Data\0006 and feed loose-file map 6.
constexpr const char kLooseDescriptorFolder[] = "0006";
constexpr const char kLooseDescriptorExtension[] = "dat";
constexpr int kLooseArchive = 6;

inline int ArchiveOfId(std::uint32_t id) { return static_cast<int>(id >> 24); }
inline bool IsArchiveId(std::uint32_t id)
{
    return ArchiveOfId(id) >= 1 && ArchiveOfId(id) <= kArchiveCount;
}

// Loose-file descriptor: u32 CRC, [u16 id high], u16 id low, two NUL-terminated names.
constexpr std::uint32_t kDescriptorMinSize = 9;          // full form
constexpr std::uint32_t kDescriptorMaxSize = 529;        // full form
constexpr std::uint32_t kCompactDescriptorMinSize = 7;
constexpr std::uint32_t kCompactDescriptorMaxSize = 527;

// Compressed container: magic, unpacked size, packed size, then one zlib stream.
constexpr std::uint32_t kContainerMagic = 0x1A43574D;    // bytes 4D 57 43 1A
constexpr std::uint32_t kContainerHeaderSize = 12;
constexpr std::uint32_t kContainerInflateStep = 8196;

// The largest data file the program holds in memory whole (the unpacked master table is a few
// megabytes); a size read from a file above this is damage, not data.
constexpr std::uint32_t kMaxWholeFileSize = 256u * 1024u * 1024u;

} // namespace datafile
