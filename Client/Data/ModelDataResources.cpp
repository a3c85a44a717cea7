/*
 * Loads the model data images through the file data manager and reads numbers and records out of
 * them by index. BODT and WAPT images share LoadImage; for a BODT image ResolveBodtEntries then
 * fills the slots beside it with BODF blocks. Blocks are plain heap pointers: the caller owns the
 * image block, and the image block owns the BODF blocks in its slots. The readers check an index
 * against the entry or record count, and the BODT readers rely on the size check made at load. The
 * EIT checks at the end work on bytes held elsewhere.
 */
#include "Client/Data/ModelDataResources.h"

#include "Client/Data/Files/IFileDataManager.h"

#include <cstring>
#include <new>

namespace {

// Copying the bytes allows a read from an address that is not aligned for the type.
uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

float ReadF32(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// Closes the stream on every path once it was opened.
class CStreamGuard {
public:
    CStreamGuard(IFileDataManager& files, CSizedInputStream* stream) : m_Files(files), m_pStream(stream) {}
    ~CStreamGuard()
    {
        if (m_pStream)
            m_Files.Close(m_pStream);
    }
    // A copied guard would close the same stream twice.
    CStreamGuard(const CStreamGuard&) = delete;
    CStreamGuard& operator=(const CStreamGuard&) = delete;

private:
    IFileDataManager& m_Files;
    CSizedInputStream* m_pStream;
};

bool ReadHeader(CSizedInputStream* stream, const char* magic)
{
    uint8_t header[kModelResourceHeaderSize];
    // This read leaves the stream just past the header, where the callers go on reading.
    if (stream->Read(header, 0, kModelResourceHeaderSize) != kModelResourceHeaderSize)
        return false;
    return std::memcmp(header, magic, 4) == 0 && static_cast<int32_t>(ReadU32(header + 4)) == kModelResourceVersion;
}

// Reads the body after the header: size - 8 bytes, all of them.
S_MODEL_DATA_BLOCK* LoadImage(IFileDataManager& files, uint16_t number, const char* magic)
{
    CSizedInputStream* stream = files.Open(kModelResourceFileBase + number);
    if (!stream)
        return nullptr;
    CStreamGuard guard(files, stream);
    const uint32_t size = stream->GetSize();
    // The size test comes first because the subtraction below would wrap for a shorter file. A
    // file of exactly 8 bytes is accepted here and gives an empty body.
    if (size < kModelResourceHeaderSize || !ReadHeader(stream, magic))
        return nullptr;
    const uint32_t body = size - kModelResourceHeaderSize;
    S_MODEL_DATA_BLOCK* block = new (std::nothrow) S_MODEL_DATA_BLOCK;
    if (!block)
        return nullptr;
    // The nothrow form above covers only the block itself; resize reports a shortage by throwing,
    // so it is turned into a null result here.
    try {
        block->bytes.resize(body);
    } catch (const std::bad_alloc&) {
        delete block;
        return nullptr;
    }
    if (body != 0 && stream->Read(block->bytes.data(), 0, body) != body) {
        delete block;
        return nullptr;
    }
    return block;
}

const uint8_t* EntryAt(const S_MODEL_DATA_BLOCK* bodt, uint32_t entry)
{
    // The 4 skips the count word, so entry 2 starts at 4 + 2 x 128 = 260. The entry is not checked
    // here; callers must do that first.
    return bodt->bytes.data() + 4 + static_cast<size_t>(entry) * kBodtEntrySize;
}

// The number words a walk visits for an entry: 2 with the first pair only, else 4.
int PresentWords(const S_MODEL_DATA_BLOCK* bodt, uint32_t entry)
{
    return BodtEntryHasSecondPair(bodt, entry) ? 4 : 2;
}

uint32_t WordOffset(int word)
{
    // Words 0 to 3 lie at entry offsets 104, 108, 116 and 120; the two pairs are not adjacent.
    return word < 2 ? kBodtFirstPairOffset + 4u * static_cast<uint32_t>(word)
                    : kBodtSecondPairOffset + 4u * static_cast<uint32_t>(word - 2);
}

} // namespace

S_MODEL_DATA_BLOCK* LoadBodtResource(IFileDataManager& files, uint16_t number)
{
    S_MODEL_DATA_BLOCK* block = LoadImage(files, number, "BODT");
    if (!block)
        return nullptr;
    // The count word and every entry it claims must lie in the image.
    const uint64_t size = block->bytes.size();
    // The sum is done in 64 bits so that a huge count cannot wrap and pass. A count of 3 needs 4 +
    // 3 x 128 = 388 bytes; extra bytes after the entries are accepted.
    if (size < 4 || 4 + static_cast<uint64_t>(ReadU32(block->bytes.data())) * kBodtEntrySize > size) {
        delete block;
        return nullptr;
    }
    try {
        // Each entry gets four slots even if it has only the first pair, which keeps the slot
        // index at entry x 4 + word.
        block->bodf.assign(static_cast<size_t>(ReadU32(block->bytes.data())) * 4, nullptr);
    } catch (const std::bad_alloc&) {
        delete block;
        return nullptr;
    }
    return block;
}

S_MODEL_DATA_BLOCK* LoadWaptResource(IFileDataManager& files, uint16_t number)
{
    // No count is checked here, since GetWaptRecordCount works from the image size.
    return LoadImage(files, number, "WAPT");
}

S_BODF_BLOCK* LoadBodfResource(IFileDataManager& files, uint32_t number)
{
    CSizedInputStream* stream = files.Open(kBodfFileBase + (number & 0xFFFFu));
    if (!stream)
        return nullptr;
    CStreamGuard guard(files, stream);
    const uint32_t size = stream->GetSize();
    if (!ReadHeader(stream, "BODF"))
        return nullptr;
    uint8_t countBytes[4];
    if (stream->Read(countBytes, 0, 4) != 4)
        return nullptr;
    const int32_t count = static_cast<int32_t>(ReadU32(countBytes));
    // The 12 is the 8-byte header plus the count word, so 10 records need 12 + 160 = 172 bytes.
    // Passing this test also means the 32-bit length below cannot overflow.
    if (count < 0 || 12 + static_cast<uint64_t>(count) * kBodfRecordSize > size)
        return nullptr;
    S_BODF_BLOCK* block = new (std::nothrow) S_BODF_BLOCK;
    if (!block)
        return nullptr;
    const uint32_t length = static_cast<uint32_t>(count) * kBodfRecordSize;
    try {
        block->records.resize(length);
    } catch (const std::bad_alloc&) {
        delete block;
        return nullptr;
    }
    if (length != 0 && stream->Read(block->records.data(), 0, length) != length) {
        delete block;
        return nullptr;
    }
    // A count of 0 gives a valid block with no records, not null.
    block->nCount = count;
    return block;
}

int32_t ResolveBodtEntries(IFileDataManager& files, S_MODEL_DATA_BLOCK* bodt)
{
    const uint32_t count = GetBodtEntryCount(bodt);
    for (uint32_t i = 0; i < count; ++i) {
        const int words = PresentWords(bodt, i);
        for (int w = 0; w < words; ++w) {
            S_BODF_BLOCK*& slot = bodt->bodf[static_cast<size_t>(i) * 4 + static_cast<size_t>(w)];
            // Freeing the old block first lets the resolution run again without a leak. Entries
            // that name the same number each load their own copy, so no block is shared between
            // slots.
            delete slot;
            slot = LoadBodfResource(files, GetBodtNumber(bodt, i, w));
        }
    }
    return 1;
}

void FreeBodtEntries(S_MODEL_DATA_BLOCK* bodt)
{
    const uint32_t count = GetBodtEntryCount(bodt);
    for (uint32_t i = 0; i < count; ++i) {
        const int words = PresentWords(bodt, i);
        for (int w = 0; w < words; ++w) {
            S_BODF_BLOCK*& slot = bodt->bodf[static_cast<size_t>(i) * 4 + static_cast<size_t>(w)];
            delete slot;
            // Clearing the slot keeps FreeBodtBuffer from deleting the block a second time.
            slot = nullptr;
        }
    }
}

void FreeBodtBuffer(S_MODEL_DATA_BLOCK* block)
{
    // A block freed without FreeBodtEntries gives its BODF blocks back here as well.
    if (block)
        for (S_BODF_BLOCK* b : block->bodf)
            delete b;
    delete block;
}

uint32_t GetBodtEntryCount(const S_MODEL_DATA_BLOCK* bodt)
{
    // The load checked that the entries lie in the image and made a slot for every word.
    if (!bodt || bodt->bytes.size() < 4)
        return 0;
    // The count word is returned as stored, so the block must come from LoadBodtResource; a WAPT
    // block never had its first word checked against its size.
    return ReadU32(bodt->bytes.data());
}

bool BodtEntryHasSecondPair(const S_MODEL_DATA_BLOCK* bodt, uint32_t entry)
{
    if (entry >= GetBodtEntryCount(bodt))
        return false;
    const float value = ReadF32(EntryAt(bodt, entry) + kBodtSecondPairValueOffset);
    return value >= 0.0f;   // false for a NaN as well
}

uint32_t GetBodtNumber(const S_MODEL_DATA_BLOCK* bodt, uint32_t entry, int word)
{
    if (entry >= GetBodtEntryCount(bodt) || word < 0 || word > 3)
        return 0;
    // A result of 0 can be the stored number as well as a refused index.
    return ReadU32(EntryAt(bodt, entry) + WordOffset(word));
}

const S_BODF_BLOCK* GetBodtBlock(const S_MODEL_DATA_BLOCK* bodt, uint32_t entry, int word)
{
    if (entry >= GetBodtEntryCount(bodt) || word < 0 || word > 3)
        return nullptr;
    // The block stays owned by the image, and the pointer ends with FreeBodtEntries,
    // FreeBodtBuffer or another resolution.
    return bodt->bodf[static_cast<size_t>(entry) * 4 + static_cast<size_t>(word)];
}

uint32_t GetWaptRecordCount(const S_MODEL_DATA_BLOCK* wapt)
{
    if (!wapt || wapt->bytes.size() < 4)
        return 0;
    // The first 4 bytes are not part of a record, and a partial record at the end is dropped: 200
    // bytes give 196 / 84 = 2 records.
    return static_cast<uint32_t>((wapt->bytes.size() - 4) / kWaptRecordSize);
}

bool GetWaptRecord(const S_MODEL_DATA_BLOCK* wapt, uint32_t index, S_WAPT_RECORD& out)
{
    if (index >= GetWaptRecordCount(wapt))
        return false;
    // The copy fills the struct directly, so its fields must keep the file's order and size.
    // Record 1 starts at 4 + 84 = 88.
    std::memcpy(&out, wapt->bytes.data() + 4 + static_cast<size_t>(index) * kWaptRecordSize, kWaptRecordSize);
    return true;
}

bool HasEitTag(const uint8_t* image, uint32_t size)
{
    return image && size >= 8 && std::memcmp(image, "EIT10001", 8) == 0;
}

bool RelocateOffsets(const uint8_t* image, uint32_t size)
{
    if (!image || size < 16)
        return false;
    const int32_t count = static_cast<int32_t>(ReadU32(image + 12));
    // Only the table's extent is checked: 5 offsets need 16 + 20 = 36 bytes. The offsets
    // themselves are tested by GetEitEntry on each read, and nothing in the image changes.
    return count >= 0 && 16 + 4 * static_cast<uint64_t>(count) <= size;
}
