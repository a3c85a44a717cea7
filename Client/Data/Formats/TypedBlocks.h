#pragma once
// The field's typed binary blocks (archive 2): each file starts with an 8-character tag and its
// block size, and keeps its tables at offsets inside the block. FixUp*Block checks a freshly
// read block and fixes it up in place: every offset word is turned into an offset from the
// block's first byte (the words are 32 bits wide, so a fixed-up word holds the target's place in
// the block, not its address), after checking that the target and the structure there lie inside
// the block. A block that fails a check is refused. The accessors below turn fixed-up words into
// addresses: 0 (none) and words at or beyond the block size (left as stored) give null.
#include <cstdint>
#include <cstring>

// File groups of archive 2 (file id 0x02GG0000 + n).
constexpr std::uint32_t kMotGroup = 0x02010000;
constexpr std::uint32_t kTdfGroup = 0x02020000;
constexpr std::uint32_t kFieldTextureGroup = 0x02030000;
constexpr std::uint32_t kOdfGroup = 0x02040000;
constexpr std::uint32_t kMpfGroup = 0x02050000;
constexpr std::uint32_t kOlfGroup = 0x020A0000;
constexpr std::uint32_t kOpfGroup = 0x020C0000;
constexpr std::uint32_t kOgfGroup = 0x020E0000;
constexpr std::uint32_t kTcfGroup = 0x020F0000;

// Sizes of the fixed structures.
constexpr std::uint32_t kTypedHeaderSize = 12;       // tag, block size
constexpr std::uint32_t kMotNodeSize = 92;           // children at 48, data words at 80
constexpr std::uint32_t kMotMaxDepth = 64;           // deeper trees are refused
constexpr std::uint32_t kTdfNodeHeaderSize = 68;     // sub-mesh offsets follow, 4 bytes each
constexpr std::uint32_t kTdfSubMeshHeaderSize = 48;  // 16-bit indices follow
constexpr std::uint32_t kTdfVertexHeaderSize = 12;   // vertices follow, 36 bytes each
constexpr std::uint32_t kTdfVertexSize = 36;
constexpr std::uint32_t kOdfRecordSize = 120;
constexpr std::uint32_t kMpfHeaderSize = 20;      // tag, block size, word 12, model-table word
constexpr std::uint32_t kOpfEntryHeaderSize = 88;    // parts follow, 8 bytes each
constexpr std::uint32_t kOpfPartSize = 8;

