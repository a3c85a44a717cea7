/*
 * Builds four binary table formats in memory and returns each as a byte vector. The builders size
 * the fixed part first, zero-filled, and then overwrite it at computed offsets through Put32 and
 * PutText; parts of variable length are appended behind it. Counts in the headers come from the
 * vector sizes, except a tagged record's element count, which the caller supplies.
 */
#include "tools/DataWriters/Tables/GameTableWriters.h"

#include <cstring>

namespace tools {

namespace {

// Stores the low byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00. It only
// overwrites, so b must already reach at + 4.
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutText(Bytes& b, std::size_t at, const char* text, std::size_t n)
{
    std::memcpy(b.data() + at, text, n);
}
void Append32(Bytes& b, std::uint32_t v)
{
    // Grows first because Put32 needs the four bytes to exist; the old end of the buffer is then
    // size() - 4.
    b.resize(b.size() + 4);
    Put32(b, b.size() - 4, v);
}

} // namespace

Bytes BuildTaggedTable(const S_TAGGED_TABLE_DESC& desc)
{
    const std::size_t columns = desc.columnFlags.size();
    Bytes b(20 + 20 * columns, 0);
    std::string tag = desc.tag;
    // Pads a short tag with spaces and cuts a long one, so the copy of 8 bytes below stays inside
    // the string.
    tag.resize(8, ' ');
    PutText(b, 0, tag.data(), 8);
    Put32(b, 8, desc.nUnread8);
    Put32(b, 12, static_cast<std::uint32_t>(columns));
    Put32(b, 16, static_cast<std::uint32_t>(desc.records.size()));
    // Only the last word of each 20-byte descriptor is set, at 36 for column 0 and 56 for column
    // 1; the 16 bytes before it keep their zero fill.
    for (std::size_t j = 0; j < columns; ++j)
        Put32(b, 20 + 20 * j + 16, desc.columnFlags[j]);
    for (const S_TAGGED_RECORD_DESC& r : desc.records) {
        for (std::int32_t k : r.keys)
            Append32(b, static_cast<std::uint32_t>(k));
        // Written as given and not derived from elements.size(), so the caller has to keep count
        // and bytes in step.
        Append32(b, static_cast<std::uint32_t>(r.nCount));
        b.insert(b.end(), r.elements.begin(), r.elements.end());
    }
    return b;
}

Bytes BuildSoundSet(std::uint32_t keptWord, const std::vector<S_SOUND_RECORD_DESC>& sounds,
                    const std::vector<S_SOUND_GROUP_DESC>& groups)
{
    Bytes b(20 + 32 * sounds.size() + 16 * groups.size(), 0);
    PutText(b, 0, "SET ", 4);
    PutText(b, 4, "0103", 4);
    Put32(b, 8, keptWord);
    Put32(b, 12, static_cast<std::uint32_t>(sounds.size()));
    Put32(b, 16, static_cast<std::uint32_t>(groups.size()));
    // Runs on from the sounds into the groups, which therefore start at 20 + 32 x sound count: 84
    // for two sounds.
    std::size_t at = 20;
    for (const S_SOUND_RECORD_DESC& s : sounds) {
        Put32(b, at, s.nKey);
        std::memcpy(b.data() + at + 4, s.data.data(), 28);
        at += 32;
    }
    for (const S_SOUND_GROUP_DESC& g : groups) {
        Put32(b, at, g.nKey);
        for (int i = 0; i < 3; ++i)
            Put32(b, at + 4 + 4 * i, g.values[i]);
        at += 16;
    }
    return b;
}

Bytes BuildMrt(const std::vector<S_MRT_ENTRY_DESC>& entries)
{
    Bytes b(8 + 8 * entries.size(), 0);
    PutText(b, 0, "MRT ", 4);
    Put32(b, 4, static_cast<std::uint32_t>(entries.size()));
    // Entry i takes 8 bytes from 8 + 8 x i, so entry 1 has its key at 16 and its value at 20.
    // Entries keep the caller's order.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Put32(b, 8 + 8 * i, entries[i].nKey);
        Put32(b, 12 + 8 * i, entries[i].nValue);
    }
    return b;
}

Bytes BuildSzf(std::uint32_t word, const Bytes& body)
{
    Bytes b(12, 0);
    PutText(b, 0, "SZF ", 4);
    PutText(b, 4, "0111", 4);
    Put32(b, 8, word);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

} // namespace tools
