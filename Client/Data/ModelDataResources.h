#pragma once
// The raw resource images of the model data set: the BODT image (resource 43) whose entries name
// pairs of BODF blocks that are loaded beside it, and the WAPT image (resource 26), an array of
// 84-byte interpolation records read by index. Also the offset check of the EIT10001 image.
//
// The images keep the layout of their files without the 8-byte header. Where the file format
// stores resource numbers that become addresses on load, the numbers stay in the image and the
// loaded blocks are held beside it, one slot per number word, so nothing is narrowed to 32 bits.
#include <cstdint>
#include <vector>

class IFileDataManager;

constexpr uint32_t kModelResourceFileBase = 0x01050000u;
constexpr uint32_t kBodfFileBase = 0x01060000u;
constexpr int32_t kModelResourceVersion = 256;
constexpr uint32_t kModelResourceHeaderSize = 8;   // magic and version
constexpr uint16_t kBodtResourceNumber = 43;
constexpr uint16_t kWaptResourceNumber = 26;

constexpr uint32_t kBodtEntrySize = 128;
constexpr uint32_t kBodtFirstPairOffset = 104;
constexpr uint32_t kBodtSecondPairOffset = 116;
constexpr uint32_t kBodtSecondPairValueOffset = 124;
constexpr uint32_t kBodfRecordSize = 16;
constexpr uint32_t kWaptRecordSize = 84;

// A loaded BODF block: the record count and the records, kept as loaded.
struct S_BODF_BLOCK {
    int32_t nCount = 0;
    std::vector<uint8_t> records;   // 16 x nCount bytes
};

// A block of LoadBodtResource or LoadWaptResource: the image without its header. A BODT block
// also holds, per entry, the BODF blocks of its four number words (first pair A, B, second
// pair A, B), null until resolved and for words that were not resolved.
struct S_MODEL_DATA_BLOCK {
    std::vector<uint8_t> bytes;
    std::vector<S_BODF_BLOCK*> bodf;
};

// One WAPT interpolation record.
struct S_WAPT_RECORD {
    float fPosition;   // +0
    float afA[5];      // +4
    float afB[5];      // +24
    float afC[5];      // +44
    float afD[5];      // +64
};
static_assert(sizeof(S_WAPT_RECORD) == 84, "a WAPT record is 84 bytes");

// Opens file 0x01050000 + number: null when it is missing, shorter than its header, has another
// magic or a version other than 256, when a body read comes up short or memory is short. A BODT
// image must also hold the count word and every entry the count claims.
S_MODEL_DATA_BLOCK* LoadBodtResource(IFileDataManager& files, uint16_t number);
S_MODEL_DATA_BLOCK* LoadWaptResource(IFileDataManager& files, uint16_t number);
// Opens file 0x01060000 + (number & 0xFFFF): null when it is missing, its magic or version is
// wrong, its count is negative or claims more records than the file holds, or a read is short.
S_BODF_BLOCK* LoadBodfResource(IFileDataManager& files, uint32_t number);

// Loads the BODF blocks of every entry's present pairs, number A before number B; a block that
// does not load stays null. Always 1.
int32_t ResolveBodtEntries(IFileDataManager& files, S_MODEL_DATA_BLOCK* bodt);
// Frees the BODF blocks that the resolution stored (the same walk over the same pairs).
void FreeBodtEntries(S_MODEL_DATA_BLOCK* bodt);
// Returns a BODT or WAPT block to the heap.
void FreeBodtBuffer(S_MODEL_DATA_BLOCK* block);

// BODT reading. The entry count; whether entry i has its second pair (the value at entry offset
// 124 is 0.0 or more; a negative value or a NaN marks an entry with the first pair only).
uint32_t GetBodtEntryCount(const S_MODEL_DATA_BLOCK* bodt);
bool BodtEntryHasSecondPair(const S_MODEL_DATA_BLOCK* bodt, uint32_t entry);
// Number word w (0, 1 first pair A, B; 2, 3 second pair A, B) as the file gives it, and the
// BODF block resolved for it (null when none).
uint32_t GetBodtNumber(const S_MODEL_DATA_BLOCK* bodt, uint32_t entry, int word);
const S_BODF_BLOCK* GetBodtBlock(const S_MODEL_DATA_BLOCK* bodt, uint32_t entry, int word);

// WAPT reading: the records the image holds ((size - 4) / 84), and record i; false for an index
// at or past that count.
uint32_t GetWaptRecordCount(const S_MODEL_DATA_BLOCK* wapt);
bool GetWaptRecord(const S_MODEL_DATA_BLOCK* wapt, uint32_t index, S_WAPT_RECORD& out);

// The EIT10001 image: its tag, and the check that takes the place of turning its entry offsets
// into addresses. The offsets stay as loaded and are resolved on each read; the image is usable
// when its offset count is 0 or more and the offset table lies inside it.
bool HasEitTag(const uint8_t* image, uint32_t size);
bool RelocateOffsets(const uint8_t* image, uint32_t size);