inline std::uint32_t ReadBlockWord(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void WriteBlockWord(std::uint8_t* p, std::uint32_t v)
{
    std::memcpy(p, &v, 4);
}
// The declared block size (word 8); the fix-ups have checked it against the bytes read.
inline std::uint32_t GetBlockSize(const std::uint8_t* block)
{
    return ReadBlockWord(block + 8);
}
// The address of a fixed-up word's target, or null for 0 and for words left as stored.
inline std::uint8_t* BlockTarget(std::uint8_t* block, std::uint32_t word)
{
    return (word != 0 && word < GetBlockSize(block)) ? block + word : nullptr;
}
inline std::uint8_t* BlockWordTarget(std::uint8_t* block, const std::uint8_t* wordAt)
{
    return BlockTarget(block, ReadBlockWord(wordAt));
}
// [at, at + length) inside a block of size bytes.
inline bool BlockRangeFits(std::uint64_t at, std::uint64_t length, std::uint32_t size)
{
    return at <= size && length <= size - at;
}
// A table's signed count word, with negative counts as empty.
inline std::uint32_t BlockTableCount(const std::uint8_t* at)
{
    const std::int32_t n = static_cast<std::int32_t>(ReadBlockWord(at));
    return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}
// The count of the table at block offset table, whose 8-byte header and count entries of stride
// bytes must lie inside the block; false when they do not.
inline bool BlockTableEntriesFit(const std::uint8_t* block, std::uint32_t size, std::uint32_t table,
                                 std::uint64_t stride, std::uint32_t* count)
{
    *count = 0;
    if (!BlockRangeFits(table, 8, size))
        return false;
    *count = BlockTableCount(block + table + 4);
    return BlockRangeFits(std::uint64_t(table) + 8, std::uint64_t(*count) * stride, size);
}
// The entry count of a found table (0 for none).
inline std::int32_t BlockTableLength(const std::uint8_t* table)
{
    return table ? static_cast<std::int32_t>(BlockTableCount(table + 4)) : 0;
}
// The target of entry index of a found table whose entry words start first bytes in and lie
// stride bytes apart; null for no table and for an index out of range.
inline std::uint8_t* BlockTableEntryTarget(std::uint8_t* block, std::uint8_t* table, std::int32_t index,
                                           std::uint32_t first, std::uint32_t stride)
{
    if (!table || index < 0 || index >= BlockTableLength(table))
        return nullptr;
    return BlockWordTarget(block, table + first + stride * std::uint64_t(index));
}

// ---- tag checks: 1 when the first 8 bytes equal the tag (two groups of four bytes)
int CheckMot(const std::uint8_t* block);
int CheckTdf(const std::uint8_t* block);
int CheckOdf(const std::uint8_t* block);
int CheckMpf(const std::uint8_t* block);
int CheckOlf(const std::uint8_t* block);
int CheckOpf(const std::uint8_t* block);
int CheckOgf(const std::uint8_t* block);
int CheckTcf(const std::uint8_t* block);

// ---- load-time checks and fix-ups of a block of bytes read whole (null: refused); false
// refuses the block, which may then be partly rewritten. OLF and TCF blocks hold no offset words
// to fix up and are only checked.
bool FixUpMotBlock(std::uint8_t* block, std::uint32_t bytes);
bool FixUpTdfBlock(std::uint8_t* block, std::uint32_t bytes);
// Also sets every object record's state word (+8) to 1, so that a release walks a sound table.
bool FixUpOdfBlock(std::uint8_t* block, std::uint32_t bytes);
bool FixUpMpfBlock(std::uint8_t* block, std::uint32_t bytes);
bool FixUpOlfBlock(std::uint8_t* block, std::uint32_t bytes);
bool FixUpOpfBlock(std::uint8_t* block, std::uint32_t bytes);
bool FixUpOgfBlock(std::uint8_t* block, std::uint32_t bytes);
bool FixUpTcfBlock(std::uint8_t* block, std::uint32_t bytes);

// ---- MOT10001: motion tree
std::uint8_t* GetMotDataBlock(std::uint8_t* block);
std::uint8_t* GetMotRoot(std::uint8_t* block);
// Child i (0..7) of a node, or null.
std::uint8_t* GetMotChild(std::uint8_t* block, const std::uint8_t* node, int i);
// Data word i (0..2) of a node, or null.
std::uint8_t* GetMotNodeData(std::uint8_t* block, const std::uint8_t* node, int i);

// ---- TDF10001: field meshes
std::uint8_t* GetTdfMeshTable(std::uint8_t* block);
std::int32_t GetTdfMeshCount(std::uint8_t* block);
std::uint8_t* GetTdfMeshNode(std::uint8_t* block, std::int32_t index);

// ---- ODF20001: a map's object list
std::uint8_t* GetOdfRecordTable(std::uint8_t* block);
// Record index of a table, or null when the index is negative or not below the count.
std::uint8_t* GetOdfRecord(std::uint8_t* table, std::int32_t index);

// ---- MPF20001: model set
std::uint8_t* GetMpfModelTable(std::uint8_t* block);
std::int32_t GetMpfModelCount(std::uint8_t* block);
std::uint8_t* GetMpfModel(std::uint8_t* block, std::int32_t index);

// ---- OLF10001
std::uint8_t* GetOlfTable(std::uint8_t* block);

// ---- OPF10001: placement entries
// The entry of a key (the last pair with that key wins), or null.
std::uint8_t* FindOpfEntry(std::uint8_t* block, std::uint32_t key);
struct OpfEntry {
    // The placement key of state 1..7; 0 for other states.
    static std::uint32_t GetStateKey(const std::uint8_t* entry, int state);
    static std::uint32_t GetPartCount(const std::uint8_t* entry);
    // Part i, or null outside 0 .. count - 1.
    static const std::uint8_t* GetPart(const std::uint8_t* entry, std::int32_t i);
    // The two 3-vectors at +4 and +16.
    static void GetVectors(const std::uint8_t* entry, float first[3], float second[3]);
};

// ---- OGF10001: object groups
class COgfResource {
public:
    // The entry whose 16-bit id equals id (the last one wins), or null.
    static std::uint8_t* FindEntry(std::uint8_t* block, std::uint16_t id);
};
