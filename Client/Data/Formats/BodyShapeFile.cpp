/*
 * Reads body-shape tables into one block laid out as in the file: 16 header bytes, then 16-byte
 * entries. Both readers go through ReadTable and differ only in the magic they demand.
 * ConvertBdatTable reads the sparse form, fills a dense table with defaults and writes the records
 * over them. GetCount and GetEntry then work on the raw block, decoding little-endian words on
 * each call.
 */
#include "Client/Data/Formats/BodyShapeFile.h"

#include <cstring>
#include <new>

namespace {
// Builds the word byte by byte, so neither alignment nor the machine's byte order matters: 10 00
// 00 00 gives 16.
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

float ReadF32(const uint8_t* p)
{
    const uint32_t bits = ReadU32(p);
    float f;
    // A copy of the bits, since reading them through a cast float pointer would break the aliasing
    // rules.
    std::memcpy(&f, &bits, 4);
    return f;
}

void WriteF32(uint8_t* p, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    WriteU32(p, bits);
}

// Header, size and count checks shared by both forms; the records are 16 bytes in each.
std::unique_ptr<S_BODY_SHAPE_TABLE> ReadTable(qel2::IInputStream& stream, const char magic[4])
{
    uint8_t header[kBodyShapeHeaderSize];
    if (stream.Read(header, 0, kBodyShapeHeaderSize) != kBodyShapeHeaderSize)
        return nullptr;
    if (std::memcmp(header, magic, 4) != 0 || std::memcmp(header + 4, "0000", 4) != 0)
        return nullptr;
    const uint32_t count = ReadU32(header + 8);
    const uint32_t total = ReadU32(header + 12);
    // The count and the total size are separate words of the file: both must agree with the
    // bytes that are really there before anything is allocated or read.
    if (total < kBodyShapeHeaderSize)
        return nullptr;
    uint64_t left = 0;
    // A stream that cannot tell its length passes here; the read of the rest then catches missing
    // bytes.
    if (stream.GetBytesLeft(&left) && total - kBodyShapeHeaderSize > left)
        return nullptr;
    // Dividing avoids overflow: a count of 0x10000001 times 16 would wrap to 16 and seem to fit.
    if (count > (total - kBodyShapeHeaderSize) / kBodyShapeEntrySize)
        return nullptr;
    std::unique_ptr<S_BODY_SHAPE_TABLE> table(new (std::nothrow) S_BODY_SHAPE_TABLE);
    if (!table)
        return nullptr;
    try {
        table->block.resize(total);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The header was already taken from the stream, so it is put in front again to keep file
    // offsets valid in the block.
    std::memcpy(table->block.data(), header, kBodyShapeHeaderSize);
    const uint32_t rest = total - kBodyShapeHeaderSize;
    if (rest != 0 && stream.Read(table->block.data(), kBodyShapeHeaderSize, rest) != rest)
        return nullptr;
    return table;
}
} // namespace

int32_t S_BODY_SHAPE_TABLE::GetCount() const
{
    if (block.size() < kBodyShapeHeaderSize)
        return 0;
    const uint32_t count = ReadU32(block.data() + 8);
    // The block is public and may have been changed, so the count is limited again by the entries
    // that fit: 48 bytes have room for 2.
    const uint64_t room = (block.size() - kBodyShapeHeaderSize) / kBodyShapeEntrySize;
    return static_cast<int32_t>(count < room ? count : room);
}

bool S_BODY_SHAPE_TABLE::GetEntry(int32_t i, float out[4]) const
{
    if (i < 0 || i >= GetCount())
        return false;
    const uint8_t* p = block.data() + kBodyShapeHeaderSize + static_cast<size_t>(i) * kBodyShapeEntrySize;
    for (int c = 0; c < 4; ++c)
        out[c] = ReadF32(p + 4 * c);
    return true;
}

std::unique_ptr<S_BODY_SHAPE_TABLE> ReadBdfTable(qel2::IInputStream& stream)
{
    static const char kMagic[4] = {'B', 'D', 'F', '\0'};
    return ReadTable(stream, kMagic);
}

std::unique_ptr<S_BODY_SHAPE_TABLE> ReadBdatTable(qel2::IInputStream& stream)
{
    static const char kMagic[4] = {'B', 'D', 'A', 'T'};
    return ReadTable(stream, kMagic);
}

std::unique_ptr<S_BODY_SHAPE_TABLE> ConvertBdatTable(qel2::IInputStream& stream, int32_t gender)
{
    if (gender != 0 && gender != 1)
        return nullptr;
    std::unique_ptr<S_BODY_SHAPE_TABLE> sparse = ReadBdatTable(stream);
    if (!sparse)
        return nullptr;
    const int32_t bones = kBodyShapeBones[gender];
    std::unique_ptr<S_BODY_SHAPE_TABLE> dense(new (std::nothrow) S_BODY_SHAPE_TABLE);
    if (!dense)
        return nullptr;
    dense->block.assign(kBodyShapeHeaderSize + static_cast<size_t>(bones) * kBodyShapeEntrySize, 0);
    // Only the count word of the header is set.
    WriteU32(dense->block.data() + 8, static_cast<uint32_t>(bones));
    for (int32_t b = 0; b < bones; ++b) {
        uint8_t* e = dense->block.data() + kBodyShapeHeaderSize + static_cast<size_t>(b) * kBodyShapeEntrySize;
        WriteF32(e, 1.0f);
        WriteF32(e + 4, 1.0f);
        WriteF32(e + 8, 1.0f);
        WriteF32(e + 12, 0.0f);
    }
    const int32_t records = sparse->GetCount();
    for (int32_t r = 0; r < records; ++r) {
        const uint8_t* rec = sparse->block.data() + kBodyShapeHeaderSize + static_cast<size_t>(r) * kBodyShapeEntrySize;
        // Unsigned, so a negative bone number becomes large and fails the range check.
        const uint32_t bone = ReadU32(rec);
        // A bone outside the table has no entry to write: the record is skipped.
        if (bone >= static_cast<uint32_t>(bones))
            continue;
        uint8_t* e = dense->block.data() + kBodyShapeHeaderSize + static_cast<size_t>(bone) * kBodyShapeEntrySize;
        // Only x, y and z are copied, leaving w at 0. A record for bone 5 lands at offset 96, and
        // a later record for the same bone replaces it.
        std::memcpy(e, rec + 4, 12);
    }
    return dense;
}
